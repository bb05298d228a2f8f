#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

namespace orvane {

// A failure of the store file: it cannot be opened, read or written. The message says what failed;
// `code` is the storage engine's extended result code, or 0 for failures found by our own checks.
class StoreError : public std::runtime_error {
public:
    explicit StoreError(const std::string& message, int code = 0) : std::runtime_error(message), code_(code) {}
    int code() const { return code_; }

    // The file could not be read: it is damaged, is not a database, or the disk failed to read it.
    // Every other failure of the engine (the file locked by another program, read-only, a full
    // disk, a failed write) leaves the data as it was and can pass.
    bool isReadFailure() const;
    // The write failed for want of space: the engine says the disk is full, or says only that the
    // disk failed while the file system holding `folder` has no room left (a journal or its index
    // that cannot grow fails so).
    bool isFullDisk(const std::filesystem::path& folder) const;
    // The engine could not write: the file or its journal may not be written or made, the disk
    // refused the write, or it is full. What stood in the way is for the file system to say.
    bool isRefusedWrite() const;

private:
    int code_;
};

} // namespace orvane
