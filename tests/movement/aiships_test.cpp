// Ship captains of computer players: the spare room of an army's boats, the
// captain test, boats and passengers gathered round by round and overloads
// shed.
#include <gtest/gtest.h>

#include "aiworld.h"
#include "movement/aiships.h"
#include "support/worldfixture.h"
#include "units/fx.h"
#include "units/montab.h"
#include "units/names.h"
#include "units/unitstore.h"
#include "world/occupancy.h"
#include "world/squares.h"

using Aiships = aiworld;

namespace {

constexpr int16_t PORT = 79;

// A commander of player 0 in the port at (5, 5).
int32_t inport() {
  paint(5, 5, 1, 1, PORT);
  return mover(5, 5, 0);
}

// An unled unit of player 0 in the port carrying n (a boat when n >= 1).
int32_t waiting(int32_t n, bool crew = false) {
  const int32_t u = troop(5, 5, 0, n > 0 ? MV_WATER : 0);
  if (n) setmonability(unittab[u].mnr, FX_TRANSPORT, n);
  if (crew) unittab[u].flags |= UST_SHIPCREW;
  return u;
}

bool iscrew(int32_t u) { return (unittab[u].flags & UST_SHIPCREW) != 0; }

}  // namespace

TEST_F(Aiships, SpareRoomOfTheBoats) {
  const int32_t c = inport();
  EXPECT_EQ(sparetransport(c), -1);
  boat(c, 4);
  EXPECT_EQ(sparetransport(c), 3);
  follower(c, 0);
  const int32_t dead = follower(c, 0);
  unittab[dead].hp = 0;  // followers are counted as they are
  EXPECT_EQ(sparetransport(c), 1);
  const int32_t stranger = troop(5, 5, 1);
  setunitfol(stranger, c);  // another player's unit is no member
  EXPECT_EQ(sparetransport(c), 1);
  const int32_t leaky = follower(c, 0);
  setmonability(unittab[leaky].mnr, FX_TRANSPORT, -2);
  EXPECT_EQ(sparetransport(c), 0);
  EXPECT_EQ(sparetransport(-1), 0);
  unittab[own(c)].x = -1;
  EXPECT_EQ(sparetransport(c), 0);
}

TEST_F(Aiships, TheCaptainTest) {
  struct captaincase {
    const char *what;
    int32_t followers;  // plain followers of the commander
    int32_t boats;      // transport of one unled boat, 0 none
    int32_t sailors;    // unled units without transport
    bool large;         // a follower too large for a boat
    const char *log;    // the line after the port line, "" none
    bool captain;
  };
  const captaincase cases[] = {
      {"no boats", 0, 0, 3, false, "", false},
      {"boats for fewer than the army", 2, 2, 0, false, "aiship: %s  men 3, boats 2, no good\n", false},
      {"too few to sail the boats", 0, 4, 0, false, "", false},
      {"enough to sail", 0, 4, 1, false, "aiship: %s is a captain, boats 4, sailors 2\n", true},
      {"a follower too large", 1, 4, 3, true, "", false},
  };
  for (const captaincase &k : cases) {
    SCOPED_TRACE(k.what);
    fresh();
    const int32_t c = inport();
    for (int32_t i = 0; i < k.followers; i++) follower(c, 0);
    if (k.large) montab[unittab[follower(c, 0)].mnr].spec |= SPEC_SIZE2X2;
    if (k.boats) waiting(k.boats);
    for (int32_t i = 0; i < k.sailors; i++) waiting(0);
    const std::string log = logof(1, [c] { shipstep(c); });
    char expect[300];
    snprintf(expect, sizeof expect, "aiship: %s is in port, maybecaptain\n", fullcomname(c));
    std::string lines = expect;
    snprintf(expect, sizeof expect, k.log, fullcomname(c));
    lines += expect;
    if (k.captain) {
      EXPECT_EQ(log.substr(0, lines.size()), lines);
    } else {
      EXPECT_EQ(log, lines);
    }
    EXPECT_EQ(iscrew(own(c)), k.captain);
  }
}

