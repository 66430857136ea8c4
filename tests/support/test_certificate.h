#pragma once

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>
#include <string>

namespace orvel::test {

struct X509Free {
    void operator()(X509* certificate) const noexcept { X509_free(certificate); }
};
struct KeyFree {
    void operator()(EVP_PKEY* key) const noexcept { EVP_PKEY_free(key); }
};

// A self-signed certificate for 127.0.0.1 and localhost, made fresh for one
// test run so that no key is kept anywhere.
struct TestCertificate {
    std::unique_ptr<X509, X509Free> certificate;
    std::unique_ptr<EVP_PKEY, KeyFree> key;
    std::string certificatePEM;

    static TestCertificate makeForLoopback();
};

}  // namespace orvel::test
