#pragma once

// The embedded YouTube player: YouTube's IFrame Player API on a page the program writes itself, in
// a web view of the web-view process. The page reports through the script message handler
// "orvane", every message carrying the page's token; the player commands it with short script
// calls. It knows nothing of sessions, levels or consent: its controller decides. Main thread
// only.

#include "audio/YouTubePlaying.h"
#include "platform/foundation/JsonFwd.h"
#include "platform/web/URLOpener.h"
#include "platform/web/WebViewHost.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

namespace platform {
class RunLoop;
}

// What a page is told to play, written into the page as its `config`.
struct YouTubePageConfiguration {
    std::string token;
    std::string origin;
    std::string video;   // "" for none
    std::string list;    // "" for none
    std::int64_t index = 0;
    std::int64_t seconds = 0;
    int volume = 0;

    bool operator==(const YouTubePageConfiguration&) const = default;

    // The JSON object, safe inside a script element: "<", ">", "&", U+2028 and U+2029 are
    // written as escapes, so no text in it can end the script. None when a text is not UTF-8.
    std::optional<std::string> scriptJSON() const;
};

class YouTubeEmbeddedPlayer;

// The page's messages reach the player through this. The web view holds the handler, and the
// handler holds the player only weakly, so a page never keeps its player alive.
class WeakScriptHandler {
public:
    explicit WeakScriptHandler(YouTubeEmbeddedPlayer& target);
    void operator()(const Json& body) const;

private:
    std::weak_ptr<const bool> alive_;
    YouTubeEmbeddedPlayer* target_;
};

class YouTubeEmbeddedPlayer final : public YouTubePlaying {
public:
    // The page's own address: an https origin, ending in "/", that serves nothing. The page stays
    // on it; YouTube sees its origin.
    static constexpr std::string_view baseURL = "https://orvane.invalid/";
    // YouTube's published addresses: the IFrame Player API script and the privacy-enhanced host
    // the player is embedded from.
    static constexpr std::string_view apiScriptURL = "https://www.youtube.com/iframe_api";
    static constexpr std::string_view embedHost = "https://www.youtube-nocookie.com";

    struct Collaborators {
        // Where the unload's time limit runs; the main loop when null.
        platform::RunLoop* loop = nullptr;
        // The web-view process on that loop when null.
        std::unique_ptr<platform::web::WebViewFactory> webViews;
        // The desktop's browser when null.
        std::unique_ptr<platform::web::URLOpening> browser;
    };

    YouTubeEmbeddedPlayer();
    explicit YouTubeEmbeddedPlayer(Collaborators collaborators);
    ~YouTubeEmbeddedPlayer() override;
    YouTubeEmbeddedPlayer(const YouTubeEmbeddedPlayer&) = delete;
    YouTubeEmbeddedPlayer& operator=(const YouTubeEmbeddedPlayer&) = delete;

    const std::shared_ptr<platform::ui::NativeView>& hostView() const override { return hostView_; }
    void load(const YouTubeLink& link, const std::optional<YouTubeProgress>& progress, double volume) override;
    void play() override;
    void pause() override;
    void setVolume(double level) override;
    void unload(std::function<void(std::optional<YouTubeProgress>)> completion) override;
    void openOnYouTube() override;

    // A message of a page, from its handler.
    void handleMessage(const Json& body);

    // A page is live while it has a token and a web view.
    bool hasLivePage() const { return token_ && webView_; }
    const std::optional<YouTubeProgress>& lastProgress() const { return lastProgress_; }

    // ---- The rules, without a web view.

    // 0…100: a level that is negative or not finite gives 0, others min(level, 1) × 100 rounded
    // half away from zero.
    static int volumePercent(double level);
    // Where a new page opens: a usable resume position (neither ended nor live) gives its video
    // (the link's when its own is invalid), index and seconds; otherwise the link's video at index
    // 0 from the link's start. None when the link's ids are not ones YouTube could have given.
    static std::optional<YouTubePageConfiguration> pageConfiguration(const YouTubeLink& link,
                                                                     const std::optional<YouTubeProgress>& progress,
                                                                     double level, std::string token);
    // The whole page around its configuration object.
    static std::string pageText(std::string_view configurationJSON);
    // The event a message stands for, when it carries `token` (the live page's) and is one the
    // player knows; none otherwise.
    static std::optional<YouTubePlayerEvent> parseMessage(const Json& body, const std::optional<std::string>& token);
    // A position reported by the page; none without a valid video id and finite seconds.
    static std::optional<YouTubeProgress> parseProgress(const Json& value);
    // The sentence for an error code of the page (null: none given).
    static std::string errorText(const Json* code);
    // Where "Open on YouTube" goes: the link at the last reported position (no time for a live
    // stream), or at the link's video without a time before any report. None without a link.
    static std::optional<std::string> youTubePageURL(const std::optional<YouTubeLink>& link,
                                                     const std::optional<YouTubeProgress>& lastProgress);

private:
    struct Unloading;
    void tearDown(const std::shared_ptr<platform::web::WebViewHost>& view);
    void navigationRefused(const std::string& url, bool userGesture);
    void raise(const YouTubePlayerEvent& event);
    platform::RunLoop& loop();

    platform::RunLoop* loop_;
    // Outlives the web views and their process, so no page loses its place on screen before
    // it ends.
    std::shared_ptr<platform::ui::NativeView> hostView_;
    std::unique_ptr<platform::web::WebViewFactory> webViews_;
    std::unique_ptr<platform::web::URLOpening> browser_;
    std::shared_ptr<platform::web::WebViewHost> webView_;
    std::optional<std::string> token_;
    std::optional<YouTubeLink> link_;
    std::optional<YouTubeProgress> lastProgress_;
    std::vector<std::shared_ptr<Unloading>> unloads_;
    std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);

    friend class WeakScriptHandler;
};

} // namespace orvane
