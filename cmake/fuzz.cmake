# Flags of the fuzz builds. Every object is built with AddressSanitizer and
# UndefinedBehaviorSanitizer, and any finding stops the program.
set(fuzz_sanitizers -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
if(PENDRIK_FUZZ_ENGINE STREQUAL "libfuzzer")
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "libFuzzer needs clang (CMAKE_CXX_COMPILER=clang++)")
  endif()
  list(APPEND fuzz_sanitizers -fsanitize=fuzzer-no-link)
endif()
add_compile_options(${fuzz_sanitizers})
add_link_options(-fsanitize=address,undefined)
