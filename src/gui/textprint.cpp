/*
 * Draws text lines as textured quads and keeps opened fonts and finished text textures in two
 * caches. rendertext drives the work: loadfont yields a font slot, a draw call looks the text up,
 * and on a miss maketexttex renders and stores it before the draw is repeated. Cached texts refer
 * to their font by slot number, so a font that is replaced takes its texts with it. initprint has
 * to come first, since loadfont refuses until printready is set.
 */
#include "gui/textprint.h"

#include <SDL_opengl.h>
#include <SDL_ttf.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "gui/renderstate.h"
#include "gui/texture.h"
#include "gui/window.h"
#include "runtime/log.h"
#include "runtime/mem.h"
#include "runtime/platform.h"

fontslot fontcache[MAXFONTS];
int32_t fontlast = -1;
printslot printcache[PRINTCACHE_SIZE];
uint8_t textforcep2 = 0;

// Slot of the font handed out last; freefontslot spares it.
static int32_t fontusedlast = -1;
static platformsem *fontlock = nullptr;
static uint8_t printready = 0;

void initprint(int32_t forcep2) {
  if (forcep2) logdebug1("InitPrint: non power of 2 textures not supported\n");
  textforcep2 = forcep2 ? 1 : 0;
  if (fontlock == nullptr) fontlock = createsem(1);
  // A repeated call still changes textforcep2 above, but texts already cached keep the textures
  // they have.
  if (printready) return;
  logdebug1("InitPrint (forcep2 %d)\n", textforcep2);
  memset(printcache, 0, sizeof printcache);
  printready = 1;
}

static uint64_t rotl1(uint64_t v) {
  return v << 1 | v >> 63;
}

// Runs two accumulators over the bytes up to the terminating zero: a gets the heavy mixing, b is
// only xored and rotated. Equal hashes count as equal texts, because the slots keep no copy of the
// text to compare.
uint64_t texthash(const char *text) {
  uint64_t a = 0x27004009003000ull, b = 55558888ull;
  for (const unsigned char *p = reinterpret_cast<const unsigned char *>(text); *p; p++) {
    // Sign extension makes a byte above 127 flip all the upper bits as well: 0xE9 enters as
    // 0xFFFFFFFFFFFFFFE9.
    const uint64_t s = static_cast<uint64_t>(static_cast<int64_t>(static_cast<signed char>(*p)));
    uint64_t m = 0;
    // Spreads the low seven bits six places apart from bit 25 on: 'A' is 65, bits 0 and 6, and
    // sets bits 25 and 61.
    for (int k = 0; k < 7; k++) m |= static_cast<uint64_t>(*p >> k & 1) << (25 + 6 * k);
    const uint64_t t = rotl1(a ^ s ^ m);
    const uint64_t f = (t >> 9 & 1) ^ (t >> 17 & 1);
    a = rotl1(t ^ f);
    a ^= a >> 29 & 1;
    b = rotl1(b ^ s);
  }
  // The shift binds tighter than the xor, so the low half of b lands on the high half of a. The
  // low bits that choose the home slot come from a alone.
  return a ^ b << 32;
}

// The font shifts the key, so one text in fonts 0 and 1 has home slots 257 apart, wrapping at the
// table's end.
static uint64_t textkey(const char *text, int32_t font) {
  return texthash(text) + static_cast<uint64_t>(font) * 257u;
}

static int32_t homeslot(uint64_t key) {
  return static_cast<int32_t>(key & (PRINTCACHE_SIZE - 1));
}

static void cleartextslot(printslot &s) {
  if (s.texture) glDeleteTextures(1, &s.texture);
  s.texture = 0;
  s.key = 0;
}

// Continuously scaled GUIs should not open a font per pixel size.
static int32_t roundfontsize(int32_t size) {
  if (size <= 128) return size;
  // Rounds upward, in steps of 2 up to 256 and of 4 beyond: 129 opens as 130 and 257 as 260.
  if (size <= 256) return (size + 1) & ~1;
  return (size + 3) & ~3;
}

