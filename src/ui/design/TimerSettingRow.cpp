/*
 * Builds the text column first, because the detail is optional, then places it between symbol and
 * control and hands the row to the chrome of the settings sections.
 */
#include "ui/design/TimerSettingRow.h"

#include "platform/ui/Image.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"
#include "ui/design/OrvaneFont.h"
#include "ui/design/OrvanePalette.h"
#include "ui/design/SettingsBlocks.h"

#include <vector>

namespace orvane {

using namespace platform::ui;

View TimerSettingRow::body() const {
    std::vector<View> texts{Text(title).font(OrvaneFont::semibold14()).foreground(OrvanePalette::textPrimary())};
    // The detail keeps the offered width and takes the height it needs, so a long one wraps.
    if (!detail.empty()) texts.push_back(Text(detail).font(OrvaneFont::regular13()).foreground(OrvanePalette::textSecondary()).fixedSize(false, true));
    // The fixed width of 20 lines up the titles of rows with different symbols.
    View row = HStack(VerticalAlignment::center, 12, {
                                                         Image::symbol(icon).font(Font::system(14)).foreground(OrvanePalette::textSecondary()).frame({.width = 20}),
                                                         VStack(HorizontalAlignment::leading, 2, ViewList(std::move(texts))),
                                                         Spacer(8),
                                                         control.fixedSize(),
                                                     });
    return SettingsSection::rowChrome(row);
}

} // namespace orvane
