/*
 * Turns PNG files, PNG bytes, cairo drawings and raw pixels into textures, each backed by an
 * ARGB32 image in a TextureStorage. subTexture, cropped and withFiltering make new textures over
 * the same storage, with another pixel rectangle or filter. The storage also caches tinted copies
 * of its image, and one registry for the whole process lists the storages that hold such copies,
 * so that they can be released across all images. Surfaces given to adoptDecoded and adopt belong
 * to them from then on.
 */
#include "platform/scene/Texture.h"

#include "platform/scene/TextureImpl.h"

#include <cairo.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <unordered_set>

namespace orvane::platform::scene {

namespace {

bool validSide(int side) { return side >= 1 && side <= Texture::maxSide; }

// A fresh ARGB32 surface or none.
cairo_surface_t* createImage(int width, int height) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    // On failure cairo returns a surface in an error state rather than null, and that one still
    // has to be destroyed.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    return surface;
}

// The renderer and the tint code read pixels directly, so every texture holds ARGB32.
cairo_surface_t* asARGB32(cairo_surface_t* source) {
    if (cairo_image_surface_get_format(source) == CAIRO_FORMAT_ARGB32) return source;
    int w = cairo_image_surface_get_width(source), h = cairo_image_surface_get_height(source);
    cairo_surface_t* converted = createImage(w, h);
    if (converted) {
        cairo_t* cr = cairo_create(converted);
        cairo_set_source_surface(cr, source, 0, 0);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_flush(converted);
    }
    // The source is used up either way: it is returned as it is when already ARGB32, and destroyed
    // here even if the conversion failed and null goes back.
    cairo_surface_destroy(source);
    return converted;
}

// Maps a tint factor to 0…4095, which takes 12 bits, so 0.5 becomes 2048. Values out of range are
// clamped, and NaN or infinity counts as 1, which leaves the channel as it is.
std::uint32_t quantize(double factor) {
    double f = std::isfinite(factor) ? std::clamp(factor, 0.0, 1.0) : 1.0;
    return static_cast<std::uint32_t>(std::lround(f * 4095));
}

// The images that keep tinted copies now, so that all the copies can be let go at once.
struct TintedStorages {
    std::mutex lock;
    std::unordered_set<TextureStorage*> storages;
};

TintedStorages& tintedStorages() {
    static TintedStorages* registry = new TintedStorages; // never destroyed: images may outlive statics
    return *registry;
}

} // namespace

// Takes ownership of the surface; the destructor destroys it.
TextureStorage::TextureStorage(cairo_surface_t* surface) : surface_(surface) {
    static std::atomic<std::uint64_t> counter{0};
    // Serials are not reused, so a TintUse left over from a destroyed storage cannot match a newer
    // one, even one at the same address.
    serial_ = ++counter;
}

TextureStorage::~TextureStorage() {
    // This also takes the storage off the registry, which would otherwise keep a dangling pointer.
    dropTints();
    cairo_surface_destroy(surface_);
}

void TextureStorage::dropTints() {
    for (auto& [key, tint] : tints_) cairo_surface_destroy(tint);
    tints_.clear();
    // listed_ mirrors membership in the registry, so an image without tinted copies need not take
    // the lock.
    if (!listed_) return;
    std::lock_guard<std::mutex> held(tintedStorages().lock);
    tintedStorages().storages.erase(this);
    listed_ = false;
}

// Goes through every listed storage and destroys the copies that `drawn` does not name. `drawn`
// must be sorted, since it is searched by bisection; an empty list drops every copy.
void TextureStorage::dropTintsNotIn(const std::vector<TintUse>& drawn) {
    std::lock_guard<std::mutex> held(tintedStorages().lock);
    // dropTints must not be called in here: it would take the lock already held and erase from the
    // set being walked.
    std::erase_if(tintedStorages().storages, [&](TextureStorage* storage) {
        std::erase_if(storage->tints_, [&](const auto& entry) {
            if (std::binary_search(drawn.begin(), drawn.end(), TintUse{storage->serial_, entry.first})) return false;
            cairo_surface_destroy(entry.second);
            return true;
        });
        storage->listed_ = !storage->tints_.empty();
        return !storage->listed_;
    });
}

