#include "wallpaper/WallpaperBackdrop.h"

#include "platform/scene/FrameTarget.h"
#include "session/FocusAppController.h"
#include "wallpaper/WallpaperSceneDriver.h"
#include "wallpaper/WallpaperWindowController.h"

#include <cairo.h>
#include <malloc.h>

#include <algorithm>

namespace orvane {

using platform::display::Screen;
using platform::system::BackdropImage;
using Outcome = platform::system::DesktopBackdrop::Outcome;

namespace {

// Whether a change of the render state is one the desktop should see soon, rather than the
// session's progress alone, which moves every second and is shown at the calm rate.
bool changesTheForest(const WallpaperRenderState& before, const WallpaperRenderState& now) {
    WallpaperRenderState a = before, b = now;
    if (a.preview && b.preview) a.preview->progress = b.preview->progress = 0;
    return a != b;
}

} // namespace

// One screen's forest, drawn into an image of its own at the screen's scale. The desktop's thread
// writes the picture straight from the image's pixels, with no copy: meanwhile no frame is drawn
// into it (the ticker draws the next one once they are back).
struct WallpaperBackdrop::Picture final : platform::scene::FrameTarget {
    Screen screen;
    std::unique_ptr<WallpaperSceneDriver> driver;
    std::shared_ptr<std::vector<std::uint32_t>> pixels;
    cairo_surface_t* image = nullptr;
    bool holdsFrame = false;
    // The pixels are with the desktop's thread.
    bool lent = false;
    std::function<void()> onChange;

    ~Picture() override {
        driver.reset();
        if (image) cairo_surface_destroy(image);
    }

    void resize(platform::scene::Size size) {
        if (image) cairo_surface_destroy(image);
        int width = int(size.width), height = int(size.height);
        pixels = std::make_shared<std::vector<std::uint32_t>>(std::size_t(width) * std::size_t(height));
        image = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels->data()), CAIRO_FORMAT_ARGB32, width,
                                                    height, width * 4);
        // The renderer may hold the image past this picture: it keeps the pixels with it.
        static cairo_user_data_key_t pixelsKey;
        auto* held = new std::shared_ptr<std::vector<std::uint32_t>>(pixels);
        if (cairo_surface_set_user_data(image, &pixelsKey, held, [](void* kept) {
                delete static_cast<std::shared_ptr<std::vector<std::uint32_t>>*>(kept);
            }) != CAIRO_STATUS_SUCCESS)
            delete held;
        holdsFrame = false;
        lent = false;
    }

    cairo_surface_t* nextFrame() override { return lent ? nullptr : image; }
    bool holdsLastFrame() const override { return holdsFrame; }
    bool keepsFrame() const override { return true; }
    void present(const platform::scene::Rect& changed, std::function<void()> presented) override {
        bool first = !holdsFrame;
        holdsFrame = true;
        presented();
        if ((first || !changed.isEmpty()) && onChange) onChange();
    }

    bool isDrawn() const { return image && holdsFrame && cairo_surface_status(image) == CAIRO_STATUS_SUCCESS; }
    // The pixels, for the desktop's thread, until `giveBack`.
    BackdropImage lend() {
        cairo_surface_flush(image);
        lent = true;
        return BackdropImage{screen, cairo_image_surface_get_width(image), cairo_image_surface_get_height(image), pixels};
    }
    void giveBack() { lent = false; }
};

WallpaperBackdrop::WallpaperBackdrop(FocusAppController& controller, platform::display::DisplayHost& display,
                                     platform::RunLoop& loop, std::unique_ptr<platform::system::DesktopBackdrop> desktop)
    : controller_(controller), display_(display), loop_(loop), desktop_(std::move(desktop)) {
    // A remembered backdrop that cannot be used keeps the forest's picture where the user looks
    // for their own: the wallpaper settings say why, and which file to remove.
    desktop_->setOnUnusableLoans([this, alive = std::weak_ptr<bool>(alive_)](std::vector<std::string> sentences) {
        if (alive.lock()) controller_.setDesktopBackdropProblems(std::move(sentences));
    });
}

WallpaperBackdrop::~WallpaperBackdrop() {
    *alive_ = false;
    handOverTimer_.cancel();
    choiceTimer_.cancel();
    pictures_.clear();
    // The desktop backdrop finishes what it was asked (a putting back) before it goes.
    desktop_.reset();
}

std::map<std::uint32_t, WallpaperSceneDriver*> WallpaperBackdrop::scenes() const {
    std::map<std::uint32_t, WallpaperSceneDriver*> out;
    for (const auto& [number, picture] : pictures_) out.emplace(number, picture->driver.get());
    return out;
}

