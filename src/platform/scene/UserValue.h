/*
 * Holds one user-data value in a variant and hands it back through typed accessors that answer
 * null or empty when the stored kind does not fit. The implicit constructors choose the
 * alternative, so a map entry can be made straight from a literal or a node pointer.
 */
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>

namespace orvane::platform::scene {

class Node;

// One entry of a node's user data: text, a number, a flag or another node (held strongly).
class UserValue {
public:
    // Without this overload a string literal would become a flag, because pointer to bool is a
    // built-in conversion and beats the one to std::string. The pointer must not be null.
    UserValue(const char* text) : value_(std::string(text)) {}
    UserValue(std::string text) : value_(std::move(text)) {}
    UserValue(bool flag) : value_(flag) {}
    UserValue(int number) : value_(std::int64_t{number}) {}
    UserValue(std::int64_t number) : value_(number) {}
    UserValue(double number) : value_(number) {}
    UserValue(std::shared_ptr<Node> node) : value_(std::move(node)) {}
    template <class T>
        requires(!std::is_same_v<T, Node> && std::is_convertible_v<std::shared_ptr<T>, std::shared_ptr<Node>>)
    UserValue(std::shared_ptr<T> node) : value_(std::shared_ptr<Node>(std::move(node))) {}

    // The kind counts too: integer 1 and double 1.0 differ, although number() gives 1.0 for both.
    // Nodes are equal only when they are the same object.
    bool operator==(const UserValue&) const = default;

    // Points into this value, so it is good only until the value is assigned to or destroyed.
    const std::string* string() const { return std::get_if<std::string>(&value_); }
    std::optional<bool> boolean() const;
    // Integers and floating-point numbers alike.
    std::optional<double> number() const;
    std::optional<std::int64_t> integer() const;
    // The node held, or none (also for a value of another kind).
    std::shared_ptr<Node> node() const;

private:
    std::variant<std::string, bool, std::int64_t, double, std::shared_ptr<Node>> value_;
};

inline std::optional<bool> UserValue::boolean() const {
    if (auto* b = std::get_if<bool>(&value_)) return *b;
    return std::nullopt;
}

inline std::optional<double> UserValue::number() const {
    if (auto* d = std::get_if<double>(&value_)) return *d;
    // Integers beyond 2^53 may be rounded here; integer() gives them exactly.
    if (auto* i = std::get_if<std::int64_t>(&value_)) return static_cast<double>(*i);
    return std::nullopt;
}

// A stored double is not converted, even a whole one: 3.0 gives none.
inline std::optional<std::int64_t> UserValue::integer() const {
    if (auto* i = std::get_if<std::int64_t>(&value_)) return *i;
    return std::nullopt;
}

inline std::shared_ptr<Node> UserValue::node() const {
    if (auto* n = std::get_if<std::shared_ptr<Node>>(&value_)) return *n;
    return nullptr;
}

using UserData = std::map<std::string, UserValue, std::less<>>;

} // namespace orvane::platform::scene
