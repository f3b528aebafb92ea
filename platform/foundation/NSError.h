/*
 * Declares an immutable error value: a domain string, an integer code and a localized message, set
 * once by the constructor and read through const accessors.
 */
#pragma once

#include "platform/foundation/NSObject.h"

#include <string>

class NSError : public NSObject {
public:
    NSError(std::string domain, NSInteger code, std::string localizedDescription);

    const std::string& domain() const { return domain_; }
    NSInteger code() const { return code_; }
    const std::string& localizedDescription() const { return localizedDescription_; }
    // Error Domain=<domain> Code=<code> "<localized description>"
    std::string description() const;

private:
    std::string domain_;
    NSInteger code_;
    std::string localizedDescription_;
};
