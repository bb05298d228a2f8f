/*
 * Prepares settings stores for tests by copying installed service and schema files into temporary
 * folders, so the installed files are only read. Each constructor stops at the first missing
 * piece, leaving its result unset. Callers check the address or folder first, then ask for the
 * reason.
 */
#include "support/DesktopStores.h"

#include "platform/foundation/ProcessRunner.h"

#include <system_error>

namespace orvane::testing {

namespace fs = std::filesystem;

const char* XfconfService::serviceFile = "/usr/share/dbus-1/services/org.xfce.Xfconf.service";

XfconfService::XfconfService() {
    std::error_code error;
    if (!fs::exists(serviceFile, error)) return;
    fs::copy_file(serviceFile, services_ / "org.xfce.Xfconf.service", error);
    if (error) return;
    // Created only once the service file is in place, so a null bus_ means that step failed, while
    // an empty address means the bus itself did not start.
    bus_ = std::make_unique<PrivateBus>(std::map<std::string, std::string>{{"XDG_CONFIG_HOME", config_.path().string()}},
                                        std::vector<fs::path>{services_.path()});
}

std::string XfconfService::whyUnavailable() const {
    if (!bus_) return std::string("xfconf is not installed (") + serviceFile + " is missing; scripts/setup installs it)";
    if (bus_->address().empty()) return "dbus-daemon did not start (its log: " + bus_->log().string() + ")";
    return {};
}

CompiledSchemas::CompiledSchemas(const std::vector<std::string>& installed, const std::vector<std::string>& texts) {
    std::error_code error;
    for (const std::string& id : installed) {
        fs::path source = fs::path("/usr/share/glib-2.0/schemas") / (id + ".gschema.xml");
        fs::copy_file(source, directory_ / source.filename(), error);
        if (error) {
            problem_ = source.string() + " is not installed (scripts/setup installs it)";
            return;
        }
    }
    // Numbered names keep the texts apart: two become given0.gschema.xml and given1.gschema.xml.
    // The compiler reads only files with that ending.
    for (std::size_t i = 0; i < texts.size(); ++i) directory_.write("given" + std::to_string(i) + ".gschema.xml", texts[i]);
    platform::ProcessRequest compile;
    compile.executable = "glib-compile-schemas";
    compile.arguments = {directory_.path().string()};
    compile.timeout = 20;
    if (!platform::SystemProcessRunner().run(compile).succeeded()) {
        problem_ = "glib-compile-schemas failed or is missing";
        return;
    }
    // Set last, so a non-empty folder_ means compilation succeeded and problem_ is empty.
    folder_ = directory_.path();
}

} // namespace orvane::testing
