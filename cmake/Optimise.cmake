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
