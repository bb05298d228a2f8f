// orvane-shortcuts: lists and runs the user's shortcuts for ORVANE, and takes in shortcut
// documents.
//   orvane-shortcuts list
//   orvane-shortcuts run NAME [--input-path FILE]
//   orvane-shortcuts add FILE
//   orvane-shortcuts focus-available   (status 0 where the desktop offers a way to switch Do Not
//                                       Disturb, 1 where it offers none)

#include "platform/foundation/Paths.h"
#include "platform/shortcuts/DoNotDisturb.h"
#include "platform/shortcuts/ShortcutFolder.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

using namespace orvane::platform;
using namespace orvane::platform::shortcuts;

namespace {

constexpr int usageStatus = 2;

// A message on standard error. Names and paths in it come from elsewhere, so their control
// characters are shown escaped rather than handed to the terminal.
int complain(const std::string& message, int status) {
    std::fprintf(stderr, "orvane-shortcuts: %s\n", printable(message).c_str());
    return status;
}

int usage() {
    std::fputs("usage: orvane-shortcuts list\n"
               "       orvane-shortcuts run NAME [--input-path FILE]\n"
               "       orvane-shortcuts add FILE\n"
               "       orvane-shortcuts focus-available\n",
               stderr);
    return usageStatus;
}

int list() {
    for (const auto& shortcut : listShortcuts(shortcutsDirectory())) std::printf("%s\n", shortcut.name.c_str());
    return std::fflush(stdout) == 0 ? 0 : 1;
}

// Replaces this process with the shortcut, so that a time limit's signals reach the shortcut
// itself and nothing of ours is left running. It gets argv (never a shell), the shortcuts folder
// as its working folder, and the input file as its standard input.
int execute(const Shortcut& shortcut, const std::optional<std::string>& inputPath) {
    if (inputPath) {
        int input = ::open(inputPath->c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (input < 0 || ::dup2(input, STDIN_FILENO) < 0) return complain(*inputPath + ": " + std::strerror(errno), 1);
        ::close(input);
    }
    if (::chdir(shortcut.path.parent_path().c_str()) != 0)
        return complain(shortcut.path.parent_path().string() + ": " + std::strerror(errno), 1);
    std::vector<char*> argv{const_cast<char*>(shortcut.name.c_str()), nullptr};
    ::execv(shortcut.path.c_str(), argv.data());
    return complain(shortcut.path.string() + ": " + std::strerror(errno), 1);
}

int switchFocus(const std::optional<std::string>& inputPath) {
    std::optional<std::string> input = inputPath ? readSmallFile(*inputPath, 16) : std::nullopt;
    if (input != "on" && input != "off") {
        std::fputs("orvane-shortcuts: the Do Not Disturb action needs the input \"on\" or \"off\"\n", stderr);
        return 1;
    }
    std::vector<std::string> problems;
    switch (switchDoNotDisturb(*input == "on", paths::executablePath().string(), &problems)) {
    case SwitchOutcome::switched:
        return 0;
    case SwitchOutcome::unavailable:
        std::fputs("orvane-shortcuts: this desktop offers no way to switch Do Not Disturb\n", stderr);
        return 1;
    case SwitchOutcome::failed:
        break;
    }
    // Sentences the program shows the user as they stand, in its Do Not Disturb card.
    if (!problems.empty()) {
        for (const auto& problem : problems) complain(problem, 0);
        return explainedFailureStatus;
    }
    std::fputs("orvane-shortcuts: Do Not Disturb could not be switched\n", stderr);
    return 1;
}

int run(const std::vector<std::string_view>& arguments) {
    if (arguments.size() != 2 && !(arguments.size() == 4 && arguments[2] == "--input-path")) return usage();
    std::string name(arguments[1]);
    if (isRefusedName(name)) return complain("\"" + name + "\" cannot be a shortcut's name", usageStatus);
    std::optional<std::string> inputPath;
    if (arguments.size() == 4) inputPath = std::string(arguments[3]);
    auto shortcut = findShortcut(shortcutsDirectory(), name);
    if (!shortcut) return complain("no shortcut named \"" + name + "\"", 1);
    if (shortcut->kind == Shortcut::Kind::executable) return execute(*shortcut, inputPath);
    return switchFocus(inputPath);
}

int add(const std::vector<std::string_view>& arguments) {
    if (arguments.size() != 2) return usage();
    std::string error;
    if (!addShortcutDocument(std::string(arguments[1]), shortcutsDirectory(), &error)) return complain(error, 1);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string_view> arguments(argv + 1, argv + argc);
    if (arguments.empty()) return usage();
    std::string_view command = arguments.front();
    if (command == "list" && arguments.size() == 1) return list();
    if (command == "run") return run(arguments);
    if (command == "add") return add(arguments);
    if (command == focusAvailableCommand && arguments.size() == 1) return isDoNotDisturbAvailable() ? 0 : 1;
    if (command == holderCommand && arguments.size() == 1) return runInhibitionHolder();
    return usage();
}
