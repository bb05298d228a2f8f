/*
 * Answers the calls a panel makes on the com.canonical.dbusmenu interface, from a DbusMenuLayout
 * that the caller passes in each time. answerDbusMenuCall picks a branch by method name, unpacks
 * the arguments, builds the reply through item and properties, and hands menu events to the
 * caller's callback. Id 0 is the root, which needs no entry of its own; other ids are looked up in
 * a flat list, so the menu is one level deep. Nothing is remembered between calls.
 */
#include "platform/display/detail/DbusMenu.h"

#include <gio/gio.h>

#include <algorithm>
#include <set>

namespace orvane::platform::display::detail {

// The argument types here have to agree with the format strings in answerDbusMenuCall: GetLayout's
// two out arguments, for example, are what it packs as "(u@(ia{sv}av))". Change both together.
const char dbusMenuInterfaceXML[] = R"xml(
<node>
  <interface name="com.canonical.dbusmenu">
    <property name="Version" type="u" access="read"/>
    <property name="TextDirection" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="IconThemePath" type="as" access="read"/>
    <method name="GetLayout">
      <arg type="i" name="parentId" direction="in"/>
      <arg type="i" name="recursionDepth" direction="in"/>
      <arg type="as" name="propertyNames" direction="in"/>
      <arg type="u" name="revision" direction="out"/>
      <arg type="(ia{sv}av)" name="layout" direction="out"/>
    </method>
    <method name="GetGroupProperties">
      <arg type="ai" name="ids" direction="in"/>
      <arg type="as" name="propertyNames" direction="in"/>
      <arg type="a(ia{sv})" name="properties" direction="out"/>
    </method>
    <method name="GetProperty">
      <arg type="i" name="id" direction="in"/>
      <arg type="s" name="name" direction="in"/>
      <arg type="v" name="value" direction="out"/>
    </method>
    <method name="Event">
      <arg type="i" name="id" direction="in"/>
      <arg type="s" name="eventId" direction="in"/>
      <arg type="v" name="data" direction="in"/>
      <arg type="u" name="timestamp" direction="in"/>
    </method>
    <method name="EventGroup">
      <arg type="a(isvu)" name="events" direction="in"/>
      <arg type="ai" name="idErrors" direction="out"/>
    </method>
    <method name="AboutToShow">
      <arg type="i" name="id" direction="in"/>
      <arg type="b" name="needUpdate" direction="out"/>
    </method>
    <method name="AboutToShowGroup">
      <arg type="ai" name="ids" direction="in"/>
      <arg type="ai" name="updatesNeeded" direction="out"/>
      <arg type="ai" name="idErrors" direction="out"/>
    </method>
    <signal name="ItemsPropertiesUpdated">
      <arg type="a(ia{sv})" name="updatedProps"/>
      <arg type="a(ias)" name="removedProps"/>
    </signal>
    <signal name="LayoutUpdated">
      <arg type="u" name="revision"/>
      <arg type="i" name="parent"/>
    </signal>
    <signal name="ItemActivationRequested">
      <arg type="i" name="id"/>
      <arg type="u" name="timestamp"/>
    </signal>
  </interface>
</node>)xml";

