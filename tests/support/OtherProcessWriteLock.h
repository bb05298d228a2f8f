#pragma once

// Another process writing to the store file: it begins a write transaction and holds it, as a
// second program (or a backup tool) in the middle of its own write would, until it is released.
// Header-only: only the tests that use it link the storage engine.

#include <sqlite3.h>

#include <cerrno>
#include <filesystem>
#include <stdexcept>

#include <sys/wait.h>
#include <unistd.h>

namespace orvane::testing {

class OtherProcessWriteLock {
public:
    // Returns once the other process holds the lock; throws when it could not take it.
    explicit OtherProcessWriteLock(const std::filesystem::path& file) {
        int held[2], release[2];
        if (::pipe(held) != 0 || ::pipe(release) != 0) throw std::runtime_error("no pipe");
        child_ = ::fork();
        if (child_ < 0) throw std::runtime_error("no fork");
        if (child_ == 0) {
            ::close(held[0]);
            ::close(release[1]);
            holdUntilReleased(file, held[1], release[0]);
        }
        ::close(held[1]);
        ::close(release[0]);
        release_ = release[1];
        char answer = 0;
        ssize_t n;
        while ((n = ::read(held[0], &answer, 1)) < 0 && errno == EINTR) {
        }
        ::close(held[0]);
        if (n != 1 || answer != '1') {
            this->release();
            throw std::runtime_error("the other process could not lock the store");
        }
    }
    ~OtherProcessWriteLock() { release(); }
    OtherProcessWriteLock(const OtherProcessWriteLock&) = delete;
    OtherProcessWriteLock& operator=(const OtherProcessWriteLock&) = delete;

    // Ends the other process's write (rolled back) and waits for it to quit.
    void release() {
        if (child_ <= 0) return;
        ::close(release_);
        int status = 0;
        while (::waitpid(child_, &status, 0) < 0 && errno == EINTR) {
        }
        child_ = -1;
    }

private:
    [[noreturn]] static void holdUntilReleased(const std::filesystem::path& file, int held, int release) {
        sqlite3* db = nullptr;
        bool locked = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
                      sqlite3_busy_timeout(db, 5000) == SQLITE_OK &&
                      sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
        char answer = locked ? '1' : '0';
        (void)!::write(held, &answer, 1);
        char ignored;
        ssize_t n;
        do n = ::read(release, &ignored, 1);
        while (n > 0 || (n < 0 && errno == EINTR));
        // No cleanup beyond the file: the test process's state must not run twice.
        sqlite3_close_v2(db);
        _exit(0);
    }

    pid_t child_ = -1;
    int release_ = -1;
};

} // namespace orvane::testing
