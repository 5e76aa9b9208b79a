# The game's own sources, instrumented like the door's, for the game-file fuzzer.
tamble_module(fuzz_game DIRS ${CMAKE_SOURCE_DIR}/game DEPS fuzz_door fuzz_serial fuzz_platform)
target_compile_options(fuzz_game PRIVATE ${_fuzz_instrument})
target_compile_definitions(fuzz_game PRIVATE TAMBLE_GUIDE="${TAMBLE_GUIDE}")
target_link_libraries(game_files_fuzzer PRIVATE fuzz_game)
target_link_libraries(league_file_fuzzer PRIVATE fuzz_game)
