#pragma once

#include "platform/foundation/NSObject.h"

#include <memory>
#include <string>

class UIView;

// Sends its action to its target, through the runtime, for every gesture it recognises.
class UIGestureRecognizer : public NSObject {
public:
    std::shared_ptr<UIGestureRecognizer> initWithTargetAction(const std::shared_ptr<NSObject>& target, std::string action);

    std::shared_ptr<UIView> view() const { return view_.lock(); }
    void setView(const std::shared_ptr<UIView>& view) { view_ = view; }
    std::shared_ptr<NSObject> target() const { return target_.lock(); }
    const std::string& action() const { return action_; }

    // The gesture happened: the display's (or a test's) model event.
    void recognize();

private:
    std::weak_ptr<NSObject> target_;
    std::string action_;
    std::weak_ptr<UIView> view_;
};

class UITapGestureRecognizer : public UIGestureRecognizer {};
