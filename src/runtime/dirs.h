// The data, save and private temporary directories, and the operating-system
// version query.
#pragma once
#include "runtime/fileutil.h"

extern char filepath_data[FILEPATH_SIZE];
extern char filepath_save[FILEPATH_SIZE];
extern char filepath_maps[FILEPATH_SIZE];
extern char filepath_batmaps[FILEPATH_SIZE];
extern char filepath_mods[FILEPATH_SIZE];
extern char filepath_oldipadr[FILEPATH_SIZE];
extern char filepath_savegames[FILEPATH_SIZE];
extern char filepath_gamelogs[FILEPATH_SIZE];
extern char filepath_temp[FILEPATH_SIZE];
extern char filename_exe[FILEPATH_SIZE];

// Stops the program, naming the path, when a path formatted to len
// characters would be cut to its buffer of FILEPATH_SIZE (or fills it to the
// last character): a cut path names another file or folder than meant.
void checkpathfits(int len, const char *path);
void finddatadir();
void makesavedirs();  // the save directory and its subdirectories
void maketempdir();
void setupdirs();     // the three above, in order
void cleanuptemp();
// From now on an interrupt or a request to end (Ctrl-C, kill, a closed
// terminal) removes the temporary files and folder before the program ends
// as the signal ends it. For the text-only modes: with a window, the window
// system's own handling turns these into a close request.
void cleantemponinterrupt();
void ensuretempdir();
int tempspacetest(const char *dir);
// The release number major x 10,000 + minor x 100 + patch, or -1; the text is
// copied into buf when one is given.
int osversion(char *buf, int size);
// The number of a release text, from its first digit on; -1 without digits.
int osreleasenumber(const char *line);
