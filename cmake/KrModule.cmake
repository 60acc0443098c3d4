# One static library per folder, with an optional object library of doctest
# cases. The cases are linked into the folder's own test runner (registered
# with CTest) and into velmc, whose /ut switch runs them in-process.
set(KR_TEST_ENV
    "QT_QPA_PLATFORM=offscreen"
    "KR_HOLVANE_APPDATA_DIR=${CMAKE_BINARY_DIR}/testdata/appdata")

function(kr_add_module name)
  cmake_parse_arguments(M "" "" "SOURCES;DEPS;TESTS;TEST_DEPS" ${ARGN})
  add_library(${name} STATIC ${M_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${M_DEPS})
  target_compile_options(${name} PRIVATE ${KR_WARNINGS})
  if(M_TESTS)
    add_library(${name}_tests OBJECT ${M_TESTS})
    target_link_libraries(${name}_tests PUBLIC ${name} doctest::doctest ${M_TEST_DEPS})
    target_compile_options(${name}_tests PRIVATE ${KR_WARNINGS})
    add_executable(test_${name})
    target_link_libraries(test_${name} PRIVATE ${name}_tests kr_test_main)
    add_test(NAME ${name} COMMAND test_${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${KR_TEST_ENV}" TIMEOUT 300)
    set_property(GLOBAL APPEND PROPERTY KR_TEST_OBJECT_LIBS ${name}_tests)
  endif()
endfunction()