// With every slot filled, a random one other than the one used last gives
// way, and its texts with it.
static int32_t freefontslot() {
  // Slots fill in order up to 63; from then on fontlast stays there and the random choice below
  // takes over.
  if (fontlast < MAXFONTS - 1) return ++fontlast;
  int32_t k;
  do k = rand() % MAXFONTS;
  while (k == fontusedlast);
  logdebug2("flush font %d '%s' %d\n", k, fontcache[k].path, fontcache[k].size);
  if (fontcache[k].font) TTF_CloseFont(static_cast<TTF_Font *>(fontcache[k].font));
  fontcache[k].font = nullptr;
  // Text keys contain the slot number, so texts left behind would be found again and shown for the
  // new font in slot k.
  for (printslot &s : printcache)
    if (s.key != 0 && s.font == k) cleartextslot(s);
  return k;
}

int32_t loadfont(const char *path, int32_t size, int32_t style) {
  if (!printready) return -1;
  // Rounding comes before the search, so requests for 129 and 130 share one slot.
  size = roundfontsize(size);
  for (int32_t k = 0; k <= fontlast; k++) {
    const fontslot &f = fontcache[k];
    if (f.size == size && f.style == style && strcmp(f.path, path) == 0) {
      fontusedlast = k;
      return k;
    }
  }
  if (fontlock) waitsem(fontlock);
  logdebug2("loadfont '%s' %d %d\n", path, size, fontlast);
  if (!TTF_WasInit() && TTF_Init() != 0) {
    printf("TTF_Init: %s\n", TTF_GetError());
    if (fontlock) postsem(fontlock);
    return -1;
  }
  // Tells a missing file, which ends the program, from one that SDL_ttf cannot open, which returns
  // -2 below.
  FILE *probe = fopen(path, "rb");
  if (probe == nullptr) fatalexitf("font '%s' not found", path);
  fclose(probe);

  // Taken only after the checks above, so that a failed TTF_Init does not push out a cached font.
  const int32_t k = freefontslot();
  fontslot &f = fontcache[k];
  TTF_Font *font = TTF_OpenFont(path, size);
  f.font = font;
  f.size = size;
  f.style = style;
  snprintf(f.path, sizeof f.path, "%s", path);
  int32_t result = k;
  if (font) {
    TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    // Bits 0 and 1 are SDL_ttf's bold and italic. FONTSTYLE_SCALABLE is 4, which SDL_ttf would
    // read as underline, so it is masked off.
    if (style != 0) TTF_SetFontStyle(font, style & 3);
    fontusedlast = k;
  } else {
    printf("TTF_OpenFont: '%s'\nFontFile '%s' %d %d\n", TTF_GetError(), path, size, style);
    // No ordinary size matches -1, so the next request for this font tries the open again.
    f.size = -1;
    result = -2;
  }
  if (fontlock) postsem(fontlock);
  return result;
}

// Checks all PRINTPROBE slots without stopping at an empty one, because clearing a slot can leave
// a gap ahead of the wanted text. The index wraps: after 32767 comes 0.
int32_t findtexttex(uint64_t key, int32_t font) {
  const int32_t home = homeslot(key);
  for (int32_t i = 0; i < PRINTPROBE; i++) {
    const int32_t k = (home + i) & (PRINTCACHE_SIZE - 1);
    if (printcache[k].key == key && printcache[k].font == font) return k;
  }
  return -1;
}

