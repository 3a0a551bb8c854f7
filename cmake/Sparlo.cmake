# Helpers shared by every module's CMakeLists.txt.

# The label of a test is the top-level folder it lives in (platform, processor, ...),
# so that `ctest -L processor` runs one area.
function(sparlo_area_label out)
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  string(REGEX REPLACE "/.*" "" area "${rel}")
  set(${out} ${area} PARENT_SCOPE)
endfunction()

# The compile options every test program shares, so that one precompiled
# header fits them all: -fPIC last, as the Qt tests need it.
function(sparlo_test_compile_options target)
  if(SPARLO_BUILD_FUZZERS)
    target_compile_options(${target} PRIVATE -fno-sanitize=fuzzer-no-link)
  endif()
  target_compile_options(${target} PRIVATE ${SPARLO_TEST_COMPILE_OPTIONS})
  if(SPARLO_TEST_PCH)
    target_compile_options(${target} PRIVATE -fPIC)
  endif()
endfunction()

set(SPARLO_TEST_PCH_HEADERS <gtest/gtest.h> <filesystem> <functional> <map> <memory> <string> <vector>)

# With SPARLO_TEST_PCH, the headers nearly every test includes are parsed once
# (into the precompiled header of sparlo_test_pch) instead of once per file.
function(sparlo_test_pch)
  if(NOT SPARLO_TEST_PCH)
    return()
  endif()
  add_library(sparlo_test_pch OBJECT ${PROJECT_SOURCE_DIR}/cmake/test_pch.cpp)
  target_link_libraries(sparlo_test_pch PRIVATE GTest::gtest)
  sparlo_test_compile_options(sparlo_test_pch)
  target_precompile_headers(sparlo_test_pch PRIVATE ${SPARLO_TEST_PCH_HEADERS})
endfunction()

# The Qt Widgets headers nearly every form, control and Qt test includes.
set(SPARLO_QT_PCH_HEADERS <QApplication> <QComboBox> <QHBoxLayout> <QLabel> <QLineEdit> <QPushButton> <QTimer>
                          <QVBoxLayout> <QWidget>)

# Every target defined in dir and below it.
function(sparlo_all_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    sparlo_all_targets(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Whether target compiles against Qt Widgets: it links Qt6::Widgets, or a
# library it links passes Qt6::Widgets on to its users.
function(sparlo_compiles_with_qt_widgets target out)
  get_target_property(queue ${target} LINK_LIBRARIES)
  set(seen "")
  while(queue)
    list(POP_FRONT queue lib)
    if(lib STREQUAL "Qt6::Widgets")
      set(${out} ON PARENT_SCOPE)
      return()
    endif()
    if(lib IN_LIST seen OR NOT TARGET ${lib})
      continue()
    endif()
    list(APPEND seen ${lib})
    get_target_property(passed ${lib} INTERFACE_LINK_LIBRARIES)
    if(passed)
      # $<LINK_ONLY:...> entries do not reach the compile; skip them.
      list(FILTER passed EXCLUDE REGEX "^\\$<")
      list(APPEND queue ${passed})
    endif()
  endwhile()
  set(${out} OFF PARENT_SCOPE)
endfunction()

# With SPARLO_QT_PCH, the Qt Widgets headers are parsed once per target
# instead of once per file (a few seconds each): the Qt test programs share
# one precompiled header with the test framework's headers, the other targets
# that compile against Qt Widgets with three or more files get their own.
# Called once all targets exist, so that new targets get it too.
function(sparlo_qt_pch)
  if(NOT SPARLO_QT_PCH)
    return()
  endif()
  find_package(Qt6 REQUIRED COMPONENTS Widgets)
  sparlo_all_targets(${PROJECT_SOURCE_DIR} targets)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY)$")
      continue()
    endif()
    sparlo_compiles_with_qt_widgets(${target} qt)
    if(NOT qt)
      continue()
    endif()
    get_target_property(reuse ${target} PRECOMPILE_HEADERS_REUSE_FROM)
    if(reuse STREQUAL "sparlo_test_pch")
      if(NOT TARGET sparlo_qt_test_pch)
        add_library(sparlo_qt_test_pch OBJECT ${PROJECT_SOURCE_DIR}/cmake/test_pch.cpp)
        target_link_libraries(sparlo_qt_test_pch PRIVATE GTest::gtest Qt6::Widgets)
        sparlo_test_compile_options(sparlo_qt_test_pch)
        target_precompile_headers(sparlo_qt_test_pch PRIVATE ${SPARLO_TEST_PCH_HEADERS} ${SPARLO_QT_PCH_HEADERS})
      endif()
      set_target_properties(${target} PROPERTIES PRECOMPILE_HEADERS_REUSE_FROM sparlo_qt_test_pch)
    elseif(NOT reuse)
      get_target_property(sources ${target} SOURCES)
      list(FILTER sources INCLUDE REGEX "\\.cpp$")
      list(LENGTH sources count)
      if(count GREATER_EQUAL 3)
        target_precompile_headers(${target} PRIVATE ${SPARLO_QT_PCH_HEADERS})
      endif()
    endif()
  endforeach()
endfunction()

# sparlo_add_test(NAME [OWN_MAIN] SOURCES ... LIBS ...): a GoogleTest program whose
# tests ctest runs one per process, each in its own machine root. OWN_MAIN: a
# library in LIBS brings main (the Qt tests' one).
function(sparlo_add_test name)
  if(NOT SPARLO_TESTS OR SPARLO_FUZZ)
    return()
  endif()
  cmake_parse_arguments(T "OWN_MAIN" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  sparlo_test_compile_options(${name})
  if(SPARLO_TEST_PCH)
    target_precompile_headers(${name} REUSE_FROM sparlo_test_pch)
  endif()
  target_link_libraries(${name} PRIVATE ${T_LIBS} sparlo_testing GTest::gtest)
  if(NOT T_OWN_MAIN)
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  sparlo_area_label(area)
  gtest_discover_tests(${name}
    PROPERTIES LABELS ${area} ENVIRONMENT "SPARLO_BIN=${CMAKE_BINARY_DIR}/bin"
    DISCOVERY_TIMEOUT 120)
endfunction()

# sparlo_add_fuzzer(NAME SOURCES ... LIBS ...): a libFuzzer target, built only
# with SPARLO_FUZZ or in a clang sanitizer build.
function(sparlo_add_fuzzer name)
  if(NOT SPARLO_BUILD_FUZZERS)
    return()
  endif()
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
endfunction()

# sparlo_add_bench(NAME SOURCES ... LIBS ...): a Google Benchmark program under build/bench.
function(sparlo_add_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()

# sparlo_version_resource(TARGET DESCRIPTION "..." [VERSION a.b.c.d]): compiles
# the binary's version record into it (section .sparlo_version), so that
# another process can read it with GetFileVersionInfoA.
function(sparlo_version_resource target)
  cmake_parse_arguments(VR "" "DESCRIPTION;VERSION" "" ${ARGN})
  if(NOT VR_VERSION)
    set(VR_VERSION "${PROJECT_VERSION}.0")
  endif()
  set(VR_TARGET ${target})
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "SHARED_LIBRARY" OR type STREQUAL "MODULE_LIBRARY")
    set(VR_FILE_TYPE DLL)
    set(VR_FILE_NAME "lib${target}.so")
  else()
    set(VR_FILE_TYPE APP)
    set(VR_FILE_NAME "${target}")
  endif()
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_version_record.cpp)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/version_record.cpp.in ${out} @ONLY)
  target_sources(${target} PRIVATE ${out})
  # A few constants: loading a test program's precompiled header would cost more.
  set_source_files_properties(${out} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()

# sparlo_export_only(TARGET SYMBOL...): the shared library exports these C
# functions and nothing else (a version script): not the static libraries
# inside it, nor the C++ library's templates it instantiates.
function(sparlo_export_only target)
  list(JOIN ARGN "; " symbols)
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${target}_exports.map)
  file(GENERATE OUTPUT ${script} CONTENT "{\n  global: ${symbols};\n  local: *;\n};\n")
  target_link_options(${target} PRIVATE "-Wl,--version-script=${script}")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${script})
