# Run by `cmake --install`: writes orvane.desktop with the installed program's path in its Exec
# line, quoted as desktop entries quote arguments where the path needs it.
set(program "${CMAKE_INSTALL_PREFIX}/bin/orvane")
if(program MATCHES "^[A-Za-z0-9/._+-]+$")
  set(ORVANE_EXEC "${program}")
else()
  # Inside the quotes \, ", ` and $ take a backslash; the entry's own string escapes double every
  # backslash again.
  string(REPLACE "\\" "\\\\" quoted "${program}")
  string(REPLACE "\"" "\\\"" quoted "${quoted}")
  string(REPLACE "`" "\\`" quoted "${quoted}")
  string(REPLACE "$" "\\$" quoted "${quoted}")
  string(REPLACE "\\" "\\\\" quoted "${quoted}")
  set(ORVANE_EXEC "\"${quoted}\"")
endif()
set(entry "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/share/applications/orvane.desktop")
message(STATUS "Installing: ${entry}")
configure_file("${ORVANE_DESKTOP_TEMPLATE}" "${entry}" @ONLY)
