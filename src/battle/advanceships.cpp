#include "battle/advanceships.h"

#include "battle/batmove.h"
#include "battle/batpath.h"
#include "battle/battlefield.h"
#include "battle/battlestate.h"
#include "battle/hit.h"
#include "runtime/log.h"
#include "units/ability.h"
#include "units/movetype.h"
#include "units/unitstore.h"

namespace {

bool isshippart(int32_t t) {
  return t >= 0 && t < MAXUNITS && unitability(t, FX_SHIPPART, FXSUM, nullptr, 0, nullptr) > 0;
}

bool columnhasship(int32_t col) {
  for (int32_t r = 0; r < BATROWS; r++) {
    const batsquare *s = batcell(col, r);
    if (s && isshippart(s->terr)) return true;
  }
  return false;
}

// The unit anchored at (col, row) would find room one column over: every
// cell of its footprint there holds no other unit.
bool roomahead(int32_t u, int32_t col, int32_t row) {
  const int32_t w = unitwidth(u), h = unitheight(u);
  if (col < 0 || col + w > batwidth || row + h > BATROWS) return false;
  for (int32_t c = col; c < col + w; c++)
    for (int32_t r = row; r < row + h; r++) {
      const int32_t v = getbatunit(c, r);
      if (v >= 0 && v != u) return false;
    }
  return true;
}

// Every ship part of the column sails one column in dir, wrecking the
// terrain piece it sails onto; the unit on its deck comes along when it has
// room there.
void sailcolumn(int32_t col, int32_t dir) {
  const int32_t slide = -dir * SLIDEOFFSET;
  for (int32_t r = 0; r < BATROWS; r++) {
    batsquare *from = batcell(col, r);
    batsquare *to = batcell(col + dir, r);
    if (!from || !to || !isshippart(from->terr)) continue;
    const int32_t part = from->terr;
    if (to->terr >= 0) hit(to->terr, SHIPWRECK);
    to->terr = part;
    to->anim[BATANIM_TERRX] = static_cast<int16_t>(slide);
    from->terr = -1;
    from->anim[BATANIM_TERRX] = 0;
    batgroundchanged();

    const int32_t u = from->unit;
    if (u < 0 || !roomahead(u, col + dir, r)) continue;
    setbatunit(from, -1);
    from->anim[0] = from->anim[1] = 0;
    setbatunit(to, u);
    to->anim[0] = static_cast<int16_t>(slide);
  }
}

bool rowhasship(int32_t row) {
  for (int32_t c = 0; c < batwidth; c++) {
    const batsquare *s = batcell(c, row);
    if (s && isshippart(s->terr)) return true;
  }
  return false;
}

// Every ship part of row `row + dir` moves into row `row`, wrecking the
// terrain piece it moves onto; the unit on its deck comes along when it has
// room there.
void closerow(int32_t row, int32_t dir) {
  for (int32_t c = 0; c < batwidth; c++) {
    batsquare *from = batcell(c, row + dir);
    batsquare *to = batcell(c, row);
    if (!from || !to || !isshippart(from->terr)) continue;
    const int32_t part = from->terr;
    if (to->terr >= 0) hit(to->terr, SHIPWRECK);
    to->terr = part;
    from->terr = -1;
    batgroundchanged();
    const int32_t u = from->unit;
    if (u < 0 || !roomahead(u, c, row)) continue;
    setbatunit(from, -1);
    setbatunit(to, u);
  }
}

// After the advance the fleets close ranks toward the middle rows: an empty
// row of the lower half takes the parts of the row below it, then an empty
// row of the upper half those of the row above it.
void gatherships() {
  logdebug1("gatherships\n");
  for (int32_t y = GATHERMIDROW; y <= GATHERLOWROW && y + 1 < BATROWS; y++) {
    if (rowhasship(y) || !rowhasship(y + 1)) continue;
    logdebug1("gatherships downwards to y=%d\n", y);
    closerow(y, 1);
  }
  for (int32_t y = GATHERMIDROW; y >= GATHERTOPROW && y - 1 >= 0; y--) {
    if (rowhasship(y) || !rowhasship(y - 1)) continue;
    logdebug1("gatherships upwards to y=%d\n", y);
    closerow(y, -1);
  }
}

}  // namespace

void advanceships() {
  const int32_t a = batattships, d = batdefships;
  const int32_t advtime = a == 0 || d == 0 ? BOATADVANCETIMEALONE : BOATADVANCETIME;
  logdebug1("boatstats: %d %d, warturn %d, boatadvtime %d\n", a, d, batround, advtime);
  if ((batround & 1) == 0) return;
  if (batround >= advtime) {
    if (batround <= advtime + SHIPGATHERROUNDS) gatherships();
    return;
  }

  // The attackers sail from the low columns toward the middle, the foremost
  // part first so that each one sails into a cleared column.
  const int32_t attcol = batwidth / 2 - 1 + (d == 0 ? BOATMEETGAP : 0);
  const bool attmet = columnhasship(attcol);
  if (!attmet)
    for (int32_t c = attcol; c >= 0; c--) sailcolumn(c, 1);
  logdebug1("advanceships: attackers %d/%d, x%d, dx%d\n", a, d, attcol, attmet ? 0 : 1);

  // The defenders sail likewise from the high columns.
  const int32_t defcol = batwidth / 2 - (a == 0 ? BOATMEETGAP : 0);
  logdebug1("advanceships: defenders %d/%d, x%d, dx%d\n", a, d, defcol, -1);
  if (columnhasship(defcol)) return;
  for (int32_t c = defcol + 1; c < batwidth; c++) sailcolumn(c, -1);
}
