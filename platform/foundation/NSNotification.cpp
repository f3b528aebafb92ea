/*
 * Builds a notification by moving in its name, sender and JSON user info.
 */
#include "platform/foundation/NSNotification.h"

NSNotification::NSNotification(std::string name, std::shared_ptr<NSObject> object, nlohmann::json userInfo)
    : name_(std::move(name))
    , object_(std::move(object))
    , userInfo_(std::move(userInfo))
{
}
