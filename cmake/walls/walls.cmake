# The layer walls: every C++ object compiles through cmake/walls/check_includes.py, which checks
# the headers the compiler opened against cmake/layers.txt and fails the object on a breach.
# The standard library's headers are what cmake/walls/standard.cpp opens on this compiler.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(HEWN_STANDARD_DEPS ${CMAKE_BINARY_DIR}/walls/standard.d)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/walls)
execute_process(
  COMMAND ${CMAKE_CXX_COMPILER} -std=c++${CMAKE_CXX_STANDARD} -E -M -MF ${HEWN_STANDARD_DEPS}
          -x c++ ${CMAKE_SOURCE_DIR}/cmake/walls/standard.cpp -o /dev/null
  RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cannot list the standard library's headers:\n${err}")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/cmake/walls/standard.cpp ${CMAKE_SOURCE_DIR}/cmake/layers.txt)
# A changed table changes every compile line, so every object is checked again.
file(MD5 ${CMAKE_SOURCE_DIR}/cmake/layers.txt HEWN_LAYERS_MD5)
set(HEWN_WALL_LAUNCHER ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/cmake/walls/check_includes.py
  --root ${CMAKE_SOURCE_DIR} --table ${CMAKE_SOURCE_DIR}/cmake/layers.txt
  --standard ${HEWN_STANDARD_DEPS} --table-md5 ${HEWN_LAYERS_MD5})
# A launcher of the user's own (ccache) runs inside the check.
set(CMAKE_CXX_COMPILER_LAUNCHER ${HEWN_WALL_LAUNCHER} -- ${CMAKE_CXX_COMPILER_LAUNCHER})

# A unity unit holds the files of one room only: the compiler names a header once per unit, at
# its first include, so a unit of one room is checked as its files would be one by one. Units
# stay at most CMAKE_UNITY_BUILD_BATCH_SIZE files.
function(hewn_unity_by_room target)
  get_target_property(sources ${target} SOURCES)
  foreach(src IN LISTS sources)
    get_filename_component(dir ${src} ABSOLUTE)
    get_filename_component(dir ${dir} DIRECTORY)
    file(RELATIVE_PATH dir ${CMAKE_SOURCE_DIR} ${dir})
    string(MAKE_C_IDENTIFIER "${dir}" key)
    if(NOT DEFINED n_${key})
      set(n_${key} 0)
    endif()
    math(EXPR unit "${n_${key}} / ${CMAKE_UNITY_BUILD_BATCH_SIZE}")
    math(EXPR n_${key} "${n_${key}} + 1")
    set_source_files_properties(${src} TARGET_DIRECTORY ${target} PROPERTIES UNITY_GROUP ${key}_${unit})
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD_MODE GROUP)
endfunction()
