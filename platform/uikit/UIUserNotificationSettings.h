#pragma once

#include "platform/foundation/NSObject.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>

// Bits of the kinds of user notification an application asks for.
enum UIUserNotificationType : std::uint32_t {
    UIUserNotificationTypeNone = 0,
    UIUserNotificationTypeBadge = 1 << 0,
    UIUserNotificationTypeSound = 1 << 1,
    UIUserNotificationTypeAlert = 1 << 2,
};

class UIUserNotificationSettings : public NSObject {
public:
    UIUserNotificationSettings(std::uint32_t types, std::set<std::string> categories);

    // No categories is the empty set.
    static std::shared_ptr<UIUserNotificationSettings> settingsForTypesCategories(std::uint32_t types,
        std::set<std::string> categories = {});

    std::uint32_t types() const { return types_; }
    const std::set<std::string>& categories() const { return categories_; }

private:
    std::uint32_t types_;
    std::set<std::string> categories_;
};
