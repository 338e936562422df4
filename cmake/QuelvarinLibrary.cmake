# quelvarin_include_root(<target> <folder>)
# Headers are included as "folder/Header.h". Each library's include root
# holds its own folder only (a link to the source folder), and a library sees
# the roots of the libraries it links: an include against the direction of
# the layers names a folder that is not on the path and fails to build.
function(quelvarin_include_root target folder)
  set(root ${PROJECT_BINARY_DIR}/include-roots/${folder})
  file(MAKE_DIRECTORY ${root})
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  target_include_directories(${target} PUBLIC ${root})
endfunction()

# quelvarin_library(<target> DEPS <targets...>)
# One library per subsystem folder, made of every .cpp in the folder.
function(quelvarin_library target)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${target} STATIC ${sources})
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  quelvarin_include_root(${target} ${folder})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
endfunction()

# quelvarin_tests(<folder> DEPS <targets...>)
# One GoogleTest executable per tests/ subfolder, discovered by CTest.
function(quelvarin_tests folder)
  cmake_parse_arguments(ARG "" "" "DEPS;ENVIRONMENT" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  set(target test_${folder})
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  # The shared test support is included as "tests/...".
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_definitions(${target} PRIVATE
    QUELVARIN_TEST_OUTPUT_DIR="${CMAKE_BINARY_DIR}/test-output")
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "${ARG_ENVIRONMENT}")
endfunction()
