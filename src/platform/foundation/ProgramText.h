#pragma once

#include <cstdint>

namespace orvane::platform {

// Moves the program's own code into memory backed by large pages, where the system offers them:
// the code a second of the program runs is spread over hundreds of small pages, and on small pages
// what that second costs moves with where the linker happened to put each function (up to 1.7
// times between two orders of the same code, on a virtual machine); on large pages it does not.
// Call before any other thread starts. False when the code stays where it was (no large pages, a
// sanitizer or valgrind build, ORVANE_SMALL_PAGES set).
bool keepProgramTextInLargePages();

// The move itself, whatever the build and the system: the large-page-aligned part of the code
// between two addresses, or of the program's own code, goes into memory advised for large pages;
// false when nothing moved. The code keeps its addresses and runs on unchanged.
bool moveCodeToLargePages(std::uintptr_t from, std::uintptr_t to);
bool moveProgramTextToLargePages();

} // namespace orvane::platform
