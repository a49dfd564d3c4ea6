# Run by CPack on the staged package: Debian keeps games' programs in /usr/games (its policy
# 11.11), so the program moves there from bin/. It finds its libraries and assets relative to
# itself, and /usr/games is one folder deep like /usr/bin, so nothing else changes.
set(stage "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
if(NOT EXISTS "${stage}/@CMAKE_INSTALL_BINDIR@/shiftbot")
  message(FATAL_ERROR "debian_layout: no staged program at ${stage}/@CMAKE_INSTALL_BINDIR@")
endif()
file(MAKE_DIRECTORY "${stage}/games")
file(RENAME "${stage}/@CMAKE_INSTALL_BINDIR@/shiftbot" "${stage}/games/shiftbot")
file(GLOB left "${stage}/@CMAKE_INSTALL_BINDIR@/*")
if(NOT left)
  file(REMOVE_RECURSE "${stage}/@CMAKE_INSTALL_BINDIR@")
endif()

# /usr/games is on the users' PATH but not on root's: the menu entry names the program in full.
set(entry "${stage}/share/applications/shiftbot.desktop")
file(READ "${entry}" text)
string(REGEX REPLACE "\nExec=shiftbot" "\nExec=${CPACK_PACKAGING_INSTALL_PREFIX}/games/shiftbot" text
  "${text}")
file(WRITE "${entry}" "${text}")

# What lintian is told to expect of this package (the reasons are in the file).
file(MAKE_DIRECTORY "${stage}/share/lintian/overrides")
file(COPY_FILE "@CMAKE_SOURCE_DIR@/packaging/lintian-overrides"
  "${stage}/share/lintian/overrides/shiftbot")
