#include "engine/core/input.h"

#include <algorithm>
#include <unordered_map>

#include "engine/core/engine.h"
#include "engine/core/node.h"

namespace engine {

void EventDispatcher::setEnabled(bool on) {
    enabled_ = on;
    engine_.trace().emit("input", {{"on", on}});
}

EventListener* EventDispatcher::addListenerWithSceneGraphPriority(std::unique_ptr<EventListener> listener,
                                                                  Node* node) {
    if (!listener || !node) return nullptr;
    EventListener* raw = listener.get();
    entries_.push_back(std::make_unique<Entry>(Entry{node, std::move(listener)}));
    return raw;
}

void EventDispatcher::removeListenersFor(Node* node) {
    for (auto& e : entries_) {
        if (e->node == node) e->removed = true;
    }
    if (dispatching_ == 0) collect();
}

std::size_t EventDispatcher::listenerCount() const {
    return static_cast<std::size_t>(
        std::count_if(entries_.begin(), entries_.end(), [](const auto& e) { return !e->removed; }));
}

void EventDispatcher::collect() {
    std::erase_if(entries_, [](const auto& e) { return e->removed; });
}

namespace {
// Numbers every node of a scene in draw order, so that listeners can be ordered top-most first.
void numberInDrawOrder(Node* node, std::unordered_map<const Node*, long>& order, long& next) {
    const auto& children = node->childrenInDrawOrder();
    std::size_t i = 0;
    for (; i < children.size() && children[i]->localZOrder() < 0; ++i) {
        numberInDrawOrder(children[i], order, next);
    }
    order[node] = next++;
    for (; i < children.size(); ++i) numberInDrawOrder(children[i], order, next);
}

const Node* rootOf(const Node* n) {
    while (n->parent()) n = n->parent();
    return n;
}
}  // namespace

std::vector<EventDispatcher::Entry*> EventDispatcher::orderedTargets() {
    Stage& stage = engine_.stage();
    std::unordered_map<const Node*, long> order;
    long next = 0;
    // The incoming scene of a fade lies over the outgoing one.
    if (Scene* out = stage.outgoingScene()) numberInDrawOrder(out, order, next);
    if (Scene* in = stage.runningScene()) numberInDrawOrder(in, order, next);

    std::vector<Entry*> targets;
    for (auto& e : entries_) {
        if (e->removed || !e->node->isRunning()) continue;
        const Node* root = rootOf(e->node);
        if (root != stage.runningScene() && root != stage.outgoingScene()) continue;
        targets.push_back(e.get());
    }
    std::stable_sort(targets.begin(), targets.end(),
                     [&](const Entry* a, const Entry* b) { return order[a->node] > order[b->node]; });
    return targets;
}

template <class L, class F>
bool EventDispatcher::dispatch(F&& call) {
    if (!enabled_) return false;
    auto targets = orderedTargets();
    bool reached = false;
    ++dispatching_;
    for (Entry* e : targets) {
        if (e->removed) continue;
        if (auto* l = dynamic_cast<L*>(e->listener.get())) reached |= call(*l);
    }
    if (--dispatching_ == 0) collect();
    return reached;
}

bool EventDispatcher::dispatchTouches(TouchPhase phase, const std::vector<Touch>& touches) {
    if (touches.empty()) return false;
    return dispatch<TouchAllAtOnceListener>([&](TouchAllAtOnceListener& l) {
        const TouchAllAtOnceListener::Handler* h = nullptr;
        switch (phase) {
            case TouchPhase::Began: h = &l.onTouchesBegan; break;
            case TouchPhase::Moved: h = &l.onTouchesMoved; break;
            case TouchPhase::Ended: h = &l.onTouchesEnded; break;
            case TouchPhase::Cancelled: h = &l.onTouchesCancelled; break;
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
