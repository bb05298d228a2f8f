#pragma once

#include <filesystem>

namespace orvane::platform {

// Access to a folder the user chose, held only while the program works in it. Every granted start
// is matched by one stop.
class FolderAccessScope {
public:
    virtual ~FolderAccessScope() = default;
    // True when access was granted; only then is `stopAccessing` called.
    virtual bool startAccessing(const std::filesystem::path& folder) = 0;
    virtual void stopAccessing(const std::filesystem::path& folder) = 0;
};

// Linux has no sandbox around chosen folders: access is always there.
class SystemFolderAccessScope final : public FolderAccessScope {
public:
    bool startAccessing(const std::filesystem::path&) override { return true; }
    void stopAccessing(const std::filesystem::path&) override {}
};

// Counts starts and stops in tests, so that an unbalanced start shows.
class CountingFolderAccessScope final : public FolderAccessScope {
public:
    bool grants = true;
    int starts = 0;       // granted starts
    int refusals = 0;
    int stops = 0;

    bool startAccessing(const std::filesystem::path&) override {
        if (!grants) {
            ++refusals;
            return false;
        }
        ++starts;
        return true;
    }
    void stopAccessing(const std::filesystem::path&) override { ++stops; }
    int balance() const { return starts - stops; }
};

} // namespace orvane::platform
