/*
 * Holds an error's domain, code and message, and prints them on one line with their control
 * characters escaped.
 */
#include "platform/foundation/NSError.h"

#include "platform/foundation/NSDescription.h"

NSError::NSError(std::string domain, NSInteger code, std::string localizedDescription)
    : domain_(std::move(domain))
    , code_(code)
    , localizedDescription_(std::move(localizedDescription))
{
}

std::string NSError::description() const
{
    return "Error Domain=" + escapedForConsole(domain_) + " Code=" + std::to_string(code_) + " \""
        + escapedForConsole(localizedDescription_) + "\"";
}
