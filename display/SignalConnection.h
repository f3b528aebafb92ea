#pragma once

#include "display/GObjectRef.h"

#include <functional>
#include <memory>
#include <type_traits>

// A signal handler that lives as long as this object: it is disconnected when the object goes,
// and it keeps the instance it listens to alive until then. The handler is a C++ callable that
// takes none of the signal's arguments; one that answers a bool serves signals that return
// gboolean (true: handled).
class SignalConnection {
public:
    template <class Handler>
    SignalConnection(gpointer instance, const char* signal, Handler handler)
        : SignalConnection(instance, signal, std::function<bool()>(asBoolHandler(std::move(handler))), 0)
    {
    }
    ~SignalConnection();

    SignalConnection(const SignalConnection&) = delete;
    SignalConnection& operator=(const SignalConnection&) = delete;

private:
    SignalConnection(gpointer instance, const char* signal, std::function<bool()> handler, int);

    template <class Handler>
    static auto asBoolHandler(Handler handler)
    {
        if constexpr (std::is_void_v<std::invoke_result_t<Handler>>) {
            return [handler = std::move(handler)] {
                handler();
                return false;
            };
        } else {
            return handler;
        }
    }

    GObjectRef<GObject> instance_;
    std::unique_ptr<std::function<bool()>> handler_;
    gulong id_ = 0;
};
