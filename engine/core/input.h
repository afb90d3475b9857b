// Input dispatch: one dispatcher for the whole game that can be switched off and on (every touch
// and key listener at once), all-at-once touch listeners and key listeners, each bound to a node
// at scene-graph priority: the top-most node hears an event first, and only nodes of a showing
// scene hear it at all. Touch locations arrive in design units (origin bottom left, y up).
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/held.h"
#include "engine/core/types.h"

namespace engine {

class Engine;
class Node;

struct Touch {
    int id = 0;
    Vec2 location;  // design units
};

enum class TouchPhase { Began, Moved, Ended, Cancelled };

// The key code the Back key (Escape, Backspace, Android Back) is released as.
inline constexpr int kKeyBack = 6;

class EventListener {
  public:
    virtual ~EventListener() = default;
};

class TouchAllAtOnceListener final : public EventListener {
  public:
    using Handler = std::function<void(const std::vector<Touch>&)>;
    static std::unique_ptr<TouchAllAtOnceListener> create() {
        return std::make_unique<TouchAllAtOnceListener>();
    }
    Handler onTouchesBegan;
    Handler onTouchesMoved;
    Handler onTouchesEnded;
    Handler onTouchesCancelled;
};

class KeyboardListener final : public EventListener {
  public:
    using Handler = std::function<void(int keyCode)>;
    static std::unique_ptr<KeyboardListener> create() {
        return std::make_unique<KeyboardListener>();
    }
    Handler onKeyPressed;
    Handler onKeyReleased;
};

class EventDispatcher {
  public:
    explicit EventDispatcher(Engine& engine) : engine_(engine) {}

    // Switches all input on or off; every call is traced, whether or not it changes anything.
    // Input stays off while the stage fades: a screen built or entered during a fade that
    // switches input on gets it when the fade ends, so a Back or a tap inside the fade cannot
    // reach the scenes on the stage.
    void setEnabled(bool on);
    bool isEnabled() const { return enabled_; }

    // The listener lives as long as `node` (or until removeListenersFor).
    EventListener* addListenerWithSceneGraphPriority(std::unique_ptr<EventListener> listener,
                                                     Node* node);
    void removeListenersFor(Node* node);
    void removeListener(EventListener* listener);
    std::size_t listenerCount() const;

    // Delivers one event to every listening node of a showing scene, top-most first. Does
    // nothing while input is off. Returns whether any listener was reached.
    bool dispatchTouches(TouchPhase phase, const std::vector<Touch>& touches);
    bool dispatchKey(int keyCode, bool pressed);

  private:
    struct Entry {
        Node* target;
        std::unique_ptr<EventListener> listener;
        bool removed = false;
    };
    template <class L, class F>
    bool dispatch(F&& call);
    std::vector<Entry*> orderedTargets();

    Engine& engine_;
    bool enabled_ = true;
    HeldEntries<Entry> entries_;
};

}  // namespace engine
