/*
 * Holds the one game record and resets it by assigning a fresh one.
 */
#include "world/game_state.h"

GameState game;

void clear_game_state() {
    game = GameState{};
}
