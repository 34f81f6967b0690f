// The seals, the riders of the Apocalypse and the Blood Sun.
#include "turn/seals.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "classes/players.h"
#include "runtime/rng.h"
#include "turn/monthkeeperfixture.h"
#include "units/ability.h"
#include "units/unitstore.h"
#include "world/squares.h"
#include "worldgen/planes.h"

namespace {

const char *const WAR =
    "The apocalypse is coming closer. War has come to Veltmark.";
const char *const FAMINE =
    "The apocalypse is coming closer. Famine has come to Veltmark.";
const char *const SIXTH = "Suddenly the sixth of the seven seals that keep the "
                          "Celestial realm imprisoned was broken.";
const char *const DROUGHT = "A severe drought has struck Veltmark. Income for "
                            "all farms will be reduced.";

class Seals : public monthkeeper {
protected:
  void SetUp() override {
    monthkeeper::SetUp();
    resetseals();
  }
  void TearDown() override {
    resetseals();
    monthkeeper::TearDown();
  }
  // The seals' progress lives in globals, so it is cleared both before and after each test.
  // Otherwise a stage or world flag set by one test would decide the outcome of the next.
  static void resetseals() {
    sealsbroken = 0;
    sealstage = 0;
    apocalypsemonths = 0;
    worldflags = 0;
    infernoactive = 0;
  }
  // The followers of a commander that stand with it.
  static int32_t followers(int32_t cnr, const char *name) {
    const int32_t u = comtab[cnr].unr;
    int32_t n = 0;
    // The range includes unitlast itself. Units with no hp can still occupy a slot, and the
    // commander's own unit is left out, so only living companions on its square are counted.
    for (int32_t v = 0; v <= unitlast; v++)
      if (v != u && unittab[v].hp > 0 && unittab[v].fol == cnr &&
          unittab[v].x == unittab[u].x && unittab[v].y == unittab[u].y &&
          strcmp(montab[unittab[v].mnr].name, name) == 0)
        n++;
    return n;
  }
};

TEST_F(Seals, TheRidersComeOneStageAMonth) {
  // Both riders share one name, so the prefix before the colon is what tells the two templates
  // apart.
  const int32_t war = putcom(3, 3, PL_INFERNO, mn2n("0:Apocalyptic Rider", 0));
  const int32_t famine =
      putcom(3, 3, PL_INFERNO, mn2n("2:Apocalyptic Rider", 0));
  const int32_t old = putunit(3, 3, PL_INFERNO, MW_SOLDIER, war);
  // The stage trails the broken seals by two, and each call makes up one: 3 to 4 brings War, 4 to
  // 5 brings Famine, and the third call finds both at 5.
  sealsbroken = 5;
  sealstage = 3;
  infernoactive = 1;

  apocalypsemonth();
  EXPECT_EQ(sealstage, 4u);
  EXPECT_EQ(news(), std::vector<std::string>{WAR});
  const unit &rider = unittab[comtab[war].unr];
  EXPECT_FALSE(rider.x == 3 && rider.y == 3);
  EXPECT_EQ(getplane(rider.x, rider.y), PLANE_VELTMARK);
  // The old army stays behind, free; War raises a new one where it lands.
  EXPECT_EQ(unittab[old].fol, FOL_NONE);
  EXPECT_EQ(unittab[old].x, 3);
  // Only a lower bound is checked for each troop type, so the size of War's army may vary without
  // failing the test.
  EXPECT_GE(followers(war, "Spearman"), 1);
  EXPECT_GE(followers(war, "Swordsman"), 1);
  EXPECT_GE(followers(war, "Archer"), 1);

  apocalypsemonth();
  EXPECT_EQ(sealstage, 5u);
  // The news list accumulates over the calls, so War's message is still expected in front of
  // Famine's.
  EXPECT_EQ(news(), (std::vector<std::string>{WAR, FAMINE}));
  EXPECT_FALSE(unittab[comtab[famine].unr].x == 3 &&
               unittab[comtab[famine].unr].y == 3);

  // Caught up: nothing more comes.
  apocalypsemonth();
  EXPECT_EQ(sealstage, 5u);
  EXPECT_EQ(news().size(), 2u);
}

// The Apocalypse's plague diseases those it strikes, and its swarms come to
// flooded land as to any land that is not water.
TEST_F(Seals, TheApocalypseBringsPlagueAndSwarmsOverFloodedLand) {
  const plane &main = planes[PLANE_VELTMARK];
  // A chequerboard floods half the plane, so the swarms can meet flooded land without the test
  // having to know where they arrive.
  for (int32_t x = main.x0; x < main.x0 + main.w; x++)
    for (int32_t y = main.y0; y < main.y0 + main.h; y++)
      if ((x + y) % 2 == 0) squares[x][y].spec |= SQ_FLOODED;
  std::vector<int32_t> crowd;
  // Twenty soldiers on one square give the plague many chances to strike, since which of them fall
  // ill is left to the draws.
  for (int32_t i = 0; i < 20; i++)
    crowd.push_back(putunit(px(PLANE_VELTMARK, 2), 2, 0, MW_SOLDIER));
  sealstage = SEALSTAGE_APOCALYPSE;
  sealsbroken = SEALSTAGE_APOCALYPSE + 1;
  infernoactive = 1;

  apocalypsemonth();
  int32_t diseased = 0;
  for (int32_t u : crowd)
    if (unittab[u].flags & UST_DISEASED) diseased++;
  EXPECT_GT(diseased, 0);
  int32_t swarmed = 0;
  // The test puts no Inferno unit itself, so a living one on a flooded Veltmark square is taken as
  // part of a swarm.
  for (int32_t u = 0; u <= unitlast; u++) {
    const unit &un = unittab[u];
    if (un.hp > 0 && un.owner == PL_INFERNO && getplane(un.x, un.y) == PLANE_VELTMARK &&
        (squares[un.x][un.y].spec & SQ_FLOODED))
      swarmed++;
  }
  EXPECT_GT(swarmed, 0);
}

TEST_F(Seals, TheSixthSealNeedsAGatewayToInferno) {
  const int32_t ix = px(PLANE_INFERNO, 5);
  const struct {
    const char *name;
    int32_t stage, broken;
    uint8_t active;
    int16_t veltmark, inferno; // portal numbers of two squares
    bool breaks;
  } cases[] = {
      {"a gateway to Inferno", 5, 5, 1, 4321, 4321, true},
      {"matched through a one-way exit", 5, 5, 1, 4321, -4321, true},
      {"no gateway", 5, 5, 1, 4321, 999, false},
      {"Inferno idle", 5, 5, 0, 4321, 4321, false},
      {"the stage lags behind", 4, 5, 1, 4321, 4321, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    again();
    sealstage = static_cast<uint32_t>(c.stage);
    sealsbroken = c.broken;
    infernoactive = c.active;
    // The two squares pair up when their numbers agree apart from the sign: 4321 matches -4321 but
    // not 999. A match alone is not enough, as Inferno must be active and the stage must equal the
    // number of broken seals.
    squares[5][5].portal = c.veltmark;
    squares[ix][5].portal = c.inferno;
    // The Cardinal's draw comes first; without a Cardinal it changes nothing.
    ASSERT_NE(seedwhere([] { return rnd(100) < 2 && rnd(100) < 2; }), 0u);
    sealsbreak();
    // A refused case must leave the count as it was and also post no news.
    EXPECT_EQ(sealsbroken, c.breaks ? 6 : c.broken);
    EXPECT_EQ(news(), c.breaks ? std::vector<std::string>{SIXTH}
                               : std::vector<std::string>{});
  }
}

TEST_F(Seals, TheBloodSunShinesWhileItsBearerLives) {
  // With no drought running, the Blood Sun starts one of 6 months and announces it. With 2 months
  // left, the count stays at 2 and no drought message follows.
  for (const int32_t drought : {0, 2}) {
    SCOPED_TRACE(drought);
    again();
    droughtleft = drought;
    const int32_t bearer = putunit(2, 2, PL_INFERNO, MW_SOLDIER);
    // The ability is given to an ordinary soldier, so it is the ability and not the kind of unit
    // that brings the sun.
    setextraability(bearer, FX_BLOODSUN, 1);
    bloodsun();
    EXPECT_EQ(worldflags & WORLDFLAG_BLOODSUN, WORLDFLAG_BLOODSUN);
    EXPECT_EQ(titles().front(), "Blood Sun");
    const std::vector<std::string> texts = news();
    // The size is tested first because the second message exists only when a drought was started.
    const bool droughtnews = texts.size() > 1 && texts[1] == DROUGHT;
    EXPECT_EQ(droughtnews, drought == 0);
    EXPECT_EQ(droughtleft, drought == 0 ? 6 : drought);

    // Zero hp is enough to count as dead, although the unit keeps its slot and its ability.
    unittab[bearer].hp = 0;
    bloodsun();
    EXPECT_EQ(worldflags & WORLDFLAG_BLOODSUN, 0);
    EXPECT_EQ(titles().back(), "Normal Sun");
  }
}

} // namespace
