/*
 * Turns the command line into settings. parsecommandline sorts the arguments into switches and the
 * name of a saved game; parseswitch looks each switch up in the SWITCHES table from the top, and
 * applyswitch carries out the first row that matches. A row either stores a constant, a limited
 * number or a text in a global setting, calls a small handler, or does nothing. Switches take
 * effect one at a time from left to right, so a later one overwrites what an earlier one stored in
 * the same setting. Handlers that build paths read filepath_maps, filepath_save and
 * filepath_savegames, so those folders must be set before the parsing starts.
 */
#include "runtime/switches.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/dirs.h"
#include "runtime/fileutil.h"
#include "runtime/log.h"
#include "runtime/settings.h"
#include "runtime/translate.h"

// Run by --missingdescr just before the program ends. While it is null, that switch only ends the
// program.
void (*missingdescrhook)() = nullptr;

namespace {

using switchaction = void (*)(const char *arg);

// What a row of the switch table does with a switch that matches it.
enum class switchkind : uint8_t {
  flag,     // sets a byte setting to `set`
  value,    // sets a 32-bit setting to `set`
  number,   // reads the argument's number into a 32-bit setting, kept in lo..hi
  text,     // copies the argument, cut to its buffer
  action,   // anything else
  accepted  // known, but does nothing
};

// One row of the switch table. A name that ends in '=' matches by prefix and
// hands the rest of the switch on as its argument; every other name must match
// whole.
struct switchdef {
  const char *name;
  switchkind kind;
  // Only the target that belongs to the row's kind is filled in, the others are null. applyswitch
  // uses it without a test, so a row's kind and its pointer must agree.
  uint8_t *flag;
  int32_t *value;
  // Narrowed to a byte when a flag row stores it.
  int32_t set;
  // Both ends are included, and lo must not be above hi, since std::clamp requires that.
  int32_t lo, hi;
  // Passed on as the format itself, so it must take exactly one int. Null logs nothing.
  const char *logfmt;  // logged at level 1 with the number stored
  char *text;
  // Counts the end byte: a buffer of this size keeps one character less.
  int32_t textsize;
  switchaction action;
};

// This builder and the five after it fill switchdef by position, so a field added or moved there
// has to be added or moved in all six.
constexpr switchdef setflag(const char *name, uint8_t *flag, int32_t set) {
  return {name, switchkind::flag, flag, nullptr, set, 0, 0, nullptr, nullptr, 0, nullptr};
}

constexpr switchdef setvalue(const char *name, int32_t *value, int32_t set) {
  return {name, switchkind::value, nullptr, value, set, 0, 0, nullptr, nullptr, 0, nullptr};
}

// Without limits the range is that of int32_t itself, and the clamping in applyswitch then changes
// nothing.
constexpr switchdef number(const char *name, int32_t *value, int32_t lo = INT32_MIN, int32_t hi = INT32_MAX,
                           const char *logfmt = nullptr) {
  return {name, switchkind::number, nullptr, value, 0, lo, hi, logfmt, nullptr, 0, nullptr};
}

constexpr switchdef text(const char *name, char *buffer, int32_t size) {
  return {name, switchkind::text, nullptr, nullptr, 0, 0, 0, nullptr, buffer, size, nullptr};
}

// The handler gets the text after the name. For a name without '=' that is an empty string, which
// is why several handlers leave their parameter unnamed.
constexpr switchdef act(const char *name, switchaction action) {
  return {name, switchkind::action, nullptr, nullptr, 0, 0, 0, nullptr, nullptr, 0, action};
}

// A row of this kind keeps a known switch from reaching the unknown-switch exit in parseswitch.
constexpr switchdef accepted(const char *name) {
  return {name, switchkind::accepted, nullptr, nullptr, 0, 0, 0, nullptr, nullptr, 0, nullptr};
}

// The switch being applied, for the warnings about its value.
const char *applying = "";

// The number a switch's value begins with, read as atoi reads it but held
// to 32 bits: a value that begins with no number, or with one that does not
// fit, is reported and read as 0 or as the nearest that fits.
int32_t readnumber(const char *arg, const char **end = nullptr) {
  char *stop = nullptr;
  // strtoll sets errno on failure but does not clear it on success, so an ERANGE left from an
  // earlier call would raise a false warning.
  errno = 0;
  const long long v = strtoll(arg, &stop, 10);
  // Works in 64 bits first so that the limits of 32 can be seen: 3000000000 is read whole and held
  // at 2147483647, and the difference between the two triggers the warning.
  const int32_t held = static_cast<int32_t>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
  // Three cases are reported: no digits at all ("abc", read as 0), a number too large even for 64
  // bits (ERANGE), and one that only 32 bits cannot hold. Characters after the number are not
  // reported here: "60x" is read as 60, and a caller that cares looks at end.
  if (stop == arg || errno == ERANGE || held != v)
    logwarning("%s: '%s' is not a number that fits, read as %d\n", applying, arg, held);
  // Equals arg when no number was found, which readsize relies on.
  if (end) *end = stop;
  return held;
}

// Whole names, compared by illegalgamelogname after setgamelog has replaced the blanks.
constexpr std::array<const char *, 10> ILLEGALGAMELOGNAMES = {
    "/", "\\", ".", "..", "vrk5", "vrk5.sh", "vrk5.exe", "vrk5_x86", "vrk5_amd64", "data"};

// Counts up, so "-dd" raises the level by two. Put first on the line, it has done so before the
// later switches run.
void raisedebuglevel(const char *) { debuglevel++; }

// Ends the program in the middle of the parsing: the switches after it on the line are not
// applied.
[[noreturn]] void printversion(const char *) {
  printf("Kelvaran 5\n");
  printf("version %s\n", VERSIONTEXT);
  printf("Made by the Kelvaran 5 developers.\n");
  fatalexit("");
}

[[noreturn]] void printhelp(const char *) {
  printusage();
  fatalexit("");
}

[[noreturn]] void missingdescr(const char *) {
  if (missingdescrhook) missingdescrhook();
  fatalexit("");
}

// Text mode also turns the sound off, by the same value as --nosound. A sound switch later on the
// line selects a device again.
void settextonly(const char *) {
  textonly = 1;
  sounddevice = 0;
}

void setasciiclasses(const char *) {
  asciiclasses = 1;
  settextonly(nullptr);
}

void settextsize(const char *arg) {
  // Limited before it is scaled: 150 gives 1.5, while 10 is raised to 50 and gives 0.5.
  textscale = static_cast<float>(std::clamp(readnumber(arg), 50, 200) * 0.01);
  logdebug1("Textsize set to %f\n", textscale);
}

// Turns percent into a share of 65535. Multiplying comes first because 15 / 100 would be 0 in
// whole numbers: 15 gives 983025 / 100 = 9830, and the top value 50 gives 32767. printusage turns
// the result back into percent.
void setdeadzone(const char *arg) { deadzone = std::clamp(readnumber(arg), 0, 50) * 65535 / 100; }

// Whole milliseconds per frame, rounded down: 60 gives 16, 5 gives 200 and 1000 gives 1. The lower
// limit also keeps an unreadable value, read as 0, from becoming a division by zero.
void setmaxfps(const char *arg) { frametime = 1000 / std::clamp(readnumber(arg), 5, 1000); }

// "W*H"; a part that cannot be read counts as 0, and the height is read only
// after the star. A value of another form is reported.
void readsize(const char *arg, int32_t *w, int32_t *h) {
  // readnumber moves this past the width. If it still equals arg, there was no width to read.
  const char *rest = arg;
  *w = readnumber(arg, &rest);
  // The star counts only behind a width: "800*600" gives 800 and 600, but "*600" gives 0 and 0.
  const bool star = rest != arg && *rest == '*';
  // A missing width has already been reported by readnumber, so only a bad separator is reported
  // here: "800x600" warns and gives 800 and 0.
  if (rest != arg && !star) logwarning("%s: '%s' is not of the form W*H, the height read as 0\n", applying, arg);
  *h = star ? readnumber(rest + 1) : 0;
}

void setwinres(const char *arg) {
  readsize(arg, &windoww, &windowh);
  // The limits come after both parts are read, so a part that came back as 0 ends up as 128.
  windoww = std::clamp(windoww, 128, 65536);
  windowh = std::clamp(windowh, 128, 65536);
  logdebug1("winres %d*%d\n", windoww, windowh);
}

void setres(const char *arg) {
  // Stored as read, without the limits of the window size; a part that could not be read stays 0.
  readsize(arg, &fullscreenw, &fullscreenh);
  logdebug1("res %d*%d\n", fullscreenw, fullscreenh);
}

void setloadmap(const char *arg) {
  // The name is tried as typed first. If such a file exists it is kept unchanged, with no
  // extension added.
  snprintf(loadmapname, PATH_SIZE, "%s", arg);
  if (fileexists(loadmapname)) return;
  // Built from arg again, not from loadmapname, which is the buffer being written. Whether this
  // second path exists is not tested here.
  snprintf(loadmapname, PATH_SIZE, "%s/%s", filepath_maps, arg);
  logdebug1("loadmap '%s' '%s'\n", arg, loadmapname);
  setextension(loadmapname, PATH_SIZE, ".vrkm");
  logdebug1("loadmap2 '%s' '%s'\n", arg, loadmapname);
}

// An empty file, or one that begins as the game log's blocks begin.
bool isgamelog(const char *path) {
  // A file that cannot be opened this way counts as something else, so setgamelog leaves it alone.
  FILE *f = openplainfile(path, "rb");
  if (!f) return false;
  char head[7] = {};
  const size_t got = fread(head, 1, 6, f);
  fclose(f);
  // A file of one to five bytes is neither empty nor long enough for the heading, so it does not
  // count as a game log, even if it holds "turn:".
  return got == 0 || (got == 6 && memcmp(head, "turn: ", 6) == 0);
}

void setgamelog(const char *arg) {
  snprintf(gamelogname, PATH_SIZE, "%s", arg);
  // Done before the checks below, so that the name tested, and perhaps removed, is the very one
  // that is kept: "my log.txt" becomes "my_log.txt".
  for (char *c = gamelogname; *c; c++)
    if (*c == ' ' || *c == '\t') *c = '_';
  // Must stand before the removal further down. An empty gamelogname is how this function refuses
  // a name.
  if (illegalgamelogname()) {
    logwarning("illegal gamelog filename\n");
    gamelogname[0] = 0;
    return;
  }
  // Every run starts its game log afresh. Only a game log is replaced: a name
  // that holds anything else, a saved game named by mistake, a folder or a
  // pipe, is left as it is and no log is written.
  struct stat st;
  // lstat looks at a symbolic link itself and not at its target, so a link fails the S_ISREG test
  // below and is left in place. When lstat fails, as it does for an unused name, there is nothing
  // to replace and the name is kept.
  if (lstat(gamelogname, &st) != 0) return;
  // The type is tested first, so only a regular file gets opened and read.
  if (S_ISREG(st.st_mode) && isgamelog(gamelogname)) {
    remove(gamelogname);
    return;
  }
  // Logged before the name is cleared, since the message prints it.
  logwarning("'%s' is not a game log, no game log is written\n", gamelogname);
  gamelogname[0] = 0;
}

void setdumpstrings(const char *) {
  // Stops the build if the buffer changes size or becomes a pointer, for which sizeof would give
  // the pointer's size and cut the path short.
  static_assert(sizeof dumpstringspath == FILEPATH_SIZE);
  // snprintf returns the length the whole path needs, even when it had to cut it, and that is what
  // checkpathfits is given.
  checkpathfits(snprintf(dumpstringspath, sizeof dumpstringspath, "%s/transtrings.txt", filepath_save),
                dumpstringspath);
  // Deletes the file of an earlier run as soon as the switch is read. No new one is created here.
  remove(dumpstringspath);
}

void addloadmod(const char *arg) {
  // Each --loadmod= adds an entry in command-line order instead of replacing the last one. Once
  // MAXLOADMODS are stored, further ones are dropped without a message, which keeps the index
  // below that limit.
  if (loadmodcount >= MAXLOADMODS) return;
  snprintf(loadmods[loadmodcount++], MODNAME_SIZE, "%s", arg);
  logdebug1("loadmod=%s\n", arg);
}

void setwilder(const char *) {
  wilder = 2;
  logdebug1("wilder=%d\n", wilder);
}

// Compared in this order; the first row that matches wins.
constexpr auto SWITCHES = std::to_array<switchdef>({
    act("-d", raisedebuglevel),
    setflag("--autorun", &autorun, 1),
    setflag("--continue", &continuegame, 1),
    setflag("--2pteams", &twopteams, 1),
    setflag("--fastexit", &nofastexit, 0),
    setflag("--nofastexit", &nofastexit, 1),
    act("-v", printversion),
    act("--version", printversion),
    setvalue("-u", &windowmode, 1),
    setvalue("--fullscreen", &windowmode, 1),
    setvalue("-w", &windowmode, 0),
    setvalue("--window", &windowmode, 0),
    setvalue("-f", &fadeeffects, 0),
    setvalue("--nofade", &fadeeffects, 0),
    setflag("--noedgescroll", &noedgescroll, 1),
    setflag("--clicksound", &clicksound, 1),
    setvalue("--graphs", &scoregraphs, 1),
    setvalue("--nographs", &scoregraphs, 0),
    setvalue("--tips", &showtips, 1),
    setvalue("--notips", &showtips, 0),
    setflag("--nocitynames", &nocitynames, 1),
    setvalue("--nosound", &sounddevice, 0),
    setvalue("-s", &sounddevice, 0),
    setvalue("--defsound", &sounddevice, 1),
    setvalue("--arts", &sounddevice, 2),
    setvalue("--oss", &sounddevice, 3),
    setvalue("--pulseaudio", &sounddevice, 4),
    setvalue("--jack", &sounddevice, 5),
    setvalue("--alsa", &sounddevice, 6),
    setvalue("--directsound", &sounddevice, 4),
    setvalue("--waveout", &sounddevice, 5),
    setvalue("--portaudio", &sounddevice, 8),
    setvalue("--sdlsound", &sounddevice, 9),
    setflag("--times", &timingon, 1),
    setflag("--subsoc", &subsoc, 1),
    setflag("-b", &battlereports, 1),
    setflag("--battlereports", &battlereports, 1),
    setvalue("--clusterstart", &clusterstart, 1),
    setvalue("--noclusterstart", &clusterstart, 0),
    setvalue("--westeast", &clusterstart, 2),
    setvalue("--westeaststart", &clusterstart, 2),
    setflag("--commoncause", &commoncause, 1),
    text("--ipadr=", serveradr, SERVERADR_SIZE),
    number("--port=", &port),
    number("--disp=", &displaynumber),
    setflag("-S", &servermode, 1),
    setflag("--server", &servermode, 1),
    setflag("-c", &clientmode, 1),
    setflag("--client", &clientmode, 1),
    setvalue("--padmode", &padmode, 1),
    setvalue("--nopadmode", &padmode, 0),
    setflag("--nothread", &nothread, 1),
    setflag("--noturnsound", &noturnsound, 1),
    setvalue("--warning", &endturnwarning, 1),
    setflag("--nonametags", &nonametags, 1),
    setflag("--nogamepad", &nogamepad, 1),
    act("--missingdescr", missingdescr),
    act("--textonly", settextonly),
    act("-t", settextonly),
    number("--maxtexsize=", &maxtexsize),
    number("--quality=", &gfxquality, INT32_MIN, INT32_MAX, "Quality set to %d\n"),
    act("--textsize=", settextsize),
    number("--benchmarktime=", &benchmarktime, INT32_MIN, INT32_MAX, "Benchmarktime set to %d\n"),
    setflag("--dumpmouse", &dumpmouse, 1),
    setflag("--dumpfights", &dumpfights, 1),
    setflag("--batmapeditor", &batmapeditormode, 1),
    setflag("-n", &newgameflag, 1),
    setflag("--newgame", &newgameflag, 1),
    act("--loadmap=", setloadmap),
    setvalue("--autosave", &autosave, 1),
    setvalue("--noautosave", &autosave, 0),
    act("--gamelog=", setgamelog),
    number("--society=", &cmdsociety),
    act("--deadzone=", setdeadzone),
    number("--mapw=", &randommapw, 20, 100),
    number("--maph=", &randommaph, 20, 100),
    act("--winres=", setwinres),
    act("--res=", setres),
    setflag("--mapeditor", &mapeditormode, 1),
    accepted("-r"),
    accepted("--randommap"),
    setvalue("--showindeps", &showindeps, 1),
    setvalue("--noshowindeps", &showindeps, 0),
    setvalue("--showspecind", &showspecind, 1),
    setvalue("--noshowspecind", &showspecind, 0),
    setflag("--rename", &renamecoms, 1),
    setflag("--noevents", &noevents, 1),
    setvalue("--showallies", &showallies, 1),
    setvalue("--noshowallies", &showallies, 0),
    setvalue("--showstupids", &showstupids, 1),
    setvalue("--noshowstupids", &showstupids, 0),
    setflag("--steam", &nosteam, 0),
    setflag("--nosteam", &nosteam, 1),
    accepted("--dumpslow"),
    act("--dumpstrings", setdumpstrings),
    setflag("--nomods", &nomods, 1),
    number("--filtering=", &texfiltering, 0, 3),
    setflag("--benchmark", &benchmarkmode, 1),
    setflag("--turnintoai", &noturnintoai, 0),
    setflag("--noturnintoai", &noturnintoai, 1),
    act("--loadmod=", addloadmod),
    number("--northpart=", &cmdnorthpart, 0, 100),
    number("--southpart=", &cmdsouthpart, 0, 100),
    act("--maxfps=", setmaxfps),
    number("--tokenstats=", &tokenstats),
    number("--multisample=", &multisample, 0, 16),
    number("--opacity=", &guiopacity, 0, 100),
    number("--musicvol=", &musicvol, 0, 100),
    setvalue("-m", &musicvol, 0),
    number("--fxvol=", &fxvol, 0, 100),
    number("--randpitch=", &randpitch, 0, 100),
    number("--movedelay=", &movedelay, 0, 10000),
    number("--aidelay=", &aidelay, 0, 10000),
    // The usage line says 1-7: speeds from 7 up replay alike.
    number("--defbatspeed=", &defbatspeed, 1, 10),
    setflag("--noglext", &noglext, 1),
    setvalue("--noglfinish", &glfinish, 0),
    setvalue("--glfinish", &glfinish, 1),
    setflag("--nochecks", &nochecks, 1),
    setflag("--lobbyserver", &lobbyservermode, 1),
    setflag("--lobbyclient", &lobbyclientmode, 1),
    setflag("--seclobby", &seclobby, 1),
    setflag("--lobbygame", &lobbygame, 1),
    setflag("--unique", &uniqueclasses, 1),
    text("--lgmsg=", lgmsg, LGMSG_SIZE),
    text("--lgpwd=", lgpwd, LGPWD_SIZE),
    act("--wilder", setwilder),
    act("--asciiclasses", setasciiclasses),
    act("--help", printhelp),
    act("-h", printhelp),
    act("-?", printhelp),
});

// The argument of a switch that matches the row, or null when it does not.
const char *matchswitch(const switchdef &def, const char *sw) {
  // Names in the table must not be empty, because the next line looks at the last character.
  const size_t len = strlen(def.name);
  // "--port=70" matches "--port=" and yields "70". "--port" without the '=' does not match and
  // ends up as an unknown switch.
  if (def.name[len - 1] == '=') return strncmp(sw, def.name, len) == 0 ? sw + len : nullptr;
  // On a match this points at the end byte of sw: an empty argument, but not null, which is how
  // the caller tells a match from a miss.
  return strcmp(sw, def.name) == 0 ? sw + len : nullptr;
}

// arg points into the caller's switch text, which for single letters is a short-lived local array,
// so whatever is to be kept has to be copied.
void applyswitch(const switchdef &def, const char *arg) {
  switch (def.kind) {
    case switchkind::flag:
      *def.flag = static_cast<uint8_t>(def.set);
      break;
    case switchkind::value:
      *def.value = def.set;
      break;
    // A value outside the row's range is moved to the nearest limit without a warning: --mapw=500
    // stores 100. An unreadable one is warned about, read as 0 and then limited too, so it stores
    // 20 there.
    case switchkind::number:
      *def.value = std::clamp(readnumber(arg), def.lo, def.hi);
      // Logs the setting and not the argument, so the limited number is shown.
      if (def.logfmt) logdebug1(def.logfmt, *def.value);
      break;
    case switchkind::text:
      snprintf(def.text, static_cast<size_t>(def.textsize), "%s", arg);
      break;
    case switchkind::action:
      def.action(arg);
      break;
    case switchkind::accepted:
      break;
  }
}

// The saved game named on the command line: trimmed, and looked for in the
// saved-games folder unless it opens as it stands.
void setloadgame(const char *arg) {
  // strchr also finds the end byte of its list, so the loop has to test *start first; otherwise it
  // would run past the end of a blank argument.
  const char *start = arg;
  while (*start && strchr(" \t\n\r", *start)) start++;
  // Measured after the leading blanks are skipped. The loop below lowers it past the trailing
  // ones, and its test for 0 keeps it from looking before the start.
  int len = static_cast<int>(strlen(start));
  while (len > 0 && strchr(" \t\n\r", start[len - 1])) len--;
  // A blank argument names nothing; it does not replace an earlier name.
  if (len == 0) return;
  char name[PATH_SIZE];
  // Copies only len characters, which drops the trailing blanks without changing the command line
  // itself.
  snprintf(name, sizeof name, "%.*s", len, start);
  // With lobbygame set the name is taken as typed, whether or not such a file exists. The setting
  // is read at this moment, so --lobbygame counts only when it stands before the name.
  if (fileexists(name) || lobbygame)
    snprintf(loadgamename, PATH_SIZE, "%s", name);
  else
    snprintf(loadgamename, PATH_SIZE, "%s/%s", filepath_savegames, name);
  logdebug1("loadgame '%s' -> '%s'\n", arg, loadgamename);
}

}  // namespace

