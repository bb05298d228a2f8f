#include "platform/system/DesktopBackdrop.h"

#include "platform/dbus/Bus.h"
#include "platform/dbus/GioThread.h"
#include "platform/dbus/SettingLoans.h"
#include "platform/dbus/XfconfClient.h"
#include "platform/foundation/CurrentDesktop.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/SystemLog.h"
#include "platform/system/detail/BackdropTargets.h"
#include "platform/system/detail/DesktopWorker.h"
#include "platform/system/detail/PNGWriter.h"

#include <gio/gio.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>

namespace orvane::platform::system {

namespace fs = std::filesystem;
using dbus::SettingLoans;
using dbus::SettingValue;
using detail::BackdropFiles;
using detail::BackdropTarget;

namespace {

constexpr std::string_view picturePrefix = "forest-";

// Writes the picture under a temporary name, then renames it: the desktop never reads half a
// picture.
bool writePicture(const fs::path& file, int width, int height, std::uint32_t background, const std::vector<detail::PicturePart>& parts) {
    fs::path partial = file;
    partial += ".partial";
    bool written = detail::writePNG(partial, width, height, background, parts);
    std::error_code error;
    if (written) fs::rename(partial, file, error);
    if (!written || error) fs::remove(partial, error);
    return written && !error;
}

} // namespace

std::optional<DesktopBackdrop::Kind> DesktopBackdrop::kindFor(const std::vector<display::DesktopWindow>& others,
                                                              std::string_view currentDesktop) {
    bool opaque = false;
    for (const display::DesktopWindow& w : others) {
        if (w.className == "Xfdesktop") return Kind::xfdesktop;
        if (w.className == "Caja") return Kind::mate;
        if (w.className == "plasmashell") return Kind::plasma;
        if (w.className == "Nautilus") return Kind::gnome;
        opaque = opaque || !w.hasAlpha;
    }
    if (!opaque) return std::nullopt;
    return namesDesktop(currentDesktop, "GNOME") ? Kind::gnome : Kind::portal;
}

std::optional<DesktopBackdrop::Kind> DesktopBackdrop::kindFor(const Surroundings& surroundings) {
    if (auto kind = kindFor(surroundings.others, surroundings.currentDesktop)) return kind;
    if (surroundings.plasmaShellRuns || namesDesktop(surroundings.currentDesktop, "KDE")) return Kind::plasma;
    // A window of the program's own would be framed and raised over the user's windows.
    if (!surroundings.takesDesktopWindows) return Kind::portal;
    return std::nullopt;
}

// Everything that talks to the desktop, on a thread of its own. The GLib objects (the bus, the
// settings) are made there, on first use, so that they belong to its context.
struct DesktopBackdrop::Worker : detail::DesktopWorker<Worker> {
    Options options;

    // Only on the thread.
    std::unique_ptr<dbus::XfconfClient> xfconf;
    std::unique_ptr<dbus::GSettingsAccess> gsettings;
    std::map<Kind, std::unique_ptr<BackdropTarget>> targets;
    std::unique_ptr<BackdropTarget> plasma;  // reaches Plasma's keys whatever is shown
    unsigned serial = 0;
    guint plasmaShellWatch = 0;
    std::set<std::string> told;
    // Only on the run loop.
    std::function<void(std::vector<std::string>)> onUnusableLoans;

    Worker(Options o, RunLoop& l) : DesktopWorker(l, o.sessionBusAddress), options(std::move(o)) {}
    ~Worker() { releaseDesktop(); }

    // Lets go of the GLib objects, on the thread that made them.
    void releaseDesktop() {
        if (plasmaShellWatch) g_bus_unwatch_name(plasmaShellWatch);
        plasmaShellWatch = 0;
        targets.clear();
        plasma.reset();
        xfconf.reset();
        gsettings.reset();
        releaseBus();
    }

    SettingLoans loans() const { return SettingLoans(options.memoryFile); }

