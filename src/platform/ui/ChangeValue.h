/*
 * Keeps a type-erased, immutable copy of a value together with the type and the comparison
 * function needed to compare it with another copy later.
 */
#pragma once

#include <concepts>
#include <memory>
#include <typeinfo>

namespace orvane::platform::ui {

// A copy of any equatable value, kept between builds to notice that it changed (`onChange`,
// `animation(_, value)`, `task(id, …)`).
class ChangeValue {
public:
    ChangeValue() = default;
    template <std::equality_comparable T> static ChangeValue of(const T& value) {
        ChangeValue v;
        v.value_ = std::make_shared<const T>(value);
        v.type_ = &typeid(T);
        v.equal_ = [](const void* a, const void* b) { return *static_cast<const T*>(a) == *static_cast<const T*>(b); };
        return v;
    }

    bool hasValue() const { return value_ != nullptr; }
    const void* get() const { return value_.get(); }
    // Casts without checking: `T` must be the very type given to `of`, and a value must be held.
    template <class T> const T& as() const { return *static_cast<const T*>(value_.get()); }
    // Two empty values are equal. The types are compared before the values, because `equal_` casts
    // both pointers to the left side's type.
    bool operator==(const ChangeValue& other) const {
        if (!value_ || !other.value_) return value_ == other.value_;
        return *type_ == *other.type_ && equal_(value_.get(), other.value_.get());
    }

private:
    std::shared_ptr<const void> value_;
    const std::type_info* type_ = nullptr;
    bool (*equal_)(const void*, const void*) = nullptr;
};

} // namespace orvane::platform::ui
