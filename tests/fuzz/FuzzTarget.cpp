// The entry point of one reader's fuzzer (built with ORVANE_FUZZ): ORVANE_FUZZ_PROPERTY names its
// property. A broken property ends the run as a crash, so that libFuzzer keeps the bytes.
// ORVANE_FUZZ_MUTATION, where set, names a change of the reader's own that half the mutations make
// in place of libFuzzer's.

#include "ReaderProperties.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (auto broken = orvane::fuzz::ORVANE_FUZZ_PROPERTY(bytes)) {
        std::fprintf(stderr, "\nproperty broken: %s\ninput: %s\n", broken->c_str(), orvane::fuzz::shown(bytes).c_str());
        std::abort();
    }
    return 0;
}

#ifdef ORVANE_FUZZ_MUTATION
extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t maxSize, unsigned int seed) {
    std::mt19937 random(seed);
    if (random() % 2 == 0) return LLVMFuzzerMutate(data, size, maxSize);
    const std::string changed =
        orvane::fuzz::ORVANE_FUZZ_MUTATION(std::string_view(reinterpret_cast<const char*>(data), size), random);
    if (changed.size() > maxSize || changed == std::string_view(reinterpret_cast<const char*>(data), size))
        return LLVMFuzzerMutate(data, size, maxSize);
    std::memcpy(data, changed.data(), changed.size());
    return changed.size();
}
#endif
