/*
 * Runs Orca as a child process and turns its growing debug log into lists a test can query. The
 * constructor builds a private home and environment, spawns Orca through an embedded Python
 * launcher, then polls the log until the start-up words appear or a reason for failure is
 * recorded. Every query goes through `read()`, which takes in only what was appended since the
 * last call, so results are as fresh as the log and nothing runs in the background. `spoken_` only
 * grows, which keeps a mark taken from its size valid for the object's life.
 */
#include "support/OrcaScreenReader.h"

#include "support/AccessibilityBus.h"
#include "support/ChildProcess.h"

#include <X11/Xlib.h>

#include <chrono>
#include <fstream>
#include <sys/stat.h>

namespace orvane::testing {

namespace {

constexpr const char* orca = "/usr/bin/orca";
constexpr const char* python = "/usr/bin/python3";

// Starts Orca's own launcher with four changes for a test: it runs beside any other Orca of the
// machine (it refuses to when it finds a process named "orca", and it names itself so), its debug
// log is written line by line (read while it runs, and whole however it ends), it uses no speech
// server (it still logs what it would have said), and it waits for answers as long as the tests do.
constexpr const char* launcher = R"py(
import builtins, runpy, sys
main = runpy.run_path(sys.argv.pop(1), run_name='orca_under_test')['main']
launch = main.__globals__
launch['otherOrcas'] = lambda: []
launch['setProcessName'] = lambda name: True
launch['open'] = lambda name, mode='r', *rest, **named: builtins.open(name, mode, 1, *rest, **named) if 'w' in mode else builtins.open(name, mode, *rest, **named)
# The program under test runs sanitized on a shared machine, where a redraw can keep it from
# answering for a second: past the client library's patience (0.8 s), Orca takes it for hung and
# reads nothing of it again. Its patience here is that of the tests.
import gi
gi.require_version('Atspi', '2.0')
from gi.repository import Atspi
Atspi.set_timeout(15000, 15000)
from orca import settings
settings.speechServerFactory = None
settings.speechFactoryModules = []
sys.exit(main())
)py";

// What one "SPEECH OUTPUT: 'words'{voice}" line says.
std::string utterance(const std::string& line, std::size_t at) {
    // `at` lies just past the opening quote. For `a '{'established': False}` the cut at the brace
    // leaves `a '`, and dropping the quote leaves `a `, the key echo with its own space.
    std::string rest = line.substr(at);
    // The voice follows the words: "{'established': False}", maybe after " voice=name".
    if (auto voice = rest.rfind('{'); voice != std::string::npos) rest.erase(voice);
    // Keeps the closing quote, so that both forms of the line end alike for the last step: `Plant'
    // voice=name ` becomes `Plant'`, then `Plant`.
    if (auto named = rest.rfind("' voice="); named != std::string::npos) rest.erase(named + 1);
    while (!rest.empty() && rest.back() == ' ') rest.pop_back();
    // Comes after the trimming of spaces: spaces outside the quote go, while those inside it
    // belong to the words and stay.
    if (!rest.empty() && rest.back() == '\'') rest.pop_back();
    return rest;
}

} // namespace

