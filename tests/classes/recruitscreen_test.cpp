// The recruit screen without a window: its locations and preselection, the
// counters and texts, which offers it lists at a location and how, buying
// with its refusals, the auto-recruitment orders, the item receiver and the
// choice ids.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "classes/classdata.h"
#include "classes/initplayer.h"
#include "classes/players.h"
#include "classes/recruitscreen.h"
#include "classes/resources.h"
#include "classes/shoplist.h"
#include "magic/actionpage.h"
#include "runtime/log.h"
#include "runtime/uihooks.h"
#include "shopworld.h"
#include "units/items.h"
#include "units/names.h"
#include "units/unitstore.h"
#include "world/income.h"
#include "world/mapviewhooks.h"
#include "world/squares.h"
#include "world/terrain.h"

namespace {

constexpr int32_t P = SHOPPLAYER;
// The template numbers SetUp fills in. FODDER gets the expendable ability and GOBLIN the goblin
// one, so both can be part of a price. SWIMMER may enter water, and RAW is the unit the conversion
// offers ask for.
constexpr int32_t TROOP = 10, RAW = 11, GOBLIN = 12, SWIMMER = 13, FODDER = 14, MAGE = 15;
constexpr int16_t CASTLE = 22;
constexpr int32_t X = 5, Y = 5;
constexpr int32_t CELESTIALX = 45;  // a square of the fixture's second plane
constexpr int32_t ITEM = 1;

// What the hooks saw; every test starts them afresh.
std::vector<std::string> shown;
// Lets pluralname write the expected wording, so a test that quotes unit counts in a sentence
// follows its plural rules instead of repeating them.
std::string plural(int32_t count, const char *name) {
  char out[PLURALNAME_SIZE];
  pluralname(count, name, out);
  return out;
}

// The hooks are lambdas without captures, so what they record and what they answer has to live at
// file level. statstemplates keeps the template at the time of the call, because a unit shown for
// a held press is gone when the test looks. receiverreplies is a queue of answers for the receiver
// screen, taken from the front.
std::vector<int32_t> statsunits, statstemplates, receiverreplies;
int32_t centredx, centredy, noscrollseen, hookcalls;

class Recruitscreen : public shopworld {
 protected:
  // Runs the base fixture first, then adds the templates, one item and a single owned castle at
  // (5, 5). That castle is the player's only location until a test adds more, so a test that adds
  // one citadel elsewhere has two.
  void SetUp() override {
    shopworld::SetUp();
    plaintemplate(TROOP, "Shop Troop");
    plaintemplate(RAW, "Shop Raw");
    plaintemplate(GOBLIN, "Shop Goblin");
    setmonability(GOBLIN, FX_GOBLIN, 1);
    plaintemplate(SWIMMER, "Shop Swimmer");
    montab[SWIMMER].move |= MV_WATER;
    plaintemplate(FODDER, "Shop Fodder");
    setmonability(FODDER, fxid("expendable"), 1);
    plaintemplate(MAGE, "Shop Mage");
    setmonability(MAGE, 518, 1);
    makeitem(ITEM, {});
    itemtab[ITEM].type = IT_MISC;
    itemlast = ITEM;
    ownsquare(P, X, Y, CASTLE);
    // Coordinates of -1 mean no home, so a view opened without a square falls to the first
    // location unless a test sets a home.
    homex[P] = homey[P] = -1;
    for (int32_t i = 0; i < AUTORECORDERS; i++) clearorder(i);
    shown.clear();
    statsunits.clear();
    statstemplates.clear();
    receiverreplies.clear();
    centredx = centredy = -1;
    noscrollseen = hookcalls = 0;
    showmsghook = [](int, const char *text) { shown.emplace_back(text); };
    showstatshook = [](int32_t u) {
      statsunits.push_back(u);
      statstemplates.push_back(unittab[u].mnr);
    };
    centerviewhook = [](int32_t x, int32_t y) {
      centredx = x;
      centredy = y;
    };
    itemreceiverhook = [](int32_t, const int32_t *, int32_t) {
      // An empty queue answers as if the player had left the receiver screen, so buying an item is
      // cancelled unless the test queued a reply.
      if (receiverreplies.empty()) return RID_EXIT;
      const int32_t id = receiverreplies.front();
      receiverreplies.erase(receiverreplies.begin());
      return id;
    };
  }
  // Hooks, orders and the home are global state that would reach into later tests.
  // recruitscreenhook is set by a single test but cleared after each one, so it is gone even when
  // that test fails halfway.
  void TearDown() override {
    showmsghook = nullptr;
    showstatshook = nullptr;
    centerviewhook = nullptr;
    itemreceiverhook = nullptr;
    recruitscreenhook = nullptr;
    for (int32_t i = 0; i < AUTORECORDERS; i++) clearorder(i);
    homex[P] = homey[P] = -1;
    shopworld::TearDown();
  }
  static void clearorder(int32_t i) {
    playertab[P].autorecsq[i][0] = playertab[P].autorecsq[i][1] = 0;
    playertab[P].autorecentry[i] = 0;
  }
  // Shop entry n: nbr units of a template (or -1 the item) at a gold price;
  // the shop then ends at n.
  static player &entry(int32_t n, int32_t mnr, int32_t nbr, int32_t gold) {
    player &pl = playertab[P];
    // nshop is the index of the last entry, not a count: after entry(0, ...) it is 0 and entry 0
    // is still listed. Make entries in rising order, for a later call with a smaller n would cut
    // off the higher ones.
    pl.nshop = n;
    // Clears the whole price, so gold is the only cost until the caller adds others through the
    // returned player. Requirement, flags and texts are reset below as well, so they too must be
    // set after this call, not before it.
    memset(pl.shopcost[n], 0, sizeof pl.shopcost[n]);
    pl.shopmnr[n] = mnr;
    pl.shopnbr[n] = nbr;
    pl.shopcost[n][RES_GOLD] = gold;
    pl.shopflags[n] = 0;
    pl.shopterr[n] = 0;
    pl.shopname[n][0] = pl.shoptext[n][0] = 0;
    return pl;
  }
  // The view at (x, y), which must be a location.
  static recruitview view(int32_t x = X, int32_t y = Y) {
    recruitview v;
    openrecruitview(v, P, x, y);
    // EXPECT and not ASSERT, because gtest's fatal assertions can only stand in functions that
    // return void. After a failure the test goes on with a view that has no location.
    EXPECT_GE(v.current, 0) << "(" << x << ", " << y << ") is no location";
    return v;
  }
  // Gives the shop numbers in the order recruitlines writes them, so one comparison checks both
  // the selection and the order. The line buffer is static and overwritten by each call; only the
  // copied numbers leave.
  static std::vector<int32_t> listed(const recruitview &v) {
    static recruitline lines[MAXSHOPENTRIES];
    std::vector<int32_t> out;
    const int32_t n = recruitlines(v, lines);
    for (int32_t i = 0; i < n; i++) out.push_back(lines[i].n);
    return out;
  }
  // Searches by shop number, not by position, since entries that are not offered are left out and
  // the later ones move up. A missing entry fails the test and yields an empty line, so the caller
  // can still finish its checks.
  static recruitline lineof(const recruitview &v, int32_t n) {
    static recruitline lines[MAXSHOPENTRIES];
    const int32_t count = recruitlines(v, lines);
    for (int32_t i = 0; i < count; i++)
      if (lines[i].n == n) return lines[i];
    ADD_FAILURE() << "entry " << n << " is not listed";
    return recruitline{};
  }
  // A dead unit keeps its slot in the table, so the living are told by their hp. unitlast is
  // itself a valid index, hence the <= in the loop.
  static int32_t unitsof(int32_t mnr, int32_t x = X, int32_t y = Y) {
    int32_t n = 0;
    for (int32_t u = 0; u <= unitlast; u++)
      if (unittab[u].hp > 0 && unittab[u].mnr == mnr && unittab[u].x == x && unittab[u].y == y) n++;
    return n;
  }
  // A slot is in use as soon as either coordinate is nonzero, matching what clearorder writes. An
  // order for (0, 0) would go uncounted, so the tests place theirs elsewhere.
  static int32_t orders() {
    int32_t n = 0;
    for (int32_t i = 0; i < AUTORECORDERS; i++)
      if (playertab[P].autorecsq[i][0] != 0 || playertab[P].autorecsq[i][1] != 0) n++;
    return n;
  }
};

// The citadel with the larger x is added first, to show that the list follows the map and not the
// order of taking ownership: row 3 gives x 10 and then 30, and row 5 gives the fixture's castle.
// The plain square and the other player's citadel, both in row 4, must be absent.
TEST_F(Recruitscreen, LocationsAreTheOwnedCitadelsRowByRow) {
  ownsquare(P, 30, 3, CASTLE);
  ownsquare(P, 10, 3, CASTLE);
  ownsquare(P, 12, 4, TERR_PLAIN);      // owned, no citadel
  ownsquare(P + 1, 20, 4, CASTLE);      // someone else's citadel
  recruitview v;
  ASSERT_EQ(openrecruitview(v, P, -1, -1), 3);
  EXPECT_EQ(std::vector<int32_t>({v.locx[0], v.locy[0], v.locx[1], v.locy[1], v.locx[2], v.locy[2]}),
            std::vector<int32_t>({10, 3, 30, 3, X, Y}));
}

TEST_F(Recruitscreen, AtMost256LocationsAreListed) {
  // This block of 10 rows by 30 squares also covers the castle from SetUp, so the player owns 300
  // citadels, 44 more than the view can hold.
  for (int32_t y = 0; y < 10; y++)
    for (int32_t x = 0; x < 30; x++) ownsquare(P, x, y, CASTLE);
  recruitview v;
  ASSERT_EQ(openrecruitview(v, P, -1, -1), MAXRECRUITLOCATIONS);
  // Rows of 30: the last listed is the 16th square of the ninth row.
  EXPECT_EQ(v.locx[255], 15);
  EXPECT_EQ(v.locy[255], 8);
  static recruitbutton buttons[MAXRECRUITLOCATIONS];
  ASSERT_EQ(recruitbuttons(v, buttons), MAXRECRUITLOCATIONS);
  // The keys count up from '1' in character order, so the tenth button gets ':', which follows '9'
  // in ASCII. The eleventh has no key, shown as 0, though it still has an id.
  EXPECT_EQ(buttons[0].key, '1');
  EXPECT_EQ(buttons[9].key, ':');
  EXPECT_EQ(buttons[10].key, 0);
  EXPECT_EQ(buttons[255].id, 1255);
}

TEST_F(Recruitscreen, ThePreselection) {
  ownsquare(P, 20, 2, CASTLE);  // location 0; (X, Y) is location 1
  struct precase {
    const char *label;
    int32_t homex, homey, x, y;
    int32_t current;
  };
  // Asking for (-1, -1) means no particular square: the home decides, and failing that the first
  // location. A square that is asked for but is no location gives -1 and does not fall back,
  // although the home in that row would be a valid location.
  const precase cases[] = {
      {"the square asked for", -1, -1, X, Y, 1},
      {"the home when it is a location", X, Y, -1, -1, 1},
      {"the first without a home", -1, -1, -1, -1, 0},
      {"the first when the home is no location", 3, 3, -1, -1, 0},
      {"none for another square", X, Y, 7, 7, -1},
  };
  for (const precase &c : cases) {
    SCOPED_TRACE(c.label);
    homex[P] = static_cast<int16_t>(c.homex);
    homey[P] = static_cast<int16_t>(c.homey);
    recruitview v;
    EXPECT_EQ(openrecruitview(v, P, c.x, c.y), 2);
    EXPECT_EQ(v.current, c.current);
  }
}

TEST_F(Recruitscreen, WithoutALocationBuyingAnswersBadLocation) {
  // The offer costs 10 and the player holds 100 gold, so the missing location is the only reason
  // left to refuse. The view itself stays usable with current -1: it lists nothing and still gives
  // a header.
  entry(0, TROOP, 2, 10).res[RES_GOLD] = 100;
  recruitview v;
  openrecruitview(v, P, 7, 7);
  ASSERT_EQ(v.current, -1);
  EXPECT_EQ(recruitbuy(v, 0), RECBUY_NOLOCATION);
  EXPECT_STREQ(v.message, "Bad location");
  EXPECT_EQ(playertab[P].res[RES_GOLD], 100);
  EXPECT_TRUE(listed(v).empty());
  char header[RECRUITTEXT_SIZE];
  recruitheader(v, header, sizeof header);
  EXPECT_STREQ(header, "Recruiting in nowhere");
}

TEST_F(Recruitscreen, TheScreenOpensOnlyWithALocationAndStopsTheScrollingWhileOpen) {
  // The hook runs while the screen counts as open, which is the only moment recruitnoscroll can be
  // seen set. It must be 0 again once recruitscreen returns.
  recruitscreenhook = [](recruitview &v) {
    hookcalls++;
    noscrollseen = recruitnoscroll;
    EXPECT_EQ(recruitchoice(v, RID_EXIT, PRESS_NONE), RECRUIT_CLOSE);
  };
  EXPECT_EQ(recruitscreen(-1, -1, -1), -1);
  EXPECT_EQ(hookcalls, 0);
  EXPECT_EQ(recruitscreen(P, -1, -1), 0);
  EXPECT_EQ(hookcalls, 1);
  EXPECT_EQ(noscrollseen, 1);
  EXPECT_EQ(recruitnoscroll, 0);
  EXPECT_EQ(backfadeon, 0);
  // Giving away the only citadel leaves the player without a location, so the screen answers -1
  // and the hook count stays at 1.
  squares[X][Y].owner = PL_INDEPENDENTS;
  EXPECT_EQ(recruitscreen(P, -1, -1), -1);
  EXPECT_EQ(hookcalls, 1);
}

TEST_F(Recruitscreen, TheHeaderNamesTheLocation) {
  struct headcase {
    const char *label, *name;
    uint32_t spec;
    const char *header;
  };
  // A leading '!' hides itself and the character after it, so "!xRavenmoor" reads Ravenmoor. A
  // lone "!" has nothing to hide and is shown as it stands. SQ_PURCHASE replaces the whole
  // sentence, not just the name.
  const headcase cases[] = {
      {"the terrain", "", 0, "Recruiting in Castle"},
      {"a named square", "Oakhold", 0, "Recruiting in Oakhold (Castle)"},
      {"a hidden mark", "!xRavenmoor", 0, "Recruiting in Ravenmoor (Castle)"},
      {"a lone mark", "!", 0, "Recruiting in ! (Castle)"},
      {"recruited", "", SQ_PURCHASE, "Recruitment in Castle is completed for this turn"},
  };
  for (const headcase &c : cases) {
    SCOPED_TRACE(c.label);
    // An empty name also erases the one written by the row before, which the last row needs in
    // order to show the terrain alone.
    snprintf(squares[X][Y].name, SQNAME_SIZE, "%s", c.name);
    squares[X][Y].spec = c.spec;
    const recruitview v = view();
    char header[RECRUITTEXT_SIZE];
    recruitheader(v, header, sizeof header);
    EXPECT_STREQ(header, c.header);
  }
  char name[RECRUITTEXT_SIZE];
  // With a terrain number outside the table there is no name to show, so the number itself
  // appears. locationname works from the square alone, without a view.
  squares[X][Y].terrain = -1;
  locationname(X, Y, name, sizeof name);
  EXPECT_STREQ(name, "tnr -1");
}

TEST_F(Recruitscreen, CountersFollowTheOwnedSquares) {
  terraintab[17].spec = TSPEC_TOWN1;
  terraintab[9].spec = TSPEC_TOWN2;
  terraintab[3].spec = TSPEC_TEMPLE | TSPEC_TOWN1;
  ownsquare(P, 1, 1, 17);
  ownsquare(P, 2, 1, 9);
  ownsquare(P, 3, 1, 3);
  ownsquare(P, 4, 1, TERR_ATAVIVILLAGE);
  ownsquare(P, 5, 1, TERR_ATAVIVILLAGE);
  recruitview v;
  openrecruitview(v, P, X, Y);
  EXPECT_EQ(v.towns, 4);
  EXPECT_EQ(v.temples, 1);
  EXPECT_EQ(v.villages, 0) << "villages count only for a class that says so";
  // The counters are stored in the view, so it has to be opened again after the class changes; the
  // two villages then count.
  shopclass({{CLASSFX_VILLAGES, 1}});
  openrecruitview(v, P, X, Y);
  EXPECT_EQ(v.villages, 2);
}

TEST_F(Recruitscreen, BonusTextsFollowTheClass) {
  recruitview v = view();
  recruitbonus bonus[BONUSKINDS];
  EXPECT_EQ(recruitbonuses(v, bonus), 0) << "no counters, no row";
  // Writing the counters straight into the view tests the wording apart from the counting, and no
  // squares have to be set up.
  v.towns = 3;
  v.temples = 2;
  v.libraries = 4;
  v.villages = 1;
  ASSERT_EQ(recruitbonuses(v, bonus), 4);
  EXPECT_STREQ(bonus[0].text, "Towns: 3. Towns have no effect on recruitment offers for this class.");
  EXPECT_STREQ(bonus[1].text, "Temples: 2. Temples have no effect on recruitment offers for this class.");
  EXPECT_STREQ(bonus[2].text, "Library levels: 4. Libraries have no effect on recruitment offers for this class.");
  EXPECT_STREQ(bonus[3].text,
               "Atavi Tribe Villages: 1. Every Atavi Tribe Village increases the chance of being able to recruit "
               "Yoginis.");
  classdef &c = classtab[SHOPCLASS];
  strcpy(c.townbonusdescr, "knights");
  strcpy(c.templebonusdescr, "priests");
  strcpy(c.libbonusdescr, "mages");
  // A zero counter gets no row and the later rows move up: the temples go from index 1 to index 0,
  // where the count reads 2. The array must therefore not be indexed by kind of bonus.
  v.towns = 0;
  ASSERT_EQ(recruitbonuses(v, bonus), 3);
  EXPECT_EQ(bonus[0].count, 2);
  EXPECT_STREQ(bonus[0].text, "Temples: 2. Every temple increases the chance of being able to recruit priests.");
  EXPECT_STREQ(bonus[1].text,
               "Library levels: 4. Every level of library increases the chance of being able to recruit mages.");
  v.towns = 1;
  recruitbonuses(v, bonus);
  EXPECT_STREQ(bonus[0].text, "Towns: 1. Every town increases the chance of being able to recruit knights.");
}

TEST_F(Recruitscreen, TheEntriesListedAtALocation) {
  ownsquare(P, CELESTIALX, Y, CASTLE);
  struct listcase {
    const char *label;
    std::function<void()> setup;
    int32_t x;
    std::vector<int32_t> listed;
  };
  // Entry 0 a troop without requirement, 1 a swimmer, 2 a troop that needs a
  // castle, 3 used up, 4 the item.
  const listcase cases[] = {
      {"home plane", [] {}, X, {0, 1, 2, 4}},
      {"another plane", [] {}, CELESTIALX, {2}},
      {"another plane the class recruits on", [] { shopclass({{CLASSFX_OFFPLANETREQ, CASTLE}}); }, CELESTIALX,
       {0, 1, 2, 4}},
      {"another plane, a requirement the square fails", [] { shopclass({{CLASSFX_OFFPLANETREQ, TERR_SEA}}); },
       CELESTIALX, {2}},
      {"the class's start plane", [] { shopclass({{CLASSFX_STARTPLANE, 1}}); }, CELESTIALX, {0, 1, 2, 4}},
      {"no standard recruitment", [] { terraintab[CASTLE].spec |= TSPEC_NOSTDREC; }, X, {2}},
      {"no standard recruitment on plain land", [] {
         terraintab[TERR_PLAIN].spec |= TSPEC_CITADEL | TSPEC_NOSTDREC;
         ownsquare(P, X, Y, TERR_PLAIN);
       },
       X, {0, 1, 4}},
      {"flooded", [] { squares[X][Y].spec |= SQ_FLOODED; }, X, {1}},
  };
  // The flags belong to the terrain kind and not to one square, and some setups add to them. They
  // are saved here and written back before each row, so that no row inherits a bar on recruitment
  // from the one before.
  const uint64_t castle = terraintab[CASTLE].spec, plain = terraintab[TERR_PLAIN].spec;
  for (const listcase &c : cases) {
    SCOPED_TRACE(c.label);
    shopclass({});
    terraintab[CASTLE].spec = castle;
    terraintab[TERR_PLAIN].spec = plain;
    ownsquare(P, X, Y, CASTLE);
    squares[X][Y].spec = 0;
    entry(0, TROOP, 2, 10);
    entry(1, SWIMMER, 2, 10);
    entry(2, TROOP, 1, 10).shopterr[2] = CASTLE;
    entry(3, TROOP, 0, 10);
    entry(4, ITEM, -1, 10);
    // The setup comes after the reset, for otherwise the lines above would undo it, and before the
    // view is opened, so that the view already sees the changed class and squares.
    c.setup();
    EXPECT_EQ(listed(view(c.x, Y)), c.listed);
  }
}

TEST_F(Recruitscreen, LinesShowNamesPricesColoursAndConversions) {
  // These two units decide the conversion lines. Entry 4 wants 2 and can be had; entry 5 wants 4
  // and is told that only 2 are there; entry 6 wants a goblin and finds none. A conversion that
  // cannot be had drops to an alpha of 0.5.
  for (int32_t i = 0; i < 2; i++) putunit(X, Y, P, RAW);
  player &pl = entry(0, TROOP, 3, 12);
  pl.shopcost[0][RES_HERBS] = 4;
  pl.shopcost[0][RES_RUBIES] = 2;
  pl.shopcost[0][RES_RELICS] = 5;  // a third further kind is not shown
  entry(1, MAGE, 1, 40);
  strcpy(pl.shopname[1], "Ulric");
  entry(2, TROOP, 1, 40);
  strcpy(pl.shopname[2], "Brand");
  pl.shopflags[2] = SHOPFLAG_KEEPSRECRUITING;
  entry(3, ITEM, -1, 50).shopcost[3][RES_IRON] = 7;
  entry(4, TROOP, 2, 0);
  strcpy(pl.shoptext[4], "Shop Raw");
  entry(5, TROOP, 4, 0);
  strcpy(pl.shoptext[5], "Shop Raw");
  entry(6, TROOP, 1, 0);
  strcpy(pl.shoptext[6], "Shop Goblin");
  const recruitview v = view();
  const std::string troops = plural(3, "Shop Troop"), raws = plural(2, "Shop Raw");
  struct linecase {
    int32_t n;
    std::string name, hover;
    std::vector<float> colour;
    std::vector<int32_t> icons, prices;
  };
  // Gold comes first, followed by at most two further kinds, so entry 0 shows 12, 4 and 2 and
  // leaves out the 5 relics. Entries without a price have no icons at all. An empty name in a row
  // means that the name is not checked, not that it must be empty.
  const std::vector<linecase> cases = {
      {0, troops, "", {-1, -1, -1, 1}, {69, 71, 76}, {12, 4, 2}},
      {1, "Ulric the Shop Mage", "", {-1, -1, 0.4f, 1}, {69}, {40}},
      {2, "Brand the Shop Troop", "", {-1, 0.3f, -1, 1}, {69}, {40}},
      {3, "test item 1", "", {0.35f, -1, -1, 1}, {69, 70}, {50, 7}},
      {4, "", "This will convert " + raws + " into " + plural(2, "Shop Troop") + ".",
       {-1, -1, -1, 1}, {}, {}},
      {5, "", "There are only 2 " + raws + " that can be converted here.", {-1, -1, -1, 0.5f}, {}, {}},
      {6, "", "There is no Shop Goblin that can be converted here.", {-1, -1, -1, 0.5f}, {}, {}},
  };
  for (const linecase &c : cases) {
    SCOPED_TRACE(c.n);
    const recruitline l = lineof(v, c.n);
    EXPECT_EQ(l.id, RID_ENTRY + c.n);
    if (!c.name.empty()) {
      EXPECT_EQ(l.name, c.name);
    }
    EXPECT_EQ(l.hover, c.hover);
    EXPECT_EQ(std::vector<float>(l.colour, l.colour + 4), c.colour);
    EXPECT_EQ(std::vector<int32_t>(l.priceicon, l.priceicon + l.nprices), c.icons);
    EXPECT_EQ(std::vector<int32_t>(l.price, l.price + l.nprices), c.prices);
    EXPECT_EQ(l.marker, 0);
  }
  EXPECT_EQ(lineof(v, 3).item, 1);
  EXPECT_EQ(lineof(v, 3).picture, ITEM);
  EXPECT_EQ(lineof(v, 0).count, 3);
}

TEST_F(Recruitscreen, BuyingRefusesInItsOrder) {
  struct refusal {
    const char *label;
    std::function<void(player &)> setup;
    int32_t answer;
    const char *message;
  };
  // Most rows have one thing wrong; the first two have two, to show which is reported. A recruited
  // location comes before an empty purse, and gold before iron: 10 gold against a price of 12,
  // with no iron against 20. The expendables row has one FODDER for a price of two.
  const refusal cases[] = {
      {"recruited this month, gold short too",
       [](player &pl) {
         squares[X][Y].spec |= SQ_PURCHASE;
         pl.res[RES_GOLD] = 0;
       },
       RECBUY_RECRUITED, "Recruitment has already taken place here this month"},
      {"gold before iron",
       [](player &pl) {
         pl.res[RES_GOLD] = 10;
         pl.shopcost[0][RES_IRON] = 20;
       },
       RECBUY_GOLD, "Not enough gold"},
      {"iron", [](player &pl) { pl.shopcost[0][RES_IRON] = 20; }, RECBUY_IRON, "Not enough iron"},
      {"expendable units",
       [](player &pl) {
         pl.shopcost[0][RES_EXPENDABLES] = 2;
         putunit(X, Y, P, FODDER);
       },
       RECBUY_EXPENDABLES, "Not enough expendable units"},
      {"nothing to convert", [](player &pl) { strcpy(pl.shoptext[0], "Shop Raw"); }, RECBUY_NOCONVERT,
       "No Shop Raw available here"},
      {"another plane",
       [](player &) {
         // With the castle at (5, 5) given away, the one on the second plane is the only location
         // left, so a view opened without a square lands there.
         squares[X][Y].owner = PL_INDEPENDENTS;
         ownsquare(P, CELESTIALX, Y, CASTLE);
       },
       RECBUY_PLANE, "Cannot be recruited on this plane"},
      {"another resource", [](player &pl) { pl.shopcost[0][RES_HERBS] = 1; }, RECBUY_RESOURCES,
       "Not enough resources"},
      {"used up", [](player &pl) { pl.shopnbr[0] = 0; }, RECBUY_NOTNOW, "Not possible right now"},
      {"no receiver for the item",
       [](player &pl) {
         pl.shopmnr[0] = ITEM;
         pl.shopnbr[0] = -1;
       },
       RECBUY_NORECEIVER, "No one to receive item here"},
  };
  for (const refusal &c : cases) {
    SCOPED_TRACE(c.label);
    // Units, square marks and a castle on the second plane may be left from earlier rows. They are
    // undone here and entry() wipes the old price, so each row stands on its own.
    for (int32_t u = 0; u <= unitlast; u++)
      if (unittab[u].hp > 0) killunit(u);
    squares[X][Y].spec = 0;
    squares[CELESTIALX][Y].owner = PL_INDEPENDENTS;
    ownsquare(P, X, Y, CASTLE);
    player &pl = entry(0, TROOP, 2, 12);
    pl.res[RES_GOLD] = 100;
    pl.res[RES_IRON] = 0;
    c.setup(pl);
    // Copied after the setup, so the comparison below sees only what recruitbuy does. Comparing
    // the whole record covers stocks, shop counts and orders alike.
    const player before = pl;
    const int32_t units = unitlast;
    recruitview v;
    openrecruitview(v, P, -1, -1);
    shown.clear();
    EXPECT_EQ(recruitbuy(v, 0), c.answer);
    EXPECT_STREQ(v.message, c.message);
    EXPECT_EQ(shown, std::vector<std::string>{c.message});
    EXPECT_EQ(memcmp(&before, &pl, sizeof pl), 0) << "a refusal changes nothing";
    EXPECT_EQ(unitlast, units);
  }
}

TEST_F(Recruitscreen, AnImpossiblePurchaseLogsItsCode) {
  entry(0, TROOP, 0, 0);
  recruitview v = view();
  debuglevel = 1;
  testing::internal::CaptureStdout();
  recruitbuy(v, 0);
  // The code is printed to standard output, so the capture encloses just the purchase. The newline
  // in the search text makes sure the number ends there: -31 would not match.
  const std::string log = testing::internal::GetCapturedStdout();
  EXPECT_NE(log.find("cbt -3\n"), std::string::npos) << log;
}

TEST_F(Recruitscreen, APurchasePaysEveryKindAndCreatesTheUnits) {
  // Gold, iron and herbs end at 20 - 12 = 8, 5 - 5 = 0 and 4 - 3 = 1. The player owns exactly
  // three gems, so a price of three of any kind empties them whichever are picked. Two of the
  // three FODDER and the goblin die as payment, and three troops appear.
  player &pl = entry(0, TROOP, 3, 12);
  pl.shopcost[0][RES_IRON] = 5;
  pl.shopcost[0][RES_HERBS] = 3;
  pl.shopcost[0][RES_ANYGEMS] = 3;
  pl.shopcost[0][RES_EXPENDABLES] = 2;
  pl.shopcost[0][RES_GOBLINS] = 1;
  pl.res[RES_GOLD] = 20;
  pl.res[RES_IRON] = 5;
  pl.res[RES_HERBS] = 4;
  pl.res[RES_RUBIES] = pl.res[RES_SAPPHIRES] = pl.res[RES_EMERALDS] = 1;
  for (int32_t i = 0; i < 3; i++) putunit(X, Y, P, FODDER);
  putunit(X, Y, P, GOBLIN);
  recruitview v = view();
  ASSERT_EQ(recruitbuy(v, 0), RECBUY_DONE);
  EXPECT_EQ(pl.res[RES_GOLD], 8);
  EXPECT_EQ(pl.res[RES_IRON], 0);
  EXPECT_EQ(pl.res[RES_HERBS], 1);
  EXPECT_EQ(pl.res[RES_RUBIES] + pl.res[RES_SAPPHIRES] + pl.res[RES_DIAMONDS] + pl.res[RES_EMERALDS], 0);
  EXPECT_EQ(unitsof(FODDER), 1);
  EXPECT_EQ(unitsof(GOBLIN), 0);
  EXPECT_EQ(unitsof(TROOP), 3);
  EXPECT_TRUE(squares[X][Y].spec & SQ_PURCHASE);
  EXPECT_TRUE(shown.empty());
  // The location is now recruited for the month.
  EXPECT_EQ(recruitbuy(v, 0), RECBUY_RECRUITED);
  char header[RECRUITTEXT_SIZE];
  recruitheader(v, header, sizeof header);
  EXPECT_STREQ(header, "Recruitment in Castle is completed for this turn");
}

TEST_F(Recruitscreen, AnItemIsPaidOnlyWhenAReceiverIsChosen) {
  // Both the commander's unit and its follower can receive the item. No reply is queued yet, so
  // the first purchase below meets the hook's exit answer.
  const int32_t c = putcom(X, Y, P, TROOP);
  const int32_t follower = putunit(X, Y, P, RAW, c);
  player &pl = entry(0, ITEM, -1, 30);
  pl.res[RES_GOLD] = 50;
  recruitview v = view();
  int32_t candidates[MAXRECEIVERS];
  ASSERT_EQ(itemreceivers(P, ITEM, X, Y, candidates), 2);
  EXPECT_EQ(candidates[0], comtab[c].unr) << "commanders come first";
  EXPECT_EQ(candidates[1], follower);
  // The player leaves the receiver screen: nothing paid, the offer stays.
  EXPECT_EQ(recruitbuy(v, 0), RECBUY_CANCELLED);
  EXPECT_EQ(pl.res[RES_GOLD], 50);
  EXPECT_EQ(pl.shopnbr[0], -1);
  // Statistics of a candidate, then the choice.
  receiverreplies = {-(RID_RECEIVER + follower), RID_RECEIVER + follower};
  // A negative receiver id shows the statistics and leaves the question open, so this one purchase
  // uses up both replies. It pays 50 - 30 = 20 and takes the count from -1 to 0, so the offer is
  // used up.
  EXPECT_EQ(recruitbuy(v, 0), RECBUY_DONE);
  EXPECT_EQ(statsunits, std::vector<int32_t>{follower});
  EXPECT_EQ(pl.res[RES_GOLD], 20);
  EXPECT_EQ(pl.shopnbr[0], 0);
  EXPECT_NE(std::find(std::begin(unittab[follower].items), std::end(unittab[follower].items), ITEM),
            std::end(unittab[follower].items));
  // A unit that was not offered is no answer.
  pl.shopnbr[0] = -1;
  pl.res[RES_GOLD] = 50;
  receiverreplies = {RID_RECEIVER + 999};
  // That this ends as cancelled and not as already recruited also shows that the item bought above
  // did not use up the location's month.
  EXPECT_EQ(recruitbuy(v, 0), RECBUY_CANCELLED);
  EXPECT_EQ(pl.res[RES_GOLD], 50);
}

TEST_F(Recruitscreen, OrdersSwitchOnAndOff) {
  entry(0, TROOP, 2, 10);
  entry(1, ITEM, -1, 10);
  recruitview v = view();
  const player before = playertab[P];
  // Ctrl on the entry adds the order without buying, and a press on its marker removes it. For the
  // records to match afterwards, the freed slot must be zeroed completely, its entry included.
  EXPECT_EQ(recruitchoice(v, RID_ENTRY + 0, PRESS_CTRL), RECRUIT_STAY);
  EXPECT_TRUE(hasautorec(P, X, Y, TROOP));
  EXPECT_EQ(lineof(v, 0).marker, RID_ORDERMARK + 0);
  static recruitbutton buttons[MAXRECRUITLOCATIONS];
  recruitbuttons(v, buttons);
  EXPECT_EQ(buttons[0].orders, 1);
  recruitchoice(v, RID_ORDERMARK + 0, PRESS_NONE);
  EXPECT_EQ(memcmp(&before, &playertab[P], sizeof before), 0) << "switching twice leaves the list as it was";
  // An item offer has no order, by Ctrl-click or by marker.
  recruitchoice(v, RID_ENTRY + 1, PRESS_CTRL);
  recruitchoice(v, RID_ORDERMARK + 1, PRESS_NONE);
  EXPECT_EQ(orders(), 0);
  EXPECT_EQ(playertab[P].res[RES_GOLD], before.res[RES_GOLD]);
}

TEST_F(Recruitscreen, A65thOrderIsNotAdded) {
  // Fills each slot with a square in row 20 and x from 1 to 30. None is free, and none belongs to
  // (5, 5), where the toggle might find an order to remove instead of adding one.
  for (int32_t i = 0; i < AUTORECORDERS; i++) {
    playertab[P].autorecsq[i][0] = static_cast<int16_t>(1 + i % 30);
    playertab[P].autorecsq[i][1] = 20;
    playertab[P].autorecentry[i] = RAW;
  }
  entry(0, TROOP, 2, 10);
  recruitview v = view();
  const player before = playertab[P];
  EXPECT_EQ(toggleautorec(v, 0), 0);
  EXPECT_EQ(memcmp(&before, &playertab[P], sizeof before), 0);
}

TEST_F(Recruitscreen, ClearingOrdersHereOrEverywhere) {
  ownsquare(P, 20, 20, CASTLE);
  entry(0, TROOP, 2, 10);
  entry(1, RAW, 2, 10);
  // The view decides which square a toggle acts on: one order goes to (20, 20), then two to (5,
  // 5). Clearing here must take only those two.
  recruitview v = view(20, 20);
  toggleautorec(v, 0);
  v = view();
  toggleautorec(v, 0);
  toggleautorec(v, 1);
  ASSERT_EQ(orders(), 3);
  recruitchoice(v, RID_CLEARHERE, PRESS_NONE);
  EXPECT_EQ(orders(), 1);
  EXPECT_TRUE(hasautorec(P, 20, 20, TROOP));
  // Adds an order at a second square, so that clearing all is seen to reach beyond the current
  // location.
  toggleautorec(v, 0);
  recruitchoice(v, RID_CLEARALL, PRESS_NONE);
  EXPECT_EQ(orders(), 0);
  // 'c' without a location clears every order.
  toggleautorec(v, 0);
  recruitview nowhere;
  openrecruitview(nowhere, P, 7, 7);
  recruitchoice(nowhere, RID_CLEARHERE, PRESS_NONE);
  EXPECT_EQ(orders(), 0);
}

TEST_F(Recruitscreen, ChoicesMoveBetweenLocations) {
  ownsquare(P, 20, 2, CASTLE);
  ownsquare(P, 30, 9, CASTLE);  // locations: (20, 2), (X, Y), (30, 9)
  recruitview v = view();
  ASSERT_EQ(v.current, 1);
  struct movecase {
    int32_t id, current;
  };
  // The rows are steps of one walk on the same view, so their order matters. Next wraps from 2 to
  // 0 and previous from 0 to 2. An id with index 7 is in the range of location ids but beyond the
  // three that exist, so it is ignored.
  const movecase cases[] = {
      {RID_NEXTLOCATION, 2}, {RID_NEXTLOCATION, 0}, {RID_PREVLOCATION, 2}, {RID_LOCATION + 1, 1},
      {RID_LOCATION + 7, 1},  // no such button
      {RID_PREVLOCATION, 0},  {RID_PREVLOCATION, 2},
  };
  for (const movecase &c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(recruitchoice(v, c.id, PRESS_NONE), RECRUIT_STAY);
    EXPECT_EQ(v.current, c.current);
  }
  // Choosing by positive ids has left the map view alone. The negative id below selects the
  // location and also centres the map on it.
  EXPECT_EQ(centredx, -1);
  recruitchoice(v, -(RID_LOCATION + 0), PRESS_NONE);
  EXPECT_EQ(v.current, 0);
  EXPECT_EQ(centredx, 20);
  EXPECT_EQ(centredy, 2);
  recruitview none;
  openrecruitview(none, P, 7, 7);
  // With no location chosen, previous goes to the last one, the same as it does from the first.
  recruitchoice(none, RID_PREVLOCATION, PRESS_NONE);
  EXPECT_EQ(none.current, 2);
}

TEST_F(Recruitscreen, PressesOnAnEntry) {
  struct presscase {
    int32_t counted, selected, ctrl, heldms, moved;
    int32_t press;
  };
  // Holding starts at 500 ms: 499 is still a click, however far the pointer moved. A hold must
  // also stay in place, since 24 is accepted and 25 is not. On a selected entry a long press
  // remains a click, and Ctrl works even when the press is not counted.
  const presscase cases[] = {
      {1, 0, 0, 120, 0, PRESS_CLICK},  {1, 0, 0, 499, 300, PRESS_CLICK}, {1, 0, 0, 500, 24, PRESS_HELD},
      {1, 0, 0, 900, 25, PRESS_NONE},  {1, 1, 0, 900, 0, PRESS_CLICK},   {0, 1, 0, 10, 0, PRESS_NONE},
      {0, 0, 1, 10, 0, PRESS_CTRL},
  };
  for (const presscase &c : cases) {
    SCOPED_TRACE(testing::Message() << c.counted << c.selected << c.ctrl << " " << c.heldms << " " << c.moved);
    EXPECT_EQ(entrypress(c.counted, c.selected, c.ctrl, c.heldms, c.moved), c.press);
  }
  // A held press shows the monster on a unit that is gone afterwards; a
  // press that does not count buys nothing.
  player &pl = entry(0, TROOP, 2, 10);
  pl.res[RES_GOLD] = 100;
  recruitview v = view();
  recruitchoice(v, RID_ENTRY, PRESS_HELD);
  recruitchoice(v, -RID_ENTRY, PRESS_CLICK);
  recruitchoice(v, -RID_ENTRY, PRESS_NONE);
  recruitchoice(v, RID_ENTRY, PRESS_NONE);
  EXPECT_EQ(statstemplates, std::vector<int32_t>({TROOP, TROOP}));
  // A unit made only for the statistics stands on no square, so leftovers are looked for at (-1,
  // -1).
  EXPECT_EQ(unitsof(TROOP, -1, -1), 0);
  EXPECT_EQ(pl.res[RES_GOLD], 100);
  recruitchoice(v, RID_ENTRY, PRESS_CLICK);
  EXPECT_EQ(pl.res[RES_GOLD], 90);
  EXPECT_EQ(recruitchoice(v, RID_EXIT, PRESS_NONE), RECRUIT_CLOSE);
}

TEST_F(Recruitscreen, BadIdsEndTheProgram) {
  // EXPECT_DEATH runs its statement in a child process, so the test itself survives and its view
  // is unchanged for the next check. The ids used here lie one past the last valid index.
  recruitview v = view();
  EXPECT_DEATH(recruitchoice(v, RID_ENTRY + MAXSHOPENTRIES, PRESS_CLICK), "bad shp");
  EXPECT_DEATH(recruitchoice(v, RID_LOCATION + MAXRECRUITLOCATIONS, PRESS_NONE), "sss1000");
  EXPECT_DEATH(recruitchoice(v, -(RID_LOCATION + MAXRECRUITLOCATIONS), PRESS_NONE), "sss-1000");
  playertab[P].nshop = 0;
  // A count of 1 makes entry 0 a live offer, so that listing it gets as far as the template
  // number. With a count of 0 it would be left out as used up.
  playertab[P].shopnbr[0] = 1;
  playertab[P].shopmnr[0] = -1;
  EXPECT_DEATH(listed(v), "ss mnr");
}

}  // namespace
