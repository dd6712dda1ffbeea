# Small helpers shared by app/, tests/ and bench/. docs/build.md says how the build is
# organised and how to find what makes it slow.

# Build speed (each can be switched off to compare):
# - precompiled headers: three owners compile the third-party headers once (cmake/pch/),
#   every target of ours reuses the one of its kind;
# - unity builds: the sources of a target are compiled in batches (the C++ that
#   qmlcachegen makes of the QML files too).
option(TAVIROL_PCH "Reuse precompiled headers" ON)
option(TAVIROL_UNITY "Compile each target's sources in unity batches" ON)
# Sixteen sources per batch: every batch compiles again the inline functions and templates
# its sources share (Qt, JSON, QCoro, GoogleTest), so batches of 16 cost a quarter (the
# areas, at -O2) to a third (the tests, at -O0) less compile time than batches of 8.
set(TAVIROL_UNITY_BATCH_SIZE 16 CACHE STRING "Sources per unity batch")

# The kind of precompiled header a target reuses, by what it is and what it links.
#   core:  the static areas below the QML module (Qt Core);
#   quick: the QML module and the programs: the host, the dev backend, the benches, the
#          widget program (Qt Quick);
#   test:  the test programs and their support library (Qt Quick, GoogleTest).
# Everything that uses Qt compiles position-independent code (Qt asks its users for
# -fPIC), and so do the owners: a header precompiled otherwise would not be usable.
function(tavirol_make_pch_owners)
  if(NOT TAVIROL_PCH)
    return()
  endif()
  set(pch ${CMAKE_SOURCE_DIR}/cmake/pch)
  foreach(kind core quick test)
    set(owner tavirol_pch_${kind})
    add_library(${owner} OBJECT ${pch}/pch_owner.cpp)
    target_compile_options(${owner} PRIVATE -Wall -Wextra -Wno-unused-parameter -fcoroutines)
    # The owners take the headers' folders, not the libraries: a macro defined when a
    # header is precompiled (the QT_<module>_LIB of a linked Qt module) must be defined
    # wherever it is used, so they define only what every user defines too.
    tavirol_pch_include_dirs(${owner} Qt6::Core Qt6::Network Qt6::Concurrent Qt6::Gui Qt6::Qml Qt6::Quick
      QCoro6::Core nlohmann_json::nlohmann_json)
    target_compile_definitions(${owner} PRIVATE $<$<NOT:$<CONFIG:Debug>>:QT_NO_DEBUG>)
  endforeach()
  set_target_properties(tavirol_pch_core tavirol_pch_quick tavirol_pch_test PROPERTIES POSITION_INDEPENDENT_CODE ON)
  target_compile_options(tavirol_pch_test PRIVATE -O0)
  # Named by the include path, not by an absolute path: the generated header then reads the
  # same in every clone, and so does its key in the compiler cache.
  foreach(kind core quick test)
    target_include_directories(tavirol_pch_${kind} PRIVATE ${pch})
  endforeach()
  target_precompile_headers(tavirol_pch_core PRIVATE <tavirol_pch.h>)
  target_precompile_headers(tavirol_pch_quick PRIVATE <tavirol_pch_quick.h>)
  # The test owner gets its header in tests/CMakeLists.txt, where GoogleTest is found.
endfunction()

# The include folders of the given libraries, for a precompiled-header owner.
function(tavirol_pch_include_dirs owner)
  foreach(lib IN LISTS ARGN)
    target_include_directories(${owner} SYSTEM PRIVATE $<TARGET_PROPERTY:${lib},INTERFACE_INCLUDE_DIRECTORIES>)
  endforeach()
endfunction()

# tavirol_target_defaults(TARGET [PCH kind] [UNITY])
# Compiler settings every target of ours gets; PCH names the precompiled header it
# reuses (see above), UNITY compiles its sources in batches.
function(tavirol_target_defaults target)
  cmake_parse_arguments(D "UNITY" "PCH" "" ${ARGN})
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter -fcoroutines)
  if(D_PCH STREQUAL "test")
    # Test code is compiled without optimisation: against -O2 it takes two fifths less
    # compile time, and what it calls in App is optimised as shipped. (The test PCH owner
    # is compiled the same way, or GCC would refuse its header.)
    target_compile_options(${target} PRIVATE -O0)
  endif()
  if(D_PCH AND TAVIROL_PCH)
    target_precompile_headers(${target} REUSE_FROM tavirol_pch_${D_PCH})
  endif()
  if(D_UNITY AND TAVIROL_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${TAVIROL_UNITY_BATCH_SIZE})
  endif()
endfunction()

