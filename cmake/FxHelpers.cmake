function(fx_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

# TARGET (or, for a library, what links it) runs the given programs: building it builds
# them too. With Ninja they are inputs of the link alone, so its sources compile while the
# programs wait on slow libraries; the other generators can only order whole targets.
function(fx_runs_programs target)
  if(NOT CMAKE_GENERATOR MATCHES "Ninja")
    add_dependencies(${target} ${ARGN})
    return()
  endif()
  get_target_property(_type ${target} TYPE)
  set(_property LINK_DEPENDS)
  if(_type STREQUAL "STATIC_LIBRARY")
    set(_property INTERFACE_LINK_DEPENDS)
  endif()
  foreach(program ${ARGN})
    set_property(TARGET ${target} APPEND PROPERTY ${_property} $<TARGET_FILE:${program}>)
  endforeach()
endfunction()

# Adds every .cpp of the calling folder (and optional sub folders) to a layer.
function(fx_module_sources layer)
  file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(sub ${ARGN})
    file(GLOB _sub CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/*.cpp)
    list(APPEND _srcs ${_sub})
  endforeach()
  if(_srcs)
    target_sources(${layer} PRIVATE ${_srcs})
  endif()
endfunction()

# Sources of a test folder that other tests or benchmarks use too, compiled once into a
# static library of their own: call it before fx_test_folder in that folder, which then
# leaves them out; the folder's executable and the others link the library.
function(fx_test_library name)
  add_library(${name} STATIC ${ARGN})
  target_link_libraries(${name} PUBLIC fx_test_support fx_game GTest::gtest)
  fx_warnings(${name})
  foreach(src ${ARGN})
    get_filename_component(_abs ${src} ABSOLUTE)
    set_property(GLOBAL APPEND PROPERTY FX_TEST_LIBRARY_SOURCES ${_abs})
  endforeach()
endfunction()

# One GoogleTest executable per test folder: every .cpp in it. With PLATFORM it links
# the platform alone (and its own test main), nothing of the engine or the game.
# Tests are labelled "fast" unless a gtest filter pattern names them:
#   SLOW pattern...          labelled "slow" (seconds of work each, or waits on a clock)
#   INSTALLATION pattern...  labelled "slow" and given the demo installation made once
#                            for the run (tests/support/demo_installation.h)
#   ALONE pattern...         left out of the whole run: end-to-end runs whose outcome
#                            changes with what ran before them in the process (run
#                            on their own, they are the same each time)
function(fx_test_folder name)
  cmake_parse_arguments(FX_TEST "PLATFORM" "" "SLOW;INSTALLATION;ALONE" ${ARGN})
  file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  get_property(_shared GLOBAL PROPERTY FX_TEST_LIBRARY_SOURCES)
  if(_shared)
    list(REMOVE_ITEM _srcs ${_shared})
  endif()
  if(NOT _srcs)
    return()
  endif()
  add_executable(test_${name} ${_srcs})
  if(FX_TEST_PLATFORM)
    target_link_libraries(test_${name} PRIVATE fx_platform_test_main fx_platform GTest::gtest GTest::gmock)
  else()
    target_link_libraries(test_${name} PRIVATE fx_test_support fx_game GTest::gtest GTest::gmock)
  endif()
  fx_warnings(test_${name})
  set(_special ${FX_TEST_SLOW} ${FX_TEST_INSTALLATION})
  set(_fast_filter "*")
  if(_special)
    list(JOIN _special ":" _joined)
    set(_fast_filter "-${_joined}")
  endif()
  gtest_discover_tests(test_${name}
    TEST_FILTER "${_fast_filter}"
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES LABELS fast
    DISCOVERY_TIMEOUT 60)
  if(FX_TEST_SLOW)
    list(JOIN FX_TEST_SLOW ":" _joined)
    gtest_discover_tests(test_${name}
      TEST_FILTER "${_joined}"
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
      PROPERTIES LABELS slow
      DISCOVERY_TIMEOUT 60)
  endif()
  if(FX_TEST_INSTALLATION)
    list(JOIN FX_TEST_INSTALLATION ":" _joined)
    gtest_discover_tests(test_${name}
      TEST_FILTER "${_joined}"
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
      PROPERTIES LABELS slow FIXTURES_REQUIRED demo_installation TIMEOUT 1500
      DISCOVERY_TIMEOUT 60)
  endif()
  # Once more whole, in one process and shuffled, so that a test leaving module state
  # behind fails the ones after it. The seed is in the output ("with a seed of N"):
  # rerun with --gtest_random_seed=N, or fix it with FX_TEST_SHUFFLE_SEED. The SLOW
  # cases (soaks) stay out.
  set(FX_TEST_SHUFFLE_SEED 0 CACHE STRING "seed of the whole test runs' order; 0: a new one each run")
  set(_whole_filter "*")
  set(_whole_out ${FX_TEST_SLOW} ${FX_TEST_ALONE})
  if(_whole_out)
    list(JOIN _whole_out ":" _joined)
    set(_whole_filter "-${_joined}")
  endif()
  add_test(NAME whole_${name} COMMAND test_${name} --gtest_shuffle --gtest_random_seed=${FX_TEST_SHUFFLE_SEED}
    "--gtest_filter=${_whole_filter}" WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  if(FX_TEST_INSTALLATION)
    set_tests_properties(whole_${name} PROPERTIES LABELS slow FIXTURES_REQUIRED demo_installation TIMEOUT 1500)
  else()
    set_tests_properties(whole_${name} PROPERTIES LABELS fast TIMEOUT 600)
  endif()
endfunction()
