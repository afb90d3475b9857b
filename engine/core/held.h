// The bookkeeping shared by everything a node owns that runs with the frame (timers, actions,
// particle systems, input listeners): each entry belongs to a target node, is held back until the
// frame its scene starts to show, and is only marked when removed during an update, so that a
// callback may remove anything, itself included; marked entries go when the update ends.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

namespace engine {

class Node;

// Entry needs `target` (a Node*), `long armedFrame` and `bool removed`.
template <class Entry>
class HeldEntries {
  public:
    void add(std::unique_ptr<Entry> entry) { entries_.push_back(std::move(entry)); }

    // Marks every live entry that `match` accepts, calling `onRemove` on it first.
    template <class Match, class OnRemove>
    void remove(Match match, OnRemove onRemove) {
        for (auto& e : entries_) {
            if (!e->removed && match(*e)) {
                e->removed = true;
                onRemove(*e);
            }
        }
        if (depth_ == 0) sweep();
    }
    template <class Match>
    void remove(Match match) {
        remove(match, [](Entry&) {});
    }

    template <class Match>
    bool any(Match match) const {
        return std::any_of(entries_.begin(), entries_.end(),
                           [&](const auto& e) { return !e->removed && match(*e); });
    }
    template <class Match>
    std::size_t count(Match match) const {
        return static_cast<std::size_t>(
            std::count_if(entries_.begin(), entries_.end(),
                          [&](const auto& e) { return !e->removed && match(*e); }));
    }
    std::size_t size() const {
        return count([](const Entry&) { return true; });
    }

    // Holds back the target's entries so that they count from the frame after `frame`.
    void arm(const Node* target, long frame) {
        for (auto& e : entries_) {
            if (e->target == target) e->armedFrame = frame;
        }
    }

    // Visits, in order, each live entry armed before `frame` whose target is running; `visit`
    // marks the entry removed when it is done with it. Entries added meanwhile wait for the next
    // update.
    template <class Visit>
    void update(long frame, Visit visit) {
        Updating guard(*this);
        const std::size_t n = entries_.size();
        for (std::size_t i = 0; i < n; ++i) {
            Entry* e = entries_[i].get();
            if (e->removed || e->armedFrame >= frame || !e->target->isRunning()) continue;
            visit(*e);
        }
    }

    // While one lives, removal only marks (a dispatch that calls into the game holds one).
    class Updating {
      public:
        explicit Updating(HeldEntries& list) : list_(list) { ++list_.depth_; }
        ~Updating() {
            if (--list_.depth_ == 0) list_.sweep();
        }
        Updating(const Updating&) = delete;
        Updating& operator=(const Updating&) = delete;

      private:
        HeldEntries& list_;
    };
    bool updating() const { return depth_ > 0; }

    // The entries, marked ones included, for a walk of one's own under an Updating guard.
    const std::vector<std::unique_ptr<Entry>>& entries() const { return entries_; }

  private:
    void sweep() {
        std::erase_if(entries_, [](const auto& e) { return e->removed; });
    }

    std::vector<std::unique_ptr<Entry>> entries_;
    int depth_ = 0;
};

}  // namespace engine
