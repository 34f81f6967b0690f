// The game log: with --gamelog the standings of every player slot are
// appended to a text file once a month, for analysing a finished game.
#pragma once

// Appends the current month's block; nothing in a network client or without
// a game log name.
void updategamelog();
