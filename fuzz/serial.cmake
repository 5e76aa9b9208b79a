# The serial link's fuzz target; included from fuzz/CMakeLists.txt (clang, -DTAMBLE_FUZZ=ON).
add_executable(telnet_decoder_fuzzer ${CMAKE_CURRENT_LIST_DIR}/telnet_decoder_fuzzer.cpp)
target_compile_options(telnet_decoder_fuzzer PRIVATE -fsanitize=fuzzer,address,undefined)
target_link_options(telnet_decoder_fuzzer PRIVATE -fsanitize=fuzzer,address,undefined)
target_link_libraries(telnet_decoder_fuzzer PRIVATE tamble_platform)
