// The events written into the map file of the current game.
#pragma once

// Runs the event blocks of the current game's map file for the current
// month and player; nothing when the game has no map file. The event
// language arrives with the mods' events: until then it only logs.
void runeventfile();
