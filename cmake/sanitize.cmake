# -DTARNEVIK_SANITIZE=ON builds everything with AddressSanitizer and UndefinedBehaviorSanitizer;
# any report ends the process with an error, so a test with a report fails. Built with clang,
# the libFuzzer targets in tests/fuzz are built as well.
option(TARNEVIK_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
set(TARNEVIK_FUZZ OFF)
set(TARNEVIK_SANITIZER_ENV "")
if(TARNEVIK_SANITIZE)
  set(flags -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    set(TARNEVIK_FUZZ ON)
    # Coverage for the fuzzers in every library; the fuzz targets add the fuzzer's main.
    list(APPEND flags -fsanitize=fuzzer-no-link)
  endif()
  add_compile_options(${flags})
  add_link_options(-fsanitize=address,undefined)
  # Only Qt's and fontconfig's own allocations are suppressed, never ours.
  set(TARNEVIK_LSAN_SUPPRESSIONS "${CMAKE_SOURCE_DIR}/tests/lsan.supp")
  # Reports also go to files, so that those of programs a test starts are seen (.ci/run).
  set(reports "${CMAKE_BINARY_DIR}/sanitizer-reports/report")
  set(TARNEVIK_SANITIZER_ENV
    "ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=1:log_path=${reports}"
    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:log_path=${reports}"
    "LSAN_OPTIONS=suppressions=${TARNEVIK_LSAN_SUPPRESSIONS}:print_suppressions=0")
endif()
