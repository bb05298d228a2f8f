#pragma once

// A running hash of what a node draws, for telling which parts of a view tree changed between
// two updates. Equal drawings give equal values; a changed value is what counts, not its size.

#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Paint.h"
#include "platform/ui/StrokeStyle.h"

#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

namespace orvane::platform::ui::detail {

class DrawSignature {
public:
    DrawSignature& add(std::uint64_t v) {
        // FNV-1a over the value's bytes.
        for (int i = 0; i < 8; ++i) {
            hash_ ^= (v >> (8 * i)) & 0xff;
            hash_ *= 0x100000001b3ull;
        }
        return *this;
    }
    DrawSignature& add(double v) {
        std::uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        return add(bits);
    }
    DrawSignature& add(int v) { return add(static_cast<std::uint64_t>(static_cast<std::int64_t>(v))); }
    DrawSignature& add(bool v) { return add(static_cast<std::uint64_t>(v)); }
    DrawSignature& add(std::string_view text) {
        add(static_cast<std::uint64_t>(text.size()));
        for (unsigned char c : text) {
            hash_ ^= c;
            hash_ *= 0x100000001b3ull;
        }
        return *this;
    }
    DrawSignature& add(const RGBA& c) { return add(c.r).add(c.g).add(c.b).add(c.a); }
    DrawSignature& add(const Font& f) {
        return add(std::string_view(f.face)).add(f.size).add(f.weightOverride ? static_cast<int>(*f.weightOverride) : -1).add(f.italic).add(f.monospacedDigits);
    }
    DrawSignature& add(const StrokeStyle& s) {
        add(s.lineWidth).add(static_cast<int>(s.cap)).add(static_cast<int>(s.join)).add(s.miterLimit).add(s.dashPhase);
        for (double d : s.dash) add(d);
        return *this;
    }
    // A paint as it resolves in `scheme`; false (and nothing added) for paints it cannot tell apart.
    bool add(const Paint& paint, ColorScheme scheme) {
        if (const Color* color = paint.color()) {
            add(color->resolve(scheme));
            return true;
        }
        if (auto* linear = std::get_if<LinearGradient>(&paint.value())) {
            add(linear->start.x).add(linear->start.y).add(linear->end.x).add(linear->end.y);
            for (const auto& stop : linear->gradient.stops) add(stop.color.resolve(scheme)).add(stop.location);
            return true;
        }
        return false;
    }
    std::uint64_t value() const { return hash_; }

private:
    std::uint64_t hash_ = 0xcbf29ce484222325ull;
};

} // namespace orvane::platform::ui::detail
