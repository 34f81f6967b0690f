/*
 * Brings the state shared by the start tests to known values and fills in the few rows a test
 * needs. SetUp runs before each test; startplanes can then replace the world at any point, which
 * clears the homes, so joingame and hand-set homes come after it. The two text helpers read
 * captured log output line by line.
 */
#include "startworld.h"

#include <cstdlib>
#include <cstring>
#include <sstream>

#include "classes/classdata.h"
#include "classes/mapsetup.h"
#include "classes/players.h"
#include "classes/startpos.h"
#include "classes/teamcluster.h"
#include "movement/pathfind.h"
#include "runtime/log.h"
#include "support/worldfixture.h"

void startplanes(std::initializer_list<planespec> planes) {
  makeworld(planes);
  homex.fill(-1);
  homey.fill(-1);
}

void startworld::SetUp() {
  unitworld::SetUp();
  homex.fill(-1);
  homey.fill(-1);
  clearmapsetup();
  setmtwaycache(0);
  teamclusteroff = 0;
  teammidx = teammidy = -1;
  memset(&startang, 0, sizeof startang);
  for (player &p : playertab) {
    p.name[0] = 0;
    p.res[0] = 0;
    p.maincom = -1;
  }
  debuglevel = 0;
  // Both generators get a fixed seed, so a test that draws homes gives the same ones on each run.
  seedrnd(2024);
  srand(2024);
}

void joingame(int32_t p, int32_t cl, int32_t team) {
  controller[p] = CTRL_AI;
  playerclass[p] = static_cast<int16_t>(cl);
  playertab[p].team = static_cast<int16_t>(team);
}

void startclass(int32_t cl, int16_t hometerr, std::initializer_list<std::pair<int32_t, int32_t>> fx) {
  fixtureclass(cl, "Test class", fx);
  classtab[cl].hometerr = hometerr;
}

std::string linewith(const std::string &text, const std::string &words) {
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.find(words) != std::string::npos) return line;
  return "";
}

// A line counts once, however often it holds the words.
int32_t lineswith(const std::string &text, const std::string &words) {
  std::istringstream in(text);
  int32_t n = 0;
  for (std::string line; std::getline(in, line);) n += line.find(words) != std::string::npos;
  return n;
}
