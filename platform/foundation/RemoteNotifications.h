#pragma once

#include <string_view>

// Posted on the main run loop by push messaging for each message that arrives; its
// userInfo is the payload dictionary. The application object hands it to its delegate.
inline constexpr std::string_view remoteNotificationReceivedNotification = "AstroVaneRemoteNotificationReceived";
