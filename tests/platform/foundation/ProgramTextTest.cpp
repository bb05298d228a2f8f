#include "platform/foundation/ProgramText.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

[[gnu::noinline]] int sevenTimesPlusOne(int x) { return x * 7 + 1; }

// The line of /proc/self/maps that holds an address.
std::string mappingOf(std::uintptr_t address) {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        std::uintptr_t from = 0, to = 0;
        if (std::sscanf(line.c_str(), "%lx-%lx", &from, &to) == 2 && address >= from && address < to) return line;
    }
    return {};
}

} // namespace

// The program's code moved under itself keeps running at the same addresses, now from memory of
// no file, readable and executable but never writable. In a child: the move is for the whole
// process's life.
TEST(ProgramText, CodeMovedToLargePagesRunsOnWhereItWas) {
    const auto function = reinterpret_cast<std::uintptr_t>(&sevenTimesPlusOne);
    const std::string before = mappingOf(function);
    ASSERT_NE(before.find("r-xp"), std::string::npos) << before;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (!orvane::platform::moveProgramTextToLargePages()) _exit(2);
        if (sevenTimesPlusOne(6) != 43) _exit(3);
        // The function may lie in the small-page edge left in place; a function of the moved
        // part answers for the move.
        std::istringstream fields(mappingOf(reinterpret_cast<std::uintptr_t>(&orvane::platform::moveCodeToLargePages)));
        std::string range, permissions, offset, device, inode, path;
        fields >> range >> permissions >> offset >> device >> inode >> path;
        if (permissions != "r-xp") _exit(4);
        _exit(path.empty() || inode == "0" ? 0 : 5);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "2: nothing moved, 3: the code ran wrongly, 4: not read-only code, 5: still the file's";
}

// Code smaller than one large page, or an empty range, is left where it is.
TEST(ProgramText, LessThanALargePageStaysWhereItIs) {
    const auto function = reinterpret_cast<std::uintptr_t>(&sevenTimesPlusOne);
    EXPECT_FALSE(orvane::platform::moveCodeToLargePages(function, function + 4096));
    EXPECT_FALSE(orvane::platform::moveCodeToLargePages(0, 0));
    EXPECT_EQ(sevenTimesPlusOne(1), 8);
}
