#pragma once

// The noise renderer's side that the main thread talks to: a small mailbox of controls behind a
// lock, which the audio render callback reads as well.

#include <cstdint>
#include <mutex>

namespace orvane {

class FocusSoundRenderer {
public:
    struct Controls {
        // Raised by one for each short dip of the noise (under a chime or an alarm).
        std::uint64_t duckRevision = 0;
        bool operator==(const Controls&) const = default;
    };

    // Takes the lock; callable from any thread.
    Controls controls() const;
    // Asks for one dip, under the lock; wraps around rather than overflowing.
    void raiseDuckRevision();

private:
    mutable std::mutex lock_;
    Controls controls_;
};

} // namespace orvane