TEST_F(Aiships, NoPortNoCaptain) {
  const int32_t c = mover(5, 5, 0);
  waiting(4);
  waiting(0);
  waiting(0);
  EXPECT_EQ(logof(1, [c] { shipstep(c); }), "");
  EXPECT_FALSE(iscrew(own(c)));
}

TEST_F(Aiships, BoatsAndPassengersRoundByRound) {
  const int32_t c = inport();
  const int32_t plainboat = waiting(2);
  const int32_t crewboat = waiting(3, true);
  const int32_t plainman = waiting(0);
  const int32_t crewman = waiting(0, true);
  const int32_t stupid = troop(5, 5, 0, MV_STUPID);
  const int32_t rooted = troop(5, 5, 0, MV_STATIONARY);
  const int32_t lastman = waiting(0);
  const std::string log = logof(1, [c] { shipstep(c); });
  // Fleet boats and fleet passengers come first: the crew boat (3 places, 2
  // spare beside the captain), the plain boat (4 spare), then passengers
  // while 3 or more places are spare; a boat carries itself. Every unled unit
  // without transport counts as a sailor.
  EXPECT_EQ(unittab[crewboat].fol, c);
  EXPECT_EQ(unittab[plainboat].fol, c);
  EXPECT_EQ(unittab[crewman].fol, c);
  EXPECT_EQ(unittab[plainman].fol, c);
  EXPECT_EQ(unittab[lastman].fol, -1);
  EXPECT_EQ(unittab[stupid].fol, -1);
  EXPECT_EQ(unittab[rooted].fol, -1);
  EXPECT_EQ(sparetransport(c), 2);
  const char *name = fullcomname(c);
  EXPECT_EQ(log, std::string("aiship: ") + name + " is in port, maybecaptain\n" + "aiship: " + name +
                     " is a captain, boats 5, sailors 6\n"
                     "aiship: +boat 2\n"
                     "aiship: +boat 4\n"
                     "aiship: +sailor 3\n"
                     "aiship: +sailor 2\n");
}

TEST_F(Aiships, ACaptainStaysOne) {
  const int32_t c = inport();
  unittab[own(c)].flags |= UST_SHIPCREW;
  const int32_t b = waiting(4);
  const std::string log = logof(1, [c] { shipstep(c); });
  EXPECT_NE(log.find("is a captain, boats 1000, sailors 1000\n"), std::string::npos) << log;
  EXPECT_EQ(unittab[b].fol, c);
}

TEST_F(Aiships, OverloadedBoatsShedPassengersCrewFirst) {
  const int32_t c = inport();
  unittab[own(c)].flags |= UST_SHIPCREW;
  boat(c, 2);
  const int32_t a = follower(c, 0);
  const int32_t b = follower(c, 0);
  const int32_t d = follower(c, 0);
  const int32_t crew = follower(c, 0);
  unittab[crew].flags |= UST_SHIPCREW;
  // 2 places for the captain and four passengers: 3 too many.
  const std::string log = logof(1, [c] { shipstep(c); });
  EXPECT_EQ(unittab[crew].fol, -1);
  EXPECT_EQ(unittab[a].fol, -1);
  EXPECT_EQ(unittab[b].fol, -1);
  EXPECT_EQ(unittab[d].fol, c);
  EXPECT_EQ(sparetransport(c), 0);
  EXPECT_NE(log.find("aiship: too many sailors -3\naiship: -sailor -2\naiship: -sailor -1\naiship: -sailor 0\n"),
            std::string::npos)
      << log;
  // Without any boat nobody is sent away.
  const int32_t e = inport();
  unittab[own(e)].flags |= UST_SHIPCREW;
  const int32_t f = follower(e, 0);
  shipstep(e);
  EXPECT_EQ(unittab[f].fol, e);
}
