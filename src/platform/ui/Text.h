#pragma once

#include "platform/ui/Font.h"
#include "platform/ui/Paint.h"
#include "platform/ui/View.h"

#include <optional>
#include <string>
#include <vector>

namespace orvane::platform::ui {

// One styled piece of a text. Unset attributes come from the text, then from the environment.
struct TextRun {
    std::string string{};
    std::optional<Font> font{};
    std::optional<FontWeight> weight{};
    std::optional<bool> italic{};
    std::optional<bool> monospacedDigits{};
    std::optional<Paint> foreground{};
    std::optional<double> tracking{};  // extra points between characters
    bool strikethrough = false;
    std::optional<Color> strikethroughColor{};
    bool underline = false;
    bool operator==(const TextRun&) const = default;
};

// A text shown as given (no translation, no case change: callers upper-case themselves).
// Texts join with `+` into one text of several styled runs.
class Text : public ViewModifiers<Text> {
public:
    explicit Text(std::string string);
    Text(const char* string) : Text(std::string(string)) {}

    // These style the runs that have not set the attribute themselves.
    Text font(const Font& font) const;
    Text fontWeight(FontWeight weight) const;
    Text bold() const { return fontWeight(FontWeight::bold); }
    Text italic() const;
    Text monospacedDigit() const;
    Text foreground(const Paint& paint) const;
    Text tracking(double points) const;
    Text strikethrough(bool active = true, std::optional<Color> color = std::nullopt) const;
    Text underline(bool active = true) const;

    friend Text operator+(const Text& a, const Text& b);

    operator View() const;
    const std::vector<TextRun>& runs() const { return runs_; }
    std::string string() const;

private:
    Text() = default;
    template <class F> Text styled(F&& change) const;
    std::vector<TextRun> runs_;
};

} // namespace orvane::platform::ui
