#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace orvane::platform::ui {

enum class FontRegistration { registered, missing, failed };

// The font files the program brings, registered for this process only (the desktop's fonts
// stay available as fallbacks). Faces are addressed by name: a variable font's named instances
// become "<file family>-<Instance>" ("Figtree-SemiBold"), whatever family name the file carries
// inside; other faces keep their PostScript name ("Caprasimo-Regular").
class FontLibrary {
public:
    struct Face {
        std::string family;  // the family name the font file carries
        int weight = 400;    // CSS-style weight, 100…900
        bool variable = false;
        bool operator==(const Face&) const = default;
    };

    static FontLibrary& shared();

    FontRegistration registerFile(const std::filesystem::path& path);
    // Registers "Caprasimo-Regular.ttf" and "Figtree-Variable.ttf" from the resource folder.
    std::vector<FontRegistration> registerBundledFonts();

    std::optional<Face> face(const std::string& name) const;
    std::vector<std::string> faceNames() const;
    // Whether a registered file has a face of this family at exactly this weight: a variable
    // font's named instance, or its default one.
    bool hasFaceAtWeight(const std::string& family, int weight) const;
    // The family of the registered text face, used for the system face; empty when none.
    std::string systemFamily() const;
    // Changes whenever a registration changes what fonts exist (text caches key on it).
    std::uint64_t generation() const { return generation_; }

private:
    FontLibrary() = default;
    struct Entry {
        std::string name;
        Face face;
    };
    std::vector<Entry> faces_;
    std::vector<std::filesystem::path> files_;
    std::uint64_t generation_ = 1;
};

} // namespace orvane::platform::ui
