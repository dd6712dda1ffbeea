# Small helpers shared by app/, tests/ and bench/.

# Compiler settings every target of ours gets.
function(tavirol_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter -fcoroutines)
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
  tavirol_target_defaults(${name})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${A_DEPS})
endfunction()

# tavirol_gtest(NAME SOURCES src... LIBS lib...)
# One GoogleTest executable linked with the shared test main, discovered by CTest.
function(tavirol_gtest name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  tavirol_target_defaults(${name})
  target_link_libraries(${name} PRIVATE tavirol_test_support ${T_LIBS})
  include(GoogleTest)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_QUICK_BACKEND=software")
endfunction()

# tavirol_bench(NAME [QT_MAIN] SOURCES src... LIBS lib...)
# QT_MAIN: the program gets the shared main that creates a QCoreApplication first.
function(tavirol_bench name)
  cmake_parse_arguments(B "QT_MAIN" "" "SOURCES;LIBS" ${ARGN})
  if(B_QT_MAIN)
    list(APPEND B_SOURCES ${CMAKE_SOURCE_DIR}/bench/support/qt_bench_main.cpp)
  endif()
  add_executable(${name} ${B_SOURCES})
  tavirol_target_defaults(${name})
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
