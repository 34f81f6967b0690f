// Template lookups by name for a run of many lookups. mn2n scans the whole
// template table on every call; a build that looks up hundreds of names
// (a shop, a sea battle's ships) indexes the names once instead, and every
// lookup answers what mn2n answers, with the same draws. The template table
// must not change between beginmonlookup and endmonlookup; between runs it
// may, and a run finds the index of an earlier one still good unless a name
// begins otherwise or the table ends elsewhere. Through the run the ability
// lookups also read each template's mask of the ids it holds (montab.h).
#pragma once
#include <cstdint>

// Indexes the template names, until endmonlookup. Runs nest: a run begun
// inside a run keeps the outer one's index and masks, and only the end of
// the outermost run ends them; an end outside any run does nothing more.
void beginmonlookup();
void endmonlookup();
// mn2n (name, mode): from the index while it is built, else from mn2n.
int32_t indexedmn2n(const char *name, int32_t mode);
