/*
 * Walks the monster table by row position and reports rows whose spawn or growth step would land
 * before the first or after the last row.
 */
#include "spawncheck.h"

#include "tabletext.h"

// The first value of an ability in a row, 0 when absent.
static int32_t rowability(const monster &m, int32_t id) {
  // The ability list ends at the first id of 0, so nothing after such a gap is seen.
  for (int i = 0; i < MAXMONFX && m.fx[i].id != 0; i++)
    if (m.fx[i].id == id) return m.fx[i].value;
  return 0;
}

// The row reached from row r by a step (0 counts as 1), checked.
static void checkstep(const std::vector<monsterrow> &monsters, size_t r, const char *why, int32_t stepid,
                      const char *stepname) {
  int32_t step = rowability(monsters[r].m, stepid);
  if (step == 0) step = 1;
  // The sum is made in 64 bits, so a huge step cannot overflow and slip back into range.
  const int64_t to = static_cast<int64_t>(r) + step;
  if (to >= 0 && to < static_cast<int64_t>(monsters.size())) return;
  const tablerow row{"monsters.txt", monsters[r].line, {}};
  rowerror(row, "abilities", "%s reaches template %lld by %s %d; templates are 0 to %d", why,
           static_cast<long long>(to), stepname, step, static_cast<int>(monsters.size()) - 1);
}

void checkspawntargets(const std::vector<monsterrow> &monsters) {
  static const int32_t spawning[] = {fxid("spawnmon"), 184, fxid("spawn1d6mon"), fxid("spawn2d6mon"),
                                     fxid("spawnmonaway")};
  for (size_t r = 0; r < monsters.size(); r++) {
    const monster &m = monsters[r].m;
    for (int32_t id : spawning)
      if (rowability(m, id) > 0) {
        // The step does not depend on which ability matched, so one report is enough for the row.
        checkstep(monsters, r, "its spawn", fxid("spawnoffs"), "spawnoffs");
        break;
      }
    if (rowability(m, fxid("growtime")) > 0) checkstep(monsters, r, "its growth", fxid("growoffs"), "growoffs");
  }
}
