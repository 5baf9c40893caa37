# The project's two ways of adding things: a shared library of its own, and a folder of tests.

# The project's libraries are private to its programs: installed out of the linker's search path
# (as Debian wants libraries no other package links), and found through the programs' run path.
if(CMAKE_LIBRARY_ARCHITECTURE)
  set(QUILLORY_LIBRARY_DESTINATION lib/${CMAKE_LIBRARY_ARCHITECTURE}/quillory)
else()
  set(QUILLORY_LIBRARY_DESTINATION lib/quillory)
endif()
set(QUILLORY_PROGRAM_RPATH "$ORIGIN/../${QUILLORY_LIBRARY_DESTINATION}")

# quillory_add_shared_library(NAME SOURCES... [EXPORT_SOURCES ...] [LIBS ...] [PUBLIC_LIBS ...]
#                             [VERSION_SCRIPT file])
# The library's code builds once as objects (NAME_objects). The shared library NAME is made of
# them (plus EXPORT_SOURCES, which bind it to what it calls) and exports only what its public
# header marks. NAME_headers is the public header alone (include/NAME/), for a caller that only
# compiles against it; NAME_internal adds the private headers under src/ and the objects, for the
# library's own tests. LIBS are what the code uses; PUBLIC_LIBS are what the shared library
# alone links and hands on to its users.
# VERSION_SCRIPT: the only names that leave the library, everything it links in staying private.
function(quillory_add_shared_library name)
  cmake_parse_arguments(ARG "" "VERSION_SCRIPT" "SOURCES;EXPORT_SOURCES;LIBS;PUBLIC_LIBS" ${ARGN})
  string(TOUPPER "${name}_BUILDING" building)
  set(hidden POSITION_INDEPENDENT_CODE ON CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)

  add_library(${name}_headers INTERFACE)
  target_include_directories(${name}_headers INTERFACE ${CMAKE_CURRENT_SOURCE_DIR}/include)

  add_library(${name}_objects OBJECT ${ARG_SOURCES})
  target_include_directories(${name}_objects PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
  target_compile_definitions(${name}_objects PRIVATE ${building})
  target_link_libraries(${name}_objects PUBLIC ${name}_headers ${ARG_LIBS})
  set_target_properties(${name}_objects PROPERTIES ${hidden})

  add_library(${name} SHARED $<TARGET_OBJECTS:${name}_objects> ${ARG_EXPORT_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
  target_compile_definitions(${name} PRIVATE ${building})
  target_link_libraries(${name} PUBLIC ${name}_headers ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_LIBS})
  # The libraries it needs are found beside it once installed.
  set_target_properties(${name} PROPERTIES ${hidden} INSTALL_RPATH "$ORIGIN")
  if(ARG_VERSION_SCRIPT)
    target_link_options(${name} PRIVATE -Wl,--exclude-libs,ALL -Wl,--version-script=${ARG_VERSION_SCRIPT})
    set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${ARG_VERSION_SCRIPT})
  endif()
  install(TARGETS ${name} LIBRARY DESTINATION ${QUILLORY_LIBRARY_DESTINATION})

  add_library(${name}_internal INTERFACE)
  target_include_directories(${name}_internal INTERFACE ${CMAKE_CURRENT_SOURCE_DIR}/src)
  target_link_libraries(${name}_internal INTERFACE ${name}_objects $<TARGET_OBJECTS:${name}_objects>)
endfunction()

if(NOT QUILLORY_BUILD_TESTS)
  return()
endif()

enable_testing()
find_package(GTest REQUIRED)
include(GoogleTest)

# quillory_add_gtest(NAME SOURCES... [LIBS libs...] [LABELS labels...] [NO_GTEST_MAIN])
# One GoogleTest program, its cases registered with CTest one by one.
# NO_GTEST_MAIN: the test brings its own main (e.g. one that creates a QApplication).
function(quillory_add_gtest name)
  cmake_parse_arguments(ARG "NO_GTEST_MAIN" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES} ${ARG_UNPARSED_ARGUMENTS})
  set(gtest_main GTest::gtest_main)
  if(ARG_NO_GTEST_MAIN)
    set(gtest_main "")
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} quillory_test_support GTest::gtest ${gtest_main}
    Threads::Threads)
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 120
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
  # A label list would be flattened into separate properties by the discovery
  # script, so the labels are set on the discovered tests afterwards.
  if(ARG_LABELS)
    set(labels_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake)
    file(WRITE ${labels_file}
      "if(${name}_TESTS)\n  set_tests_properties(\${${name}_TESTS} PROPERTIES LABELS \"${ARG_LABELS}\")\nendif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${labels_file})
  endif()
endfunction()

# quillory_add_test_folder(PREFIX [TESTS names...] [LIBS ...] [E2E_LIBS ...] [SOURCES ...]
#                          [DEFINITIONS ...] [DEPENDS targets...] [LABEL label]
#                          [THREADED names... | ALL_THREADED] [QT])
# One test program per test_*.cpp of the folder (only TESTS when given), named PREFIX_test_x,
# and per e2e_*.cpp (which also talk to the cloud emulator, and link E2E_LIBS), PREFIX_e2e_x.
# SOURCES are compiled into each program; the folder itself is on the include path.
# THREADED names the programs that also run under ThreadSanitizer (label "tsan"); they
# collect in the global list QUILLORY_TSAN_TESTS, which the target quillory_tsan_tests
# builds. QT: the programs use the skin's test main, which makes the QApplication.
function(quillory_add_test_folder prefix)
  cmake_parse_arguments(ARG "ALL_THREADED;QT" "LABEL"
    "TESTS;LIBS;E2E_LIBS;SOURCES;DEFINITIONS;DEPENDS;THREADED" ${ARGN})
  if(NOT ARG_LABEL)
    set(ARG_LABEL ${prefix})
  endif()
  set(qt "")
  if(ARG_QT)
    set(qt NO_GTEST_MAIN)
    list(APPEND ARG_LIBS skin_test_support)
  endif()
  if(ARG_TESTS)
    list(TRANSFORM ARG_TESTS APPEND .cpp OUTPUT_VARIABLE sources)
    list(TRANSFORM sources PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  else()
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/test_*.cpp)
  endif()
  set(e2e_sources "")
  if(NOT ARG_TESTS)
    file(GLOB e2e_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/e2e_*.cpp)
  endif()
  foreach(source ${sources} ${e2e_sources})
    get_filename_component(test ${source} NAME_WE)
    set(libs ${ARG_LIBS})
    set(labels ${ARG_LABEL})
    if(test MATCHES "^e2e_")
      list(APPEND libs cloud_emulator_loopback ${ARG_E2E_LIBS})
      list(APPEND labels e2e)
    endif()
    if(ARG_ALL_THREADED OR test IN_LIST ARG_THREADED)
      list(APPEND labels tsan)
      set_property(GLOBAL APPEND PROPERTY QUILLORY_TSAN_TESTS ${prefix}_${test})
    endif()
    quillory_add_gtest(${prefix}_${test} SOURCES ${source} ${ARG_SOURCES} LIBS ${libs}
      LABELS "${labels}" ${qt})
    target_include_directories(${prefix}_${test} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
    if(ARG_DEFINITIONS)
      target_compile_definitions(${prefix}_${test} PRIVATE ${ARG_DEFINITIONS})
    endif()
    if(ARG_DEPENDS)
      add_dependencies(${prefix}_${test} ${ARG_DEPENDS})
    endif()
  endforeach()
endfunction()
