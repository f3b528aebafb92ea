/*
 * Starts the resolver on a detached thread at construction and lets callers wait on a shared State
 * for its single answer. The lookup and the thread both hold that State through shared_ptr, so
 * whichever finishes last frees it. await and isFinished read the answer under the same mutex the
 * thread writes it under. resolveWithSystem is the getaddrinfo resolver, turning each result into
 * a numeric host string.
 */
#include "platform/services/AddressLookup.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include <netdb.h>
#include <sys/socket.h>

struct AddressLookup::State {
    std::mutex mutex;
    // condition_variable_any, because await needs the wait_until overload that takes a stop_token.
    std::condition_variable_any answered;
    std::optional<Answer> answer;
};

namespace {
struct AddressListDeleter {
    void operator()(addrinfo* list) const { freeaddrinfo(list); }
};

std::optional<std::string> numericHost(const addrinfo& address)
{
    char host[NI_MAXHOST] = {};
    if (getnameinfo(address.ai_addr, address.ai_addrlen, host, sizeof host, nullptr, 0, NI_NUMERICHOST) != 0) {
        return std::nullopt;
    }
    return std::string(host);
}
}

AddressLookup::Answer AddressLookup::resolveWithSystem(const std::string& host)
{
    addrinfo hints {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (const int result = getaddrinfo(host.c_str(), nullptr, &hints, &found); result != 0) {
        return {{}, "cannot find the address of " + host + ": " + gai_strerror(result)};
    }
    // Adopted only after success, since found is not set on failure; freeaddrinfo then runs on
    // every return below.
    const std::unique_ptr<addrinfo, AddressListDeleter> list(found);
    Answer answer;
    for (const auto* address = list.get(); address != nullptr; address = address->ai_next) {
        if (auto numeric = numericHost(*address)) {
            answer.addresses.push_back(std::move(*numeric));
        }
    }
    // Entries that getnameinfo cannot render are skipped; when none remain, the answer carries an
    // error instead of an empty success.
    if (answer.addresses.empty()) {
        answer.error = "cannot find the address of " + host;
    }
    return answer;
}

AddressLookup::AddressLookup(Resolver resolver, std::string host)
    : state_(std::make_shared<State>())
{
    // The thread owns what it uses, so it may outlive this object and its owner.
    std::thread([state = state_, resolver = std::move(resolver), host = std::move(host)] {
        auto answer = resolver(host);
        {
            std::lock_guard lock(state->mutex);
            state->answer = std::move(answer);
        }
        // Notified after the lock is released, so woken waiters do not block again on the mutex.
        state->answered.notify_all();
    }).detach();
}

std::optional<AddressLookup::Answer> AddressLookup::await(std::stop_token stop, std::chrono::steady_clock::time_point deadline) const
{
    std::unique_lock lock(state_->mutex);
    // The predicate is checked before waiting, so an answer that is already there returns at once;
    // a stop or the deadline ends the wait with none.
    state_->answered.wait_until(lock, stop, deadline, [this] { return state_->answer.has_value(); });
    return state_->answer;
}

bool AddressLookup::isFinished() const
{
    std::lock_guard lock(state_->mutex);
    return state_->answer.has_value();
}
