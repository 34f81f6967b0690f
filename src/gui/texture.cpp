/*
 * Turns RGBA pixels and picture files into OpenGL textures. CreateMaxTexture and
 * bgload_CreateMaxTexture obtain a picture, picture2maxtexture shrinks it to the size limit and
 * frees it, and rgba2tex prepares the pixels, creates the texture and uploads them. Pixel buffers
 * can be changed on the way. Each new texture is left bound, since the upload works on the
 * binding, and is reported to the render state's cache.
 */
#include "gui/texture.h"

#include <GL/glu.h>
#include <SDL_opengl.h>
#include <algorithm>
#include <cstring>

#include "gui/renderstate.h"
#include "gui/window.h"
#include "runtime/bgload.h"
#include "runtime/image.h"
#include "runtime/log.h"
#include "runtime/mem.h"

int32_t texmipmaps = 1;
int32_t texminfilt = 1;
int32_t texmagfilt = 1;
int32_t textrilinear = 1;
int32_t supported_ARB_texture_non_power_of_two = 0;
int32_t lastimgw, lastimgh;

// Kept between calls: a pixel with no visible neighbour takes the colour
// averaged last, from this picture or an earlier one.
static uint8_t bleedcolour[3] = {128, 128, 128};

// Gives fully transparent pixels the average colour of their visible neighbours, so that filtering
// across an edge does not mix in a stray colour. It works in place and leaves alpha at 0, so a
// filled pixel never serves as a source for the next one.
void bleedrgba(int32_t w, int32_t h, uint8_t *pixels) {
  for (int32_t y = 0; y < h; y++) {
    for (int32_t x = 0; x < w; x++) {
      uint8_t *p = pixels + (static_cast<int64_t>(y) * w + x) * 4;
      if (p[3] != 0) continue;
      int32_t sum[3] = {0, 0, 0}, n = 0;
      for (int32_t yy = std::max(0, y - 1); yy <= std::min(h - 1, y + 1); yy++)
        for (int32_t xx = std::max(0, x - 1); xx <= std::min(w - 1, x + 1); xx++) {
          const uint8_t *q = pixels + (static_cast<int64_t>(yy) * w + xx) * 4;
          if (q[3] == 0) continue;
          for (int c = 0; c < 3; c++) sum[c] += q[c];
          n++;
        }
      // Two visible neighbours with red 200 and 100 give red 150; with none, bleedcolour stays as
      // it was.
      if (n > 0)
        for (int c = 0; c < 3; c++) bleedcolour[c] = static_cast<uint8_t>(sum[c] / n);
      memcpy(p, bleedcolour, 3);
    }
  }
}

static bool poweroftwo(int32_t v) {
  // A power of two shares no bit with the number below it: 64 & 63 is 0, while 96 & 95 is 64. Zero
  // would pass that test, hence the lower limit.
  return v >= 1 && v <= 32768 && (v & (v - 1)) == 0;
}

// Mipmaps are forced where the driver cannot take a side that is no power of
// two: the mipmap builder rescales to powers of two.
static int32_t needmipmaps(int32_t w, int32_t h) {
  return !supported_ARB_texture_non_power_of_two && (!poweroftwo(w) || !poweroftwo(h));
}

static GLuint newtexture(int32_t repeat, int32_t mipmaps, int32_t minfilt, int32_t magfilt, int32_t trilinear) {
  GLuint tex = 0;
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glGenTextures(1, &tex);
  if (tex == 0) fatalexit("glGenTextures failed");
  glBindTexture(GL_TEXTURE_2D, tex);
  // This binding bypasses SetTexBlend, so the cache has to be told or a later draw could keep the
  // wrong texture.
  notebound(tex);
  const GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magfilt ? GL_LINEAR : GL_NEAREST);
  GLint minf;
  // A mipmap filter is chosen only when levels will be built; with level 0 alone OpenGL treats
  // such a texture as incomplete. Trilinear takes precedence over minfilt.
  if (mipmaps) {
    minf = trilinear ? GL_LINEAR_MIPMAP_LINEAR : minfilt ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
  } else {
    minf = minfilt ? GL_LINEAR : GL_NEAREST;
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minf);
  return tex;
}

