#pragma once

// The desktops' own settings stores for tests that change them: Xfce's xfconfd on a private bus,
// and GSettings schemas compiled into a folder of the test's.

#include "support/PrivateBus.h"
#include "support/TempDirectory.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace orvane::testing {

// xfconfd on a private bus of its own: the bus starts it on demand from a copy of its service
// file, and it keeps its channels in a folder of the test's (XDG_CONFIG_HOME). Everything ends
// with the object.
class XfconfService {
public:
    XfconfService();
    // Empty when dbus-daemon or xfconfd is missing; `whyUnavailable` says which.
    const std::string& address() const { return bus_ ? bus_->address() : empty_; }
    std::string whyUnavailable() const;
    // Where xfconfd keeps its channels (xfce4/xfconf/xfce-perchannel-xml below it).
    const std::filesystem::path& configFolder() const { return config_.path(); }

    static const char* serviceFile;

private:
    TempDirectory config_;
    TempDirectory services_;
    std::unique_ptr<PrivateBus> bus_;
    std::string empty_;
};

// The named schemas of the desktop (their .gschema.xml files under /usr/share/glib-2.0/schemas),
// and any given as text, compiled into a folder of their own for GSETTINGS_SCHEMA_DIR. The path is
// empty when a schema is not installed or glib-compile-schemas fails.
class CompiledSchemas {
public:
    explicit CompiledSchemas(const std::vector<std::string>& installed, const std::vector<std::string>& texts = {});
    const std::filesystem::path& folder() const { return folder_; }
    std::string whyUnavailable() const { return problem_; }

private:
    TempDirectory directory_;
    std::filesystem::path folder_;
    std::string problem_;
};

} // namespace orvane::testing
