#pragma once

#include "platform/display/InputEvent.h"
#include "platform/runloop/RunLoop.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/ViewID.h"

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace orvane::platform::ui::detail {

// A key pressed without Ctrl, Alt or Super (Shift and the locks aside): what a control's own keys
// answer to, leaving chords to menus and shortcuts.
inline bool plain(display::Modifiers m) {
    m = m.withoutLocks();
    return !m.has(display::Modifier::control) && !m.has(display::Modifier::alt) && !m.has(display::Modifier::super);
}

// Text being edited in a focused field.
struct TextEditState {
    std::string text;
    // The bound text as the field last saw it: a change from outside shows as a difference.
    std::string baseline;
    std::size_t caret = 0;   // byte offsets, always on grapheme boundaries
    std::size_t anchor = 0;  // the other end of the selection (== caret: none)
    Point scroll{};          // how far the text is scrolled inside the field
    // The caret's x on the line it left, kept while Up and Down move it across lines.
    std::optional<double> goalX;
    std::optional<std::size_t> segment;  // the focused part of a time field
    std::string typed;                   // digits typed into that part so far

    // Undo and redo of the edits since the field took the focus: the text and selection before
    // each edit (after it, for redo). A run of typed characters, or of deletions, is one edit.
    struct Snapshot {
        std::string text;
        std::size_t caret = 0, anchor = 0;
    };
    enum class EditKind { none, typing, deleting, other };
    std::vector<Snapshot> undo, redo;
    EditKind lastEdit = EditKind::none;
};

// A press being tracked from the pointer's press to its release.
struct PressTrack {
    // The nodes that take part, innermost first: the first is the one a click goes to; outer
    // ones may take the press over as a drag.
    std::vector<std::uint64_t> handlers;
    Point start;
    Point location;
    Point screenStart;
    Point screenLocation;
    display::Modifiers modifiers;
    int clickCount = 1;
    std::optional<std::uint64_t> dragging;
    bool inside = true;  // the pointer is over the first handler
};

struct ScrollPosition {
    Point offset{};
    bool placed = false;        // laid out at least once (the default anchor applies before)
    Point maxOffset{};          // how far it could scroll at the last layout
    double lastScrolled = -1e9; // monotonic time of the last scroll (automatic indicators)
    std::uint64_t touched = 0;
    std::uint64_t scope = 0;    // the view that built it: it is forgotten when that view goes
};

struct ScrollRequest {
    std::optional<std::uint64_t> within;  // a reader's identity: only below it
    ViewID target;
    std::optional<UnitPoint> anchor;
    std::optional<Animation> animation;
};

// What a graph knows about the pointer, the keyboard focus and the controls' transient state.
// Everything is by node identity, so it survives the rebuilds that state changes cause.
struct Interaction {
    std::optional<PressTrack> press;
    std::vector<std::uint64_t> hovered;  // innermost first
    std::optional<Point> pointer;
    std::uint64_t focused = 0;  // 0: nothing focused
    // Where the focused control was at the last update: the views around it, nearest first, and
    // its frame (root points). The focus goes near there when the control goes.
    struct FocusPlace {
        std::vector<std::uint64_t> ancestors;
        Rect frame;
    };
    std::optional<FocusPlace> focusPlace;
    // The button a keyboard shortcut pressed away from the focus: when it goes with what it did
    // (or another button takes its place), the focus goes to what took its place.
    struct ShortcutPress {
        std::uint64_t button = 0;
        std::string name;  // what it read as
        FocusPlace place;
    };
    std::optional<ShortcutPress> shortcutPress;
    // The window took the keyboard and nothing placed the focus yet.
    bool initialFocusWanted = false;
    bool windowFocused = true;
    std::unordered_map<std::uint64_t, TextEditState> edits;
    // What is selected in selectable texts (the focused one keeps its selection).
    std::unordered_map<std::uint64_t, TextEditState> selections;
    std::unordered_map<std::uint64_t, ScrollPosition> scrolls;
    std::vector<ScrollRequest> scrollRequests;
    // The value each focus binding had when last looked at: a change not made by the graph is
    // the program asking for focus.
    std::unordered_map<std::uint64_t, bool> focusWanted;
    std::uint64_t openMenu = 0;
    // It was opened from the keyboard: its first item is lit at once, as desktop menus do.
    bool openMenuFromKeyboard = false;
    // The control that had the focus before the keys went to the menu bar, which gets it back as
    // the menus close (0: none).
    std::uint64_t focusBeforeMenuBar = 0;
    // Views whose pointer shape is on the cursor stack.
    std::vector<std::uint64_t> cursorsPushed;

    // Help tooltips.
    std::uint64_t helpTarget = 0;
    std::string helpText;
    Point helpLocation;
    bool tooltipShown = false;
    platform::Timer tooltipTimer;
    // The pointer came in without moving (the window appeared under it, or a compositor reports
    // where it last left the window): no help shows until it moves.
    bool pointerStill = false;

    bool isPressed(std::uint64_t id) const {
        return press && !press->dragging && !press->handlers.empty() && press->handlers.front() == id && press->inside;
    }
    bool isHovered(std::uint64_t id) const {
        for (auto h : hovered)
            if (h == id) return true;
        return false;
    }
};

} // namespace orvane::platform::ui::detail
