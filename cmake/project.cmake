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
