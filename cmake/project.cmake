# Shared helpers of the build.

# Adds each listed folder that has a CMakeLists.txt of its own.
function(add_subdirs_if_exist)
  foreach(dir ${ARGN})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()

# Narrow string literals of the component, the setup tool and their tests
# are GBK bytes, as the text files and settings are.
# Compilers without a GBK execution character set (clang) compile a copy of
# the sources whose literals are already GBK bytes (PENDRIK_GBK_SOURCES,
# made by scripts/gbk_sources.py for the fuzzing build).
function(use_gbk_literals target)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -fexec-charset=GBK)
  elseif(NOT PENDRIK_GBK_SOURCES)
    message(FATAL_ERROR "${CMAKE_CXX_COMPILER_ID} has no GBK execution character set: "
                        "build a copy of the sources made by scripts/gbk_sources.py")
  endif()
endfunction()

# Every subfolder of the current folder that has a CMakeLists.txt.
function(add_all_subdirs)
  file(GLOB children LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(child ${children})
    if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# Link flags of every program and library. Each links only the shared
# libraries it uses (--as-needed): the reader pulls in wxWidgets, GTK and
# WebKit, whose development files name many libraries it never calls, and
# every library linked is one more for the dynamic loader to find, map and
# relocate at each start.
add_link_options(LINKER:--as-needed)

# An include folder that holds `folder` (a path from the source root) under
# its own path and nothing else: "platform/text/gbk.h" is found through the
# one of platform/text, no other header of the tree is. Its name is left in
# `out`.
function(own_headers_dir folder out)
  string(REPLACE "/" "_" key ${folder})
  set(root ${CMAKE_BINARY_DIR}/include/${key})
  if(NOT EXISTS ${root}/${folder})
    get_filename_component(parent ${root}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  endif()
  set(${out} ${root} PARENT_SCOPE)
endfunction()

# Before `target` builds, no include of the current folder may climb out of
# it with ".." (cmake/layer_includes.cmake): such a path would pass by the
# include folders that keep the layers apart. Run again whenever a source of
# the folder changes.
function(check_layer_includes target)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS LIST_DIRECTORIES false
       ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.hpp ${CMAKE_CURRENT_SOURCE_DIR}/*.inc
       ${CMAKE_CURRENT_SOURCE_DIR}/*.c ${CMAKE_CURRENT_SOURCE_DIR}/*.cc ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}_layer_includes.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DLAYER=${CMAKE_CURRENT_SOURCE_DIR} -DSTAMP=${stamp}
            -P ${PROJECT_SOURCE_DIR}/cmake/layer_includes.cmake
    DEPENDS ${sources} ${PROJECT_SOURCE_DIR}/cmake/layer_includes.cmake
    COMMENT "Includes of ${target} stay in their layer" VERBATIM)
  add_custom_target(${target}_layer_includes DEPENDS ${stamp})
  add_dependencies(${target} ${target}_layer_includes)
endfunction()

# The headers `target`'s users may include: those of the current folder, by
# their path from the source root and, with BY_NAME, by their name alone.
# Layers include only what they link, so an include of a layer above (or of
# a library not linked) does not compile, however its path is written.
function(export_own_headers target)
  cmake_parse_arguments(ARG "BY_NAME" "" "" ${ARGN})
  file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  own_headers_dir(${folder} dir)
  get_target_property(type ${target} TYPE)
  set(scope PUBLIC)
  if(type STREQUAL "INTERFACE_LIBRARY")
    set(scope INTERFACE)
  endif()
  target_include_directories(${target} ${scope} ${dir})
  check_layer_includes(${target})
  if(ARG_BY_NAME)
    target_include_directories(${target} ${scope} ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
endfunction()
