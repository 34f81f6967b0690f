// Building recruitment lists for one game: appending a record, and the mod
// commands that add records to a class's list and change the last record
// added. The mod reader calls the commands with the class it has selected;
// resetting the mods brings the compiled lists back.
//
// A mod line that would end the program when a later month's shop is built
// is refused where it is read: the command stores nothing, returns
// RECEDIT_REFUSED and says why in recediterror, for the reader to report with
// the mod file and line. Whether a limiter names a monster is known only once
// every mod has been applied, since a mod read later may add the monster;
// checkmodlimiters judges them then.
#pragma once
#include <cstdint>

constexpr int32_t RECEDIT_DONE = 1;         // the command acted, or was taken and did nothing
constexpr int32_t RECEDIT_NOSELECTION = 0;  // no class, or no record, to act on
constexpr int32_t RECEDIT_REFUSED = -1;     // a bad argument: nothing stored
constexpr int RECEDITERROR_SIZE = 200;
constexpr int32_t MAXCOSTKIND = 18;         // extra costs name resource kinds 0..18

extern int32_t currec;        // the record the last add command made in the mod's class; -1 none
extern int32_t limitercount;  // the limiters that record has been given
extern char recediterror[RECEDITERROR_SIZE];  // why the last command was refused

// Appends a record to a class's list: name (cut to 47 characters), the six
// numbers, no extra cost, no limiter and the caller's default terrain; the
// record after it loses its name to end the list. Its index, or -1 for a
// class outside 0..MAXCLASSES-1 or a list whose 128 records all hold names.
int32_t addshopdata(int32_t cl, const char *name, int32_t chance, int32_t nbr, int32_t gold, int32_t goldrand,
                    int32_t iron, int32_t kind);

// The mod's class changed: there is no last record any more.
void forgetrec();

// The commands, for class cl (the mod's selection, -1 none). An add whose
// template is no monster logs why and adds nothing; after it, after a refused
// or full add and after clearrec there is no last record.
int32_t clearrec(int32_t cl);
// Troops: one-off unless the chance is 100.
int32_t addunitrec(int32_t cl, const char *name, int32_t chance, int32_t nbr, int32_t gold, int32_t goldrand,
                   int32_t iron);
// Troops that leave the location free to recruit again; one-off unless the
// chance is 100.
int32_t addmercrec(int32_t cl, const char *name, int32_t chance, int32_t nbr, int32_t gold, int32_t goldrand,
                   int32_t iron);
// A commander with a personal name, one-off.
int32_t addcomrec(int32_t cl, const char *name, int32_t chance, int32_t gold, int32_t goldrand, int32_t iron);
// The last record becomes a temple, library or Atavi-village recruit.
int32_t templerec(int32_t cl);
int32_t libraryrec(int32_t cl);
int32_t atavirec(int32_t cl);
// The terrain requirement of the last record; refused unless the game's
// terrain test knows the code.
int32_t recterr(int32_t cl, int32_t code);
// An extra cost of the last record: into the first pair while it is free,
// else over the second.
int32_t recxcost(int32_t cl, int32_t kind, int32_t amount);
// The next of the last record's eight limiters (cut to 47 characters); a
// ninth is taken and ignored. The file and line where the mod gave it name it
// if checkmodlimiters refuses it later.
int32_t reclimiter(int32_t cl, const char *text, const char *file, int32_t line);

// Refuses every limiter given since the last check whose name is no monster
// now: it leaves its record (the limiters behind it move up) and is reported,
// with the file and line where it was read, to report, or by a log warning
// when report is null. The number refused.
int32_t checkmodlimiters(void (*report)(const char *file, int32_t line, const char *text));
// The lists were restored: forgets the last record and the limiters waiting
// for the check.
void forgetmodrecords();
