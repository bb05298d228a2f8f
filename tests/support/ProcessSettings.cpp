/*
 * Catches tests that leave process-wide state altered, and restores environment variables that a
 * test changed through an object. A table maps each setting's name to a function that reads it as
 * text. A test event listener reads the whole table when a test starts, reads it again when the
 * test ends, and adds a failure for each value that differs. Settings registered later join the
 * same table, so the next reading includes them.
 */
#include "support/ProcessSettings.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>

extern char** environ;

namespace orvane::testing {

namespace {
void setVariable(const std::string& name, const std::optional<std::string>& value) {
    if (value) ::setenv(name.c_str(), value->c_str(), 1);
    else ::unsetenv(name.c_str());
}
} // namespace

void ScopedEnvironment::set(const std::string& name, const std::optional<std::string>& value) {
    // Only the first change of a name is saved: with X=1, setting 2 and then 3 keeps "1", and that
    // is what the destructor restores.
    if (!saved_.count(name)) {
        // The text is copied before the variable changes, since setenv may invalidate the pointer
        // from getenv. A null pointer is kept as nullopt, so an unset variable is later unset
        // again rather than left empty.
        const char* old = std::getenv(name.c_str());
        saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    setVariable(name, value);
}

ScopedEnvironment::~ScopedEnvironment() {
    for (const auto& [name, value] : saved_) setVariable(name, value);
}

namespace {

// Compares objects by identity: a replaced object shows up as a change, but altered contents of
// the same object do not.
std::string address(const void* pointer) {
    std::ostringstream text;
    text << pointer;
    return text.str();
}

// Built on first use and returned by reference, so registrations persist for the whole process.
std::map<std::string, std::function<std::string()>>& watched() {
    static std::map<std::string, std::function<std::string()>> settings{
        {"the resource folder", [] { return platform::paths::resourceDirectory().string(); }},
        {"the data folder", [] { return platform::paths::applicationSupportDirectory().string(); }},
        {"the config folder", [] { return platform::paths::configDirectory().string(); }},
        {"the standard user defaults", [] { return address(&platform::UserDefaults::standard()); }},
        // What a test wrote into the file-backed defaults (with no defaults of its own) the next one
        // reads. No file holds what an emptied one does.
        {"the stored user defaults",
         [] { return platform::paths::readFile(platform::paths::configDirectory() / "defaults.json").value_or("{}\n"); }},
        {"the system log", [] { return address(&platform::SystemLog::shared()); }},
        {"the current calendar",
         [] {
             auto calendar = platform::Calendar::current();
             return calendar.timeZoneID() + " " + std::to_string(calendar.firstWeekday()) + " " + calendar.localeID();
         }},
        {"the collation locale", [] { return platform::text::collationLocale(); }},
        {"the C locale", [] { return std::string(std::setlocale(LC_ALL, nullptr)); }},
        {"the current folder", [] { return std::filesystem::current_path().string(); }},
        {"the environment",
         [] {
             // Sorted, so that a variable removed and set again does not count as a change merely
             // because its place in environ moved.
             std::set<std::string> variables;
             for (char** entry = environ; *entry; ++entry) variables.insert(*entry);
             std::string text;
             for (const auto& v : variables) text += v + "\n";
             return text;
         }},
    };
    return settings;
}

// The lines of `a` that `b` lacks, for a setting read as many lines (the environment).
std::string linesMissingFrom(const std::string& a, const std::string& b) {
    // With a = "A=1\nB=2\n" and b = "A=1\nB=3\n" the result is "B=2"; swapping the arguments gives
    // "B=3".
    std::istringstream lines(a);
    std::set<std::string> others;
    std::istringstream otherLines(b);
    for (std::string line; std::getline(otherLines, line);) others.insert(line);
    std::string missing;
    for (std::string line; std::getline(lines, line);)
        if (!others.count(line)) missing += (missing.empty() ? "" : " ") + line;
    return missing;
}

class SettingsCheck final : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { before_ = readAll(); }
    // Runs after the fixture has gone, while the test can still fail.
    void OnTestEnd(const ::testing::TestInfo&) override {
        for (const auto& [name, after] : readAll()) {
            // A setting first registered during the test has no earlier reading and is compared
            // with empty text.
            const std::string& before = before_[name];
            if (after == before) continue;
            const bool lines = before.find('\n') != std::string::npos || after.find('\n') != std::string::npos;
            ADD_FAILURE() << "the test left " << name << " changed; a fixture must put back what it found\n  before: "
                          << (lines ? linesMissingFrom(before, after) : before)
                          << "\n  after:  " << (lines ? linesMissingFrom(after, before) : after);
        }
    }
    static std::map<std::string, std::string> readAll() {
        std::map<std::string, std::string> values;
        for (const auto& [name, read] : watched()) values[name] = read();
        return values;
    }
    std::map<std::string, std::string> before_;
};

} // namespace

// A name already in the table gets its reader replaced, built-in ones included.
void watchProcessSetting(std::string name, std::function<std::string()> read) { watched()[std::move(name)] = std::move(read); }

// GoogleTest takes ownership of the listener. Call this once, before the tests run: a second call
// would add another listener and report each change twice.
void checkProcessSettingsAroundEachTest() {
    ::testing::UnitTest::GetInstance()->listeners().Append(new SettingsCheck);
}

} // namespace orvane::testing
