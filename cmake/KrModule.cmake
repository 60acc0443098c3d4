# One static library per folder, with an optional object library of doctest
# cases. The cases are linked into the folder's own test runner (registered
# with CTest) and into velmc, whose /ut switch runs them in-process.
#
# Sources are the folder's *.cpp files and tests its tests/*.cpp files
# (re-read at build time), unless SOURCES / TESTS name them. APP marks a
# subsystem of the application.
set(KR_TEST_ENV
    "QT_QPA_PLATFORM=offscreen"
    "KR_HOLVANE_APPDATA_DIR=${CMAKE_BINARY_DIR}/testdata/appdata")

function(kr_add_module name)
  cmake_parse_arguments(M "APP" "" "SOURCES;DEPS;TESTS;TEST_DEPS" ${ARGN})
  if(M_APP)
    # Application subsystems reach each other freely (static libraries may
    # depend on each other in a cycle).
    set(app_libs ${KR_APP_LIBS})
    list(REMOVE_ITEM app_libs ${name})
    list(APPEND M_DEPS ${app_libs} ${KR_APP_COMMON_DEPS})
  endif()
  if(NOT M_SOURCES)
    file(GLOB M_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  if(NOT M_TESTS)
    file(GLOB M_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  endif()
  add_library(${name} STATIC ${M_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${M_DEPS})
  target_compile_options(${name} PRIVATE ${KR_WARNINGS})
  if(M_APP)
    # The subsystems' dependency cycle needs several passes at link time.
    set_property(TARGET ${name} PROPERTY LINK_INTERFACE_MULTIPLICITY 4)
  endif()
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
