# cmake -DMODULE=<shared library> -DARCHIVES=<a;b> -DNM=<nm> -DOUT=<file> -P KrModuleExports.cmake
#
# Writes the linker options that a program loading MODULE needs: each symbol
# the module leaves undefined and one of ARCHIVES defines is exported by the
# program (--export-dynamic-symbol) and linked into it (--undefined), so
# that the module uses the program's one copy of those functions and their
# data, found when the module is loaded. One option a line (a response file).
foreach(v MODULE ARCHIVES NM OUT)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "KrModuleExports.cmake: ${v} is not set")
  endif()
endforeach()
execute_process(COMMAND ${NM} -D --undefined-only --format=posix ${MODULE}
                OUTPUT_VARIABLE undefined RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "KrModuleExports.cmake: ${NM} cannot read ${MODULE}")
endif()
execute_process(COMMAND ${NM} --defined-only --extern-only --format=posix ${ARCHIVES}
                OUTPUT_VARIABLE defined RESULT_VARIABLE failed ERROR_QUIET)
if(failed)
  message(FATAL_ERROR "KrModuleExports.cmake: ${NM} cannot read ${ARCHIVES}")
endif()
# "name type [value size]" lines: the names, between line breaks.
string(REGEX REPLACE " [^\n]*" "" defined "\n${defined}")
string(REGEX REPLACE " [^\n]*" "" undefined "${undefined}")
string(REPLACE "\n" ";" undefined "${undefined}")
set(options "")
foreach(symbol IN LISTS undefined)
  # Versioned names (name@VERSION) come from other shared libraries.
  if(symbol STREQUAL "" OR symbol MATCHES "@")
    continue()
  endif()
  string(FIND "${defined}" "\n${symbol}\n" at)
  if(at GREATER_EQUAL 0)
    string(APPEND options "--export-dynamic-symbol=${symbol}\n--undefined=${symbol}\n")
  endif()
endforeach()
# Rewritten only when it changes, so that the programs relink only then.
set(old "")
if(EXISTS ${OUT})
  file(READ ${OUT} old)
endif()
if(NOT old STREQUAL options)
  file(WRITE ${OUT} "${options}")
endif()
