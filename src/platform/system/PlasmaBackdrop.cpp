// Plasma's backdrop: each desktop containment's wallpaper, read and written through the shell's
// scripting interface (org.kde.PlasmaShell evaluateScript), which answers with what the script
// prints. Containments are matched to monitors by their screen's geometry.

#include "platform/foundation/Json.h"
#include "platform/system/detail/BackdropTargets.h"

#include <gio/gio.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <sstream>

namespace orvane::platform::system::detail {

using dbus::SettingValue;

namespace {

// Serves both as the name whose owner isAvailable looks up and as the destination of
// evaluateScript, so the two ask about the same service.
constexpr const char* plasmaName = "org.kde.plasmashell";
constexpr const char* plasmaPath = "/PlasmaShell";
constexpr const char* plasmaInterface = "org.kde.PlasmaShell";
// In milliseconds and per call. The calls are synchronous, so a shell that hangs can hold the
// calling thread for the full ten seconds.
constexpr int plasmaTimeoutMs = 10000;
// The scripts below spell this name out again in their config group, so a change here has to be
// made there too.
constexpr const char* imagePlugin = "org.kde.image";

// A text as a script's string literal: JSON's escaping, every character beyond ASCII escaped too,
// so that nothing a setting holds can end the literal or read as a line break.
std::string literal(const std::string& text) { return Json(text).dump(-1, ' ', true); }

// One entry of the JSON that the containments script prints. The rectangle is that of the screen
// the containment is on, in Plasma's own coordinates with y down.
struct Containment {
    long long id = 0;
    double x = 0, y = 0, width = 0, height = 0;
    std::string plugin;
    // None when the script reported null, which PlasmaSetting::read passes on as a setting without
    // a value, not as a failure.
    std::optional<std::string> image;
};

// Borrows the connection without taking a reference, so the bus must outlive it. A null bus is
// accepted: each method then reports failure instead of making a call.
class PlasmaShell {
public:
    explicit PlasmaShell(GDBusConnection* bus) : bus_(bus) {}

    bool isAvailable() const {
        if (!bus_) return false;
        // The bus daemon is asked, not Plasma itself: NameHasOwner only looks the name up, while a
        // message sent to the shell could make the bus start it.
        GVariant* reply = g_dbus_connection_call_sync(bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                                      "NameHasOwner", g_variant_new("(s)", plasmaName), G_VARIANT_TYPE("(b)"),
                                                      G_DBUS_CALL_FLAGS_NONE, plasmaTimeoutMs, nullptr, nullptr);
        if (!reply) return false;
        gboolean owned = FALSE;
        g_variant_get(reply, "(b)", &owned);
        g_variant_unref(reply);
        return owned;
    }

    // What the script printed, or none when the shell refused or did not answer.
    std::optional<std::string> evaluate(const std::string& script) const { return evaluatePlasmaScript(bus_, script); }

    // The desktop containments that are on a screen, or none when the shell did not answer.
    std::optional<std::vector<Containment>> containments() const {
        // readConfig reads from whatever group is current, so the group is set first. The image is
        // therefore the one stored for org.kde.image even while another plugin draws the
        // wallpaper, and the plugin is reported beside it.
        auto output = evaluate(R"(var found = [];
var all = desktops();
for (var i = 0; i < all.length; ++i) {
    var d = all[i];
    if (d.screen < 0) continue;
    var g = screenGeometry(d.screen);
    d.currentConfigGroup = ["Wallpaper", "org.kde.image", "General"];
    var image = d.readConfig("Image");
    found.push({id: d.id, x: g.x, y: g.y, width: g.width, height: g.height, plugin: d.wallpaperPlugin,
                image: image === undefined || image === null ? null : String(image)});
}
print(JSON.stringify(found));
)");
        if (!output) return std::nullopt;
        std::vector<Containment> found;
        // A missing or wrongly typed field throws, and the whole list is then given up. Leaving
        // out only the bad entry could move the top left corner that changesFor computes from the
        // list, and pictures would be matched to the wrong monitors.
        try {
            // The shell may end what it prints with a line break.
            Json list = json::parse(*output);
            if (!list.is_array()) return std::nullopt;
            for (const Json& entry : list) {
                Containment c;
                c.id = entry.at("id").get<long long>();
                c.x = entry.at("x").get<double>();
                c.y = entry.at("y").get<double>();
                c.width = entry.at("width").get<double>();
                c.height = entry.at("height").get<double>();
                c.plugin = entry.at("plugin").get<std::string>();
                // The only field that may be absent or null without failing the list.
                if (entry.contains("image") && entry.at("image").is_string()) c.image = entry.at("image").get<std::string>();
                found.push_back(std::move(c));
            }
        } catch (const std::exception&) {
            return std::nullopt;
        }
        return found;
    }