void WallpaperBackdrop::show(Kind kind, const std::vector<Screen>& targets, const std::vector<Screen>& screens) {
    bool changed = kind_ != kind || screens_ != screens;
    kind_ = kind;
    screens_ = screens;
    putBackOnce_ = true;
    std::map<std::uint32_t, std::unique_ptr<Picture>> kept;
    for (const Screen& screen : targets) {
        auto found = pictures_.find(screen.displayNumber);
        if (found != pictures_.end() && found->second->screen == screen) {
            kept.emplace(screen.displayNumber, std::move(found->second));
            continue;
        }
        changed = true;
        auto picture = std::make_unique<Picture>();
        picture->screen = screen;
        picture->driver = std::make_unique<WallpaperSceneDriver>(controller_, WallpaperWindowController::displayIdentifier(screen),
                                                                 &display_, loop_);
        Picture* raw = picture.get();
        picture->onChange = [this, raw] { schedule(false); };
        picture->driver->onRenderStateChange = [this](const WallpaperRenderState& before, const WallpaperRenderState& now) {
            if (changesTheForest(before, now)) schedule(true);
        };
        picture->driver->rendererView().onDrawableSizeChange = [raw](platform::scene::Size pixels) { raw->resize(pixels); };
        picture->driver->appear({screen.frame.width, screen.frame.height}, screen.backingScale, raw);
        kept.emplace(screen.displayNumber, std::move(picture));
    }
    changed = changed || kept.size() != pictures_.size();
    pictures_ = std::move(kept);
    if (changed) schedule(true);
    if (!choiceTimer_.isScheduled())
        choiceTimer_ = loop_.repeating(choiceCheckInterval, [this] { checkUsersChoice(); });
}

void WallpaperBackdrop::stop() {
    bool wasShowing = kind_.has_value();
    dropPictures();
    if (!wasShowing && putBackOnce_) return;
    putBackOnce_ = true;
    desktop_->putBack();
}

void WallpaperBackdrop::stopAndWait(double budget) {
    stop();
    desktop_->waitUntilDone(budget);
}

void WallpaperBackdrop::dropPictures() {
    kind_.reset();
    screens_.clear();
    pictures_.clear();
    handOverTimer_.cancel();
    choiceTimer_.cancel();
    promptPending_ = false;
    againAfterFlight_ = false;
}

void WallpaperBackdrop::schedule(bool prompt) {
    // The frames drawn for a hand-over are in it already.
    if (!kind_ || rendering_) return;
    promptPending_ = promptPending_ || prompt;
    double now = loop_.clock().monotonic();
    double due = now + settleDelay;
    if (lastHandOver_) due = std::max(due, *lastHandOver_ + (promptPending_ ? minimumInterval : calmInterval));
    // A hand-over already due sooner stays.
    if (handOverTimer_.isScheduled() && dueAt_ <= due) return;
    dueAt_ = due;
    handOverTimer_ = loop_.oneShot(due - now, [this] { handOver(); });
}

void WallpaperBackdrop::handOver() {
    if (!kind_) return;
    if (inFlight_) {
        againAfterFlight_ = true;
        return;
    }
    for (auto& [number, picture] : pictures_) {
        // The picture as the forest stands now, not as the last tick drew it.
        rendering_ = true;
        picture->driver->rendererView().renderFrame();
        rendering_ = false;
        // A screen not drawn yet: its first frame calls again.
        if (!picture->isDrawn()) return;
    }
    std::vector<BackdropImage> images;
    for (auto& [number, picture] : pictures_) images.push_back(picture->lend());
    if (images.empty()) return;
    promptPending_ = false;
    inFlight_ = true;
    lastHandOver_ = loop_.clock().monotonic();
    desktop_->show(*kind_, std::move(images), screens_, [this, alive = std::weak_ptr<bool>(alive_)](Outcome outcome) {
        if (alive.lock()) handed(outcome);
    });
}

void WallpaperBackdrop::handed(Outcome outcome) {
    inFlight_ = false;
    for (auto& [number, picture] : pictures_) picture->giveBack();
    // No window draws the forest here, and the heap keeps what its drawing and the desktop's
    // thread let go (up to tens of megabytes on a large monitor) until asked: it goes back to the
    // system while nothing draws.
    malloc_trim(0);
    std::optional<Kind> kind = kind_;
    switch (outcome) {
    case Outcome::shown:
        ++handOvers_;
        break;
    case Outcome::usersOwnChoice:
        dropPictures();
        if (onUsersOwnChoice) onUsersOwnChoice();
        return;
    case Outcome::unavailable:
        dropPictures();
        if (kind && onUnavailable) onUnavailable(*kind);
        return;
    case Outcome::failed:
        // Tried again when the forest next changes, at the calm rate.
        break;
    }
    if (againAfterFlight_) {
        againAfterFlight_ = false;
        schedule(promptPending_);
    }
}

void WallpaperBackdrop::checkUsersChoice() {
    if (!kind_ || inFlight_) return;
    desktop_->checkUsersChoice([this, alive = std::weak_ptr<bool>(alive_)](bool chosen) {
        if (!alive.lock() || !chosen || !kind_) return;
        dropPictures();
        if (onUsersOwnChoice) onUsersOwnChoice();
    });
}

} // namespace orvane
