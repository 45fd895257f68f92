# topo_library(NAME SOURCES... DEPS ...): one static library per source folder.
function(topo_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  if(A_SOURCES)
    add_library(${name} STATIC ${A_SOURCES})
    target_link_libraries(${name} PUBLIC ${A_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${A_DEPS})
  endif()
endfunction()

# topo_test(NAME SOURCES... DEPS ... [LABELS ...] [XVFB]): a GoogleTest program registered with CTest.
function(topo_test name)
  cmake_parse_arguments(A "XVFB" "TIMEOUT" "SOURCES;DEPS;LABELS" ${ARGN})
  if(TOPOLUMINA_FUZZ OR NOT TOPOLUMINA_TESTS)
    return()
  endif()
  find_package(GTest REQUIRED)
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS} GTest::gtest GTest::gtest_main Threads::Threads)
  target_compile_definitions(${name} PRIVATE
    TOPO_SOURCE_DIR="${CMAKE_SOURCE_DIR}" TOPO_BINARY_DIR="${CMAKE_BINARY_DIR}"
    TOPO_DATA_DIR="${TOPO_DATA_DIR}")
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  include(GoogleTest)
  if(A_XVFB)
    # The whole program runs under a private X server started by the wrapper.
    add_test(NAME ${name}
             COMMAND ${CMAKE_SOURCE_DIR}/tests/with_xvfb.sh $<TARGET_FILE:${name}>)
    set_tests_properties(${name} PROPERTIES TIMEOUT ${A_TIMEOUT} LABELS "gui;${A_LABELS}")
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
                         PROPERTIES TIMEOUT ${A_TIMEOUT} LABELS "${A_LABELS}")
  endif()
endfunction()

# topo_fuzzer(NAME SOURCES... DEPS ...): a libFuzzer target, built with -DTOPOLUMINA_FUZZ=ON (clang).
function(topo_fuzzer name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT TOPOLUMINA_FUZZ)
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
endfunction()

# topo_bench(NAME SOURCES... DEPS ...): a program that prints figures; never a pass/fail test.
function(topo_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS} Threads::Threads)
  target_compile_definitions(${name} PRIVATE
    TOPO_SOURCE_DIR="${CMAKE_SOURCE_DIR}" TOPO_BINARY_DIR="${CMAKE_BINARY_DIR}"
    TOPO_DATA_DIR="${TOPO_DATA_DIR}")
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()

# topo_test_folder(PREFIX DEPS ... [XVFB]): every test_*.cpp of the calling folder becomes its
# own test program PREFIX_<file>, every fuzz_*.cpp a libFuzzer target PREFIX_<file>, so one
# broken test file never stops the others from building.
function(topo_test_folder prefix)
  cmake_parse_arguments(A "XVFB" "" "DEPS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/test_*.cpp)
  foreach(t ${tests})
    get_filename_component(n ${t} NAME_WE)
    if(A_XVFB)
      topo_test(${prefix}_${n} SOURCES ${t} DEPS ${A_DEPS} XVFB)
    else()
      topo_test(${prefix}_${n} SOURCES ${t} DEPS ${A_DEPS})
    endif()
  endforeach()
  file(GLOB fuzzers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_*.cpp)
  foreach(f ${fuzzers})
    get_filename_component(n ${f} NAME_WE)
    topo_fuzzer(${prefix}_${n} SOURCES ${f} DEPS ${A_DEPS})
  endforeach()
endfunction()
