// What the window tests share.
#pragma once

constexpr const char *TESTFONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Keeps the system libraries that the platform library and the OpenGL driver
// load for a window in memory after the window is gone. The leak checker
// matches its suppressions of their own leaks by library name, which an
// unloaded library no longer has.
void pinwindowlibraries();
