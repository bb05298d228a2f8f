#pragma once

#include "platform/foundation/Json.h"
#include "platform/web/WebViewHost.h"

#include <memory>
#include <string>
#include <vector>

namespace orvane::platform::web {

// A web view for tests: it records what it is told, and the test plays the page. Like the real
// one it reports nothing once torn down.
class FakeWebView final : public WebViewHost {
public:
    struct Load {
        std::string html;
        std::string baseURL;
    };
    struct Evaluation {
        std::string script;
        ScriptResult completion;
    };

    std::vector<Load> loads;
    std::vector<Evaluation> evaluations;
    bool visible = false;
    bool tornDown = false;
    std::shared_ptr<ui::NativeView> attached;

    void load(const std::string& html, const std::string& baseURL) override;
    void evaluate(const std::string& script, ScriptResult completion = nullptr) override;
    void setVisible(bool isVisible) override { visible = isVisible; }
    void attach(std::shared_ptr<ui::NativeView> view) override { attached = std::move(view); }
    void tearDown() override;

    // The scripts run so far, in order.
    std::vector<std::string> scripts() const;
    // The page speaks.
    void postMessage(const Json& body);
    void refuseNavigation(const std::string& url, bool userGesture);
    void failProvisionalLoad();
    void endWebProcess();
    // Answers the evaluation at `index` (once).
    void answer(std::size_t index, std::optional<Json> value);
};

class FakeWebViewFactory final : public WebViewFactory {
public:
    std::vector<std::shared_ptr<FakeWebView>> made;
    std::shared_ptr<WebViewHost> makeWebView() override;
    FakeWebView& last() { return *made.back(); }
};

} // namespace orvane::platform::web
