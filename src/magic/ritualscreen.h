// The Rituals screen of a human player's commander as page data: the
// rituals it knows, grouped by level, each a button with what it costs now
// and whether and why it can be cast on the commander's square; the
// Sacrifice Level that scales the costs of variable rituals, the "Repeat
// ritual" box, and the information page of a ritual. What a chosen item does
// is rule: casting, refusing and the messages shown. A drawn screen shows
// the page through a hook; without one the screen is left at once.
#pragma once
#include <cstdint>

#include "magic/actionpage.h"
#include "units/fx.h"

constexpr int32_t RSID_CAST = 1000;    // + ritual: a ritual that can be cast now
constexpr int32_t RSID_LISTED = 3000;  // + ritual: a listed ritual that cannot be cast now
constexpr int32_t RSID_CASTLAST = 2999;
constexpr int32_t RITGROUPS = 6;       // group 0 the rituals of mastery, then levels 1..5
constexpr int32_t RITSCREEN_MS = 1000; // how long the result of a cast stays on the screen
constexpr int32_t SMP_NOCORPSES = 40;
constexpr int32_t MIRRORKINDS = 4;     // the mirrors a ritual may name: 1 mirror .. 4 golden mirror
constexpr int32_t MIRRORANY = -1;      // any empty mirror
constexpr int32_t RITDESCRLINE = 400;  // characters of a description per page line at most

// Abilities the screen reads.
constexpr int32_t FX_SENSEDEAD = fxid("sensedead");
constexpr int32_t FX_MIRROR = fxid("mirror");  // the kind of mirror a unit is

// What the screen keeps while it is open.
struct ritualscreenstate {
  int32_t cnr;
  int32_t power;    // the Sacrifice Level: the power percentage of a cast, 100 normal
  int32_t repeat;   // the "Repeat ritual" box
  int32_t powerlo, powerhi, powersteps;  // the slider; no slider when powersteps is 0
};
extern ritualscreenstate ritscreen;

// Shows the Rituals page and runs the event loop until an item is chosen:
// its id (minus the id for a right click), PAGE_NOWINDOW without a window.
// The slider changes state.power and the box state.repeat; closing the
// window asks whether to quit, as on every screen. Scripted in tests.
extern int32_t (*ritualpagehook)(const actionpage &page, ritualscreenstate &state);

// 0 for a ritual of mastery, else its level: the group that lists it.
int32_t ritualgroup(int32_t rnr);
// 1 when the screen lists the ritual for the commander: known, its path
// level reached, and the level rules of rituals that need or raise a level.
int32_t ritualshown(int32_t cnr, int32_t rnr);
// The largest FX_VARCOST among the rituals the commander knows: how far the
// Sacrifice Level reaches either side of 100.
int32_t sacrificerange(int32_t cnr);
// The amounts the button of the ritual shows at the power: each cost scaled
// by the caster's cost percentage, then by the power a variable ritual
// allows; a fixed first price for a caster below the level a ritual raises
// it to. Slots behind the end of the cost list are 0.
void shownritualcosts(int32_t cnr, int32_t rnr, int32_t power, int32_t amounts[4]);
// Can the commander cast the ritual on its own square now: 1 yes, 0 no,
// with the tooltip that says so (translated) in tip.
int32_t ritualverdict(int32_t cnr, int32_t rnr, char *tip, int32_t size);
// The Rituals page of the screen state: title line, treasury, presence of
// the dead, the slider, the listed rituals, the box and Exit.
void buildritualpage(ritualscreenstate &state);
// The commander casts the ritual from the screen at the state's power,
// with the refusals and messages of the screen; 0 when the screen closes.
int32_t ritualscreencast(ritualscreenstate &state, int32_t rnr);
// The information page of a ritual: its description, where it can be cast,
// its rebates and the mirror it needs.
void buildritualinfo(int32_t rnr);
void ritualinfopage(int32_t rnr);
// The Rituals screen of a commander, until Exit or a cast that closes it.
void ritualscreen(int32_t cnr);
