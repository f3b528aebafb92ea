#pragma once

#include "platform/foundation/NSCoder.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIResponder.h"

#include <memory>
#include <string>
#include <vector>

class UIGestureRecognizer;

class UIView : public UIResponder {
public:
    UIView();

    // A storyboard element: its "id" becomes the identifier.
    virtual std::shared_ptr<UIView> initWithCoder(NSCoder& coder);

    const std::string& identifier() const { return identifier_; }
    void setIdentifier(std::string identifier) { identifier_ = std::move(identifier); }

    std::shared_ptr<CALayer> layer() const { return layer_; }

    void addSubview(const std::shared_ptr<UIView>& view);
    void removeFromSuperview();
    const std::vector<std::shared_ptr<UIView>>& subviews() const { return subviews_; }
    std::shared_ptr<UIView> superview() const { return superview_.lock(); }
    // This view or the first descendant with the identifier.
    std::shared_ptr<UIView> viewWithIdentifier(std::string_view identifier);

    void addGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& recognizer);
    const std::vector<std::shared_ptr<UIGestureRecognizer>>& gestureRecognizers() const { return gestureRecognizers_; }

    // Resigns the first responder among this view and its descendants; with force it
    // does not ask. Answers whether editing ended.
    bool endEditing(bool force);

private:
    std::string identifier_;
    std::shared_ptr<CALayer> layer_;
    std::vector<std::shared_ptr<UIView>> subviews_;
    std::weak_ptr<UIView> superview_;
    std::vector<std::shared_ptr<UIGestureRecognizer>> gestureRecognizers_;
};
