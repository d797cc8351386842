# Helpers shared by every module's CMakeLists.txt.

# Our own code builds without warnings, including those that catch real faults beyond -Wall
# and -Wextra: a name hiding another, a class deleted through a base without a virtual
# destructor, an overload hiding a virtual, a case falling into the next.
# g++ 12 reports false -Wrestrict overlaps inside std::string at -O3 (GCC bug 105651).
function(tolvenix_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow -Wnon-virtual-dtor
        -Woverloaded-virtual -Wimplicit-fallthrough -Werror
        $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict>)
endfunction()

# tolvenix_library(name SOURCES ... [DEPS ...]): a static library of our own code whose
# headers are included as "<module>/<header>.h" from the repository root.
function(tolvenix_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    tolvenix_warnings(${name})
endfunction()

# tolvenix_test(name SOURCES ... [DEPS ...]): a GoogleTest program registered with CTest.
# Tests run with the source tree in TOLVENIX_SOURCE_DIR so that they can find samples/.
function(tolvenix_test name)
    if(NOT TOLVENIX_TESTS)
        return()
    endif()
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} tolvenix_testsupport GTest::gtest GTest::gmock
        GTest::gtest_main)
    target_compile_definitions(${name} PRIVATE
        TOLVENIX_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
        TOLVENIX_BINARY_DIR="${PROJECT_BINARY_DIR}")
    tolvenix_warnings(${name})
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "TOLVENIX_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()

# tolvenix_module_tests(prefix DEPS ...): one test program per tests/*_test.cpp of the calling
# module, so that a test file is built and run on its own.
function(tolvenix_module_tests prefix)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    file(GLOB test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*_test.cpp)
    foreach(test_source ${test_sources})
        get_filename_component(test_name ${test_source} NAME_WE)
        tolvenix_test(${prefix}_${test_name} SOURCES ${test_source} DEPS ${ARG_DEPS})
    endforeach()
endfunction()

# tolvenix_window_tests(prefix APP <library> [DEPS ...] [DEFINITIONS ...] [SERIAL_MATCH regex]):
# one test program per tests/*_test.cpp of the calling folder, named <prefix>_<file>, each with
# its own main (the Qt application is made there, after the display check), linked with the
# window library <library>. A test whose name matches SERIAL_MATCH (default: every one) shows
# windows: it runs alone, since it activates and clicks windows that other window tests on the
# same display could take the activation from, and is labelled "window;slow"; the others are
# "slow". Each gets the source folder in TOLVENIX_SOURCE_DIR and runs on the xcb platform.
function(tolvenix_window_tests prefix)
    if(NOT TOLVENIX_TESTS)
        return()
    endif()
    cmake_parse_arguments(ARG "" "APP;SERIAL_MATCH" "DEPS;DEFINITIONS" ${ARGN})
    if(NOT ARG_SERIAL_MATCH)
        set(ARG_SERIAL_MATCH ".")
    endif()
    find_package(Qt6 REQUIRED COMPONENTS Test)
    file(GLOB test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*_test.cpp)
    foreach(test_source ${test_sources})
        get_filename_component(test_name ${test_source} NAME_WE)
        set(target ${prefix}_${test_name})
        add_executable(${target} ${test_source})
        set_target_properties(${target} PROPERTIES AUTOMOC ON)
        target_link_libraries(${target} PRIVATE ${ARG_APP} ${ARG_DEPS} Qt6::Test
            tolvenix_testsupport GTest::gtest GTest::gmock)
        target_compile_definitions(${target} PRIVATE
            TOLVENIX_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
            TOLVENIX_BINARY_DIR="${PROJECT_BINARY_DIR}" ${ARG_DEFINITIONS})
        tolvenix_warnings(${target})
        add_test(NAME ${target} COMMAND ${target})
        set(environment "TOLVENIX_SOURCE_DIR=${PROJECT_SOURCE_DIR};QT_QPA_PLATFORM=xcb")
        if(test_name MATCHES "${ARG_SERIAL_MATCH}")
            set_tests_properties(${target} PROPERTIES RUN_SERIAL TRUE LABELS "window;slow"
                TIMEOUT 300 ENVIRONMENT "${environment}")
        else()
            set_tests_properties(${target} PROPERTIES LABELS "slow" TIMEOUT 300
                ENVIRONMENT "${environment}")
        endif()
    endforeach()
endfunction()
