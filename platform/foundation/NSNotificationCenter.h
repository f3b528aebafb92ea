#pragma once

#include "platform/foundation/NSNotification.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// Delivers each posted notification, synchronously and on the posting thread, to every
// observer whose name and sender match. Observers are held weakly: one that is gone is skipped.
class NSNotificationCenter {
public:
    using Block = std::function<void(const std::shared_ptr<NSNotification>&)>;

    static NSNotificationCenter& defaultCenter();

    // The observer receives the notification through the named selector (see Runtime).
    // No name means every name; no object means any sender.
    void addObserverSelectorNameObject(const std::shared_ptr<NSObject>& observer, std::string selector,
        std::optional<std::string> name, const std::shared_ptr<NSObject>& object);

    // Observes with a block for as long as the returned token is kept and not removed.
    std::shared_ptr<NSObject> addObserverForNameObjectUsingBlock(std::optional<std::string> name,
        const std::shared_ptr<NSObject>& object, Block block);

    void removeObserver(const std::shared_ptr<NSObject>& observer);

    void postNotification(const std::shared_ptr<NSNotification>& notification);
    void postNotificationNameObject(std::string name, std::shared_ptr<NSObject> object, nlohmann::json userInfo = nullptr);

private:
    struct Observation {
        std::weak_ptr<NSObject> observer;
        std::string selector;
        Block block;
        std::optional<std::string> name;
        std::weak_ptr<NSObject> object;
        bool anySender = true;
    };

    bool matches(const Observation& observation, const NSNotification& notification) const;

    std::mutex mutex_;
    std::vector<Observation> observations_;
};
