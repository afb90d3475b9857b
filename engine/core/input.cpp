#include "engine/core/input.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/node.h"

namespace engine {

void EventDispatcher::setEnabled(bool on) {
    enabled_ = on && !engine_.stage().inTransition();
    engine_.trace().emit("input", {{"on", on}});
}

EventListener* EventDispatcher::addListenerWithSceneGraphPriority(
    std::unique_ptr<EventListener> listener, Node* node) {
    if (!listener || !node) return nullptr;
    EventListener* raw = listener.get();
    entries_.add(std::make_unique<Entry>(Entry{node, std::move(listener)}));
    return raw;
}

void EventDispatcher::removeListenersFor(Node* node) {
    entries_.remove([node](const Entry& e) { return e.target == node; });
}

void EventDispatcher::removeListener(EventListener* listener) {
    entries_.remove([listener](const Entry& e) { return e.listener.get() == listener; });
}

std::size_t EventDispatcher::listenerCount() const { return entries_.size(); }

namespace {

// A listener's place in the drawing walk as a path from its scene down: at each level the slot
// of the child taken among its parent's steps, where the parent's own drawing is one step
// between its children below zero and the rest; the last element is the node's own step. Paths
// compare lexicographically in drawing order. Only the listeners' ancestors and their siblings
// are looked at, so a layer holding thousands of finished bursts costs nothing here.
long ownStep(const Node* node) {
    const auto& children = node->children();
    return static_cast<long>(std::count_if(children.begin(), children.end(),
                                           [](const auto& c) { return c->localZOrder() < 0; }));
}

long slotAmongSiblings(const Node* node) {
    const int z = node->localZOrder();
    long before = 0;
    bool seenSelf = false;
    for (const auto& c : node->parent()->children()) {
        if (c.get() == node) {
            seenSelf = true;
            continue;
        }
        const int cz = c->localZOrder();
        if (cz < z || (cz == z && !seenSelf)) ++before;
    }
    return z < 0 ? before : before + 1;
}

std::vector<long> walkPath(const Node* node, long sceneIndex) {
    std::vector<long> path{ownStep(node)};
    for (const Node* n = node; n->parent(); n = n->parent()) path.push_back(slotAmongSiblings(n));
    path.push_back(sceneIndex);
    std::reverse(path.begin(), path.end());
    return path;
}

const Node* rootOf(const Node* n) {
    while (n->parent()) n = n->parent();
    return n;
}
}  // namespace

std::vector<EventDispatcher::Entry*> EventDispatcher::orderedTargets() {
    Stage& stage = engine_.stage();
    struct Target {
        Entry* entry;
        std::vector<long> path;
    };
    std::vector<Target> found;
    for (const auto& e : entries_.entries()) {
        if (e->removed || !e->target->isRunning()) continue;
        const Node* root = rootOf(e->target);
        // The incoming scene of a fade lies over the outgoing one.
        long sceneIndex = -1;
        if (root == stage.outgoingScene()) sceneIndex = 0;
        if (root == stage.runningScene()) sceneIndex = 1;
        if (sceneIndex < 0) continue;
        found.push_back({e.get(), walkPath(e->target, sceneIndex)});
    }
    // Top-most first; listeners of one node keep the order they were added in.
    std::stable_sort(found.begin(), found.end(),
                     [](const Target& a, const Target& b) { return a.path > b.path; });
    std::vector<Entry*> targets;
    targets.reserve(found.size());
    for (auto& t : found) targets.push_back(t.entry);
    return targets;
}

template <class L, class F>
bool EventDispatcher::dispatch(F&& call) {
    if (!enabled_) return false;
    auto targets = orderedTargets();
    bool reached = false;
    // Listeners removed by a handler stay (marked) until the dispatch is over.
    typename HeldEntries<Entry>::Updating guard(entries_);
    for (Entry* e : targets) {
        if (e->removed) continue;
        if (auto* l = dynamic_cast<L*>(e->listener.get())) reached |= call(*l);
    }
    return reached;
}

bool EventDispatcher::dispatchTouches(TouchPhase phase, const std::vector<Touch>& touches) {
    if (touches.empty()) return false;
    return dispatch<TouchAllAtOnceListener>([&](TouchAllAtOnceListener& l) {
        const TouchAllAtOnceListener::Handler* h = nullptr;
        switch (phase) {
            case TouchPhase::Began:
                h = &l.onTouchesBegan;
                break;
            case TouchPhase::Moved:
                h = &l.onTouchesMoved;
                break;
            case TouchPhase::Ended:
                h = &l.onTouchesEnded;
                break;
            case TouchPhase::Cancelled:
                h = &l.onTouchesCancelled;
                break;
        }
        if (!h || !*h) return false;
        // A copy, so that the handler stays whole even if it replaces itself.
        auto handler = *h;
        handler(touches);
        return true;
    });
}

bool EventDispatcher::dispatchKey(int keyCode, bool pressed) {
    return dispatch<KeyboardListener>([&](KeyboardListener& l) {
        auto handler = pressed ? l.onKeyPressed : l.onKeyReleased;
        if (!handler) return false;
        handler(keyCode);
        return true;
    });
}

}  // namespace engine