// Spares the copies named by tintsInLiveFrames(), whose result therefore has to be sorted;
// releaseAllTintedCopies spares none.
void Texture::releaseTintedCopies() { TextureStorage::dropTintsNotIn(tintsInLiveFrames()); }
void Texture::releaseAllTintedCopies() { TextureStorage::dropTintsNotIn({}); }

int TextureStorage::width() const { return cairo_image_surface_get_width(surface_); }
int TextureStorage::height() const { return cairo_image_surface_get_height(surface_); }

// Packs the three 12-bit factors into one key, red highest: (1, 0.5, 0) gives 4095 << 24 | 2048 <<
// 12 | 0. Tints that round to the same steps share a key and so a copy. None means the tint
// changes nothing, and no copy is needed.
std::optional<std::uint64_t> TextureStorage::tintKey(double red, double green, double blue) {
    std::uint32_t r = quantize(red), g = quantize(green), b = quantize(blue);
    if (r == 4095 && g == 4095 && b == 4095) return std::nullopt;
    return (std::uint64_t{r} << 24) | (std::uint64_t{g} << 12) | b;
}

// Returns the cached copy for the tint, making it on first use. The storage keeps ownership, and a
// later call with another tint may drop the copy, so a caller who needs it longer must take its
// own cairo reference.
cairo_surface_t* TextureStorage::tinted(double red, double green, double blue) {
    std::optional<std::uint64_t> tint = tintKey(red, green, blue);
    if (!tint) return surface_;
    std::uint64_t key = *tint;
    if (auto it = tints_.find(key); it != tints_.end()) return it->second;
    // A handful of tints per image is normal (a tree in a few palettes); more means the tint is
    // animating, and keeping every step would only hoard memory.
    if (tints_.size() >= 8) dropTints();
    std::uint32_t r = key >> 24, g = (key >> 12) & 4095, b = key & 4095;
    int w = width(), h = height();
    cairo_surface_t* copy = createImage(w, h);
    // When no copy can be made, the caller gets the untinted image rather than null.
    if (!copy) return surface_;
    // Finishes pending drawing, so that the pixels read directly below are complete.
    cairo_surface_flush(surface_);
    const unsigned char* src = cairo_image_surface_get_data(surface_);
    unsigned char* dst = cairo_image_surface_get_data(copy);
    int srcStride = cairo_image_surface_get_stride(surface_), dstStride = cairo_image_surface_get_stride(copy);
    // Premultiplied channels stay within alpha when scaled down, so the copy stays valid.
    for (int y = 0; y < h; ++y) {
        const std::uint32_t* in = reinterpret_cast<const std::uint32_t*>(src + y * srcStride);
        std::uint32_t* out = reinterpret_cast<std::uint32_t*>(dst + y * dstStride);
        for (int x = 0; x < w; ++x) {
            std::uint32_t p = in[x];
            // A channel of 200 with r = 2048 gives 200 * 2048 / 4095 = 100. The largest product,
            // 255 * 4095, fits easily into 32 bits.
            std::uint32_t pr = ((p >> 16) & 0xff) * r / 4095;
            std::uint32_t pg = ((p >> 8) & 0xff) * g / 4095;
            std::uint32_t pb = (p & 0xff) * b / 4095;
            out[x] = (p & 0xff000000u) | (pr << 16) | (pg << 8) | pb;
        }
    }
    // The pixels were written without cairo knowing, so it must be told before it uses the
    // surface.
    cairo_surface_mark_dirty(copy);
    // The first copy kept puts the storage on the registry, where the release functions find it.
    if (!listed_) {
        std::lock_guard<std::mutex> held(tintedStorages().lock);
        tintedStorages().storages.insert(this);
        listed_ = true;
    }
    tints_[key] = copy;
    return copy;
}

std::vector<std::uint64_t> TextureStorage::tintKeys() const {
    std::vector<std::uint64_t> keys;
    for (const auto& [key, tint] : tints_) keys.push_back(key);
    return keys;
}

void TextureStorage::dropTintsExcept(const std::vector<std::uint64_t>& kept) {
    if (kept.empty()) return dropTints();
    std::erase_if(tints_, [&](const auto& entry) {
        if (std::find(kept.begin(), kept.end(), entry.first) != kept.end()) return false;
        cairo_surface_destroy(entry.second);
        return true;
    });
    // The map is already empty here; the call is for taking the storage off the registry.
    if (tints_.empty()) dropTints();
}

