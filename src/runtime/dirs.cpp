#include "runtime/dirs.h"
// PLACEHOLDER: being written.
char filepath_data[FILEPATH_SIZE], filepath_save[FILEPATH_SIZE], filepath_maps[FILEPATH_SIZE];
char filepath_batmaps[FILEPATH_SIZE], filepath_mods[FILEPATH_SIZE], filepath_oldipadr[FILEPATH_SIZE];
char filepath_savegames[FILEPATH_SIZE], filepath_gamelogs[FILEPATH_SIZE], filepath_temp[FILEPATH_SIZE];
char filename_exe[FILEPATH_SIZE];
void finddatadir() {}
void makesavedirs() {}
void maketempdir() {}
void setupdirs() {}
void cleanuptemp() {}
void ensuretempdir() {}
int tempspacetest(const char *) { return 0; }
int osversion(char *, int) { return -1; }
