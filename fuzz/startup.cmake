# libFuzzer targets of door set-up: the control file and the drop-file readers (the first byte
# of an input picks the reader). Included from fuzz/CMakeLists.txt; needs clang.
foreach(target control_file_fuzzer drop_file_fuzzer)
    add_executable(${target} ${CMAKE_CURRENT_LIST_DIR}/${target}.cpp)
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer)
    target_link_options(${target} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${target} PRIVATE tamble_door tamble_serial tamble_platform)
endforeach()
