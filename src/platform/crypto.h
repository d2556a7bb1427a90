// crypto.h - the few cryptographic pieces the browser remote needs, from
// GnuTLS (the TLS library the HTTP server uses already): random bytes from
// the system's generator, SHA-256, a comparison in constant time, and a
// self-signed certificate for HTTPS beyond loopback.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace paragon::platform {

// n bytes from the system's cryptographic generator; throws Failure when
// it has none to give.
std::string randomBytes(std::size_t n);
// The 32-byte SHA-256 digest.
std::string sha256(std::string_view data);
// Lower-case hexadecimal, two digits a byte.
std::string hexOf(std::string_view bytes);
// Whether a equals b, in a time that depends only on their lengths.
bool equalInConstantTime(std::string_view a, std::string_view b);

struct Certificate {
    std::string certificatePem;
    std::string keyPem;
};
// A self-signed certificate (ECDSA P-256, ten years) for the host names and
// addresses given (its subject alternative names; the first is its common
// name). Throws Failure naming the cause.
Certificate makeSelfSigned(const std::vector<std::string>& names);
// "SHA256 AB:CD:..." of the certificate's DER form, as a browser shows it;
// throws Failure when the text is not a certificate.
std::string fingerprintOf(std::string_view certificatePem);

}  // namespace paragon::platform
