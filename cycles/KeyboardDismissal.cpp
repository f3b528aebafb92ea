/*
 * Gives every screen two keyboard operations and registers both by selector on UIViewController
 * during static initialisation, so the tap recogniser that hideKeyboardWhenTappedAround installs
 * can reach dismissKeyboard by name on any screen subclass.
 */
#include "cycles/KeyboardDismissal.h"

#include "platform/foundation/Runtime.h"
#include "platform/uikit/UIGestureRecognizer.h"

#include <string>
#include <typeindex>

namespace {
template <void (*Operation)(UIViewController&)>
void registerOnEveryScreen(std::string_view selector)
{
    // Added to UIViewController's own record: every screen class inherits it through the runtime.
    Runtime::shared().addMethod(typeid(UIViewController), std::string(selector),
        [](NSObject& self, const std::shared_ptr<NSObject>&) { Operation(static_cast<UIViewController&>(self)); });
}

// Evaluated during this file's static initialisation; the flag only gives the two registrations a
// place to run.
[[maybe_unused]] const bool keyboardOperationsRegistered = [] {
    registerOnEveryScreen<&hideKeyboardWhenTappedAround>("hideKeyboardWhenTappedAround");
    registerOnEveryScreen<&dismissKeyboard>(dismissKeyboardSelector);
    return true;
}();
}

void hideKeyboardWhenTappedAround(UIViewController& screen)
{
    auto tap = std::make_shared<UITapGestureRecognizer>()->initWithTargetAction(screen.sharedAs<NSObject>(),
        std::string(dismissKeyboardSelector));
    screen.view()->addGestureRecognizer(tap);
}

void dismissKeyboard(UIViewController& screen)
{
    screen.view()->endEditing(true);
}
