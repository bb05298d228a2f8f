/*
 * Hashes the bytes in one OpenSSL call and spells each digest byte as two hex digits, high half
 * first, so 0x0A becomes "0a".
 */
#include "platform/foundation/Sha256.h"

#include <openssl/evp.h>

namespace orvane::platform {

std::string sha256Hex(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        out.push_back(hex[digest[i] >> 4]);
        out.push_back(hex[digest[i] & 0x0F]);
    }
    return out;
}

} // namespace orvane::platform
