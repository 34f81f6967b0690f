// Text on screen: fonts opened through SDL_ttf, and every text line rendered
// once into a texture kept in a cache keyed by a hash of the text and font.
#pragma once
#include <cstdint>

#include "runtime/fileutil.h"

constexpr int MAXFONTS = 64;
constexpr int PRINTCACHE_SIZE = 32768;  // a power of two: the home slot is the key's low bits
constexpr int PRINTPROBE = 8;           // slots looked at from the home slot on
constexpr int SCALABLEFONTSIZE = 64;    // scalable fonts render at this size
constexpr int32_t FONTSTYLE_SCALABLE = 4;

struct fontslot {
  void *font;     // the SDL_ttf font, nullptr when its open failed
  int32_t size;   // rounded point size; -1 marks a failed open
  int32_t style;
  char path[FILEPATH_SIZE];
};

struct printslot {
  uint64_t key;   // 0 empty
  int32_t font;
  uint32_t texture;  // 0 to be made again on use
  int16_t w, h;      // the rendered text in pixels
};

extern fontslot fontcache[MAXFONTS];
extern int32_t fontlast;   // last filled slot, -1 none
extern printslot printcache[PRINTCACHE_SIZE];
extern uint8_t textforcep2;  // text textures get power-of-two sides

// Start-up's set-up of the text system: the font lock, the forced
// power-of-two textures, and once per run the emptied caches.
void initprint(int32_t forcep2);

uint64_t texthash(const char *text);
// A font slot; -1 before initprint or when SDL_ttf cannot start, -2 when the
// font cannot be opened. A missing font file is fatal.
int32_t loadfont(const char *path, int32_t size, int32_t style);
int32_t findtexttex(uint64_t key, int32_t font);
void maketexttex(int32_t font, const char *text, int32_t scalable);
// Draw a cached text with its lower-left corner at (x, y) in pixels: scaled
// to a height, or at its rendered size. The slot, or -1 without a texture.
int32_t drawtextscaled(int32_t font, const char *text, float x, float y, float height);
int32_t drawtextpixel(int32_t font, const char *text, float x, float y);
// Draws a text in a font file, style and pixel size, in a colour.
int32_t rendertext(const char *path, int32_t style, const char *text, float x, float y, float size, float r,
                   float g, float b, float a);
// Deletes every text texture; the texts are rendered again on their next use.
void flushprintcache();
