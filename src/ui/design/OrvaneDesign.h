#pragma once

// The program's shared look in one include: themes and palette, fonts, button styles, controls
// and chrome, settings building blocks and keyboard-focus visibility.

#include "ui/design/ColorFromHex.h"
#include "ui/design/OrvaneAppearanceModifier.h"
#include "ui/design/OrvaneAppearanceTheme.h"
#include "ui/design/OrvaneButtonStyles.h"
#include "ui/design/OrvaneChrome.h"
#include "ui/design/OrvaneFocusVisibility.h"
#include "ui/design/OrvaneFont.h"
#include "ui/design/OrvanePalette.h"
#include "ui/design/OrvaneSegmentedControl.h"
#include "ui/design/SettingsBlocks.h"
