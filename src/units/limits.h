// The sizes of the unit, commander, monster-template and item tables, shared
// by every subsystem that loops over them.
#pragma once
#include <cstdint>

constexpr int32_t MAXUNITS = 99000;     // unit numbers 0..98,999
constexpr int32_t MAXCOMS = 9990;       // commander numbers 0..9,989
constexpr int32_t MAXMONSTERS = 5000;   // template numbers 0..4,999
constexpr int32_t MONMODSTART = 2000;   // the first template a mod adds
constexpr int32_t MAXITEMS = 1000;      // item numbers 0..999
