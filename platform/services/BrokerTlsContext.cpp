/*
 * Builds an OpenSSL client context in a fixed order: read the bounded CA file, create the context,
 * add every PEM certificate to its store, and set the expected peer name. It then requires TLS 1.2
 * or later and peer verification. Each failing step throws BrokerTlsError naming the file or the
 * host. Because context_ is already constructed, its deleter frees the context when a later step
 * throws.
 */
#include "platform/services/BrokerTlsContext.h"

#include "platform/services/ServicesConfiguration.h"
#include "platform/services/SmallFile.h"

#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>

namespace {
struct BioDeleter {
    void operator()(BIO* bio) const { BIO_free(bio); }
};

struct CertificateListDeleter {
    void operator()(STACK_OF(X509_INFO) * list) const { sk_X509_INFO_pop_free(list, X509_INFO_free); }
};

std::string readCaFile(const std::filesystem::path& caFile)
{
    try {
        if (auto text = readSmallRegularFile(caFile, ServicesConfiguration::maximumCaFileBytes)) {
            return std::move(*text);
        }
    } catch (const SmallFileError& error) {
        throw BrokerTlsError(std::string("broker.tls.caFile: ") + error.what());
    }
    // Reached when readSmallRegularFile gives none, which this code treats as the file being
    // absent.
    throw BrokerTlsError("broker.tls.caFile: " + caFile.string() + " is missing");
}

// Trusts every certificate in the PEM text; false when there is none.
bool trustCertificates(SSL_CTX& context, const std::string& pem)
{
    const std::unique_ptr<BIO, BioDeleter> input(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    if (!input) {
        return false;
    }
    const std::unique_ptr<STACK_OF(X509_INFO), CertificateListDeleter> entries(
        PEM_X509_INFO_read_bio(input.get(), nullptr, nullptr, nullptr));
    if (!entries) {
        return false;
    }
    auto* store = SSL_CTX_get_cert_store(&context);
    bool trustsAny = false;
    // Entries without a certificate are skipped, and a certificate the store rejects does not fail
    // the file as long as one other is added.
    for (int index = 0; index < sk_X509_INFO_num(entries.get()); ++index) {
        if (const auto* entry = sk_X509_INFO_value(entries.get(), index);
            entry->x509 != nullptr && X509_STORE_add_cert(store, entry->x509) == 1) {
            trustsAny = true;
        }
    }
    return trustsAny;
}

bool expectPeerName(SSL_CTX& context, const std::string& host)
{
    auto* parameters = SSL_CTX_get0_param(&context);
    // Tried as an IP literal first; set1_ip_asc fails on a name, which is then set as the expected
    // DNS host name.
    return X509_VERIFY_PARAM_set1_ip_asc(parameters, host.c_str()) == 1
        || X509_VERIFY_PARAM_set1_host(parameters, host.c_str(), host.size()) == 1;
}
}

void BrokerTlsContext::Deleter::operator()(ssl_ctx_st* context) const
{
    SSL_CTX_free(context);
}

BrokerTlsContext::BrokerTlsContext(const std::filesystem::path& caFile, const std::string& host)
{
    const auto certificates = readCaFile(caFile);
    context_.reset(SSL_CTX_new(TLS_client_method()));
    if (!context_) {
        throw BrokerTlsError("cannot set up TLS");
    }
    if (!trustCertificates(*context_, certificates)) {
        throw BrokerTlsError("broker.tls.caFile: " + caFile.string() + " holds no PEM certificate");
    }
    if (!expectPeerName(*context_, host)) {
        throw BrokerTlsError("cannot check the broker's certificate against " + host);
    }
    SSL_CTX_set_min_proto_version(context_.get(), TLS1_2_VERSION);
    // SSL_VERIFY_PEER with no callback makes the handshake fail when the chain or the name does
    // not check out.
    SSL_CTX_set_verify(context_.get(), SSL_VERIFY_PEER, nullptr);
}