    // Treats every field other than "plugin" as the image, which holds because parseKey lets only
    // those two names through. Without a value the plugin falls back to imagePlugin: id 12 then
    // gets d.wallpaperPlugin = "org.kde.image";.
    bool write(long long id, const std::string& field, const std::optional<std::string>& value) const {
        std::string statement = field == "plugin"
                                    ? "d.wallpaperPlugin = " + literal(value.value_or(imagePlugin)) + ";"
                                    : "d.currentConfigGroup = [\"Wallpaper\", \"org.kde.image\", \"General\"];\n"
                                      "    d.writeConfig(\"Image\", " + literal(value.value_or("")) + ");";
        // When no containment has this id the script's body is skipped and nothing is printed. The
        // word is printed after the assignment, so a script that stops on an error does not print
        // it either.
        auto output = evaluate("var d = desktopById(" + std::to_string(id) + ");\nif (d) {\n    " + statement +
                               "\n    print(\"done\");\n}\n");
        // Searched for, not compared, because the shell may add a line break to what was printed.
        return output && output->find("done") != std::string::npos;
    }

private:
    GDBusConnection* bus_;
};

// A key "plasma:<containment>:<field>", field "plugin" or "Image".
bool parseKey(const std::string& key, long long* id, std::string* field) {
    // "plasma:12:Image" loses its prefix, the colon is then found at 2, and the result is id 12
    // and field "Image". The id is set only on success, but the field may already be overwritten
    // when false is returned.
    std::string_view rest = key;
    if (!rest.starts_with(plasmaKeyPrefix)) return false;
    rest.remove_prefix(std::string_view(plasmaKeyPrefix).size());
    auto colon = rest.find(':');
    if (colon == std::string_view::npos || colon == 0) return false;
    std::string number(rest.substr(0, colon));
    *field = std::string(rest.substr(colon + 1));
    if (*field != "plugin" && *field != "Image") return false;
    // Both checks come before stoll, which would otherwise throw: only digits remain, so no sign
    // either, and 15 of them fit in a long long.
    if (number.find_first_not_of("0123456789") != std::string::npos || number.size() > 15) return false;
    *id = std::stoll(number);
    return true;
}

// One field of one containment, found again by id at each use, so it does not depend on the order
// in which Plasma lists its desktops.
class PlasmaSetting final : public dbus::DesktopSetting {
public:
    PlasmaSetting(const PlasmaShell& shell, long long id, std::string field) : shell_(shell), id_(id), field_(std::move(field)) {}
    Reading read() override {
        // Runs the full listing script even for a single field, so reading several settings costs
        // one blocking call each.
        auto all = shell_.containments();
        if (!all) return {};
        for (const Containment& c : *all) {
            if (c.id != id_) continue;
            std::optional<std::string> text = field_ == "plugin" ? std::optional<std::string>(c.plugin) : c.image;
            // The containment exists but stores no image. This is a successful read with no value,
            // kept apart from the bare Reading returned when the shell did not answer.
            if (!text) return {.ok = true, .value = std::nullopt};
            auto value = SettingValue::string(*text);
            return value ? Reading{.ok = true, .value = *value} : Reading{};
        }
        // A containment gone (its activity removed): nothing to read or put back.
        return {};
    }
    bool write(const std::optional<SettingValue>& value) override {
        std::optional<std::string> text;
        if (value) {
            text = value->asString();
            // A value that is not text is refused before any script is sent.
            if (!text) return false;
        }
        return shell_.write(id_, field_, text);
    }

private:
    // Refers to the shell inside the PlasmaTarget that made this setting, so the setting must not
    // be used after that target is destroyed.
    const PlasmaShell& shell_;
    long long id_;
    std::string field_;
};

// Monitors and Plasma's screens in one frame: both arrangements moved so that their top left
// corner is at the origin, y down (ours are kept y up).
display::Rect topLeftFrame(const display::Rect& frame, double top) { return {frame.x, top - frame.maxY(), frame.width, frame.height}; }

// changesFor names each change by a key, and setting turns such a key back into an object that
// reads or writes that field. The key format built in the one must stay the format parseKey
// accepts in the other.
class PlasmaTarget final : public BackdropTarget {
public:
    explicit PlasmaTarget(GDBusConnection* bus) : shell_(bus) {}
    bool isAvailable() override { return shell_.isAvailable(); }
    bool spansMonitors() const override { return false; }

