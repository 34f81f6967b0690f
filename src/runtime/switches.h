// The command line: switches, grouped letters and the saved-game name.
#pragma once

void parseswitch(const char *sw);
void parsecommandline(int argc, char **argv);  // arguments after the program path
int illegalgamelogname();

// --missingdescr lists the templates and rituals without a description; the
// program's start-up installs the listing, which reads tables of the
// subsystems above this one.
extern void (*missingdescrhook)();
void printusage();
