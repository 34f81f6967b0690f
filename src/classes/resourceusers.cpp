/*
 * Decides whether a resource is of use by looking for particular abilities on commanders' units.
 * somecom walks the commander table for a player and stops at the first commander that passes a
 * test; the tests mostly use comhasany with a list of ability ids, where one id above 0 is enough.
 * The any-gems test also accepts a living commander whose ritual list holds a ritual flagged as
 * gathering gems. Nothing is stored between calls.
 */
#include "classes/resourceusers.h"

#include <initializer_list>

#include "magic/rituals.h"
#include "units/ability.h"
#include "units/unitstore.h"

// Does the commander's unit have any of the abilities.
static bool comhasany(int32_t cnr, std::initializer_list<int32_t> ids) {
  // The public per-commander functions pass cnr through unchecked, so the bounds are tested here.
  if (cnr < 0 || cnr > comlast) return false;
  const int32_t u = comtab[cnr].unr;
  if (u < 0 || u > unitlast) return false;
  for (int32_t id : ids)
    if (unitability(u, id, FXSUM, nullptr, 0, nullptr) > 0) return true;
  return false;
}

// Is some commander of the player one for whom the test holds.
template <typename F>
static int32_t somecom(int32_t p, F test) {
  if (p < 0) return 0;
  for (int32_t c = 0; c <= comlast; c++) {
    const int32_t u = comtab[c].unr;
    // knowsgemritual indexes unittab without a check of its own and relies on this one.
    if (u >= 0 && u <= unitlast && unittab[u].owner == p && test(c)) return 1;
  }
  return 0;
}

int32_t comusessacrifices(int32_t cnr) {
  return comhasany(cnr, {503, 507, 512, 533, 534, 535, 536, 537, 538, 523, 524, 508, 806});
}

int32_t comusesgems(int32_t cnr) {
  return comhasany(cnr, {518, 519, 520, 521, 528, 529, 510, 540, 541, 542, 543, 549, 551, 552, 555, 554, 553, 515,
                         809});
}

int32_t usessacrifices(int32_t p) { return somecom(p, comusessacrifices); }
int32_t usesgems(int32_t p) { return somecom(p, comusesgems); }

// A living commander that knows a ritual which gathers gems.
static bool knowsgemritual(int32_t cnr) {
  if (unittab[comtab[cnr].unr].hp <= 0) return false;
  // The list ends at its first entry below 1.
  for (int16_t r : comtab[cnr].rituals) {
    if (r < 1) break;
    // A number past the ritual table is skipped without ending the list.
    if (r < MAXRITUALS && (rittab[r].spec & RSPEC_GATHERGEMS)) return true;
  }
  return false;
}

int32_t usesanygems(int32_t p) {
  return somecom(p, [](int32_t c) { return comhasany(c, {817, 526, 568}) || knowsgemritual(c); });
}

int32_t usesfungus(int32_t p) { return somecom(p, [](int32_t c) { return comhasany(c, {504, 522, 805}); }); }
int32_t usesherbs(int32_t p) { return somecom(p, [](int32_t c) { return comhasany(c, {505, 513, 804}); }); }
int32_t usesweed(int32_t p) { return somecom(p, [](int32_t c) { return comhasany(c, {509, 808}); }); }
int32_t useshands(int32_t p) { return somecom(p, [](int32_t c) { return comhasany(c, {501, 539, 807}); }); }
int32_t usesrelics(int32_t p) { return somecom(p, [](int32_t c) { return comhasany(c, {525, 810}); }); }
int32_t useslifeforce(int32_t p) { return somecom(p, [](int32_t c) { return comhasany(c, {548, 819}); }); }
