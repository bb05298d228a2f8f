/*
 * Renders a list of assets in parallel and writes those whose bytes differ from the file on disk.
 * Workers draw indexes from one shared counter until the list runs out, render in memory, compare,
 * and write when needed. A failure is kept under a lock and thrown to the caller once the threads
 * have joined; files written before it remain.
 */
#include "art/Generator.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace orvane::art {
namespace {

std::string readAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    // A missing file reads as empty, so it counts as different from a rendered picture and gets
    // written.
    if (!in) return {};
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Writes beside the target and renames, so a reader never sees half a file.
void writeFile(const std::filesystem::path& file, const std::string& bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::filesystem::path temporary = file;
    // The full name gets the suffix, so the temporary file shares the target's directory and the
    // rename stays on one file system. Two assets in a run must not share a path, or their threads
    // would write the same temporary.
    temporary += ".partial";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) throw std::runtime_error("cannot write " + temporary.string());
    }
    std::filesystem::rename(temporary, file);
}

} // namespace

GenerationReport generateAssets(const std::filesystem::path& root, const std::vector<const Asset*>& chosen,
                                unsigned threads) {
    // The largest pictures start first, so no big one is left running alone at the end.
    std::vector<const Asset*> assets = chosen;
    std::stable_sort(assets.begin(), assets.end(), [](const Asset* a, const Asset* b) {
        return static_cast<long>(a->width) * a->height > static_cast<long>(b->width) * b->height;
    });
    std::atomic<size_t> next{0};
    std::atomic<int> written{0}, unchanged{0};
    std::mutex failureLock;
    std::string failure;
    auto work = [&] {
        for (size_t i = next++; i < assets.size(); i = next++) {
            const Asset& asset = *assets[i];
            try {
                std::string bytes = asset.render();
                std::filesystem::path file = root / asset.path;
                if (readAll(file) == bytes) {
                    ++unchanged;
                } else {
                    writeFile(file, bytes);
                    ++written;
                }
            } catch (const std::exception& e) {
                std::lock_guard<std::mutex> lock(failureLock);
                if (failure.empty()) failure = asset.path + ": " + e.what();
                // Moves the counter past the end so that workers stop after their current asset.
                next = assets.size();
            }
        }
    };
    std::vector<std::thread> pool;
    // The calling thread works too: 8 threads for 3 assets means 2 in the pool plus the caller.
    // Zero threads still gives one worker.
    unsigned n = std::max(1u, std::min<unsigned>(threads, static_cast<unsigned>(assets.size())));
    for (unsigned t = 1; t < n; ++t) pool.emplace_back(work);
    work();
    for (auto& t : pool) t.join();
    if (!failure.empty()) throw std::runtime_error(failure);
    return {written.load(), unchanged.load()};
}

} // namespace orvane::art