Texture::Texture(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Texture::~Texture() = default;

// Consumes the surface whatever the outcome. Null comes back for a failed decode, a side outside
// 1…maxSide or a failed conversion to ARGB32.
std::shared_ptr<Texture> Texture::adoptDecoded(cairo_surface_t* surface, FilteringMode filtering) {
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS || !validSide(cairo_image_surface_get_width(surface)) ||
        !validSide(cairo_image_surface_get_height(surface))) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    surface = asARGB32(surface);
    if (!surface) return nullptr;
    return adopt(surface, filtering);
}

std::shared_ptr<Texture> Texture::fromPNG(const std::filesystem::path& file, FilteringMode filtering) {
    return adoptDecoded(cairo_image_surface_create_from_png(file.c_str()), filtering);
}

namespace {
struct PngReader {
    std::string_view bytes;
    std::size_t offset = 0;
};
cairo_status_t readPng(void* closure, unsigned char* data, unsigned int length) {
    auto* reader = static_cast<PngReader*>(closure);
    // offset never passes the end, so the subtraction cannot wrap. A request is met in full or
    // refused: with 10 bytes and offset 8, asking for 4 is a read error.
    if (reader->bytes.size() - reader->offset < length) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(data, reader->bytes.data() + reader->offset, length);
    reader->offset += length;
    return CAIRO_STATUS_SUCCESS;
}
} // namespace

std::shared_ptr<Texture> Texture::fromPNGData(std::string_view bytes, FilteringMode filtering) {
    // cairo reads the stream to its end within the call below, so the reader can live on the stack
    // and merely borrow the bytes.
    PngReader reader{bytes};
    return adoptDecoded(cairo_image_surface_create_from_png_stream(readPng, &reader), filtering);
}

std::shared_ptr<Texture> Texture::fromDrawing(int pixelWidth, int pixelHeight,
                                              const std::function<void(cairo_t*)>& draw, FilteringMode filtering) {
    if (!validSide(pixelWidth) || !validSide(pixelHeight)) return nullptr;
    cairo_surface_t* surface = createImage(pixelWidth, pixelHeight);
    if (!surface) return nullptr;
    // The image starts out transparent and stays so without a draw function.
    if (draw) {
        cairo_t* cr = cairo_create(surface);
        draw(cr);
        // The status has to be read before cr is destroyed; a drawing that left cairo in an error
        // state yields no texture.
        bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
        cairo_destroy(cr);
        if (!ok) {
            cairo_surface_destroy(surface);
            return nullptr;
        }
    }
    cairo_surface_flush(surface);
    return adopt(surface, filtering);
}

