#pragma once

// The "Export Diagnostics" command: a save panel, then the report written atomically where the
// user chose, or an alert when that fails. Main thread only.

#include "diagnostics/BundleVersionInfo.h"

#include <string>

namespace orvane {

class AlertPresenter;
class AppDiagnostics;
class DisplayInventory;
class SavePanel;
struct SavePanelResponse;

class DiagnosticsExport {
public:
    static constexpr const char* panelTitle = "Export Diagnostics";
    static constexpr const char* panelMessage =
        "Saves app, system, display and schema details plus any local diagnostic events recorded since launch. "
        "No intentions, project names, file paths or session history. Nothing is sent automatically.";
    static constexpr const char* suggestedFileName = "ORVANE-diagnostics.json";
    static constexpr const char* failureMessage = "Could not save diagnostics.";
    static constexpr const char* failureInformativeText = "Choose another location and try again.";

    // Every collaborator must outlive the export, and the export must outlive a panel it opened.
    DiagnosticsExport(AppDiagnostics& recorder, SavePanel& panel, AlertPresenter& alerts,
                      const DisplayInventory& displays, BundleVersionInfo bundle = BundleVersionInfo::main());

    // Opens the panel and returns at once; the panel's answer finishes the export.
    // The save panel belongs to `askingWindow`, by its native id (0: none).
    void exportDiagnostics(std::uint64_t askingWindow = 0);
    // Writes the report for an OK answer with a location; does nothing for any other answer.
    void finishDiagnosticsExport(const SavePanelResponse& response);

private:
    AppDiagnostics& recorder_;
    SavePanel& panel_;
    AlertPresenter& alerts_;
    const DisplayInventory& displays_;
    BundleVersionInfo bundle_;
};

} // namespace orvane
