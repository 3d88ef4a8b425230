function(fx_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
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

# One GoogleTest executable per test folder: every .cpp in it. With PLATFORM it links
# the platform alone (and its own test main), nothing of the engine or the game.
function(fx_test_folder name)
  cmake_parse_arguments(FX_TEST "PLATFORM" "" "" ${ARGN})
  file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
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
  gtest_discover_tests(test_${name}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy;FX_TEST_DATA=${CMAKE_CURRENT_BINARY_DIR}"
    DISCOVERY_TIMEOUT 60)
endfunction()
