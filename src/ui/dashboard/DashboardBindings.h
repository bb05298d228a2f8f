#pragma once

// A binding to one field of the dashboard's navigation state, for the controls that write it
// directly (the world view switch, the browsed world, the chapter overview's selection, the reset
// confirmation).

#include "platform/ui/Binding.h"
#include "platform/ui/State.h"
#include "ui/dashboard/DashboardView.h"

namespace orvane {

template <class T>
platform::ui::Binding<T> navigationField(const platform::ui::State<DashboardView::Navigation>& navigation,
                                         T DashboardView::Navigation::*field) {
    return platform::ui::Binding<T>([navigation, field] { return navigation.get().*field; },
                                    [navigation, field](T value) {
                                        navigation.modify([&](DashboardView::Navigation& n) { n.*field = std::move(value); });
                                    });
}

} // namespace orvane
