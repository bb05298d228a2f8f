#include "platform/sound/SoundFile.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace orvane::platform::sound {

namespace {
// Longer than any sound this player is for; keeps a lying header from asking for gigabytes.
constexpr sf_count_t maxSeconds = 600;
} // namespace

std::optional<std::vector<float>> decodeSoundFile(const std::filesystem::path& file, AudioFormat format) {
    if (format.sampleRate <= 0 || format.channels <= 0) return std::nullopt;
    SF_INFO info{};
    SNDFILE* handle = sf_open(file.c_str(), SFM_READ, &info);
    if (!handle) return std::nullopt;
    if (info.channels <= 0 || info.samplerate <= 0 || info.frames <= 0) {
        sf_close(handle);
        return std::nullopt;
    }
    const int inChannels = info.channels;
    const sf_count_t wanted = std::min<sf_count_t>(info.frames, maxSeconds * info.samplerate);
    std::vector<float> raw(static_cast<std::size_t>(wanted) * inChannels);
    const sf_count_t got = sf_readf_float(handle, raw.data(), wanted);
    sf_close(handle);
    if (got <= 0) return std::nullopt;
    const auto frames = static_cast<std::size_t>(got);

    // Channels first, at the file's rate: mono goes to every channel, several mix down to one,
    // and otherwise each output channel takes the file's channel of that number (or its first).
    const auto outChannels = static_cast<std::size_t>(format.channels);
    std::vector<float> mapped(frames * outChannels);
    for (std::size_t f = 0; f < frames; ++f) {
        const float* in = &raw[f * inChannels];
        for (std::size_t c = 0; c < outChannels; ++c) {
            float v;
            if (outChannels == 1 && inChannels > 1) {
                double sum = 0;
                for (int i = 0; i < inChannels; ++i) sum += in[i];
                v = static_cast<float>(sum / inChannels);
            } else {
                v = in[c < static_cast<std::size_t>(inChannels) ? c : 0];
            }
            // A float file may hold anything; one NaN would poison the whole mix.
            mapped[f * outChannels + c] = std::isfinite(v) ? std::clamp(v, -1.0f, 1.0f) : 0.0f;
        }
    }
    if (info.samplerate == format.sampleRate) return mapped;

    // Linear interpolation: plain, and clean enough for short chimes.
    const double step = static_cast<double>(info.samplerate) / format.sampleRate;
    const auto outFrames = static_cast<std::size_t>(std::ceil(frames / step));
    std::vector<float> out(outFrames * outChannels);
    for (std::size_t f = 0; f < outFrames; ++f) {
        const double position = f * step;
        const auto i = std::min(static_cast<std::size_t>(position), frames - 1);
        const auto j = std::min(i + 1, frames - 1);
        const auto t = static_cast<float>(position - static_cast<double>(i));
        for (std::size_t c = 0; c < outChannels; ++c)
            out[f * outChannels + c] = mapped[i * outChannels + c] * (1 - t) + mapped[j * outChannels + c] * t;
    }
    return out;
}

std::optional<std::filesystem::path> systemSoundFile(const std::string& name, const std::filesystem::path& themeFolder) {
    // The desktop theme's sounds closest in meaning to the named ones: a finished task, a light
    // tick, an attention bell.
    static const std::map<std::string, std::string> files = {
        {"Glass", "complete.oga"},
        {"Tink", "message.oga"},
        {"Ping", "bell.oga"},
    };
    auto it = files.find(name);
    if (it == files.end()) return std::nullopt;
    std::filesystem::path file = themeFolder / it->second;
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) return std::nullopt;
    return file;
}

} // namespace orvane::platform::sound
