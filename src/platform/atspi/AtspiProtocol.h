/*
 * Fixes the object paths, bus name and interface names as constants, and gives access to the
 * parsed interface descriptions. The interface constants serve as the lookup keys for
 * protocolInterface(), while the GDBus types are only declared here, so including this header does
 * not pull in GIO.
 */
#pragma once

// The names of the accessibility bus's protocol (AT-SPI 2) that the bridge speaks.

typedef struct _GDBusNodeInfo GDBusNodeInfo;
typedef struct _GDBusInterfaceInfo GDBusInterfaceInfo;

namespace orvane::platform::atspi {

inline constexpr const char* objectPrefix = "/org/a11y/atspi/accessible";
// Lies under objectPrefix, so a test for that prefix matches the root too; nullPath and cachePath
// fall outside it.
inline constexpr const char* rootPath = "/org/a11y/atspi/accessible/root";
inline constexpr const char* nullPath = "/org/a11y/atspi/null";
inline constexpr const char* cachePath = "/org/a11y/atspi/cache";
inline constexpr const char* registryName = "org.a11y.atspi.Registry";

inline constexpr const char* accessibleInterface = "org.a11y.atspi.Accessible";
inline constexpr const char* applicationInterface = "org.a11y.atspi.Application";
inline constexpr const char* componentInterface = "org.a11y.atspi.Component";
inline constexpr const char* actionInterface = "org.a11y.atspi.Action";
inline constexpr const char* valueInterface = "org.a11y.atspi.Value";
inline constexpr const char* textInterface = "org.a11y.atspi.Text";
inline constexpr const char* editableTextInterface = "org.a11y.atspi.EditableText";
inline constexpr const char* selectionInterface = "org.a11y.atspi.Selection";
inline constexpr const char* cacheInterface = "org.a11y.atspi.Cache";
inline constexpr const char* propertiesInterface = "org.freedesktop.DBus.Properties";

// The interfaces above (and the cache's), parsed once; owned by the process.
GDBusNodeInfo* protocolInterfaces();
// Null when the XML has no interface of that name, as with propertiesInterface.
GDBusInterfaceInfo* protocolInterface(const char* name);

} // namespace orvane::platform::atspi
