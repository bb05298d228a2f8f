#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orvane {

// What a save panel shows and allows.
struct SavePanelRequest {
    std::string title;
    std::string message;
    std::string suggestedFileName;
    std::vector<std::string> allowedFileExtensions;
    bool canCreateDirectories = true;
    // The window that asks, by its native id (0: none): the panel belongs to it.
    std::uint64_t parentWindow = 0;

    bool operator==(const SavePanelRequest&) const = default;
};

// How the panel ended: OK with a location, or anything else.
struct SavePanelResponse {
    bool ok = false;
    std::optional<std::filesystem::path> url;

    bool operator==(const SavePanelResponse&) const = default;
};

// A save panel that is not modal: `begin` returns at once and the completion runs on the main
// thread when the user answers. The display host supplies the real panel.
class SavePanel {
public:
    virtual ~SavePanel() = default;
    virtual void begin(const SavePanelRequest& request, std::function<void(const SavePanelResponse&)> completion) = 0;
};

} // namespace orvane