    dbus::XfconfClient& xfconfClient() {
        if (!xfconf) xfconf = std::make_unique<dbus::XfconfClient>(sessionBus());
        return *xfconf;
    }
    dbus::GSettingsAccess& settings() {
        if (!gsettings) gsettings = std::make_unique<dbus::GSettingsAccess>(options.gsettings);
        return *gsettings;
    }
    BackdropTarget& target(Kind kind) {
        auto& made = targets[kind];
        if (!made) {
            switch (kind) {
            case Kind::xfdesktop: made = detail::makeXfdesktopTarget(xfconfClient()); break;
            case Kind::mate: made = detail::makeMateTarget(settings()); break;
            case Kind::gnome: made = detail::makeGnomeTarget(settings()); break;
            case Kind::plasma: made = detail::makePlasmaTarget(sessionBus()); break;
            case Kind::portal: made = detail::makePortalTarget(sessionBus()); break;
            }
        }
        return *made;
    }

    // The setting a remembered key names, whichever desktop borrowed it.
    std::unique_ptr<dbus::DesktopSetting> setting(const std::string& key) {
        if (key.starts_with(detail::plasmaKeyPrefix)) return target(Kind::plasma).setting(key);
        return SettingLoans::settingFor(key, key.starts_with("xfconf:") ? &xfconfClient() : nullptr, &settings());
    }

    // A value the forest put there: one of its pictures, or the style it set.
    bool isOurs(const std::string& key, const std::optional<SettingValue>& value) const {
        if (!value) return false;
        if (auto fixed = detail::fixedValueFor(key)) return *value == *fixed;
        auto text = value->asString();
        auto path = text ? detail::pathOf(*text) : std::nullopt;
        return path && path->parent_path().lexically_normal() == options.imageFolder.lexically_normal() &&
               path->filename().string().starts_with(picturePrefix);
    }

    // A picture of the user's own in a setting that showed one of ours. One that still holds what
    // it held before is no choice: the run that borrowed it ended before it changed it.
    bool usersChoiceSince() {
        for (const auto& [key, held] : loans().remembered()) {
            if (detail::fixedValueFor(key)) continue;
            auto s = setting(key);
            if (!s) continue;
            auto now = s->read();
            if (now.ok && !isOurs(key, now.value) && now.value != held) return true;
        }
        return false;
    }

    // Says once in a run why a loan cannot be used (the loans log what they find the moment they
    // find it; this is for the refusals that follow).
    void tell(const std::string& sentence) {
        if (told.insert(sentence).second) SystemLog::shared().log(LogLevel::error, "Kestrune", "backdrop", sentence);
    }

    // Tells the run loop what of the remembered backdrop cannot be used, once per file or setting.
    void sayUnusable(const SettingLoans::Contents& held) {
        for (const auto& unusable : held.unusable) tell(unusable.sentence());
        answer([weak = weak_from_this(), sentences = held.sentences()] {
            if (auto self = weak.lock(); self && self->onUnusableLoans) self->onUnusableLoans(sentences);
        });
    }

    // The pictures of ours that settings covered by an unusable loan still show: they stay until
    // the user has decided what those settings hold. None known where the whole file is unusable.
    std::optional<std::set<fs::path>> picturesStillShown(const SettingLoans::Contents& held) {
        std::set<fs::path> shown;
        for (const auto& unusable : held.unusable) {
            if (unusable.key.empty()) return std::nullopt;
            auto s = setting(unusable.key);
            if (!s) continue;
            auto now = s->read();
            if (!now.ok) return std::nullopt;
            auto text = now.value ? now.value->asString() : std::nullopt;
            if (auto path = text ? detail::pathOf(*text) : std::nullopt; path && isOurs(unusable.key, now.value)) shown.insert(*path);
        }
        return shown;
    }

    // Gives back every setting remembered; the pictures go once nothing shows them.
    void giveBackAll() {
        SettingLoans memory = loans();
        for (const auto& [key, held] : memory.remembered()) {
            auto s = setting(key);
            if (!s) continue;
            std::string problem;
            memory.giveBack(key, *s, [&](const std::optional<SettingValue>& now) { return isOurs(key, now); }, &problem);
            if (!problem.empty()) tell(problem);
        }
        SettingLoans::Contents after = memory.contents();
        sayUnusable(after);
        if (!after.values.empty()) return;
        if (auto keep = picturesStillShown(after)) removePictures(*keep);
    }

    void removePictures(const std::set<fs::path>& keep) {
        std::error_code error;
        for (fs::directory_iterator it(options.imageFolder, error), end; !error && it != end; it.increment(error)) {
            const fs::path& path = it->path();
            if (path.filename().string().starts_with(picturePrefix) && !keep.contains(path)) fs::remove(path, error);
        }
    }

