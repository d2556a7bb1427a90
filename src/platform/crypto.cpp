// crypto.cpp - random bytes, SHA-256, the self-signed certificate, through
// GnuTLS; see crypto.h.
#include "crypto.h"

#include <arpa/inet.h>
#include <gnutls/crypto.h>
#include <gnutls/gnutls.h>
#include <gnutls/x509.h>

#include <ctime>
#include <memory>

#include "failure.h"

namespace paragon::platform {

namespace {

[[noreturn]] void fail(const std::string& what, int code) {
    throw Failure(DEVICE_IO_ERROR, what + ": " + gnutls_strerror(code));
}

void check(int code, const char* what) {
    if (code < 0) fail(what, code);
}

struct Datum {
    gnutls_datum_t d{nullptr, 0};
    ~Datum() { gnutls_free(d.data); }
    std::string text() const { return std::string(reinterpret_cast<const char*>(d.data), d.size); }
};

}  // namespace

std::string randomBytes(std::size_t n) {
    std::string out(n, '\0');
    check(gnutls_rnd(GNUTLS_RND_KEY, out.data(), n), "the system's random generator");
    return out;
}

std::string sha256(std::string_view data) {
    std::string out(32, '\0');
    check(gnutls_hash_fast(GNUTLS_DIG_SHA256, data.data(), data.size(), out.data()), "SHA-256");
    return out;
}

std::string hexOf(std::string_view bytes) {
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char b : bytes) {
        out += DIGITS[b >> 4];
        out += DIGITS[b & 15];
    }
    return out;
}

bool equalInConstantTime(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    volatile unsigned char diff = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        diff = static_cast<unsigned char>(diff | (static_cast<unsigned char>(a[i]) ^ static_cast<unsigned char>(b[i])));
    return diff == 0;
}

Certificate makeSelfSigned(const std::vector<std::string>& names) {
    gnutls_x509_privkey_t key = nullptr;
    check(gnutls_x509_privkey_init(&key), "a certificate's key");
    std::unique_ptr<gnutls_x509_privkey_int, void (*)(gnutls_x509_privkey_t)> keyOwner(key, gnutls_x509_privkey_deinit);
    check(gnutls_x509_privkey_generate(key, GNUTLS_PK_ECDSA, GNUTLS_CURVE_TO_BITS(GNUTLS_ECC_CURVE_SECP256R1), 0),
          "a certificate's key");
    gnutls_x509_crt_t crt = nullptr;
    check(gnutls_x509_crt_init(&crt), "a certificate");
    std::unique_ptr<gnutls_x509_crt_int, void (*)(gnutls_x509_crt_t)> crtOwner(crt, gnutls_x509_crt_deinit);

    const std::string cn = names.empty() ? "paragon" : names.front();
    check(gnutls_x509_crt_set_dn_by_oid(crt, GNUTLS_OID_X520_COMMON_NAME, 0, cn.data(), cn.size()), "its name");
    check(gnutls_x509_crt_set_dn_by_oid(crt, GNUTLS_OID_X520_ORGANIZATION_NAME, 0, "paragon", 7), "its name");
    check(gnutls_x509_crt_set_key(crt, key), "its key");
    check(gnutls_x509_crt_set_version(crt, 3), "its version");
    const std::string serial = randomBytes(16);
    std::string positive = serial;
    positive[0] = static_cast<char>(positive[0] & 0x7f);
    check(gnutls_x509_crt_set_serial(crt, positive.data(), positive.size()), "its serial");
    const std::time_t now = std::time(nullptr);
    check(gnutls_x509_crt_set_activation_time(crt, now - 24 * 3600), "its dates");
    check(gnutls_x509_crt_set_expiration_time(crt, now + 10LL * 365 * 24 * 3600), "its dates");
    check(gnutls_x509_crt_set_basic_constraints(crt, 0, -1), "its constraints");
    check(gnutls_x509_crt_set_key_usage(crt, GNUTLS_KEY_DIGITAL_SIGNATURE), "its key usage");
    check(gnutls_x509_crt_set_key_purpose_oid(crt, GNUTLS_KP_TLS_WWW_SERVER, 0), "its purpose");
    for (const std::string& name : names) {
        unsigned char address[16];
        if (inet_pton(AF_INET, name.c_str(), address) == 1) {
            check(gnutls_x509_crt_set_subject_alt_name(crt, GNUTLS_SAN_IPADDRESS, address, 4, GNUTLS_FSAN_APPEND),
                  "its addresses");
        } else if (inet_pton(AF_INET6, name.c_str(), address) == 1) {
            check(gnutls_x509_crt_set_subject_alt_name(crt, GNUTLS_SAN_IPADDRESS, address, 16, GNUTLS_FSAN_APPEND),
                  "its addresses");
        } else {
            check(gnutls_x509_crt_set_subject_alt_name(crt, GNUTLS_SAN_DNSNAME, name.data(),
                                                       static_cast<unsigned>(name.size()), GNUTLS_FSAN_APPEND),
                  "its names");
        }
    }
    check(gnutls_x509_crt_sign2(crt, crt, key, GNUTLS_DIG_SHA256, 0), "signing it");
    Datum certPem, keyPem;
    check(gnutls_x509_crt_export2(crt, GNUTLS_X509_FMT_PEM, &certPem.d), "writing it");
    check(gnutls_x509_privkey_export2(key, GNUTLS_X509_FMT_PEM, &keyPem.d), "writing its key");
    return Certificate{certPem.text(), keyPem.text()};
}

std::string fingerprintOf(std::string_view certificatePem) {
    gnutls_x509_crt_t crt = nullptr;
    check(gnutls_x509_crt_init(&crt), "a certificate");
    std::unique_ptr<gnutls_x509_crt_int, void (*)(gnutls_x509_crt_t)> owner(crt, gnutls_x509_crt_deinit);
    gnutls_datum_t in{reinterpret_cast<unsigned char*>(const_cast<char*>(certificatePem.data())),
                      static_cast<unsigned>(certificatePem.size())};
    check(gnutls_x509_crt_import(crt, &in, GNUTLS_X509_FMT_PEM), "the certificate");
    unsigned char digest[32];
    size_t size = sizeof digest;
    check(gnutls_x509_crt_get_fingerprint(crt, GNUTLS_DIG_SHA256, digest, &size), "its fingerprint");
    static constexpr char DIGITS[] = "0123456789ABCDEF";
    std::string out = "SHA256 ";
    for (size_t i = 0; i < size; ++i) {
        if (i) out += ':';
        out += DIGITS[digest[i] >> 4];
        out += DIGITS[digest[i] & 15];
    }
    return out;
}

}  // namespace paragon::platform
