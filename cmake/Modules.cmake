# A module is a static library made of every .cpp file of its folders (main.cpp excluded), so
# that adding a file to a folder needs no edit here.
function(tamble_module name)
    cmake_parse_arguments(M "" "" "DIRS;DEPS" ${ARGN})
    set(sources "")
    foreach(dir ${M_DIRS})
        file(GLOB found CONFIGURE_DEPENDS ${dir}/*.cpp)
        list(APPEND sources ${found})
    endforeach()
    list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
    add_library(${name} STATIC ${sources})
    target_link_libraries(${name} PUBLIC ${M_DEPS})
endfunction()

# A test program per folder of tests/: every .cpp file in it, linked with GoogleTest. The tests
# find the build through TAMBLE_BUILD_DIR; `make test` also gives them TAMBLE_SOURCE_DIR (a list
# of two variables does not survive test discovery).
function(tamble_test_folder name dir)
    cmake_parse_arguments(T "" "" "DEPS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
    if(NOT sources)
        return()
    endif()
    add_executable(${name} ${sources})
    target_link_libraries(${name} PRIVATE ${T_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
                         PROPERTIES ENVIRONMENT "TAMBLE_BUILD_DIR=${CMAKE_BINARY_DIR}"
                         LABELS ${name})
endfunction()