// The surface as packed RGBA rows, bottom row first; nullptr when it is not a
// 32-bit surface.
static uint8_t *surfacepixels(SDL_Surface *surface) {
  if (surface->format->BitsPerPixel != 32) return nullptr;
  SDL_Surface *rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
  if (rgba == nullptr) return nullptr;
  const int32_t w = rgba->w, h = rgba->h;
  uint8_t *pixels = static_cast<uint8_t *>(mymalloc(static_cast<int64_t>(w) * h * 4));
  SDL_LockSurface(rgba);
  // Copying by rows drops the surface's padding, and the first row goes last because drawquad puts
  // texture row 0 at the lower edge. The caller frees the buffer.
  for (int32_t y = 0; y < h; y++)
    memcpy(pixels + static_cast<int64_t>(h - 1 - y) * w * 4, static_cast<uint8_t *>(rgba->pixels) + y * rgba->pitch,
           static_cast<size_t>(w) * 4);
  SDL_UnlockSurface(rgba);
  SDL_FreeSurface(rgba);
  return pixels;
}

// The slot a new text goes to: a free one near home, or home itself after
// its crowded neighbourhood is cleared.
static int32_t newtextslot(int32_t home, const char *text) {
  for (int32_t i = 0; i < PRINTPROBE; i++) {
    const int32_t k = (home + i) & (PRINTCACHE_SIZE - 1);
    if (printcache[k].key == 0) return k;
  }
  logdebug3("print cache collision at %d '%s'\n", home, text);
  // Starts at 1, so home still holds its old text; maketexttex clears that before it writes the
  // slot.
  for (int32_t i = 1; i < PRINTPROBE; i++) cleartextslot(printcache[(home + i) & (PRINTCACHE_SIZE - 1)]);
  return home;
}

static int32_t powerof2atleast(int32_t v) {
  int32_t p = 1;
  while (p < v) p *= 2;
  return p;
}

// Needs a slot whose font is open. Any failure to render or convert ends the program.
void maketexttex(int32_t font, const char *text, int32_t scalable) {
  // White lets one texture serve every colour: BLEND_GUI modulates it with the colour rendertext
  // sets.
  SDL_Surface *surface =
      TTF_RenderUTF8_Blended(static_cast<TTF_Font *>(fontcache[font].font), text, SDL_Color{255, 255, 255, 255});
  if (surface == nullptr) {
    logwarning("TTF_RenderUTF8_Blended: %s\n", TTF_GetError());
    fatalexit("TTF1");
  }
  const int32_t w = surface->w, h = surface->h;
  uint8_t *pixels = surfacepixels(surface);
  SDL_FreeSurface(surface);
  if (pixels == nullptr) {
    logwarning("ttf: bad bpp\n");
    fatalexit("TTF2");
  }

  const uint64_t key = textkey(text, font);
  printslot &s = printcache[newtextslot(homeslot(key), text)];
  if (s.texture) cleartextslot(s);
  s.key = key;
  s.font = font;
  // The slot keeps the rendered size, not the texture's, so the quad keeps its proportions when
  // the texture is resized below.
  s.w = static_cast<int16_t>(w);
  s.h = static_cast<int16_t>(h);
  logdebug3("creating new text tex '%s' (%d*%d) forcep2 %d\n", text, w, h, textforcep2);

  const int32_t maxt = display.maxtexture;
  // With textforcep2 a text of 100 by 20 gets a 128 by 32 texture; without it only sides above
  // maxtexture change.
  const int32_t tw = textforcep2 ? std::min(powerof2atleast(w), maxt) : std::min(w, maxt);
  const int32_t th = textforcep2 ? std::min(powerof2atleast(h), maxt) : std::min(h, maxt);
  if (tw == w && th == h) {
    // Scalable text is drawn at varying heights and gets mipmaps and linear filters; other text is
    // drawn pixel for pixel and asks for neither.
    s.texture = rgba2tex(w, h, pixels, 1, 0, scalable, scalable, scalable, scalable, 1);
  } else {
    logdebug2("rezooming new text tex '%s' (%d*%d -> %d*%d) forcep2 %d\n", text, w, h, tw, th, textforcep2);
    // Nearest-pixel resampling to twice the target keeps thin strokes.
    const int32_t rw = tw * 2, rh = th * 2;
    uint8_t *zoomed = static_cast<uint8_t *>(mymalloc(static_cast<int64_t>(rw) * rh * 4));
    for (int32_t i = 0; i < rh; i++)
      for (int32_t j = 0; j < rw; j++)
        memcpy(zoomed + (static_cast<int64_t>(i) * rw + j) * 4,
               pixels + (static_cast<int64_t>(i * h / rh) * w + j * w / rw) * 4, 4);
    s.texture = rgba2tex(rw, rh, zoomed, 1, 0, 0, 0, 1, 0, 1);
    myfree(zoomed);
  }
  myfree(pixels);
}

