# Project-wide compiler settings and helpers.

add_compile_options(-Wall -Wextra)
if(QNV_WERROR)
    add_compile_options(-Werror)
endif()

# Narrow literals are CP950 bytes, as every text inside the programs is.
# clang only knows UTF-8 as execution charset; it is used for the fuzz build alone,
# where the literal bytes do not matter to what is being checked.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-finput-charset=UTF-8 -fexec-charset=CP950)
endif()

# The README's environment switches that change what the programs under test do. CTest clears
# them in its own environment before it starts any test, so that every test, its discovery and
# every program it starts meet the same environment whatever the caller's shell holds; a test
# that wants one sets it for itself or for what it starts (the test's ENVIRONMENT, setenv).
# Kept: DISPLAY (the virtual X server of the run), QNV_BLESS (a request to the golden tests), the
# sanitizers' options (the sanitizer build puts its own first) and the member's folders (HOME,
# XDG_*), which the tests that write settings or caches replace with folders of their own.
set(QNV_TEST_CLEARED_SWITCHES
    QNV_TRACE QNV_BOX_LOG QNV_BOX_ANSWERS QNV_DISPLAY QNV_PICTURE_PLAIN QNV_LINK_DIR
    QNV_GAMESERVER QNV_GAMESERVER_ARGS QNV_SHOPSERVER_ARGS QNV_LINK_CONSTANT_FILE
    WAYLAND_DISPLAY SDL_VIDEODRIVER SDL_AUDIODRIVER SDL_RENDER_DRIVER SDL_FRAMEBUFFER_ACCELERATION)
set(test_env "# Written by cmake/Qnv.cmake: read by CTest before it runs the tests.\n")
foreach(switch IN LISTS QNV_TEST_CLEARED_SWITCHES)
    string(APPEND test_env "unset(ENV{${switch}})\n")
endforeach()
# No session bus for the programs under test, whether the caller has one or not. Without an
# address, the bus library that SDL starts up forks a launcher from the threaded program; in the
# sanitizer build that child can stop on the allocator's lock before it runs the launcher, and
# the table waits for it forever in its sound step.
string(APPEND test_env "set(ENV{DBUS_SESSION_BUS_ADDRESS} \"disabled:\")\n")
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/test_env.cmake CONTENT "${test_env}")
set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY TEST_INCLUDE_FILES
             ${CMAKE_BINARY_DIR}/test_env.cmake)

# Both sanitizer builds stop at the first report, so that no finding can pass as success.
if(QNV_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
    add_link_options(-fsanitize=address,undefined)
    # The tests' sanitizer options and leak suppressions, set in CTest's own environment (after
    # the switches above are cleared).
    set(QNV_LSAN_SUPPRESSIONS ${CMAKE_SOURCE_DIR}/tests/lsan.supp)
    configure_file(${CMAKE_SOURCE_DIR}/cmake/sanitizer_test_env.cmake.in
                   ${CMAKE_BINARY_DIR}/sanitizer_test_env.cmake @ONLY)
    set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY TEST_INCLUDE_FILES
                 ${CMAKE_BINARY_DIR}/sanitizer_test_env.cmake)
endif()
if(QNV_FUZZ)
    add_compile_options(-fsanitize=address,undefined,fuzzer-no-link -fno-omit-frame-pointer
                        -fno-sanitize-recover=all)
    add_link_options(-fsanitize=address,undefined)
endif()

# The link constant, for C++ through one generated header and for the Python stand-ins as text.
set(QNV_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
configure_file(${CMAKE_SOURCE_DIR}/cmake/link_constant.h.in ${QNV_GENERATED_DIR}/qnv/link_constant.h @ONLY)
file(WRITE ${CMAKE_BINARY_DIR}/link_constant.txt "${QNV_LINK_CONSTANT}\n")
add_library(qnv_config INTERFACE)
target_include_directories(qnv_config INTERFACE ${QNV_GENERATED_DIR})

# Adds every direct subfolder of DIR that has a CMakeLists.txt.
function(qnv_add_subdirs dir)
    file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_SOURCE_DIR}/${dir} ${CMAKE_SOURCE_DIR}/${dir}/*)
    list(SORT children)
    foreach(child IN LISTS children)
        if(EXISTS ${CMAKE_SOURCE_DIR}/${dir}/${child}/CMakeLists.txt)
            add_subdirectory(${CMAKE_SOURCE_DIR}/${dir}/${child} ${CMAKE_BINARY_DIR}/${dir}/${child})
        endif()
    endforeach()
endfunction()

# qnv_add_test(NAME SOURCES files... LIBS libs... [LABELS labels...] [RESOURCE_LOCK name])
# A GoogleTest program registered with CTest. Unit tests carry the label "unit", end-to-end
# tests the label "e2e"; each label gets a build target tests_<label> that builds its programs
# and what they need, so a build that runs only some labels builds only those. Tests that share
# a RESOURCE_LOCK never run at the same time (windows that take the keyboard focus use
# "x_focus").
function(qnv_add_test name)
    cmake_parse_arguments(T "" "RESOURCE_LOCK" "SOURCES;LIBS;LABELS" ${ARGN})
    find_package(GTest REQUIRED)
    include(GoogleTest)
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
    # A test program's own code is built for build time (-O1 where the build optimises, -O0 in the
    # debug and sanitizer builds); the code it tests keeps its build's level.
    target_compile_options(${name} PRIVATE $<IF:$<CONFIG:Debug>,-O0,-O1>)
    if(NOT T_LABELS)
        set(T_LABELS unit)
    endif()
    set(lock)
    if(T_RESOURCE_LOCK)
        set(lock RESOURCE_LOCK ${T_RESOURCE_LOCK})
    endif()
    # The tests' tools (xdotool typing Chinese, the Python stand-ins) need a UTF-8 locale; C.UTF-8
    # is always there, whatever the caller's environment sets.
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES LABELS "${T_LABELS}" ${lock}
                         ENVIRONMENT "LC_ALL=C.UTF-8"
                         WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    foreach(label IN LISTS T_LABELS)
        set_property(GLOBAL APPEND PROPERTY QNV_TEST_LABELS ${label})
        set_property(GLOBAL APPEND PROPERTY QNV_TESTS_${label} ${name})
    endforeach()
endfunction()

# qnv_add_fuzzer(NAME SOURCES files... LIBS libs...)
function(qnv_add_fuzzer name)
    cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${F_SOURCES})
    target_link_libraries(${name} PRIVATE ${F_LIBS})
    # The helpers the fuzz folders share live in fuzz/ itself.
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/fuzz)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    set_property(GLOBAL APPEND PROPERTY QNV_FUZZERS ${name})
endfunction()

# The targets tests_<label> (one per test label) and fuzzers (every fuzz target); called once,
# after every folder has added its tests and fuzz targets.
function(qnv_add_group_targets)
    get_property(labels GLOBAL PROPERTY QNV_TEST_LABELS)
    list(REMOVE_DUPLICATES labels)
    foreach(label IN LISTS labels)
        get_property(tests GLOBAL PROPERTY QNV_TESTS_${label})
        add_custom_target(tests_${label})
        add_dependencies(tests_${label} ${tests})
    endforeach()
    get_property(fuzzers GLOBAL PROPERTY QNV_FUZZERS)
    if(fuzzers)
        add_custom_target(fuzzers)
        add_dependencies(fuzzers ${fuzzers})
    endif()
endfunction()
