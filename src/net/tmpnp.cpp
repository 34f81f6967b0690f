#include "net/tmpnp.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include <unistd.h>

#include "magic/enchflags.h"
#include "net/records.h"
#include "runtime/dirs.h"
#include "runtime/fileutil.h"
#include "runtime/log.h"
#include "units/montab.h"
#include "units/unitstore.h"
#include "world/squareunits.h"

namespace {

char path[FILEPATH_SIZE];
// A save not yet read back: its bytes stay in the writer, whether the file
// took them or not.
bool pending = false;

bool kept(const uint8_t *keep, int32_t unr) { return keep != nullptr && unr >= 0 && unr < MAXUNITS && keep[unr]; }

// The file is written and read back around every battle: its buffers are
// kept from one battle to the next rather than made again each time.
recwriter parking;
std::vector<uint8_t> readback;

// Reads the whole file in one piece into the front of out, its length in
// length; false when it cannot be opened.
bool readwhole(const char *name, std::vector<uint8_t> &out, size_t &length) {
  FILE *f = openplainfile(name, "rb");
  if (f == nullptr) return false;
  length = 0;
  long size = -1;
  if (fseek(f, 0, SEEK_END) == 0) size = ftell(f);
  rewind(f);
  if (size > 0) {
    if (out.size() < static_cast<size_t>(size)) out.resize(static_cast<size_t>(size));
    length = fread(out.data(), 1, static_cast<size_t>(size), f);
  }
  fclose(f);
  return true;
}

// The living units a battle made in slots whose parked records come back,
// held while those records return.
std::vector<unit> madeinbattle;

// Gives a unit the battle made a slot of its own, its record as it was.
void rehouse(const unit &made) {
  const char *name = made.mnr >= 0 && made.mnr < MAXMONSTERS ? montab[made.mnr].name : "";
  const int32_t n = allocunit(made.owner);
  if (n < 0) {
    logwarning("*** no unit slot is left for %s after the battle\n", name);
    return;
  }
  // The indexes follow the lists they hold a slot in, not its record, so
  // the record is written whole and then told to them.
  unittab[n] = made;
  setunitfol(n, made.fol);
  setunitmnr(n, made.mnr);
  sqindexunit(n);
  logdebug1("  %s made in the battle moves to unit %d\n", name, n);
}

}  // namespace

const char *tmpnppath() {
  snprintf(path, sizeof path, "%s/tmp_np", filepath_temp);
  return path;
}

int savetmpnp(const uint8_t *keep) {
  recwriter &w = parking;
  w.data.clear();
  w.data.reserve(static_cast<size_t>(unitlast + 2) * (UNITRECORDBYTES + 4) + 4096);
  w.i32(TMPNPSTART);
  for (int32_t u = 0; u <= unitlast; u++) {
    if (kept(keep, u)) continue;
    w.i32(u);
    putunit(u, w);
  }
  w.i32(LISTEND);
  for (int32_t c = 0; c <= comlast; c++) {
    if (kept(keep, comtab[c].unr)) continue;
    w.i32(c);
    putcom(c, w);
  }
  w.i32(LISTEND);
  putactiveench(w);
  w.i32(TMPNPEND);

  // The file is written again around every battle at much the same length.
  // Written over in place and cut to its new length, it keeps its blocks
  // instead of giving them back and taking new ones, and a file system that
  // flushes a file emptied and written anew as it is closed leaves it be.
  const char *name = tmpnppath();
  FILE *f = openplainfile(name, "r+b");
  if (f == nullptr) f = openplainfile(name, "wb");
  bool ok = f != nullptr;
  if (ok) ok = fwrite(w.data.data(), 1, w.data.size(), f) == w.data.size();
  if (ok) ok = fflush(f) == 0 && ftruncate(fileno(f), static_cast<off_t>(w.data.size())) == 0;
  if (f != nullptr && fclose(f) != 0) ok = false;
  pending = true;
  if (ok) return 1;
  logwarning("***** Warning: could not write '%s', keeping the parked records in memory\n", name);
  return 0;
}

