/*
 * Puts the global unit, commander, item and template tables into a known state before each test,
 * and fills single rows for it. The first SetUp loads the unit sprite file and copies the
 * compiled-in tables; later ones restore templates from those copies, then empty the stores and
 * the item table. Template helpers share the loaded sprite file and a list of added picture sizes,
 * so both must be set up before a helper runs. walkedability stands apart: it computes an ability
 * value slowly, for comparison.
 */
#include "support/unitfixture.h"

#include "content/mods.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "battle/weapon.h"
#include "classes/classdata.h"
#include "classes/players.h"
#include "runtime/fileutil.h"
#include "runtime/mem.h"
#include "runtime/rng.h"
#include "support/worldfixture.h"
#include "units/ability.h"
#include "units/followers.h"
#include "units/fx.h"
#include "units/items.h"
#include "units/spritefile.h"
#include "units/unitflags.h"
#include "units/unitstore.h"
#include "world/occupancy.h"
#include "world/terrain.h"

// Test templates live in rows the compiled-in table leaves free; their
// pictures follow the pictures of the unit sprite file.
static std::vector<uint8_t> unitfile;
// The picture count of the unit sprite file, and so the first sprite number free for a test's
// template.
static int32_t firstextrasprite;
// Entry n is the size of sprite firstextrasprite + n; SetUp empties the list for each test.
static std::vector<std::pair<int32_t, int32_t>> extrasizes;
static std::vector<int32_t> compiledsprites;
static std::vector<itemdef> compileditems;

// Start-up's order: labels resolved, then the pristine copies taken.
static void startuponce() {
  static bool done = false;
  if (done) return;
  void *file = myloadmalloc(VRK5_TEST_DATA_DIR "/monster.trs");
  unitfile.assign(static_cast<uint8_t *>(file), static_cast<uint8_t *>(file) + loadedlen);
  myfree(file);
  resolvespritelabels(unitfile.data(), static_cast<int64_t>(unitfile.size()));
  // The count is stored high byte first: bytes 1 and 44 give 300.
  firstextrasprite = (unitfile[4] << 8) | unitfile[5];
  takepristinecopies();
  compiledsprites.assign(monsprorig, monsprorig + MAXMONSTERS);
  // Has to be copied before SetUp clears itemtab; usecompileditems restores from it.
  compileditems.assign(itemtab, itemtab + MAXITEMS);
  done = true;
}

void usecompiledtemplates() {
  startuponce();
  resetmods();
  std::copy(compiledsprites.begin(), compiledsprites.end(), monsprorig);
  monlast = monendrow("test") - 1;
  // Passing the unchanged file again drops the pictures that plaintemplate appended.
  setunitspritesizes(unitfile.data(), static_cast<int64_t>(unitfile.size()));
}

void unitworld::SetUp() {
  usecompiledtemplates();
  extrasizes.clear();
  makeworld({{40, 30, TERR_PLAIN}, {20, 20, TERR_PLAIN}, {40, 30, TERR_PLAIN}});
  memset(unittab, 0, sizeof unittab);
  memset(comtab, 0, sizeof comtab);
  unitlast = comlast = -1;
  resetfollowercount(-1);
  // An end record in row 0 with itemlast at -1 makes an empty item table.
  memset(itemtab, 0, sizeof itemtab);
  snprintf(itemtab[0].name, ITEMNAME_SIZE, "end");
  itemtab[0].spr = ITEMEND_SPR;
  itemlast = -1;
  for (player &p : playertab) memset(p.blessfx, 0, sizeof p.blessfx);
  // A fixed seed gives each test the same run of random numbers.
  seedrnd(12345);
}

void unitworld::TearDown() { resetmods(); }

int32_t tmpl(const char *name) {
  const int32_t m = mn2n(name, 0);
  EXPECT_GE(m, 0) << name;
  return m;
}

// Overwrites the whole row but leaves itemlast alone. The pairs must fit the row's fx array.
int32_t makeitem(int32_t n, std::initializer_list<fxpair> fx, uint64_t spec, uint64_t aff, uint64_t bonus,
                 uint64_t move) {
  itemdef &i = itemtab[n];
  memset(&i, 0, sizeof i);
  snprintf(i.name, ITEMNAME_SIZE, "test item %d", n);
  i.spec = spec;
  i.aff = aff;
  i.bonus = bonus;
  i.move = move;
  int k = 0;
  for (const fxpair &p : fx) i.fx[k++] = p;
  return n;
}

// Takes the first pair whose id is 0. An id given twice gets two pairs, and a full list stays
// unchanged.
void bless(int32_t player, int32_t id, int32_t value) {
  for (auto &pair : playertab[player].blessfx)
    if (pair[0] == 0) {
      pair[0] = id;
      pair[1] = value;
      return;
    }
}

static void put16(std::vector<uint8_t> &b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v >> 8));
  b.push_back(static_cast<uint8_t>(v));
}

