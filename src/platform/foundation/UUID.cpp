/*
 * Makes, reads and writes 128-bit identifiers, held as 16 bytes in the order their digits are
 * written. New ones are filled from the system's random source and then stamped with version and
 * variant bits. Malformed text gives no value from parse, which fromString turns into an
 * exception.
 */
#include "platform/foundation/UUID.h"

#include "platform/foundation/Text.h"

#include <array>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <sys/random.h>

namespace orvane::platform {


UUID UUID::random() {
    UUID id;
    std::size_t filled = 0;
    // getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop asks
    // again for the unfilled rest.
    while (filled < id.bytes.size()) {
        ssize_t n = getrandom(id.bytes.data() + filled, id.bytes.size() - filled, 0);
        if (n > 0) {
            filled += static_cast<std::size_t>(n);
        } else if (n < 0 && errno != EINTR) {
            // getrandom only fails on very old kernels; fall back to the standard engine.
            std::random_device device;
            for (auto& b : id.bytes) b = static_cast<std::uint8_t>(device());
            break;
        }
    }
    // The version, 4, goes in the high half of byte 6 and the variant, binary 10, in the top two
    // bits of byte 8: 0xFF becomes 0x4F and 0xBF.
    id.bytes[6] = static_cast<std::uint8_t>((id.bytes[6] & 0x0F) | 0x40);
    id.bytes[8] = static_cast<std::uint8_t>((id.bytes[8] & 0x3F) | 0x80);
    return id;
}

std::optional<UUID> UUID::parse(std::string_view text) {
    if (text.size() != 36 || text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-') return std::nullopt;
    // Where each byte's two digits stand: a long history reads ids by the hundred thousand.
    static constexpr std::array<std::uint8_t, 16> digitsAt{0, 2, 4, 6, 9, 11, 14, 16, 19, 21, 24, 26, 28, 30, 32, 34};
    UUID id;
    int invalid = 0; // negative once any digit is not one
    for (std::size_t i = 0; i < digitsAt.size(); ++i) {
        int hi = platform::text::hexDigitValue(text[digitsAt[i]]);
        int lo = platform::text::hexDigitValue(text[digitsAt[i] + 1u]);
        // OR keeps a sign bit once set, so one test after the loop covers all 32 digits.
        invalid |= hi | lo;
        id.bytes[i] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    if (invalid < 0) return std::nullopt;
    return id;
}

UUID UUID::fromString(std::string_view text) {
    auto id = parse(text);
    if (!id) throw std::invalid_argument("malformed UUID: " + std::string(text));
    return *id;
}

std::string UUID::string() const {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(36);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Hyphens before these bytes give groups of 8, 4, 4, 4 and 12 digits.
        if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
        out.push_back(digits[bytes[i] >> 4]);
        out.push_back(digits[bytes[i] & 0x0F]);
    }
    return out;
}

bool UUID::isNil() const {
    for (auto b : bytes)
        if (b != 0) return false;
    return true;
}

} // namespace orvane::platform
