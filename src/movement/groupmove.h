// Group moves: commanders that share a group id (com.comid) step together
// onto the same square, in commander order.
#pragma once
#include <cstdint>

// Results of groupmove besides those of move.
constexpr int32_t GROUPMOVE_NEGGROUP = -1;  // a negative group id
constexpr int32_t GROUPMOVE_NOTREADY = -9;  // a member may not start, so nobody moves

// Repairs group g: drops one dead member (its id becomes -1) and gives every
// member that no longer stands with the group's first member an id of its own.
void fixcomgroup(int32_t g);
// Moves every member of group g one step to (x, y); the best of the members'
// move results, 0 when at least one moved.
int32_t groupmove(int32_t g, int32_t x, int32_t y);