    std::optional<std::vector<Change>> changesFor(const BackdropFiles& files, const std::vector<display::Screen>& screens) override {
        auto all = shell_.containments();
        // Without screens the corner searched for below would stay at infinity, so this counts as
        // a failure and not as an empty list of changes.
        if (!all || screens.empty()) return std::nullopt;
        double top = -std::numeric_limits<double>::infinity(), left = std::numeric_limits<double>::infinity();
        for (const auto& s : screens) {
            top = std::max(top, s.frame.maxY());
            left = std::min(left, s.frame.x);
        }
        // Plasma's y grows downwards, so its top edge is the smallest y, where ours is the largest
        // maxY. With no containments these stay infinite, but the matching loop then never uses
        // them.
        double plasmaTop = std::numeric_limits<double>::infinity(), plasmaLeft = std::numeric_limits<double>::infinity();
        for (const Containment& c : *all) {
            plasmaTop = std::min(plasmaTop, c.y);
            plasmaLeft = std::min(plasmaLeft, c.x);
        }
        std::vector<Change> changes;
        for (const display::Screen& screen : screens) {
            auto file = files.perMonitor.find(screen.displayNumber);
            // A monitor without a picture of its own keeps the backdrop it has.
            if (file == files.perMonitor.end()) continue;
            // With a 1920x1080 and a 1280x720 monitor both standing at y 0, top is 1080: the first
            // lands at y 0 and the second at 1080 - 720 = 360.
            display::Rect ours = topLeftFrame(screen.frame, top);
            auto image = SettingValue::string(fileURI(file->second));
            if (!image) return std::nullopt;
            for (const Containment& c : *all) {
                // The left edge is subtracted here, while topLeftFrame has already taken off the
                // top. Differences under one unit count as equal, so 1706.67 still matches a
                // screen that Plasma reports as 1707.
                bool same = std::abs(c.x - plasmaLeft - (ours.x - left)) < 1 && std::abs(c.y - plasmaTop - ours.y) < 1 &&
                            std::abs(c.width - ours.width) < 1 && std::abs(c.height - ours.height) < 1;
                // The loop goes on after a match, so several containments with the same geometry
                // all receive the picture.
                if (!same) continue;
                std::string prefix = std::string(plasmaKeyPrefix) + std::to_string(c.id) + ":";
                changes.push_back({prefix + "plugin", *SettingValue::string(imagePlugin)});
                changes.push_back({prefix + "Image", *image});
            }
        }
        return changes;
    }

