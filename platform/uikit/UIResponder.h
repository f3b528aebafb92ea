#pragma once

#include "platform/foundation/NSObject.h"

#include <memory>

// Base of every object in the responder chain: application delegate, views, screens.
class UIResponder : public NSObject {
public:
    std::shared_ptr<UIResponder> init();

    virtual bool becomeFirstResponder() { return false; }
    virtual bool resignFirstResponder() { return true; }
    virtual bool isFirstResponder() const { return false; }
};
