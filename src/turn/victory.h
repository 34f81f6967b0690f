// The end of players and of the game: who is left standing.
#pragma once

// Eliminates the players left without commanders or citadels. So far it
// eliminates nobody: the turn engine's rules for it come later.
void removedeadplayers();
