/*
 * Holds the sign-in screen's outlets and entered credentials for the controller whose behaviour is
 * defined in SignInViewController.cpp. Outlets are weak_ptr, so the controller never keeps a view
 * alive, and each getter hands back a shared_ptr that is null once the view is gone or was never
 * set. Email and password are optional strings that stay unset until their setters run. The
 * runtime registration reaches the action methods and outlet setters by name.
 */
#pragma once

#include "platform/uikit/UIButton.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UIViewController.h"

#include <memory>
#include <optional>
#include <string>

// The sign-in screen: when its view loads it styles its two buttons, starts an anonymous
// sign-in and, without waiting for it, hands the window over to the main tab screen.
class SignInViewController : public UIViewController {
public:
    // lock() returns null when the text field has been released, so callers must check the result.
    std::shared_ptr<UITextField> usernameTextField() const { return usernameTextField_.lock(); }
    void setUsernameTextField(const std::shared_ptr<UITextField>& field) { usernameTextField_ = field; }
    std::shared_ptr<UITextField> passwordTextField() const { return passwordTextField_.lock(); }
    void setPasswordTextField(const std::shared_ptr<UITextField>& field) { passwordTextField_ = field; }
    std::shared_ptr<UIButton> loginButton() const { return loginButton_.lock(); }
    void setLoginButton(const std::shared_ptr<UIButton>& button) { loginButton_ = button; }
    std::shared_ptr<UIButton> loginAnonymous() const { return loginAnonymous_.lock(); }
    void setLoginAnonymous(const std::shared_ptr<UIButton>& button) { loginAnonymous_ = button; }
    const std::optional<std::string>& email() const { return email_; }
    void setEmail(std::optional<std::string> email) { email_ = std::move(email); }
    const std::optional<std::string>& password() const { return password_; }
    void setPassword(std::optional<std::string> password) { password_ = std::move(password); }

    void viewDidLoad() override;
    void didReceiveMemoryWarning() override;
    void loginButtonTapped(const std::shared_ptr<NSObject>& sender);
    void fbloginButtonTapped(const std::shared_ptr<NSObject>& sender);
    void registerButtonTapped(const std::shared_ptr<NSObject>& sender);
    void loginAnonymousButtonTapped(const std::shared_ptr<NSObject>& sender);
    // Overrides of both init paths, so either one clears the stored properties first.
    std::shared_ptr<UIViewController> initWithNibNameBundle(std::optional<std::string> nibName, std::shared_ptr<NSBundle> bundle) override;
    std::shared_ptr<UIViewController> initWithCoder(NSCoder& coder) override;

private:
    void clearStoredProperties();

    // Weak, so the controller does not extend the lifetime of views the view hierarchy owns.
    std::weak_ptr<UITextField> usernameTextField_;
    std::weak_ptr<UITextField> passwordTextField_;
    std::weak_ptr<UIButton> loginButton_;
    std::weak_ptr<UIButton> loginAnonymous_;
    // nullopt means no email has been set, which is different from an empty string.
    std::optional<std::string> email_;
    std::optional<std::string> password_;
};
