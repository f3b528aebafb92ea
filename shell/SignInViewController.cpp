/*
 * Defines the sign-in screen's behaviour and registers the class with the runtime under its
 * storyboard name, linking each outlet and action selector to the member that handles it. When the
 * view loads, it styles the two buttons, starts an anonymous sign-in through the default
 * authentication client if one exists, and then asks the shared Helper to switch the window to the
 * main tab screen. The Facebook action also switches to the main screen. Both init paths clear the
 * stored properties before forwarding to the base initializer.
 */
#include "shell/SignInViewController.h"

#include "platform/foundation/Console.h"
#include "platform/foundation/Runtime.h"
#include "platform/services/Authentication.h"
#include "platform/uikit/UIColor.h"
#include "shell/Helper.h"

#include <string_view>

namespace {
// Built during static initialization so the registration exists before a storyboard can create the
// controller; the variable itself is never read.
[[maybe_unused]] const auto signInClass = RuntimeClass<SignInViewController, UIViewController>("Astro_Vane.SignInViewController")
    .outlet("usernameTextField", &SignInViewController::setUsernameTextField)
    .outlet("passwordTextField", &SignInViewController::setPasswordTextField)
    .outlet("loginButton", &SignInViewController::setLoginButton)
    .outlet("loginAnonymous", &SignInViewController::setLoginAnonymous)
    .method("loginButtonTapped:", &SignInViewController::loginButtonTapped)
    .method("fbloginButtonTapped:", &SignInViewController::fbloginButtonTapped)
    .method("registerButtonTapped:", &SignInViewController::registerButtonTapped)
    .method("loginAnonymousButtonTapped:", &SignInViewController::loginAnonymousButtonTapped);

void styleButton(const std::shared_ptr<UIButton>& button, std::string_view outletName)
{
    // The outlets are weak, so a button that was never connected or has already been released
    // arrives here as null and only produces a logged error.
    if (!button) {
        Console::logError("SignInViewController: no button in the outlet " + std::string(outletName) + ", its style is skipped");
        return;
    }
    // Each button gets a 1-point white border with 5-point rounded corners.
    const auto layer = button->layer();
    layer->setBorderWidth(1.0);
    layer->setBorderColor(UIColor::whiteColor()->CGColor());
    layer->setCornerRadius(5.0);
}
}

void SignInViewController::viewDidLoad()
{
    // The base implementation runs first, so the view is loaded before the buttons are styled.
    UIViewController::viewDidLoad();
    styleButton(loginButton(), "loginButton");
    styleButton(loginAnonymous(), "loginAnonymous");
    // When there is no default client, no sign-in is attempted and the screen switch below still
    // happens.
    if (const auto authentication = Authentication::defaultClient()) {
        // The outcome is not used, so a sign-in that gives no user needs nothing either.
        authentication->signInAnonymouslyWithCompletion([](const std::shared_ptr<AuthUser>&, const std::shared_ptr<NSError>&) {});
    }
    // This is called right after the sign-in starts, not from its completion, so the switch never
    // waits on the sign-in or depends on its result.
    sharedHelper().showMainScreen();
}

// Only forwards to the base class; the controller frees nothing of its own.
void SignInViewController::didReceiveMemoryWarning()
{
    UIViewController::didReceiveMemoryWarning();
}

void SignInViewController::loginButtonTapped(const std::shared_ptr<NSObject>&)
{
}

void SignInViewController::fbloginButtonTapped(const std::shared_ptr<NSObject>&)
{
    Console::printLine("FB Log in Tapped");
    // This is the same switch that viewDidLoad performs, so tapping this button leads to the main
    // tab screen.
    sharedHelper().showMainScreen();
}

void SignInViewController::registerButtonTapped(const std::shared_ptr<NSObject>&)
{
    // "Taped" is spelt so: the line is the application's own text.
    Console::printLine("Register Button Taped");
}

void SignInViewController::loginAnonymousButtonTapped(const std::shared_ptr<NSObject>&)
{
}

std::shared_ptr<UIViewController> SignInViewController::initWithNibNameBundle(std::optional<std::string> nibName,
    std::shared_ptr<NSBundle> bundle)
{
    // Runs before the base initializer on both init paths, so every instance starts with empty
    // outlets and no email or password.
    clearStoredProperties();
    return UIViewController::initWithNibNameBundle(std::move(nibName), std::move(bundle));
}

std::shared_ptr<UIViewController> SignInViewController::initWithCoder(NSCoder& coder)
{
    clearStoredProperties();
    return UIViewController::initWithCoder(coder);
}

// Resetting a weak_ptr drops only the reference; the views themselves are untouched.
void SignInViewController::clearStoredProperties()
{
    usernameTextField_.reset();
    passwordTextField_.reset();
    loginButton_.reset();
    loginAnonymous_.reset();
    email_.reset();
    password_.reset();
}
