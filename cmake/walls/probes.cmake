# Probes of the layer walls, built only by the LayerWalls test: each case is a file in a room
# (wall_probes/<room, / as ~>/), compiled through the wall check; an empty expectation must
# compile, any other must fail with it. A case of several files is one unity unit, so the
# check must name the file of the unit that opened the header.
set(HEWN_PROBE_DIR ${CMAKE_BINARY_DIR}/wall_probes)
file(RELATIVE_PATH to_src ${HEWN_PROBE_DIR}/room ${CMAKE_SOURCE_DIR}/src)
set(probe_cases
  "game_facade|game~match|#include \"platform/physics/Physics.h\"|"
  "game_sdl_events|game~match|#include <SDL2/SDL_events.h>|SDL_events.h: it is package sdl2"
  "game_sdl_path|game~world|#include \"/usr/include/SDL2/SDL.h\"|SDL.h: it is package sdl2"
  "game_bullet|game~characters|#include <bullet/LinearMath/btVector3.h>|it is package bullet"
  "game_detour|game~world|#include <recastnavigation/DetourStatus.h>|it is package recast"
  "game_gl|game~presentation|#include <GL/glcorearb.h>|it is package gl"
  "game_epoxy|game~presentation|#include <epoxy/gl.h>|it is package gl"
  "game_png|game~match|#include <libpng16/png.h>|it is package png"
  "game_freetype|game~match|#include <freetype2/ft2build.h>|it is package freetype"
  "game_json|game~match|#include <nlohmann/json.hpp>|it is package json"
  "game_backend|game~match|#include \"platform/physics/bullet/BulletWorld.h\"|belongs to"
  "game_backend_relative|game~match|#include \"${to_src}/platform/render/gl/GlRenderer.h\"|belongs to"
  "game_up|game~world|#include \"presentation/PauseMenu.h\"|it is room game/presentation. game/world may include"
  "game_hub|game~world|#include \"match/noofcharcter.h\"|"
  "game_engine_host|game~match|#include \"platform/core/EngineHost.h\"|a door of the host's"
  "game_setup|game~match|#include \"platform/physics/PhysicsSetup.h\"|a door of the host's"
  "platform_game|platform~physics|#include \"${to_src}/match/Gamemanager.h\"|it is room game/match"
  "platform_facility|platform~core|#include \"platform/ui/Canvas.h\"|it is room platform/ui. platform/core may include"
  "backend_other|backend~bullet|#include <SDL2/SDL.h>|it is package sdl2. backend/bullet may include"
  "host_backend|host|#include \"platform/audio/sdl/SdlAudio.h\"|belongs to"
  "host_egl|host|#include <EGL/egl.h>|it is package gl"
  "host_json|host|#include <nlohmann/json.hpp>\n#include \"platform/core/EngineHost.h\"|"
  "unity_clean|game~world,game~world|#include \"match/noofcharcter.h\"|"
  "unity_breach|game~world,game~world|#include <SDL2/SDL_events.h>|game~world/unity_breach_1.cpp: includes")
set(probe_table "")
foreach(c IN LISTS probe_cases)
  string(REPLACE "|" ";" f "${c}")
  list(GET f 0 name)
  list(GET f 1 rooms)
  list(GET f 2 line)
  list(LENGTH f n)
  set(expect "")
  if(n GREATER 3)
    list(GET f 3 expect)
  endif()
  string(REPLACE "," ";" rooms "${rooms}")
  string(REPLACE "\\n" "\n" line "${line}")
  set(files "")
  foreach(room IN LISTS rooms)
    # In a unit of several files the last has the case's line; the others include a facility.
    list(LENGTH files nfiles)
    list(LENGTH rooms nrooms)
    math(EXPR last "${nrooms} - 1")
    set(text "${line}")
    set(file ${HEWN_PROBE_DIR}/${room}/${name}.cpp)
    if(nrooms GREATER 1)
      set(file ${HEWN_PROBE_DIR}/${room}/${name}_${nfiles}.cpp)
      if(nfiles LESS last)
        set(text "#include \"platform/physics/Physics.h\"")
      endif()
    endif()
    file(WRITE ${file} "${text}\nint hewn_probe_${name}_${nfiles}() { return 0; }\n")
    list(APPEND files ${file})
  endforeach()
  add_library(wall_probe_${name} OBJECT EXCLUDE_FROM_ALL ${files})
  set_target_properties(wall_probe_${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 0
    CXX_COMPILER_LAUNCHER "${HEWN_WALL_LAUNCHER};--probes;${HEWN_PROBE_DIR};--")
  target_link_libraries(wall_probe_${name} PRIVATE hewn_platform nlohmann_json::nlohmann_json)
  hewn_unity_by_room(wall_probe_${name})
  list(APPEND probe_table "${name}=${expect}")
endforeach()
string(REPLACE ";" "," probe_table "${probe_table}")
add_test(NAME LayerWalls COMMAND ${CMAKE_COMMAND} -DBUILD=${CMAKE_BINARY_DIR} "-DCASES=${probe_table}"
  -P ${CMAKE_SOURCE_DIR}/cmake/walls/run_probes.cmake)
# Builds in the test's own build tree, so it must not run beside another build step.
set_tests_properties(LayerWalls PROPERTIES RUN_SERIAL TRUE LABELS layers)
