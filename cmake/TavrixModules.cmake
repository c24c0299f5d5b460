# Every module folder holds its sources and, beside them, its unit tests as
# name_test.cpp. New files are picked up without touching any CMakeLists.

# Sources of a folder (recursively), without the unit tests.
function(tavrix_sources out)
  set(all)
  foreach(dir IN LISTS ARGN)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*.cpp)
    list(APPEND all ${found})
  endforeach()
  list(FILTER all EXCLUDE REGEX "_test\\.cpp$")
  set(${out} ${all} PARENT_SCOPE)
endfunction()

# One test program per folder; the tests find fixtures through
# TAVRIX_SOURCE_DIR and the built programs through TAVRIX_BINARY_DIR.
function(tavrix_tests name dir)
  file(GLOB_RECURSE tests CONFIGURE_DEPENDS ${dir}/*_test.cpp)
  if(NOT TAVRIX_TESTS OR NOT tests)
    return()
  endif()
  add_executable(${name} ${tests})
  # Most of the CPU a test file costs goes to parsing gtest and the standard
  # library; compiled in batches of files, a program parses them once per
  # batch. So helpers at file scope need names of their own within a folder.
  # Every file of a batch counts as included, so GCC would take a fixture in
  # an anonymous namespace for one in a header.
  set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    TAVRIX_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    TAVRIX_BINARY_DIR="${CMAKE_BINARY_DIR}/bin")
  # Listing the tests of a sanitizer build takes seconds on a loaded
  # machine: a slow machine must make the run slower, never red.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 600
    PROPERTIES ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0;UBSAN_OPTIONS=print_stacktrace=1")
endfunction()
