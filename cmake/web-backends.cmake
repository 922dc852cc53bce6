# The web build's backends, in place of cmake/backends.cmake: the same Bullet backend on Bullet
# built from source, navigation through the browser's Recast/Detour (a JavaScript bridge), and
# drawing, input and sound on emscripten's html5.h, WebGL 2 and Web Audio.

file(GLOB BULLET_SOURCES CONFIGURE_DEPENDS src/platform/physics/bullet/*.cpp)
add_library(hewn_bullet STATIC ${BULLET_SOURCES})
target_link_libraries(hewn_bullet PUBLIC hewn_platform PRIVATE hewn_web_bullet_lib)
target_compile_definitions(hewn_bullet PRIVATE HEWN_BACKEND_BULLET)

file(GLOB WEB_NAV_SOURCES CONFIGURE_DEPENDS src/platform/navigation/web/*.cpp)
add_library(hewn_nav_web STATIC ${WEB_NAV_SOURCES})
target_link_libraries(hewn_nav_web PUBLIC hewn_platform)
target_compile_definitions(hewn_nav_web PRIVATE HEWN_BACKEND_NAV_WEB)

# The desktop's GL renderer as it is, on WebGL 2 (web/include/epoxy/gl.h), with the canvas as
# its window; offscreen drawing (EGL) and PNG files stay native.
file(GLOB WEB_RENDER_SOURCES CONFIGURE_DEPENDS src/platform/render/gl/*.cpp
  src/platform/render/web/*.cpp src/platform/audio/web/*.cpp)
list(FILTER WEB_RENDER_SOURCES EXCLUDE REGEX "/gl/(EglOffscreen|PngFile|GlDrawBaseline|GlBaseline)\\.cpp$")
add_library(hewn_render_web STATIC ${WEB_RENDER_SOURCES})
target_include_directories(hewn_render_web BEFORE PRIVATE ${CMAKE_SOURCE_DIR}/web/include)
target_link_libraries(hewn_render_web PUBLIC hewn_platform PRIVATE hewn_web_freetype)
target_compile_definitions(hewn_render_web PRIVATE HEWN_BACKEND_RENDER HEWN_BACKEND_AUDIO)
# WebGl.cpp defines the calls that web/include/epoxy/gl.h renames: it must not see that header.
set_source_files_properties(${CMAKE_SOURCE_DIR}/src/platform/render/web/WebGl.cpp
  PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)

add_library(hewn_engine INTERFACE)
target_link_libraries(hewn_engine INTERFACE hewn_platform hewn_bullet hewn_nav_web hewn_render_web)
target_link_libraries(hewn_platform INTERFACE hewn_render_web)

# The executable as a page: script, wasm and the packed assets beside it, and the browser's
# Recast/Detour (web/node_modules, as web/package-lock.json pins it) in recast/, loaded before
# main by the pre-js and called through web/navigation.js.
set(HEWN_RECAST_JS ${CMAKE_SOURCE_DIR}/web/node_modules/@recast-navigation)
# ES modules under Node too, with names that every server sends as JavaScript.
file(WRITE ${CMAKE_BINARY_DIR}/recast-package.json "{\"type\": \"module\"}\n")
function(hewn_web_app target)
  set(js_lib ${CMAKE_SOURCE_DIR}/web/bridge.js)
  set(node_files ${CMAKE_SOURCE_DIR}/web/node-files.js)
  set(nav_lib ${CMAKE_SOURCE_DIR}/web/navigation.js)
  set(nav_load ${CMAKE_SOURCE_DIR}/web/navigation-load.js)
  set(node_start ${CMAKE_SOURCE_DIR}/web/node-start.js)
  target_link_options(${target} PRIVATE
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB -sTOTAL_STACK=1MB
    -sEXIT_RUNTIME=1 -sFORCE_FILESYSTEM=1 -sENVIRONMENT=web,node
    -sEXPORTED_RUNTIME_METHODS=[callMain,FS,addRunDependency,removeRunDependency]
    -sMAX_WEBGL_VERSION=2 -sMIN_WEBGL_VERSION=2 -sASYNCIFY=1 -sASYNCIFY_STACK_SIZE=65536
    "-sASYNCIFY_IMPORTS=[hewn_web_wait_frame]"
    "SHELL:--js-library ${js_lib}" "SHELL:--js-library ${nav_lib}" "SHELL:--pre-js ${nav_load}"
    "SHELL:--pre-js ${node_files}" "SHELL:--extern-pre-js ${node_start}" -lnodefs.js
    --preload-file ${CMAKE_SOURCE_DIR}/assets@/assets)
  set_target_properties(${target} PROPERTIES SUFFIX ".js"
    LINK_DEPENDS "${js_lib};${nav_lib};${nav_load};${node_files};${node_start}")
  set(recast_dir $<TARGET_FILE_DIR:${target}>/recast)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory ${recast_dir}
    COMMAND ${CMAKE_COMMAND} -E copy ${HEWN_RECAST_JS}/core/dist/index.mjs ${recast_dir}/core.js
    COMMAND ${CMAKE_COMMAND} -E copy ${HEWN_RECAST_JS}/wasm/dist/recast-navigation.wasm-compat.js
      ${recast_dir}/wasm.js
    COMMAND ${CMAKE_COMMAND} -E copy ${HEWN_RECAST_JS}/core/LICENSE ${recast_dir}/LICENSE.core
    COMMAND ${CMAKE_COMMAND} -E copy ${HEWN_RECAST_JS}/wasm/LICENSE ${recast_dir}/LICENSE.wasm
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_BINARY_DIR}/recast-package.json
      ${recast_dir}/package.json
    VERBATIM)
endfunction()
