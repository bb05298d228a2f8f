/*
 * Lays out a fixed column of two texts and three links, without state or observed values. The link
 * targets come from the product page helpers, so a change of host or contact address in the build
 * settings reaches this page without an edit here; only the two paths are written in this view.
 */
#include "ui/settings/LegalSettingsView.h"

#include "platform/ui/Link.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"
#include "ui/design/OrvaneFont.h"
#include "ui/design/OrvanePalette.h"
#include "ui/settings/ProductPages.h"

namespace orvane {

using namespace platform::ui;

View LegalSettingsView::body() const {
    // The address in the "Contact" label and the one in its mailto link come from the same helper,
    // so the text shown and the address opened can't differ.
    return VStack(HorizontalAlignment::leading, 16, {
                                                        Text("Legal & support").font(Font::named("Figtree-SemiBold", 16)),
                                                        Text("Read the current notices and contact ORVANE. Links open in your browser or email app.")
                                                            .font(OrvaneFont::regular12())
                                                            .foreground(OrvanePalette::textSecondary())
                                                            .fixedSize(false, true),
                                                        Link("Privacy notice", productWebPageURL("/privacy/")),
                                                        Link("Legal notice", productWebPageURL("/impressum/")),
                                                        Link("Contact " + contactEmailAddress(), contactMailtoURL()),
                                                    })
        .frame({.maxWidth = infinity, .alignment = Alignment::leading()})
        .padding(20);
}

} // namespace orvane
