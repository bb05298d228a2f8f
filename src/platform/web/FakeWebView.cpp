/*
 * Plays both sides of a page for tests: commands from the program are appended to public vectors,
 * and the test calls the page-side methods, which run the handlers directly on the caller's stack.
 * The tornDown flag silences both directions, while what was recorded before stays readable.
 */
#include "platform/web/FakeWebView.h"

namespace orvane::platform::web {

void FakeWebView::load(const std::string& html, const std::string& baseURL) {
    if (!tornDown) loads.push_back({html, baseURL});
}

void FakeWebView::evaluate(const std::string& script, ScriptResult completion) {
    if (!tornDown) evaluations.push_back({script, std::move(completion)});
}

void FakeWebView::tearDown() {
    tornDown = true;
    visible = false;
    attached.reset();
    // The entries stay and lose just their completions, so scripts() still lists them and answer()
    // finds nothing to call.
    for (auto& e : evaluations) e.completion = nullptr;
}

std::vector<std::string> FakeWebView::scripts() const {
    std::vector<std::string> out;
    for (const auto& e : evaluations) out.push_back(e.script);
    return out;
}

void FakeWebView::postMessage(const Json& body) {
    if (!tornDown && onScriptMessage) onScriptMessage(body);
}

void FakeWebView::refuseNavigation(const std::string& url, bool userGesture) {
    if (!tornDown && onNavigationRefused) onNavigationRefused(url, userGesture);
}

void FakeWebView::failProvisionalLoad() {
    if (!tornDown && onProvisionalLoadFailed) onProvisionalLoadFailed();
}

void FakeWebView::endWebProcess() {
    if (!tornDown && onWebProcessEnded) onWebProcessEnded();
}

void FakeWebView::answer(std::size_t index, std::optional<Json> value) {
    if (index >= evaluations.size() || !evaluations[index].completion) return;
    // Moved out before the call, because the completion may evaluate again and make the vector
    // reallocate under it.
    auto completion = std::move(evaluations[index].completion);
    evaluations[index].completion = nullptr;
    completion(std::move(value));
}

std::shared_ptr<WebViewHost> FakeWebViewFactory::makeWebView() {
    made.push_back(std::make_shared<FakeWebView>());
    return made.back();
}

} // namespace orvane::platform::web
