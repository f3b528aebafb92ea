/*
 * Declares an immutable notification: a name, a sender held strongly by shared_ptr that may be
 * null, and JSON user info that defaults to null.
 */
#pragma once

#include "platform/foundation/NSObject.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

class NSNotification : public NSObject {
public:
    NSNotification(std::string name, std::shared_ptr<NSObject> object, nlohmann::json userInfo = nullptr);

    const std::string& name() const { return name_; }
    const std::shared_ptr<NSObject>& object() const { return object_; }
    const nlohmann::json& userInfo() const { return userInfo_; }

private:
    std::string name_;
    std::shared_ptr<NSObject> object_;
    nlohmann::json userInfo_;
};
