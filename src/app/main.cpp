#include "app/KestruneApp.h"
#include "platform/foundation/ProgramText.h"
#include "platform/ui/ResourceCaches.h"

namespace {

// Before any library starts, while the program has one thread.
void beforeLibraries(int argc, char** argv, char** environment) {
    orvane::platform::keepProgramTextInLargePages();
    orvane::platform::ui::takeGLibSlicesFromMalloc(argc, argv, environment);
}

} // namespace

[[gnu::used, gnu::section(".preinit_array")]] static void (*const beforeLibrariesStart)(int, char**, char**) = beforeLibraries;

int main(int argc, char** argv) { return orvane::KestruneApp::main(argc, argv); }
