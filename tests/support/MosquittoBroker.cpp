/*
 * Runs a private Mosquitto broker for one test. It writes a configuration file into a temporary
 * directory, starts /usr/sbin/mosquitto as a ChildProcess with its log in the same directory, and
 * polls the loopback port until connections are accepted. publish() uses a fresh libmosquitto
 * client for each call. The client drives the network loop on the calling thread until the
 * broker's QoS 1 acknowledgement arrives, then disconnects. The broker stops when process_ is
 * destroyed.
 */
#include "support/MosquittoBroker.h"

#include <mosquitto.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <iterator>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <thread>

namespace {
constexpr auto startTimeout = std::chrono::seconds(5);
constexpr auto publishTimeout = std::chrono::seconds(5);
constexpr auto pollInterval = std::chrono::milliseconds(20);
// Passed to mosquitto_loop, so each loop step waits at most 50 ms for network activity.
constexpr int loopTimeoutMilliseconds = 50;

class Socket {
public:
    Socket()
        : descriptor_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        if (descriptor_ < 0) {
            throw std::system_error(errno, std::generic_category(), "cannot create a socket");
        }
    }
    ~Socket() { ::close(descriptor_); }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    int get() const { return descriptor_; }

private:
    int descriptor_;
};

sockaddr_in loopbackAddress(std::uint16_t port)
{
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}

bool acceptsConnections(std::uint16_t port)
{
    // Uses a new socket on every attempt; connect only succeeds once the broker listens on the
    // port.
    Socket socket;
    const auto address = loopbackAddress(port);
    return ::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

struct MosquittoDestroyer {
    void operator()(mosquitto* handle) const { mosquitto_destroy(handle); }
};

// Shared between the publish callback, which runs inside mosquitto_loop, and the predicate that
// reads it.
struct PublishState {
    std::mutex mutex;
    int acknowledgedId = -1;
};

void requireSuccess(int result, const std::string& what)
{
    if (result != MOSQ_ERR_SUCCESS) {
        // MOSQ_ERR_ERRNO means the cause is in errno, so the system message is used instead of the
        // library's.
        throw std::runtime_error(what + ": " + (result == MOSQ_ERR_ERRNO ? std::generic_category().message(errno) : mosquitto_strerror(result)));
    }
}

// Runs the client's network loop on this thread until done() holds or the timeout passes.
template <class Predicate>
bool loopUntil(mosquitto* client, Predicate done)
{
    // Each call gets its own 5 s deadline.
    const auto deadline = std::chrono::steady_clock::now() + publishTimeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline || mosquitto_loop(client, loopTimeoutMilliseconds, 1) != MOSQ_ERR_SUCCESS) {
            // On a loop error or after the deadline, the condition is checked one last time, so an
            // acknowledgement that arrived in the final step still counts.
            return done();
        }
    }
    return true;
}
}

MosquittoBroker::MosquittoBroker(std::string_view extraConfiguration)
    : MosquittoBroker(unusedLoopbackPort(), extraConfiguration)
{
}

MosquittoBroker::MosquittoBroker(std::uint16_t port, std::string_view extraConfiguration)
    : port_(port)
{
    const auto configurationFile = directory_.path() / "mosquitto.conf";
    // The temporary stream writes and closes at the end of this statement, before the broker reads
    // the file.
    std::ofstream(configurationFile) << "listener " << port_ << " " << host_ << "\n"
                                     << "allow_anonymous true\n"
                                     << "persistence false\n"
                                     << extraConfiguration << "\n";
    process_ = std::make_unique<ChildProcess>(
        std::vector<std::string> {"/usr/sbin/mosquitto", "-c", configurationFile.string()}, directory_.path() / "mosquitto.log");
    const auto deadline = std::chrono::steady_clock::now() + startTimeout;
    while (!acceptsConnections(port_)) {
        // If the broker has already exited, for example because of a bad extra configuration, or 5
        // s have passed, the error carries its log.
        if (process_->hasExited() || std::chrono::steady_clock::now() > deadline) {
            throw std::runtime_error("mosquitto did not start on port " + std::to_string(port_) + ":\n" + log());
        }
        std::this_thread::sleep_for(pollInterval);
    }
}

std::uint16_t MosquittoBroker::unusedLoopbackPort()
{
    Socket socket;
    // Port 0 lets the kernel pick a free port, which getsockname then reads. The socket is closed
    // on return, so another process could take the port before the broker binds it.
    auto address = loopbackAddress(0);
    socklen_t length = sizeof address;
    if (::bind(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0
        || ::getsockname(socket.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw std::system_error(errno, std::generic_category(), "cannot find a free loopback port");
    }
    return ntohs(address.sin_port);
}

void MosquittoBroker::publish(const std::string& topic, std::string_view payload) const
{
    static std::once_flag libraryInitialised;
    // The library is initialised once per process, however many brokers publish.
    std::call_once(libraryInitialised, [] { mosquitto_lib_init(); });

    PublishState state;
    // A null id and a clean session; &state is the userdata that the callback receives as context.
    std::unique_ptr<mosquitto, MosquittoDestroyer> client(mosquitto_new(nullptr, true, &state));
    if (!client) {
        throw std::runtime_error("cannot create an MQTT client");
    }
    mosquitto_publish_callback_set(client.get(), [](mosquitto*, void* context, int messageId) {
        auto& published = *static_cast<PublishState*>(context);
        std::lock_guard lock(published.mutex);
        published.acknowledgedId = messageId;
    });
    requireSuccess(mosquitto_connect(client.get(), host_.c_str(), port_, 60), "cannot connect the publisher");
    int messageId = 0;
    // QoS 1 and not retained; the library writes the id it assigned into messageId, which the
    // predicate compares against.
    requireSuccess(mosquitto_publish(client.get(), &messageId, topic.c_str(), static_cast<int>(payload.size()), payload.data(), 1, false),
        "cannot publish to " + topic);
    const bool acknowledged = loopUntil(client.get(), [&] {
        std::lock_guard lock(state.mutex);
        return state.acknowledgedId == messageId;
    });
    if (!acknowledged) {
        throw std::runtime_error("the broker did not acknowledge the message to " + topic);
    }
    mosquitto_disconnect(client.get());
    // The predicate never holds, so the loop runs until mosquitto_loop fails once the disconnect
    // completes, or 5 s pass. This gives the DISCONNECT time to be sent before the client is
    // destroyed.
    loopUntil(client.get(), [] { return false; });
}

std::string MosquittoBroker::log() const
{
    // Gives an empty string if the log cannot be opened.
    std::ifstream file(directory_.path() / "mosquitto.log");
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}
