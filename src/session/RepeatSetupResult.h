#pragma once

namespace orvane {

// What preparing a repeat of a past focus session did; each caller words it in its own way.
enum class RepeatSetupResult { applied, sessionActive, breakPending, projectUnavailable, saveFailed };

} // namespace orvane
