// The GUI's art files, fonts and style defaults as start-up sets them from
// the data directory; mods may replace the files.
#pragma once
#include <cstdint>

#include "runtime/fileutil.h"

enum guiart : int32_t {
  ART_BORDER, ART_TITLE, ART_BORDER2, ART_BORDER2X2, ART_BORDER2X4, ART_BORDER3, ART_BORDER4, ART_BORDER6,
  ART_BORDER9, ART_BORDER10, ART_BAR, ART_SBAR, ART_BARDARK, ART_HBAR, GUIARTFILES
};
extern const char *const guiartnames[GUIARTFILES];
extern char guiartpath[GUIARTFILES][FILEPATH_SIZE];
extern uint8_t guiborder9missing;  // styles 9 and 10 fall back to borders 4 and 2

// Font numbers: 0 the plain GUI font, 1 fancy, 2 texty.
constexpr int GUIFONTS = 3;
extern const char *const guifontnames[GUIFONTS];
extern char guifontpath[GUIFONTS][FILEPATH_SIZE];

enum particleimage : int32_t { PARTICLE_EXPLOSION, PARTICLE_SMOKE, PARTICLEIMAGES };
extern char particlepath[PARTICLEIMAGES][FILEPATH_SIZE];

constexpr float BORDERIMAGESIZE = 512.0f;
constexpr float DEFAULTGUIALPHA = 0.85f;  // window alpha when no opacity is set
constexpr int32_t DEFAULTGUISTYLE = 9;

struct guistyle {
  float ypos;                 // where the first window is placed
  float textsize, fontsize;   // UI scale x 15, font factor x 14
  float wincolour[4];
  float headercolour[4];
  float colour2[4], colour3[4];
  float borderlo, borderhi;   // nine-slice cuts of the border image, both axes
  float bordercut2, bordercut3;
  char border[FILEPATH_SIZE], thinborder[FILEPATH_SIZE], title[FILEPATH_SIZE];
  int32_t style;
  uint8_t fade;               // fade effects on
};
extern guistyle gstyle;

// The art, font and particle paths of a data directory.
void setguipaths(const char *datapath);
// The style defaults for a virtual screen height, UI scale and font factor.
void setguistyle(int32_t screenh, float uiscale, float fontfactor, int32_t opacity);
