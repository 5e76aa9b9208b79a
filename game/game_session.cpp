/*
 * Holds the one session record and its reset to defaults.
 */
#include "game/game_session.h"

GameSession session;

void session_reset() {
    session = GameSession{};
}
