# Every target of the project builds with a long warning list. Warnings stop the build when
# TAMBLE_WERROR is on (CI and `make test`); a plain build leaves it off so that a newer or older
# compiler with new diagnostics still builds.
option(TAMBLE_WERROR "Treat warnings as errors" OFF)
add_compile_options(-Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
                    -Wnon-virtual-dtor -Wold-style-cast -Woverloaded-virtual -Wnull-dereference
                    -Wimplicit-fallthrough)
if(TAMBLE_WERROR)
    add_compile_options(-Werror)
endif()

# GCC 12 reports false positives inside the standard library once optimisation inlines it:
# -Wrestrict on assigning or inserting a short literal into a std::string (GCC bug 105329, fixed
# in GCC 13) and -Wnull-dereference inside std::istreambuf_iterator. Newer GCC and clang keep both.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    add_compile_options(-Wno-restrict -Wno-null-dereference)
endif()
