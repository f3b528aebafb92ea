#pragma once

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

struct ssl_ctx_st;

// Why a TLS context for the broker cannot be made; says which file or name, never a secret.
class BrokerTlsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An OpenSSL client context for one broker: it trusts the certificates of the CA file (read
// here, bounded and without blocking, never by libmosquitto) and accepts only a certificate for
// the broker's host name, or its address when the host is one, whatever address it connects to.
class BrokerTlsContext {
public:
    // Throws BrokerTlsError.
    BrokerTlsContext(const std::filesystem::path& caFile, const std::string& host);

    ssl_ctx_st* get() const { return context_.get(); }

private:
    struct Deleter {
        void operator()(ssl_ctx_st* context) const;
    };
    std::unique_ptr<ssl_ctx_st, Deleter> context_;
};
