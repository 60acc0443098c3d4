# Precompiled headers, one per layer, built once and reused by every library
# of the layer (REUSE_FROM):
#   core: the standard library and Qt Core, for model code;
#   ui:   core and Qt Gui, Widgets, Network and Xml, for everything else;
#   core_tests, ui_tests: the same with doctest, for the test code, which is
#         compiled with KR_TEST_COMPILE_OPTIONS.
# Nearly all of a source's preprocessed text comes from these headers. A
# layer's header may only hold headers of libraries that the layer links:
# CORE folders link no widgets. Every library using one links Qt Core.
#
# A library reusing a header must compile with the same flags as its holder
# (kr_pch_<layer>): the build type's flags, the warnings, position-independent
# code, and every macro the holder defines on its command line. The holders
# therefore take from Qt only Qt Core's macros (which every library has) and
# the other modules' include folders, not their QT_<MODULE>_LIB macros. GCC
# warns (-Winvalid-pch) when a header cannot be used.
include_guard(GLOBAL)

option(KR_PRECOMPILED_HEADERS "Reuse one precompiled header per layer" ON)
# The test code runs quickly at any optimisation: it is compiled without
# the optimiser and, outside Debug builds, with line tables only (backtraces
# name files and lines; a Debug build has the full debugging information).
# That takes half the time of -O2 -g.
set(KR_TEST_COMPILE_OPTIONS "-O0;$<$<NOT:$<CONFIG:Debug>>:-g1>" CACHE STRING
    "Compile options added for the test code")

set(KR_PCH_core_HEADERS
    <algorithm> <array> <atomic> <cstdint> <cstring> <functional> <map> <memory> <mutex> <optional> <set>
    <string> <thread> <unordered_map> <utility> <vector>
    <QByteArray> <QCoreApplication> <QDateTime> <QDebug> <QDir> <QElapsedTimer> <QEvent> <QEventLoop> <QFile>
    <QFileInfo> <QHash> <QList> <QLocale> <QMap> <QMetaType> <QMutex> <QObject> <QPointer> <QRegularExpression>
    <QSaveFile> <QSettings> <QStandardPaths> <QString> <QStringList> <QTemporaryDir> <QThread> <QTimer> <QUrl>
    <QVariant> <QVector>)
set(KR_PCH_core_MODULES)

set(KR_PCH_ui_HEADERS ${KR_PCH_core_HEADERS}
    <QApplication> <QDialog> <QDockWidget> <QGuiApplication> <QHBoxLayout> <QImage> <QKeyEvent> <QLabel>
    <QLineEdit> <QMainWindow> <QMessageBox> <QMouseEvent> <QPainter> <QPixmap> <QPushButton> <QScreen>
    <QStatusBar> <QToolBar> <QToolButton> <QVBoxLayout> <QWidget>
    <QNetworkAccessManager> <QNetworkReply>
    <QDomDocument>)
set(KR_PCH_ui_MODULES Qt5::Gui Qt5::Widgets Qt5::Network Qt5::Xml)

foreach(layer core ui)
  set(KR_PCH_${layer}_tests_HEADERS ${KR_PCH_${layer}_HEADERS} <doctest/doctest.h>)
  set(KR_PCH_${layer}_tests_MODULES ${KR_PCH_${layer}_MODULES} doctest::doctest)
endforeach()

# Variable tracking assignments make the locations of variables in optimised
# code exact, for an eighth of its compile time. Without them the debugger
# still knows every line, type and function, and most variables.
option(KR_VAR_TRACKING_ASSIGNMENTS "Exact variable locations in optimised code (slower to compile)" OFF)

# The optimised library code of a RelWithDebInfo build carries line tables
# (-g1): backtraces, profiles and the debugger name every function, file and
# line, for an eighth less build time than the full information (types and
# variables), which a Debug build has. "-g" here gives it to optimised code too.
set(KR_OPTIMISED_DEBUG_INFO "-g1" CACHE STRING "Debugging information of optimised library code (RelWithDebInfo)")

# Optimisation of the library code, after the build type's flags; empty
# keeps the build type's level (-O2 in RelWithDebInfo). -O1 saves about a
# tenth of a clean build's compile work, and the interface code runs as fast
# to a person at either level. The libraries on the roads that the
# benchmarks hold to a goal (KR_FAST_LIBRARIES: reading variables by name,
# bench/sysvarbench, at most 3 times a map look-up, 3.6 when they too were
# at -O1; the LISP engine, bench/lispbench) keep the build type's level.
set(KR_LIBRARY_OPTIMISATION "-O1" CACHE STRING
    "Optimisation of the library code, after the build type's flags (empty: the build type's)")
set(KR_FAST_LIBRARIES kr_oda JqKernelCore nardek_sysvars nardek_database nardek_hostapp krlisp_core krlisp_engine
    CACHE STRING "Libraries compiled at the build type's optimisation whatever KR_LIBRARY_OPTIMISATION says")

# The fuzz drivers and the sources they build with the sanitizers
# (tests/fuzz, platform/oda's dxffuzz): -O1 outside Debug builds, the level
# the sanitizers are usually run at. Instrumented code takes about half as
# long again to compile at -O2, for little more speed in the short CTest runs.
set(KR_FUZZ_OPTIMISATION "$<$<NOT:$<CONFIG:Debug>>:-O1>" CACHE STRING
    "Optimisation of the sanitized fuzz drivers (after the build type's flags)")

