// Elimination of players, the winner of the game, the forces that block a
// victory and the announcements.
#include "turn/victory.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "classes/players.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "runtime/settings.h"
#include "runtime/uihooks.h"
#include "support/unitfixture.h"
#include "support/worldfixture.h"
#include "turn/autoresults.h"
#include "turn/gameloop.h"
#include "turn/messages.h"
#include "units/ability.h"
#include "units/followers.h"
#include "units/unitstore.h"
#include "world/conquest.h"
#include "world/squares.h"
#include "world/terrain.h"

namespace {

// Numbers of the templates SetUp builds by hand. BODY is the highest, so monlast is set to it, and
// a test that needs another template takes BODY + 1 and raises monlast with it.
constexpr int32_t LORD = 1900, WOLF = 1901, UNIQUE = 1902, BODY = 1903;
constexpr int16_t CASTLE = 30;  // a citadel for everybody
constexpr int32_t WARLORD = 1, WANDERER = 2;
// Slots 0 to 7 have names of their own, and the expected texts depend on them: slot 0 is Alda,
// slot 1 Bern, slot 2 Cato and slot 3 Dara.
const char *const NAMES[] = {"Alda", "Bern", "Cato", "Dara", "Edda", "Fenn", "Gale", "Hild"};

// Collects what the box message hook receives. The hook is a lambda without captures and cannot
// reach a fixture member, so the list lives at namespace level and SetUp empties it.
std::vector<std::string> boxes;

// Sets the global game state to a quiet month in the middle of a game. Tests with a table of cases
// call SetUp again for each case without a TearDown between, so a global that a case changes has
// to be reset in SetUp too, or it leaks into the next case.
class Victory : public unitworld {
 protected:
  void SetUp() override {
    unitworld::SetUp();
    monlast = BODY;
    plaintemplate(LORD, "Test Lord");
    plaintemplate(WOLF, "Test Wolf");
    montab[WOLF].spec = SPEC_ANIMAL;
    plaintemplate(UNIQUE, "Test Unique");
    setmonability(UNIQUE, FX_UNIQUE, 1);
    plaintemplate(BODY, "Test Body");
    fixtureclass(WARLORD, "Warlord", {});
    // Wanderer differs from Warlord by parameter 245, which makes a citadel on plane 1 count for
    // its player. CitadelsOnTheOtherPlanes compares the two classes.
    fixtureclass(WANDERER, "Wanderer", {{245, 1}});
    for (int32_t p = 0; p < MAXPLAYERS; p++) {
      snprintf(playertab[p].name, PLAYERNAME_SIZE, "%s", p < 8 ? NAMES[p] : "Other");
      // No slot has a home square until enter() gives it one. This matters because a citadel on
      // the home square counts even on plane 1.
      homex[p] = homey[p] = -1;
    }
    // Month 5 lies after the start of the game, since removedeadplayers() does nothing at -1.
    // Season 1 with 2 months left is not the first month of Summer, so a victory blocker that has
    // not changed is not announced again.
    gameturn = 5;
    season = 1;
    seasonleft = 2;
    commoncause = autorun = continuegame = 0;
    servermode = clientmode = ubr = 0;
    resigned = 0;
    fightwinner = -1;
    lastblocker = 0;
    debuglevel = 0;
    // Empties the whole message list. Tests count messages from here and expect msglast to be -1
    // when nothing was sent.
    deletemsgs(-1);
    boxes.clear();
    boxmsghook = [](const char *, const char *text) { boxes.push_back(text); };
  }
  void TearDown() override {
    // The hook and the globals outlive the fixture, so they go back to neutral values before the
    // base class takes the world down.
    boxmsghook = nullptr;
    commoncause = autorun = continuegame = 0;
    servermode = clientmode = ubr = 0;
    resigned = 0;
    fightwinner = -1;
    gameturn = 0;
    gamewinner = -1;
    season = 0;
    seasonleft = 3;
    debuglevel = 0;
    deletemsgs(-1);
    unitworld::TearDown();
  }
};

// Slot p joins the game at home square (x, y): with a citadel it owns there
// and with a commander there when asked. The commander, or -1.
int32_t enter(int32_t p, int32_t x, int32_t y, bool com, bool citadel, int16_t ctrl = CTRL_AI,
              int16_t cl = WARLORD) {
  controller[p] = ctrl;
  playerclass[p] = cl;
  homex[p] = static_cast<int16_t>(x);
  homey[p] = static_cast<int16_t>(y);
  if (citadel) {
    paint(x, y, 1, 1, CASTLE);
    squares[x][y].owner = static_cast<int8_t>(p);
  }
  return com ? putcom(x, y, p, LORD) : -1;
}

// The texts of the messages slot p holds, with their titles.
std::vector<std::string> mailof(int32_t p) {
  std::vector<std::string> out;
  // msglast is the index of the last message, not a count. It is -1 for an empty list, and the
  // loop then does not run.
  for (int32_t n = 0; n <= msglast; n++)
    if (messages[n].to == p) out.push_back(std::string(messages[n].title) + ": " + messages[n].text);
  return out;
}

bool holds(const std::vector<std::string> &list, const std::string &s) {
  return std::find(list.begin(), list.end(), s) != list.end();
}

TEST_F(Victory, EliminationTexts) {
  // Slot 1 is allied to slot 0 and slot 3 is not, so a fightwinner of 3 means an enemy's victory
  // and 1 an ally's.
  enter(0, 5, 5, true, true);
  enter(1, 10, 10, true, true);
  enter(3, 15, 15, true, true);
  ally(0, 1);
  const std::string alda = "Alda the Warlord";
  // The flags nocom and hascit are passed in by hand, so the world stays the same for all rows.
  // Resigning hides the reason even with an enemy as fightwinner. A lost citadel goes before a
  // lost commander: nocom 1 with hascit 0 speaks of the citadel, and nocom 1 with hascit 1 of the
  // commander. The conqueror is named when he is an enemy and something was lost; an ally, or the
  // player himself, gives the plain reason.
  const struct {
    const char *what;
    int8_t resigned;
    int32_t fightwinner, nocom, hascit;
    std::string text;
  } cases[] = {
      {"resigned", 1, 3, 1, 0, alda + " has been eliminated"},
      {"an enemy took the citadel", 0, 3, 1, 0, alda + " has been eliminated.\nThe last citadel was conquered by Dara the Warlord."},
      {"an enemy slew the commander", 0, 3, 1, 1, alda + " has been eliminated.\nThe last commander was slain by Dara the Warlord."},
      {"an enemy won but nothing is lost", 0, 3, 0, 1, alda + " has been eliminated due to unknown reasons"},
      {"no battle, no citadel", 0, -1, 0, 0, alda + " has been eliminated due to no citadel"},
      {"his own battle, no commander", 0, 0, 1, 1, alda + " has been eliminated due to no commander left"},
      {"an ally's battle", 0, 1, 1, 0, alda + " has been eliminated due to no citadel"},
      {"nothing is lost", 0, -1, 0, 1, alda + " has been eliminated due to unknown reasons"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    resigned = c.resigned;
    fightwinner = c.fightwinner;
    char text[ELIMTEXT_SIZE];
    eliminationtext(0, c.nocom, c.hascit, text, sizeof text);
    EXPECT_EQ(text, c.text);
  }
}

TEST_F(Victory, TheConquerorIsNamedInTheFirstEliminationOnly) {
  // Slots 0 and 2 both lack a citadel and fall in the same call, slot 0 first. The text for slot 0
  // uses up fightwinner, which is back at -1 when slot 2 gets its plain reason.
  enter(0, 5, 5, true, false);
  enter(2, 10, 10, true, false);
  enter(3, 15, 15, true, true);
  fightwinner = 3;
  removedeadplayers();
  EXPECT_EQ(boxes, (std::vector<std::string>{
                       "Alda the Warlord has been eliminated.\nThe last citadel was conquered by Dara the Warlord.",
                       "Cato the Warlord has been eliminated due to no citadel"}));
  EXPECT_EQ(controller[0], CTRL_DEAD);
  EXPECT_EQ(controller[2], CTRL_DEAD);
  EXPECT_EQ(controller[3], CTRL_AI);
  EXPECT_EQ(fightwinner, -1);
  // With slots 0 and 2 gone, slot 3 is the sole player left, and the same call names it the
  // winner.
  EXPECT_EQ(gamewinner, 3);
}

TEST_F(Victory, ControllersAndWhereTheTextGoes) {
  // A human in a network or server game is moved to CTRL_LASTTURN, so that he can still read the
  // news; the other rows end at CTRL_DEAD. A box appears just for the human on one machine. A
  // network client shows neither box nor news, though the controller changes there too.
  const struct {
    const char *what;
    int16_t ctrl;
    uint8_t server, network, automatic, client;
    int16_t after;
    bool box, news;
  } cases[] = {
      {"a human on one machine", CTRL_HUMAN, 0, 0, 0, 0, CTRL_DEAD, true, false},
      {"a human of a network game", CTRL_HUMAN, 0, 1, 0, 0, CTRL_LASTTURN, false, true},
      {"a human on the server", CTRL_HUMAN, 1, 0, 0, 0, CTRL_LASTTURN, false, true},
      {"a computer player of a network game", CTRL_AI, 0, 1, 0, 0, CTRL_DEAD, false, true},
      {"a human in automatic mode", CTRL_HUMAN, 0, 0, 1, 0, CTRL_DEAD, false, true},
      {"a network seat", CTRL_DORMANT, 0, 1, 0, 0, CTRL_DEAD, false, true},
      {"on a network client", CTRL_HUMAN, 0, 0, 0, 1, CTRL_DEAD, false, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // Starts the case from a fresh world with empty boxes and messages, so the counts below belong
    // to this case alone.
    SetUp();
    servermode = c.server;
    ubr = c.network;
    autorun = c.automatic;
    clientmode = c.client;
    // Slot 0 has a citadel but no commander, which gives the reason "no commander left" expected
    // in each case.
    enter(0, 5, 5, false, true, c.ctrl);
    enter(5, 15, 15, true, true, CTRL_HUMAN);  // a reader who stays
    removedeadplayers();
    EXPECT_EQ(controller[0], c.after);
    EXPECT_EQ(controller[5], CTRL_HUMAN);
    const std::string text = "Alda the Warlord has been eliminated due to no commander left";
    EXPECT_EQ(boxes.size(), c.box ? 1u : 0u);
    if (c.box) {
      EXPECT_EQ(boxes[0], text);
    }
    EXPECT_EQ(holds(mailof(5), "World News: " + text), c.news);
    // A human on his last turn reads it too.
    if (c.after == CTRL_LASTTURN) {
      EXPECT_TRUE(holds(mailof(0), "World News: " + text));
    }
  }
}

TEST_F(Victory, WhatBecomesOfTheUnitsAndSquares) {
  const int32_t c0 = enter(0, 5, 5, true, false);
  const int32_t c3 = enter(3, 12, 12, true, true);
  // Slot 10 is a dead player, unlike slot 9, which never enters. Units that should revert to
  // either of them must be released.
  controller[10] = CTRL_DEAD;
  const int32_t follower = putunit(5, 5, 0, BODY, c0);
  // A commander record still naming its fallen unit, held for slot 0.
  const int32_t fallen = putcom(6, 6, 0, LORD);
  // The hit points are written directly, so the commander record goes on naming this unit although
  // it has fallen.
  unittab[comtab[fallen].unr].hp = 0;
  comtab[fallen].reservedfor = 0;
  const int32_t wolfwild = putunit(5, 5, 0, WOLF, c0);
  // Column 0 is the edge of the plane. An animal there is released instead of running wild.
  const int32_t wolfedge = putunit(0, 5, 0, WOLF);
  // This animal shares its square with the six independent units placed next. Their number is
  // weighed against two dice when the animal is to turn wild.
  const int32_t wolfcrowd = putunit(7, 7, 0, WOLF);
  for (int32_t i = 0; i < 6; i++) putunit(7, 7, PL_INDEPENDENTS, BODY);
  const int32_t reverter = putunit(5, 5, 0, BODY, c0);
  // Extra ability 495 holds the slot a unit goes back to when its owner falls. Slot 3 is in the
  // game, so this unit and the animal after it both end with owner 3; for the animal the reverting
  // goes before turning wild.
  setextraability(reverter, 495, 3);
  const int32_t wolfreverter = putunit(5, 5, 0, WOLF, c0);
  setextraability(wolfreverter, 495, 3);
  const int32_t toempty = putunit(5, 5, 0, BODY);
  setextraability(toempty, 495, 9);
  const int32_t tofallen = putunit(5, 5, 0, BODY);
  setextraability(tofallen, 495, 10);
  const int32_t bigunique = putunit(5, 5, 0, UNIQUE, c0);
  // Enough hit points to outlast both strikes of 999: 2500 - 1998 leaves 502. The small unique
  // unit keeps its template's hit points and falls below 1.
  unittab[bigunique].hp = 2500;
  // A second unique template, since a unique template has only one unit.
  monlast = BODY + 1;
  plaintemplate(BODY + 1, "Test Small Unique");
  setmonability(BODY + 1, FX_UNIQUE, 1);
  const int32_t smallunique = putunit(6, 6, 0, BODY + 1);
  // Bad links that the repair mends: slot 3's unit under slot 0's commander,
  // and one of slot 3's followers away from its commander.
  const int32_t stray = putunit(5, 5, 3, BODY);
  setunitfol(stray, c0);
  // The commander c3 stands at (12, 12), so a follower at (13, 13) is a bad link although the
  // owner is right. The unit kept, with the same owner and square as c3, must stay linked.
  const int32_t away = putunit(13, 13, 3, BODY);
  setunitfol(away, c3);
  const int32_t kept = putunit(12, 12, 3, BODY, c3);
  // No unit or citadel stands on these two squares, so their owner and defender can be cleared
  // just by a sweep over the map.
  squares[20][20].owner = 0;
  squares[21][21].defender = 0;
  // Taken before the removal, because the commander's record no longer names its unit afterwards.
  const int32_t comunit = comtab[c0].unr;
  // The state of the dice is kept so that the rolls made inside removedeadplayers() can be
  // repeated below.
  const randstate before = rndstate();
  removedeadplayers();
  EXPECT_EQ(controller[0], CTRL_DEAD);
  // The dice of the animals away from the edge, from the highest unit down.
  setrndstate(before);
  // wolfcrowd has a higher number than wolfwild and so rolls first, which makes the first two dice
  // its own. wolfreverter is higher still but reverts to slot 3 without rolling.
  const int32_t crowddice = rolldieopen(6) + rolldieopen(6);
  EXPECT_EQ(unittab[wolfwild].owner, PL_INDEPENDENTS);
  EXPECT_EQ(unittab[wolfwild].fol, -1);
  EXPECT_GE(unittab[wolfwild].hp, 1);
  // The animal turns wild if the dice beat the six independents on its square: 3 + 4 = 7 is
  // enough, while 3 + 3 = 6 is not and the record is released.
  EXPECT_EQ(unittab[wolfcrowd].owner, 6 < crowddice ? PL_INDEPENDENTS : -1);
  // Released records: the edge animal, the plain follower, the commander's
  // unit and the units whose revert owner is not in the game.
  for (int32_t u : {wolfedge, follower, comunit, toempty, tofallen}) {
    SCOPED_TRACE(u);
    const unit &r = unittab[u];
    EXPECT_EQ(r.owner, -1);
    EXPECT_EQ(r.xp, -1);
    EXPECT_EQ(r.fol, -1);
    EXPECT_EQ(r.x, -1);
    EXPECT_EQ(r.hp, 0);
    EXPECT_EQ(r.mnr, 0);
    for (int16_t item : r.items) EXPECT_EQ(item, -1);
  }
  // A living commander's record loses its unit when the unit is killed; a
  // record that still names a fallen unit is freed outright.
  EXPECT_EQ(comtab[c0].unr, -1);
  EXPECT_EQ(comtab[fallen].unr, -1);
  EXPECT_EQ(comtab[fallen].comid, 0);
  EXPECT_EQ(comtab[fallen].reservedfor, -1);
  for (int32_t u : {reverter, wolfreverter}) {
    EXPECT_EQ(unittab[u].owner, 3);
    EXPECT_EQ(unittab[u].fol, -1);
    EXPECT_GE(unittab[u].hp, 1);
  }
  // Unique units are struck twice and stay with the independents.
  EXPECT_EQ(unittab[bigunique].hp, 2500 - 2 * 999);
  EXPECT_EQ(unittab[bigunique].owner, PL_INDEPENDENTS);
  EXPECT_EQ(unittab[bigunique].fol, -1);
  EXPECT_EQ(unittab[bigunique].x, 5);
  EXPECT_LT(unittab[smallunique].hp, 1);
  EXPECT_EQ(unittab[smallunique].owner, PL_INDEPENDENTS);
  // Squares and pending battles.
  EXPECT_EQ(squares[20][20].owner, PL_INDEPENDENTS);
  EXPECT_EQ(squares[21][21].defender, -1);
  // Followers repaired.
  EXPECT_EQ(unittab[stray].fol, -1);
  EXPECT_EQ(unittab[away].fol, -1);
  EXPECT_EQ(unittab[kept].fol, c3);
}

TEST_F(Victory, TheCommonCause) {
  const struct {
    const char *what;
    // With the common cause on, allies pool what they have, and one commander and one citadel
    // among them keep them all in the game. A player with neither stays if his ally has both, but
    // two citadels without a commander save nobody. With it off, each player needs both himself.
    uint8_t common;
    bool com0, cit0, com1, cit1;
    bool out0, out1;
  } cases[] = {
      {"a citadel and an ally's commander", 1, false, true, true, false, false, false},
      {"the same alone", 0, false, true, true, false, true, true},
      {"nothing of his own", 1, false, false, true, true, false, false},
      {"citadels but no commander", 1, false, true, false, true, true, true},
      {"commanders but no citadel", 1, true, false, true, false, true, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    commoncause = c.common;
    enter(0, 5, 5, c.com0, c.cit0);
    enter(1, 10, 10, c.com1, c.cit1);
    // Slot 3 is complete and outside the alliance, so it must stay in each case and must not lend
    // its commander or citadel to the other two.
    enter(3, 15, 15, true, true);
    ally(0, 1);
    removedeadplayers();
    EXPECT_EQ(controller[0] == CTRL_DEAD, c.out0);
    EXPECT_EQ(controller[1] == CTRL_DEAD, c.out1);
    EXPECT_EQ(controller[3], CTRL_AI);
  }
}

TEST_F(Victory, CitadelsOnTheOtherPlanes) {
  // Plane 0 is columns 0..39, plane 1 40..59, plane 2 60..99.
  const struct {
    const char *what;
    int32_t x;
    bool home;
    int16_t cl;
    int32_t has;
  } cases[] = {
      {"Veltmark", 5, false, WARLORD, 1},
      {"the Sky's plane", 65, false, WARLORD, 1},
      {"plane 1", 45, false, WARLORD, 0},
      {"plane 1 with parameter 245", 45, false, WANDERER, 1},
      {"the home square on plane 1", 45, true, WARLORD, 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    enter(0, c.x, 5, false, true, CTRL_AI, c.cl);
    // enter() makes the citadel's square the home square. Cases that test the plane alone have to
    // undo this, or the citadel on plane 1 would count as the home.
    if (!c.home) homex[0] = homey[0] = -1;
    EXPECT_EQ(hascitadel(0), c.has);
    // Handing the one citadel to slot 1 must bring the answer to 0, which shows that the 1 before
    // came from this square.
    squares[c.x][5].owner = 1;
    EXPECT_EQ(hascitadel(0), 0);
  }
}

TEST_F(Victory, FollowersOfFreeRecordsGoInOnePassAsInTheLoop) {
  // With a fallen commander the repair of its record releases every bad link.
  const struct {
    uint32_t seed;
    bool fallen;
  } cases[] = {{1, false}, {7, false}, {99, true}, {2024, true}};
  // Compares removeallbadfollowers() with a plain walk written out below, on random worlds that
  // are crowded enough to hold many good and bad links.
  for (const auto &[seed, fallen] : cases) {
    SCOPED_TRACE(seed);
    SetUp();
    seedrnd(seed);
    for (int32_t i = 0; i < 30; i++) putcom(rnd(6), rnd(6), rnd(4), LORD);
    for (int32_t i = 0; i < 400; i++) {
      const int32_t u = putunit(rnd(6), rnd(6), rnd(4), BODY);
      // With comlast at 29 this gives links from -2 to 34, so it covers units without a commander,
      // links to real records and links beyond the last one.
      setunitfol(u, rnd(comlast + 8) - 2);  // also past comlast
      if (rnd(10) == 0) unittab[u].hp = 0;
    }
    // Frees up to eight records while units still follow them. The draws may repeat, so there can
    // be fewer.
    for (int32_t i = 0; i < 8; i++) setcomunit(rnd(comlast + 1), -1);
    for (int32_t i = 0; i < 3 && fallen; i++) {
      const int32_t c = rnd(comlast + 1);
      // A record freed above has unr -1, which must not be used as an index into unittab.
      if (comtab[c].unr >= 0) unittab[comtab[c].unr].hp = 0;
    }
    // Both ways must start from the same damaged world, so the copies are taken after the last
    // change and before the first repair.
    const std::vector<unit> units(unittab, unittab + unitlast + 1);
    const std::vector<com> coms(comtab, comtab + comlast + 1);
    // The walk over all units for each free record.
    for (int32_t c = 0; c <= comlast; c++) {
      if (comtab[c].unr >= 0) {
        removebadfollowers(c);
        continue;
      }
      // A free record has no unit to compare owner and square with, so each link to it is dropped.
      for (int32_t u = 0; u <= unitlast; u++)
        if (unittab[u].fol == c) setunitfol(u, -1);
    }
    std::vector<int32_t> literal;
    for (int32_t u = 0; u <= unitlast; u++) literal.push_back(unittab[u].fol);
    // The copies write the fol and unr fields directly and pass by setunitfol() and setcomunit().
    // The indexes still describe the repaired world and have to be rebuilt before the one pass
    // runs.
    std::copy(units.begin(), units.end(), unittab); rebuildfolindex();
    std::copy(coms.begin(), coms.end(), comtab); rebuildcomindex();
    removeallbadfollowers();
    std::vector<int32_t> onepass;
    for (int32_t u = 0; u <= unitlast; u++) onepass.push_back(unittab[u].fol);
    EXPECT_EQ(onepass, literal);
    EXPECT_NE(std::count(literal.begin(), literal.end(), -1), 0);
    if (!fallen) {
      // Both ways go through records 0 to comlast, so a link past the last record belongs to none
      // of them and survives.
      EXPECT_GT(*std::max_element(literal.begin(), literal.end()), comlast);  // left as it was
    }
  }
}

TEST_F(Victory, TheWinner) {
  // Slots 0..3: controller and team; a Monument of Hades on Veltmark or a
  // God Vessel on plane 1 when asked.
  const struct {
    const char *what;
    // The codes are written as numbers to keep the rows short. None of the negative ones counts as
    // playing, as the row "nobody" shows.
    int16_t ctrl[4];
    // Team 0 means no team: two humans who share it are still rivals, while two humans of team 5
    // win together.
    int16_t team[4];
    // A lone computer player wins, but several of one team give WINNER_NOBODY unless the game runs
    // automatically or is continued.
    uint8_t automatic, cont;
    int8_t resigned;
    int32_t blocker;  // 1 a Monument of Hades on Veltmark, 2 a God Vessel off it
    // For a team the answer is its highest slot still playing, so humans in slots 0 and 2 give 2.
    int32_t winner;
  } cases[] = {
      {"one human of team 0", {0, -1, -1, -1}, {0, 0, 0, 0}, 0, 0, 0, 0, 0},
      {"one computer player", {-4, 1, -1, -1}, {1, 2, 3, 4}, 0, 0, 0, 0, 1},
      {"nobody", {-4, -3, -1, -2}, {1, 1, 1, 1}, 0, 0, 0, 0, WINNER_NOBODY},
      {"two humans of two teams", {0, 0, -1, -1}, {5, 6, 0, 0}, 0, 0, 0, 0, WINNER_NONE},
      {"two humans of one team", {0, -1, 0, -1}, {5, 0, 5, 0}, 0, 0, 0, 0, 2},
      {"two humans sharing team 0", {0, 0, -1, -1}, {0, 0, 0, 0}, 0, 0, 0, 0, WINNER_NONE},
      {"a human and his network seat", {0, 5, -1, -1}, {3, 3, 0, 0}, 0, 0, 0, 0, 1},
      {"computer players of one team", {1, 4, -1, -1}, {5, 5, 0, 0}, 0, 0, 0, 0, WINNER_NOBODY},
      {"the same in automatic mode", {1, 4, -1, -1}, {5, 5, 0, 0}, 1, 0, 0, 0, 1},
      {"the same continued", {1, 4, -1, -1}, {5, 5, 0, 0}, 0, 1, 0, 0, 1},
      {"computer players of two teams continued", {1, 1, -1, -1}, {5, 6, 0, 0}, 0, 1, 0, 0, WINNER_NONE},
      {"a defeated human does not play", {0, -3, -1, -1}, {1, 2, 0, 0}, 0, 0, 0, 0, 0},
      {"a Monument of Hades blocks", {0, -1, -1, -1}, {1, 0, 0, 0}, 0, 0, 0, 1, WINNER_BLOCKED},
      {"not after resigning", {0, -1, -1, -1}, {1, 0, 0, 0}, 0, 0, 1, 1, 0},
      {"nor in automatic mode", {0, -1, -1, -1}, {1, 0, 0, 0}, 1, 0, 0, 1, 0},
      {"a God Vessel elsewhere blocks nothing", {0, -1, -1, -1}, {1, 0, 0, 0}, 0, 0, 0, 2, 0},
      {"a block needs a winner first", {0, 0, -1, -1}, {5, 6, 0, 0}, 0, 0, 0, 1, WINNER_NONE},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    for (int32_t p = 0; p < 4; p++) {
      controller[p] = c.ctrl[p];
      playertab[p].team = c.team[p];
    }
    autorun = c.automatic;
    continuegame = c.cont;
    resigned = c.resigned;
    // Column 5 lies on Veltmark and column 45 on plane 1, so the second blocker stands where it
    // does not count.
    if (c.blocker == 1) putunit(5, 5, PL_HADES, tmpl("Monument of Hades"));
    if (c.blocker == 2) putunit(45, 5, PL_HORRORS, tmpl("God Vessel"));
    EXPECT_EQ(findwinner(), c.winner);
  }
}

TEST_F(Victory, TheForcesThatBlockAVictory) {
  const struct {
    const char *what;
    const char *name;  // "" a plain unit of the Inferno with a wander code
    // A force blocks when its owner, plane and kind all fit and it is alive. Column 5 is on
    // Veltmark, 45 on plane 1 and 65 on the Sky's plane. Raiders need the exact code
    // WANDER_INFERNAL; another code such as 5 does not block.
    int32_t owner, x, wander;
    bool alive;
    int32_t blocker;
  } cases[] = {
      {"raiders of the Inferno", "", PL_INFERNO, 5, WANDER_INFERNAL, true, BLOCK_INFERNO},
      {"other wanderers of the Inferno", "", PL_INFERNO, 5, 5, true, BLOCK_NONE},
      {"raiders of the Inferno in the Sky", "", PL_INFERNO, 65, WANDER_INFERNAL, true, BLOCK_NONE},
      {"raiders of another owner", "", PL_HADES, 5, WANDER_INFERNAL, true, BLOCK_NONE},
      {"the Monument of Hades", "Monument of Hades", PL_HADES, 5, 0, true, BLOCK_HADES},
      {"a destroyed Monument", "Monument of Hades", PL_HADES, 5, 0, false, BLOCK_NONE},
      {"a Monument of the independents", "Monument of Hades", PL_INDEPENDENTS, 5, 0, true, BLOCK_NONE},
      {"a God Vessel", "God Vessel", PL_HORRORS, 5, 0, true, BLOCK_GODS},
      {"a God Vessel on plane 1", "God Vessel", PL_HORRORS, 45, 0, true, BLOCK_NONE},
      {"a Legion of Gods", "Legion of Gods", PL_HORRORS, 5, 0, true, BLOCK_GODS},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    const int32_t u = putunit(c.x, 5, c.owner, c.name[0] ? tmpl(c.name) : BODY);
    if (c.wander) setextraability(u, 1209, c.wander);
    if (!c.alive) unittab[u].hp = 0;
    EXPECT_EQ(victoryblocker(), c.blocker);
  }
}

TEST_F(Victory, BlockersAreAnnouncedWhenTheyChangeAndEachSummer) {
  const std::string title = "No Ruler of Veltmark Yet: ";
  const std::string hades = title +
                            "The Forces of Hades are contesting the rulership of Veltmark. The Monument of Hades "
                            "must be destroyed before any living being can claim rulership of Veltmark.";
  const std::string gods = title + "There can be no ruler as long as roaming Gods are destroying Veltmark.";
  const std::string inferno = title +
                              "The Infernal Forces are contesting the rulership of Veltmark. They must be dealt with "
                              "before anyone else can claim rulership of Veltmark.";
  // One human alone would win at once, so there is a victory for the monument to hold back.
  enter(0, 5, 5, true, true, CTRL_HUMAN);
  const int32_t monument = putunit(8, 8, PL_HADES, tmpl("Monument of Hades"));
  announcevictory();
  EXPECT_EQ(mailof(0), std::vector<std::string>{hades});
  EXPECT_EQ(lastblocker, BLOCK_HADES);
  // lastblocker already names Hades, and an unchanged force is not announced again outside the
  // first month of Summer.
  announcevictory();  // the same force, in Autumn
  EXPECT_EQ(mailof(0).size(), 1u);
  season = 0;
  seasonleft = 3;  // the first month of Summer
  announcevictory();
  EXPECT_EQ(mailof(0), (std::vector<std::string>{hades, hades}));
  // Leaves the first month of Summer, so the next message can come just from the change of the
  // blocking force.
  seasonleft = 2;
  unittab[monument].hp = 0;
  putunit(8, 8, PL_HORRORS, tmpl("God Vessel"));
  announcevictory();
  EXPECT_EQ(mailof(0), (std::vector<std::string>{hades, hades, gods}));
  // The God Vessel is still alive, yet the raider's message is the one sent: the Inferno goes
  // before the Gods when both block.
  const int32_t raider = putunit(9, 9, PL_INFERNO, BODY);
  setextraability(raider, 1209, WANDER_INFERNAL);
  announcevictory();
  EXPECT_EQ(mailof(0).back(), inferno);
  for (int32_t n = 0; n <= msglast; n++) {
    EXPECT_EQ(messages[n].type, MSG_NOTICE);
    EXPECT_EQ(messages[n].from, -1);
  }
}

TEST_F(Victory, TheWinnerIsAnnounced) {
  const struct {
    const char *what;
    int16_t ctrl[3];
    int16_t team[3];
    std::string mail;
    // The extra field carries what findwinner() answers: the winner's slot, for a team its highest
    // slot, here 1 for slots 0 and 1, or WINNER_NOBODY. The text itself names a team by its
    // number, 7.
    int32_t extra;
  } cases[] = {
      {"a player", {CTRL_HUMAN, -1, -1}, {1, 2, 3}, "Winner: Alda has won the game.", 0},
      {"a team", {CTRL_HUMAN, CTRL_HUMAN, -1}, {7, 7, 3}, "Winner: Team 7 has won the game.", 1},
      {"nobody", {CTRL_LASTTURN, -1, -1}, {1, 2, 3}, "Game Over: Everyone was defeated.", WINNER_NOBODY},
      {"no winner yet", {CTRL_HUMAN, CTRL_HUMAN, -1}, {1, 2, 3}, "", 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    for (int32_t p = 0; p < 3; p++) {
      controller[p] = c.ctrl[p];
      playertab[p].team = c.team[p];
    }
    announcevictory();
    if (c.mail.empty()) {
      EXPECT_EQ(msglast, -1);
      continue;
    }
    EXPECT_EQ(mailof(0), std::vector<std::string>{c.mail});
    EXPECT_EQ(messages[0].type, MSG_GAMEEND);
    EXPECT_EQ(messages[0].extra, c.extra);
  }
}

TEST_F(Victory, ConquestOfTheLastCitadelEliminates) {
  enter(0, 5, 5, false, true);
  // The commander stands away from the citadel, so slot 0 loses the citadel without a battle and
  // falls with its commander alive. The log shows this as hascom 1 and hascit 0.
  putcom(10, 10, 0, LORD);
  enter(3, 15, 15, true, true);
  putunit(5, 5, 3, BODY);
  // The log lines checked below are written to standard output at this debug level.
  debuglevel = 1;
  testing::internal::CaptureStdout();
  // Taking the square also runs the elimination: after this one call slot 0 is dead and slot 3 is
  // the winner.
  checkconqsq(5, 5);
  const std::string out = testing::internal::GetCapturedStdout();
  debuglevel = 0;
  EXPECT_EQ(squares[5][5].owner, 3);
  EXPECT_EQ(controller[0], CTRL_DEAD);
  EXPECT_NE(out.find("removing player 0 (turn 5, hascom 1, hascit 0, class 1 'Warlord')\n"), std::string::npos)
      << out;
  EXPECT_NE(out.find("dpo: player 0, fight_winner -1\n"), std::string::npos) << out;
  EXPECT_EQ(gamewinner, 3);
}

TEST_F(Victory, TheForcedEndOfAnAutomaticGameStands) {
  // From the last month of an automatic game on, the strongest contender's
  // win stands through every later asking of who is left, as after each
  // battle; only a real winner takes its place.
  const struct {
    const char *what;
    uint8_t automatic;
    int32_t month;
    int32_t before;  // the winner already named
    bool secondfalls;
    int32_t after;
  } cases[] = {
      {"the forced winner stands", 1, AUTORUN_LASTMONTH, 1, false, 1},
      {"and later on", 1, AUTORUN_LASTMONTH + 40, 1, false, 1},
      {"a real winner takes its place", 1, AUTORUN_LASTMONTH, 1, true, 0},
      {"none named, none made", 1, AUTORUN_LASTMONTH, WINNER_NONE, false, WINNER_NONE},
      {"not before the last month", 1, AUTORUN_LASTMONTH - 1, 1, false, WINNER_NONE},
      // Computer players alone end a game that does not play itself.
      {"not outside an automatic game", 0, AUTORUN_LASTMONTH, 1, false, WINNER_NOBODY},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    enter(0, 5, 5, true, true);
    // When secondfalls is set, slot 1 has neither commander nor citadel and is eliminated, which
    // leaves slot 0 as a real winner.
    enter(1, 15, 15, !c.secondfalls, !c.secondfalls);
    // Two different teams, so while both play there is no real winner, and a name in gamewinner
    // can come just from the value set below.
    playertab[0].team = 1;
    playertab[1].team = 2;
    autorun = c.automatic;
    gameturn = c.month;
    // Stands for the winner named earlier. The call keeps it from AUTORUN_LASTMONTH on in an
    // automatic game; a month earlier it is replaced by WINNER_NONE.
    gamewinner = c.before;
    removedeadplayers();
    EXPECT_EQ(gamewinner, c.after);
  }
}

TEST_F(Victory, NothingHappensBeforeTheGameStarts) {
  // Without commander and citadel this slot would fall in a running game, so its survival is due
  // to the month -1 alone.
  enter(0, 5, 5, false, false);
  gameturn = -1;
  removedeadplayers();
  EXPECT_EQ(controller[0], CTRL_AI);
}

}  // namespace