namespace {

// Points into `layout.entries`, so the result holds only while that list is unchanged. Null when
// no entry has the id; with duplicates the first one wins.
const DbusMenuEntry* entryWithID(const DbusMenuLayout& layout, int id) {
    auto found = std::find_if(layout.entries.begin(), layout.entries.end(), [id](const auto& e) { return e.id == id; });
    return found == layout.entries.end() ? nullptr : &*found;
}

// The root has no entry to find, so 0 is accepted before the lookup.
bool exists(const DbusMenuLayout& layout, int id) { return id == 0 || entryWithID(layout, id); }

// Panels read a single underscore as the mark of a keyboard mnemonic.
std::string escapedLabel(const std::string& label) {
    // Doubling keeps the underscore as visible text: "save_as" goes out as "save__as".
    std::string out;
    for (char c : label) {
        if (c == '_') out += '_';
        out += c;
    }
    return out;
}

// The properties of item `id` (0: the root), limited to `wanted` unless it is empty.
GVariant* properties(const DbusMenuLayout& layout, int id, const std::set<std::string>& wanted) {
    // The result is a floating reference: a caller either packs it into another variant, which
    // takes it over, or must sink and release it. An id without an entry gives an empty
    // dictionary, so callers check with exists() first where that matters.
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE_VARDICT);
    auto add = [&](const char* name, GVariant* value) {
        // Adding to the builder takes over the floating value. A value that is filtered out has no
        // taker, so it is sunk and released here, or it would leak.
        if (wanted.empty() || wanted.count(name)) g_variant_builder_add(&builder, "{sv}", name, value);
        else g_variant_unref(g_variant_ref_sink(value));
    };
    if (id == 0) {
        add("children-display", g_variant_new_string("submenu"));
    } else if (const auto* entry = entryWithID(layout, id)) {
        // A separator reports its type alone; label and enabled are left out even if asked for.
        if (entry->isSeparator) {
            add("type", g_variant_new_string("separator"));
        } else {
            add("label", g_variant_new_string(escapedLabel(entry->label).c_str()));
            add("enabled", g_variant_new_boolean(entry->enabled));
            // An entry that is not checked has no toggle properties at all, rather than a
            // toggle-state of 0.
            if (entry->checked) {
                add("toggle-type", g_variant_new_string("checkmark"));
                add("toggle-state", g_variant_new_int32(1));
            }
        }
    }
    return g_variant_builder_end(&builder);
}

// Builds the (id, properties, children) triple that GetLayout returns, calling itself for the
// children. Entries need ids other than 0, as 0 is taken for the root and would list the whole
// menu again.
GVariant* item(const DbusMenuLayout& layout, int id, int depth, const std::set<std::string>& wanted) {
    GVariantBuilder children;
    g_variant_builder_init(&children, G_VARIANT_TYPE("av"));
    // Depth 0 asks for the item alone and a negative depth for all levels. With depth 1 the root
    // lists its entries, each built with depth 0; entries have no children at any depth.
    if (id == 0 && depth != 0) {
        for (const auto& entry : layout.entries)
            g_variant_builder_add(&children, "v", item(layout, entry.id, depth < 0 ? -1 : depth - 1, wanted));
    }
    // "@" takes over the floating properties, and "av" consumes and clears the builder, so neither
    // is released here.
    return g_variant_new("(i@a{sv}av)", id, properties(layout, id, wanted), &children);
}

// "&s" only lends a pointer into the variant; the set stores copies, so the caller may release
// `strings` straight afterwards. An empty list gives an empty set, which properties() reads as no
// filter.
std::set<std::string> stringSet(GVariant* strings) {
    std::set<std::string> out;
    GVariantIter iter;
    const char* s = nullptr;
    g_variant_iter_init(&iter, strings);
    while (g_variant_iter_next(&iter, "&s", &s)) out.insert(s);
    return out;
}

} // namespace

