#pragma once

#include <cstdint>
#include <memory>

using NSInteger = std::int64_t;

// Root of the object model. Objects live in std::shared_ptr; strong references are
// shared_ptr, weak ones (outlets, delegates, parent links) weak_ptr.
class NSObject : public std::enable_shared_from_this<NSObject> {
public:
    NSObject() = default;
    NSObject(const NSObject&) = delete;
    NSObject& operator=(const NSObject&) = delete;
    virtual ~NSObject() = default;

    // This object as a shared_ptr of its own class; only valid once a shared_ptr owns it.
    template <class T>
    std::shared_ptr<T> sharedAs()
    {
        return std::static_pointer_cast<T>(shared_from_this());
    }
};
