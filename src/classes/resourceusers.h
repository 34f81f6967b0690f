// Whether a player, or one commander, has a use for a resource beyond gold,
// iron and trade: a square yielding only such a resource is worth owning,
// and its income counts, only for a player who uses it.
#pragma once
#include <cstdint>

int32_t comusessacrifices(int32_t cnr);
int32_t comusesgems(int32_t cnr);
int32_t usessacrifices(int32_t p);
int32_t usesgems(int32_t p);
int32_t usesanygems(int32_t p);  // any kind of gem, also through a ritual that gathers them
int32_t usesfungus(int32_t p);
int32_t usesherbs(int32_t p);
int32_t usesweed(int32_t p);
int32_t useshands(int32_t p);
int32_t usesrelics(int32_t p);
int32_t useslifeforce(int32_t p);
