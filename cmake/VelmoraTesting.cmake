# velmora_add_test(<target> LAYER <layer> SOURCES <files...> LIBS <libs...> [GUI])
#
# One GoogleTest executable per test folder; every test it holds is registered
# with CTest under "<layer>." so that `ctest -R <layer>` runs one layer.
# TIMEOUT (seconds, default 300) only stops a hung test: tests wait for events,
# and the sanitizer build with every core busy runs several times slower.
# GUI tests get a QApplication on the offscreen platform (tests/support).
# gtest_discover_tests cannot pass a list-valued ENVIRONMENT (it splits at the
# semicolon), so tests get exactly one variable: VELMORA_BUILD_BIN, the folder
# of the built programs.
function(velmora_add_test target)
  if(NOT VELMORA_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "GUI" "LAYER;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  if(ARG_GUI)
    target_link_libraries(${target} PRIVATE velmora_gui_test_main ${ARG_LIBS})
  else()
    target_link_libraries(${target} PRIVATE GTest::gmock GTest::gtest_main ${ARG_LIBS})
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  gtest_discover_tests(${target}
    TEST_PREFIX "${ARG_LAYER}."
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT ${ARG_TIMEOUT}
               ENVIRONMENT "VELMORA_BUILD_BIN=${CMAKE_BINARY_DIR}/bin")
endfunction()
