/*
 * Registers font files with a process-wide fontconfig configuration and keeps a table of their
 * faces by name. Registration scans a file, adds it to the configuration, then records each usable
 * face; the lookups read only that table, so they find nothing until a file is registered. A file
 * that adds to the configuration also raises the generation number, which tells text caches to
 * start afresh.
 */
#include "platform/ui/FontLibrary.h"

#include "platform/foundation/Paths.h"
#include "platform/ui/detail/TextEngine.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>

namespace orvane::platform::ui {

namespace detail {

FcConfig* fontConfig() {
    // Our own configuration: the system's fonts plus the files we register, so registering
    // never touches another process and tests see the same set every time.
    static FcConfig* config = [] {
        FcInit();
        return FcInitLoadConfigAndFonts();
    }();
    return config;
}

} // namespace detail

namespace {

std::string withoutSpaces(std::string text) {
    std::erase_if(text, [](unsigned char c) { return std::isspace(c); });
    return text;
}

std::string stringOf(FcPattern* pattern, const char* object) {
    FcChar8* value = nullptr;
    // The pattern owns the string it hands out, so it is copied before the set is destroyed.
    if (FcPatternGetString(pattern, object, 0, &value) == FcResultMatch && value) return reinterpret_cast<const char*>(value);
    return {};
}

} // namespace

FontLibrary& FontLibrary::shared() {
    static FontLibrary library;
    return library;
}

FontRegistration FontLibrary::registerFile(const std::filesystem::path& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return FontRegistration::missing;
    // A repeat returns before the generation changes, so text caches stay valid.
    if (std::find(files_.begin(), files_.end(), path) != files_.end()) return FontRegistration::registered;

    FcConfig* config = detail::fontConfig();
    auto* file = reinterpret_cast<const FcChar8*>(path.c_str());
    FcFontSet* set = FcFontSetCreate();
    // The id -1 asks for every face in the file, named instances of a variable font included.
    unsigned count = FcFreeTypeQueryAll(file, -1, nullptr, nullptr, set);
    // The file is added last, once the scan has found a face, so an unreadable file leaves the
    // configuration as it was.
    if (count == 0 || set->nfont == 0 || !FcConfigAppFontAddFile(config, file)) {
        FcFontSetDestroy(set);
        return FontRegistration::failed;
    }
    // "Figtree-Variable.ttf" names its instances "Figtree-<Style>".
    std::string stem = path.stem().string();
    // Without a hyphen, find gives npos and the whole stem is the base.
    std::string base = stem.substr(0, stem.find('-'));
    for (int i = 0; i < set->nfont; ++i) {
        FcPattern* pattern = set->fonts[i];
        FcBool variable = FcFalse;
        FcPatternGetBool(pattern, FC_VARIABLE, 0, &variable);
        double fcWeight = 0;
        if (FcPatternGetDouble(pattern, FC_WEIGHT, 0, &fcWeight) != FcResultMatch) {
            int w = FC_WEIGHT_REGULAR;
            if (FcPatternGetInteger(pattern, FC_WEIGHT, 0, &w) != FcResultMatch) continue;  // a variable range
            fcWeight = w;
        }
        int index = 0;
        FcPatternGetInteger(pattern, FC_INDEX, 0, &index);
        // Fontconfig keeps the face index in the low 16 bits and the instance number, counted from
        // 1, above them: 0x20000 is the second instance of face 0.
        bool namedInstance = (index >> 16) != 0;
        Entry entry;
        entry.face.family = stringOf(pattern, FC_FAMILY);
        // Fontconfig has its own weight scale, where bold is 200; the conversion gives 700, and
        // adding 0.5 makes the cast round to nearest.
        entry.face.weight = static_cast<int>(FcWeightToOpenTypeDouble(fcWeight) + 0.5);
        entry.face.variable = namedInstance;
        // A pattern marked variable stands for the whole range, not one weight, so only its
        // instances are listed.
        if (entry.face.family.empty() || variable) continue;
        entry.name = namedInstance ? base + "-" + withoutSpaces(stringOf(pattern, FC_STYLE)) : stringOf(pattern, FC_POSTSCRIPT_NAME);
        if (entry.name.empty()) entry.name = withoutSpaces(entry.face.family) + "-" + withoutSpaces(stringOf(pattern, FC_STYLE));
        // The first face to take a name keeps it; later ones with that name are dropped.
        bool known = std::any_of(faces_.begin(), faces_.end(), [&](const Entry& e) { return e.name == entry.name; });
        if (!known) faces_.push_back(entry);
    }
    FcFontSetDestroy(set);
    files_.push_back(path);
    ++generation_;
    return FontRegistration::registered;
}

std::vector<FontRegistration> FontLibrary::registerBundledFonts() {
    return {registerFile(paths::resourceDirectory() / "Caprasimo-Regular.ttf"),
            registerFile(paths::resourceDirectory() / "Figtree-Variable.ttf")};
}

std::optional<FontLibrary::Face> FontLibrary::face(const std::string& name) const {
    for (auto& e : faces_)
        if (e.name == name) return e.face;
    return std::nullopt;
}

std::vector<std::string> FontLibrary::faceNames() const {
    std::vector<std::string> names;
    for (auto& e : faces_) names.push_back(e.name);
    return names;
}

bool FontLibrary::hasFaceAtWeight(const std::string& family, int weight) const {
    return std::any_of(faces_.begin(), faces_.end(), [&](const Entry& e) { return e.face.family == family && e.face.weight == weight; });
}

// Relies on the name registerFile builds from the file name and style, but returns the family
// stored inside the file.
std::string FontLibrary::systemFamily() const {
    if (auto f = face("Figtree-Regular")) return f->family;
    return {};
}

} // namespace orvane::platform::ui
