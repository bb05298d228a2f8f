#include "platform/foundation/Paths.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <mutex>
#include <random>
#include <sstream>
#include <unistd.h>

namespace orvane::platform::paths {

namespace fs = std::filesystem;

namespace {
std::mutex overridesMutex;
fs::path supportOverride;
fs::path configOverride;
fs::path resourceOverride;

fs::path homeDirectory() {
    const char* home = std::getenv("HOME");
    if (home && *home) return home;
    return fs::temp_directory_path();
}

// An XDG base directory: the variable when it holds an absolute path, else the default under home.
fs::path xdgDirectory(const char* variable, const char* fallback) {
    const char* value = std::getenv(variable);
    if (value && *value == '/') return value;
    return homeDirectory() / fallback;
}
} // namespace

fs::path applicationSupportDirectory() {
    std::lock_guard lock(overridesMutex);
    if (!supportOverride.empty()) return supportOverride;
    return xdgDirectory("XDG_DATA_HOME", ".local/share") / "Kestrune";
}

fs::path configDirectory() {
    std::lock_guard lock(overridesMutex);
    if (!configOverride.empty()) return configOverride;
    return xdgDirectory("XDG_CONFIG_HOME", ".config") / "Kestrune";
}

fs::path runtimeDirectory() {
    const char* value = std::getenv("XDG_RUNTIME_DIR");
    if (value && *value == '/') return value;
    return fs::temp_directory_path();
}

fs::path executablePath() {
    std::error_code error;
    auto path = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::path() : path;
}

fs::path resourceDirectory() {
    {
        std::lock_guard lock(overridesMutex);
        if (!resourceOverride.empty()) return resourceOverride;
    }
    auto exe = executablePath();
    if (exe.empty()) return fs::path("/usr/share/orvane");
    return (exe.parent_path().parent_path() / "share" / "orvane").lexically_normal();
}

fs::path resource(const std::string& relativePath) { return resourceDirectory() / relativePath; }

void setApplicationSupportDirectory(fs::path path) {
    std::lock_guard lock(overridesMutex);
    supportOverride = std::move(path);
}
void setConfigDirectory(fs::path path) {
    std::lock_guard lock(overridesMutex);
    configOverride = std::move(path);
}
void setResourceDirectory(fs::path path) {
    std::lock_guard lock(overridesMutex);
    resourceOverride = std::move(path);
}

bool writeFileAtomically(const fs::path& path, std::string_view contents, std::string* error) {
    auto fail = [&](const std::string& what) {
        if (error) *error = what + ": " + std::strerror(errno);
        return false;
    };
    std::error_code ec;
    auto folder = path.parent_path();
    if (!folder.empty()) fs::create_directories(folder, ec);

    std::random_device device;
    auto temporary = path;
    temporary += ".tmp-" + std::to_string(device());
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return fail("cannot create " + temporary.string());
    const char* data = contents.data();
    std::size_t left = contents.size();
    while (left > 0) {
        ssize_t n = ::write(fd, data, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            ::unlink(temporary.c_str());
            return fail("cannot write " + temporary.string());
        }
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        ::unlink(temporary.c_str());
        return fail("cannot flush " + temporary.string());
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return fail("cannot replace " + path.string());
    }
    // Make the rename itself durable.
    int dirFd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

std::optional<std::string> readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return buffer.str();
}

} // namespace orvane::platform::paths
