#pragma once

// The user's shortcuts, as the shortcuts tool and the program both see them: a folder of
// executables and of ".shortcut" documents that name the built-in Do Not Disturb action.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::platform::shortcuts {

// $XDG_CONFIG_HOME/Kestrune/Shortcuts.
std::filesystem::path shortcutsDirectory();
// Creates the folder (mode 0700) and those missing above it, durably, when it is missing. False,
// with the reason, when that fails or the path is not a folder.
bool ensureShortcutsDirectory(const std::filesystem::path& folder, std::string* error = nullptr);

inline constexpr std::string_view documentExtension = ".shortcut";

struct Shortcut {
    enum class Kind { executable, doNotDisturb };
    std::string name;
    Kind kind = Kind::executable;
    std::filesystem::path path;
    bool operator==(const Shortcut&) const = default;
};

// Names that are never a shortcut's: they would read as an option ("-x") or as a path, or carry
// control characters.
bool isRefusedName(std::string_view name);

// True for text with a control character (C0, DEL or C1) or with bytes that are not UTF-8, which
// a terminal may take for one: an escape sequence in a name would act on the terminal or the
// settings list that shows it.
bool hasControlCharacters(std::string_view text);
// `text` for a message: every control character and every byte that is not UTF-8 written as \xHH.
std::string printable(std::string_view text);

// Every regular executable file (under its file name) and every document that names the built-in
// action (under its file name without the extension), sorted by bytes. Hidden files, names with
// control characters and names that cannot travel as one line of the listing are left out. An
// unreadable folder lists nothing.
std::vector<Shortcut> listShortcuts(const std::filesystem::path& folder);
std::optional<Shortcut> findShortcut(const std::filesystem::path& folder, std::string_view name);

// True for the text of a document that names the built-in Do Not Disturb action.
bool isDoNotDisturbDocument(std::string_view contents);

// Copies a ".shortcut" document into `folder` under its own file name, atomically (temporary
// file, fsync, rename, fsync of the folder), mode 0600, never following a link. False, with the
// reason, when the file is not such a document or cannot be copied, an older copy then staying as
// it was, or when the folder cannot be synced after the rename.
bool addShortcutDocument(const std::filesystem::path& document, const std::filesystem::path& folder,
                         std::string* error = nullptr);

// The line breaks the listing is split at: U+000A to U+000D, U+0085, U+2028 and U+2029.
bool isLineBreak(char32_t c);

// Writes all of `data`, going on after interruptions; false when the descriptor refuses.
bool writeAll(int fd, std::string_view data);

// Reads at most `limit` bytes of a regular file without following a link; no value when it is
// not one or is larger.
std::optional<std::string> readSmallFile(const std::filesystem::path& path, std::size_t limit);

} // namespace orvane::platform::shortcuts