    std::unique_ptr<dbus::DesktopSetting> setting(const std::string& key) override {
        long long id = 0;
        std::string field;
        // A key of another form gives null without the shell being asked.
        if (!parseKey(key, &id, &field)) return nullptr;
        return std::make_unique<PlasmaSetting>(shell_, id, field);
    }

private:
    PlasmaShell shell_;
};

} // namespace

std::optional<std::string> evaluatePlasmaScript(GDBusConnection* bus, const std::string& script) {
    if (!bus) return std::nullopt;
    // No error is collected, so a refusal, a timeout and an absent shell all look the same to the
    // caller.
    GVariant* reply = g_dbus_connection_call_sync(bus, plasmaName, plasmaPath, plasmaInterface, "evaluateScript",
                                                  g_variant_new("(s)", script.c_str()), G_VARIANT_TYPE("(s)"),
                                                  G_DBUS_CALL_FLAGS_NONE, plasmaTimeoutMs, nullptr, nullptr);
    if (!reply) return std::nullopt;
    const gchar* output = nullptr;
    g_variant_get(reply, "(&s)", &output);
    // "&s" lends a pointer into the reply, so the text is copied before the reply is released.
    std::string out = output;
    g_variant_unref(reply);
    return out;
}

std::unique_ptr<BackdropTarget> makePlasmaTarget(GDBusConnection* bus) { return std::make_unique<PlasmaTarget>(bus); }

std::vector<KWinOutput> kwinOutputs(GDBusConnection* bus) {
    if (!bus) return {};
    GVariant* reply = g_dbus_connection_call_sync(bus, "org.kde.KWin", "/KWin", "org.kde.KWin", "supportInformation", nullptr,
                                                  G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NONE, plasmaTimeoutMs, nullptr, nullptr);
    if (!reply) return {};
    const gchar* text = nullptr;
    g_variant_get(reply, "(&s)", &text);
    // The stream keeps its own copy of the text, which lets the reply go before the lines are
    // read.
    std::istringstream lines(text ? text : "");
    g_variant_unref(reply);
    // Each screen's block: "Screen 0:", then "Geometry: 0,0,1920x1080" and "Scale: 2" among its lines.
    std::vector<KWinOutput> outputs;
    std::optional<KWinOutput> current;
    bool hasFrame = false;
    // Closes the block being read and keeps it only if it had a readable geometry and positive
    // sizes and scale. Calling it with no block open does no harm.
    auto finish = [&] {
        if (current && hasFrame && current->scale > 0 && current->frame.width > 0 && current->frame.height > 0) outputs.push_back(*current);
        current.reset();
        hasFrame = false;
    };
    for (std::string line; std::getline(lines, line);) {
        // Nothing but digits may stand between the seven characters of "Screen " and the closing
        // colon: in "Screen 0:" the first other character is at 8, the last position.
        if (line.starts_with("Screen ") && line.ends_with(":") && line.find_first_not_of("0123456789", 7) == line.size() - 1) {
            finish();
            current = KWinOutput{};
        } else if (current && line.starts_with("Geometry: ")) {
            double x = 0, y = 0, width = 0, height = 0;
            // Skips the ten characters of "Geometry: ". Unless all four numbers are read the block
            // has no frame, and finish discards it.
            hasFrame = std::sscanf(line.c_str() + 10, "%lf,%lf,%lfx%lf", &x, &y, &width, &height) == 4;
            current->frame = {x, y, width, height};
        } else if (current && line.starts_with("Scale: ")) {
            double scale = 0;
            // A scale that is unreadable, not finite or above 8 leaves the earlier one in place.
            // Zero or less is stored, and finish then drops the whole block.
            if (std::sscanf(line.c_str() + 7, "%lf", &scale) == 1 && std::isfinite(scale) && scale <= 8) current->scale = scale;
        } else if (current && line.empty()) {
            // An empty line ends the block, so a "Geometry: " line in some later section is not
            // taken for this screen's.
            finish();
        }
    }
    // The last block may end with the text itself, with no empty line after it.
    finish();
    return outputs;
}

} // namespace orvane::platform::system::detail
