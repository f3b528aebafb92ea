/*
 * Manages a view tree in which each view owns its subviews, links weakly to its parent and carries
 * an identifier for lookup. Lookups search depth-first, checking each view before its subviews.
 * Ending editing visits every descendant.
 */
#include "platform/uikit/UIView.h"

#include "platform/foundation/Runtime.h"
#include "platform/uikit/UIGestureRecognizer.h"

#include <algorithm>

namespace {
[[maybe_unused]] const RuntimeClass<UIView, UIResponder> viewClass("UIView");
}

UIView::UIView()
    : layer_(std::make_shared<CALayer>())
{
}

std::shared_ptr<UIView> UIView::initWithCoder(NSCoder& coder)
{
    if (!coder.canDecode()) {
        return nullptr;
    }
    identifier_ = coder.decodeString("id").value_or("");
    return sharedAs<UIView>();
}

void UIView::addSubview(const std::shared_ptr<UIView>& view)
{
    // Detaching first keeps a view in only one parent's list. Re-adding a view to the same parent
    // moves it to the end.
    view->removeFromSuperview();
    view->superview_ = sharedAs<UIView>();
    subviews_.push_back(view);
}

void UIView::removeFromSuperview()
{
    if (const auto parent = superview_.lock()) {
        // Every occurrence of this view in the parent's list is erased.
        std::erase(parent->subviews_, sharedAs<UIView>());
    }
    superview_.reset();
}

std::shared_ptr<UIView> UIView::viewWithIdentifier(std::string_view identifier)
{
    if (identifier_ == identifier) {
        return sharedAs<UIView>();
    }
    for (const auto& subview : subviews_) {
        if (auto found = subview->viewWithIdentifier(identifier)) {
            return found;
        }
    }
    return nullptr;
}

void UIView::addGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& recognizer)
{
    recognizer->setView(sharedAs<UIView>());
    gestureRecognizers_.push_back(recognizer);
}

bool UIView::endEditing(bool force)
{
    bool ended = true;
    if (isFirstResponder()) {
        // With force, editing counts as ended even when the responder refuses to resign.
        ended = resignFirstResponder() || force;
    }
    for (const auto& subview : subviews_) {
        // The call comes first so that every subview is visited, even after an earlier one
        // refused.
        ended = subview->endEditing(force) && ended;
    }
    return ended;
}
