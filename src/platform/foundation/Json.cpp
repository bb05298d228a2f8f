/*
 * Turns JSON text into values and back, and reads single values strictly by type. Text passes a
 * depth check before the library parses it, and a failure of either leaves as a DecodingError. The
 * typed reads check the stored kind first and name the value in the message; dates, UUIDs and
 * bytes go through the number or string read before their own conversion. ObjectReader looks keys
 * up in an object it does not own, and it and ObjectWriter build the "type.key" names that their
 * messages carry.
 */
#include "platform/foundation/Json.h"

#include "platform/foundation/Base64.h"

#include <cmath>

namespace orvane::platform::json {

namespace {
// Does not return, which is why decodeInt64 can end its switch with this call and give no value
// after it.
[[noreturn]] void typeMismatch(std::string_view what, const char* expected, const Json& value) {
    throw DecodingError(std::string(what) + ": expected " + expected + ", found " + typeName(value));
}

} // namespace

// Measured on the text before any value is built, since building a value that deep already
// overflows the stack. Brackets inside strings do not count; a text broken in some other way is
// left for the parser to report.
std::size_t tooDeepAt(std::string_view text) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            // Steps over the escaped character, so that the quote in \" does not end the string
            // and brackets after it are not counted by mistake.
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // With a limit of 512, the 512th open bracket passes and the 513th gives its offset.
            if (++depth > maximumDepth) return i;
        } else if ((c == ']' || c == '}') && depth > 0) {
            // A stray closing bracket at depth 0 is passed over: a negative depth would let later
            // text nest past the limit.
            --depth;
        }
    }
    return std::string_view::npos;
}

Json parse(std::string_view text) {
    if (tooDeepAt(text) != std::string_view::npos)
        throw DecodingError("malformed JSON: nested deeper than " + std::to_string(maximumDepth) + " levels");
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const Json::exception& e) {
        throw DecodingError(std::string("malformed JSON: ") + e.what());
    }
}

Json parseObject(std::string_view text) {
    Json value = parse(text);
    if (!value.is_object()) throw DecodingError(std::string("expected a JSON object, found ") + typeName(value));
    return value;
}

// Bytes that are not valid UTF-8 are written as the replacement character; the library's default
// would throw here.
std::string dump(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

std::string dumpPretty(const Json& value, int indent) {
    return value.dump(indent, ' ', false, Json::error_handler_t::replace);
}

const char* typeName(const Json& value) {
    switch (value.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return "a boolean";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float: return "a number";
    case Json::value_t::string: return "a string";
    case Json::value_t::array: return "an array";
    case Json::value_t::object: return "an object";
    default: return "an unsupported value";
    }
}

bool decodeBool(const Json& value, std::string_view what) {
    if (!value.is_boolean()) typeMismatch(what, "a boolean", value);
    return value.get<bool>();
}

// The parser stores a whole number without a minus sign as unsigned, so 5 takes the second case
// and -5 the first; 5.0 and 5e0 are floats and give 5, while 5.5 is refused.
std::int64_t decodeInt64(const Json& value, std::string_view what) {
    switch (value.type()) {
    case Json::value_t::number_integer: return value.get<std::int64_t>();
    case Json::value_t::number_unsigned: {
        auto u = value.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            throw DecodingError(std::string(what) + ": integer out of range");
        return static_cast<std::int64_t>(u);
    }
    case Json::value_t::number_float: {
        double d = value.get<double>();
        // -2^63 is representable; 2^63 is not, so the upper bound is exclusive.
        if (!std::isfinite(d) || d != std::trunc(d) || d < -9223372036854775808.0 || d >= 9223372036854775808.0)
            throw DecodingError(std::string(what) + ": expected a whole number within range");
        return static_cast<std::int64_t>(d);
    }
    default: typeMismatch(what, "an integer", value);
    }
}

double decodeDouble(const Json& value, std::string_view what) {
    if (!value.is_number()) typeMismatch(what, "a number", value);
    // A whole number beyond 2^53 may be rounded: 9007199254740993 reads as 9007199254740992.
    return value.get<double>();
}

std::string decodeString(const Json& value, std::string_view what) {
    if (!value.is_string()) typeMismatch(what, "a string", value);
    return value.get<std::string>();
}

Date decodeDate(const Json& value, std::string_view what) { return Date(decodeDouble(value, what)); }

UUID decodeUUID(const Json& value, std::string_view what) {
    auto text = decodeString(value, what);
    auto id = UUID::parse(text);
    if (!id) throw DecodingError(std::string(what) + ": not a valid UUID");
    return *id;
}

Bytes decodeBytes(const Json& value, std::string_view what) {
    auto text = decodeString(value, what);
    auto bytes = base64Decode(text);
    if (!bytes) throw DecodingError(std::string(what) + ": not valid Base64");
    return Bytes{std::move(*bytes)};
}

Json encodeDouble(double value, std::string_view what) {
    if (!std::isfinite(value)) throw EncodingError(std::string(what) + ": a number that is not finite has no JSON form");
    return value;
}

Json Codec<Bytes>::encode(const Bytes& v, std::string_view) { return base64Encode(v.data); }

// Keeps a reference, not a copy, so the value must outlive the reader.
ObjectReader::ObjectReader(const Json& value, std::string_view type) : object_(value), type_(type) {
    if (!value.is_object()) typeMismatch(type_, "an object", value);
}

// The pointer leads into the object itself and holds only while that object lives unchanged.
const Json* ObjectReader::find(std::string_view key) const {
    auto it = object_.find(key);
    if (it == object_.end() || it->is_null()) return nullptr;
    return &*it;
}

std::string ObjectReader::context(std::string_view key) const { return type_ + "." + std::string(key); }

ObjectWriter::ObjectWriter(std::string_view type) : type_(type) {}

std::string ObjectWriter::context(std::string_view key) const { return type_ + "." + std::string(key); }

} // namespace orvane::platform::json
