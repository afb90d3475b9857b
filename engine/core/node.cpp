/*
 * Keeps the scene tree: who owns whom, in what order children are drawn, how coordinates map
 * between nodes, and what happens on entering and leaving the stage. A parent owns its children in
 * arrival order and derives two z-sorted lists of bare pointers from them when asked; changes mark
 * a list stale rather than sort it at once. visit walks the tree through the second list,
 * multiplying transforms on the way down. Timers, actions and listeners are held by the engine
 * under the node's pointer, so the destructor has to take them out.
 */
#include "engine/core/node.h"

#include <algorithm>
#include <cmath>

#include "engine/core/action.h"
#include "engine/core/draw_list.h"
#include "engine/core/engine.h"
#include "engine/core/input.h"

namespace engine {

// Engine::current() must already be the engine meant for this node, since its timers, actions and
// listeners all go through the pointer taken here.
Node::Node() : engine_(&Engine::current()) { engine_->nodeCreated(); }

Node::~Node() {
    // Timers, actions and listeners go before the node, so none of them can reach it afterwards.
    engine_->scheduler().unscheduleAllFor(this);
    engine_->actions().removeAllFor(this);
    engine_->events().removeListenersFor(this);
    // Children go while their parent still stands; they are destroyed in reverse arrival order.
    while (!children_.empty()) children_.pop_back();
    engine_->nodeDestroyed();
}

Engine& Node::engine() const { return *engine_; }

// Takes ownership of `child`, which must not be null. Its parent and z are set first, because the
// list upkeep and onEnter below depend on them.
void Node::adopt(std::unique_ptr<Node> child, int zOrder) {
    Node* raw = child.get();
    raw->parent_ = this;
    raw->zOrder_ = zOrder;
    children_.push_back(std::move(child));
    // An idle leaf that gains a child shows again.
    if (idle_ && children_.size() == 1 && parent_) parent_->ordersChanged();
    // Lists that were never built need no upkeep: the first request builds them from children_.
    if (orders_) {
        // A newcomer whose z is not below the last one's belongs at the end (z, then arrival):
        // the common case, kept without sorting again.
        auto append = [&](std::vector<Node*>& list, bool& stale) {
            // The rebuild of a stale list reads children_, which already holds the newcomer.
            if (stale) return;
            // With z values 0, 0, 5 in the list, a newcomer of z 5 goes on the end, while one of z
            // 3 makes the list stale.
            if (list.empty() || list.back()->zOrder_ <= zOrder) {
                list.push_back(raw);
            } else {
                stale = true;
            }
        };
        append(orders_->draw, orders_->drawStale);
        if (!raw->leftOutOfWalk()) append(orders_->walk, orders_->walkStale);
    }
    // Under a running parent the child enters at once; otherwise it waits for the parent's own
    // onEnter to reach it.
    if (running_) raw->onEnter();
}

void Node::ordersChanged() {
    if (!orders_) return;
    orders_->drawStale = true;
    orders_->walkStale = true;
}

void Node::setIdle(bool idle) {
    if (idle == idle_) return;
    idle_ = idle;
    // The draw list holds idle children too, so only the walk list is out of date.
    if (parent_ && parent_->orders_) parent_->orders_->walkStale = true;
}

namespace {
void sortByZ(std::vector<Node*>& list) {
    // Children are kept in arrival order, so a stable sort by z gives z, then arrival.
    std::stable_sort(list.begin(), list.end(), [](const Node* a, const Node* b) {
        return a->localZOrder() < b->localZOrder();
    });
}
}  // namespace

// The reference is to the cached list itself, which a later adopt or rebuild changes in place, so
// a caller that adds children while looping needs a copy.
const std::vector<Node*>& Node::childrenInDrawOrder() const {
    if (!orders_) orders_ = std::make_unique<Orders>();
    if (orders_->drawStale) {
        auto& list = orders_->draw;
        list.clear();
        list.reserve(children_.size());
        for (const auto& c : children_) list.push_back(c.get());
        sortByZ(list);
        orders_->drawStale = false;
    }
    return orders_->draw;
}

const std::vector<Node*>& Node::walkOrder() {
    if (!orders_) orders_ = std::make_unique<Orders>();
    if (orders_->walkStale) {
        auto& list = orders_->walk;
        list.clear();
        for (const auto& c : children_) {
            if (!c->leftOutOfWalk()) list.push_back(c.get());
        }
        // Idle children leave for good, so the list never keeps their room.
        if (list.capacity() > 2 * list.size() + 16) list.shrink_to_fit();
        sortByZ(list);
        orders_->walkStale = false;
    }
    return orders_->walk;
}

void Node::setLocalZOrder(int z) {
    // A changed z places the node among equals by arrival, not by when the change was made,
    // because the rebuild starts from children_.
    if (z == zOrder_) return;
    zOrder_ = z;
    if (parent_) parent_->ordersChanged();
}

// The factors apply from right to left: anchor shift, scale, rotation, then position. A 100 x 40
// node anchored at (0.5, 0.5) is first shifted by (-50, -20), so it turns and scales about its
// anchor, which lands on position_.
Affine Node::nodeToParentTransform() const {
    const Size size = contentSize();
    return Affine::translate(position_.x, position_.y) * Affine::rotateClockwise(rotation_) *
           Affine::scale(scaleX_, scaleY_) *
           Affine::translate(-static_cast<double>(anchor_.x) * size.width,
                             -static_cast<double>(anchor_.y) * size.height);
}

Affine Node::nodeToWorldTransform() const {
    Affine t = nodeToParentTransform();
    // Each ancestor multiplies from the left, up to and including the root. Nothing is cached, so
    // a call costs one product for each level.
    for (const Node* p = parent_; p; p = p->parent_) t = p->nodeToParentTransform() * t;
    return t;
}

// The box is in the parent's space, not the world's.
Rect Node::boundingBox() const { return nodeToParentTransform().boxOf(contentSize()); }

Vec2 Node::convertToNodeSpace(Vec2 worldPoint) const {
    return nodeToWorldTransform().inverse().apply(worldPoint);
}

Vec2 Node::convertToWorldSpace(Vec2 nodePoint) const {
    return nodeToWorldTransform().apply(nodePoint);
}

Vec2 Node::convertTouchToNodeSpace(const Touch& touch) const {
    return convertToNodeSpace(touch.location);
}

Action* Node::runAction(std::unique_ptr<Action> action) {
    if (!action) return nullptr;
    return engine_->actions().add(std::move(action), this, engine_->stage().frame());
}

void Node::stopAllActions() { engine_->actions().removeAllFor(this); }

std::size_t Node::numberOfRunningActions() const {
    return engine_->actions().runningCountFor(this);
}

void Node::scheduleOnce(std::function<void()> fn, float delay, std::string key) {
    engine_->scheduler().scheduleOnce(this, std::move(key), std::move(fn), delay,
                                      engine_->stage().frame());
}

bool Node::isScheduled(const std::string& key) const {
    return engine_->scheduler().isScheduled(this, key);
}

void Node::unscheduleAllCallbacks() { engine_->scheduler().unscheduleAllFor(this); }

// running_ is set before the children enter, and the node's own timers and actions are armed
// before theirs, with the stage's current frame.
void Node::onEnter() {
    running_ = true;
    const long frame = engine_->stage().frame();
    engine_->scheduler().arm(this, frame);
    engine_->actions().arm(this, frame);
    for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->onEnter();
}

// Timers and actions are not removed here; that is left to the destructor and the explicit stop
// calls.
void Node::onExit() {
    running_ = false;
    for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->onExit();
}

void Node::visit(DrawList& out, const Affine& parentToWorld) {
    // Returning before the children hides the whole subtree.
    if (!visible_) return;
    const Affine world = parentToWorld * nodeToParentTransform();
    // A leaf draws without calling walkOrder, so it never allocates lists just to be drawn.
    if (children_.empty()) {
        draw(out, world);
        return;
    }
    const auto& order = walkOrder();
    std::size_t i = 0;
    // Children at z -1, 0 and 2 give the order -1, the node itself, 0, 2. The dispatcher's ownStep
    // and slotAmongSiblings split at zero in the same way; change both together, or touches will
    // no longer follow what is on top.
    for (; i < order.size() && order[i]->zOrder_ < 0; ++i) order[i]->visit(out, world);
    draw(out, world);
    for (; i < order.size(); ++i) order[i]->visit(out, world);
}

Layer::Layer() {
    // A zero anchor takes the size out of nodeToParentTransform, so a child at (0, 0) sits on the
    // layer's corner.
    setAnchorPoint({0, 0});
    setContentSize(engine().stage().winSize());
}

Layer::~Layer() = default;

void Layer::setKeypadEnabled(bool on) {
    // Without this, switching on twice would add a second listener and lose the pointer to the
    // first.
    if (on == keypad_) return;
    keypad_ = on;
    if (on) {
        auto listener = KeyboardListener::create();
        // The handler captures a bare `this`; removeListenersFor in the Node destructor drops it
        // along with the layer.
        listener->onKeyReleased = [this](int code) { onKeyReleased(code); };
        keypadListener_ =
            engine().events().addListenerWithSceneGraphPriority(std::move(listener), this);
    } else {
        // Only the keypad's own listener: the layer's touches stay as they are.
        engine().events().removeListener(keypadListener_);
        keypadListener_ = nullptr;
    }
}

Scene::Scene() {
    setAnchorPoint({0, 0});
    setContentSize(engine().stage().winSize());
}

// Takes the first Layer among the direct children by arrival, whatever its z, and gives "" when
// there is none.
std::string Scene::screenName() const {
    for (const auto& c : children()) {
        if (auto* layer = dynamic_cast<const Layer*>(c.get())) return layer->name();
    }
    return "";
}

}  // namespace engine
