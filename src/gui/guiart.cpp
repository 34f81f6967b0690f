/*
 * Joins the data directory with fixed file names into the four default art paths; setguistyle
 * later copies three of them into the style, so setdefaultguiart must run first.
 */
#include "gui/guiart.h"

#include <cstdio>

char defguiborder[2500];
char defguiborderthin[2500];
char defguititle[2500];
char defguibordersquare[2500];
unsigned char clicksound1, clicksound2;

void setdefaultguiart(const char *datapath) {
  snprintf(defguiborder, sizeof defguiborder, "%s/%s", datapath, "guiborder.tga");
  snprintf(defguiborderthin, sizeof defguiborderthin, "%s/%s", datapath, "guiborder_thin.tga");
  snprintf(defguititle, sizeof defguititle, "%s/%s", datapath, "guititle.tga");
  snprintf(defguibordersquare, sizeof defguibordersquare, "%s/%s", datapath, "guiborder_square.tga");
}
