// The GUI's art files; mods may replace them and a reset returns to these.
#pragma once

extern char defguiborder[2500];
extern char defguiborderthin[2500];
extern char defguititle[2500];
extern char defguibordersquare[2500];
extern unsigned char clicksound1, clicksound2;  // click sounds of the event loop

// Remembers the default art paths of the data directory.
void setdefaultguiart(const char *datapath);
