#pragma once

// Texture internals shared with the renderer; not part of the scene layer's interface.

#include "platform/scene/Texture.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace orvane::platform::scene {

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
    // The tinted copies kept now, by key; `dropTintsExcept` lets every other copy go (a one-off
    // drawing that made copies no later frame asks for hands their memory back with it).
    std::vector<std::uint64_t> tintKeys() const;
    void dropTintsExcept(const std::vector<std::uint64_t>& kept);
    // Lets every tinted copy of every image go (see `Texture::releaseTintedCopies`).
    static void dropAllTints();

private:
    void dropTints();

    cairo_surface_t* surface_;
    std::uint64_t serial_;
    std::map<std::uint64_t, cairo_surface_t*> tints_;
    bool listed_ = false; // in the list of images with tinted copies
};

struct Texture::Impl {
    std::shared_ptr<TextureStorage> storage;
    Rect pixelRect; // within the storage, origin top left
    FilteringMode filtering = FilteringMode::linear;
};

} // namespace orvane::platform::scene
