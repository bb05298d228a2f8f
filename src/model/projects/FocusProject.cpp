/*
 * Stores focus projects and their folder links as JSON, supplies the starting set of projects, and
 * checks whether a project may be saved. Reading does not apply the save rules, so a record with a
 * blank name or an unlisted icon still loads, and code that edits a project has to call
 * validationMessage() itself. The name mode is stored as a string, and reading fails on one that
 * toString() does not produce.
 */
#include "model/projects/FocusProject.h"

#include "model/JsonEnum.h"
#include "model/projects/ProjectColor.h"
#include "model/projects/ProjectIcons.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Text.h"

#include <algorithm>

namespace orvane {

using platform::json::Bytes;
using platform::json::ObjectReader;
using platform::json::ObjectWriter;

std::string_view toString(ProjectNameMode mode) {
    switch (mode) {
    case ProjectNameMode::custom: return "custom";
    case ProjectNameMode::linkedFolder: return "linkedFolder";
    }
    return "custom";
}

std::optional<ProjectNameMode> projectNameModeFromString(std::string_view text) {
    // The search covers only allProjectNameModes, so a mode missing from that list could be
    // written but not read back.
    for (auto mode : allProjectNameModes)
        if (toString(mode) == text) return mode;
    return std::nullopt;
}

ProjectFolderLink ProjectFolderLink::fromJSON(const Json& json) {
    ObjectReader r(json, "ProjectFolderLink");
    // The values are filled in by position, so their order has to follow the members of
    // ProjectFolderLink. Bytes marks the bookmark as binary data here and in toJSON(), and the two
    // must agree.
    return ProjectFolderLink{r.required<Bytes>("bookmarkData").data, r.required<std::string>("lastKnownPath")};
}

Json ProjectFolderLink::toJSON() const {
    return ObjectWriter("ProjectFolderLink").set("bookmarkData", Bytes{bookmarkData}).set("lastKnownPath", lastKnownPath).take();
}

FocusProject FocusProject::fromJSON(const Json& json) {
    ObjectReader r(json, "FocusProject");
    FocusProject p;
    p.id = r.required<UUID>("id");
    p.name = r.required<std::string>("name");
    p.colorHex = r.required<std::string>("colorHex");
    p.preferredObjectFamily = r.required<std::string>("preferredObjectFamily");
    p.iconName = r.optional<std::string>("iconName");
    p.projectDescription = r.optional<std::string>("projectDescription");
    p.folderLink = r.optional<ProjectFolderLink>("folderLink");
    p.nameMode = json_enum::required<ProjectNameMode>(r, "nameMode", projectNameModeFromString);
    p.preferredFocusMinutes = r.optional<std::int64_t>("preferredFocusMinutes");
    p.createdAt = r.required<Date>("createdAt");
    p.archivedAt = r.optional<Date>("archivedAt");
    return p;
}

Json FocusProject::toJSON() const {
    return ObjectWriter("FocusProject")
        .set("id", id)
        .set("name", name)
        .set("colorHex", colorHex)
        .set("preferredObjectFamily", preferredObjectFamily)
        .setOptional("iconName", iconName)
        .setOptional("projectDescription", projectDescription)
        .setOptional("folderLink", folderLink)
        .setJson("nameMode", json_enum::encode(nameMode))
        .setOptional("preferredFocusMinutes", preferredFocusMinutes)
        .set("createdAt", createdAt)
        .setOptional("archivedAt", archivedAt)
        .take();
}

const std::vector<FocusProject>& FocusProject::defaultProjects() {
    // Built on the first call and shared by all later ones; callers that want to change a project
    // work on a copy.
    static const std::vector<FocusProject> projects = [] {
        auto make = [](const char* id, const char* name, const char* color, const char* family) {
            FocusProject p;
            // The ids are fixed, not generated, so records that refer to a default project still
            // match it after a restart.
            p.id = UUID::fromString(id);
            p.name = name;
            p.colorHex = color;
            p.preferredObjectFamily = family;
            // A constant date keeps the list identical from one launch to the next.
            p.createdAt = Date(0);
            return p;
        };
        return std::vector<FocusProject>{
            make("11111111-1111-1111-1111-111111111111", "Work", "#4F8EF7", "oak"),
            make("22222222-2222-2222-2222-222222222222", "Study", "#34A853", "birch"),
            make("33333333-3333-3333-3333-333333333333", "Personal", "#F9AB00", "flowers"),
            make("44444444-4444-4444-4444-444444444444", "Deep Work", "#8E6CEF", "ginkgo"),
        };
    }();
    return projects;
}

// Reports only the first problem: a blank name with a bad color gives the name message. The object
// family, folder link and preferred minutes are not checked.
std::optional<std::string> FocusProject::validationMessage() const {
    if (platform::text::trimmed(name).empty()) return "Project name cannot be empty.";
    if (!normalizedProjectColorHex(colorHex)) return "Choose a valid project color.";
    // Having no icon is allowed; a name that is set must match a listed one exactly.
    if (iconName && std::find(projectIconNames.begin(), projectIconNames.end(), *iconName) == projectIconNames.end())
        return "Choose one of the available project icons.";
    // Exactly 200 characters pass and 201 do not. The text is counted untrimmed, so blanks at
    // either end count too.
    if (projectDescription && platform::text::characterCount(*projectDescription) > 200)
        return "Keep the description within 200 characters.";
    return std::nullopt;
}

} // namespace orvane
