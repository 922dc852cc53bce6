# Third-party backends of the platform layer, one library each. Their packages' include
# directories and the macro that lets a file include the backend's own headers are PRIVATE.

# --- Physics (src/platform/physics/bullet): Bullet from pkg-config.
pkg_check_modules(HEWN_BULLET REQUIRED IMPORTED_TARGET bullet)
file(GLOB BULLET_SOURCES CONFIGURE_DEPENDS src/platform/physics/bullet/*.cpp)
add_library(hewn_bullet STATIC ${BULLET_SOURCES})
target_link_libraries(hewn_bullet PUBLIC hewn_platform PRIVATE PkgConfig::HEWN_BULLET)
target_compile_definitions(hewn_bullet PRIVATE HEWN_BACKEND_BULLET)

# --- Navigation (src/platform/navigation/recast): Recast, Detour and DetourCrowd
# (librecast-dev) ship no pkg-config or CMake files, so they are found by hand.
find_path(HEWN_RECAST_INCLUDE DetourCrowd.h PATH_SUFFIXES recastnavigation REQUIRED)
find_library(HEWN_RECAST_LIB Recast REQUIRED)
find_library(HEWN_DETOUR_LIB Detour REQUIRED)
find_library(HEWN_DETOUR_CROWD_LIB DetourCrowd REQUIRED)
file(GLOB RECAST_SOURCES CONFIGURE_DEPENDS src/platform/navigation/recast/*.cpp)
add_library(hewn_recast STATIC ${RECAST_SOURCES})
target_include_directories(hewn_recast PRIVATE ${HEWN_RECAST_INCLUDE})
target_link_libraries(hewn_recast PUBLIC hewn_platform
  PRIVATE ${HEWN_DETOUR_CROWD_LIB} ${HEWN_DETOUR_LIB} ${HEWN_RECAST_LIB})
target_compile_definitions(hewn_recast PRIVATE HEWN_BACKEND_RECAST)

# --- Drawing and the window (src/platform/render/gl, src/platform/render/sdl): OpenGL through
# libepoxy, EGL for offscreen pictures, libpng for screenshots, FreeType for UI text, SDL2 for
# the window and input. The window draws with the GL renderer, so the two are one library.
pkg_check_modules(HEWN_GFX REQUIRED IMPORTED_TARGET sdl2 epoxy egl libpng freetype2)
file(GLOB RENDER_SOURCES CONFIGURE_DEPENDS src/platform/render/gl/*.cpp src/platform/render/sdl/*.cpp)
add_library(hewn_render_gl STATIC ${RENDER_SOURCES})
target_link_libraries(hewn_render_gl PUBLIC hewn_platform PRIVATE PkgConfig::HEWN_GFX ${CMAKE_DL_LIBS})
target_compile_definitions(hewn_render_gl PRIVATE HEWN_BACKEND_RENDER)
# The face labels fall back to when the font files are gone, copied into the object whole.
set(HEWN_BUILTIN_FACE_FILE ${CMAKE_SOURCE_DIR}/assets/fonts/DejaVuSans-Bold.ttf)
set_source_files_properties(src/platform/render/gl/GlBuiltinFace.cpp PROPERTIES
  COMPILE_DEFINITIONS "HEWN_BUILTIN_FACE=\"${HEWN_BUILTIN_FACE_FILE}\""
  OBJECT_DEPENDS ${HEWN_BUILTIN_FACE_FILE}
  SKIP_UNITY_BUILD_INCLUSION ON)

# --- Sound (src/platform/audio/sdl): SDL2's audio callback pulling from the platform's mixer.
pkg_check_modules(HEWN_SDL_AUDIO REQUIRED IMPORTED_TARGET sdl2)
file(GLOB AUDIO_SOURCES CONFIGURE_DEPENDS src/platform/audio/sdl/*.cpp)
add_library(hewn_audio_sdl STATIC ${AUDIO_SOURCES})
target_link_libraries(hewn_audio_sdl PUBLIC hewn_platform PRIVATE PkgConfig::HEWN_SDL_AUDIO ${CMAKE_DL_LIBS})
target_compile_definitions(hewn_audio_sdl PRIVATE HEWN_BACKEND_AUDIO)

add_library(hewn_engine INTERFACE)
target_link_libraries(hewn_engine INTERFACE hewn_platform hewn_bullet hewn_recast hewn_render_gl
  hewn_audio_sdl)
# The renderer facade writes its screenshots through the backend's PNG writer: a cycle between
# the two static libraries, declared so that the linker sees them in both orders.
target_link_libraries(hewn_platform INTERFACE hewn_render_gl)
