#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <string_view>

namespace orvane {

// A refusal of the task source, carrying the sentence shown to the user.
class TaskProviderError : public std::exception {
public:
    enum Code {
        accessDenied,        // no full access to the task lists, or the user refused it
        unavailable,         // the task is gone, or no longer in the list its reference names
        occurrenceChanged,   // a repeating task is at another occurrence than the reference's
        readOnly,            // its list takes no changes, or a repeating task would be reopened
    };

    TaskProviderError(Code code) : code_(code) {}
    Code code() const { return code_; }
    std::string_view description() const;
    const char* what() const noexcept override;

    bool operator==(const TaskProviderError& other) const { return code_ == other.code_; }

private:
    Code code_;
};

} // namespace orvane

template <> struct std::hash<orvane::TaskProviderError> {
    std::size_t operator()(const orvane::TaskProviderError& error) const noexcept {
        return std::hash<int>{}(static_cast<int>(error.code()));
    }
};
