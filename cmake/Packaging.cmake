# Installing the game the way desktop games are on Linux (GNUInstallDirs layout), and its
# Debian package: cmake --build --preset release --target package (which has the program in
# /usr/games, as Debian wants of games).
#
#   bin/shiftbot                       the program; it finds the rest relative to itself
#   lib/ARCH/shiftbot/                 the engine's and the game's own libraries
#   share/shiftbot/                    the assets
#   share/applications/shiftbot.desktop, share/icons/hicolor/NxN/apps/shiftbot.png,
#   share/metainfo/ID.metainfo.xml, share/man/man6/shiftbot.6.gz, share/doc/shiftbot/

set(SB_APP_ID "io.shiftbot.Shiftbot" CACHE STRING "The game's id in software centres (AppStream)")
set(SB_HOMEPAGE_URL "https://shiftbot.example/" CACHE STRING "The game's home page")
set(SB_SCREENSHOT_URL "${SB_HOMEPAGE_URL}screens" CACHE STRING
    "Where the software centres fetch the screenshots of docs/screens from")
set(SB_PROJECT_LICENSE "LicenseRef-proprietary" CACHE STRING "SPDX expression of the licence")
set(SB_PACKAGE_CONTACT "The Shiftbot developers <maintainers@shiftbot.example>" CACHE STRING
    "The package's maintainer")
set(SB_RELEASE_DATE "2026-12-31")  # of PROJECT_VERSION; with it in packaging/changelog
set(SB_ICON_SIZES 16 22 24 32 48 64 128 256 512)  # what tools/make_icons draws

# Private libraries: in the architecture's folder where the system has one (Debian's
# lib/x86_64-linux-gnu), which also keeps them out of the linker cache's folders.
if(CMAKE_LIBRARY_ARCHITECTURE)
  set(SB_INSTALL_LIBDIR lib/${CMAKE_LIBRARY_ARCHITECTURE}/shiftbot)
else()
  set(SB_INSTALL_LIBDIR ${CMAKE_INSTALL_LIBDIR}/shiftbot)
endif()
set(packaging_out ${CMAKE_BINARY_DIR}/packaging)

# The program and its libraries. Their run-time search path is relative ($ORIGIN), so an
# unpacked copy runs from wherever it is.
get_property(sb_libraries GLOBAL PROPERTY SB_SHARED_MODULES)
list(APPEND sb_libraries sb_app)
cmake_path(ABSOLUTE_PATH SB_INSTALL_LIBDIR BASE_DIRECTORY ${CMAKE_INSTALL_PREFIX}
  OUTPUT_VARIABLE full_libdir)
cmake_path(RELATIVE_PATH full_libdir BASE_DIRECTORY ${CMAKE_INSTALL_FULL_BINDIR}
  OUTPUT_VARIABLE libs_from_program)
set_target_properties(shiftbot PROPERTIES INSTALL_RPATH "$ORIGIN/${libs_from_program}")
set_target_properties(${sb_libraries} PROPERTIES INSTALL_RPATH "$ORIGIN")
install(TARGETS shiftbot RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS ${sb_libraries}
  LIBRARY DESTINATION ${SB_INSTALL_LIBDIR}
  PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/ DESTINATION ${SB_INSTALL_ASSETSDIR})

# The desktop's menu entry, icons and software-centre entry.
install(FILES ${CMAKE_SOURCE_DIR}/packaging/shiftbot.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size ${SB_ICON_SIZES})
  install(FILES ${CMAKE_SOURCE_DIR}/assets/icons/shiftbot_${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME shiftbot.png)
endforeach()
configure_file(${CMAKE_SOURCE_DIR}/packaging/shiftbot.metainfo.xml.in
  ${packaging_out}/${SB_APP_ID}.metainfo.xml @ONLY)
install(FILES ${packaging_out}/${SB_APP_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The man page, from the program's --help; it and the changelog compressed as Debian wants
# (gzip -9, no name or time stamp inside, so builds repeat exactly).
add_custom_command(OUTPUT ${packaging_out}/shiftbot.6 ${packaging_out}/shiftbot.6.gz
  COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:shiftbot>
    -DTEMPLATE=${CMAKE_SOURCE_DIR}/packaging/shiftbot.6.in -DOUTPUT=${packaging_out}/shiftbot.6
    -DVERSION=${PROJECT_VERSION} -DDATE=${SB_RELEASE_DATE}
    -P ${CMAKE_SOURCE_DIR}/cmake/ManPage.cmake
  COMMAND gzip -9nkf ${packaging_out}/shiftbot.6
  DEPENDS shiftbot ${CMAKE_SOURCE_DIR}/packaging/shiftbot.6.in
    ${CMAKE_SOURCE_DIR}/cmake/ManPage.cmake
  COMMENT "Writing the man page from shiftbot --help")
add_custom_command(OUTPUT ${packaging_out}/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/packaging/changelog ${packaging_out}/changelog
  COMMAND gzip -9nf ${packaging_out}/changelog
  DEPENDS ${CMAKE_SOURCE_DIR}/packaging/changelog)
add_custom_target(shiftbot_docs ALL DEPENDS ${packaging_out}/shiftbot.6.gz ${packaging_out}/changelog.gz)
install(FILES ${packaging_out}/shiftbot.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${packaging_out}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME shiftbot)
set(CPACK_PACKAGE_VENDOR "The Shiftbot developers")
set(CPACK_PACKAGE_CONTACT "${SB_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "robot action game with car, jet and animal forms")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Shiftbot is a single-player 3D action game. Its robot turns into a car, a
jet and an animal, each with its own weapons, to play shooting levels,
transport runs through a town and an open world. Coins from the levels and
daily bonuses buy new robots in the shop; progress is saved on disk.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The libraries the program links come from dpkg-shlibdeps; SDL opens the OpenGL library and
# its drivers itself, and the sound opens SDL_mixer itself, so those are named here. The font
# stays a copy of its own (lintian says duplicate-font-file), so that an unpacked package runs
# where fonts-dejavu-core is missing.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Our own libraries, for dpkg-shlibdeps to follow (relative to the staged package).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS usr/${SB_INSTALL_LIBDIR})
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libgl1, libsdl2-mixer-2.0-0")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1-mesa-dri")
configure_file(${CMAKE_SOURCE_DIR}/packaging/debian_layout.cmake ${packaging_out}/debian_layout.cmake
  @ONLY)
set(CPACK_PRE_BUILD_SCRIPTS ${packaging_out}/debian_layout.cmake)
include(CPack)
