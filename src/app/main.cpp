#include "BuildInfo.h"
#include "platform/foundation/Paths.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

int main(int argc, char** argv) {
    using namespace orvane::platform;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("ORVANE %s (Build %s)\n", orvane::buildinfo::version, orvane::buildinfo::build);
            return 0;
        }
    }
    std::error_code error;
    auto support = paths::applicationSupportDirectory();
    std::filesystem::create_directories(support, error);
    if (error) {
        std::fprintf(stderr, "ORVANE could not open local data: %s\n", error.message().c_str());
        return 1;
    }
    std::printf("ORVANE %s: data folder %s\n", orvane::buildinfo::version, support.c_str());
    return 0;
}
