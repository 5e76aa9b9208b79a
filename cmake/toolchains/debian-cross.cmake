# Debian's cross compilers for TAMBLE_CROSS_TRIPLET, with that architecture's multiarch packages
# (dpkg --add-architecture) as the libraries. The tests run through qemu-user without -L, so that
# the loader and the C library come from the same multiarch packages as at link time.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${TAMBLE_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${TAMBLE_CROSS_TRIPLET}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${TAMBLE_CROSS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH /usr/${TAMBLE_CROSS_TRIPLET})
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${TAMBLE_CROSS_TRIPLET}/pkgconfig:/usr/share/pkgconfig)
