#pragma once

// The web views of the program live in a helper process of ours, "orvane-web-player" beside the
// program, which runs WebKitGTK on its own GTK loop. The two speak over a socket, one JSON object
// per line each way. The process starts with the first page loaded, never before, and one that
// ended is replaced by the next load: its views report that their process ended.

#include "platform/web/WebViewHost.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvane::platform {
class RunLoop;
}

namespace orvane::platform::web {

class WebViewProcess final : public WebViewFactory {
public:
    // Lines longer than these are dropped: towards the process (a page and its scripts) and from
    // it (messages of the page).
    static constexpr std::size_t maximumLineToProcess = std::size_t(1) << 20;
    static constexpr std::size_t maximumLineFromProcess = std::size_t(64) << 10;

    struct Options {
        // The helper program; empty: "orvane-web-player" beside the running program, never
        // looked up on PATH.
        std::filesystem::path executable;
        // Passed to the helper as they stand.
        std::vector<std::string> arguments;
        // Extra environment entries ("NAME=value") for the helper.
        std::vector<std::string> environment;
    };

    // A null loop is the main run loop.
    explicit WebViewProcess(RunLoop* loop = nullptr, Options options = {});
    ~WebViewProcess() override;
    WebViewProcess(const WebViewProcess&) = delete;
    WebViewProcess& operator=(const WebViewProcess&) = delete;

    std::shared_ptr<WebViewHost> makeWebView() override;

    // The running helper's process id, if one runs.
    std::optional<int> processID() const;

    struct Impl;

private:
    std::shared_ptr<Impl> impl_;
};

} // namespace orvane::platform::web