    std::optional<BackdropFiles> writePictures(const std::vector<BackdropImage>& images, const std::vector<display::Screen>& screens,
                                               bool spans) {
        if (paths::createDirectoriesDurably(options.imageFolder, 0700)) return std::nullopt;
        // A new name each time: the desktops take a changed name, not changed pixels, for a new picture.
        auto stamp = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
        std::string name = std::string(picturePrefix) + std::to_string(stamp) + "-" + std::to_string(++serial);
        BackdropFiles files;
        if (!spans) {
            for (const BackdropImage& image : images) {
                if (!image.pixels || image.pixels->size() < std::size_t(image.pixelWidth) * image.pixelHeight) return std::nullopt;
                fs::path file = options.imageFolder / (name + "-" + std::to_string(image.screen.displayNumber) + ".png");
                if (!writePicture(file, image.pixelWidth, image.pixelHeight, 0,
                                  {{0, 0, image.pixelWidth, image.pixelHeight, image.pixels->data()}}))
                    return std::nullopt;
                files.perMonitor[image.screen.displayNumber] = file;
            }
            return files;
        }
        files.whole = options.imageFolder / (name + ".png");
        return composeWhole(images, screens, files.whole) ? std::optional(files) : std::nullopt;
    }

    // One picture over all monitors, as they lie on the desktop; monitors without a picture of
    // their own stay dark.
    static bool composeWhole(const std::vector<BackdropImage>& images, const std::vector<display::Screen>& screens, const fs::path& file) {
        if (screens.empty()) return false;
        double left = screens[0].frame.x, right = screens[0].frame.maxX(), bottom = screens[0].frame.y, top = screens[0].frame.maxY();
        for (const auto& s : screens) {
            left = std::min(left, s.frame.x);
            right = std::max(right, s.frame.maxX());
            bottom = std::min(bottom, s.frame.y);
            top = std::max(top, s.frame.maxY());
        }
        // Pixels per point of the pictures (the same on every monitor the forest is drawn for).
        double scale = 1;
        if (!images.empty() && images[0].screen.frame.width > 0) scale = images[0].pixelWidth / images[0].screen.frame.width;
        int width = int(std::lround((right - left) * scale)), height = int(std::lround((top - bottom) * scale));
        if (width <= 0 || height <= 0) return false;
        std::vector<detail::PicturePart> parts;
        for (const BackdropImage& image : images) {
            if (!image.pixels || image.pixels->size() < std::size_t(image.pixelWidth) * image.pixelHeight) continue;
            parts.push_back({int(std::lround((image.screen.frame.x - left) * scale)), int(std::lround((top - image.screen.frame.maxY()) * scale)),
                             image.pixelWidth, image.pixelHeight, image.pixels->data()});
        }
        return writePicture(file, width, height, 0xff000000u, parts);
    }

