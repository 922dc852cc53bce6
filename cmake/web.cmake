# The web build's toolchain side (emscripten): what the native build finds through pkg-config
# and CMake packages comes from the emscripten sysroot or from source here. Included by the
# top-level CMakeLists.txt in place of its package look-ups when EMSCRIPTEN is set.

# nlohmann/json is header-only: Debian's copy, seen through a folder of its own so that no other
# system header leaks into the emscripten sysroot's search path.
set(HEWN_WEB_JSON_INCLUDE ${CMAKE_BINARY_DIR}/web-include/json)
file(MAKE_DIRECTORY ${HEWN_WEB_JSON_INCLUDE})
if(NOT EXISTS ${HEWN_WEB_JSON_INCLUDE}/nlohmann)
  file(CREATE_LINK /usr/include/nlohmann ${HEWN_WEB_JSON_INCLUDE}/nlohmann SYMBOLIC)
endif()
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES ${HEWN_WEB_JSON_INCLUDE})

# The app reports bad scenes and options through exceptions: catching them is on.
add_compile_options(-fexceptions -Wno-deprecated-experimental-coroutine)
add_link_options(-fexceptions)

# One thread in the browser: the few parallel tools (balance, bench) are native-only commands.
add_library(Threads::Threads INTERFACE IMPORTED)

# Bullet from Debian's source package, unpacked by scripts/setup-web, as its own unity files.
set(HEWN_WEB_THIRD_PARTY ${CMAKE_SOURCE_DIR}/build-web/third-party CACHE PATH
  "Where scripts/setup-web unpacked the third-party sources")
file(GLOB HEWN_WEB_BULLET_DIR LIST_DIRECTORIES true ${HEWN_WEB_THIRD_PARTY}/bullet-*/src)
if(NOT HEWN_WEB_BULLET_DIR)
  message(FATAL_ERROR "Bullet's source not found under ${HEWN_WEB_THIRD_PARTY}: run scripts/setup-web")
endif()
add_library(hewn_web_bullet_lib STATIC
  ${HEWN_WEB_BULLET_DIR}/btLinearMathAll.cpp
  ${HEWN_WEB_BULLET_DIR}/btBulletCollisionAll.cpp
  ${HEWN_WEB_BULLET_DIR}/btBulletDynamicsAll.cpp)
target_include_directories(hewn_web_bullet_lib SYSTEM PUBLIC ${HEWN_WEB_BULLET_DIR})
target_compile_options(hewn_web_bullet_lib PRIVATE -w -O2)
set_target_properties(hewn_web_bullet_lib PROPERTIES UNITY_BUILD OFF)  # already one file a module

# FreeType from Debian's source package, the same way: the modules the UI's text needs (TrueType
# faces, and the CFF outlines of the CJK faces, rendered as signed distance fields), so text is
# drawn as on the desktop.
file(GLOB HEWN_WEB_FREETYPE_DIR LIST_DIRECTORIES true ${HEWN_WEB_THIRD_PARTY}/freetype-*)
if(NOT HEWN_WEB_FREETYPE_DIR)
  message(FATAL_ERROR "FreeType's source not found under ${HEWN_WEB_THIRD_PARTY}: run scripts/setup-web")
endif()
set(ft ${HEWN_WEB_FREETYPE_DIR}/src)
add_library(hewn_web_freetype STATIC
  ${ft}/base/ftsystem.c ${ft}/base/ftinit.c ${ft}/base/ftdebug.c ${ft}/base/ftbase.c
  ${ft}/base/ftbitmap.c ${ft}/base/ftglyph.c ${ft}/base/ftmm.c
  ${ft}/truetype/truetype.c ${ft}/sfnt/sfnt.c ${ft}/smooth/smooth.c ${ft}/sdf/sdf.c
  ${ft}/psnames/psnames.c ${ft}/autofit/autofit.c ${ft}/pshinter/pshinter.c
  ${ft}/cff/cff.c ${ft}/psaux/psaux.c
  ${CMAKE_SOURCE_DIR}/web/include/freetype-config/hewn_ftgzip.c)
target_include_directories(hewn_web_freetype SYSTEM PUBLIC ${HEWN_WEB_FREETYPE_DIR}/include)
target_include_directories(hewn_web_freetype PRIVATE ${CMAKE_SOURCE_DIR}/web/include/freetype-config)
target_compile_definitions(hewn_web_freetype PRIVATE FT2_BUILD_LIBRARY
  "FT_CONFIG_MODULES_H=<hewn_ftmodule.h>")
target_compile_options(hewn_web_freetype PRIVATE -w -O2)
set_target_properties(hewn_web_freetype PROPERTIES UNITY_BUILD OFF)  # its modules share static names
