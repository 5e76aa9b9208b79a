# TAMBLE_SANITIZE=address,undefined for the test suite; thread for the hardware and line tests.
if(TAMBLE_SANITIZE)
    set(_san "-fsanitize=${TAMBLE_SANITIZE}" -fno-omit-frame-pointer)
    if(TAMBLE_SANITIZE MATCHES "undefined")
        list(APPEND _san -fno-sanitize-recover=undefined)
    endif()
    add_compile_options(${_san})
    add_link_options(${_san})
endif()
