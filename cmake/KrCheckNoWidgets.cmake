# CTest check of a CORE folder's runner: it must not load libQt5Widgets.
#   cmake -DRUNNER=<runner> -P KrCheckNoWidgets.cmake
if(NOT RUNNER OR NOT EXISTS "${RUNNER}")
  message(FATAL_ERROR "no runner to check: '${RUNNER}'")
endif()
execute_process(COMMAND ldd "${RUNNER}" OUTPUT_VARIABLE libraries ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "ldd ${RUNNER} failed (${status}): ${errors}")
endif()
if(libraries MATCHES "libQt5Widgets")
  message(FATAL_ERROR "${RUNNER} loads libQt5Widgets, but its folder is CORE (no widgets). "
                      "Some library in its DEPS or TEST_DEPS links Qt5::Widgets:\n${libraries}")
endif()
message(STATUS "${RUNNER}: no widgets")
