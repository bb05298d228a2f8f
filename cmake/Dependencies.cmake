find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(SQLiteCpp REQUIRED)
find_package(OpenSSL REQUIRED COMPONENTS Crypto)
find_package(ICU REQUIRED COMPONENTS uc i18n)
pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo)
pkg_check_modules(PANGO REQUIRED IMPORTED_TARGET pangocairo pangoft2 fontconfig)
pkg_check_modules(GIO REQUIRED IMPORTED_TARGET gio-2.0)
# The desktop's task lists (Evolution Data Server), and GIO's desktop application lookup.
pkg_check_modules(ECAL REQUIRED IMPORTED_TARGET libecal-2.0 libedataserver-1.2 gio-unix-2.0)
# Desktop entries are launched the way the desktop launches them (GDesktopAppInfo).
pkg_check_modules(GIO_UNIX REQUIRED IMPORTED_TARGET gio-unix-2.0)
# Xcursor loads the pointer's shapes from the desktop's cursor theme.
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11 xrandr xext xi xfixes xcursor)
pkg_check_modules(PULSE REQUIRED IMPORTED_TARGET libpulse)
pkg_check_modules(SNDFILE REQUIRED IMPORTED_TARGET sndfile)
# The desktop backdrop's pictures are compressed with it: several times faster than zlib.
pkg_check_modules(DEFLATE REQUIRED IMPORTED_TARGET libdeflate)
# The web-view process only (the YouTube page); the program itself never links GTK.
pkg_check_modules(WEBKIT REQUIRED IMPORTED_TARGET webkit2gtk-4.1 gtk+-3.0)
if(ORVANE_BUILD_TESTS)
  find_package(GTest REQUIRED)
  # XTest drives real key presses in the X11 host's tests.
  pkg_check_modules(XTST REQUIRED IMPORTED_TARGET xtst)
  # Assistive technology's own library reads the program as a screen reader does.
  pkg_check_modules(ATSPI REQUIRED IMPORTED_TARGET atspi-2)
endif()
if(ORVANE_BUILD_BENCHMARKS)
  find_package(benchmark REQUIRED)
  # XTest moves the pointer for the companion's pointer probe.
  pkg_check_modules(XTST REQUIRED IMPORTED_TARGET xtst)
endif()
