#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orvane::platform {

// What a folder chooser shows and allows.
struct FolderChooserRequest {
    std::string title;
    std::string message;
    std::string prompt;
    bool canChooseDirectories = true;
    bool canChooseFiles = false;
    bool allowsMultipleSelection = false;
    bool canCreateDirectories = true;
    bool resolvesAliases = true;
    // The window that asks, by its `nativeID` (0: none): the chooser belongs to it.
    std::uint64_t parentWindow = 0;

    bool operator==(const FolderChooserRequest&) const = default;
};

// The chosen folder, or nothing when the user cancelled.
using FolderChooserAnswer = std::function<void(std::optional<std::filesystem::path>)>;

// A folder chooser; the display host supplies the real dialog.
class FolderChooser {
public:
    virtual ~FolderChooser() = default;
    // Shows the chooser and returns; `done` runs once, on the main thread, when the user has
    // answered (at once where nothing can be shown).
    virtual void chooseFolder(const FolderChooserRequest& request, FolderChooserAnswer done) = 0;
};

// Where no dialog can be shown: every request is cancelled.
class NoopFolderChooser final : public FolderChooser {
public:
    void chooseFolder(const FolderChooserRequest&, FolderChooserAnswer done) override { done(std::nullopt); }
};

// Answers at once with a preset folder in tests and records the requests.
class ScriptedFolderChooser final : public FolderChooser {
public:
    std::optional<std::filesystem::path> answer;
    std::vector<FolderChooserRequest> requests;

    void chooseFolder(const FolderChooserRequest& request, FolderChooserAnswer done) override {
        requests.push_back(request);
        done(answer);
    }
};

} // namespace orvane::platform