# tavirol_area(NAME DIRS dir... [DEPS target...])
# One static library made of every source below the given folders of app/.
# Folders that do not exist (yet) are skipped; an area without sources is skipped too.
function(tavirol_area name)
  cmake_parse_arguments(A "" "" "DIRS;DEPS" ${ARGN})
  set(sources)
  foreach(d IN LISTS A_DIRS)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${d})
      file(GLOB_RECURSE found CONFIGURE_DEPENDS
        ${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.h
        ${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.c)
      list(APPEND sources ${found})
    endif()
  endforeach()
  if(NOT sources)
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${A_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${sources})
  tavirol_target_defaults(${name} PCH core UNITY)
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${A_DEPS})
endfunction()

# tavirol_gtest(PROGRAM SOURCES src... LIBS lib... [DEPENDS target...])
# Adds GoogleTest sources to a test program: one program per area (tests/<area>/ and its
# sub-folders all name the same program), so that the links are few. Every call for the
# same program adds to it; tavirol_make_test_programs() makes them once all folders are
# read. The suites keep their names: `ctest -R Suite` selects them whatever program holds
# them.
function(tavirol_gtest program)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;DEPENDS" ${ARGN})
  set(sources)
  foreach(src IN LISTS T_SOURCES)
    get_filename_component(path ${src} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND sources ${path})
  endforeach()
  get_property(programs GLOBAL PROPERTY TAVIROL_TEST_PROGRAMS)
  if(NOT program IN_LIST programs)
    set_property(GLOBAL APPEND PROPERTY TAVIROL_TEST_PROGRAMS ${program})
  endif()
  foreach(what LIBS DEPENDS)
    set_property(GLOBAL APPEND PROPERTY TAVIROL_TEST_${program}_${what} ${T_${what}})
  endforeach()
  set_property(GLOBAL APPEND PROPERTY TAVIROL_TEST_${program}_SOURCES ${sources})
endfunction()

# Sets OUT to ON when App is one of the libraries given or is linked by one of them.
function(tavirol_reaches_app out)
  set(todo ${ARGN})
  set(seen)
  while(todo)
    list(POP_FRONT todo lib)
    if(lib IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${lib})
    if(lib STREQUAL "App")
      set(${out} ON PARENT_SCOPE)
      return()
    endif()
    if(TARGET ${lib})
      get_target_property(type ${lib} TYPE)
      if(NOT type STREQUAL "INTERFACE_LIBRARY")
        get_target_property(deps ${lib} LINK_LIBRARIES)
        if(deps)
          list(APPEND todo ${deps})
        endif()
      endif()
      get_target_property(deps ${lib} INTERFACE_LINK_LIBRARIES)
      if(deps)
        list(APPEND todo ${deps})
      endif()
    endif()
  endwhile()
  set(${out} OFF PARENT_SCOPE)
endfunction()

# Makes every test program that tavirol_gtest() collected: linked with the shared test
# main, compiled in unity batches over the test precompiled header, discovered by CTest.
function(tavirol_make_test_programs)
  include(GoogleTest)
  get_property(programs GLOBAL PROPERTY TAVIROL_TEST_PROGRAMS)
  foreach(program IN LISTS programs)
    foreach(what SOURCES LIBS DEPENDS)
      get_property(${what} GLOBAL PROPERTY TAVIROL_TEST_${program}_${what})
      list(REMOVE_DUPLICATES ${what})
    endforeach()
    # libApp holds every area whole: a program that needs it, directly or through one of its
    # libraries, links it alone (scripts/check_single_link checks the built links).
    tavirol_reaches_app(links_app ${LIBS})
    if(links_app)
      list(REMOVE_ITEM LIBS tavirol_base tavirol_isar tavirol_api tavirol_domain)
    endif()
    add_executable(${program} ${SOURCES})
    set_target_properties(${program} PROPERTIES TAVIROL_LINKS_APP ${links_app})
    tavirol_target_defaults(${program} PCH test UNITY)
    target_link_libraries(${program} PRIVATE tavirol_test_support ${LIBS})
    if(DEPENDS)
      add_dependencies(${program} ${DEPENDS})
    endif()
    gtest_discover_tests(${program} DISCOVERY_TIMEOUT 120
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_QUICK_BACKEND=software")
  endforeach()
endfunction()

# tavirol_bench(NAME [QT_MAIN | SCREEN_MAIN] SOURCES src... LIBS lib...)
# QT_MAIN: the program gets the shared main that creates a QCoreApplication first.
# SCREEN_MAIN: the shared main of programs that draw screens (a GUI application offscreen,
# the test services bound; link tavirol_test_support).
function(tavirol_bench name)
  cmake_parse_arguments(B "QT_MAIN;SCREEN_MAIN" "" "SOURCES;LIBS" ${ARGN})
  if(B_QT_MAIN)
    list(APPEND B_SOURCES ${CMAKE_SOURCE_DIR}/bench/support/qt_bench_main.cpp)
  endif()
  if(B_SCREEN_MAIN)
    list(APPEND B_SOURCES ${CMAKE_SOURCE_DIR}/bench/support/screen_bench_main.cpp)
  endif()
  add_executable(${name} ${B_SOURCES})
  tavirol_reaches_app(links_app ${B_LIBS})
  set_target_properties(${name} PROPERTIES TAVIROL_LINKS_APP ${links_app})
  tavirol_target_defaults(${name} PCH quick)
  set_property(GLOBAL APPEND PROPERTY TAVIROL_BENCH_PROGRAMS ${name})
  target_link_libraries(${name} PRIVATE benchmark::benchmark ${B_LIBS})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/bench)
endfunction()

# Adds every direct sub-folder that has a CMakeLists.txt.
function(tavirol_add_subfolders)
  file(GLOB children LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()
