#pragma once

#include <exception>
#include <string_view>

namespace orvane {

// Why a timer preset cannot be saved or started, carrying the sentence shown to the user.
class TimerPresetValidationError : public std::exception {
public:
    enum Code { emptyName, duplicateName, invalidProject, invalidWorldElement };

    TimerPresetValidationError(Code code) : code_(code) {}
    Code code() const { return code_; }
    std::string_view description() const;
    const char* what() const noexcept override;

    bool operator==(const TimerPresetValidationError& other) const { return code_ == other.code_; }

private:
    Code code_;
};

} // namespace orvane
