#include "tests/support/test_certificate.h"

#include <openssl/bio.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <stdexcept>

namespace orvel::test {
namespace {

void require(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(what);
}

void addExtension(X509* certificate, int nid, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // The certificate serves as both issuer and subject, so the extension context sees a
    // self-signed certificate.
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    require(extension != nullptr, "certificate extension");
    const bool added = X509_add_ext(certificate, extension, -1) == 1;
    // The certificate keeps its own copy of the extension, so this one is freed whether or not
    // adding succeeded.
    X509_EXTENSION_free(extension);
    require(added, "certificate extension");
}

}  // namespace

TestCertificate TestCertificate::makeForLoopback() {
    TestCertificate result;
    result.key.reset(EVP_EC_gen("P-256"));
    require(result.key != nullptr, "test key");
    result.certificate.reset(X509_new());
    X509* certificate = result.certificate.get();
    require(certificate != nullptr, "test certificate");

    // The version field counts from zero, so 2 means X.509 v3, which the extensions below need.
    require(X509_set_version(certificate, 2) == 1, "certificate version");
    require(ASN1_INTEGER_set(X509_get_serialNumber(certificate), 1) == 1, "certificate serial");
    // Offsets are seconds from now: valid from one hour before to one day after.
    require(X509_gmtime_adj(X509_getm_notBefore(certificate), -3600) != nullptr, "certificate start");
    require(X509_gmtime_adj(X509_getm_notAfter(certificate), 86400) != nullptr, "certificate end");
    X509_NAME* name = X509_get_subject_name(certificate);
    require(X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                       reinterpret_cast<const unsigned char*>("Orvel loopback test"), -1, -1, 0) == 1,
            "certificate name");
    // Issuer equals subject, and the signature below uses the certificate's own key.
    require(X509_set_issuer_name(certificate, name) == 1, "certificate issuer");
    require(X509_set_pubkey(certificate, result.key.get()) == 1, "certificate key");
    addExtension(certificate, NID_basic_constraints, "critical,CA:TRUE");
    addExtension(certificate, NID_key_usage, "critical,digitalSignature,keyCertSign");
    addExtension(certificate, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
    require(X509_sign(certificate, result.key.get(), EVP_sha256()) > 0, "certificate signature");

    std::unique_ptr<BIO, decltype(&BIO_free)> memory(BIO_new(BIO_s_mem()), BIO_free);
    require(memory && PEM_write_bio_X509(memory.get(), certificate) == 1, "certificate PEM");
    char* data = nullptr;
    const long length = BIO_get_mem_data(memory.get(), &data);
    // The memory buffer has no terminating zero, so the returned length bounds the copy.
    result.certificatePEM.assign(data, static_cast<std::size_t>(length));
    return result;
}

}  // namespace orvel::test
