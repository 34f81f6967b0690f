// The command line: switches, grouped letters and the saved-game name.
#pragma once

void parseswitch(const char *sw);
void parsecommandline(int argc, char **argv);  // arguments after the program path
int illegalgamelogname();
void printusage();
