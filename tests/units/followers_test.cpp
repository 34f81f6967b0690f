// Followers: joining and leaving armies, link repair, the follower-count
// cache and the plane an army travels to.
#include <gtest/gtest.h>

#include "runtime/rng.h"
#include "support/unitfixture.h"
#include "support/worldfixture.h"
#include "units/actionpoints.h"
#include "units/followers.h"
#include "units/items.h"
#include "units/unitstore.h"
#include "world/terrain.h"
#include "world/squares.h"
#include "worldgen/planes.h"

using Followers = unitworld;
using FollowersDeath = unitworld;

// DULLARD's row is rewritten by later tests as an eagle or a ghost, so its name tells nothing
// about its body there.
constexpr int32_t LEADER = 10, TROOP = 11, POST = 12, DULLARD = 13;

// Templates: a leader, a trooper, a stationary post and a stupid brute.
static void followertemplates() {
  plaintemplate(LEADER, "Captain");
  plaintemplate(TROOP, "Spearman");
  plaintemplate(POST, "Watch Post");
  montab[POST].move = MV_STATIONARY;
  plaintemplate(DULLARD, "Brute");
  montab[DULLARD].move = MV_STUPID;
}

// Living units that follow the commander, counted directly.
static int32_t directcount(int32_t cnr) {
  // The walk uses neither the follower lists nor the cached count, so it can judge both. A dead
  // unit may still name its commander and is left out.
  int32_t n = 0;
  for (int32_t u = 0; u <= unitlast; u++)
    if (unittab[u].hp > 0 && unittab[u].fol == cnr) n++;
  return n;
}

// Every cached count and every cached action-point value agrees with a
// fresh count; then every cache is filled, so that the next change must
// forget what it touches.
static void expectcachesright(const char *after) {
  // The assertions leave this function only, not the test that called it. A caller that loops has
  // to ask HasFatalFailure itself.
  for (int32_t c = 0; c <= comlast; c++) {
    if (comtab[c].unr < 0) continue;
    SCOPED_TRACE(after);
    SCOPED_TRACE(c);
    // A count of -1 means nothing is cached, so there is nothing to compare. Any other value must
    // already be right before countfollowers is asked below.
    if (fcc[c] != -1) {
      ASSERT_EQ(fcc[c], directcount(c));
    }
    // The cached value is set aside and the cache emptied first; otherwise gaplwu could return the
    // very value under test.
    const int8_t cached = comtab[c].aplcache;
    comtab[c].aplcache = APLNOTCACHED;
    const int32_t fresh = gaplwu(c);
    if (cached != APLNOTCACHED) {
      ASSERT_EQ(cached, fresh);
    }
    ASSERT_EQ(countfollowers(c), directcount(c));
  }
}

TEST_F(Followers, CanFollowByBodyAndOwner) {
  followertemplates();
  const int32_t c = newcom(2, 2, 0, LEADER);
  const int32_t trooper = newunit(2, 2, 0, -1, TROOP), post = newunit(2, 2, 0, -1, POST);
  const int32_t brute = newunit(2, 2, 0, -1, DULLARD), stranger = newunit(2, 2, 1, -1, TROOP);
  EXPECT_EQ(canfollow(c, trooper), 1);
  EXPECT_EQ(canfollow(c, comtab[c].unr), -1);
  EXPECT_EQ(canfollow(c, post), -1);
  EXPECT_EQ(canfollow(c, stranger), -1);
  // A stupid unit gets 0, apart from the -1 given to units barred by body, owner or bad number, so
  // a caller has to tell three answers apart.
  EXPECT_EQ(canfollow(c, brute), 0);
  EXPECT_EQ(canfollow(-1, trooper), -1);
  EXPECT_EQ(canfollow(comlast + 1, trooper), -1);
}

