// orvane-art: paints every image and synthesises every sound the program names into the
// resource folder, and writes review sheets for people to look at.
#include "art/AssetCatalog.h"
#include "art/Generator.h"
#include "art/ReviewSheets.h"

#include <cairo.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

int usage() {
    std::fprintf(stderr, "usage: orvane-art --out DIR [--review DIR] [--stamp FILE] [--only TEXT]... [--threads N]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::string out, review, stamp;
    std::vector<std::string> only;
    // hardware_concurrency may report 0 when the count is unknown, so the lower bound keeps one
    // worker. A 16-thread machine gets 8; the cap applies to this default, not to --threads.
    unsigned threads = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Takes the next word by advancing i. The && chain calls it just for the option that
        // matched, and an option at the end of the line gets null and falls through to usage().
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* v = nullptr;
        if (arg == "--out" && (v = value())) out = v;
        else if (arg == "--review" && (v = value())) review = v;
        else if (arg == "--stamp" && (v = value())) stamp = v;
        else if (arg == "--only" && (v = value())) only.push_back(v);
        else if (arg == "--threads" && (v = value())) threads = static_cast<unsigned>(std::max(1, std::atoi(v)));
        else return usage();
    }
    if (out.empty()) return usage();

    auto start = std::chrono::steady_clock::now();
    try {
        std::vector<const orvane::art::Asset*> chosen;
        for (const auto& asset : orvane::art::assetCatalog()) {
            bool wanted = only.empty();
            // Several --only texts widen the choice: an asset is kept when its path contains at
            // least one of them.
            for (const auto& text : only) wanted = wanted || asset.path.find(text) != std::string::npos;
            // These are addresses of catalogue entries, so the catalogue must stay alive until
            // generateAssets returns.
            if (wanted) chosen.push_back(&asset);
        }
        auto report = orvane::art::generateAssets(out, chosen, threads);
        double painted = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!review.empty()) orvane::art::writeReviewSheets(out, review);
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("orvane-art: %d written, %d unchanged in %.2f s; review sheets in %.2f s\n", report.written,
                    report.unchanged, painted, seconds - painted);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "orvane-art: %s\n", e.what());
        return 1;
    }
    // An exception has already returned 1 by here, so a failed run leaves an existing stamp
    // untouched.
    if (!stamp.empty()) std::ofstream(stamp) << "painted\n";
    // Frees cairo's global caches, which requires that no cairo object is still in use.
    cairo_debug_reset_static_data();
    return 0;
}