void parseswitch(const char *sw) {
  for (const switchdef &def : SWITCHES) {
    const char *arg = matchswitch(def, sw);
    // Tests for null only: an empty argument is still a match.
    if (arg) {
      // Set before the row is applied, because readnumber and readsize name the switch in their
      // warnings. It is the name in the table, such as "--port=", and so outlives the switch text.
      applying = def.name;
      applyswitch(def, arg);
      return;
    }
  }
  printf("unknown switch: %s\n", sw);
  fflush(stdout);
  // The exit routine knows only code 0 and abort; this way out must still
  // remove the private temporary folder, which exists by now.
  cleanuptemp();
  exit(1);
}

void parsecommandline(int argc, char **argv) {
  // Starts at 0, so argv must hold the arguments alone. A program name in front would be taken for
  // a saved game.
  for (int i = 0; i < argc; i++) {
    const char *a = argv[i];
    // Tested before the single dash, which would match these too and split them into letters.
    if (strncmp(a, "--", 2) == 0) {
      parseswitch(a);
    } else if (a[0] == '-') {
      // Letters can be joined: "-dSn" is applied as -d, -S and -n in that order. A lone "-" has no
      // letters and does nothing.
      for (const char *c = a + 1; *c; c++) {
        const char sw[3] = {'-', *c, 0};
        parseswitch(sw);
      }
    } else {
      // When several names are given, the last one that is not blank is used.
      setloadgame(a);
    }
  }
}

