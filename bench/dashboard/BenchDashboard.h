#pragma once

// The dashboard as a measurement shows it: over a controller, on one page, with nothing behind its
// buttons that open other windows; and a window's drawing as the program does it.

#include "../ViewFrame.h"

#include "platform/runloop/RunLoop.h"
#include "platform/ui/ViewGraph.h"
#include "session/FocusAppController.h"
#include "ui/dashboard/DashboardView.h"
#include "ui/editors/ProjectEditorState.h"
#include "ui/editors/TimerPresetEditorState.h"

#include <cairo.h>

#include <memory>
#include <vector>

namespace orvane::bench {

// A window's drawing: its graph, and the image it keeps and redraws in part, the damaged areas
// only, counting what it drew; at a scale of device pixels per point.
struct BenchWindow {
    platform::ui::ViewGraph graph;
    double scale;
    cairo_surface_t* image;
    double drawnArea = 0;
    double drawnRects = 0;

    BenchWindow(platform::ui::View root, platform::ui::Size size, platform::RunLoop& loop, double scale = 1)
        : graph(std::move(root), platform::ui::Environment{}.withRunLoop(loop)), scale(scale),
          image(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(size.width * scale), int(size.height * scale))) {
        graph.setSize(size);
        for (int i = 0; i < 3; ++i) graph.update();
        graph.takeDamage();
        paint({platform::ui::Rect(0, 0, size.width, size.height)});
    }
    ~BenchWindow() { cairo_surface_destroy(image); }
    BenchWindow(const BenchWindow&) = delete;
    BenchWindow& operator=(const BenchWindow&) = delete;

    void redraw() {
        if (graph.needsUpdate()) graph.update();
        auto damage = graph.takeDamage();
        if (!damage) damage = std::vector<platform::ui::Rect>{platform::ui::Rect(0, 0, graph.size().width, graph.size().height)};
        paint(*damage);
        for (const platform::ui::Rect& area : *damage) drawnArea += area.width * area.height;
        drawnRects += static_cast<double>(damage->size());
    }

private:
    void paint(const std::vector<platform::ui::Rect>& areas) {
        cairo_t* cr = cairo_create(image);
        cairo_scale(cr, scale, scale);
        for (const platform::ui::Rect& area : areas) {
            cairo_save(cr);
            cairo_rectangle(cr, area.x, area.y, area.width, area.height);
            cairo_clip(cr);
            cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
            cairo_paint(cr);
            cairo_restore(cr);
            graph.render(cr, scale, area);
        }
        cairo_destroy(cr);
        cairo_surface_flush(image);
    }
};

inline DashboardView dashboardOn(FocusAppController& c, DashboardSection section, DashboardNavigationState& navigation) {
    return DashboardView{
        .pibbet = {},
        .controller = c,
        .onToggleFennolux = [] {},
        .onDefineWallpaperArea = [] {},
        .onOpenResolutionPreview = [] {},
        .selection = section,
        .projectEditorState = std::make_shared<ProjectEditorState>(),
        .timerEditorState = std::make_shared<TimerPresetEditorState>(),
        .navigationState = navigation,
        .browsedWorldID = c.activeWorldID().get(),
        .selectedArchiveObjectID = std::nullopt,
        .requestedHistorySessionID = std::nullopt,
        .theme = ForestTheme::active(),
    };
}

} // namespace orvane::bench
