#pragma once

#include <stdexcept>

namespace orvane {

// Why the focus noise could not start. The controller turns it into the sentence the user reads.
class FocusSoundEngineError : public std::runtime_error {
public:
    enum class Reason {
        unsupportedFormat,   // the output has no usable sample rate or channels
        couldNotStart,       // the sound server refused the stream, or there is none
    };

    explicit FocusSoundEngineError(Reason reason)
        : std::runtime_error(reason == Reason::unsupportedFormat ? "the audio output has no usable format"
                                                                 : "the audio output could not start"),
          reason_(reason) {}

    Reason reason() const { return reason_; }

private:
    Reason reason_;
};

} // namespace orvane
