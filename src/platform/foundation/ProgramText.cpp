#include "platform/foundation/ProgramText.h"

#include <fcntl.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace orvane::platform {

namespace {

constexpr std::uintptr_t largePage = std::uintptr_t(2) << 20;

struct TextRange {
    std::uintptr_t begin = 0, end = 0;
};

// The program's own executable segment (the first object the loader lists is the program).
int findProgramText(dl_phdr_info* info, std::size_t, void* data) {
    auto* range = static_cast<TextRange*>(data);
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& header = info->dlpi_phdr[i];
        if (header.p_type == PT_LOAD && (header.p_flags & PF_X)) {
            range->begin = info->dlpi_addr + header.p_vaddr;
            range->end = range->begin + header.p_memsz;
            break;
        }
    }
    return 1;
}

bool underAnalysis() {
#if defined(__SANITIZE_ADDRESS__)
    // A sanitizer build's code is many times larger, and its tests start the program again and
    // again.
    return true;
#endif
    // Tools that run the program's code from their own copy of its mappings, or that name its
    // functions from the file behind each mapping, see the copy as code of no file.
    const char* preload = std::getenv("LD_PRELOAD");
    return (preload && (std::strstr(preload, "vgpreload") || std::strstr(preload, "valgrind"))) || std::getenv("ORVANE_SMALL_PAGES");
}

// "always [madvise] never": large pages are offered unless "never" is the one chosen. Read with
// plain calls: this runs before the libraries have set themselves up.
bool largePagesOffered() {
    const int file = open("/sys/kernel/mm/transparent_hugepage/enabled", O_RDONLY | O_CLOEXEC);
    if (file < 0) return false;
    char text[128] = {};
    const ssize_t read = ::read(file, text, sizeof text - 1);
    close(file);
    return read > 0 && std::strstr(text, "[never]") == nullptr;
}

} // namespace

bool moveCodeToLargePages(std::uintptr_t from, std::uintptr_t to) {
    const std::uintptr_t begin = (from + largePage - 1) & ~(largePage - 1);
    const std::uintptr_t end = to & ~(largePage - 1);
    if (from == 0 || end <= begin) return false;
    const std::size_t length = end - begin;
    // A large-page-aligned place for the copy.
    void* reserved = mmap(nullptr, length + largePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (reserved == MAP_FAILED) return false;
    const auto reservedBegin = reinterpret_cast<std::uintptr_t>(reserved);
    const std::uintptr_t aligned = (reservedBegin + largePage - 1) & ~(largePage - 1);
    if (aligned > reservedBegin) munmap(reserved, aligned - reservedBegin);
    if (reservedBegin + length + largePage > aligned + length)
        munmap(reinterpret_cast<void*>(aligned + length), reservedBegin + length + largePage - (aligned + length));
    void* copy = reinterpret_cast<void*>(aligned);
    if (madvise(copy, length, MADV_HUGEPAGE) != 0) {
        munmap(copy, length);
        return false;
    }
    std::memcpy(copy, reinterpret_cast<const void*>(begin), length);
    // Never writable and executable at once (a system that forbids making written memory
    // executable refuses here, and the code stays where it was).
    if (mprotect(copy, length, PROT_READ | PROT_EXEC) != 0) {
        munmap(copy, length);
        return false;
    }
    // The copy takes the code's place in one step; the code running this call runs on, the same
    // bytes at the same addresses.
    if (mremap(copy, length, length, MREMAP_MAYMOVE | MREMAP_FIXED, reinterpret_cast<void*>(begin)) == MAP_FAILED) {
        munmap(copy, length);
        return false;
    }
    return true;
}

bool keepProgramTextInLargePages() {
    if (underAnalysis() || !largePagesOffered()) return false;
    return moveProgramTextToLargePages();
}

bool moveProgramTextToLargePages() {
    TextRange text;
    dl_iterate_phdr(findProgramText, &text);
    return moveCodeToLargePages(text.begin, text.end);
}

} // namespace orvane::platform
