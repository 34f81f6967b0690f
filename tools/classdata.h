// Loading the classes, their recruitment lists and the player colours of
// gamedata/ and writing them as the compiled-in tables.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "classes/classdata.h"
#include "descrdata.h"
#include "gamedata.h"

// A class with the line of its row.
struct classrow {
  classdef c;
  int32_t line;
};

// A recruitment record with its class (-1 in the special-location list) and
// the file and line of its row.
struct recruitrow {
  int32_t cls;
  recruitrec r;
  int32_t line;
  const char *file;
};

// Main commanders are templates of monsters.txt, home and start squares
// terrains of terrains.txt.
bool loadclasses(const std::string &dir, const std::vector<monsterrow> &monsters,
                 const std::vector<terrainrow> &terrains, std::vector<classrow> &classes);
// Every record names a class of classes.txt and templates of monsters.txt;
// its numbers, offer bits, extra costs, limiters and terrain requirement are
// ones the shop can use, and each class's list reads well in its order.
bool loadrecruits(const std::string &dir, const std::vector<classrow> &classes,
                  const std::vector<monsterrow> &monsters, std::vector<recruitrow> &recruits);
// The recruits of special locations, checked like a class's list, with room
// left for the end record.
bool loadspeclocrecruits(const std::string &dir, const std::vector<monsterrow> &monsters,
                         std::vector<recruitrow> &recruits);
// Every class from row 1 on has its lore (":class <name>") and its abilities
// text (":abilities <name>") in the dictionary, and the abilities text names
// what the class's row sets: home citadel, start plane, the citadel made at
// the start and the parameters a player notices. Keys of those two kinds name
// classes of the table.
void checkclasstexts(const std::vector<classrow> &classes, const std::vector<terrainrow> &terrains,
                     const std::vector<descrentry> &dictionary);
// One 0xRRGGBB colour per player slot.
bool loadplayercolours(const std::string &dir, std::vector<uint32_t> &colours);

// The compiled-in tables as code: the classes with their end record, the
// recruitment lists by class, the player colours.
void writeclasses(FILE *f, const std::vector<classrow> &classes);
void writerecruits(FILE *f, const std::vector<recruitrow> &recruits);
// The special-location list followed by its end record.
void writespeclocrecruits(FILE *f, const std::vector<recruitrow> &recruits);
void writeplayercolours(FILE *f, const std::vector<uint32_t> &colours);
