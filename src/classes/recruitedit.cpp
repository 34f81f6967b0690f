#include "classes/recruitedit.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "classes/classdata.h"
#include "runtime/log.h"
#include "units/montab.h"
#include "world/treq.h"

int32_t currec = -1;
int32_t limitercount = 0;
char recediterror[RECEDITERROR_SIZE];

constexpr int32_t MAXCOSTAMOUNT = INT16_MAX;  // an extra cost is kept in 16 bits

// A limiter a mod gave, judged once every mod has been read: where it lies
// and what it said, so that a record changed in the meantime is left alone.
struct pendinglimiter {
  int32_t cls, rec, slot;
  std::string text;
  std::string file;
  int32_t line;
};
static std::vector<pendinglimiter> pendinglimiters;

static int32_t refuse(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
static int32_t refuse(const char *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(recediterror, sizeof recediterror, fmt, ap);
  va_end(ap);
  return RECEDIT_REFUSED;
}

// A class a mod may have selected: "no class" is not one.
static bool modclass(int32_t cl) { return cl >= 1 && cl <= classlast && cl < MAXCLASSES; }

// Whether record rec is part of the class's list: no record before it ends
// the list.
static bool inlist(int32_t cl, int32_t rec) {
  if (cl < 0 || cl >= MAXCLASSES || rec < 0 || rec >= MAXRECRUITS) return false;
  for (int32_t k = 0; k <= rec; k++)
    if (recruittab[cl][k].name[0] == 0) return false;
  return true;
}

static recruitrec *lastrecord(int32_t cl) {
  if (!modclass(cl) || !inlist(cl, currec)) return nullptr;
  return &recruittab[cl][currec];
}

int32_t addshopdata(int32_t cl, const char *name, int32_t chance, int32_t nbr, int32_t gold, int32_t goldrand,
                    int32_t iron, int32_t kind) {
  // An empty name would end the list where it stands.
  if (cl < 0 || cl >= MAXCLASSES || !name || name[0] == 0) return -1;
  recruitrec *list = recruittab[cl];
  int32_t k = 0;
  while (k < MAXRECRUITS && list[k].name[0] != 0) k++;
  if (k == MAXRECRUITS) return -1;
  recruitrec &r = list[k];
  memset(&r, 0, sizeof r);
  snprintf(r.name, sizeof r.name, "%s", name);
  r.chance = chance;
  r.nbr = nbr;
  r.gold = gold;
  r.goldrand = goldrand;
  r.iron = iron;
  r.kind = kind;
  r.xcost[0][0] = -1;
  r.recterr = -1;
  if (k + 1 < MAXRECRUITS) list[k + 1].name[0] = 0;
  return k;
}

void forgetrec() {
  currec = -1;
  limitercount = 0;
}

int32_t clearrec(int32_t cl) {
  if (!modclass(cl)) return RECEDIT_NOSELECTION;
  recruittab[cl][0].name[0] = 0;
  forgetrec();
  return RECEDIT_DONE;
}

// The add commands: a template the game knows, a unit count it can sell and
// prices that cost rather than pay.
static int32_t addrecord(const char *command, int32_t cl, const char *name, int32_t chance, int32_t nbr, int32_t gold,
                         int32_t goldrand, int32_t iron, int32_t kind) {
  if (!modclass(cl)) return RECEDIT_NOSELECTION;
  forgetrec();
  if (!name || mn2n(name, 0) < 0) {
    logwarning("*** %s '%s', no monster with that name.\n", command, name ? name : "");
    return RECEDIT_DONE;
  }
  if (chance < -1 || chance > RECRUITCHANCE_MAX)
    return refuse("%s '%s': the chance %d is not from -1 to %d", command, name, chance, RECRUITCHANCE_MAX);
  if (nbr < -1) return refuse("%s '%s': %d units per purchase; -1, a commander, is the least", command, name, nbr);
  if (nbr > RECRUITNBR_MAX)
    return refuse("%s '%s': %d units per purchase; %d is the most", command, name, nbr, RECRUITNBR_MAX);
  if (gold < 0) return refuse("%s '%s': the gold price %d is negative", command, name, gold);
  if (goldrand < 0) return refuse("%s '%s': the random gold %d is negative", command, name, goldrand);
  if (iron < 0) return refuse("%s '%s': the iron price %d is negative", command, name, iron);
  for (const auto &[what, v] : {std::pair{"gold price", gold}, {"random gold", goldrand}, {"iron price", iron}})
    if (v > RECRUITPRICE_MAX) return refuse("%s '%s': the %s %d is past %d", command, name, what, v, RECRUITPRICE_MAX);
  currec = addshopdata(cl, name, chance, nbr, gold, goldrand, iron, kind);
  return RECEDIT_DONE;
}

// Offers whose chance is not 100 are one-off.
static int32_t oneoff(int32_t chance) { return chance != 100 ? RK_ONEOFF : 0; }

int32_t addunitrec(int32_t cl, const char *name, int32_t chance, int32_t nbr, int32_t gold, int32_t goldrand,
                   int32_t iron) {
  return addrecord("addunitrec", cl, name, chance, nbr, gold, goldrand, iron, oneoff(chance));
}

int32_t addmercrec(int32_t cl, const char *name, int32_t chance, int32_t nbr, int32_t gold, int32_t goldrand,
                   int32_t iron) {
  return addrecord("addmercrec", cl, name, chance, nbr, gold, goldrand, iron, RK_KEEPSRECRUITING | oneoff(chance));
}

int32_t addcomrec(int32_t cl, const char *name, int32_t chance, int32_t gold, int32_t goldrand, int32_t iron) {
  return addrecord("addcomrec", cl, name, chance, -1, gold, goldrand, iron, RK_KEEPSRECRUITING | RK_ONEOFF);
}

static int32_t addkind(int32_t cl, int32_t bit) {
  recruitrec *r = lastrecord(cl);
  if (!r) return RECEDIT_NOSELECTION;
  r->kind |= bit;
  return RECEDIT_DONE;
}

int32_t templerec(int32_t cl) { return addkind(cl, RK_TEMPLE); }
int32_t libraryrec(int32_t cl) { return addkind(cl, RK_LIBRARY); }
int32_t atavirec(int32_t cl) { return addkind(cl, RK_VILLAGES); }

int32_t recterr(int32_t cl, int32_t code) {
  recruitrec *r = lastrecord(cl);
  if (!r) return RECEDIT_NOSELECTION;
  // The shop's terrain test ends the program on a code it does not know.
  if (!validtreq(code)) return refuse("recterr %d is no terrain requirement code", code);
  r->recterr = code;
  return RECEDIT_DONE;
}

int32_t recxcost(int32_t cl, int32_t kind, int32_t amount) {
  recruitrec *r = lastrecord(cl);
  if (!r) return RECEDIT_NOSELECTION;
  if (kind < 0 || kind > MAXCOSTKIND) return refuse("recxcost: cost kind %d is outside 0..%d", kind, MAXCOSTKIND);
  if (amount < 0 || amount > MAXCOSTAMOUNT)
    return refuse("recxcost: the amount %d is outside 0..%d", amount, MAXCOSTAMOUNT);
  if (r->xcost[0][0] < 0) {
    r->xcost[0][0] = static_cast<int16_t>(kind);
    r->xcost[0][1] = static_cast<int16_t>(amount);
    r->xcost[1][0] = -1;
  } else {
    r->xcost[1][0] = static_cast<int16_t>(kind);
    r->xcost[1][1] = static_cast<int16_t>(amount);
    r->xcostend = -1;
  }
  return RECEDIT_DONE;
}

int32_t reclimiter(int32_t cl, const char *text, const char *file, int32_t line) {
  recruitrec *r = lastrecord(cl);
  if (!r) return RECEDIT_NOSELECTION;
  if (limitercount >= RECRUITLIMITERS) return RECEDIT_DONE;
  if (!text || text[0] == 0 || !strchr("+-$=", text[0]))
    return refuse("reclimiter '%s' does not begin with +, -, $ or =", text ? text : "");
  const int32_t slot = limitercount++;
  snprintf(r->limiter[slot], RECRUITLIMITER_SIZE, "%s", text);
  if (slot + 1 < RECRUITLIMITERS) r->limiter[slot + 1][0] = 0;
  // A later limiter in the same place replaces this one.
  pendinglimiters.erase(std::remove_if(pendinglimiters.begin(), pendinglimiters.end(),
                                       [&](const pendinglimiter &p) {
                                         return p.cls == cl && p.rec == currec && p.slot == slot;
                                       }),
                        pendinglimiters.end());
  pendinglimiters.push_back({cl, currec, slot, r->limiter[slot], file ? file : "", line});
  return RECEDIT_DONE;
}

static void logrefusal(const char *file, int32_t line, const char *text) {
  logwarning("*** Error in mod '%s' at line %d\n\n%s\n", file, line, text);
}

int32_t checkmodlimiters(void (*report)(const char *file, int32_t line, const char *text)) {
  if (!report) report = logrefusal;
  std::vector<pendinglimiter> pending;
  pending.swap(pendinglimiters);
  // Judge and report in the order the mods gave them.
  std::vector<const pendinglimiter *> refused;
  for (const pendinglimiter &p : pending) {
    if (!inlist(p.cls, p.rec)) continue;
    const recruitrec &r = recruittab[p.cls][p.rec];
    if (strcmp(r.limiter[p.slot], p.text.c_str()) != 0) continue;
    if (mn2n(r.limiter[p.slot] + 1, 0) >= 0) continue;
    char text[RECEDITERROR_SIZE];
    snprintf(text, sizeof text, "reclimiter '%s': no monster called '%s'", r.limiter[p.slot], r.limiter[p.slot] + 1);
    report(p.file.c_str(), p.line, text);
    refused.push_back(&p);
  }
  // Remove them from the last place of a record to the first, so that the
  // limiters moving up are ones already judged.
  std::stable_sort(refused.begin(), refused.end(),
                   [](const pendinglimiter *a, const pendinglimiter *b) { return a->slot > b->slot; });
  for (const pendinglimiter *p : refused) {
    recruitrec &r = recruittab[p->cls][p->rec];
    for (int32_t k = p->slot; k + 1 < RECRUITLIMITERS; k++) memcpy(r.limiter[k], r.limiter[k + 1], RECRUITLIMITER_SIZE);
    r.limiter[RECRUITLIMITERS - 1][0] = 0;
  }
  return static_cast<int32_t>(refused.size());
}

void forgetmodrecords() {
  forgetrec();
  pendinglimiters.clear();
}
