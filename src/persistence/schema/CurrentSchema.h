#pragma once

// The entity classes of the current schema version, under their plain names.

#include "persistence/schema/v1/PersistentActiveTimerPresetRun.h"
#include "persistence/schema/v1/PersistentAppPreferences.h"
#include "persistence/schema/v1/PersistentFocusSession.h"
#include "persistence/schema/v1/PersistentFocusSessionSummary.h"
#include "persistence/schema/v1/PersistentOnboardingState.h"
#include "persistence/schema/v1/PersistentPomodoroSettings.h"
#include "persistence/schema/v1/PersistentTimerPreset.h"
#include "persistence/schema/v1/PersistentWorldObject.h"
#include "persistence/schema/v1/PersistentWorldObjectPlacement.h"
#include "persistence/schema/v2/PersistentFocusProject.h"
#include "persistence/schema/v3/PersistentWallpaperSettings.h"
#include "persistence/schema/v4/PersistentSessionTask.h"
#include "persistence/schema/v4/PersistentTaskIntegration.h"

namespace orvane {

using PersistentFocusSession = ORVANESchemaV1::PersistentFocusSession;
using PersistentFocusSessionSummary = ORVANESchemaV1::PersistentFocusSessionSummary;
using PersistentFocusProject = ORVANESchemaV2::PersistentFocusProject;
using PersistentWorldObject = ORVANESchemaV1::PersistentWorldObject;
using PersistentWorldObjectPlacement = ORVANESchemaV1::PersistentWorldObjectPlacement;
using PersistentPomodoroSettings = ORVANESchemaV1::PersistentPomodoroSettings;
using PersistentWallpaperSettings = ORVANESchemaV3::PersistentWallpaperSettings;
using PersistentOnboardingState = ORVANESchemaV1::PersistentOnboardingState;
using PersistentAppPreferences = ORVANESchemaV1::PersistentAppPreferences;
using PersistentTimerPreset = ORVANESchemaV1::PersistentTimerPreset;
using PersistentActiveTimerPresetRun = ORVANESchemaV1::PersistentActiveTimerPresetRun;
using PersistentTaskIntegration = ORVANESchemaV4::PersistentTaskIntegration;
using PersistentSessionTask = ORVANESchemaV4::PersistentSessionTask;

} // namespace orvane
