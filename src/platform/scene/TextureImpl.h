#pragma once

// Texture internals shared with the renderer; not part of the scene layer's interface.

#include "platform/scene/Texture.h"

#include <compare>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace orvane::platform::scene {

// One tinted copy of one image: the image's storage serial and the copy's key.
struct TintUse {
    std::uint64_t storage = 0;
    std::uint64_t key = 0;
    auto operator<=>(const TintUse&) const = default;
};

// One decoded image, shared by a texture and its sub-textures, with the tinted copies that
// sprites asked for.
class TextureStorage {
public:
    explicit TextureStorage(cairo_surface_t* surface); // takes the reference
    ~TextureStorage();
    TextureStorage(const TextureStorage&) = delete;
    TextureStorage& operator=(const TextureStorage&) = delete;

    cairo_surface_t* surface() const { return surface_; }
    // A number unique to this storage for the life of the process: unlike its address, never
    // shared with an image that was freed before.
    std::uint64_t serial() const { return serial_; }
    int width() const;
    int height() const;
    // The image with red, green and blue multiplied by the given factors (0…1); the image itself
    // when all three are 1. Kept for later frames; the storage owns the result.
    cairo_surface_t* tinted(double red, double green, double blue);
    // The key of the copy `tinted` keeps for these factors; none for the image itself.
    static std::optional<std::uint64_t> tintKey(double red, double green, double blue);
    // The tinted copies kept now, by key; `dropTintsExcept` lets every other copy go (a one-off
    // drawing that made copies no later frame asks for hands their memory back with it).
    std::vector<std::uint64_t> tintKeys() const;
    void dropTintsExcept(const std::vector<std::uint64_t>& kept);
    // Lets every tinted copy of every image go but those in `drawn` (sorted; see
    // `Texture::releaseTintedCopies`).
    static void dropTintsNotIn(const std::vector<TintUse>& drawn);

private:
    void dropTints();

    cairo_surface_t* surface_;
    std::uint64_t serial_;
    std::map<std::uint64_t, cairo_surface_t*> tints_;
    bool listed_ = false; // in the list of images with tinted copies
};

// The tinted copies the last frames of the live renderers drew, sorted (kept by the renderer).
std::vector<TintUse> tintsInLiveFrames();

struct Texture::Impl {
    std::shared_ptr<TextureStorage> storage;
    Rect pixelRect; // within the storage, origin top left
    FilteringMode filtering = FilteringMode::linear;
};

} // namespace orvane::platform::scene
