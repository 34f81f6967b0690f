// What the rules ask of the screen: message boxes and progress lines. Each
// has a text form for the server and automatic mode; the display layer
// installs the drawn form when a window is open.
#pragma once

// A modal message box with Ok; printed in text-only mode.
void boxmsg(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
// A message shown while frames keep running; ms -1 shows it for one frame.
void showmsg(int ms, const char *fmt, ...) __attribute__((format(printf, 2, 3)));

extern void (*boxmsghook)(const char *title, const char *text);
extern void (*showmsghook)(int ms, const char *text);
