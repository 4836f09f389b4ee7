# plx_module(<name> SOURCES ... [LIBS ...] [TESTMOD])
# A deliverable module: <name>.so in the output directory (test modules go to testmods/).
function(plx_module name)
  cmake_parse_arguments(M "TESTMOD" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} SHARED ${M_SOURCES})
  set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX ".so" OUTPUT_NAME ${name})
  if(M_TESTMOD)
    set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${PLX_TESTMODS})
  endif()
  target_link_libraries(${name} PRIVATE platform ${M_LIBS})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/include)
endfunction()

# plx_test(<name> SOURCES ... [LIBS ...])
# A GoogleTest executable run by ctest; every test gets a fresh PLX_WINDIR (tests/support/test_main.cpp).
function(plx_test name)
  if(NOT PLX_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE plx_testmain platform ${T_LIBS} GTest::gtest)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/include ${CMAKE_SOURCE_DIR}/tests/support)
  target_compile_definitions(${name} PRIVATE
    PLX_SOURCE_DIR="${CMAKE_SOURCE_DIR}" PLX_BIN_DIR="${PLX_BIN}" PLX_TESTMODS_DIR="${PLX_TESTMODS}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
endfunction()

# ---- Fuzz targets (configured with -DPLX_FUZZ=ON under clang) ---------------------------------
# fuzz_<name> in ${CMAKE_BINARY_DIR}/fuzz/, beside fuzz_<name>.seeds, which names its seed
# directory for scripts/fuzz; plx_fuzz_all builds them all.
set(PLX_FUZZ_ENABLED OFF)
if(PLX_FUZZ)
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    set(PLX_FUZZ_ENABLED ON)
    set(PLX_FUZZ_FLAGS -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)
    # scripts/fuzz builds only this, not the whole tree.
    add_custom_target(plx_fuzz_all)
  else()
    message(WARNING "fuzz targets need clang; none are built")
  endif()
endif()

# plx_fuzz(<name> SOURCES ... [LIBS ...] [DEFINITIONS ...] [INCLUDES ...] [SEEDS <dir>])
# One target; its sources are instrumented for coverage, the libraries it links are not unless
# the whole build is. Seeds default to fuzz/seeds/<name>/. Every target has the shared
# temporary-file kit.
function(plx_fuzz name)
  if(NOT PLX_FUZZ_ENABLED)
    return()
  endif()
  cmake_parse_arguments(F "" "SEEDS" "SOURCES;LIBS;DEFINITIONS;INCLUDES" ${ARGN})
  if(NOT F_SEEDS)
    set(F_SEEDS ${CMAKE_SOURCE_DIR}/fuzz/seeds/${name})
  endif()
  add_executable(fuzz_${name} ${F_SOURCES} ${CMAKE_SOURCE_DIR}/tests/support/tempfiles.cpp)
  set_target_properties(fuzz_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  target_compile_options(fuzz_${name} PRIVATE ${PLX_FUZZ_FLAGS})
  target_link_options(fuzz_${name} PRIVATE ${PLX_FUZZ_FLAGS})
  target_link_libraries(fuzz_${name} PRIVATE platform ${F_LIBS})
  target_include_directories(fuzz_${name} PRIVATE ${CMAKE_SOURCE_DIR}/include ${CMAKE_SOURCE_DIR}/tests/support ${F_INCLUDES})
  target_compile_definitions(fuzz_${name} PRIVATE ${F_DEFINITIONS})
  add_dependencies(plx_fuzz_all fuzz_${name})
  file(WRITE ${CMAKE_BINARY_DIR}/fuzz/fuzz_${name}.seeds "${F_SEEDS}\n")
endfunction()

# ---- Readers ---------------------------------------------------------------------------------
# plx_reader(<name> IDS <format id>... SOURCES <source>... [LIBS <library>...])
# A reader is one folder: its sources, exports.cpp, tests/ and fuzz/seeds/. This declares
#   <name>.so                the module: SOURCES, exports.cpp and the reader frame;
#   <name>_tests             tests/*_test.cpp, with the reader's code linked in and the module
#                            built (a test may load it);
#   <name>_restart_tests     tests/<name>_restart_test.cpp, restart equivalence through the real
#                            chunker (every reader has one);
#   fuzz_<name>              with PLX_FUZZ: the reader harness (fuzz/reader_fuzz.cpp) over files
#                            opened as the first of IDS, seeded from fuzz/seeds/.
# SOURCES are the reader's own code, without exports.cpp.
function(plx_reader name)
  cmake_parse_arguments(R "" "" "IDS;SOURCES;LIBS" ${ARGN})
  if(NOT R_IDS OR NOT R_SOURCES)
    message(FATAL_ERROR "plx_reader(${name}): IDS and SOURCES are required")
  endif()
  set(dir ${CMAKE_CURRENT_SOURCE_DIR})

  # The reader's code, compiled once for the module, its tests and the benchmarks.
  add_library(${name}_code OBJECT ${R_SOURCES})
  target_include_directories(${name}_code PUBLIC ${dir} ${CMAKE_SOURCE_DIR}/include)
  target_link_libraries(${name}_code PUBLIC readerframe ${R_LIBS})
  plx_module(${name} SOURCES exports.cpp LIBS ${name}_code)
  list(TRANSFORM R_SOURCES PREPEND ${dir}/ OUTPUT_VARIABLE sources)
  set_target_properties(${name} PROPERTIES PLX_READER_IDS "${R_IDS}" PLX_READER_SOURCES "${sources}")
  set_property(GLOBAL APPEND PROPERTY PLX_READERS ${name})

  if(PLX_TESTS)
    if(NOT EXISTS ${dir}/tests/${name}_restart_test.cpp)
      message(FATAL_ERROR "plx_reader(${name}): tests/${name}_restart_test.cpp is missing")
    endif()
    file(GLOB unit_tests CONFIGURE_DEPENDS ${dir}/tests/*_test.cpp)
    list(FILTER unit_tests EXCLUDE REGEX "_restart_test\\.cpp$")
    if(unit_tests)
      plx_test(${name}_tests SOURCES ${unit_tests} LIBS ${name}_code)
      add_dependencies(${name}_tests ${name})
    endif()
    plx_test(${name}_restart_tests SOURCES ${dir}/tests/${name}_restart_test.cpp LIBS chunker_testkit)
    add_dependencies(${name}_restart_tests ${name} chunker)
  endif()

  list(GET R_IDS 0 fuzz_format)
  plx_fuzz(${name}
    SOURCES ${CMAKE_SOURCE_DIR}/fuzz/reader_fuzz.cpp ${CMAKE_SOURCE_DIR}/tests/support/bytebuilder.cpp
      ${CMAKE_SOURCE_DIR}/tests/support/recording_routines.cpp ${CMAKE_SOURCE_DIR}/tests/support/reader_driver.cpp
      ${sources}
    LIBS readerframe ${R_LIBS}
    DEFINITIONS PLX_FUZZ_FORMAT=${fuzz_format}
    SEEDS ${dir}/fuzz/seeds)
endfunction()
