// Translation of displayed format strings, filled by mods.
#pragma once
#include <cstdint>

constexpr int MAXTRANSLATIONS = 20000;
constexpr int TRANSBUF_SIZE = 10000;
// The largest width or precision a translation may give a conversion beyond
// the original's own: a translated "%.2000000000f" would take seconds and
// gigabytes at every use.
constexpr int MAXTRANSFIELD = 99;

extern char dumpstringspath[2500];  // empty unless --dumpstrings

// Copies source into output, translated when a fitting translation exists;
// returns the length of the text now in output.
int translate(const char *source, char *output, int size);
// Adds or replaces a translation. Returns 0 when stored, -1 when refused
// because its conversion specifiers differ from the source's (or carry a width
// or precision above both the source's and MAXTRANSFIELD), -2 when the table
// is full and the text is new to it.
int addtranslation(const char *source, const char *translated);
// Releases every translation (used when mods are reset).
void cleartranslations();
int translationcount();