static void drawquad(float x0, float y0, float x1, float y1) {
  glBegin(GL_QUADS);
  glTexCoord2f(0, 0);
  glVertex2f(x0, y0);
  glTexCoord2f(1, 0);
  glVertex2f(x1, y0);
  glTexCoord2f(1, 1);
  glVertex2f(x1, y1);
  glTexCoord2f(0, 1);
  glVertex2f(x0, y1);
  glEnd();
}

// The cached text's slot when it has a texture, else -1.
static int32_t texturedslot(int32_t font, const char *text) {
  const int32_t k = findtexttex(textkey(text, font), font);
  return k >= 0 && printcache[k].texture != 0 ? k : -1;
}

int32_t drawtextscaled(int32_t font, const char *text, float x, float y, float height) {
  const int32_t k = texturedslot(font, text);
  if (k < 0) return -1;
  const printslot &s = printcache[k];
  SetTexBlend(s.texture, BLEND_GUI);
  // Width follows the rendered proportions: a text of 200 by 64 drawn at height 16 is 50 wide. The
  // lower limit of 1 avoids a division by zero.
  drawquad(x, y, x + s.w * height / std::max<int16_t>(s.h, 1), y + height);
  return k;
}

int32_t drawtextpixel(int32_t font, const char *text, float x, float y) {
  const int32_t k = texturedslot(font, text);
  if (k < 0) return -1;
  const printslot &s = printcache[k];
  SetTexBlend(s.texture, BLEND_GUI);
  drawquad(x, y, x + s.w, y + s.h);
  return k;
}

int32_t rendertext(const char *path, int32_t style, const char *text, float x, float y, float size, float r,
                   float g, float b, float a) {
  const bool scalable = style & FONTSTYLE_SCALABLE;
  // A scalable font opens at one fixed size, so a single font slot and one texture per text cover
  // every size asked for.
  const int32_t font = loadfont(path, scalable ? SCALABLEFONTSIZE : static_cast<int32_t>(size), style);
  if (font < 0) {
    logdebug1("Loadfont failed %d\n", font);
    return 0;
  }
  glColor4f(r, g, b, a);
  if (text != nullptr && text[0] != 0) {
    if (fontcache[font].style & FONTSTYLE_SCALABLE) {
      // The first draw doubles as the cache look-up. If the text still has no texture after
      // maketexttex, the program ends.
      if (drawtextscaled(font, text, x, y, size) < 0) {
        maketexttex(font, text, 1);
        if (drawtextscaled(font, text, x, y, size) < 0) fatalexit("rendertext");
      }
    } else {
      // Fractions are cut off so that texels fall on whole pixels: x 10.7 draws at 10.
      const float px = static_cast<float>(static_cast<int32_t>(x)), py = static_cast<float>(static_cast<int32_t>(y));
      if (drawtextpixel(font, text, px, py) < 0) {
        maketexttex(font, text, 0);
        if (drawtextpixel(font, text, px, py) < 0) fatalexit("rendertext");
      }
    }
  }
  // Back to white, or later modulated drawing would take on the text's colour.
  glColor4f(1, 1, 1, 1);
  return 0;
}

// Fonts stay open, so the next use of a text only has to render it again.
void flushprintcache() {
  for (printslot &s : printcache)
    if (s.texture) cleartextslot(s);
}
