// The end of a run and the way back: entering the game-over state ("ohh" and the result in the
// message box), the retry prompt 5 s later and every 10 s after, and R, which starts a new run
// while playing or after the game is over (not during the intro). In the game-over state the
// balloon drifts on undrawn while its string still follows it. A run that set a new record saves
// it when it ends (its game over, or the R that gives it up); a failed save is said on standard
// error.
#pragma once

#include <string>

inline constexpr const char* RETRY_PROMPT = "Press R to try again.";

// "New record: 12.3 ABU!" after a run that set a record, else "Survived 12.3 ABU!".
std::string result_message();

// Health ran out: the game-over state begins.
void enter_game_over();

// Shows the retry prompt when its time has come (game-over state only).
void update_retry_prompt();

// R, or Start of game pad 0, released and the intro over: a new run. Returns 1 when a run was
// started.
int handle_restart_key();
