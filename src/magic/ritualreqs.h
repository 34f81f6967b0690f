// Who may perform a ritual, and where: the tests of the caster and the world,
// the tests of the square where the ritual takes effect, whether any known
// square allows it, whether a computer player should leave it, and the two
// pickers of target squares near a given one.
#pragma once
#include <cstdint>

#include "units/fx.h"

// Effect codes of the requirements, by their keywords.
constexpr int32_t FX_LEVELREQ = fxid("levelreq");
constexpr int32_t FX_RESRESTRICT = fxid("resrestrict");
constexpr int32_t FX_BENRESTRICT = fxid("benrestrict");
constexpr int32_t FX_MAXCAST = fxid("maxcast");
constexpr int32_t FX_PLANEREQ = fxid("planereq");
constexpr int32_t FX_NOPLANEREQ = fxid("noplanereq");
constexpr int32_t FX_SEASONREQ = fxid("seasonreq");
constexpr int32_t FX_NEWRIT = fxid("newrit");
constexpr int32_t FX_NEWSPELL1 = fxid("newspell1");
constexpr int32_t FX_NEWSPELL2 = fxid("newspell2");
constexpr int32_t FX_NEWSPELL3 = fxid("newspell3");
constexpr int32_t FX_MIRRORTARG = fxid("mirrortarg");
constexpr int32_t FX_RESREQ = fxid("resreq");
constexpr int32_t FX_EVENTVARREQ = fxid("eventvarreq");
constexpr int32_t FX_NOEVENTVARREQ = fxid("noeventvarreq");
constexpr int32_t FX_HASPORTALREQ = fxid("hasportalreq");
constexpr int32_t FX_NOPORTALREQ = fxid("noportalreq");
constexpr int32_t FX_REDUCETOWN = fxid("reducetown");
constexpr int32_t FX_NOMONREQ = fxid("nomonreq");
constexpr int32_t FX_FEWMONREQ = fxid("fewmonreq");
constexpr int32_t FX_NOMONHOMEREQ = fxid("nomonhomereq");
constexpr int32_t FX_NOMONWORLDREQ = fxid("nomonworldreq");
constexpr int32_t FX_NOMONVELTMARKREQ = fxid("nomonveltmarkreq");
constexpr int32_t FX_NOMONPLAYERREQ = fxid("nomonplayerreq");
constexpr int32_t FX_MONWORLDREQ = fxid("monworldreq");
constexpr int32_t FX_MONPLAYERREQ = fxid("monplayerreq");
constexpr int32_t FX_MINMONREQ = fxid("minmonreq");
constexpr int32_t FX_NOMONMASTERYREQ = fxid("nomonmasteryreq");
constexpr int32_t FX_SQUAREENCH = fxid("squareench");
constexpr int32_t FX_ENCHHEREREQ = fxid("enchherereq");
constexpr int32_t FX_NOFXHEREREQ = fxid("nofxherereq");
constexpr int32_t FX_FORTREQ = fxid("fortreq");
constexpr int32_t FX_NOFORTREQ = fxid("nofortreq");
constexpr int32_t FX_NONEARBY1REQ = fxid("nonearby1req");
constexpr int32_t FX_NONEARBY3REQ = fxid("nonearby3req");
constexpr int32_t FX_NONEARBY5REQ = fxid("nonearby5req");
constexpr int32_t FX_NONEARBY7REQ = fxid("nonearby7req");
constexpr int32_t FX_NONEARBY99REQ = fxid("nonearby99req");
constexpr int32_t FX_NEARBY1REQ = fxid("nearby1req");
constexpr int32_t FX_NEARBY3REQ = fxid("nearby3req");
constexpr int32_t FX_NEARBY5REQ = fxid("nearby5req");
constexpr int32_t FX_NEARBY7REQ = fxid("nearby7req");
constexpr int32_t FX_NEARBY99REQ = fxid("nearby99req");
constexpr int32_t FX_HOMECITREQ = fxid("homecitreq");
constexpr int32_t FX_HOMEREQ = fxid("homereq");
constexpr int32_t FX_PROMOTION = fxid("promotion");
constexpr int32_t FX_SQUARESPEC = fxid("squarespec");
constexpr int32_t FX_RAISEDEAD = fxid("raisedead");
constexpr int32_t FX_RAISEANIMALS = fxid("raiseanimals");

