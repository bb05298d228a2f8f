/*
 * Builds the header row of the quick panels, with its summary of the day and its buttons, and the
 * row label and divider for their lists. The header takes its figures from the controller and
 * passes most clicks to the host's callbacks; the world button alone writes to the controller.
 * Bodies observe the controller values they show, so that a change there rebuilds them.
 */
#include "ui/timer/QuickPanelComponents.h"

#include "companion/FennoluxPetAtlasCache.h"
#include "platform/foundation/Calendar.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Image.h"
#include "platform/ui/ScaledImagePainter.h"
#include "platform/ui/Shape.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"
#include "platform/ui/TimelineView.h"
#include "session/FocusAppController.h"
#include "stats/metrics/TodayFocus.h"
#include "ui/design/OrvaneFont.h"
#include "ui/design/OrvanePalette.h"
#include "wallpaper/HalloweenArt.h"

#include <cairo.h>

#include <cmath>

namespace orvane {

using namespace platform::ui;
using Destination = DashboardNavigationState::Destination;

// The order is part of the result: longest first, because `QuickPanelSummaryText` tries them in
// turn and uses the first as tooltip and spoken label. Three sessions of 4530 seconds in all are
// 75.5 minutes, rounded to 76, and give "Today · 76 min · 3 sessions" down to "76 min".
std::vector<std::string> todaySummaryWordings(std::int64_t sessions, double focusSeconds) {
    // A time that is not finite counts as 0, since neither NaN nor infinity can be converted to an
    // integer. Halves round away from zero: 89 seconds give 1 minute, 90 give 2.
    double minutes = std::round(std::isfinite(focusSeconds) ? focusSeconds / 60 : 0);
    // Beyond any real history; keeps the conversion defined.
    minutes = std::clamp(minutes, -1e15, 1e15);
    std::string m = std::to_string(static_cast<long long>(minutes));
    std::string n = std::to_string(sessions) + (sessions == 1 ? " session" : " sessions");
    return {"Today · " + m + " min · " + n, m + " min · " + n, m + " min today", m + " min"};
}

View QuickPanelSummaryText::body() const {
    std::vector<View> candidates;
    for (const auto& variant : variants) candidates.push_back(Text(variant).lineLimit(1));
    // The full wording is used for the label whichever candidate fits, so a screen reader does not
    // lose what a narrow panel leaves out. Without variants it is empty, which avoids calling
    // `front` on an empty vector.
    std::string first = variants.empty() ? std::string() : variants.front();
    return ViewThatFits(ViewList(candidates), true, false)
        .font(OrvaneFont::regular12())
        .foreground(color)
        .help(help.value_or(first))
        .accessibilityElement(AccessibilityChildren::ignore)
        .accessibilityLabel(first);
}

View WorldVisibilityButton::body(Context& context) const {
    context.observe(controller.wallpaperSettings());
    // The action captures this pointer, so the controller must outlive the button.
    FocusAppController* c = &controller;
    bool hidden = controller.wallpaperSettings().get().isWallpaperHidden;
    return QuickPanelIconButton{hidden ? "rectangle.on.rectangle.slash" : "rectangle.on.rectangle",
                                hidden ? "Show world on desktop" : "Hide world from desktop", false, [c, hidden] {
                                    // Read again at the click, so that other settings changed
                                    // since the button was built are not written back with old
                                    // values. The new flag is the opposite of what the button
                                    // showed.
                                    WallpaperSettings settings = c->wallpaperSettings().get();
                                    settings.isWallpaperHidden = !hidden;
                                    c->saveWallpaperSettings(settings);
                                }};
}

View QuickPanelPibbetButton::body(Context& context) const {
    // The companion's first sprite cell; a skin whose atlas cannot be loaded leaves the tile empty
    // and the button still toggles the companion.
    View icon;
    if (platform::scene::TexturePtr image = FennoluxPetAtlasCache::shared().icon(usesHalloweenArt(context.environment()))) {
        auto cell = image->pixelRect();
        // Made once per build, outside the drawing closure, and shared by its copies, so that a
        // redraw can use the same painter again.
        auto painter = std::make_shared<ScaledImagePainter>(image->cairoSurface(), Rect(cell.origin.x, cell.origin.y, cell.size.width, cell.size.height),
                                                            ScaledImagePainter::Filter::best);
        icon = Canvas(
                   [painter](DrawContext& draw, Size size) {
                       cairo_t* cr = draw.cairo();
                       // Save and restore keep the clip to this canvas; without them it would also
                       // cut whatever is drawn next on the same cairo context.
                       cairo_save(cr);
                       cairo_rectangle(cr, 0, 0, size.width, size.height);
                       cairo_clip(cr);
                       painter->paint(cr, size, draw.alpha());
                       cairo_restore(cr);
                   },
                   // The cached icon never changes: a redraw around it leaves it alone.
                   nullptr, reinterpret_cast<std::uintptr_t>(image.get()))
                   .aspectRatio(cell.size.width / cell.size.height, ContentMode::fit);
    }
    auto tile = RoundedRectangle(8);
    // The inner frame holds the icon to 26 points and the outer one makes the tile 30, a margin of
    // 2 on each side. Both are fixed, so the tile keeps its size and click area with an empty icon
    // too.
    return Button(icon.frame(26, 26).frame(30, 30).background(tile.fill(OrvanePalette::controlFill())).contentShape(tile), action)
        .buttonStyle(ButtonStyle::plain())
        .help("Show or hide Pibbet")
        .accessibilityLabel("Show or hide Pibbet");
}

View QuickPanelListRowLabel::body(Context& context) const {
    double height = quickPanelRowHeight(context.environment());
    // Equal minimum and maximum heights fix the row, whatever its text needs. The title is held to
    // one line, and its tooltip gives the whole of it when it is cut.
    return HStack(VerticalAlignment::center, 10,
                  {
                      icon.frame({.width = 18}),
                      Text(title)
                          .font(Font::named("Figtree-Medium", 14))
                          .foreground(isPlaceholder ? OrvanePalette::textTertiary() : OrvanePalette::textPrimary())
                          .lineLimit(1)
                          .help(title),
                      Spacer(6),
                      Text(kind).font(OrvaneFont::regular12()).foreground(OrvanePalette::textTertiary()),
                      Image::symbol("chevron.down").font(Font::system(10, FontWeight::semibold)).foreground(OrvanePalette::textTertiary()),
                  })
        .padding(EdgeInsets{0, 12, 0, 12})
        .frame({.maxWidth = infinity, .minHeight = height, .maxHeight = height, .alignment = Alignment::leading()})
        .contentShape(Rectangle());
}

// A hairline whatever height it is offered, a scrolling panel's unbounded one too.
View QuickPanelListDivider::body() const {
    return Rectangle().fill(OrvanePalette::hairline()).frame({.height = 1}).frame({.maxWidth = infinity, .minHeight = 1, .maxHeight = 1});
}

View QuickPanelHeader::body(Context& context) const {
    context.observe(controller.didCompleteIntroductoryFocus());
    context.observe(controller.sessionHistory());
    auto navigate = onNavigate;
    View summary;
    // Once the introductory focus is complete, this hint takes the place of the day's figures.
    if (controller.didCompleteIntroductoryFocus().get()) {
        summary = QuickPanelSummaryText{{"First tree planted · Alt+Super+F opens Quick Focus", "First tree planted"},
                                        OrvanePalette::textEmphasis(),
                                        "Use the tray or press Alt+Super+F for Quick Focus."};
    } else {
        FocusAppController* c = &controller;
        auto calendar = context.environment().calendar;
        // Runs again every 60 seconds with the current time, so the figures move on to a new day
        // at midnight even when the history does not change. The history is read inside the
        // closure for the same reason: each run sees its present state.
        summary = TimelineView(60, [c, calendar](platform::Date now) -> View {
            auto today = todayFocusSummary(c->sessionHistory().get(), {}, now, calendar ? *calendar : platform::Calendar::current());
            return QuickPanelSummaryText{todaySummaryWordings(today.completedSessions, today.focusSeconds), OrvanePalette::textSecondary()};
        });
    }
    // The name keeps its full width and the summary takes what the buttons leave, which is why the
    // summary comes in several lengths.
    std::vector<View> row{
        Text("ORVANE").font(Font::named("Caprasimo-Regular", 16)).tracking(0.5).foreground(OrvanePalette::textPrimary()).fixedSize(),
        summary.frame({.maxWidth = infinity, .alignment = Alignment::leading()}),
        QuickPanelPibbetButton{onTogglePibbet},
    };
    // `onDismiss` also decides the layout: with it the row ends in a close button, without it the
    // world button appears. Either way there are four buttons.
    if (!onDismiss) row.push_back(WorldVisibilityButton{controller});
    row.push_back(QuickPanelIconButton{"macwindow", "Open ORVANE", false, [navigate] {
                                           if (navigate) navigate(Destination::dashboard);
                                       }});
    row.push_back(QuickPanelIconButton{"slider.horizontal.3", "Timer settings", false, [navigate] {
                                           if (navigate) navigate(Destination::timerSettings);
                                       }});
    if (onDismiss) row.push_back(QuickPanelIconButton{"xmark", "Close Quick Focus", false, onDismiss});
    return HStack(VerticalAlignment::center, 8, ViewList(row)).frame({.height = 30});
}

} // namespace orvane
