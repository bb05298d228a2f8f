#include "platform/system/detail/PNGWriter.h"

#include <libdeflate.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string_view>

namespace orvane::platform::system::detail {

namespace {

// Memory of its own for one picture, given back to the system when it goes: held by a thread of
// the heap, buffers this large would stay with the process long after. In large pages where the
// system has them: a picture's megabytes are then a few page faults rather than thousands.
class MappedBuffer {
public:
    explicit MappedBuffer(std::size_t size) : size_(size) {
        void* at = size ? ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0) : MAP_FAILED;
        data_ = at == MAP_FAILED ? nullptr : static_cast<std::uint8_t*>(at);
        if (data_) ::madvise(data_, size_, MADV_HUGEPAGE);
    }
    ~MappedBuffer() {
        if (data_) ::munmap(data_, size_);
    }
    MappedBuffer(const MappedBuffer&) = delete;
    MappedBuffer& operator=(const MappedBuffer&) = delete;

    std::uint8_t* data() const { return data_; }
    std::size_t size() const { return size_; }

private:
    std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
};

std::uint32_t alphaOf(std::uint32_t pixel) { return pixel >> 24; }

// x × a / 255, rounded as pixman rounds it.
std::uint32_t multiply(std::uint32_t x, std::uint32_t a) {
    std::uint32_t t = x * a + 0x80;
    return ((t >> 8) + t) >> 8;
}

// `source` over `destination`, both premultiplied, as pixman's OVER combines them.
std::uint32_t over(std::uint32_t source, std::uint32_t destination) {
    std::uint32_t rest = 255 - alphaOf(source);
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        std::uint32_t channel = ((source >> shift) & 0xff) + multiply((destination >> shift) & 0xff, rest);
        out |= std::min<std::uint32_t>(channel, 255) << shift;
    }
    return out;
}

// One row of the picture: the background, each part drawn over it.
void composeRow(std::uint32_t* row, int y, int width, std::uint32_t background, const std::vector<PicturePart>& parts) {
    std::fill(row, row + width, background);
    for (const PicturePart& part : parts) {
        if (y < part.y || y >= part.y + part.height) continue;
        int from = std::max(part.x, 0), to = std::min(part.x + part.width, width);
        const std::uint32_t* source = part.pixels + std::size_t(y - part.y) * part.width - part.x;
        for (int x = from; x < to; ++x) {
            // Opaque pixels, and any over nothing, come through as they are.
            std::uint32_t s = source[x];
            row[x] = alphaOf(s) == 255 || row[x] == 0 ? s : over(s, row[x]);
        }
    }
}

// Whether every pixel of the picture is opaque.
bool isOpaque(int width, int height, std::uint32_t background, const std::vector<PicturePart>& parts) {
    auto covers = [&](const PicturePart& part) {
        return part.x <= 0 && part.y <= 0 && part.x + part.width >= width && part.y + part.height >= height;
    };
    // The background shows wherever no part covers the picture wholly: then it decides too.
    bool backgroundShows = std::none_of(parts.begin(), parts.end(), covers);
    if (backgroundShows && alphaOf(background) != 255) return false;
    if (alphaOf(background) == 255) return true;  // whatever lies over it, opaque stays opaque
    for (const PicturePart& part : parts) {
        std::uint32_t all = 0xff000000u;
        std::size_t count = std::size_t(part.width) * part.height;
        for (std::size_t i = 0; i < count; ++i) all &= part.pixels[i];
        if (alphaOf(all) != 255) return false;
    }
    return true;
}

// A row as PNG wants it, filtered with the left neighbour ("Sub"): the filter's byte, then the
// bytes of each pixel less those of the one before. RGB, or RGBA unpremultiplied as cairo does.
void filterRow(const std::uint32_t* row, int width, bool opaque, std::uint8_t* out) {
    *out++ = 1;
    if (opaque) {
        static_assert(std::endian::native == std::endian::little, "pixels are read as little-endian words");
        // Each byte less the one before it, four at a time, then red, green and blue in that
        // order: written as four bytes, the fourth overwritten by the next pixel's.
        std::uint32_t before = 0;
        for (int x = 0; x < width; ++x, out += 3) {
            std::uint32_t pixel = row[x];
            std::uint32_t difference = ((pixel | 0x80808080u) - (before & 0x7f7f7f7fu)) ^ ((pixel ^ ~before) & 0x80808080u);
            std::uint32_t rgb = __builtin_bswap32(difference) >> 8;
            std::memcpy(out, &rgb, 4);
            before = pixel;
        }
        return;
    }
    std::uint8_t before[4] = {0, 0, 0, 0};
    for (int x = 0; x < width; ++x) {
        std::uint32_t pixel = row[x], alpha = alphaOf(pixel);
        std::uint8_t bytes[4] = {0, 0, 0, 0};
        if (alpha) {
            for (int c = 0; c < 3; ++c) bytes[c] = std::uint8_t((((pixel >> (16 - 8 * c)) & 0xff) * 255 + alpha / 2) / alpha);
            bytes[3] = std::uint8_t(alpha);
        }
        for (int c = 0; c < 4; ++c) {
            *out++ = std::uint8_t(bytes[c] - before[c]);
            before[c] = bytes[c];
        }
    }
}

