#include "audio/YouTubeEmbeddedPlayer.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/UUID.h"
#include "platform/runloop/RunLoop.h"
#include "platform/ui/NativeView.h"
#include "platform/web/WebViewProcess.h"

namespace orvane {

namespace {
// How long an unload waits for the page's last position.
constexpr double unloadLimit = 1.0;

// A page that cannot be loaded is a network failure, as when the page's own script cannot load.
const Json& networkCode() {
    static const Json code = "network";
    return code;
}
} // namespace

WeakScriptHandler::WeakScriptHandler(YouTubeEmbeddedPlayer& target) : alive_(target.alive_), target_(&target) {}

void WeakScriptHandler::operator()(const Json& body) const {
    if (alive_.lock()) target_->handleMessage(body);
}

// One unload in flight: the first of the page's answer and the time limit finishes it.
struct YouTubeEmbeddedPlayer::Unloading {
    std::weak_ptr<platform::web::WebViewHost> view;
    std::optional<YouTubeProgress> fallback;
    std::function<void(std::optional<YouTubeProgress>)> completion;
    platform::Timer limit;
};

YouTubeEmbeddedPlayer::YouTubeEmbeddedPlayer() : YouTubeEmbeddedPlayer(Collaborators{}) {}

YouTubeEmbeddedPlayer::YouTubeEmbeddedPlayer(Collaborators c)
    : loop_(c.loop),
      hostView_(std::make_shared<platform::ui::NativeView>()),
      webViews_(c.webViews ? std::move(c.webViews) : std::make_unique<platform::web::WebViewProcess>(c.loop)),
      browser_(c.browser ? std::move(c.browser) : std::make_unique<platform::web::SystemURLOpener>(c.loop)) {}

YouTubeEmbeddedPlayer::~YouTubeEmbeddedPlayer() {
    if (webView_) webView_->tearDown();
}

platform::RunLoop& YouTubeEmbeddedPlayer::loop() { return loop_ ? *loop_ : platform::RunLoop::main(); }

void YouTubeEmbeddedPlayer::raise(const YouTubePlayerEvent& event) {
    if (onEvent) onEvent(event);
}

void YouTubeEmbeddedPlayer::load(const YouTubeLink& link, const std::optional<YouTubeProgress>& progress, double volume) {
    token_.reset();
    if (webView_) tearDown(webView_);
    std::string token = UUID::random().string();
    link_ = link;
    lastProgress_.reset();

    auto config = pageConfiguration(link, progress, volume, token);
    if (!config) {
        raise(YouTubePlayerEvent::failed("YouTube did not accept this link. Check it and try again."));
        return;
    }
    auto json = config->scriptJSON();
    if (!json) return;

    auto view = webViews_->makeWebView();
    std::weak_ptr<const bool> alive = alive_;
    std::weak_ptr<platform::web::WebViewHost> weakView = view;
    view->onScriptMessage = WeakScriptHandler(*this);
    view->onNavigationRefused = [this, alive](const std::string& url, bool userGesture) {
        if (alive.lock()) navigationRefused(url, userGesture);
    };
    view->onProvisionalLoadFailed = [this, alive, weakView] {
        if (alive.lock() && token_ && webView_ && webView_ == weakView.lock())
            raise(YouTubePlayerEvent::failed(errorText(&networkCode())));
    };
    view->onWebProcessEnded = [this, alive, weakView] {
        if (alive.lock() && token_ && webView_ && webView_ == weakView.lock())
            raise(YouTubePlayerEvent::failed("The YouTube player stopped unexpectedly. Try again."));
    };
    view->setVisible(false);
    view->attach(hostView_);
    token_ = std::move(token);
    webView_ = view;
    view->load(pageText(*json), std::string(baseURL));
}

void YouTubeEmbeddedPlayer::play() {
    if (hasLivePage()) webView_->evaluate("player && player.playVideo()");
}

void YouTubeEmbeddedPlayer::pause() {
    if (hasLivePage()) webView_->evaluate("player && player.pauseVideo()");
}

void YouTubeEmbeddedPlayer::setVolume(double level) {
    if (hasLivePage()) webView_->evaluate("player && player.setVolume(" + std::to_string(volumePercent(level)) + ")");
}

void YouTubeEmbeddedPlayer::unload(std::function<void(std::optional<YouTubeProgress>)> completion) {
    if (!hasLivePage()) {
        if (completion) completion(std::nullopt);
        return;
    }
    // From here the page's messages are dropped and no command reaches it; it plays on until its
    // view is torn down.
    token_.reset();
    auto unloading = std::make_shared<Unloading>();
    unloading->view = webView_;
    unloading->fallback = lastProgress_;
    unloading->completion = std::move(completion);
    unloads_.push_back(unloading);

    std::weak_ptr<Unloading> weak = unloading;
    std::weak_ptr<const bool> alive = alive_;
    auto finish = [this, weak, alive](std::optional<YouTubeProgress> progress) {
        auto unloading = weak.lock();
        if (!unloading) return;   // finished already, or the player is gone
        std::erase(unloads_, unloading);
        unloading->limit.cancel();
        if (unloading->completion) unloading->completion(progress ? progress : unloading->fallback);
        // The completion may have ended the player together with its owner.
        if (!alive.lock()) return;
        if (auto view = unloading->view.lock()) tearDown(view);
    };
    webView_->evaluate("orvaneProgress()", [finish](std::optional<Json> value) {
        finish(value && value->is_object() ? parseProgress(*value) : std::nullopt);
    });
    unloading->limit = loop().oneShotOnBootClock(unloadLimit, [finish] { finish(std::nullopt); });
}

void YouTubeEmbeddedPlayer::tearDown(const std::shared_ptr<platform::web::WebViewHost>& view) {
    view->tearDown();
    if (view == webView_) webView_.reset();
}

void YouTubeEmbeddedPlayer::openOnYouTube() {
    auto url = youTubePageURL(link_, lastProgress_);
    if (!url) return;
    pause();
    browser_->open(*url);
}

// Only the user's own click on an https link leaves the page, and then for the browser; anything
// the page tries by itself, and every plain http address, is only refused.
void YouTubeEmbeddedPlayer::navigationRefused(const std::string& url, bool userGesture) {
    if (!userGesture || !url.starts_with("https://")) return;
    pause();
    browser_->open(url);
}

void YouTubeEmbeddedPlayer::handleMessage(const Json& body) {
    auto event = parseMessage(body, token_);
    if (!event) return;
    if (event->kind == YouTubePlayerEvent::Kind::ready && webView_) webView_->setVisible(true);
    if (event->kind == YouTubePlayerEvent::Kind::progress) lastProgress_ = event->progress;
    raise(*event);
}

} // namespace orvane
