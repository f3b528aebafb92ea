/*
 * Declares a button view with an optional title and two lists of tap listeners. Targets are held
 * weakly with an action name that the runtime performs. Handlers are owned closures. Dispatch runs
 * all targets before all handlers, and an entry runs only when its event equals the sent one.
 */
#pragma once

#include "platform/uikit/UIView.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

// Only one event exists; registrations match it by equality, not as a bit set.
enum class UIControlEvents { TouchUpInside };

// A button: target-action pairs named by selector, and handlers of the platform's own
// (storyboard segues). Tapping it is the model event sendActionsForControlEvents.
class UIButton : public UIView {
public:
    std::shared_ptr<UIView> initWithCoder(NSCoder& coder) override;

    const std::optional<std::string>& title() const { return title_; }
    void setTitle(std::optional<std::string> title) { title_ = std::move(title); }

    void addTargetActionForControlEvents(const std::shared_ptr<NSObject>& target, std::string action, UIControlEvents events);
    void addHandlerForControlEvents(std::function<void()> handler, UIControlEvents events);
    void sendActionsForControlEvents(UIControlEvents events);

    // Counts handlers only; target-action pairs do not make this true.
    bool hasHandlers() const { return !handlers_.empty(); }

private:
    struct TargetAction {
        // Weak, so a button never keeps its target alive.
        std::weak_ptr<NSObject> target;
        std::string action;
        UIControlEvents events;
    };
    struct Handler {
        // Owned closures; the storyboard's segue handlers capture only weak references.
        std::function<void()> handler;
        UIControlEvents events;
    };

    std::optional<std::string> title_;
    std::vector<TargetAction> targetActions_;
    std::vector<Handler> handlers_;
};
