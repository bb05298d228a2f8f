#pragma once

// The settings a test may change for the whole process (the program's folders, the standard user
// defaults and system log, the current calendar, the collation locale, the environment), changed
// for as long as an object lives and then put back as they were, not reset to a default: the tests
// of one program share its process, in whatever order they run.

#include "platform/foundation/Calendar.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/SystemLog.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/UserDefaults.h"

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>

namespace orvane::testing {

// Sets a value through `set`, which returns the value it replaces, and sets that one again when
// it goes.
template <class T> class Replacing {
public:
    Replacing(T (*set)(T), T value) : set_(set), previous_(set(std::move(value))) {}
    ~Replacing() { set_(std::move(previous_)); }
    Replacing(const Replacing&) = delete;
    Replacing& operator=(const Replacing&) = delete;

private:
    T (*set_)(T);
    T previous_;
};

struct ScopedResourceFolder : Replacing<std::filesystem::path> {
    explicit ScopedResourceFolder(std::filesystem::path folder) : Replacing(platform::paths::setResourceDirectory, std::move(folder)) {}
};
struct ScopedConfigFolder : Replacing<std::filesystem::path> {
    explicit ScopedConfigFolder(std::filesystem::path folder) : Replacing(platform::paths::setConfigDirectory, std::move(folder)) {}
};
struct ScopedDataFolder : Replacing<std::filesystem::path> {
    explicit ScopedDataFolder(std::filesystem::path folder)
        : Replacing(platform::paths::setApplicationSupportDirectory, std::move(folder)) {}
};
// `defaults` answers for `UserDefaults::standard()`.
struct ScopedStandardDefaults : Replacing<platform::UserDefaults*> {
    explicit ScopedStandardDefaults(platform::UserDefaults& defaults) : Replacing(platform::UserDefaults::setStandardForTesting, &defaults) {}
};
struct ScopedSystemLog : Replacing<platform::SystemLog*> {
    explicit ScopedSystemLog(platform::SystemLog& log) : Replacing(platform::SystemLog::setSharedForTesting, &log) {}
};
struct ScopedCollationLocale : Replacing<std::string> {
    explicit ScopedCollationLocale(std::string locale) : Replacing(platform::text::setCollationLocale, std::move(locale)) {}
};
// No calendar is the user's own.
struct ScopedCalendar : Replacing<std::optional<platform::Calendar>> {
    explicit ScopedCalendar(std::optional<platform::Calendar> calendar)
        : Replacing(platform::Calendar::setCurrentForTesting, std::move(calendar)) {}
};

// Environment variables set or cleared while the object lives, each put back as it was before the
// first change.
class ScopedEnvironment {
public:
    ScopedEnvironment() = default;
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

    // No value clears the variable.
    void set(const std::string& name, const std::optional<std::string>& value);

private:
    std::map<std::string, std::optional<std::string>> saved_;
};

// A further process-wide setting that every test must leave as it found it, read as text. The
// settings above, the current folder and the C locale are watched always; a library of views adds
// the application's appearance.
void watchProcessSetting(std::string name, std::function<std::string()> read);
// Fails each test that ends with a watched setting other than it found it (after its fixture has
// gone), and puts nothing back: the fixture is where the fault is. For the test programs' main().
void checkProcessSettingsAroundEachTest();

} // namespace orvane::testing
