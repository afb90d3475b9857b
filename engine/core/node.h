// The scene graph: nodes own their children through std::unique_ptr, and a node's timers, actions
// and input listeners belong to it and go before it does. Positions are design units in the
// parent's space (origin bottom left, y up); the anchor is a fraction of the content size (centre
// by default); rotation is degrees clockwise; opacity 0..255. Children draw by z-order, then in
// order of arrival.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/core/types.h"

namespace engine {

class Action;
struct DrawList;
struct Touch;
class EventListener;
class Engine;

class Node {
  public:
    static std::unique_ptr<Node> create() { return std::make_unique<Node>(); }
    Node();
    virtual ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    // Takes the child (nothing happens for an empty pointer) and returns it as an observer.
    template <class T>
    T* addChild(std::unique_ptr<T> child, int zOrder = 0) {
        T* raw = child.get();
        if (raw) adopt(std::unique_ptr<Node>(std::move(child)), zOrder);
        return raw;
    }
    Node* parent() const { return parent_; }
    // In order of arrival.
    const std::vector<std::unique_ptr<Node>>& children() const { return children_; }
    // Children sorted by z-order, then arrival.
    const std::vector<Node*>& childrenInDrawOrder() const;

    void setPosition(Vec2 p) { position_ = p; }
    void setPosition(float x, float y) { position_ = {x, y}; }
    Vec2 position() const { return position_; }
    void setAnchorPoint(Vec2 a) { anchor_ = a; }
    Vec2 anchorPoint() const { return anchor_; }
    void setScale(float s) { scaleX_ = scaleY_ = s; }
    void setScale(float sx, float sy) {
        scaleX_ = sx;
        scaleY_ = sy;
    }
    void setScaleX(float s) { scaleX_ = s; }
    void setScaleY(float s) { scaleY_ = s; }
    float scaleX() const { return scaleX_; }
    float scaleY() const { return scaleY_; }
    void setRotation(float degrees) { rotation_ = degrees; }
    float rotation() const { return rotation_; }
    void setOpacity(std::uint8_t o) { opacity_ = o; }
    std::uint8_t opacity() const { return opacity_; }
    void setVisible(bool v) { visible_ = v; }
    bool isVisible() const { return visible_; }
    void setLocalZOrder(int z);
    int localZOrder() const { return zOrder_; }
    void setTag(int t) { tag_ = t; }
    int tag() const { return tag_; }
    virtual Size contentSize() const { return contentSize_; }
    void setContentSize(Size s) { contentSize_ = s; }

    // Parent space from this node's space (position, rotation, scale, anchor).
    Affine nodeToParentTransform() const;
    Affine nodeToWorldTransform() const;
    // The axis-aligned box, in the parent's space, around the transformed content rectangle.
    Rect boundingBox() const;
    Vec2 convertToNodeSpace(Vec2 worldPoint) const;
    Vec2 convertToWorldSpace(Vec2 nodePoint) const;
    Vec2 convertTouchToNodeSpace(const Touch& touch) const;

    Action* runAction(std::unique_ptr<Action> action);
    void stopAllActions();
    std::size_t numberOfRunningActions() const;

    // One-shot timer of a member operation; see scheduler.h for the rule.
    template <class T>
    void scheduleOnce(void (T::*op)(), float delay) {
        T* self = static_cast<T*>(this);
        scheduleOnce([self, op] { (self->*op)(); }, delay, operationKey(op));
    }
    void scheduleOnce(std::function<void()> fn, float delay, std::string key);
    template <class T>
    bool isScheduled(void (T::*op)()) const {
        return isScheduled(operationKey(op));
    }
    bool isScheduled(const std::string& key) const;
    void unscheduleAllCallbacks();

    // True while the node is part of a scene that is showing.
    bool isRunning() const { return running_; }
    virtual void onEnter();
    virtual void onExit();

    // For scene dumps and the trace.
    virtual const char* kind() const { return "Node"; }
    virtual std::string name() const { return ""; }

    // Appends what this node and its children show to the frame.
    void visit(DrawList& out, const Affine& parentToWorld);

  protected:
    virtual void draw(DrawList&, const Affine&) {}
    Engine& engine() const;
    // A node with no children that shows nothing until it changes again (a finished particle
    // system) marks itself idle: its parent's drawing walk leaves it out, so thousands of them
    // kept under one layer cost nothing per frame.
    void setIdle(bool idle);

    template <class T>
    static std::string operationKey(void (T::*op)()) {
        // A member pointer's bytes tell operations apart within one class.
        unsigned char bytes[sizeof op];
        std::memcpy(bytes, &op, sizeof op);
        std::string key = typeid(T).name();
        key += ':';
        for (unsigned char b : bytes) {
            key += static_cast<char>('a' + (b & 15));
            key += static_cast<char>('a' + (b >> 4));
        }
        return key;
    }

  private:
    void adopt(std::unique_ptr<Node> child, int zOrder);
    bool leftOutOfWalk() const { return idle_ && children_.empty(); }
    void ordersChanged();
    const std::vector<Node*>& walkOrder();

    // Made the first time a node with children is drawn or asked for its draw order; leaves, by
    // far the most nodes, never pay for it.
    struct Orders {
        std::vector<Node*> draw;  // every child by z, then arrival
        std::vector<Node*> walk;  // the same without idle leaves
        bool drawStale = true;
        bool walkStale = true;
    };

    Node* parent_ = nullptr;
    std::vector<std::unique_ptr<Node>> children_;
    mutable std::unique_ptr<Orders> orders_;
    Vec2 position_;
    Vec2 anchor_{0.5f, 0.5f};
    Size contentSize_;
    float scaleX_ = 1, scaleY_ = 1;
    float rotation_ = 0;
    std::uint8_t opacity_ = 255;
    bool visible_ = true;
    bool running_ = false;
    bool idle_ = false;
    int zOrder_ = 0;
    int tag_ = -1;
    Engine* engine_;
};

// A full-screen node: its content size is the window size and it is placed from its bottom left.
class Layer : public Node {
  public:
    static std::unique_ptr<Layer> create() { return std::make_unique<Layer>(); }
    Layer();
    ~Layer() override;
    const char* kind() const override { return "Layer"; }
    // What scene dumps and the trace call this layer: given by whoever makes it, "" by default.
    std::string name() const override { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    // The layer's own keypad handling: key releases reach onKeyReleased.
    void setKeypadEnabled(bool on);
    virtual void onKeyReleased(int /*keyCode*/) {}

  private:
    std::string name_;
    bool keypad_ = false;
    EventListener* keypadListener_ = nullptr;
};

class Scene : public Node {
  public:
    static std::unique_ptr<Scene> create() { return std::make_unique<Scene>(); }
    Scene();
    const char* kind() const override { return "Scene"; }
    // The name of the screen in it: its first layer child's.
    std::string screenName() const;
};

}  // namespace engine
