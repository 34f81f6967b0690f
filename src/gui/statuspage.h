// The status page that progress lines and short messages show while a long
// step of the game runs, and the Yes/No question. Until the GUI toolkit draws
// its message window, a frame shows the text over the background colour,
// keeps the window answering and asks before a close request ends the game.
#pragma once

// Installs the page as the drawn form of showmsg and the question as that of
// boxconfirm; the display's start-up calls it once the window is open.
void installstatuspage();
// Clears the page's frame clock, so that the next frame runs at once.
void resetstatuspage();
