#pragma once

#include "platform/foundation/JsonFwd.h"

#include <array>
#include <optional>
#include <string_view>

namespace orvane {

// The user's choices for the task integration. A default-built record is a new one.
struct TaskIntegrationPreferences {
    enum class Order { dueDate, list };
    static constexpr std::array<Order, 2> allOrders{Order::dueDate, Order::list};

    Order order = Order::dueDate;
    bool asksAtSessionEnd = true;
    bool offersNextTask = true;
    bool suggestsUrgentTask = true;

    bool operator==(const TaskIntegrationPreferences&) const = default;

    // Every key optional; a missing one keeps its default.
    static TaskIntegrationPreferences fromJSON(const Json& json);
    Json toJSON() const;
};

std::string_view toString(TaskIntegrationPreferences::Order order);
std::optional<TaskIntegrationPreferences::Order> taskOrderFromString(std::string_view text);

} // namespace orvane
