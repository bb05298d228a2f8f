#include "platform/foundation/Paths.h"
#include "support/ProcessSettings.h"
#include "support/ChildProcess.h"
#include "support/TestIsolation.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <string>
#include <unistd.h>

extern char** environ;

namespace {

// CTest runs the tests of a program in a shuffled order, a new one each time, so that no test can
// lean on what an earlier one left behind. The order is named before the first test (a crash ends
// the output without a summary): the same seed, shard and filter run the tests in it again.
class ShuffledOrder final : public ::testing::EmptyTestEventListener {
    void OnTestIterationStart(const ::testing::UnitTest& unit, int) override {
        if (!GTEST_FLAG_GET(shuffle)) return;
        std::string command;
        for (char** entry = environ; *entry; ++entry) {
            const std::string variable = *entry;
            // The run's own mark and log folder are made anew by each run.
            if (variable.starts_with(orvane::testing::runMarkVariable) || variable.starts_with(orvane::testing::logFolderVariable))
                continue;
            if (variable.rfind("GTEST_", 0) == 0 || variable.rfind("ORVANE_", 0) == 0) command += variable + " ";
        }
        command += orvane::platform::paths::executablePath().string() + " --gtest_shuffle --gtest_random_seed=" +
                   std::to_string(unit.random_seed());
        if (const std::string filter = GTEST_FLAG_GET(filter); filter != "*") command += " --gtest_filter='" + filter + "'";
        std::cout << "Shuffled with seed " << unit.random_seed() << "; this order again: " << command << std::endl;
    }
};

} // namespace

// Every test binary starts with its user folders pointed at a scratch place, so no test can touch
// the real store or user defaults, and with the build's resource folder. Each test must leave
// these and the process's other settings as it found them. Nothing of the desktop it runs on is
// within reach, and what its tests start ends with it: the logs of those helpers stay in the build
// tree when a test fails.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    auto scratch = std::filesystem::temp_directory_path() / ("orvane-test-home-" + std::to_string(::getpid()));
    const auto logs = orvane::test::buildDirectory() / "logs" / std::to_string(::getpid());
    orvane::testing::isolateFromTheDesktop(scratch);
    orvane::testing::startReaper(logs);
    orvane::platform::paths::setApplicationSupportDirectory(scratch / "data" / "Kestrune");
    orvane::platform::paths::setConfigDirectory(scratch / "config" / "Kestrune");
    orvane::platform::paths::setResourceDirectory(orvane::test::resourceDirectory());
    ::testing::UnitTest::GetInstance()->listeners().Append(new ShuffledOrder);
    orvane::testing::checkProcessSettingsAroundEachTest();
    int result = RUN_ALL_TESTS();
    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
    if (result == 0) std::filesystem::remove_all(logs, ignored);
    return result;
}
