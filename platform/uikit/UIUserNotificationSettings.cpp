/*
 * Holds a mask of UIUserNotificationType bits and a set of category names. The factory moves both
 * into a new shared instance.
 */
#include "platform/uikit/UIUserNotificationSettings.h"

UIUserNotificationSettings::UIUserNotificationSettings(std::uint32_t types, std::set<std::string> categories)
    : types_(types)
    , categories_(std::move(categories))
{
}

std::shared_ptr<UIUserNotificationSettings> UIUserNotificationSettings::settingsForTypesCategories(std::uint32_t types,
    std::set<std::string> categories)
{
    return std::make_shared<UIUserNotificationSettings>(types, std::move(categories));
}
