#pragma once

// JSON conventions of every record. Include from .cpp files only; headers use JsonFwd.h.
//
// Writers leave out absent optionals and never write null. Readers treat null as missing, ignore
// unknown keys and are strict on types: a bool is not a number, a string is not a number, a double
// field accepts an integer literal, an integer field accepts only whole values within its range.
// Dates are numbers of seconds since 2001, UUIDs text, bytes Base64. Encoding a NaN or an infinity
// is an error the caller sees, never a silent null that would make the record unreadable later.

#include "platform/foundation/Date.h"
#include "platform/foundation/JsonFwd.h"
#include "platform/foundation/UUID.h"

#include <nlohmann/json.hpp>

#include <concepts>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace orvane::platform::json {

// A read that cannot produce the record: the whole read fails, no partial record.
class DecodingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A value that has no JSON form (a NaN or an infinity).
class EncodingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Bytes held as a string of octets; its JSON form is Base64 text.
struct Bytes {
    std::string data;
    bool operator==(const Bytes&) const = default;
    auto operator<=>(const Bytes&) const = default;
};

// Deepest nesting of arrays and objects a text may have; the top-level value is level 1. Nothing
// the program writes comes near it, and a value nested without bound would exhaust the stack of
// every routine that walks it (copies, comparisons, writing it out), so a deeper text is damage.
inline constexpr int maximumDepth = 512;

Json parse(std::string_view text);                    // DecodingError on malformed or too deep text
// Where `text` first nests deeper than `maximumDepth` (the offset of that bracket), or npos.
std::size_t tooDeepAt(std::string_view text);
std::string dump(const Json& value);                  // compact
std::string dumpPretty(const Json& value, int indent = 2);
// Parses, but also turns an empty text into an error with the same type.
Json parseObject(std::string_view text);

const char* typeName(const Json& value);

// Typed reads of single values; `what` names the value in the error message.
bool decodeBool(const Json& value, std::string_view what);
std::int64_t decodeInt64(const Json& value, std::string_view what);
double decodeDouble(const Json& value, std::string_view what);
std::string decodeString(const Json& value, std::string_view what);
Date decodeDate(const Json& value, std::string_view what);
UUID decodeUUID(const Json& value, std::string_view what);
Bytes decodeBytes(const Json& value, std::string_view what);

// Typed writes; a non-finite number throws EncodingError.
Json encodeDouble(double value, std::string_view what);
inline Json encodeDate(Date value, std::string_view what) {
    return encodeDouble(value.secondsSinceReferenceDate, what);
}

// A record type with `static T fromJSON(const Json&)` and `Json toJSON() const`.
template <class T>
concept JsonRecord = requires(const T& record, const Json& json) {
    { T::fromJSON(json) } -> std::convertible_to<T>;
    { record.toJSON() } -> std::convertible_to<Json>;
};

template <class T> struct Codec;

