#include "diagnostics/DiagnosticsExport.h"

#include "diagnostics/AlertPresenter.h"
#include "diagnostics/AppDiagnostics.h"
#include "diagnostics/DiagnosticReport.h"
#include "diagnostics/DisplayInventory.h"
#include "diagnostics/SavePanel.h"
#include "platform/foundation/Paths.h"

#include <exception>

namespace orvane {

DiagnosticsExport::DiagnosticsExport(AppDiagnostics& recorder, SavePanel& panel, AlertPresenter& alerts,
                                     const DisplayInventory& displays, BundleVersionInfo bundle)
    : recorder_(recorder), panel_(panel), alerts_(alerts), displays_(displays), bundle_(std::move(bundle)) {}

void DiagnosticsExport::exportDiagnostics(std::uint64_t askingWindow) {
    SavePanelRequest request{panelTitle, panelMessage, suggestedFileName, {"json"}, true, askingWindow};
    panel_.begin(request, [this](const SavePanelResponse& response) { finishDiagnosticsExport(response); });
}

void DiagnosticsExport::finishDiagnosticsExport(const SavePanelResponse& response) {
    if (!response.ok || !response.url) return;
    bool written = false;
    try {
        std::string bytes = recorder_.makeReport(bundle_, displays_).encodedJSON();
        // Only into a folder that is there: a place the person chose is never made up.
        written = platform::paths::writeChosenFileAtomically(*response.url, bytes);
    } catch (const std::exception&) {
        written = false;
    }
    // Recorded after the write, so a report never lists its own export; the next one does.
    if (written) {
        recorder_.record(DiagnosticEvent::exportCreated);
        return;
    }
    recorder_.record(DiagnosticEvent::exportFailed);
    alerts_.showAlert(failureMessage, failureInformativeText);
}

} // namespace orvane
