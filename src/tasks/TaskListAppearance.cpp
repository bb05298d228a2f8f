/*
 * Both functions ask the coordinator for the list on each call, so a result follows the lists as
 * they stand at that moment.
 */
#include "tasks/TaskListAppearance.h"

#include "tasks/TaskSyncCoordinator.h"

namespace orvane {

std::string listColorHex(const TaskSyncCoordinator& sync, const std::string& listID) {
    auto list = sync.list(listID);
    return list && list->colorHex ? *list->colorHex : defaultListColorHex;
}

std::string listTitle(const TaskSyncCoordinator& sync, const ExternalTaskReference& reference) {
    auto list = sync.list(reference.listID);
    return list ? list->title : reference.listTitle;
}

} // namespace orvane
