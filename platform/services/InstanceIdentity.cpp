/*
 * Keeps this installation's token in a process-wide singleton. loadToken reads or creates the
 * token through DataFolder, reports on the console a token that was replaced or could not be
 * stored, stores it under the mutex, and then posts the refresh notification to the main run loop.
 * reset clears the token, and token() returns a copy taken under the same mutex.
 */
#include "platform/services/InstanceIdentity.h"

#include "platform/foundation/Console.h"
#include "platform/foundation/NSDescription.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSRunLoop.h"
#include "platform/services/DataFolder.h"

InstanceIdentity& InstanceIdentity::instanceID()
{
    static InstanceIdentity identity;
    return identity;
}

std::optional<std::string> InstanceIdentity::token() const
{
    std::lock_guard lock(mutex_);
    return token_;
}

void InstanceIdentity::loadToken()
{
    auto stored = DataFolder::loadOrCreateToken(DataFolder::instanceTokenFile);
    if (stored.replacedDamaged) {
        Console::logError(escapedForConsole("Astro Vane services: the instance token was damaged and is replaced by a new one, "
                                            "so this installation has a new identity: " + *stored.replacedDamaged));
    }
    if (stored.storageError) {
        Console::logError(escapedForConsole("Astro Vane services: the instance token is not kept for the next run: " + *stored.storageError));
    }
    {
        std::lock_guard lock(mutex_);
        // The token is set before the notification is queued, so an observer that calls token()
        // from that notification always finds it.
        token_ = std::move(stored.token);
    }
    // Posted, not sent: the app adds its observer only after configure returns.
    NSRunLoop::mainRunLoop().post([] {
        NSNotificationCenter::defaultCenter().postNotificationNameObject(std::string(tokenRefreshNotification), nullptr);
    });
}

void InstanceIdentity::reset()
{
    std::lock_guard lock(mutex_);
    token_.reset();
}