TEST_F(Followers, JoinAndLeave) {
  followertemplates();
  const int32_t a = newcom(2, 2, 0, LEADER), b = newcom(2, 2, 0, LEADER);
  const int32_t u = newunit(2, 2, 0, a, TROOP);
  // Asking for the count fills the cache before the move. The 0 below then shows that joining
  // another army also updates the commander that was left.
  EXPECT_EQ(countfollowers(a), 1);
  EXPECT_EQ(joincom(u, b), 1);
  EXPECT_EQ(countfollowers(a), 0);
  EXPECT_EQ(countfollowers(b), 1);
  EXPECT_EQ(joincom(u, -1), 1);
  EXPECT_EQ(unittab[u].fol, -1);
  EXPECT_EQ(countfollowers(b), 0);
  EXPECT_EQ(joincom(-1, b), 0);
  // Refusals: a commander's own unit, a post, the stupid, another's unit.
  EXPECT_EQ(joincom(comtab[b].unr, b), 0);
  EXPECT_EQ(joincom(newunit(2, 2, 0, -1, POST), b), 0);
  EXPECT_EQ(joincom(newunit(2, 2, 0, -1, DULLARD), b), 0);
  EXPECT_EQ(joincom(newunit(2, 2, 1, -1, TROOP), b), 0);
  // A commander's unit that keeps its place.
  unittab[comtab[a].unr].flags |= bit(13);
  // A commander's unit may normally join another commander; the flag set above is what refuses it
  // here.
  EXPECT_EQ(joincom(comtab[a].unr, b), 0);
}

TEST_F(Followers, WanderersAndTheStupidKeepTheirFollowers) {
  followertemplates();
  // The second commander uses the TROOP row, so the ability given to LEADER below makes a wanderer
  // of the first alone.
  const int32_t wanderer = newcom(2, 2, 0, LEADER), other = newcom(2, 2, 0, TROOP);
  const int32_t u = newunit(2, 2, 0, wanderer, TROOP);
  setmonability(LEADER, fxid("wander"), 1);
  // The ability is set after the unit has joined, and from then on it bars both a change of
  // commander and a plain release.
  EXPECT_EQ(joincom(u, other), 0);
  EXPECT_EQ(joincom(u, -1), 0);
  EXPECT_EQ(unittab[u].fol, wanderer);
  // Once the wanderer is dead the link can change.
  unittab[comtab[wanderer].unr].hp = 0;
  EXPECT_EQ(joincom(u, other), 1);
}

TEST_F(Followers, ASubCommanderBringsItsArmyButNotItsPosts) {
  followertemplates();
  const int32_t top = newcom(2, 2, 0, LEADER), sub = newcom(2, 2, 0, LEADER);
  newunit(2, 2, 0, sub, TROOP);
  newunit(2, 2, 0, sub, TROOP);
  const int32_t post = newunit(2, 2, 0, -1, POST);
  setunitfol(post, sub);  // tied by a rule that ignores the body
  // The result counts the units moved: the sub-commander and its two troopers. The troopers now
  // follow top directly, which is why top has 3 followers and sub keeps just the post.
  EXPECT_EQ(setfollower(top, comtab[sub].unr), 3);
  EXPECT_EQ(unittab[comtab[sub].unr].fol, top);
  EXPECT_EQ(unittab[post].fol, sub);
  EXPECT_EQ(countfollowers(top), 3);
  EXPECT_EQ(countfollowers(sub), 1);
  EXPECT_EQ(setfollower(-1, 0), 0);
  EXPECT_EQ(setfollower(top, unitlast + 1), 0);
}