# Compile options of a layer's code beyond the build type's and the warnings.
function(kr_layer_compile_options target layer)
  target_compile_options(${target} PRIVATE ${KR_WARNINGS})
  if(layer MATCHES "_tests$")
    target_compile_options(${target} PRIVATE ${KR_TEST_COMPILE_OPTIONS})
    # doctest's assertions expand to a plain call instead of a try block
    # each: the test code compiles in about an eighth less time. A case
    # passes and fails as before; an exception thrown inside an assertion's
    # expression fails its case with the exception's text, without naming
    # the assertion's line.
    target_compile_definitions(${target} PRIVATE DOCTEST_CONFIG_SUPER_FAST_ASSERTS)
  else()
    target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo>:${KR_OPTIMISED_DEBUG_INFO}>)
    if(NOT target IN_LIST KR_FAST_LIBRARIES AND NOT target MATCHES "^kr_pch_.*_fast$"
       AND NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
      target_compile_options(${target} PRIVATE ${KR_LIBRARY_OPTIMISATION})
    endif()
    if(NOT KR_VAR_TRACKING_ASSIGNMENTS)
      target_compile_options(${target} PRIVATE $<$<NOT:$<CONFIG:Debug>>:-fno-var-tracking-assignments>)
    endif()
  endif()
endfunction()

# The libraries of KR_FAST_LIBRARIES have holders of their own at the build
# type's optimisation: GCC may fail on a header precompiled at another level.
set(kr_pch_layers core ui core_tests ui_tests)
if(KR_LIBRARY_OPTIMISATION AND NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
  set(KR_PCH_core_fast_HEADERS ${KR_PCH_core_HEADERS})
  set(KR_PCH_core_fast_MODULES ${KR_PCH_core_MODULES})
  set(KR_PCH_ui_fast_HEADERS ${KR_PCH_ui_HEADERS})
  set(KR_PCH_ui_fast_MODULES ${KR_PCH_ui_MODULES})
  list(APPEND kr_pch_layers core_fast ui_fast)
endif()
if(KR_PRECOMPILED_HEADERS)
  foreach(layer ${kr_pch_layers})
    # The holder compiles nothing but its header.
    set(source ${CMAKE_BINARY_DIR}/kr_pch/kr_pch_${layer}.cpp)
    file(CONFIGURE OUTPUT ${source} CONTENT "// Holder of the ${layer} layer's precompiled header.\n")
    add_library(kr_pch_${layer} OBJECT ${source})
    target_link_libraries(kr_pch_${layer} PRIVATE Qt5::Core)
    foreach(module ${KR_PCH_${layer}_MODULES})
      target_include_directories(kr_pch_${layer} SYSTEM PRIVATE
                                 $<TARGET_PROPERTY:${module},INTERFACE_INCLUDE_DIRECTORIES>)
    endforeach()
    kr_layer_compile_options(kr_pch_${layer} ${layer})
    set_target_properties(kr_pch_${layer} PROPERTIES POSITION_INDEPENDENT_CODE ON AUTOMOC OFF)
    target_precompile_headers(kr_pch_${layer} PRIVATE ${KR_PCH_${layer}_HEADERS})
  endforeach()
endif()

# Whether target's sources, or the headers moc takes with them (the same
# name with .h or _p.h), declare Q_OBJECT, Q_GADGET or Q_NAMESPACE, as the
# configure finds them.
function(kr_declares_meta_objects target result)
  get_target_property(sources ${target} SOURCES)
  foreach(source ${sources})
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE)
    cmake_path(REMOVE_EXTENSION source LAST_ONLY OUTPUT_VARIABLE stem)
    foreach(file ${source} ${stem}.h ${stem}_p.h)
      if(EXISTS ${file})
        file(STRINGS ${file} declarations REGEX "Q_(OBJECT|GADGET|NAMESPACE)" LIMIT_COUNT 1)
        if(declarations)
          set(${result} TRUE PARENT_SCOPE)
          return()
        endif()
      endif()
    endforeach()
  endforeach()
  set(${result} FALSE PARENT_SCOPE)
endfunction()

# Compiles target as code of layer (core, ui, core_tests or ui_tests): its
# options and its precompiled header. The code moc makes for the target
# gets the header only where the target's files declare meta-objects: the
# others make an empty file, which compiles at once without it (and still
# compiles, only slower, should a declaration appear before the next
# configure).
function(kr_use_layer target layer)
  kr_layer_compile_options(${target} ${layer})
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  if(NOT KR_PRECOMPILED_HEADERS)
    return()
  endif()
  set(holder kr_pch_${layer})
  if(target IN_LIST KR_FAST_LIBRARIES AND TARGET kr_pch_${layer}_fast)
    set(holder kr_pch_${layer}_fast)
  endif()
  target_precompile_headers(${target} REUSE_FROM ${holder})
  get_target_property(automoc ${target} AUTOMOC)
  if(automoc)
    kr_declares_meta_objects(${target} declared)
    if(NOT declared)
      set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/mocs_compilation.cpp
                                  TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    endif()
  endif()
endfunction()
