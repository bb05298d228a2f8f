/*
 * Builds the property by appending bytes. Each setting goes through head(), which also counts it,
 * then adds its value and returns the writer so that calls chain. property() puts a header with
 * that count in front and leaves the writer unchanged. Set bigEndian before the first setting, as
 * bytes already written are not reordered.
 */
#pragma once

// An _XSETTINGS_SETTINGS property as a settings manager writes it, for tests that read one or play
// the manager.

#include <cstdint>
#include <string>

namespace orvane::testing {

// In either byte order.
struct XSettingsWriter {
    bool bigEndian = false;
    std::string bytes{};
    int count = 0;

    void card(std::uint32_t v, int size) {
        for (int i = 0; i < size; ++i) {
            // For size 4 the shifts run 0, 8, 16, 24 in little-endian order and 24, 16, 8, 0 in
            // big-endian.
            int shift = 8 * (bigEndian ? size - 1 - i : i);
            bytes += static_cast<char>((v >> shift) & 0xff);
        }
    }
    void padded(const std::string& text) {
        bytes += text;
        // Five characters get three zero bytes; the outer % 4 keeps eight from getting four.
        bytes.append((4 - text.size() % 4) % 4, '\0');
    }
    void head(int type, const std::string& name) {
        ++count;
        card(static_cast<std::uint32_t>(type), 1);
        bytes += '\0';
        card(static_cast<std::uint32_t>(name.size()), 2);
        padded(name);
        card(7, 4);  // the setting's serial
    }
    XSettingsWriter& integer(const std::string& name, std::int32_t v) {
        head(0, name);
        card(static_cast<std::uint32_t>(v), 4);
        return *this;
    }
    XSettingsWriter& string(const std::string& name, const std::string& v) {
        head(1, name);
        card(static_cast<std::uint32_t>(v.size()), 4);
        padded(v);
        return *this;
    }
    XSettingsWriter& color(const std::string& name) {
        head(2, name);
        bytes.append(8, '\x7f');
        return *this;
    }
    std::string property() const {
        XSettingsWriter header{bigEndian};
        header.bytes += static_cast<char>(bigEndian ? 1 : 0);
        header.bytes.append(3, '\0');
        header.card(42, 4);
        header.card(static_cast<std::uint32_t>(count), 4);
        return header.bytes + bytes;
    }
};


} // namespace orvane::testing
