// One-shot timers: a node's operation run once after a delay in seconds.
//
// The timer rule:
//  - At most one pending timer per (node, operation). Asking again while one is pending makes no
//    second timer and keeps the pending due time.
//  - A timer counts from the frame it was asked for (or, for a node not yet showing, from the frame
//    its scene starts to show) and fires in the first later frame at or past its due time; so a
//    delay of 0 fires on the next frame, never in the frame that asked for it.
//  - Timers that come due in the same frame fire in the order they were asked for.
//  - Cancelling all of a node's timers drops every pending one; a destroyed node's timers are
//    dropped before it goes, so no callback ever runs on a destroyed object.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/held.h"

namespace engine {

class Node;

class Scheduler {
  public:
    void scheduleOnce(Node* target, std::string key, std::function<void()> fn, double delay,
                      long frame);
    bool isScheduled(const Node* target, const std::string& key) const;
    void unscheduleAllFor(Node* target);
    std::size_t pendingCountFor(const Node* target) const;
    std::size_t size() const;
    // Holds back the node's timers so that they count from `frame` on.
    void arm(Node* target, long frame);
    // Advances every timer of a running node by dt and fires those that are due.
    void update(long frame, double dt);

  private:
    struct Timer {
        Node* target;
        std::string key;
        std::function<void()> fn;
        double delay;
        double elapsed = 0;
        long armedFrame;
        bool removed = false;
    };
    HeldEntries<Timer> timers_;
};

}  // namespace engine
