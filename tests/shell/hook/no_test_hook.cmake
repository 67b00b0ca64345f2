# Fails when a shipped program holds anything that exists for the tests:
# - the reader READER: a symbol of the test driver library HOOK (namespace
#   testhook::) or the variable that would start it;
# - the reader, the tool TOOL or the component library COMPONENT: a symbol
#   of the seams and state accessors the tests once reached into the
#   product by (they live in the test builds now);
# - the sources of the product under SOURCE: a declaration of those names.
find_program(NM nm REQUIRED)

function(symbols_of file out)
  execute_process(COMMAND ${NM} -C ${file} OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "nm could not read ${file}")
  endif()
  set(${out} "${symbols}" PARENT_SCOPE)
endfunction()

symbols_of(${HOOK} hook_symbols)
string(REGEX MATCHALL "[^\n]*testhook::[^\n]*" found "${hook_symbols}")
list(LENGTH found hook_count)
if(hook_count EQUAL 0)
  message(FATAL_ERROR "no symbol of the driver in ${HOOK}: nothing to look for")
endif()

symbols_of(${READER} reader_symbols)
string(REGEX MATCHALL "[^\n]*testhook::[^\n]*" found "${reader_symbols}")
list(LENGTH found count)
if(count GREATER 0)
  list(GET found 0 first)
  message(FATAL_ERROR "the reader holds ${count} symbols of the test driver, as ${first}")
endif()
file(STRINGS ${READER} texts REGEX "PENDRIK_TEST")
if(texts)
  message(FATAL_ERROR "the reader names ${texts}")
endif()

# Seams and accessors that only the tests used: the tests' own builds
# provide what they need (tests/read_faults.cpp, tests/busy_wait_pauses.cpp,
# the driver's own look at the windows).
set(gone
  "ForTests"
  "read_faults::"
  "busy_wait_pauses::"
  "Czvq::sleepFunction"
  "CChildFrame::openMenu"
  "PaneGroups::openMenu"
  "CCustomizeDialog::barBox"
  "CCustomizeDialog::book"
  "CCustomizeDialog::commandList"
  "CCustomizeDialog::addButton"
  "CCustomizeDialog::keyCommands"
  "CCustomizeDialog::labelsBox"
  "CCustomizeDialog::newKey"
  "CCustomizeDialog::assignButton"
  "CBrowserView::WebProcessId"
  "CBrowserView::SetScriptObserver")
foreach(file ${READER} ${TOOL} ${COMPONENT})
  symbols_of(${file} symbols)
  foreach(name ${gone})
    string(FIND "${symbols}" "${name}" at)
    if(NOT at EQUAL -1)
      message(FATAL_ERROR "${file} holds ${name}")
    endif()
  endforeach()
endforeach()

# Inline accessors leave no symbol behind: look for them in the sources.
set(pattern "ForTests|for the (window )?tests|openMenu(Pane)?\\(|barBox\\(|labelsBox\\(|keyCommands\\(\\)|assignButton\\(\\)|addButton\\(\\)|commandList\\(\\)|newKey\\(\\)|WebProcessId\\(|sleepFunction|ScriptObserver")
foreach(folder shell platform component setup common)
  file(GLOB_RECURSE sources ${SOURCE}/${folder}/*.h ${SOURCE}/${folder}/*.cpp ${SOURCE}/${folder}/*.inc)
  foreach(source ${sources})
    file(STRINGS ${source} lines REGEX "${pattern}")
    if(lines)
      list(GET lines 0 line)
      message(FATAL_ERROR "${source} has something for the tests: ${line}")
    endif()
  endforeach()
endforeach()
message(STATUS "the driver has ${hook_count} symbols, the shipped programs none of it and no seam for the tests")
