# Each case: a file of platform/text in a tree that also has
# component/BusyWait.h, with one include line; whether the rule refuses it.
set(cases
  "refused|a.cpp|#include \"../../component/BusyWait.h\""
  "refused|a.cpp|#include \"./../../component/BusyWait.h\""
  "refused|a.cpp|  #  include \"../../component/BusyWait.h\""
  "refused|a.cpp|#include \"..\\\\..\\\\component\\\\BusyWait.h\""
  "refused|a.cpp|#include \"platform/text/../../component/BusyWait.h\""
  "refused|a.cpp|#include <platform/text/../../component/BusyWait.h>"
  "refused|sub/b.h|#include \"../../../component/BusyWait.h\""
  "refused|a.cpp|#include \"../../platform/base/base.h\""
  "kept|a.cpp|#include \"gbk.h\""
  "kept|a.cpp|#include \"platform/text/gbk.h\""
  "kept|a.cpp|#include \"sub/../gbk.h\""
  "kept|sub/b.h|#include \"../gbk.h\""
  "kept|sub/b.h|#include \"../../text/gbk.h\""
  "kept|a.cpp|#include <string>"
)
set(failures "")
set(n 0)
foreach(case IN LISTS cases)
  math(EXPR n "${n} + 1")
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 expected)
  list(GET parts 1 file)
  list(GET parts 2 line)
  set(root ${WORK}/${n})
  file(REMOVE_RECURSE ${root})
  file(WRITE ${root}/component/BusyWait.h "")
  file(WRITE ${root}/platform/base/base.h "")
  file(WRITE ${root}/platform/text/gbk.h "")
  file(WRITE ${root}/platform/text/${file} "${line}\nint x;\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DLAYER=${root}/platform/text -DSTAMP=${root}/stamp -P ${RULE}
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(got kept)
  if(NOT status EQUAL 0)
    set(got refused)
  endif()
  if(NOT got STREQUAL expected)
    string(APPEND failures "\n  ${file}: ${line}: ${got}, expected ${expected}\n${err}")
  elseif(got STREQUAL "refused" AND NOT err MATCHES "${file}: ")
    string(APPEND failures "\n  ${file}: ${line}: refused without naming the file\n${err}")
  elseif(got STREQUAL "kept" AND NOT EXISTS ${root}/stamp)
    string(APPEND failures "\n  ${file}: ${line}: kept, but no stamp")
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "the layer rule:${failures}")
endif()
