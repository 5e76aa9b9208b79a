# The game-file readers. Built from their own sources so that the fuzzer instruments all of them.
add_executable(game_files_fuzzer
    ${CMAKE_CURRENT_LIST_DIR}/game_files_fuzzer.cpp
    ${CMAKE_SOURCE_DIR}/game/game_file_reader.cpp
    ${CMAKE_SOURCE_DIR}/game/game_file_format.cpp
    ${CMAKE_SOURCE_DIR}/platform/pc_text.cpp)
target_compile_options(game_files_fuzzer PRIVATE -fsanitize=fuzzer,address,undefined)
target_link_options(game_files_fuzzer PRIVATE -fsanitize=fuzzer,address,undefined)
