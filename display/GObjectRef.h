#pragma once

#include <glib-object.h>

#include <utility>

// One strong reference to a GObject, released with the holder. Widgets are taken with
// ref_sink, so a holder keeps its widget alive while GTK parents come and go.
template <class T>
class GObjectRef {
public:
    GObjectRef() = default;
    ~GObjectRef() { reset(); }

    // Takes over a reference the caller owns (a full reference from a constructor of GObjects).
    static GObjectRef adopt(T* object)
    {
        GObjectRef ref;
        ref.object_ = object;
        return ref;
    }
    // Adds a reference of its own, sinking a floating one (new widgets).
    static GObjectRef retain(T* object)
    {
        GObjectRef ref;
        ref.object_ = object ? static_cast<T*>(g_object_ref_sink(object)) : nullptr;
        return ref;
    }

    GObjectRef(const GObjectRef& other)
        : object_(other.object_ ? static_cast<T*>(g_object_ref(other.object_)) : nullptr)
    {
    }
    GObjectRef(GObjectRef&& other) noexcept
        : object_(std::exchange(other.object_, nullptr))
    {
    }
    GObjectRef& operator=(GObjectRef other) noexcept
    {
        std::swap(object_, other.object_);
        return *this;
    }

    T* get() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }

    void reset()
    {
        if (auto* object = std::exchange(object_, nullptr)) {
            g_object_unref(object);
        }
    }

private:
    T* object_ = nullptr;
};
