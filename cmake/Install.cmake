# `cmake --install` puts ORVANE where a desktop finds it: the program and its helper programs in
# <prefix>/bin (the program looks for its helpers beside itself), the resource folder in
# <prefix>/share/orvane, the icons in the hicolor theme and a launcher in
# <prefix>/share/applications. The prefix is ~/.local unless one is given (the top-level list sets
# it before any folder installs anything), so no root is needed.

install(TARGETS orvane orvane-web-player RUNTIME DESTINATION bin)
# The whole resource folder as the build made it: fonts, art, sounds, the Focus shortcut, icons.
install(DIRECTORY ${ORVANE_RESOURCE_DIR}/ DESTINATION share/orvane)
install(DIRECTORY ${ORVANE_RESOURCE_DIR}/icons/hicolor DESTINATION share/icons)
# The launcher names the installed program by its full path, which is known only once the prefix
# is (`cmake --install --prefix` chooses it then).
install(CODE "set(ORVANE_DESKTOP_TEMPLATE \"${PROJECT_SOURCE_DIR}/resources/orvane.desktop.in\")")
install(SCRIPT ${PROJECT_SOURCE_DIR}/cmake/InstallDesktopEntry.cmake)
