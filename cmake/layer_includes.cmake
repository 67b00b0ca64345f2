# Refuses an include that climbs out of its layer with "." or "..", however
# it is written. A layer (a folder that exports its own headers) reaches
# another only through that one's include folder, by its path from the
# source root, and so only when it links it; a path that climbs goes past
# that rule: "../../component/BusyWait.h" from platform/text is found beside
# the including file, "platform/text/../../component/BusyWait.h" through the
# include folder of platform/text (".." after its link is the real parent).
#
# Run as a script:
#   cmake -DLAYER=<folder> [-DSTAMP=<file>] -P layer_includes.cmake
# Every include of the layer's sources is resolved first (".", ".." taken
# out): one that names no such segment is left to the include folders; one
# that does may only reach a file of the layer itself, beside the file that
# includes it. On success the stamp is touched.
if(NOT LAYER)
  message(FATAL_ERROR "layer_includes.cmake needs -DLAYER=<folder>")
endif()
cmake_path(NORMAL_PATH LAYER OUTPUT_VARIABLE layer)
string(REGEX REPLACE "/$" "" layer "${layer}")

file(GLOB_RECURSE sources LIST_DIRECTORIES false
     ${layer}/*.h ${layer}/*.hpp ${layer}/*.inc ${layer}/*.c ${layer}/*.cc ${layer}/*.cpp)
set(refused "")
foreach(source ${sources})
  file(STRINGS ${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  get_filename_component(here ${source} DIRECTORY)
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "#[ \t]*include[ \t]*([<\"])([^>\"]*)[>\"]")
      continue()
    endif()
    set(written "${CMAKE_MATCH_2}")
    set(form "${CMAKE_MATCH_1}")
    set(close ">")
    if(form STREQUAL "\"")
      set(close "\"")
    endif()
    string(REPLACE "\\" "/" path "${written}")
    # Only a path with a "." or ".." segment can climb.
    if(NOT "/${path}/" MATCHES "/\\.\\.?/")
      continue()
    endif()
    # Resolved as the compiler first looks for it: beside the including
    # file (a quoted include); it must stay in the layer.
    set(beside "${here}/${path}")
    cmake_path(NORMAL_PATH beside)
    file(RELATIVE_PATH inside ${layer} ${beside})
    if(form STREQUAL "\"" AND EXISTS ${beside} AND NOT inside MATCHES "^\\.\\./" AND NOT IS_ABSOLUTE "${inside}")
      continue()
    endif()
    file(RELATIVE_PATH name ${layer} ${source})
    cmake_path(NORMAL_PATH path OUTPUT_VARIABLE resolved)
    if(form STREQUAL "\"" AND EXISTS ${beside})
      set(resolved "${beside}")
    endif()
    string(APPEND refused "\n  ${name}: #include ${form}${written}${close}, which is ${resolved}")
  endforeach()
endforeach()

if(refused)
  message(FATAL_ERROR "includes that climb out of ${layer} (include a header of another layer "
                      "by its path from the source root, from a target that links it):${refused}")
endif()
if(STAMP)
  file(TOUCH ${STAMP})
endif()
