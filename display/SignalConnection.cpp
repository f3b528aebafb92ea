#include "display/SignalConnection.h"

namespace {
// Connected swapped, so the handler comes first whatever arguments the signal carries.
gboolean invoke(gpointer handler)
{
    return (*static_cast<std::function<bool()>*>(handler))() ? TRUE : FALSE;
}
}

SignalConnection::SignalConnection(gpointer instance, const char* signal, std::function<bool()> handler, int)
    : instance_(GObjectRef<GObject>::retain(G_OBJECT(instance)))
    , handler_(std::make_unique<std::function<bool()>>(std::move(handler)))
    , id_(g_signal_connect_swapped(instance, signal, G_CALLBACK(invoke), handler_.get()))
{
}

SignalConnection::~SignalConnection()
{
    // A disposed instance has already dropped its handlers: GDK disposes a window's frame clock
    // with the window's surface, before the widgets that listen to it go.
    if (g_signal_handler_is_connected(instance_.get(), id_)) {
        g_signal_handler_disconnect(instance_.get(), id_);
    }
}
