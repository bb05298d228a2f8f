#pragma once

#include "support/TempDirectory.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

namespace orvane::testing {

class AccessibilityBus;

// Orca, the desktop's screen reader, run headless for a test: on an X display (it needs one to
// start, though it reads the program only over the bus), on the private accessibility bus given,
// in a home of its own with its default settings, braille off and no speech server. What it would
// have spoken is read from its debug log's "SPEECH OUTPUT" lines; the keys it was handed from its
// "KEYBOARD_EVENT" lines. It runs in a process group of its own, which ends with the object.
//
// Orca keeps its state between keys, so a test starts its own and leaves it running only as long
// as the program it listens to.
class OrcaScreenReader {
public:
    OrcaScreenReader(const std::string& displayName, const AccessibilityBus& bus);
    ~OrcaScreenReader();
    OrcaScreenReader(const OrcaScreenReader&) = delete;
    OrcaScreenReader& operator=(const OrcaScreenReader&) = delete;

    // Whether Orca came up and listens (it said "Screen reader on."); when not, why.
    bool isRunning() const { return whyUnavailable_.empty(); }
    const std::string& whyUnavailable() const { return whyUnavailable_; }

    // Everything spoken so far, in order, as Orca words it ("Plant push button."); key echo
    // comes with a trailing space ("a ").
    std::vector<std::string> spoken();
    // What was spoken after `mark` (a count of `spoken()` taken earlier).
    std::vector<std::string> spokenSince(std::size_t mark);
    // Whether anything spoken since `mark` contains `words`.
    bool said(const std::string& words, std::size_t mark = 0);
    // How many key presses (not releases) the registry handed Orca.
    int keyPressesHeard();
    // All spoken since `mark`, one utterance a line, for a failure's message.
    std::string transcript(std::size_t mark = 0);
    const std::filesystem::path& debugLog() const { return debugLog_; }
    // The display's key code of a keysym: Orca matches its commands by key code, so a key handed
    // to the program on a test's display carries the one this display gives it (0 if none).
    std::uint32_t keycodeOf(std::uint32_t keysym);

private:
    void read();
    TempDirectory home_;
    std::filesystem::path debugLog_;
    pid_t pid_ = -1;
    std::string whyUnavailable_;
    // What was read of the log so far.
    std::size_t readTo_ = 0;
    std::string partial_;
    std::vector<std::string> spoken_;
    int keyPresses_ = 0;
    std::string displayName_;
};

} // namespace orvane::testing
