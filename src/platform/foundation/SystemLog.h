#pragma once

// The system log: syslog with the program's subsystem and a category; a capturing fake for tests.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace orvane::platform {

enum class LogLevel { info, error };

class SystemLog {
public:
    virtual ~SystemLog() = default;
    virtual void log(LogLevel level, const std::string& subsystem, const std::string& category,
                     const std::string& message) = 0;

    // The process-wide log (syslog unless replaced).
    static SystemLog& shared();
    // Replaces it, for tests (nullptr restores syslog); returns the replacement it replaces.
    static SystemLog* setSharedForTesting(SystemLog* log);
};

class SyslogSystemLog final : public SystemLog {
public:
    void log(LogLevel level, const std::string& subsystem, const std::string& category,
             const std::string& message) override;
};

class CapturingSystemLog final : public SystemLog {
public:
    struct Entry {
        LogLevel level;
        std::string subsystem;
        std::string category;
        std::string message;
        bool operator==(const Entry&) const = default;
    };
    void log(LogLevel level, const std::string& subsystem, const std::string& category,
             const std::string& message) override;
    std::vector<Entry> entries() const;
    void clear();

private:
    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
};

} // namespace orvane::platform