std::vector<uint8_t> spritefilebytes(std::initializer_list<std::pair<int32_t, int32_t>> sizes,
                                     std::initializer_list<int32_t> labels, int32_t version) {
  std::vector<uint8_t> b = {'T', 'C', 'S', 0};
  put16(b, static_cast<uint32_t>(sizes.size()));
  put16(b, static_cast<uint32_t>(version));
  put16(b, 0);
  put16(b, 0);
  for (const auto &s : sizes) {
    // Width and height take one byte each, so sizes go up to 255.
    const uint8_t e[12] = {static_cast<uint8_t>(s.first), static_cast<uint8_t>(s.second), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    b.insert(b.end(), e, e + 12);
  }
  int n = 1;
  for (int32_t v : labels) {
    // A label is its 32-bit value, high half first, then its name with the closing zero: 70000 is
    // written as 0x0001, 0x1170.
    put16(b, static_cast<uint32_t>(v) >> 16);
    put16(b, static_cast<uint32_t>(v) & 0xffff);
    char name[16];
    snprintf(name, sizeof name, "label%d", n++);
    b.insert(b.end(), name, name + strlen(name) + 1);
  }
  put16(b, 0x8000);
  put16(b, 0);
  return b;
}

void plaintemplate(int32_t m, const char *name, int32_t spritew, int32_t spriteh) {
  monster &t = montab[m];
  memset(&t, 0, sizeof t);
  snprintf(t.name, MONNAME_SIZE, "%s", name);
  t.hp = 10;
  t.str = 10;
  t.mor = 10;
  t.mr = 5;
  // A picture of its own, appended after the unit sprite file's pictures.
  extrasizes.push_back({spritew, spriteh});
  // With 300 pictures in the file, a test's first template gets sprite 300 and its second 301, and
  // the count written below becomes 302.
  t.spr = firstextrasprite + static_cast<int32_t>(extrasizes.size()) - 1;
  // Keeps the 12-byte header and the original size entries and cuts off what follows, so that the
  // added entries continue the same table.
  std::vector<uint8_t> file(unitfile.begin(), unitfile.begin() + 12 + 12 * firstextrasprite);
  for (const auto &s : extrasizes) {
    const uint8_t e[12] = {static_cast<uint8_t>(s.first), static_cast<uint8_t>(s.second), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    file.insert(file.end(), e, e + 12);
  }
  const uint32_t count = static_cast<uint32_t>(firstextrasprite + extrasizes.size());
  file[4] = static_cast<uint8_t>(count >> 8);
  file[5] = static_cast<uint8_t>(count);
  setunitspritesizes(file.data(), static_cast<int64_t>(file.size()));
}

int32_t putunit(int32_t x, int32_t y, int32_t p, int32_t mnr, int32_t follow) {
  // newunit takes the commander before the template, the reverse of this helper's order.
  const int32_t u = newunit(x, y, p, follow, mnr);
  EXPECT_GE(u, 0);
  updatesqarmy(x, y);
  return u;
}

int32_t putcom(int32_t x, int32_t y, int32_t p, int32_t mnr) {
  const int32_t c = newcom(x, y, p, mnr);
  EXPECT_GE(c, 0);
  updatesqarmy(x, y);
  return c;
}

void usecompileditems() {
  std::copy(compileditems.begin(), compileditems.end(), itemtab);
  countitems();
}

void fixtureclass(int32_t cl, const char *name, std::initializer_list<std::pair<int32_t, int32_t>> fx) {
  classdef &c = classtab[cl];
  memset(&c, 0, sizeof c);
  snprintf(c.name, CLASSNAME_SIZE, "%s", name);
  c.startterr[0] = -1;
  int k = 0;
  for (const auto &[key, value] : fx) {
    c.fx[k][0] = key;
    c.fx[k++][1] = value;
  }
  // Raised but never lowered, so filling a row below the last keeps the later classes counted.
  if (classlast < cl) classlast = cl;
}

int32_t walkedability(int32_t unr, int32_t id, int32_t mode, char *namebuf, int32_t namesize,
                             int32_t *itemout) {
  if (namebuf && namesize > 0) namebuf[0] = 0;
  if (itemout) *itemout = -1;
  if (id <= 0 || unr < 0 || unr > unitlast) return 0;
  const unit &u = unittab[unr];
  if (u.mnr < 0 || u.mnr >= MAXMONSTERS) return 0;
  int32_t v = monability(u.mnr, id);
  int32_t previous = -1;
  for (int16_t item : u.items) {
    if (item == -1) continue;
    // Empty slots don't reset previous: slots 7, -1, 7 count item 7 once, while 7, 9, 7 count it
    // twice.
    const bool repeat = item == previous;
    previous = item;
    if (repeat) continue;
    const int32_t w = itemability(item, id, 0);
    if (mode == FXBEST) {
      if (w == 0) continue;
      // Zero means no value yet, so a first item worth -2 replaces 0 but not 3.
      v = v == 0 || w > v ? w : v;
    } else {
      v += w;
    }
    if (namebuf && namesize > 0 && namebuf[0] == 0 && item < MAXITEMS)
      snprintf(namebuf, static_cast<size_t>(namesize), "%s", itemtab[item].boundmon);
    // Reports the first item that gets this far, not the one with the best value. The name above
    // may come from a later item if the first has an empty boundmon.
    if (itemout && *itemout == -1) *itemout = item;
  }
  const unit &b = unittab[unr];
  if (b.owner >= 0) {
    const int32_t bless = getblessfx(b.owner, id);
    const bool reach = (unitbonusflags(unr) & BONUS_BLESSABLE) || (unitmonsterflags(unr) & SPEC_HOLY) ||
                       monability(b.mnr, FX_DARKBLESS) > 0 || monability(b.mnr, FX_BLESSABLE) > 0;
    // A blessing is added in either mode, even when items compete for the best value.
    if (bless != 0 && reach) v += bless;
  }
  const int32_t e = getextraability(unr, id);
  if (mode == FXSUM) return v + e;
  // An extra value of 0 counts as none, so -2 stays -2; otherwise the larger wins.
  return e == 0 || v > e ? v : e;
}
