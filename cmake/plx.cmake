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
    # Everything in a fuzz build is instrumented: the modules a target loads (the view's engines,
    # readers, services) report their coverage to libFuzzer and run under the sanitizers too.
    # Modules each define their own PlxExports and PlxResources under the same names; ODR
    # indicators tell such module-local tables apart from one global defined twice.
    add_compile_options(-fsanitize=address,undefined -fsanitize=fuzzer-no-link -fno-sanitize-recover=undefined
      -fsanitize-address-use-odr-indicator)
    # One sanitizer runtime for the executable and every module, the shared one: modules are
    # linked with --no-undefined and find it through their run path.
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libclang_rt.asan-x86_64.so
      OUTPUT_VARIABLE PLX_ASAN_RUNTIME OUTPUT_STRIP_TRAILING_WHITESPACE)
    get_filename_component(PLX_ASAN_RUNTIME_DIR ${PLX_ASAN_RUNTIME} DIRECTORY)
    add_link_options(-fsanitize=address,undefined -shared-libasan -Wl,-rpath,${PLX_ASAN_RUNTIME_DIR})
    # libFuzzer itself, linked by hand: the driver's -fsanitize=fuzzer would put the C++ library
    # ahead of the sanitizer runtime, which must load first.
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libclang_rt.fuzzer-x86_64.a
      OUTPUT_VARIABLE PLX_FUZZER_LIB OUTPUT_STRIP_TRAILING_WHITESPACE)
    # scripts/fuzz builds only this, not the whole tree.
    add_custom_target(plx_fuzz_all)
  else()
    message(WARNING "fuzz targets need clang; none are built")
  endif()
endif()

# plx_fuzz(<name> SOURCES ... [LIBS ...] [DEFINITIONS ...] [INCLUDES ...] [SEEDS <dir>])
# One target over the instrumented build. Seeds default to fuzz/seeds/<name>/. Every target has the shared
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
  target_link_options(fuzz_${name} PRIVATE -Wl,--whole-archive ${PLX_FUZZER_LIB} -Wl,--no-whole-archive)
  target_link_libraries(fuzz_${name} PRIVATE platform ${F_LIBS})
  target_include_directories(fuzz_${name} PRIVATE ${CMAKE_SOURCE_DIR}/include ${CMAKE_SOURCE_DIR}/tests/support ${F_INCLUDES})
  target_compile_definitions(fuzz_${name} PRIVATE ${F_DEFINITIONS})
  add_dependencies(plx_fuzz_all fuzz_${name})
  file(WRITE ${CMAKE_BINARY_DIR}/fuzz/fuzz_${name}.seeds "${F_SEEDS}\n")
endfunction()

# ---- Readers ---------------------------------------------------------------------------------
# plx_reader(<name> IDS <format id>... SOURCES <source>... [LIBS <library>...] [FUZZ_IDS <id>...])
# A reader is one folder: its sources, exports.cpp, tests/ and fuzz/seeds/. This declares
#   <name>.so                the module: SOURCES, exports.cpp and the reader frame;
#   <name>_tests             tests/*_test.cpp, with the reader's code linked in and the module
#                            built (a test may load it);
#   <name>_restart_tests     tests/<name>_restart_test.cpp, restart equivalence through the real
#                            chunker (every reader has one);
#   fuzz_<name>              with PLX_FUZZ: the reader harness (fuzz/reader_fuzz.cpp) over files
#                            opened as the first of IDS, seeded from fuzz/seeds/; and
#                            fuzz_<name>_<id> for each of FUZZ_IDS.
# SOURCES are the reader's own code, without exports.cpp.
function(plx_reader name)
  cmake_parse_arguments(R "" "" "IDS;SOURCES;LIBS;FUZZ_IDS" ${ARGN})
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
  set(fuzz_sources ${CMAKE_SOURCE_DIR}/fuzz/reader_fuzz.cpp ${CMAKE_SOURCE_DIR}/tests/support/bytebuilder.cpp
      ${CMAKE_SOURCE_DIR}/tests/support/recording_routines.cpp ${CMAKE_SOURCE_DIR}/tests/support/reader_driver.cpp
      ${sources})
  plx_fuzz(${name}
    SOURCES ${fuzz_sources}
    LIBS readerframe ${R_LIBS}
    DEFINITIONS PLX_FUZZ_FORMAT=${fuzz_format}
    SEEDS ${dir}/fuzz/seeds)
  # FUZZ_IDS: further formats of the reader, each with a target of its own (fuzz_<name>_<id>).
  foreach(id ${R_FUZZ_IDS})
    plx_fuzz(${name}_${id} SOURCES ${fuzz_sources} LIBS readerframe ${R_LIBS}
      DEFINITIONS PLX_FUZZ_FORMAT=${id} SEEDS ${dir}/fuzz/seeds)
  endforeach()
endfunction()