// Effect codes without a keyword that limit where and by whom a ritual is cast.
constexpr int32_t FX_NOENCHHEREREQ = 979;   // a list: none of these enchantments on the square
constexpr int32_t FX_NOGLOBALENCHREQ = 978; // the owner has no such global enchantment yet
constexpr int32_t FX_ENCHLEVELREQ = 1014;   // the square's enchantment of this kind is below level 40
constexpr int32_t FX_NOTERRREQ = 1030;      // the square must not meet this requirement
constexpr int32_t FX_NOHOMEFXREQ = 1031;    // no own unit created here with this ability above 0
constexpr int32_t FX_NOHOMEFX2REQ = 1032;   // likewise above 1
constexpr int32_t FX_OWNSQUAREREQ = 1037;   // the square is the caster's owner's
constexpr int32_t FX_VELTMARKTERR = 1049;   // the terrain requirement on plane 0
constexpr int32_t FX_NOANCIENTNEAR = 1059;  // no ancient forest or sacred grove within 5
constexpr int32_t FX_FOLLOWERMIRROR = 1082; // a follower with this mirror number
constexpr int32_t FX_RAISEDEAD2 = 1087;     // the computer player's corpse and sanity limits
constexpr int32_t FX_NOTIMMORTAL = 1088;    // not for immortal casters
constexpr int32_t FX_GUILDROOM = 1089;      // guilds below the square's trade yield
constexpr int32_t FX_GUILDHERE = 1096;      // a guild on the square
constexpr int32_t FX_GLOBALENCHREQ = 1098;  // a list: one of these enchantments held by the side

constexpr int32_t RITREQ_REFUSED = -1;
constexpr int32_t RITREQ_NOMIRROR = -2;
constexpr int32_t RITREQ_MAXCAST = -3;
constexpr int32_t RITREQ_IMMORTAL = -4;
constexpr int32_t RITREQ_NOTHINGTOLEARN = -6;
constexpr int32_t RITREQ_WRONGPLANE = -7;
constexpr int32_t RITREQ_NOENCH = -8;
constexpr int32_t RITAT_NOPROMOTION = -2;
constexpr int32_t RITAT_GUILDSFULL = -3;
constexpr int32_t RITAT_NOGUILD = -4;
constexpr int32_t RITAT_OWNSQUARE = -999;  // x of maycastritualat: the caster's own square

// 1 allowed, else a negative RITREQ_* reason.
int32_t maycastritual(int32_t cnr, int32_t rnr);
// 1 allowed at (x, y); 0 not here, or a negative RITAT_* reason. out (may be
// null) receives the number of units a promotion would change.
int32_t maycastritualat(int32_t cnr, int32_t rnr, int32_t x, int32_t y, int32_t *out);
// 1 when some square the owner knows allows the ritual.
int32_t maycastritualonplane(int32_t cnr, int32_t rnr);
// 1 when a computer player should not cast the ritual at the commander's square now.
int32_t aiskipritual(int32_t cnr, int32_t rnr);
// (x, y) becomes a square within radius a of it, on its plane, with many
// corpses and not (ax, ay), drawn n times; -1, -1 when none scored.
void scatterloc(int32_t a, int32_t n, int32_t &x, int32_t &y, int32_t ax, int32_t ay);
// (x, y) becomes a square next to it, preferably where horror-marked units
// stand; -1, -1 off every plane.
void relocatetarget(int32_t &x, int32_t &y);
