#pragma once

#include <optional>
#include <string>

namespace orvane::platform::display {

// The desktop clipboard as the program writes to it: copied text stays there for other programs
// to paste until one of them copies something of its own. Main thread only.
class Clipboard {
public:
    virtual ~Clipboard();
    // Puts `text` (UTF-8) on the clipboard.
    virtual void setText(const std::string& text) = 0;
    // The text the program put there last, while the clipboard still holds it.
    virtual std::optional<std::string> text() const = 0;
};

// A clipboard of the program's own, in memory: the headless host's and the test driver's.
class MemoryClipboard final : public Clipboard {
public:
    void setText(const std::string& text) override { text_ = text; }
    std::optional<std::string> text() const override { return text_; }
    // Another program copies something: the program's text is gone.
    void clear() { text_.reset(); }

private:
    std::optional<std::string> text_;
};

} // namespace orvane::platform::display