// Each branch replies exactly once, because the g_dbus_method_invocation_return functions consume
// `invocation`; after an error reply the code has to return. `layout` must stay alive while
// `onEvent` runs, since EventGroup reads it again for the next event.
void answerDbusMenuCall(const DbusMenuLayout& layout, const std::string& method, GVariant* parameters,
                        GDBusMethodInvocation* invocation, const std::function<void(int, const std::string&)>& onEvent) {
    auto unknownItem = [&](int id) {
        g_dbus_method_invocation_return_dbus_error(invocation, "com.canonical.dbusmenu.Error.UnknownItem",
                                                   ("no menu item " + std::to_string(id)).c_str());
    };
    if (method == "GetLayout") {
        gint32 parent = 0, depth = -1;
        GVariant* names = nullptr;
        g_variant_get(parameters, "(ii@as)", &parent, &depth, &names);
        auto wanted = stringSet(names);
        g_variant_unref(names);
        // Checked before anything is built, so that a panel with an outdated id gets an error
        // instead of an empty item.
        if (!exists(layout, parent)) return unknownItem(parent);
        g_dbus_method_invocation_return_value(invocation,
                                              g_variant_new("(u@(ia{sv}av))", layout.revision, item(layout, parent, depth, wanted)));
    } else if (method == "GetGroupProperties") {
        GVariant *ids = nullptr, *names = nullptr;
        g_variant_get(parameters, "(@ai@as)", &ids, &names);
        auto wanted = stringSet(names);
        GVariantBuilder out;
        g_variant_builder_init(&out, G_VARIANT_TYPE("a(ia{sv})"));
        GVariantIter iter;
        gint32 id = 0;
        g_variant_iter_init(&iter, ids);
        // Unknown ids are left out of the reply, and the others are still answered.
        while (g_variant_iter_next(&iter, "i", &id))
            if (exists(layout, id)) g_variant_builder_add(&out, "(i@a{sv})", id, properties(layout, id, wanted));
        g_variant_unref(ids);
        g_variant_unref(names);
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(a(ia{sv}))", &out));
    } else if (method == "GetProperty") {
        gint32 id = 0;
        const char* name = nullptr;
        g_variant_get(parameters, "(i&s)", &id, &name);
        if (!exists(layout, id)) return unknownItem(id);
        // Filtering by the one name leaves a dictionary of at most one pair. Asking an unchecked
        // entry for "toggle-state" finds nothing and ends in the UnknownProperty error.
        GVariant* all = properties(layout, id, {name});
        GVariant* value = g_variant_lookup_value(all, name, nullptr);
        // The lookup returned a reference of its own, so `value` outlives the dictionary released
        // here.
        g_variant_unref(g_variant_ref_sink(all));
        if (!value) {
            g_dbus_method_invocation_return_dbus_error(invocation, "com.canonical.dbusmenu.Error.UnknownProperty", name);
            return;
        }
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(v)", value));
        // Packing with "v" took another reference, as `value` is not floating; the one from the
        // lookup is still ours to drop.
        g_variant_unref(value);
    } else if (method == "Event") {
        gint32 id = 0;
        const char* event = nullptr;
        // The null pointers skip the event's data and timestamp, which are not used.
        g_variant_get(parameters, "(i&svu)", &id, &event, nullptr, nullptr);
        // An event for an unknown id is dropped and still gets an empty success reply, whereas
        // EventGroup reports such ids.
        if (exists(layout, id)) onEvent(id, event);
        g_dbus_method_invocation_return_value(invocation, nullptr);
    } else if (method == "EventGroup") {
        GVariantIter* events = nullptr;
        g_variant_get(parameters, "(a(isvu))", &events);
        GVariantBuilder errors;
        g_variant_builder_init(&errors, G_VARIANT_TYPE("ai"));
        gint32 id = 0;
        const char* event = nullptr;
        GVariant* data = nullptr;
        guint32 timestamp = 0;
        // `event` is borrowed from the message, but `data` is a new reference on each pass and has
        // to be released in the loop.
        while (g_variant_iter_next(events, "(i&svu)", &id, &event, &data, &timestamp)) {
            if (exists(layout, id)) onEvent(id, event);
            else g_variant_builder_add(&errors, "i", id);
            g_variant_unref(data);
        }
        g_variant_iter_free(events);
        // The reply lists just the ids that matched no item; known ones have had their events
        // delivered by now.
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(ai)", &errors));
    } else if (method == "AboutToShow") {
        // The menu is always current: the program sends a new layout whenever it changes.
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(b)", FALSE));
    } else if (method == "AboutToShowGroup") {
        // Both lists go out empty: no item needs an update, and the ids asked about are not
        // checked.
        GVariantBuilder updates, errors;
        g_variant_builder_init(&updates, G_VARIANT_TYPE("ai"));
        g_variant_builder_init(&errors, G_VARIANT_TYPE("ai"));
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(aiai)", &updates, &errors));
    } else {
        g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.UnknownMethod", method.c_str());
    }
}

// Values are returned as floating references for the caller to take over; null means that the
// interface has no such property here.
GVariant* dbusMenuProperty(const std::string& name) {
    if (name == "Version") return g_variant_new_uint32(3);
    if (name == "TextDirection") return g_variant_new_string("ltr");
    if (name == "Status") return g_variant_new_string("normal");
    if (name == "IconThemePath") return g_variant_new_strv(nullptr, 0);
    return nullptr;
}

} // namespace orvane::platform::display::detail
