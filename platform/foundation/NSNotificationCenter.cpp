/*
 * Keeps observations in one mutex-guarded vector, in registration order, and delivers each post to
 * them in that order. postNotification first prunes observations whose observer is gone, then
 * copies the matching ones under the lock and calls them without it, so a handler may add, remove
 * or post without blocking on the same mutex. Selector observers are called through Runtime; block
 * observers are keyed by a token that the center holds only weakly.
 */
#include "platform/foundation/NSNotificationCenter.h"

#include "platform/foundation/Runtime.h"

#include <algorithm>

NSNotificationCenter& NSNotificationCenter::defaultCenter()
{
    static NSNotificationCenter center;
    return center;
}

void NSNotificationCenter::addObserverSelectorNameObject(const std::shared_ptr<NSObject>& observer, std::string selector,
    std::optional<std::string> name, const std::shared_ptr<NSObject>& object)
{
    std::lock_guard lock(mutex_);
    // anySender is fixed here: a null object means any sender, while a given sender is held weakly
    // and matches only while it lives.
    observations_.push_back({observer, std::move(selector), nullptr, std::move(name), object, object == nullptr});
}

std::shared_ptr<NSObject> NSNotificationCenter::addObserverForNameObjectUsingBlock(std::optional<std::string> name,
    const std::shared_ptr<NSObject>& object, Block block)
{
    // The token stands in as the observer; once the caller drops or removes it, the observation
    // expires.
    auto token = std::make_shared<NSObject>();
    std::lock_guard lock(mutex_);
    observations_.push_back({token, {}, std::move(block), std::move(name), object, object == nullptr});
    return token;
}

void NSNotificationCenter::removeObserver(const std::shared_ptr<NSObject>& observer)
{
    std::lock_guard lock(mutex_);
    std::erase_if(observations_, [&](const Observation& observation) {
        const auto current = observation.observer.lock();
        // Removing also sweeps out every observation whose observer is already gone.
        return !current || current == observer;
    });
}

bool NSNotificationCenter::matches(const Observation& observation, const NSNotification& notification) const
{
    if (observation.name && *observation.name != notification.name()) {
        return false;
    }
    if (observation.anySender) {
        return true;
    }
    // A sender that is gone matches nothing, not the posts without a sender.
    const auto sender = observation.object.lock();
    return sender && sender == notification.object();
}

void NSNotificationCenter::postNotification(const std::shared_ptr<NSNotification>& notification)
{
    std::vector<Observation> matching;
    {
        std::lock_guard lock(mutex_);
        std::erase_if(observations_, [](const Observation& observation) { return observation.observer.expired(); });
        std::copy_if(observations_.begin(), observations_.end(), std::back_inserter(matching),
            [&](const Observation& observation) { return matches(observation, *notification); });
    }
    for (const auto& observation : matching) {
        const auto observer = observation.observer.lock();
        // The observer may have gone between the copy and this call, for instance released by an
        // earlier handler.
        if (!observer) {
            continue;
        }
        if (observation.block) {
            observation.block(notification);
        } else {
            Runtime::shared().perform(*observer, observation.selector, notification);
        }
    }
}

void NSNotificationCenter::postNotificationNameObject(std::string name, std::shared_ptr<NSObject> object, nlohmann::json userInfo)
{
    postNotification(std::make_shared<NSNotification>(std::move(name), std::move(object), std::move(userInfo)));
}