TEST_F(Followers, RepairReleasesBrokenLinks) {
  followertemplates();
  const int32_t c = newcom(2, 2, 0, LEADER);
  // Four followers start with sound links and three are then broken one way each: another square,
  // death and another owner. The fourth, near, must survive the repair.
  const int32_t near = newunit(2, 2, 0, c, TROOP), far = newunit(3, 3, 0, c, TROOP);
  const int32_t dead = newunit(2, 2, 0, c, TROOP), turned = newunit(2, 2, 0, c, TROOP);
  unittab[dead].hp = 0;
  unittab[turned].owner = 1;
  // A commander that follows itself would make a loop, so the repair has to cut this link too.
  setunitfol(comtab[c].unr, c);
  removebadfollowers(c);
  EXPECT_EQ(unittab[near].fol, c);
  for (int32_t u : {far, dead, turned, comtab[c].unr}) EXPECT_EQ(unittab[u].fol, -1) << u;
  // A dead commander releases everyone; a free one too.
  const int32_t d = newcom(2, 2, 0, LEADER), e = newcom(2, 2, 0, LEADER);
  const int32_t f1 = newunit(2, 2, 0, d, TROOP), f2 = newunit(2, 2, 0, e, TROOP);
  unittab[comtab[d].unr].hp = 0;
  // This commander no longer has a unit. The repair below names d, yet the follower of e must be
  // free afterwards as well.
  setcomunit(e, -1);
  removebadfollowers(d);
  EXPECT_EQ(unittab[f1].fol, -1);
  EXPECT_EQ(unittab[f2].fol, -1);
  EXPECT_EQ(unittab[near].fol, c);
  expectcachesright("repair");
}

TEST_F(FollowersDeath, LinksBeyondTheTableAreFatal) {
  followertemplates();
  const int32_t u = newunit(2, 2, 0, -1, TROOP);
  setunitfol(u, MAXCOMS);
  EXPECT_DEATH(fixallfollowers(), "gfol");
  EXPECT_DEATH(resetfollowercount(MAXCOMS), "fcc: bad cnr");
  // Resetting a commander's count also looks at whom its own unit follows. A bad link there stops
  // the program with a different message from a bad commander number.
  const int32_t c = newcom(2, 2, 0, LEADER);
  setunitfol(comtab[c].unr, MAXCOMS);
  EXPECT_DEATH(resetfollowercount(c), "fcc: bad f");
}

TEST_F(Followers, FreeCommandersFollowNobody) {
  followertemplates();
  const int32_t a = newcom(2, 2, 0, LEADER), b = newcom(2, 2, 0, LEADER);
  newcom(2, 2, 1, LEADER);
  EXPECT_EQ(countfreecoms(0), 2);
  // A commander whose unit joins an army is no longer free, so player 0 goes from 2 to 1 while
  // player 1 is untouched.
  joincom(comtab[b].unr, a);
  EXPECT_EQ(countfreecoms(0), 1);
  EXPECT_EQ(countfreecoms(1), 1);
}

TEST_F(Followers, TargetPlanes) {
  makeworld({{20, 20, TERR_PLAIN}, {20, 20, TERR_PLAIN}, {20, 20, TERR_PLAIN}, {20, 20, TERR_PLAIN},
             {20, 20, TERR_PLAIN}, {20, 20, TERR_PLAIN}, {20, 20, TERR_PLAIN}, {20, 20, TERR_PLAIN},
             {20, 20, TERR_PLAIN}, {20, 20, TERR_PLAIN}});
  followertemplates();
  // Going up, the planes form the chain 4, 3, 0, 2, 1, and going down reverses it. A step off
  // either end, such as 4 down or 1 up, leads to 9, as do the steps shown from 5 and 8. Plane 9
  // leads to itself.
  const struct {
    int32_t plane, dir, target;
  } cases[] = {{0, -1, 3}, {0, 1, 2}, {0, 0, 0}, {9, -1, 9}, {9, 1, 9}, {1, 1, 9}, {1, -1, 2},
               {5, 1, 9},  {8, -1, 9}, {4, -1, 9}, {4, 1, 3}, {2, -1, 0}, {3, 1, 0}, {2, 1, 1}, {3, -1, 4}};
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.plane << " dir " << c.dir);
    const int32_t k = newcom(planes[c.plane].x0 + 5, 5, 0, LEADER);
    EXPECT_EQ(shifttargetplane(k, c.dir), c.target);
  }
  EXPECT_EQ(shifttargetplane(-1, 0), 0);
}

