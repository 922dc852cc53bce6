# Probes of the layer walls: one object library per case, built only by the LayerWalls test,
# which expects the facade case to compile and every other case to stop with the wall's message.
set(HEWN_PROBE_DIR ${CMAKE_BINARY_DIR}/wall_probes)
file(RELATIVE_PATH to_src ${HEWN_PROBE_DIR} ${CMAKE_SOURCE_DIR}/src)
set(probe_cases
  "game_facade|game|#include \"platform/physics/Physics.h\"|"
  "game_backend|game|#include \"platform/physics/bullet/BulletWorld.h\"|belongs to"
  "game_backend_relative|game|#include \"${to_src}/platform/render/gl/GlRenderer.h\"|belongs to"
  "game_backend_quiet|game|#include \"platform/navigation/recast/NavMeshBuilder.h\"|belongs to"
  "game_png|game|#include <png.h>|is not for this layer"
  "game_freetype|game|#include <ft2build.h>|is not for this layer"
  "game_sdl|game|#include <SDL2/SDL.h>|is not for this layer"
  "game_gl|game|#include <epoxy/gl.h>|is not for this layer"
  "game_bullet|game|#include <btBulletDynamicsCommon.h>|is not for this layer"
  "game_json|game|#include <nlohmann/json.hpp>|is not for this layer"
  "game_engine_host|game|#include \"platform/core/EngineHost.h\"|is for the app, tools and tests"
  "app_backend|app|#include \"platform/render/gl/GlRenderer.h\"|belongs to"
  "app_backend_audio|app|#include \"platform/audio/sdl/SdlAudio.h\"|belongs to"
  "app_egl|app|#include <EGL/egl.h>|is not for this layer"
  "app_json|app|#include <nlohmann/json.hpp>|")
set(probe_table "")
foreach(c IN LISTS probe_cases)
  string(REPLACE "|" ";" f "${c}")
  list(GET f 0 name)
  list(GET f 1 layer)
  list(GET f 2 line)
  list(LENGTH f n)
  set(expect "")
  if(n GREATER 3)
    list(GET f 3 expect)
  endif()
  file(WRITE ${HEWN_PROBE_DIR}/${name}.cpp "${line}\nint hewn_probe_${name}() { return 0; }\n")
  add_library(wall_probe_${name} OBJECT EXCLUDE_FROM_ALL ${HEWN_PROBE_DIR}/${name}.cpp)
  set_target_properties(wall_probe_${name} PROPERTIES UNITY_BUILD OFF)
  if(layer STREQUAL "game")
    target_link_libraries(wall_probe_${name} PRIVATE hewn_platform)
    hewn_walls(wall_probe_${name} ${HEWN_GAME_WALLS})
    target_compile_definitions(wall_probe_${name} PRIVATE HEWN_GAME_LAYER)
  else()
    target_link_libraries(wall_probe_${name} PRIVATE hewn_platform nlohmann_json::nlohmann_json)
    hewn_walls(wall_probe_${name})
  endif()
  list(APPEND probe_table "${name}=${expect}")
endforeach()
string(REPLACE ";" "," probe_table "${probe_table}")
add_test(NAME LayerWalls COMMAND ${CMAKE_COMMAND} -DBUILD=${CMAKE_BINARY_DIR} "-DCASES=${probe_table}"
  -P ${CMAKE_SOURCE_DIR}/cmake/walls/run_probes.cmake)
# Builds in the test's own build tree, so it must not run beside another build step.
set_tests_properties(LayerWalls PROPERTIES RUN_SERIAL TRUE LABELS layers)
