#include "platform/foundation/Paths.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

// Every test binary starts with its user folders pointed at a scratch place, so no test can touch
// the real store or user defaults, and with the build's resource folder.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    auto scratch = std::filesystem::temp_directory_path() / ("orvane-test-home-" + std::to_string(::getpid()));
    orvane::platform::paths::setApplicationSupportDirectory(scratch / "data" / "Kestrune");
    orvane::platform::paths::setConfigDirectory(scratch / "config" / "Kestrune");
    orvane::platform::paths::setResourceDirectory(orvane::test::resourceDirectory());
    int result = RUN_ALL_TESTS();
    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
    return result;
}