    Outcome show(Kind kind, const std::vector<BackdropImage>& images, const std::vector<display::Screen>& screens) {
        BackdropTarget& t = target(kind);
        if (!t.isAvailable()) return Outcome::unavailable;
        if (usersChoiceSince()) {
            giveBackAll();
            return Outcome::usersOwnChoice;
        }
        SettingLoans memory = loans();
        SettingLoans::Contents held = memory.contents();
        sayUnusable(held);
        // Where what the settings held is not known at all, none of them is changed again.
        auto stillShown = picturesStillShown(held);
        if (!stillShown) return Outcome::failed;
        auto files = writePictures(images, screens, t.spansMonitors());
        if (!files) return Outcome::failed;
        std::set<fs::path> shown{files->whole};
        for (const auto& [number, file] : files->perMonitor) shown.insert(file);
        if (auto taken = t.showWithoutBorrowing(*files)) {
            removePictures(*taken ? shown : std::set<fs::path>{});
            return *taken ? Outcome::shown : Outcome::failed;
        }
        auto changes = t.changesFor(*files, screens);
        if (!changes) {
            removePictures({});
            return Outcome::failed;
        }
        bool all = true;
        for (const auto& change : *changes) {
            auto s = setting(change.key);
            std::string problem;
            all = s && memory.lend(change.key, *s, change.value, &problem) && all;
            if (!problem.empty()) tell(problem);
        }
        // The older pictures go once the desktop shows the new ones.
        shown.insert(stillShown->begin(), stillShown->end());
        removePictures(shown);
        return all ? Outcome::shown : Outcome::failed;
    }

};

DesktopBackdrop::DesktopBackdrop() : DesktopBackdrop(Options{}) {}

DesktopBackdrop::DesktopBackdrop(Options options) {
    if (options.imageFolder.empty()) options.imageFolder = paths::cacheDirectory() / "Backdrop";
    if (options.memoryFile.empty()) options.memoryFile = SettingLoans::savedSettingsFolder() / memoryFileName;
    RunLoop& loop = options.loop ? *options.loop : RunLoop::main();
    worker_ = std::make_shared<Worker>(std::move(options), loop);
}

DesktopBackdrop::~DesktopBackdrop() {
    if (!thread_) return;
    // Ending the thread runs what is queued first, a putting back included.
    thread_->invoke([worker = worker_] { worker->releaseDesktop(); });
    thread_.reset();
}

void DesktopBackdrop::run(std::function<void(Worker&)> task) {
    // Made on first use: most desktops never need it.
    if (!thread_) {
        thread_ = std::make_unique<dbus::GioThread>();
        worker_->thread = thread_.get();
    }
    worker_->run(std::move(task));
}

const fs::path& DesktopBackdrop::imageFolder() const { return worker_->options.imageFolder; }

void DesktopBackdrop::setOnUnusableLoans(std::function<void(std::vector<std::string>)> report) {
    worker_->onUnusableLoans = std::move(report);
}

void DesktopBackdrop::show(Kind kind, std::vector<BackdropImage> images, std::vector<display::Screen> screens,
                           std::function<void(Outcome)> done) {
    run([kind, images = std::move(images), screens = std::move(screens), done = std::move(done)](Worker& w) {
        Outcome outcome = w.show(kind, images, screens);
        if (done) w.answer([done, outcome] { done(outcome); });
    });
}

void DesktopBackdrop::checkUsersChoice(std::function<void(bool)> done) {
    run([done = std::move(done)](Worker& w) {
        bool chosen = w.usersChoiceSince();
        if (chosen) w.giveBackAll();
        if (done) w.answer([done, chosen] { done(chosen); });
    });
}

void DesktopBackdrop::putBack(std::function<void()> done) {
    // Nothing borrowed, by this run or an earlier one: nothing to ask the desktop. Anything at the
    // path (a link to nothing too) is looked at: it may be damaged.
    std::error_code error;
    if (!thread_ && !fs::exists(fs::symlink_status(worker_->options.memoryFile, error))) {
        if (done) worker_->answer(std::move(done));
        return;
    }
    run([done = std::move(done)](Worker& w) {
        w.giveBackAll();
        if (done) w.answer(done);
    });
}

void DesktopBackdrop::watchPlasmaShell(std::function<void(bool)> onChange) {
    run([onChange = std::move(onChange)](Worker& w) {
        GDBusConnection* bus = w.sessionBus();
        if (!bus) {
            w.answer([onChange] { onChange(false); });
            return;
        }
        if (w.plasmaShellWatch) g_bus_unwatch_name(w.plasmaShellWatch);
        struct Watch {
            std::weak_ptr<Worker> worker;
            std::function<void(bool)> onChange;
            void tell(bool runs) {
                if (auto self = worker.lock()) self->answer([onChange = onChange, runs] { onChange(runs); });
            }
        };
        w.plasmaShellWatch = g_bus_watch_name_on_connection(
            bus, "org.kde.plasmashell", G_BUS_NAME_WATCHER_FLAGS_NONE,
            [](GDBusConnection*, const gchar*, const gchar*, gpointer data) { static_cast<Watch*>(data)->tell(true); },
            [](GDBusConnection*, const gchar*, gpointer data) { static_cast<Watch*>(data)->tell(false); },
            new Watch{w.weak_from_this(), onChange}, [](gpointer data) { delete static_cast<Watch*>(data); });
    });
}

void DesktopBackdrop::askOutputScales(std::function<void(std::vector<OutputScale>)> done) {
    run([done = std::move(done)](Worker& w) {
        std::vector<OutputScale> scales;
        for (const auto& output : detail::kwinOutputs(w.sessionBus())) scales.push_back({output.frame, output.scale});
        w.answer([done, scales = std::move(scales)] { done(scales); });
    });
}

bool DesktopBackdrop::waitUntilDone(double seconds) { return worker_->waitUntilDone(seconds); }

} // namespace orvane::platform::system
