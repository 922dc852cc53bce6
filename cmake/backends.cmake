# Third-party backends of the platform layer. Each backend folder adds its own packages here.

# --- Drawing and the window (src/platform/gl, src/platform/sdl): OpenGL through libepoxy, EGL
# for offscreen pictures, SDL2 for the window and input, libpng for screenshots, FreeType for UI
# text.
pkg_check_modules(HEWN_GFX REQUIRED IMPORTED_TARGET sdl2 epoxy egl libpng freetype2)
target_link_libraries(hewn_platform PRIVATE PkgConfig::HEWN_GFX)

# --- Physics and navigation (src/platform/bullet, src/platform/recast): Bullet from pkg-config;
# Recast, Detour and DetourCrowd (librecast-dev) ship no pkg-config or CMake files, so they are
# found by hand.
pkg_check_modules(HEWN_BULLET REQUIRED IMPORTED_TARGET bullet)
target_link_libraries(hewn_platform PRIVATE PkgConfig::HEWN_BULLET)
find_path(HEWN_RECAST_INCLUDE DetourCrowd.h PATH_SUFFIXES recastnavigation REQUIRED)
find_library(HEWN_RECAST_LIB Recast REQUIRED)
find_library(HEWN_DETOUR_LIB Detour REQUIRED)
find_library(HEWN_DETOUR_CROWD_LIB DetourCrowd REQUIRED)
target_include_directories(hewn_platform PRIVATE ${HEWN_RECAST_INCLUDE})
target_link_libraries(hewn_platform PRIVATE ${HEWN_DETOUR_CROWD_LIB} ${HEWN_DETOUR_LIB} ${HEWN_RECAST_LIB})
