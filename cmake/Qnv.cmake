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

if(QNV_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
    add_link_options(-fsanitize=address,undefined)
endif()
if(QNV_FUZZ)
    add_compile_options(-fsanitize=address,undefined,fuzzer-no-link -fno-omit-frame-pointer)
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
# A GoogleTest program registered with CTest. Unit tests carry the label "unit" so that the
# sanitizer run can select them; end-to-end tests use the label "e2e". Tests that share a
# RESOURCE_LOCK never run at the same time (windows that take the keyboard focus use "x_focus").
function(qnv_add_test name)
    cmake_parse_arguments(T "" "RESOURCE_LOCK" "SOURCES;LIBS;LABELS" ${ARGN})
    find_package(GTest REQUIRED)
    include(GoogleTest)
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
    if(NOT T_LABELS)
        set(T_LABELS unit)
    endif()
    set(lock)
    if(T_RESOURCE_LOCK)
        set(lock RESOURCE_LOCK ${T_RESOURCE_LOCK})
    endif()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES LABELS "${T_LABELS}" ${lock}
                         WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
endfunction()

# qnv_add_fuzzer(NAME SOURCES files... LIBS libs...)
function(qnv_add_fuzzer name)
    cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${F_SOURCES})
    target_link_libraries(${name} PRIVATE ${F_LIBS})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    set_property(GLOBAL APPEND PROPERTY QNV_FUZZERS ${name})
endfunction()
