# cmake -DADDIN=<module> -DPROGRAM=<program> -DNM=<nm> -P KrCheckExports.cmake
#
# Fails when the module needs a symbol that neither the C and C++ run time
# nor Qt give and the program does not export: what a module built with
# the SDK leaves undefined must be found in the program when it is loaded.
foreach(v ADDIN PROGRAM NM)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "KrCheckExports.cmake: ${v} is not set")
  endif()
endforeach()
execute_process(COMMAND ${NM} -D --undefined-only --format=posix ${ADDIN}
                OUTPUT_VARIABLE undefined RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${NM} cannot read ${ADDIN}")
endif()
execute_process(COMMAND ${NM} -D --defined-only --format=posix ${PROGRAM}
                OUTPUT_VARIABLE defined RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${NM} cannot read ${PROGRAM}")
endif()
# "name type [value size]" lines: the names, between line breaks.
string(REGEX REPLACE " [^\n]*" "" defined "\n${defined}")
string(REPLACE "\n" ";" lines "${undefined}")
set(needed 0)
set(missing "")
foreach(line IN LISTS lines)
  # Strong references only (a weak one may stay unresolved); versioned names
  # (name@GLIBC_2.2.5, name@Qt_5, name@GLIBCXX_3.4) come from the run time
  # and Qt.
  if(NOT line MATCHES "^([^ ]+) U")
    continue()
  endif()
  set(symbol "${CMAKE_MATCH_1}")
  if(symbol MATCHES "@")
    continue()
  endif()
  math(EXPR needed "${needed} + 1")
  string(FIND "${defined}\n" "\n${symbol}\n" at)
  if(at LESS 0)
    list(APPEND missing "${symbol}")
  endif()
endforeach()
# What the module's own libraries define is found there, not in the program:
# the run times that carry no symbol versions (the sanitizers' in a
# sanitized build) among them.
if(missing)
  file(GET_RUNTIME_DEPENDENCIES MODULES ${ADDIN} RESOLVED_DEPENDENCIES_VAR libraries)
  set(given "")
  foreach(library IN LISTS libraries)
    execute_process(COMMAND ${NM} -D --defined-only --format=posix ${library}
                    OUTPUT_VARIABLE names RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "${NM} cannot read ${library}, which ${ADDIN} needs")
    endif()
    string(REGEX REPLACE " [^\n]*" "" names "\n${names}")
    string(APPEND given "${names}")
  endforeach()
  foreach(symbol IN LISTS missing)
    string(FIND "${given}\n" "\n${symbol}\n" at)
    if(at GREATER_EQUAL 0)
      list(REMOVE_ITEM missing "${symbol}")
      math(EXPR needed "${needed} - 1")
    endif()
  endforeach()
endif()
if(needed EQUAL 0)
  message(FATAL_ERROR "${ADDIN} needs nothing of ${PROGRAM}: the check proves nothing")
endif()
if(missing)
  message(FATAL_ERROR "${PROGRAM} does not export what ${ADDIN} needs: ${missing}")
endif()
message(STATUS "${needed} symbols of ${ADDIN} are exported by ${PROGRAM}")