void putBigEndian(std::uint8_t* at, std::uint32_t value) {
    at[0] = std::uint8_t(value >> 24);
    at[1] = std::uint8_t(value >> 16);
    at[2] = std::uint8_t(value >> 8);
    at[3] = std::uint8_t(value);
}

class ChunkWriter {
public:
    explicit ChunkWriter(int fd) : fd_(fd) {}

    bool raw(const void* data, std::size_t size) {
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        while (ok_ && size > 0) {
            ssize_t written = ::write(fd_, bytes, size);
            if (written < 0 && errno == EINTR) continue;
            ok_ = written > 0;
            if (ok_) bytes += written, size -= std::size_t(written);
        }
        return ok_;
    }
    // A chunk: its length, type, data and the CRC of type and data.
    bool chunk(std::string_view type, const std::uint8_t* data, std::size_t size) {
        std::uint8_t head[8];
        putBigEndian(head, std::uint32_t(size));
        std::memcpy(head + 4, type.data(), 4);
        std::uint32_t crc = libdeflate_crc32(0, head + 4, 4);
        if (size) crc = libdeflate_crc32(crc, data, size);
        std::uint8_t tail[4];
        putBigEndian(tail, crc);
        return raw(head, 8) && raw(data, size) && raw(tail, 4);
    }

private:
    int fd_;
    bool ok_ = true;
};

} // namespace

bool writePNG(const std::filesystem::path& file, int width, int height, std::uint32_t background,
              const std::vector<PicturePart>& parts) {
    if (width <= 0 || height <= 0) return false;
    bool opaque = isOpaque(width, height, background, parts);
    std::size_t rowBytes = 1 + std::size_t(width) * (opaque ? 3 : 4);
    // A byte to spare: the last RGB pixel is written as four.
    MappedBuffer filtered(rowBytes * height + 1);
    if (!filtered.data()) return false;
    // A picture that is one part over nothing is that part's rows as they are.
    const PicturePart* alone = parts.size() == 1 && background == 0 && parts[0].x == 0 && parts[0].y == 0 &&
                                       parts[0].width == width && parts[0].height == height
                                   ? &parts[0]
                                   : nullptr;
    std::vector<std::uint32_t> row(alone ? 0 : static_cast<std::size_t>(width));
    for (int y = 0; y < height; ++y) {
        const std::uint32_t* pixels = alone ? alone->pixels + std::size_t(y) * width : row.data();
        if (!alone) composeRow(row.data(), y, width, background, parts);
        filterRow(pixels, width, opaque, filtered.data() + rowBytes * y);
    }

    // The fastest level: with the rows filtered it compresses the forest nearly as well as the
    // slowest, at a tenth of the time. Kept by the thread (a few hundred kilobytes).
    thread_local std::unique_ptr<libdeflate_compressor, decltype(&libdeflate_free_compressor)> compressor(
        libdeflate_alloc_compressor(1), &libdeflate_free_compressor);
    if (!compressor) return false;
    std::size_t input = rowBytes * height;
    MappedBuffer compressed(libdeflate_zlib_compress_bound(compressor.get(), input));
    std::size_t size =
        compressed.data() ? libdeflate_zlib_compress(compressor.get(), filtered.data(), input, compressed.data(), compressed.size()) : 0;
    if (size == 0) return false;

    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    ChunkWriter out(fd);
    static constexpr std::array<std::uint8_t, 8> signature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::uint8_t header[13];
    putBigEndian(header, std::uint32_t(width));
    putBigEndian(header + 4, std::uint32_t(height));
    header[8] = 8;                // bits per channel
    header[9] = opaque ? 2 : 6;   // RGB or RGBA
    header[10] = header[11] = header[12] = 0;  // deflate, adaptive filtering, not interlaced
    bool written = out.raw(signature.data(), signature.size()) && out.chunk("IHDR", header, sizeof header);
    // The compressed rows in chunks of a size every reader takes.
    constexpr std::size_t chunkSize = 1 << 20;
    for (std::size_t at = 0; written && at < size; at += chunkSize)
        written = out.chunk("IDAT", compressed.data() + at, std::min(chunkSize, size - at));
    written = written && out.chunk("IEND", nullptr, 0);
    return ::close(fd) == 0 && written;
}

} // namespace orvane::platform::system::detail
