#include "app/InstanceAlerts.h"

namespace orvane {

namespace {

// Two spellings of one folder ("/home/a" and "/home/a/") are the same folder.
bool sameFolder(const std::filesystem::path& a, const std::filesystem::path& b) {
    return (a / "").lexically_normal() == (b / "").lexically_normal();
}

} // namespace

ModalAlert otherCopyRunningAlert(const std::optional<platform::system::SingleInstanceLock::Holder>& holder, const ThisCopy& self) {
    bool otherDownload = holder && !holder->executable.empty() && !self.executable.empty() &&
                         !sameFolder(holder->executable, self.executable);
    bool otherHome = holder && !holder->home.empty() && !self.home.empty() && !sameFolder(holder->home, self.home);
    std::string informative = otherDownload ? "ORVANE from a different download is already open" : "ORVANE is already open";
    // The lock lies with the store: whoever holds it works on this very forest, so neither copy
    // keeps a forest of its own.
    if (otherHome)
        informative += " for the home folder " + holder->home.string() + ", which keeps its forest in the same data folder as this one (" +
                       self.dataFolder.string() + "). Quit it there from its tray icon, then open this copy again.";
    else if (otherDownload)
        informative += ". Quit it from its tray icon, then open this copy again. Both copies keep the same forest.";
    else
        informative += ". Quit it from its tray icon, then open this copy again.";
    return {ModalAlert::Style::warning, "Another copy of ORVANE is running.", informative, {"Quit"}};
}

ModalAlert unavailableLockAlert(const std::string& problems) {
    return {ModalAlert::Style::warning, "ORVANE cannot make sure that only one copy of it runs.",
            "It keeps a lock beside your local data so that only one copy opens it, and that lock cannot be held there:\n\n" +
                problems + "\n\nThis copy quits without opening your data.",
            {"Quit"}};
}

} // namespace orvane
