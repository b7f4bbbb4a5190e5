# Shared build helpers. Every folder uses these so flags and layout stay uniform.

set(QOZ_ROOT ${CMAKE_CURRENT_LIST_DIR}/..)
set_property(GLOBAL PROPERTY QOZ_INSTALL_TARGETS "")

option(QOZ_PCH "Precompile the common headers of every target" ON)

function(qoz_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
endfunction()

# The standard headers and rtl/System.h dominate every translation unit; precompiling them
# keeps the build fast on small machines.
function(qoz_pch target header)
    if(QOZ_PCH)
        target_precompile_headers(${target} PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:${QOZ_ROOT}/cmake/${header}>")
    endif()
endfunction()

# qoz_library(name SOURCES ... [DEPS ...] [PRIVATE_DEPS ...])
# A static library of one folder. Headers are included as "rtl/System.h",
# "win/Windows.h", "vcl/Controls.h" (platform) or "core/QOZClass.h" (library).
function(qoz_library name)
    cmake_parse_arguments(A "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
    if(NOT A_SOURCES)
        # A folder that has no modules yet: an interface target keeps the layering intact.
        add_library(${name} INTERFACE)
        add_library(QOZ::${name} ALIAS ${name})
        target_link_libraries(${name} INTERFACE ${A_DEPS})
        target_include_directories(${name} INTERFACE
            $<BUILD_INTERFACE:${QOZ_ROOT}/platform> $<BUILD_INTERFACE:${QOZ_ROOT}>)
        # Exported too, so that a real library that links it can be installed.
        set_property(GLOBAL APPEND PROPERTY QOZ_INSTALL_TARGETS ${name})
        return()
    endif()
    add_library(${name} STATIC ${A_SOURCES})
    add_library(QOZ::${name} ALIAS ${name})
    target_include_directories(${name} PUBLIC
        $<BUILD_INTERFACE:${QOZ_ROOT}/platform>
        $<BUILD_INTERFACE:${QOZ_ROOT}>
        $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/qoz>
        $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/qoz/platform>)
    target_link_libraries(${name} PUBLIC ${A_DEPS} PRIVATE ${A_PRIVATE_DEPS})
    qoz_warnings(${name})
    qoz_pch(${name} qoz_pch.h)
    set_property(GLOBAL APPEND PROPERTY QOZ_INSTALL_TARGETS ${name})
endfunction()

# qoz_test(name SOURCES ... DEPS ...)
# One GoogleTest executable per folder; each test case becomes a CTest test.
function(qoz_test name)
    cmake_parse_arguments(A "" "LABEL" "SOURCES;DEPS" ${ARGN})
    if(NOT A_LABEL)
        set(A_LABEL unit)
    endif()
    find_package(GTest REQUIRED)
    add_executable(${name} ${A_SOURCES})
    target_link_libraries(${name} PRIVATE ${A_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
    target_compile_definitions(${name} PRIVATE
        QOZ_TEST_DATA="${QOZ_ROOT}/tests/data"
        QOZ_SOURCE_ROOT="${QOZ_ROOT}")
    qoz_warnings(${name})
    qoz_pch(${name} qoz_pch_test.h)
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
        PROPERTIES LABELS ${A_LABEL} ENVIRONMENT "QOZ_TEST_OUTPUT=${CMAKE_BINARY_DIR}/test-output")
endfunction()

# qoz_bench(name SOURCES ... DEPS ...): a Google Benchmark program (not run by the tests).
function(qoz_bench name)
    cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
    find_package(benchmark REQUIRED)
    add_executable(${name} ${A_SOURCES})
    target_link_libraries(${name} PRIVATE ${A_DEPS} benchmark::benchmark)
    target_include_directories(${name} PRIVATE ${QOZ_ROOT}/bench)
    qoz_warnings(${name})
endfunction()

# qoz_fuzz(name SOURCES ... DEPS ... [CORPUS dir])
# A libFuzzer target; with a corpus folder it also gets a short "fuzz-smoke" CTest run. New
# inputs go to a folder in the build tree, never into the seed corpus of the source tree.
function(qoz_fuzz name)
    cmake_parse_arguments(A "" "CORPUS" "SOURCES;DEPS" ${ARGN})
    add_executable(${name} ${A_SOURCES})
    target_link_libraries(${name} PRIVATE ${A_DEPS})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    # The fuzz build makes only what the targets need (see test.sh): not the program or the
    # libraries no target links.
    if(NOT TARGET qoz_fuzz_targets)
        add_custom_target(qoz_fuzz_targets)
    endif()
    add_dependencies(qoz_fuzz_targets ${name})
    if(A_CORPUS)
        set(work ${CMAKE_CURRENT_BINARY_DIR}/${name}.corpus)
        file(MAKE_DIRECTORY ${work})
        add_test(NAME ${name}.smoke
            COMMAND ${name} -max_total_time=5 -timeout=10 -rss_limit_mb=2048 ${work} ${A_CORPUS})
        set_tests_properties(${name}.smoke PROPERTIES LABELS fuzz-smoke)
    endif()
endfunction()

# Adds every direct or nested subfolder of `base` that has a CMakeLists.txt
# (tests/platform/rtl, bench/rtl, fuzz/vcl ...), so each area owns its own file.
function(qoz_add_subfolders base)
    file(GLOB_RECURSE lists RELATIVE ${QOZ_ROOT}/${base} ${QOZ_ROOT}/${base}/*/CMakeLists.txt)
    list(SORT lists)
    foreach(f IN LISTS lists)
        get_filename_component(dir ${f} DIRECTORY)
        add_subdirectory(${QOZ_ROOT}/${base}/${dir} ${CMAKE_BINARY_DIR}/${base}/${dir})
    endforeach()
endfunction()
include(${CMAKE_CURRENT_LIST_DIR}/QozResources.cmake)
