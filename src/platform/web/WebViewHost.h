#pragma once

// A web view as the program drives it: a page loaded from text under a base address, scripts run
// in it, and what it reports back. The page's own navigations are decided by the view itself:
// it stays on its base address and refuses every other main-frame navigation and every new
// window, and only reports them. Main thread only; events arrive on the main loop, never from
// inside a call.

#include "platform/foundation/JsonFwd.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace orvane::platform::ui {
class NativeView;
}

namespace orvane::platform::web {

class WebViewHost {
public:
    virtual ~WebViewHost();

    // A message the page posted to its handler "orvane".
    std::function<void(const Json& body)> onScriptMessage;
    // A navigation or window the view refused: where it led, and whether the user asked for it.
    std::function<void(const std::string& url, bool userGesture)> onNavigationRefused;
    // The page itself could not be loaded.
    std::function<void()> onProvisionalLoadFailed;
    // The process that ran the page ended; the page is gone.
    std::function<void()> onWebProcessEnded;

    // Replaces whatever the view shows by `html`, as if it had come from `baseURL`.
    virtual void load(const std::string& html, const std::string& baseURL) = 0;
    // Runs `script` in the page. `completion`, when given, receives the script's value in JSON
    // form, or none when the script failed or its value has no JSON form.
    using ScriptResult = std::function<void(std::optional<Json> value)>;
    virtual void evaluate(const std::string& script, ScriptResult completion = nullptr) = 0;
    // A hidden view keeps playing but shows nothing.
    virtual void setVisible(bool visible) = 0;
    // Shows the view in `view`'s place on screen (none: off screen).
    virtual void attach(std::shared_ptr<ui::NativeView> view) = 0;
    // Ends the page for good: no more events, completions or commands.
    virtual void tearDown() = 0;
};

class WebViewFactory {
public:
    virtual ~WebViewFactory();
    virtual std::shared_ptr<WebViewHost> makeWebView() = 0;
};

} // namespace orvane::platform::web
