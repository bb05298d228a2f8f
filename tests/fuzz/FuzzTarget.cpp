// The entry point of one reader's fuzzer (built with ORVANE_FUZZ): ORVANE_FUZZ_PROPERTY names its
// property. A broken property ends the run as a crash, so that libFuzzer keeps the bytes.

#include "ReaderProperties.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (auto broken = orvane::fuzz::ORVANE_FUZZ_PROPERTY(bytes)) {
        std::fprintf(stderr, "\nproperty broken: %s\ninput: %s\n", broken->c_str(), orvane::fuzz::shown(bytes).c_str());
        std::abort();
    }
    return 0;
}