std::shared_ptr<Texture> Texture::fromRGBA(int pixelWidth, int pixelHeight, const std::vector<std::uint8_t>& rgba,
                                           FilteringMode filtering) {
    if (!validSide(pixelWidth) || !validSide(pixelHeight)) return nullptr;
    // Widening before multiplying keeps the product from overflowing int. Bytes beyond the needed
    // count are ignored.
    size_t needed = size_t(pixelWidth) * size_t(pixelHeight) * 4;
    if (rgba.size() < needed) return nullptr;
    cairo_surface_t* surface = createImage(pixelWidth, pixelHeight);
    if (!surface) return nullptr;
    unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < pixelHeight; ++y) {
        // The input rows are tightly packed, while the surface's rows lie `stride` bytes apart.
        // Each pixel is one 32-bit word with alpha in the top byte, whatever the machine's byte
        // order.
        auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
        const std::uint8_t* in = rgba.data() + size_t(y) * size_t(pixelWidth) * 4;
        for (int x = 0; x < pixelWidth; ++x) {
            std::uint32_t r = in[4 * x], g = in[4 * x + 1], b = in[4 * x + 2], a = in[4 * x + 3];
            // Premultiplied input never has a channel above alpha; clamp so bad input cannot
            // produce an invalid pixel.
            r = std::min(r, a);
            g = std::min(g, a);
            b = std::min(b, a);
            row[x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
    cairo_surface_mark_dirty(surface);
    return adopt(surface, filtering);
}

// Expects a valid ARGB32 surface and hands it to a new storage; the texture starts out covering
// the whole image.
std::shared_ptr<Texture> Texture::adopt(cairo_surface_t* surface, FilteringMode filtering) {
    auto impl = std::make_unique<Impl>();
    impl->storage = std::make_shared<TextureStorage>(surface);
    impl->pixelRect = Rect(0, 0, impl->storage->width(), impl->storage->height());
    impl->filtering = filtering;
    return std::shared_ptr<Texture>(new Texture(std::move(impl)));
}

// The rectangle is in fractions of this texture's own part of the image, so cuts can be nested.
// The upper half (0, 0.5, 1, 0.5) of a 64 by 64 image has a clipped maxY of 1, so it begins at
// pixel row 0 and is 32 rows high.
std::shared_ptr<Texture> Texture::subTexture(const Rect& unitRect) const {
    Rect clipped = unitRect.standardized().intersection(Rect(0, 0, 1, 1));
    if (clipped.isEmpty()) return nullptr;
    const Rect& r = impl_->pixelRect;
    auto impl = std::make_unique<Impl>(*impl_);
    // Unit y grows upward while pixel rows grow downward.
    impl->pixelRect = Rect(r.minX() + clipped.minX() * r.width(), r.minY() + (1 - clipped.maxY()) * r.height(),
                           clipped.width() * r.width(), clipped.height() * r.height());
    return std::shared_ptr<Texture>(new Texture(std::move(impl)));
}

std::shared_ptr<Texture> Texture::cropped(const Rect& pixelRect) const {
    const Rect& r = impl_->pixelRect;
    // Unlike subTexture this refuses a rectangle that reaches outside instead of clipping it. The
    // negated comparisons make NaN fail too.
    if (!(pixelRect.width() > 0) || !(pixelRect.height() > 0) || !(pixelRect.minX() >= 0) || !(pixelRect.minY() >= 0) ||
        !(pixelRect.maxX() <= r.width()) || !(pixelRect.maxY() <= r.height()))
        return nullptr;
    auto impl = std::make_unique<Impl>(*impl_);
    // Rows count downward on both sides, so nothing is flipped: cropping at (8, 4) in a texture
    // that begins at (16, 16) begins at (24, 20) in the image.
    impl->pixelRect = Rect(r.minX() + pixelRect.minX(), r.minY() + pixelRect.minY(), pixelRect.width(), pixelRect.height());
    return std::shared_ptr<Texture>(new Texture(std::move(impl)));
}

std::shared_ptr<Texture> Texture::withFiltering(FilteringMode filtering) const {
    auto impl = std::make_unique<Impl>(*impl_);
    impl->filtering = filtering;
    return std::shared_ptr<Texture>(new Texture(std::move(impl)));
}

// This is the size of the texture's own part, while pixelWidth and pixelHeight measure the whole
// shared image: the upper half of a 64 by 64 image has size 64 by 32 but a pixelHeight of 64.
Size Texture::size() const { return impl_->pixelRect.size; }
int Texture::pixelWidth() const { return impl_->storage->width(); }
int Texture::pixelHeight() const { return impl_->storage->height(); }
FilteringMode Texture::filteringMode() const { return impl_->filtering; }
Rect Texture::pixelRect() const { return impl_->pixelRect; }
cairo_surface_t* Texture::cairoSurface() const { return impl_->storage->surface(); }

// Returns the whole shared image from the top row down, even for a cut-out texture. The colours
// stay premultiplied, the form fromRGBA takes.
std::vector<std::uint8_t> Texture::rgbaPixels() const {
    cairo_surface_t* surface = impl_->storage->surface();
    cairo_surface_flush(surface);
    int w = pixelWidth(), h = pixelHeight(), stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    std::vector<std::uint8_t> out(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
        for (int x = 0; x < w; ++x) {
            std::uint32_t p = row[x];
            std::uint8_t* o = out.data() + (size_t(y) * size_t(w) + size_t(x)) * 4;
            o[0] = (p >> 16) & 0xff;
            o[1] = (p >> 8) & 0xff;
            o[2] = p & 0xff;
            o[3] = p >> 24;
        }
    }
    return out;
}

// Writes the whole shared image as well, not just this texture's part of it; false means cairo
// could not write it.
bool Texture::writePNG(const std::filesystem::path& file) const {
    return cairo_surface_write_to_png(impl_->storage->surface(), file.c_str()) == CAIRO_STATUS_SUCCESS;
}

} // namespace orvane::platform::scene