// A random sequence of what armies go through; after each step every cache
// must agree with a fresh count.
TEST_F(Followers, CachesStayRightThroughRandomOperations) {
  followertemplates();
  // The item gives MV_FAST to its bearer, so handing it out or taking it away changes an army's
  // action points without changing its size.
  const int32_t fast = makeitem(1, {}, 0, 0, 0, MV_FAST);
  itemtab[fast].type = IT_MISC;
  itemlast = 1;
  // A fixed seed makes a failing run repeat exactly.
  seedrnd(777);
  for (int32_t step = 0; step < 1500; step++) {
    const int32_t op = rnd(10);
    // Until something exists the pick is -1, and the cases below test for that before they use it.
    const int32_t anyunit = unitlast >= 0 ? rnd(unitlast + 1) : -1;
    const int32_t anycom = comlast >= 0 ? rnd(comlast + 1) : -1;
    const int32_t x = 2 + rnd(2), owner = rnd(2);
    switch (op) {
      case 0:
        newcom(x, x, owner, LEADER);
        break;
      case 1:
      case 2:
        // A commander slot may have lost its unit, and a new unit must not be tied to such a slot,
        // so it starts free instead.
        newunit(x, x, owner, anycom >= 0 && comtab[anycom].unr >= 0 ? anycom : -1, rnd(4) == 0 ? POST : TROOP);
        break;
      case 3:
        // One time in three the unit is released. Refused joins are welcome too, since they must
        // leave the caches right as well.
        if (anyunit >= 0) joincom(anyunit, rnd(3) == 0 ? -1 : anycom);
        break;
      case 4:
        if (anyunit >= 0 && anycom >= 0) setfollower(anycom, anyunit);
        break;
      case 5:
        if (anyunit >= 0) killunit(anyunit);
        break;
      case 6:
        // A death in battle: the battle forgets the unit's caches.
        if (anyunit >= 0 && unittab[anyunit].hp > 0) {
          // Setting hp bypasses killunit, so nothing updates the caches by itself. Without the
          // call below, the commander's cached count would still include the dead unit.
          unittab[anyunit].hp = 0;
          resetunitfollowercount(anyunit);
        }
        break;
      case 7:
        if (anyunit >= 0 && unittab[anyunit].hp > 0) {
          // The step works as a switch: a bearer gives the item up and any other living unit is
          // offered it, so both directions are exercised.
          if (unittab[anyunit].items[6] == fast) removeitem(anyunit, fast);
          else giveitem(anyunit, fast, nullptr);
        }
        break;
      case 8:
        if (anycom >= 0 && rnd(2)) removebadfollowers(anycom);
        else fixallfollowers();
        break;
      case 9:
        if (anycom >= 0) flyplanes(anycom, rnd(2) ? 1 : -1);
        break;
    }
    // The names stand in the order of the case numbers, and a new case needs its entry here or a
    // failure would be traced to the wrong operation.
    static const char *const opnames[] = {"newcom", "newunit", "newunit", "joincom", "setfollower",
                                          "killunit", "death", "item", "repair", "flight"};
    expectcachesright(opnames[op]);
    // A fatal failure in the helper returns only from the helper, so the loop stops here before
    // later steps add errors of their own.
    if (HasFatalFailure()) return;
  }
}

