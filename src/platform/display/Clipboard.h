#pragma once

#include <functional>
#include <optional>
#include <string>

namespace orvane::platform::display {

// The desktop's clipboard for text (what cut, copy and paste use). Main thread only.
class Clipboard {
public:
    virtual ~Clipboard();
    // The program takes the clipboard and offers `text` to every program that asks. False when
    // the desktop refused the program the clipboard (another program took it later than what
    // asked): what was to be cut then stays where it is.
    virtual bool setText(std::string text) = 0;
    // Asks for the clipboard's text. `done` runs once, on the main thread: at once when the
    // program holds the text itself, else when the owner answers; with nothing when the
    // clipboard is empty, holds no text, or its owner does not answer in time.
    virtual void requestText(std::function<void(std::optional<std::string>)> done) = 0;

    // The clipboard of views shown outside any window (tests, offscreen graphs): one per
    // process, in memory.
    static Clipboard& local();
};

// A clipboard that lives only in this process (the headless host's).
class MemoryClipboard final : public Clipboard {
public:
    bool setText(std::string text) override {
        text_ = std::move(text);
        return true;
    }
    void requestText(std::function<void(std::optional<std::string>)> done) override { done(text_); }
    const std::optional<std::string>& text() const { return text_; }

private:
    std::optional<std::string> text_;
};

} // namespace orvane::platform::display
