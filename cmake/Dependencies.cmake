find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(nlohmann_json 3.11 REQUIRED)
find_package(fmt REQUIRED)
find_package(glm CONFIG REQUIRED)
find_package(CLI11 CONFIG REQUIRED)
find_package(SDL2 CONFIG REQUIRED)
find_package(SDL2_mixer CONFIG REQUIRED)
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
pkg_check_modules(BULLET REQUIRED bullet)
# Bullet's module also links its soft-body library, which nothing here uses and which every run
# would map and relocate: take the module's headers and precision define, and its libraries
# without that one.
set(sb_bullet_libraries ${BULLET_LINK_LIBRARIES})
list(FILTER sb_bullet_libraries EXCLUDE REGEX "BulletSoftBody")
add_library(Bullet::Bullet INTERFACE IMPORTED)
set_target_properties(Bullet::Bullet PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${BULLET_INCLUDE_DIRS}"
  INTERFACE_COMPILE_OPTIONS "${BULLET_CFLAGS_OTHER}"
  INTERFACE_LINK_LIBRARIES "${sb_bullet_libraries}")

find_path(RECAST_INCLUDE_DIR Recast.h PATH_SUFFIXES recastnavigation REQUIRED)
foreach(lib Recast Detour DetourCrowd)
  find_library(RECAST_${lib}_LIBRARY ${lib} REQUIRED)
  add_library(Recast::${lib} UNKNOWN IMPORTED)
  set_target_properties(Recast::${lib} PROPERTIES
    IMPORTED_LOCATION ${RECAST_${lib}_LIBRARY}
    INTERFACE_INCLUDE_DIRECTORIES ${RECAST_INCLUDE_DIR})
endforeach()

if(SB_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
if(SB_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()
