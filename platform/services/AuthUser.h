/*
 * An immutable NSObject holding a user id and an anonymity flag, both fixed at construction.
 */
#pragma once

#include "platform/foundation/NSObject.h"

#include <string>

// A signed-in user of the services.
class AuthUser : public NSObject {
public:
    AuthUser(std::string uid, bool anonymous);

    const std::string& uid() const { return uid_; }
    bool isAnonymous() const { return anonymous_; }

private:
    std::string uid_;
    bool anonymous_;
};
