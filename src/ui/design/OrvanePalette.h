#pragma once

#include "platform/ui/Color.h"

namespace orvane {

// The program's named colours, each built once on first use and shared for the life of the
// process. Views take colours from here by role; colours that arrive as text go through
// `colorFromHex`.
//
// Most are dynamic: they hold a value for the dark look and one for the light (cream) look and
// resolve against the appearance they are drawn in, never against the stored theme, so a change
// of theme recolours open windows without rebuilding their views. The fixed ones are the same in
// every appearance. A second name gives an entry's colour another role; the two may part later.
struct OrvanePalette {
    using Color = platform::ui::Color;

    // --- Dynamic
    static const Color& canvas();                 // full-bleed window and page backgrounds
    static const Color& surface();                // cards, panels, settings cards, the selected segment
    static const Color& surfaceRaised();          // elevated panels
    static const Color& textPrimary();
    static const Color& textSecondary();          // details
    static const Color& textTertiary();           // captions, section titles, chevrons
    static const Color& moss();                   // the timer's moss accent
    static const Color& teal();                   // the timer's teal accent
    static const Color& dialFace();               // face of the planting dial
    static const Color& illustrationGreen();      // backdrop of tree illustrations, with the next
    static const Color& illustrationGreenDeep();
    static const Color& border();                 // outlines of cards, panels, unselected tiles
    static const Color& borderStrong();           // outlines in the editors and the planting hero
    static const Color& alert();                  // overdue marks
    static const Color& selectionFill();          // fill of selected items
    static const Color& heading();                // strong text
    static const Color& accentControl();          // icon and link buttons; large primary buttons
    static const Color& onAccent();               // labels on an accent fill
    static const Color& fieldFill();              // text fields, menu labels, unselected tiles
    static const Color& sidebar();                // the dashboard sidebar
    static const Color& selectionBorder();        // outline of a selected tile
    static const Color& accentText();
    static const Color& controlBorder();          // text fields, menu labels, secondary buttons
    static const Color& hairline();               // row separators and faint fills
    static const Color& mutedFill();              // muted chips

    // --- Fixed
    static const Color& amber();                  // the timer's amber accent
    static const Color& gold();                   // the timer's gold accent
    static const Color& coral();                  // destructive and error accents
    static const Color& fixedForest();            // backgrounds that stay dark
    static const Color& fixedInk();               // ink that stays dark
    static const Color& fixedCream();             // text that stays light
    static const Color& fixedMoss();              // accent on the surfaces that stay dark

    // --- Second names
    static const Color& gridLine();               // border: separators, chart grid, dial track
    static const Color& cardBorder();             // border
    static const Color& pageBackground();         // surface
    static const Color& cardFill();               // surface
    static const Color& chipFill();               // surfaceRaised
    static const Color& controlFill();            // surfaceRaised: segmented track, secondary buttons
    static const Color& controlFillActive();      // selectionFill: selected tiles, pressed secondary buttons
    static const Color& textEmphasis();           // heading
    static const Color& actionTint();             // moss: primary actions of the popover and start view
    static const Color& chartAccent();            // moss
    static const Color& highlight();              // moss
    static const Color& success();                // teal
};

} // namespace orvane