template <> struct Codec<bool> {
    static bool decode(const Json& v, std::string_view what) { return decodeBool(v, what); }
    static Json encode(bool v, std::string_view) { return v; }
};
template <> struct Codec<std::int64_t> {
    static std::int64_t decode(const Json& v, std::string_view what) { return decodeInt64(v, what); }
    static Json encode(std::int64_t v, std::string_view) { return v; }
};
template <> struct Codec<int> {
    static int decode(const Json& v, std::string_view what) {
        std::int64_t wide = decodeInt64(v, what);
        if (wide < std::numeric_limits<int>::min() || wide > std::numeric_limits<int>::max())
            throw DecodingError(std::string(what) + ": integer out of range");
        return static_cast<int>(wide);
    }
    static Json encode(int v, std::string_view) { return v; }
};
template <> struct Codec<double> {
    static double decode(const Json& v, std::string_view what) { return decodeDouble(v, what); }
    static Json encode(double v, std::string_view what) { return encodeDouble(v, what); }
};
template <> struct Codec<std::string> {
    static std::string decode(const Json& v, std::string_view what) { return decodeString(v, what); }
    static Json encode(const std::string& v, std::string_view) { return v; }
};
template <> struct Codec<Date> {
    static Date decode(const Json& v, std::string_view what) { return decodeDate(v, what); }
    static Json encode(Date v, std::string_view what) { return encodeDate(v, what); }
};
template <> struct Codec<UUID> {
    static UUID decode(const Json& v, std::string_view what) { return decodeUUID(v, what); }
    static Json encode(const UUID& v, std::string_view) { return v.string(); }
};
template <> struct Codec<Bytes> {
    static Bytes decode(const Json& v, std::string_view what) { return decodeBytes(v, what); }
    static Json encode(const Bytes& v, std::string_view what);
};
template <JsonRecord T> struct Codec<T> {
    static T decode(const Json& v, std::string_view) { return T::fromJSON(v); }
    static Json encode(const T& v, std::string_view) { return v.toJSON(); }
};
template <class T> struct Codec<std::vector<T>> {
    static std::vector<T> decode(const Json& v, std::string_view what) {
        if (!v.is_array()) throw DecodingError(std::string(what) + ": expected an array, found " + typeName(v));
        std::vector<T> out;
        out.reserve(v.size());
        for (const auto& element : v) out.push_back(Codec<T>::decode(element, what));
        return out;
    }
    static Json encode(const std::vector<T>& v, std::string_view what) {
        Json out = Json::array();
        for (const auto& element : v) out.push_back(Codec<T>::encode(element, what));
        return out;
    }
};
template <class T> struct Codec<std::set<T>> {
    static std::set<T> decode(const Json& v, std::string_view what) {
        auto list = Codec<std::vector<T>>::decode(v, what);
        return std::set<T>(list.begin(), list.end());
    }
    static Json encode(const std::set<T>& v, std::string_view what) {
        Json out = Json::array();
        for (const auto& element : v) out.push_back(Codec<T>::encode(element, what));
        return out;
    }
};
template <class T> struct Codec<std::map<std::string, T>> {
    static std::map<std::string, T> decode(const Json& v, std::string_view what) {
        if (!v.is_object()) throw DecodingError(std::string(what) + ": expected an object, found " + typeName(v));
        std::map<std::string, T> out;
        for (auto it = v.begin(); it != v.end(); ++it) out[it.key()] = Codec<T>::decode(it.value(), what);
        return out;
    }
    static Json encode(const std::map<std::string, T>& v, std::string_view what) {
        Json out = Json::object();
        for (const auto& [key, element] : v) out[key] = Codec<T>::encode(element, what);
        return out;
    }
};

template <class T> T decode(const Json& value, std::string_view what = "value") {
    return Codec<T>::decode(value, what);
}
template <class T> Json encode(const T& value, std::string_view what = "value") {
    return Codec<T>::encode(value, what);
}

// Reads the keys of one JSON object by the conventions above.
class ObjectReader {
public:
    // Throws DecodingError when `value` is not an object. `type` names the record in messages.
    ObjectReader(const Json& value, std::string_view type);

    // The value under `key`, or nullptr when the key is missing or null.
    const Json* find(std::string_view key) const;
    bool has(std::string_view key) const { return find(key) != nullptr; }

    template <class T> T required(std::string_view key) const {
        const Json* v = find(key);
        if (!v) throw DecodingError(context(key) + ": required key is missing");
        return Codec<T>::decode(*v, context(key));
    }
    template <class T> std::optional<T> optional(std::string_view key) const {
        const Json* v = find(key);
        if (!v) return std::nullopt;
        return Codec<T>::decode(*v, context(key));
    }
    // An optional key with the default a record lists for it.
    template <class T> T value(std::string_view key, T fallback) const {
        const Json* v = find(key);
        if (!v) return fallback;
        return Codec<T>::decode(*v, context(key));
    }

    std::string context(std::string_view key) const;
    const Json& json() const { return object_; }

private:
    const Json& object_;
    std::string type_;
};

// Writes the keys of one JSON object in the order they are set.
class ObjectWriter {
public:
    explicit ObjectWriter(std::string_view type = "record");

    template <class T> ObjectWriter& set(std::string_view key, const T& value) {
        object_[std::string(key)] = Codec<T>::encode(value, context(key));
        return *this;
    }
    ObjectWriter& set(std::string_view key, const char* value) {
        object_[std::string(key)] = value;
        return *this;
    }
    template <class T> ObjectWriter& setOptional(std::string_view key, const std::optional<T>& value) {
        if (value) set(key, *value);
        return *this;
    }
    ObjectWriter& setJson(std::string_view key, Json value) {
        object_[std::string(key)] = std::move(value);
        return *this;
    }

    Json take() { return std::move(object_); }

private:
    std::string context(std::string_view key) const;
    Json object_ = Json::object();
    std::string type_;
};

} // namespace orvane::platform::json
