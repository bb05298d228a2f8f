#pragma once

// What a later start of the program asks of the copy that runs, as its line says
// (SingleInstanceLock::handOver and listen carry the line).

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace orvane::platform::system {

struct HandedOverRequest {
    std::string command;
    // What the desktop handed the later start for the window it asks for (DESKTOP_STARTUP_ID,
    // XDG_ACTIVATION_TOKEN): the running copy's window takes the keyboard with it.
    std::string startupId;
    std::string activationToken;
    bool operator==(const HandedOverRequest&) const = default;

    // The command, then "startup-id=" and "activation-token=" fields, each after one space; a
    // space, a '%' and every byte outside printable ASCII in a value written as %XX. A line of a
    // command alone, as earlier starts send, is that command; fields it does not know, or cannot
    // read, are left out.
    static HandedOverRequest parse(std::string_view line);
    // The line, no longer than `longest` bytes: fields that would make it longer are left out
    // (the command alone still asks for the window, which then takes the keyboard without them).
    std::string line(std::size_t longest) const;
};

namespace handed_over_detail {

constexpr std::string_view startupIdField = "startup-id=";
constexpr std::string_view activationTokenField = "activation-token=";

inline std::string encoded(std::string_view value) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    for (char c : value) {
        auto byte = static_cast<unsigned char>(c);
        if (byte <= ' ' || byte >= 0x7f || c == '%') {
            out += '%';
            out += hex[byte >> 4];
            out += hex[byte & 0xf];
        } else {
            out += c;
        }
    }
    return out;
}

inline std::optional<std::string> decoded(std::string_view value) {
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '%') {
            out += value[i];
            continue;
        }
        int high = i + 1 < value.size() ? digit(value[i + 1]) : -1;
        int low = i + 2 < value.size() ? digit(value[i + 2]) : -1;
        if (high < 0 || low < 0) return std::nullopt;
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return out;
}

} // namespace handed_over_detail

inline HandedOverRequest HandedOverRequest::parse(std::string_view line) {
    HandedOverRequest request;
    auto space = line.find(' ');
    request.command = std::string(line.substr(0, space));
    while (space != std::string_view::npos) {
        line.remove_prefix(space + 1);
        space = line.find(' ');
        std::string_view field = line.substr(0, space);
        for (auto [name, value] : {std::pair{handed_over_detail::startupIdField, &request.startupId}, std::pair{handed_over_detail::activationTokenField, &request.activationToken}})
            if (field.starts_with(name))
                if (auto text = handed_over_detail::decoded(field.substr(name.size()))) *value = std::move(*text);
    }
    return request;
}

inline std::string HandedOverRequest::line(std::size_t longest) const {
    std::string out = command;
    for (auto [name, value] : {std::pair{handed_over_detail::startupIdField, &startupId}, std::pair{handed_over_detail::activationTokenField, &activationToken}}) {
        if (value->empty()) continue;
        std::string field = " " + std::string(name) + handed_over_detail::encoded(*value);
        if (out.size() + field.size() <= longest) out += field;
    }
    return out;
}

} // namespace orvane::platform::system
