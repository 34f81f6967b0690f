// Watching other players' moves: a mover arms a one-step move record before
// its step, the map screen draws its army gliding along it, and after the
// step the watching player's settings decide whether the step is shown and
// how long the screen waits on it.
#pragma once
#include <cstdint>

// The longest a shown step waits for its animation, in ms.
constexpr int32_t VIEWMOVE_TIMEOUT = 5000;

struct viewmoverec {
  int32_t view_unr;        // the unit shown moving, -1 none
  int32_t view_player;     // its owner, -1 for a unit number out of range
  int32_t view_srcx, view_srcy;
  int32_t view_destx, view_desty;  // view_destx -1: not armed
  int32_t vd;              // animation time in ms
  float view_progress;     // 0 at arming; the frames advance it
  int32_t view_destowner;  // -1 nothing there, -2 a pending battle, else the army owner
  int32_t view_destunit;   // the unit the watching player sees there, -1
  uint8_t view_special;    // the mover is an important wanderer
  int32_t view_lastviewer, view_lastmonth;  // fog and ground last refreshed for them
};

extern viewmoverec viewmove;
// Set once a step has been shown; the next computer turn clears it.
extern uint8_t viewshown;

// What the map screen installs to show a step. The frame hook starts a new
// page, draws the map with the gliding army (advancing view_progress and
// disarming the record when the animation is over) and returns 1 when the
// window was asked to close during the frame, else 0. The view hook answers
// whether a square lies strictly inside the visible part of the map. The
// confirm hook asks a yes-or-no question, 1 for yes. Without a frame hook
// (text-only, server, automatic mode) nothing waits.
extern int32_t (*viewmoveframehook)();
extern int32_t (*viewmoveinsidehook)(int32_t x, int32_t y);
extern int32_t (*viewmoveconfirmhook)(const char *question);

// Disarms the record: no squares, no units, no progress.
void disarmviewmove();
// Arms the record for unit unr stepping to (x, y), animated for delay ms.
void startviewmove(int32_t unr, int32_t x, int32_t y, int32_t delay);
// After the step (mr its result, negative when it failed): shows it to the
// watching player when the settings allow and waits on it; with pause 0 the
// record stays armed without waiting.
void endviewmove(int32_t mr, int32_t pause);