// Empties the records of the slots up to last that the keep marks do not
// keep, then the commander slots, as emptyparked does.
static void emptyslots(const uint8_t *keep, int32_t last) {
  // Most of the table is empty already: a record that reads as an emptied
  // one byte for byte is passed over (its follower link is none, so the
  // follower lists do not hold it either). The emptied record is taken from
  // the first slot emptied here.
  static unit emptied;
  static bool emptiedknown = false;
  // After an emptying of the whole table every slot above unitlast and the
  // kept records holds an emptied record, and stays so: nothing writes a
  // slot above unitlast, and only the emptyings lower it. So the next whole
  // emptying stops at unitlast, unless unitlast stands below where the last
  // one left it or the table's last slot is no longer an emptied record (a
  // new game has rewritten the table): the table is then gone through
  // whole again.
  static int32_t emptiedabove = MAXUNITS;  // the slots above it are emptied
  const int32_t lastbefore = unitlast;
  int32_t top = last;
  if (last == MAXUNITS - 1 && emptiedknown && lastbefore >= emptiedabove &&
      memcmp(&unittab[MAXUNITS - 1], &emptied, sizeof emptied) == 0)
    top = lastbefore;
  int32_t highestkept = -1;
  for (int32_t u = 0; u <= top; u++) {
    if (kept(keep, u)) {
      highestkept = u;
      continue;
    }
    if (emptiedknown && memcmp(&unittab[u], &emptied, sizeof emptied) == 0) {
      // Still a free slot, which the slot search must know of as it knows of
      // the slots emptied now.
      markreleased(u);
      continue;
    }
    freeunitrecord(u);
    if (!emptiedknown) {
      memcpy(&emptied, &unittab[u], sizeof emptied);
      emptiedknown = true;
    }
  }
  while (unitlast >= 0 && unittab[unitlast].hp <= 0) unitlast--;
  // An emptying up to the old unitlast leaves the slots above it as they
  // were; one that stops short of it may leave written slots above the
  // lowered unitlast.
  if (last == MAXUNITS - 1)
    emptiedabove = std::max(unitlast, highestkept);
  else if (last < lastbefore || lastbefore < emptiedabove)
    emptiedabove = MAXUNITS;
  for (int32_t c = 0; c < MAXCOMS; c++) {
    com &cm = comtab[c];
    if (kept(keep, cm.unr)) continue;
    setcomunit(c, -1);
    cm.comid = 0;
    cm.reservedfor = -1;
  }
  while (comlast >= 0 && comtab[comlast].unr < 0) comlast--;
}

void emptyparked(const uint8_t *keep) { emptyslots(keep, MAXUNITS - 1); }

void emptyparkedto(int32_t last) { emptyslots(nullptr, std::clamp(last, -1, MAXUNITS - 1)); }

void loadtmpnp() {
  // The records of the last save come back from the bytes it wrote; the
  // file is read only when no save is waiting for them.
  recreader r{parking.data.data(), parking.data.size()};
  if (!pending) {
    size_t length = 0;
    if (!readwhole(tmpnppath(), readback, length)) fatalexit("failed to open tmp_np file");
    r = recreader{readback.data(), length};
  }
  if (r.i32() != TMPNPSTART) fatalexit("bad 777");
  filever = RECORDVERSION;
  for (int32_t u = r.listnumber(); u >= 0; u = r.listnumber()) {
    // No participant sits in a parked slot, so a living record there is one
    // the battle made in a slot it found free.
    if (u <= unitlast && unittab[u].hp > 0) madeinbattle.push_back(unittab[u]);
    const int code = getunit(u, r);
    if (code == REC_BADNUMBER) fatalexit("gu, bad unr");
    if (code == REC_BADOWNER) fatalexitf("getunit, bad owner %d", unittab[u].owner);
    // The slot search must find released slots again.
    if (unittab[u].xp == -1 && unittab[u].hp <= 0) markreleased(u);
  }
  for (int32_t c = r.listnumber(); c >= 0; c = r.listnumber()) {
    const int code = getcom(c, r);
    if (code == REC_BADNUMBER) fatalexit("gc, bad cnr");
    if (code == REC_BADUNIT) fatalexit("getcom: bad com unr");
  }
  const int code = getactiveench(r);
  if (code == REC_BADCASTER) fatalexit("gae: bad caster");
  if (code == REC_BADOWNER) fatalexit("gae: bad owner");
  updateenchflags();
  if (r.i32() != TMPNPEND) fatalexit("bad 778");
  pending = false;
  for (const unit &made : madeinbattle) rehouse(made);
  madeinbattle.clear();
}
