// Ritual effects on the target square (its flags, terrain and corpses), on
// enchantments (laid, raised and removed, guilds purged), on the caster
// player's stocks and blessings and on the mods' event variables, and the
// small utilities: a sound, the chance flag and the star readings.
#pragma once
#include <cstdint>

#include "magic/ritualreqs.h"
#include "units/fx.h"

constexpr int32_t FX_CLEARSQUARESPEC = fxid("clearsquarespec");
constexpr int32_t FX_ALTERLOC = fxid("alterloc");
constexpr int32_t FX_TROLLIFYLOC = fxid("trollifyloc");
constexpr int32_t FX_DESTROYTERR = fxid("destroyterr");
constexpr int32_t FX_PUTCORPSES = fxid("putcorpses");
constexpr int32_t FX_ENCHREQTERR = fxid("enchreqterr");
constexpr int32_t FX_GAINBLESS = fxid("gainbless");
constexpr int32_t FX_GAINDARKBLESS = fxid("gaindarkbless");
constexpr int32_t FX_SETEVENTVAR = fxid("seteventvar");
constexpr int32_t FX_CLEAREVENTVAR = fxid("cleareventvar");
constexpr int32_t FX_ADDEVENTVAR = fxid("addeventvar");
constexpr int32_t FX_SUBEVENTVAR = fxid("subeventvar");
constexpr int32_t FX_SOUNDFX = fxid("soundfx");

// Effect codes without a keyword. Some share their code with a requirement
// of the same enchantment, which the requirement tests read.
constexpr int32_t FX_GLOBALENCH = FX_NOGLOBALENCHREQ;
constexpr int32_t FX_INCSQUAREENCH = FX_ENCHLEVELREQ;
constexpr int32_t FX_GAINGOLD = 1020;
constexpr int32_t FX_GAINIRON = 1021;
constexpr int32_t FX_GAINRUBIES = 1022;
constexpr int32_t FX_GAINSAPPHIRES = 1023;
constexpr int32_t FX_GAINDIAMONDS = 1024;
constexpr int32_t FX_GAINEMERALDS = 1025;
constexpr int32_t FX_GAINRELICS = 1026;
constexpr int32_t FX_GAINSACRIFICES = 1027;
constexpr int32_t FX_GAINHANDS = 1028;
constexpr int32_t FX_FROMTERR = 1041;
constexpr int32_t FX_ALTERAROUND = 1042;
constexpr int32_t FX_GAINAUTOASTROLOGY = 1044;
constexpr int32_t FX_SHOWASTROLOGY = 1045;
constexpr int32_t FX_GAINBLESSTYPE = 1064;
constexpr int32_t FX_CHANCEFLAG = 1078;
constexpr int32_t FX_REMSQUAREENCH = 1090;
constexpr int32_t FX_GUILDSQUAREENCH = 1091;
constexpr int32_t FX_PURGEGUILDS = 1097;

constexpr int32_t PUTCORPSES_SCALED = 10000;  // from here the value less this scales with the power
constexpr int32_t ENCHLEVEL_MAX = 40;         // a square enchantment is raised no further
constexpr int32_t RITRESULT_ENCHMAXED = -6;
constexpr int32_t TROLL_FROM1 = 2, TROLL_TO1 = 130;  // the terrains trolls make their own
constexpr int32_t TROLL_FROM2 = 4, TROLL_TO2 = 131;

// Installs the handlers of the square, enchantment, player and world effects.
void installsquareeffects();
