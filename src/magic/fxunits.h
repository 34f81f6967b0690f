// Ritual effects that pick a unit and change it (its status bits, extra
// abilities, wounds, shape, items and home square), and those that change
// what the caster commander knows: rituals, spells, its path level and the
// action points the cast takes.
#pragma once
#include <cstdint>

#include "magic/ritualreqs.h"
#include "magic/rituals.h"
#include "units/fx.h"

constexpr int32_t FX_SELECTFX = fxid("selectfx");
constexpr int32_t FX_SETFX = fxid("setfx");
constexpr int32_t FX_FILLMIRROR = fxid("fillmirror");
constexpr int32_t FX_CASTERTARG = fxid("castertarg");
constexpr int32_t FX_CHOOSEFXTARG = fxid("choosefxtarg");
constexpr int32_t FX_MONTARG = fxid("montarg");
constexpr int32_t FX_BENTARG = fxid("bentarg");
constexpr int32_t FX_SETVAR = fxid("setvar");
constexpr int32_t FX_BENTARGVAR = fxid("bentargvar");
constexpr int32_t FX_BENTARGALL = fxid("bentargall");
constexpr int32_t FX_AFFTARG = fxid("afftarg");
constexpr int32_t FX_CUREONEAFF = fxid("cureoneaff");
constexpr int32_t FX_KILLTARG = fxid("killtarg");
constexpr int32_t FX_UNFOLLOWTARG = fxid("unfollowtarg");
constexpr int32_t FX_UPDATEHOME = fxid("updatehome");
constexpr int32_t FX_UPDHOMEIFTERR = fxid("updhomeifterr");
constexpr int32_t FX_INSANITY = fxid("insanity");
constexpr int32_t FX_TRANSFORMTARG = fxid("transformtarg");
constexpr int32_t FX_RITEQUIPALL = fxid("ritequipall");
constexpr int32_t FX_GAINRIT = fxid("gainrit");
constexpr int32_t FX_FORGETCURRIT = fxid("forgetcurrit");
constexpr int32_t FX_FORGETRITS = fxid("forgetrits");

// Effect codes without a keyword.
constexpr int32_t FX_CREATEARTIFACT = 1033;
constexpr int32_t FX_RANDOMRITEQUIP = 1093;  // also spares the ritual the summoning-string warning

// Abilities the unit effects read and write.
constexpr int32_t FX_MIRRORVALUE = 85;        // a mirror's number, 1..9
constexpr int32_t FX_MIRRORAMMO = 116;        // what a mirror holds when filled
constexpr int32_t FX_MIRRORFILL1 = 83, FX_MIRRORFILL2 = 84;
constexpr int32_t FX_FALSELIFE = fxid("falselife");  // an item for constructs rather than the caster

constexpr int32_t MIRROR_ANY = -1;            // FX_MIRRORTARG and FX_FILLMIRROR: any mirror, its own ammo
constexpr int32_t MIRRORFILL_DEFAULT = 20;
constexpr int32_t KILLTARG_OUTRIGHT = 9999;   // this much damage or more removes the target outright
constexpr int32_t MONTARG_DRAWS = 10000000;
constexpr int32_t ARTIFACT_DRAWS = 1002;
constexpr int32_t ARTIFACT_HOLDERTRIES = 10000;
constexpr int32_t INSANITY_MAX = 100;
constexpr char RITEQUIP_MARK = '|';           // a ritual string "|name" names an item to hand out

// Early ends of a cast that the unit effects give.
constexpr int32_t RITRESULT_NOTARGET = -3;    // no target unit, town, location or item
constexpr int32_t RITRESULT_NOSELECTFX = -4;
constexpr int32_t RITRESULT_NOMIRROR = -5;
constexpr int32_t RITRESULT_NOMONSTER = -9;   // the summoning string names no monster

// Of the unit numbers 0..unitlast, whether each may become FX_MONTARG's
// target: living, on (x, y) and of a monster named by one of the ritual's
// strings up to the first empty one.
bool montargcandidate(int32_t unr, int32_t rnr, int32_t x, int32_t y);
// FX_MONTARG's search: the first of up to MONTARG_DRAWS draws of a unit
// number that is a candidate; -1 after them all. With no candidate at all the
// generator is moved on as the draws would have moved it, without drawing.
int32_t montarg(int32_t rnr, int32_t x, int32_t y);

// Installs the handlers of the unit and knowledge effects.
void installuniteffects();
