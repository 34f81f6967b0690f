/*
 * Turns a data directory into the paths of GUI art, fonts and particle images, and fills the one
 * shared style record with its start values. setguipaths writes only the path tables, while
 * setguistyle copies its border and title paths from what setdefaultguiart stored, so that has to
 * run before it.
 */
#include "gui/guistyle.h"

#include <cstdio>

#include "gui/guiart.h"

const char *const guiartnames[GUIARTFILES] = {
    "guiborder.tga",  "guititle.tga",  "guiborder2.tga",  "guiborder2x2.tga", "guiborder2x4.tga",
    "guiborder3.tga", "guiborder4.tga", "guiborder6.tga", "guiborder9.tga",   "guiborder10.tga",
    "guibar.tga",     "guisbar.tga",   "guibar_dark.tga", "guihbar.tga",
};
char guiartpath[GUIARTFILES][FILEPATH_SIZE];
uint8_t guiborder9missing = 0;

const char *const guifontnames[GUIFONTS] = {"guifont.ttf", "guifont_fancy.ttf", "guifont_texty.ttf"};
char guifontpath[GUIFONTS][FILEPATH_SIZE];

static const char *const particlenames[PARTICLEIMAGES] = {"expl_white.tga", "smoke_white.tga"};
char particlepath[PARTICLEIMAGES][FILEPATH_SIZE];

guistyle gstyle;

void setguipaths(const char *datapath) {
  for (int k = 0; k < GUIARTFILES; k++)
    snprintf(guiartpath[k], FILEPATH_SIZE, "%s/%s", datapath, guiartnames[k]);
  // Border 9 alone is probed: when it is absent, border 10 is redirected too, even if its own file
  // exists.
  guiborder9missing = !fileexists(guiartpath[ART_BORDER9]);
  if (guiborder9missing) {
    snprintf(guiartpath[ART_BORDER9], FILEPATH_SIZE, "%s/%s", datapath, guiartnames[ART_BORDER4]);
    snprintf(guiartpath[ART_BORDER10], FILEPATH_SIZE, "%s/%s", datapath, guiartnames[ART_BORDER2]);
  }
  for (int k = 0; k < GUIFONTS; k++) snprintf(guifontpath[k], FILEPATH_SIZE, "%s/%s", datapath, guifontnames[k]);
  for (int k = 0; k < PARTICLEIMAGES; k++)
    snprintf(particlepath[k], FILEPATH_SIZE, "%s/%s", datapath, particlenames[k]);
}

// Writes every member of gstyle except fade, which keeps its value.
void setguistyle(int32_t screenh, float uiscale, float fontfactor, int32_t opacity) {
  guistyle &s = gstyle;
  s.ypos = static_cast<float>(screenh - 75);
  s.textsize = uiscale * 15;
  s.fontsize = fontfactor * 14;
  const float grey[4] = {0.83f, 0.83f, 0.83f, 1.0f};
  for (int c = 0; c < 4; c++) {
    s.wincolour[c] = 1.0f;
    s.headercolour[c] = s.colour2[c] = s.colour3[c] = grey[c];
  }
  // Opacity is a percentage: 40 gives alpha 0.4 and 0 an invisible window background, so only a
  // negative value means not set.
  s.wincolour[3] = opacity < 0 ? DEFAULTGUIALPHA : opacity / 100.0f;
  // Pixel positions become texture coordinates: 17 / 512 is about 0.033 and 495 / 512 about 0.967,
  // which leaves 17 pixels of edge on either side.
  s.borderlo = 17 / BORDERIMAGESIZE;
  s.borderhi = 495 / BORDERIMAGESIZE;
  s.bordercut2 = s.bordercut3 = 15 / BORDERIMAGESIZE;
  snprintf(s.border, sizeof s.border, "%s", defguiborder);
  snprintf(s.thinborder, sizeof s.thinborder, "%s", defguiborderthin);
  snprintf(s.title, sizeof s.title, "%s", defguititle);
  s.style = DEFAULTGUISTYLE;
}
