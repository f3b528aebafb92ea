/*
 * Keeps one process-wide client in a mutex-guarded slot that AppServices fills and empties.
 * Sign-in loads or creates a kept token in the data folder on the caller's thread and logs any
 * storage problem. It then posts either the user or an error to the main run loop.
 */
#include "platform/services/Authentication.h"

#include "platform/foundation/Console.h"
#include "platform/foundation/NSDescription.h"
#include "platform/foundation/NSRunLoop.h"
#include "platform/services/DataFolder.h"

#include <mutex>

namespace {
std::mutex& clientMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<Authentication>& clientSlot()
{
    static std::shared_ptr<Authentication> client;
    return client;
}

// Callers may ignore the outcome, so a user that is lost or replaced still shows on stderr.
void reportStoredUser(const DataFolder::StoredToken& stored)
{
    if (stored.storageError) {
        Console::logError(escapedForConsole("the anonymous user cannot be kept: " + *stored.storageError));
    } else if (stored.replacedDamaged) {
        Console::logError(escapedForConsole("the kept anonymous user was damaged; a new anonymous user is made and kept: "
                                            + *stored.replacedDamaged));
    }
}
}

std::shared_ptr<Authentication> Authentication::defaultClient()
{
    std::lock_guard lock(clientMutex());
    return clientSlot();
}

void Authentication::activate()
{
    std::lock_guard lock(clientMutex());
    clientSlot() = std::make_shared<Authentication>();
}

void Authentication::deactivate()
{
    std::lock_guard lock(clientMutex());
    clientSlot().reset();
}

void Authentication::signInAnonymouslyWithCompletion(Completion completion)
{
    // The file work runs on the calling thread; only the completion is deferred.
    auto stored = DataFolder::loadOrCreateToken(DataFolder::anonymousUserFile);
    reportStoredUser(stored);
    std::shared_ptr<AuthUser> user;
    std::shared_ptr<NSError> error;
    // A token is made even when it cannot be stored, but it is dropped here: an id that would
    // change with every run is reported as an error instead of handed out.
    if (stored.storageError) {
        error = std::make_shared<NSError>(std::string(authenticationErrorDomain), AuthenticationErrorUserNotStored,
            "The anonymous user could not be stored: " + *stored.storageError);
    } else {
        user = std::make_shared<AuthUser>(std::move(stored.token), true);
    }
    // The completion, user and error are captured by value, so the posted block does not depend on
    // this object or the caller's stack.
    NSRunLoop::mainRunLoop().post([completion = std::move(completion), user, error] { completion(user, error); });
}
