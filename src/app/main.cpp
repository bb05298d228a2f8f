#include "app/KestruneApp.h"
#include "platform/ui/ResourceCaches.h"

// Before any library starts.
[[gnu::used, gnu::section(".preinit_array")]] static void (*const beforeLibraries)(int, char**, char**) =
    orvane::platform::ui::takeGLibSlicesFromMalloc;

int main(int argc, char** argv) { return orvane::KestruneApp::main(argc, argv); }