// Looks at the global gamelogname, so setgamelog has to store the name before calling this. Only
// whole names count: "data" is refused, "data.txt" is not.
int illegalgamelogname() {
  for (const char *name : ILLEGALGAMELOGNAMES)
    if (strcmp(gamelogname, name) == 0) return 1;
  return 0;
}

void printusage() {
  // Reverses the scaling of setdeadzone. The 32000, a little under half of 65535, makes up for the
  // fraction lost there: 15 percent is stored as 9830, and 983000 / 65535 alone would give 14,
  // while 1015000 / 65535 gives 15.
  const int deadzonepercent = static_cast<int>((static_cast<uint32_t>(deadzone) * 100u + 32000u) / 65535u);
  // The whole text is one format string: a percent sign in it must be doubled, as in the --opacity
  // line, and its two %d take the dead zone first and the pitch spread second. Both show the
  // values at the time of the call, so switches applied earlier are reflected.
  printf(
      "Kelvaran 5\n"
      "usage: vrk5 [option(s)] [savedgame]\n"
      "options:\n"
      "-v  --version        Print version info and exit\n"
      "-d                   Increase debug level\n"
      "    --noedgescroll   Don't scroll map when mouse is at the edge of the screen\n"
      "    --nofastexit     Ask for confirmation on quit.\n"
      "    --autosave       Save game every turn\n"
      "    --gamelog=NAME   Create a game log of current standings with this file name\n"
      "    --movedelay=X    The time in ms to animate each human move (0=instant)\n"
      "    --aidelay=X      The time in ms to show each AI move. (0=don't show)\n"
      "    --defbatspeed=X  Default replay speed of battles (1-7, 3=default)\n"
      "    --showindeps     Show when the independents move\n"
      "    --noshowindeps   Don't show when the independents move\n"
      "    --showspecind    Show when special important independents move\n"
      "    --noshowspecind  Don't show when special important independents move\n"
      "    --showallies     Show when allied computer players move\n"
      "    --noshowallies   Don't show when allied computer players move\n"
      "    --showstupids    Show when friendly stupid commanders move\n"
      "    --noshowstupids  Don't show when friendly stupid units move\n"
      "    --rename         Allow renaming of commanders\n"
      "    --graphs         Allow viewing of score graphs during the game\n"
      "    --padmode        Run game with a touchscreen friendly interface\n"
      "    --notips         Don't show any tip of the turn\n"
      "    --tokenstats=X   How many details to show on tokens in fight 0-3 (def 3)\n"
      "    --warning        Warn when ending turn with AP left\n"
      "    --nonametags     Don't draw names on commander token during setup\n"
      "    --dumpstrings    Write untranslated strings to transtrings.txt\n"
      "    --nogamepad      Disable gamepad/joystick inputs\n"
      "    --deadzone=X     Deadzone for gamepad/joystick in percent (def %d)\n"
      "******* Graphics Options *******\n"
      "-u  --fullscreen     Fullscreen mode\n"
      "    --res=X*Y        Fullscreen resolution\n"
      "-w  --window         Windowed mode\n"
      "    --winres=X*Y     Size of window in pixels\n"
      "-f  --nofade         Don't use fade effects\n"
      "-t  --textonly       Run in text only mode (only for servers)\n"
      "    --maxfps=NBR     Maximum frames per second (default 60)\n"
      "    --opacity=NBR    Alpha in %% for GUI windows (default 85)\n"
      "    --maxtexsize=X   Limit maximum texture size (maximum width, e.g. 512)\n"
      "    --quality=X      Set graphics quality 9-12 (default 12)\n"
      "    --textsize=X     Text size in percent of normal (default 100)\n"
      "    --noglext        Don't use any OpenGL extensions\n"
      "    --noglfinish     Don't flush the graphics pipeline each frame\n"
      "    --glfinish       Flush the graphics pipeline each frame\n"
      "    --disp=NBR       Use this display device (-1=def., 0=first, 1=second...)\n"
      "    --multisample=X  Use multisample antialiasing 0-16 samples (default 0)\n"
      "    --filtering=X    Quality of OpenGL filtering 0-3 (default 3)\n"
      "******* Sound Options *******\n"
      "-s  --nosound        Disable all sound\n"
      "    --musicvol=NBR   Volume for music 0-100 (default 100)\n"
      "-m                   Music volume 0\n"
      "    --fxvol=NBR      Volume for sound effects 0-100 (default 90)\n"
      "    --clicksound     Enable click sound\n"
      "    --randpitch=NBR  Pitch randomness for sound effects (default %d)\n"
      "    --defsound       Use default sound device\n"
      "    --portaudio      Use this sound device\n"
      "    --sdlsound       Use this sound device\n"
      "******* Network Options *******\n"
      "-S  --server         Start game server\n"
      "-c  --client         Connect to game server at startup\n"
      "    --port=NBR       Use this port number\n"
      "    --ipadr=ADR      Connect to this ip-adr\n"
      "    --noturnintoai   Don't allow disconnected players to be turned into AI\n"
      "    --noturnsound    No sound effect when a new turn is available\n"
      "    --lobbyclient    Enter game lobby\n"
      "    --seclobby       Use the secondary lobby server instead\n"
      "******* New Game Options *******\n"
      "-n  --newgame        Start new game\n"
      "    --loadmap=FILE   Load this map for new game\n"
      "-r  --randommap      Use random map for new game\n"
      "    --mapw=NBR       Width in squares for random maps (default 50, max 100)\n"
      "    --maph=NBR       Height in squares for random maps (default 36, max 100)\n"
      "    --society=NBR    Society for new games (0-6, 0=random, 1=dark ages, ...)\n"
      "    --northpart=NBR  Percent of map for arctic terrain (default 25)\n"
      "    --southpart=NBR  Percent of map for southern terrain (default 35)\n"
      "-b  --battlereports  Don't show battles when they occur, create reports instead\n"
      "    --clusterstart   Enable clustered start for allied players\n"
      "    --noclusterstart Random start positions for all\n"
      "    --westeaststart  Each team in one cardinal direction\n"
      "    --commoncause    Only lose if no team member has a citadel or commander\n"
      "    --nocitynames    Do not create names for cities and forests\n"
      "    --wilder         Increases the strength of independents considerably\n"
      "    --subsoc         Enable non random choice of sub society\n"
      "    --mapeditor      Start the map editor\n"
      "    --nomods         Do not enable any mods\n"
      "    --loadmod=NAME   Enable this mod, e.g. --loadmod=testmod.v3m\n"
      "    --unique         Unique classes for all random players\n",
      deadzonepercent, randpitch);
  // Pushes the text out before returning, since printhelp ends the program right after.
  fflush(stdout);
}