TEST_F(Followers, FlyingUpLeavesTheWalkersBehind) {
  followertemplates();
  plaintemplate(DULLARD, "Eagle");
  montab[DULLARD].move = MV_FLYING;
  montab[LEADER].move = MV_FLYING;
  const int32_t c = newcom(5, 5, 0, LEADER);
  const int32_t eagle = newunit(5, 5, 0, c, DULLARD), walker = newunit(5, 5, 0, c, TROOP);
  EXPECT_EQ(countfollowers(c), 2);
  // The leader and the eagle can both fly; the trooper cannot and is released where it stands,
  // which takes the count from 2 to 1.
  flyplanes(c, 1);
  const int32_t own = comtab[c].unr;
  EXPECT_EQ(getplane(unittab[own].x, unittab[own].y), PLANE_SKY);
  EXPECT_EQ(getplane(unittab[eagle].x, unittab[eagle].y), PLANE_SKY);
  EXPECT_EQ(unittab[walker].fol, -1);
  EXPECT_EQ(getplane(unittab[walker].x, unittab[walker].y), PLANE_VELTMARK);
  EXPECT_EQ(countfollowers(c), 1);
  EXPECT_EQ(unittab[own].apused, 2);
  EXPECT_EQ(unittab[eagle].apused, 2);
  // A unit left behind pays nothing, since it did not make the journey.
  EXPECT_EQ(unittab[walker].apused, 0);
  // The way down costs nothing; flying down from the main world goes nowhere.
  flyplanes(c, -1);
  EXPECT_EQ(getplane(unittab[own].x, unittab[own].y), PLANE_VELTMARK);
  // The total stays at the 2 points of the way up.
  EXPECT_EQ(unittab[own].apused, 2);
  flyplanes(c, -1);
  EXPECT_EQ(getplane(unittab[own].x, unittab[own].y), PLANE_VELTMARK);
  expectcachesright("flight");
}

TEST_F(Followers, PlaneShiftingTakesThoseWhoPassWalls) {
  makeworld({{20, 20, TERR_PLAIN}, {20, 20, TERR_PLAIN}, {20, 20, TERR_PLAIN}, {20, 20, TERR_PLAIN}});
  followertemplates();
  montab[DULLARD].move = MV_PASSWALL;
  // The leader has no wall-passing move and shifts all the same; the ability decides which
  // followers come along.
  const int32_t c = newcom(5, 5, 0, LEADER);
  const int32_t ghost = newunit(5, 5, 0, c, DULLARD), walker = newunit(5, 5, 0, c, TROOP);
  planeshiftarmy(c, -1);
  const int32_t own = comtab[c].unr;
  EXPECT_EQ(getplane(unittab[own].x, unittab[own].y), PLANE_AGARTHA);
  EXPECT_EQ(getplane(unittab[ghost].x, unittab[ghost].y), PLANE_AGARTHA);
  EXPECT_EQ(unittab[walker].fol, -1);
  // The shift costs 3 points to the leader and to the follower that came with it.
  EXPECT_EQ(unittab[own].apused, 3);
  EXPECT_EQ(unittab[ghost].apused, 3);
  expectcachesright("planeshift");
}

TEST_F(Followers, TunnelsLinkBothEnds) {
  makeworld({{20, 20, TERR_PLAIN}, {20, 20, TERR_PLAIN}, {20, 20, TERR_PLAIN}, {20, 20, TERR_PLAIN}});
  followertemplates();
  const int32_t c = newcom(5, 5, 0, LEADER);
  const int32_t u = newunit(5, 5, 0, c, TROOP);
  // An ordinary trooper goes through with its leader, whereas a plane shift would have left it
  // behind.
  tunnelplanes(c, -1, 1);
  const int32_t own = comtab[c].unr;
  const unit &o = unittab[own];
  EXPECT_EQ(getplane(o.x, o.y), PLANE_AGARTHA);
  EXPECT_EQ(getplane(unittab[u].x, unittab[u].y), PLANE_AGARTHA);
  EXPECT_EQ(squares[5][5].terrain, 104);
  EXPECT_GE(squares[5][5].portal, 1000);
  // Both ends carry the same portal number, and that equality is what ties the two squares
  // together.
  EXPECT_EQ(squares[o.x][o.y].portal, squares[5][5].portal);
  // The passage costs 12 points, for the follower as much as for the leader.
  EXPECT_EQ(o.apused, 12);
  EXPECT_EQ(unittab[u].apused, 12);
}