endfunction()

# sparlo_targets_per_source(fuzz|bench): one target per <folder>/*_<kind>.cpp
# (sparlo_add_fuzzer or sparlo_add_bench); an optional <name>.cmake beside a
# source sets FUZZ_LIBS or BENCH_LIBS (default: SparloPlatform).
function(sparlo_targets_per_source kind)
  string(TOUPPER ${kind} KIND)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_${kind}.cpp)
  foreach(source ${sources})
    get_filename_component(name ${source} NAME_WE)
    unset(${KIND}_LIBS)
    include(${CMAKE_CURRENT_SOURCE_DIR}/${name}.cmake OPTIONAL RESULT_VARIABLE extra)
    if(NOT extra)
      set(${KIND}_LIBS SparloPlatform)
    endif()
    if(kind STREQUAL "fuzz")
      sparlo_add_fuzzer(${name} SOURCES ${source} LIBS ${${KIND}_LIBS})
    else()
      sparlo_add_bench(${name} SOURCES ${source} LIBS ${${KIND}_LIBS})
      target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
    endif()
  endforeach()
endfunction()

# sparlo_program_icons(TARGET NAME file.svg [NAME file.svg ...]): compiles
# pictures of icons/ into a program as the resources ":/icons/NAME.svg"
# (vcl::ProgramIcon); MAINICON is the program's own icon.
function(sparlo_program_icons target)
  find_package(Qt6 REQUIRED COMPONENTS Core)
  set(entries "")
  while(ARGN)
    list(POP_FRONT ARGN name file)
    string(APPEND entries "    <file alias=\"icons/${name}.svg\">${PROJECT_SOURCE_DIR}/icons/${file}</file>\n")
  endwhile()
  set(qrc ${CMAKE_CURRENT_BINARY_DIR}/${target}_icons.qrc)
  file(WRITE ${qrc}.in "<RCC>\n  <qresource prefix=\"/\">\n${entries}  </qresource>\n</RCC>\n")
  configure_file(${qrc}.in ${qrc} COPYONLY)
  qt6_add_resources(sources ${qrc})
  target_sources(${target} PRIVATE ${sources})
  set_source_files_properties(${sources} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()
