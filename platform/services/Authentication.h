#pragma once

#include "platform/foundation/NSError.h"
#include "platform/foundation/NSObject.h"
#include "platform/services/AuthUser.h"

#include <functional>
#include <memory>
#include <string_view>

inline constexpr std::string_view authenticationErrorDomain = "AstroVaneAuthenticationErrorDomain";

enum AuthenticationErrorCode : NSInteger {
    // The user id could not be kept in the data folder, so it would change with every run.
    AuthenticationErrorUserNotStored = 1,
};

// Signs this installation in as an anonymous user whose id is made once and kept.
class Authentication : public NSObject {
public:
    using Completion = std::function<void(std::shared_ptr<AuthUser>, std::shared_ptr<NSError>)>;

    // None before configure.
    static std::shared_ptr<Authentication> defaultClient();

    // Completes on the main run loop with the user or an error.
    void signInAnonymouslyWithCompletion(Completion completion);

private:
    friend class AppServices;

    static void activate();
    static void deactivate();
};
