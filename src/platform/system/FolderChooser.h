#pragma once

#include <filesystem>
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

    bool operator==(const FolderChooserRequest&) const = default;
};

// A modal folder chooser; the display host supplies the real dialog.
class FolderChooser {
public:
    virtual ~FolderChooser() = default;
    // Blocks until the user answers; nothing when the user cancels.
    virtual std::optional<std::filesystem::path> chooseFolder(const FolderChooserRequest& request) = 0;
};

// Where no dialog can be shown: every request is cancelled.
class NoopFolderChooser final : public FolderChooser {
public:
    std::optional<std::filesystem::path> chooseFolder(const FolderChooserRequest&) override { return std::nullopt; }
};

// Answers with a preset folder in tests and records the requests.
class ScriptedFolderChooser final : public FolderChooser {
public:
    std::optional<std::filesystem::path> answer;
    std::vector<FolderChooserRequest> requests;

    std::optional<std::filesystem::path> chooseFolder(const FolderChooserRequest& request) override {
        requests.push_back(request);
        return answer;
    }
};

} // namespace orvane::platform
