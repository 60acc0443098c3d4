# kr_add_module(<name> [CORE] [SOURCES …] [DEPS …] [TESTS …] [TEST_DEPS …])
#
# One static library per folder, built from the folder's *.cpp files (or
# SOURCES) and linking what the folder really uses (DEPS). The folder's
# doctest cases, tests/*.cpp (or TESTS; both globs are re-read at build
# time), form the object library <name>_tests, which links <name>, the doctest
# headers and TEST_DEPS; the cases are linked into the folder's own runner
# test_<name> (registered with CTest under <name>) and into velmc, whose /ut
# switch runs them in-process. Production libraries never link doctest.
#
# CORE: the library does not use QtWidgets. Its runner starts the cases in a
# QCoreApplication (kr_test_main_core, the others get a QApplication from
# kr_test_main), and the CTest check <name>_no_widgets fails when that runner
# loads libQt5Widgets.
#
# Nothing else is needed in a folder for a fast build: every library gets the
# precompiled header of its layer (KrPrecompiled.cmake) and is compiled in
# unity batches (KR_UNITY_BUILD, KR_UNITY_BATCH_SIZE); the test code is
# compiled without optimisation (KR_TEST_COMPILE_OPTIONS). A source that does
# not compile in a batch (file-local names clashing with another file's) is
# kept out of the batches by KrUnitySkip.cmake until it is renamed.
include_guard(GLOBAL)
set(KR_CMAKE_DIR ${CMAKE_CURRENT_LIST_DIR})
include(${KR_CMAKE_DIR}/KrPrecompiled.cmake)
include(${KR_CMAKE_DIR}/KrUnitySkip.cmake)

option(KR_UNITY_BUILD "Compile each library's sources in unity batches" ON)
# Large batches suit the clean builds that CI times; for quicker rebuilds
# after an edit, configure a smaller size (or KR_UNITY_BUILD=OFF).
set(KR_UNITY_BATCH_SIZE 32 CACHE STRING "Sources per unity batch")

# The environment of the runners under CTest. Each run makes its own folders
# for every per-user location (tests/runner/KrTestSandbox.h).
set(KR_TEST_ENV "QT_QPA_PLATFORM=offscreen")

# Under KR_SANITIZE, lets the test's process get null from an allocation the
# heap cannot give (its cases provoke one on purpose and expect the
# failure), instead of the address sanitizer stopping it. Call it in the
# folder that adds the test.
function(kr_allows_allocation_failure test)
  if(KR_SANITIZE)
    set_property(TEST ${test} APPEND PROPERTY
                 ENVIRONMENT_MODIFICATION "ASAN_OPTIONS=string_append::allocator_may_return_null=1")
  endif()
endfunction()

# Compiles target as code of layer (core, ui, core_tests or ui_tests), in
# unity batches.
function(kr_compile_settings target layer)
  get_target_property(sources ${target} SOURCES)
  foreach(source ${sources})
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE)
    cmake_path(RELATIVE_PATH source BASE_DIRECTORY ${CMAKE_SOURCE_DIR})
    if(source IN_LIST KR_UNITY_SKIP)
      set_source_files_properties(${CMAKE_SOURCE_DIR}/${source} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
  kr_use_layer(${target} ${layer})
  if(KR_UNITY_BUILD)
    set_target_properties(${target} PROPERTIES
      UNITY_BUILD ON
      UNITY_BUILD_MODE BATCH
      UNITY_BUILD_BATCH_SIZE ${KR_UNITY_BATCH_SIZE})
  endif()
endfunction()

function(kr_add_module name)
  cmake_parse_arguments(M "CORE" "" "SOURCES;DEPS;TESTS;TEST_DEPS" ${ARGN})
  if(M_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "kr_add_module(${name}): unknown arguments ${M_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT M_SOURCES)
    file(GLOB M_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  if(NOT M_TESTS)
    file(GLOB M_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  endif()
  if(M_CORE)
    set(layer core)
    set(test_main kr_test_main_core)
  else()
    set(layer ui)
    set(test_main kr_test_main)
  endif()

  add_library(${name} STATIC ${M_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${M_DEPS})
  kr_compile_settings(${name} ${layer})

  if(M_TESTS)
    add_library(${name}_tests OBJECT ${M_TESTS})
    target_link_libraries(${name}_tests PUBLIC ${name} doctest::doctest ${M_TEST_DEPS})
    # moc runs over the tests only when they declare meta-objects. (After
    # the first such declaration in an existing file, configure again.)
    kr_declares_meta_objects(${name}_tests declared)
    if(NOT declared)
      set_target_properties(${name}_tests PROPERTIES AUTOMOC OFF)
    endif()
    kr_compile_settings(${name}_tests ${layer}_tests)
    # The runner has no sources of its own: nothing for moc.
    add_executable(test_${name})
    set_target_properties(test_${name} PROPERTIES AUTOMOC OFF)
    target_link_libraries(test_${name} PRIVATE ${name}_tests ${test_main})
    add_test(NAME ${name} COMMAND test_${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${KR_TEST_ENV}" TIMEOUT ${KR_TIMEOUT_300})
    if(name IN_LIST KR_ALLOCATION_FAILURE_TESTS)
      kr_allows_allocation_failure(${name})
    endif()
    set_property(GLOBAL APPEND PROPERTY KR_TEST_OBJECT_LIBS ${name}_tests)
    if(M_CORE)
      add_test(NAME ${name}_no_widgets
               COMMAND ${CMAKE_COMMAND} -DRUNNER=$<TARGET_FILE:test_${name}>
                       -P ${KR_CMAKE_DIR}/KrCheckNoWidgets.cmake)
    endif()
  endif()
endfunction()

# The program's export list (Desktop/NARDEKQT/velmc.exports): the symbols
# that modules loaded at run time (add-ins, the LISP engine) resolve from
# the program. velmc links with it, and so does a test runner that loads
# such a module.
set(KR_EXPORT_LIST ${CMAKE_SOURCE_DIR}/Desktop/NARDEKQT/velmc.exports)
function(kr_export_c_api target)
  target_link_options(${target} PRIVATE "LINKER:--dynamic-list=${KR_EXPORT_LIST}")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${KR_EXPORT_LIST})
endfunction()

# An add-in module built as add-ins are: hidden visibility whose only exports
# are its entries, linking nothing of the program but the SDK (it resolves
# KRAPI from velmc when it is loaded).
#   kr_add_addin(<target> <output name> <output folder> <sources>...)
function(kr_add_addin target output folder)
  add_library(${target} MODULE ${ARGN})
  target_link_libraries(${target} PRIVATE velmc_sdk)
  target_compile_options(${target} PRIVATE ${KR_WARNINGS})
  set_target_properties(${target} PROPERTIES
    PREFIX "" OUTPUT_NAME ${output} AUTOMOC OFF
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
    LIBRARY_OUTPUT_DIRECTORY ${folder})
endfunction()
