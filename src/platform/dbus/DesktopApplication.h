#pragma once

// An installed desktop program, found by its desktop entry or by its executable, and started the
// way the desktop starts it.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace orvane::platform::dbus {

struct DesktopApplication {
    std::filesystem::path desktopEntry;   // empty when only the executable was found
    std::filesystem::path executable;     // empty when the desktop entry was found

    bool operator==(const DesktopApplication&) const = default;

    // Where desktop entries live: $XDG_DATA_HOME (default ~/.local/share), then each folder of
    // $XDG_DATA_DIRS (default /usr/local/share:/usr/share); relative entries are ignored.
    static std::vector<std::filesystem::path> dataFolders();
    // The folders of $PATH, in order.
    static std::vector<std::filesystem::path> executableFolders();

    // The first of `desktopIDs` in "applications" of the first data folder that has one, else the
    // first executable file named `executableName` in the executable folders; none when neither
    // exists.
    static std::optional<DesktopApplication> find(const std::vector<std::string>& desktopIDs,
                                                  const std::string& executableName,
                                                  const std::vector<std::filesystem::path>& dataFolders,
                                                  const std::vector<std::filesystem::path>& executableFolders);

    // Starts the program and returns at once; nothing waits for it or stops it later. A desktop
    // entry is launched through GIO, which splits its Exec line into arguments itself (no shell);
    // an executable runs in a session of its own with no input and its output discarded. False
    // when it could not be started. May block briefly: call it on a GioThread.
    bool launch() const;
};

} // namespace orvane::platform::dbus