// 0 when the mipmap builder failed.
static int upload(int32_t w, int32_t h, const uint8_t *pixels, GLint format, int32_t mipmaps) {
  // gluBuild2DMipmaps returns 0 for success, hence the comparison. The plain upload below reports
  // success without asking OpenGL for errors.
  if (mipmaps) return gluBuild2DMipmaps(GL_TEXTURE_2D, format, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels) == 0;
  glTexImage2D(GL_TEXTURE_2D, 0, format, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  return 1;
}

// Returns 0 for a side below 1. The caller keeps ownership of pixels, but bleeding may change
// their colours in place.
uint32_t rgba2tex(int32_t w, int32_t h, uint8_t *pixels, int32_t alpha, int32_t repeat, int32_t mipmaps,
                  int32_t minfilt, int32_t magfilt, int32_t trilinear, int32_t depth) {
  if (w < 1 || h < 1) {
    logwarning("*** rgba2tex too small %dx%d\n", w, h);
    return 0;
  }
  uint8_t *halved = nullptr;
  // Shrinking overwrites its buffer, so an oversized picture is copied first and the caller's
  // pixels keep matching the caller's size.
  if (w > display.maxtexture || h > display.maxtexture) {
    const int64_t bytes = static_cast<int64_t>(w) * h * 4;
    halved = static_cast<uint8_t *>(mymalloc(bytes));
    memcpy(halved, pixels, static_cast<size_t>(bytes));
    halveimagetofit(halved, &w, &h, display.maxtexture);
    pixels = halved;
  }
  // A depth above 0 asks for compact storage, four bits per channel with alpha and five without.
  // Text textures pass 1, pictures 0.
  const GLint format = alpha ? (depth > 0 ? GL_RGBA4 : GL_RGBA) : (depth > 0 ? GL_RGB5 : GL_RGB);
  // Without the extension a 300 by 200 picture gets mipmaps even when none were asked for; 256 by
  // 128 does not.
  if (!mipmaps) mipmaps = needmipmaps(w, h);
  if (alpha && (mipmaps || minfilt)) bleedrgba(w, h, pixels);
  GLuint tex = newtexture(repeat, mipmaps, minfilt, magfilt, trilinear);
  if (!upload(w, h, pixels, format, mipmaps)) {
    // One retry, with mipmaps only where the driver cannot do without them;
    // a second failure leaves the texture as it is rather than loop.
    logwarning("***** error building RGBA mipmaps (out of memory?) (%dx%d)\n", w, h);
    // The failed texture is deleted first, as newtexture creates another name with filters that
    // suit the new mipmap choice.
    glDeleteTextures(1, &tex);
    mipmaps = needmipmaps(w, h);
    if (alpha && (mipmaps || minfilt)) bleedrgba(w, h, pixels);
    tex = newtexture(repeat, mipmaps, minfilt, magfilt, trilinear);
    upload(w, h, pixels, format, mipmaps);
  }
  if (halved) myfree(halved);
  return tex;
}

// Takes over pixels and frees them, so a caller must not touch the buffer afterwards. That is also
// why it can be shrunk in place here.
uint32_t picture2maxtexture(uint8_t *pixels, int32_t w, int32_t h, int32_t maxsize, int32_t alpha, int32_t repeat,
                            int32_t mipmaps, int32_t minfilt, int32_t magfilt, int32_t trilinear) {
  // Recorded before shrinking, so lastimgw and lastimgh give the picture's own size rather than
  // the texture's.
  lastimgw = w;
  lastimgh = h;
  halveimagetofit(pixels, &w, &h, maxsize);
  const uint32_t tex = rgba2tex(w, h, pixels, alpha, repeat, mipmaps, minfilt, magfilt, trilinear, 0);
  myfree(pixels);
  return tex;
}

uint32_t bgload_CreateMaxTexture(const char *path, int32_t alphamode, int32_t repeat, int32_t maxsize, int32_t mipmaps,
                                 int32_t trilinear) {
  uint8_t *pixels = nullptr;
  int32_t w = 0, h = 0;
  // Without a picture to take, the result is 0 and lastimgw and lastimgh keep their values.
  if (!bgload_takepicture(path, alphamode, &pixels, &w, &h)) return 0;
  logdebug2("bgload_CreateMaxTexture %s, alpha %d, mipmaps %d, magfilt %d, minfilt %d, compr %d\n", path, alphamode,
            texmipmaps, texmagfilt, texminfilt, 0);
  // Alpha and linear filters are fixed here, and mipmaps and trilinear come from the caller; the
  // global settings are only logged.
  return picture2maxtexture(pixels, w, h, maxsize, 1, repeat, mipmaps, 1, 1, trilinear);
}

uint32_t CreateMaxTexture(const char *path, int32_t alphamode, int32_t maxsize) {
  logdebug2("CreateMaxTexture %s, alphamode %d, mipmaps %d, magfilt %d, minfilt %d, compr %d, mx %d\n", path, alphamode,
            texmipmaps, texmagfilt, texminfilt, 0, maxsize);
  int32_t w = 0, h = 0;
  uint8_t *pixels = imagefile2rgba32(path, &w, &h, alphamode);
  if (pixels == nullptr) return 0;
  // An alphamode of 0 gives a texture without an alpha channel; filters and mipmaps follow the
  // global settings, and the edges are clamped.
  return picture2maxtexture(pixels, w, h, maxsize, alphamode != 0, 0, texmipmaps, texminfilt, texmagfilt,
                            textrilinear);
}
