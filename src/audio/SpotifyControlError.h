/*
 * Wraps one of five failure codes in a throwable value; equality and hash both use the code alone,
 * so equal errors hash alike.
 */
#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <string_view>

namespace orvane {

// A failure of Spotify control, carrying the sentence shown to the user.
class SpotifyControlError : public std::exception {
public:
    enum Code { missingApp, denied, failed, timedOut, didNotStart };

    // Implicit on purpose of use: a bare code can stand where an error is expected, as in
    // `CommandResult(SpotifyControlError::missingApp)`.
    SpotifyControlError(Code code) : code_(code) {}
    Code code() const { return code_; }
    std::string_view description() const;
    const char* what() const noexcept override;

    bool operator==(const SpotifyControlError& other) const { return code_ == other.code_; }

private:
    Code code_;
};

} // namespace orvane

template <> struct std::hash<orvane::SpotifyControlError> {
    std::size_t operator()(const orvane::SpotifyControlError& error) const noexcept {
        return std::hash<int>{}(static_cast<int>(error.code()));
    }
};