// Blocks until Orca has spoken or failed, for about a minute at most. Each way out but success
// must set `whyUnavailable_`, since `isRunning()` tests nothing else.
OrcaScreenReader::OrcaScreenReader(const std::string& displayName, const AccessibilityBus& bus) : displayName_(displayName) {
    if (!std::filesystem::exists(orca) || !std::filesystem::exists(python)) {
        whyUnavailable_ = "Orca is not installed (Debian's orca package)";
        return;
    }
    if (displayName.empty() || bus.address().empty()) {
        whyUnavailable_ = "Orca needs an X display and an accessibility bus";
        return;
    }
    std::filesystem::path runtime = home_ / "runtime";
    std::filesystem::create_directories(runtime);
    ::chmod(runtime.c_str(), 0700);
    std::filesystem::create_directories(home_ / "settings");
    debugLog_ = newLogFile("orca-debug");
    std::vector<std::string> variables;
    // The inherited variables filtered out below would undo this setup: LC_ALL and LANGUAGE take
    // precedence over LANG, and translated speech would never match the English words awaited
    // further down.
    for (auto& v : environmentWith({{"HOME", home_.path()},
                                    {"XDG_RUNTIME_DIR", runtime},
                                    {"XDG_CONFIG_HOME", home_ / "config"},
                                    {"XDG_CACHE_HOME", home_ / "cache"},
                                    {"XDG_DATA_HOME", home_ / "data"},
                                    {"GSETTINGS_BACKEND", "memory"},
                                    {"GIO_USE_VFS", "local"},
                                    {"NO_AT_BRIDGE", "1"},
                                    {"LANG", "C.UTF-8"},
                                    {"DISPLAY", displayName},
                                    {"DBUS_SESSION_BUS_ADDRESS", bus.sessionAddress()},
                                    {"AT_SPI_BUS_ADDRESS", bus.address()}}))
        if (!v.starts_with("WAYLAND_DISPLAY=") && !v.starts_with("LANGUAGE=") && !v.starts_with("LC_ALL=") &&
            !v.starts_with("DBUS_SYSTEM_BUS_ADDRESS="))
            variables.push_back(v);
    // With `-c`, Orca's path arrives as `sys.argv[1]`; the launcher pops it, so Orca's own `main`
    // sees just the options after it.
    pid_ = spawnProcess({python, "-c", launcher, orca, "--user-prefs", (home_ / "settings").string(), "--disable", "braille",
                         "--debug-file", debugLog_.string()},
                        std::move(variables), {.output = newLogFile("orca")});
    if (pid_ <= 0) {
        whyUnavailable_ = "Orca cannot start";
        return;
    }
    // Up once it said so: its listeners are on the bus by then.
    auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!said("Screen reader on")) {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            // `waitpid` has reaped the child, so its id may pass to another process; forgetting it
            // keeps the destructor from signalling that one.
            pid_ = -1;
            whyUnavailable_ = "Orca ended as it started; its log: " + debugLog_.string();
            return;
        }
        if (std::chrono::steady_clock::now() > limit) {
            // `pid_` stays set here, as the process still exists and the destructor has to end it.
            whyUnavailable_ = "Orca did not come up within a minute; its log: " + debugLog_.string();
            return;
        }
        ::poll(nullptr, 0, 20);
    }
}

OrcaScreenReader::~OrcaScreenReader() { stopProcess(pid_, SIGTERM, std::chrono::seconds(2)); }

void OrcaScreenReader::read() {
    // No log is named when the constructor gave up early, so queries on an Orca that is
    // unavailable answer with nothing spoken and no keys.
    if (debugLog_.empty()) return;
    std::ifstream in(debugLog_, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(readTo_));
    std::string chunk((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    readTo_ += chunk.size();
    // A read may end in the middle of a line. The piece waits here and is joined with the next
    // chunk, so a line is examined once, when its newline has come.
    partial_ += chunk;
    std::size_t start = 0;
    for (std::size_t end; (end = partial_.find('\n', start)) != std::string::npos; start = end + 1) {
        std::string line = partial_.substr(start, end - start);
        static const std::string speech = "SPEECH OUTPUT: '", key = "KEYBOARD_EVENT:  type=ATSPI_KEY_PRESSED_EVENT";
        if (auto at = line.find(speech); at != std::string::npos) spoken_.push_back(utterance(line, at + speech.size()));
        else if (line.find(key) != std::string::npos) ++keyPresses_;
    }
    // `start` is just past the last newline found, or 0 if there was none, in which case the whole
    // piece is kept.
    partial_.erase(0, start);
}

std::vector<std::string> OrcaScreenReader::spoken() {
    read();
    return spoken_;
}

std::vector<std::string> OrcaScreenReader::spokenSince(std::size_t mark) {
    read();
    // Also guards the iterator below against a mark past the end. With five utterances, mark 3
    // gives the last two and mark 5 gives none.
    if (mark >= spoken_.size()) return {};
    return {spoken_.begin() + static_cast<std::ptrdiff_t>(mark), spoken_.end()};
}

// Looks within one utterance at a time and minds case: words that Orca splits over two utterances
// are not found.
bool OrcaScreenReader::said(const std::string& words, std::size_t mark) {
    for (const auto& line : spokenSince(mark))
        if (line.find(words) != std::string::npos) return true;
    return false;
}

std::uint32_t OrcaScreenReader::keycodeOf(std::uint32_t keysym) {
    Display* display = XOpenDisplay(displayName_.c_str());
    // So 0 means either that the display could not be opened or that it has no key for the keysym.
    if (!display) return 0;
    std::uint32_t code = XKeysymToKeycode(display, keysym);
    XCloseDisplay(display);
    return code;
}

int OrcaScreenReader::keyPressesHeard() {
    read();
    return keyPresses_;
}

std::string OrcaScreenReader::transcript(std::size_t mark) {
    std::string all;
    for (const auto& line : spokenSince(mark)) all += "  \"" + line + "\"\n";
    return all.empty() ? "  (nothing)\n" : all;
}

} // namespace orvane::testing
