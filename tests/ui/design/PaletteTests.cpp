/*
 * Pins down the colour values of the design system. One test feeds texts to the hex scanner and
 * checks the exact colour each gives, malformed ones included; the other two resolve palette
 * entries in the dark and the light appearance and compare second names with the entries they
 * stand for. Colours are mostly compared as text from a shared helper, "#RRGGBB" with "@" and the
 * opacity added for translucent ones.
 */
#include "DesignTestSupport.h"
#include "ui/design/ColorFromHex.h"
#include "ui/design/OrvanePalette.h"

#include <gtest/gtest.h>

#include <functional>

namespace palette_test {

using namespace orvane;
using orvane::platform::ui::Color;
using orvane::platform::ui::ColorScheme;
using orvane::platform::ui::RGBA;
using orvane::test::describe;

TEST(ColorFromHex, ScansTheTextAsOneHexadecimalNumber) {
    struct Case {
        const char* text;
        const char* colour;
    };
    // Scanning stops at the first character that is not a digit, so "#12G456" gives 0x12, which
    // lands in blue: "#000012". The 17 digits of "#10000000000000000" are one more than 64 bits
    // can hold; the number stays at its maximum, whose low 24 bits are FFFFFF, where wrapping
    // round would give black.
    const Case cases[] = {
        {"F5EAD8", "#F5EAD8"},
        {"#F5EAD8", "#F5EAD8"},
        {"##F5EAD8#", "#F5EAD8"},
        {"#f5ead8", "#F5EAD8"},
        {"#FFF", "#000FFF"},                     // a short form is a small number, not #FFFFFF
        {"#F5EAD8FF", "#EAD8FF"},                // only the lowest 24 bits count
        {"", "#000000"},
        {"#", "#000000"},
        {"#ZZZZZZ", "#000000"},
        {"  \t#56633F", "#000000"},              // white space first, then "#": nothing scanned
        {"#  56633F", "#56633F"},                // white space before the digits is skipped
        {"0x56633F", "#56633F"},
        {"#0X56633F", "#56633F"},
        {"#56#633F", "#000056"},                 // a "#" inside the text ends the number
        {"#12G456", "#000012"},
        {"#FFFFFFFFFFFFFFFFFF", "#FFFFFF"},      // too large for 64 bits: the largest number
        {"#10000000000000000", "#FFFFFF"},
        {"#FFFFFFFFFFFFFFFF", "#FFFFFF"},        // just fits
        {"#1000000000A1B2C3", "#A1B2C3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        RGBA rgba = nsColorFromHex(c.text);
        EXPECT_EQ(describe(rgba), c.colour);
        EXPECT_EQ(rgba.a, 1);
        // One value in every appearance.
        EXPECT_EQ(colorFromHex(c.text), Color(rgba));
        // A colour scanned from text carries no second value to switch to, unlike the palette's
        // dynamic entries.
        EXPECT_FALSE(colorFromHex(c.text).isDynamic());
    }
    // Checks the components as numbers, which the hex text would round. 0x000FFF splits into 00,
    // 0F and FF, so green is 15 of 255 and blue is full.
    RGBA shortForm = nsColorFromHex("#FFF");
    EXPECT_EQ(shortForm.r, 0);
    EXPECT_EQ(shortForm.g, 15.0 / 255);
    EXPECT_EQ(shortForm.b, 1);
}

TEST(OrvanePalette, DynamicEntriesResolveAgainstTheAppearanceTheyAreDrawnIn) {
    // The dark value comes before the light one, in the table as well as in the checks; swapping
    // two strings of a row makes both checks fail.
    struct Case {
        const char* name;
        const Color& colour;
        const char* dark;
        const char* light;
    };
    // Rows such as amber and fixedForest repeat one value on purpose: these entries must look the
    // same in both appearances.
    const Case cases[] = {
        {"canvas", OrvanePalette::canvas(), "#101510", "#F5EAD8"},
        {"surface", OrvanePalette::surface(), "#1A221A", "#FDF9F1"},
        {"textPrimary", OrvanePalette::textPrimary(), "#F5EAD8", "#201E1D"},
        {"textSecondary", OrvanePalette::textSecondary(), "#F5EAD8@0.62", "#55503F"},
        {"textTertiary", OrvanePalette::textTertiary(), "#F5EAD8@0.42", "#6B6458"},
        {"moss", OrvanePalette::moss(), "#AEBF92", "#7A8A5E"},
        {"border", OrvanePalette::border(), "#F5EAD8@0.11", "#201E1D@0.12"},
        {"borderStrong", OrvanePalette::borderStrong(), "#F5EAD8@0.17", "#201E1D@0.20"},
        {"accentControl", OrvanePalette::accentControl(), "#AEBF92", "#56633F"},
        {"onAccent", OrvanePalette::onAccent(), "#101510", "#FDF9F1"},
        {"fieldFill", OrvanePalette::fieldFill(), "#1F281E", "#FFFFFF"},
        {"hairline", OrvanePalette::hairline(), "#F5EAD8@0.08", "#201E1D@0.08"},
        {"mutedFill", OrvanePalette::mutedFill(), "#F5EAD8@0.12", "#EEE7DB"},
        {"amber", OrvanePalette::amber(), "#B68B56", "#B68B56"},
        {"coral", OrvanePalette::coral(), "#D67E6F", "#D67E6F"},
        {"fixedForest", OrvanePalette::fixedForest(), "#2E3A26", "#2E3A26"},
        {"fixedCream", OrvanePalette::fixedCream(), "#F5EAD8", "#F5EAD8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(describe(c.colour.resolve(ColorScheme::dark)), c.dark);
        EXPECT_EQ(describe(c.colour.resolve(ColorScheme::light)), c.light);
    }
    // The same entry is one shared value.
    EXPECT_EQ(&OrvanePalette::surface(), &OrvanePalette::surface());
}

TEST(OrvanePalette, EverySecondNameIsItsEntrysColour) {
    using Entry = const Color& (*)();
    // Pairs of functions, second name first. A new second name for an entry belongs here.
    const std::pair<Entry, Entry> pairs[] = {
        {OrvanePalette::gridLine, OrvanePalette::border},
        {OrvanePalette::cardBorder, OrvanePalette::border},
        {OrvanePalette::pageBackground, OrvanePalette::surface},
        {OrvanePalette::cardFill, OrvanePalette::surface},
        {OrvanePalette::chipFill, OrvanePalette::surfaceRaised},
        {OrvanePalette::controlFill, OrvanePalette::surfaceRaised},
        {OrvanePalette::controlFillActive, OrvanePalette::selectionFill},
        {OrvanePalette::textEmphasis, OrvanePalette::heading},
        {OrvanePalette::actionTint, OrvanePalette::moss},
        {OrvanePalette::chartAccent, OrvanePalette::moss},
        {OrvanePalette::highlight, OrvanePalette::moss},
        {OrvanePalette::success, OrvanePalette::teal},
    };
    for (auto [second, entry] : pairs) {
        // Compares the colours by value, so a second name may be an object of its own as long as
        // it equals its entry.
        EXPECT_EQ(second(), entry());
        // A second name must still follow the appearance; one frozen to a single resolved colour
        // would fail here. So would a pair whose entry is not dynamic.
        EXPECT_TRUE(second().isDynamic());
    }
}

} // namespace palette_test
