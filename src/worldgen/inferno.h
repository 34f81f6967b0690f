// Inferno (plane 4): a cave world of the main world's size inside a border of
// Void. Its central region of cave wall holds a frozen, an infernal and a
// magma zone, magma rivers, ash chambers joined by tunnels, the infernal
// citadels, the City of Sinners and the Infernal Pit.
#pragma once
#include <cstdint>

constexpr int32_t INFERNO_CENTREMAX = 44;   // the central region's largest side
constexpr int32_t INFERNO_ZONEBLOB = 125;   // squares of each of the three zones
constexpr int32_t INFERNO_MINCHAMBERS = 5;
constexpr int32_t INFERNO_MAXCHAMBERS = 500;

// Marks of the builder; the sites find their squares by them afterwards.
constexpr int16_t MARK_INF_CENTRE = 1;
constexpr int16_t MARK_INF_FROZEN = 2;
constexpr int16_t MARK_INF_INFERNAL = 3;
constexpr int16_t MARK_INF_MAGMA = 4;
constexpr int16_t MARK_INF_LAVAPOOL = 6;
constexpr int16_t MARK_INF_LAKE = 7;
constexpr int16_t MARK_INF_HOTSEA = 8;
constexpr int16_t MARK_INF_CHAMBER = 9;
constexpr int16_t MARK_INF_TUNNEL = 10;
constexpr int16_t MARK_INF_MAGMARIVER = 11;
constexpr int16_t MARK_INF_WAYIN = 12;
constexpr int16_t MARK_INF_OUTER = 13;
constexpr int16_t MARK_INF_EDGE = 14;
constexpr int16_t MARK_INF_PILLAR = 50;

// The first cave chamber, where the Citadel of Abaddon will stand.
extern int32_t infernochamberx, infernochambery;

// The tunnels of n chambers (at most INFERNO_MAXCHAMBERS), in chamber order:
// each digs to its nearest chamber (least squared distance, the first on
// ties), unless an earlier chamber's tunnel already reached it. tunnelto[i]
// is the chamber chamber i digs to, -1 none.
void chambertunnels(const int32_t *xs, const int32_t *ys, int32_t n, int32_t *tunnelto);
// Appends Inferno and builds its terrain.
void createinferno();
// Scatters Inferno's sites and places its citadels, city and pit.
void createinfernospecterr();
