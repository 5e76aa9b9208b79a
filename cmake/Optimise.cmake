# Release builds optimise across the layers at link time where the compiler can: a screen file's
# every byte passes the door terminal, the port layer, the FOSSIL service and the line, one small
# call each. Sanitizer and fuzz builds stay as they are.
if(CMAKE_BUILD_TYPE STREQUAL "Release" AND TAMBLE_SANITIZE STREQUAL "" AND NOT TAMBLE_FUZZ)
    include(CheckIPOSupported)
    check_ipo_supported(RESULT TAMBLE_IPO OUTPUT TAMBLE_IPO_WHY LANGUAGES CXX)
    if(TAMBLE_IPO)
        set(CMAKE_INTERPROCEDURAL_OPTIMIZATION ON)
    endif()
endif()

# The programs carry the C++ runtime inside them in release builds: a door starts for every call,
# and the dynamic loader's work for libstdc++ was about a quarter of its start-up. The Debian
# package keeps the system's shared runtime, and sanitizer builds their own.
set(TAMBLE_PROGRAM_LINK_OPTIONS "")
if(CMAKE_BUILD_TYPE STREQUAL "Release" AND TAMBLE_SANITIZE STREQUAL "" AND NOT TAMBLE_PACKAGE
   AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    set(TAMBLE_PROGRAM_LINK_OPTIONS -static-libstdc++ -static-libgcc)
endif()

# Release programs carry ncurses and libsodium too: a door for a remote caller runs without a
# console and never draws with it, and only a league board signs anything, but every shared
# library costs each start its loading and relocation (two libraries, about a tenth of the
# start-up). Linked in, their pages are read only when they are used. The Debian package keeps
# the system's shared libraries. `prefix` is a pkg_check_modules prefix with an IMPORTED_TARGET.
function(tamble_system_library out_var prefix)
    set(${out_var} PkgConfig::${prefix} PARENT_SCOPE)
    if(NOT TAMBLE_PROGRAM_LINK_OPTIONS)
        return()
    endif()
    set(archives "")
    foreach(name ${${prefix}_STATIC_LIBRARIES})
        if(name STREQUAL "dl" OR name STREQUAL "pthread")  # part of the C library
            continue()
        endif()
        find_library(TAMBLE_ARCHIVE_${name} NAMES lib${name}.a
                     HINTS ${${prefix}_STATIC_LIBRARY_DIRS} ${${prefix}_LIBRARY_DIRS})
        if(NOT TAMBLE_ARCHIVE_${name})
            message(STATUS "no lib${name}.a: ${prefix} stays a shared library")
            return()
        endif()
        list(APPEND archives ${TAMBLE_ARCHIVE_${name}})
    endforeach()
    set(target tamble_archives_${prefix})
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${${prefix}_STATIC_INCLUDE_DIRS})
    target_compile_options(${target} INTERFACE ${${prefix}_STATIC_CFLAGS_OTHER})
    target_link_libraries(${target} INTERFACE ${archives} ${CMAKE_DL_LIBS})
    set(${out_var} ${target} PARENT_SCOPE)
endfunction()
