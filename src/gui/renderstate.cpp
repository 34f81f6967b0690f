/*
 * Switches OpenGL between drawing modes and skips calls for a texture or blend kind that is
 * already set. SetTexBlend compares each request with boundtexture and blendkind, so these two
 * must agree with the real GL state. InitGLState therefore sets cache and state together, and code
 * that binds a texture by itself reports it through notebound.
 */
#include "gui/renderstate.h"

#include <SDL_opengl.h>

int64_t boundtexture = 0;
int32_t blendkind = -1;

void InitGLState() {
  boundtexture = 0;
  // No table row has kind -1, so the first SetTexBlend with a listed kind applies its whole row.
  blendkind = -1;
  glDisable(GL_TEXTURE_2D);
  glColor4f(1, 1, 1, 1);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glDisable(GL_LIGHTING);
  glClearColor(0, 0, 0, 0);

  glAlphaFunc(GL_GREATER, 0.25f);
  glShadeModel(GL_SMOOTH);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glEnable(GL_ALPHA_TEST);
  glDepthMask(GL_TRUE);
  glDisable(GL_SCISSOR_TEST);

  glFogi(GL_FOG_MODE, GL_LINEAR);
  glHint(GL_FOG_HINT, GL_DONT_CARE);
  glHint(GL_LINE_SMOOTH_HINT, GL_DONT_CARE);
  glEnable(GL_LINE_SMOOTH);
}

struct blendrow {
  int32_t kind;
  bool cull, blend, alphatest;
  GLint texenv;
};

// Kinds 21 to 24 have equal rows; depth writes, alpha function and blend function, which set them
// apart, are handled in SetTexBlend.
constexpr blendrow blendtable[] = {
    {0, true, false, false, GL_REPLACE},   {1, true, true, true, GL_REPLACE},
    {2, true, true, false, GL_REPLACE},    {3, true, false, false, GL_MODULATE},
    {4, true, true, true, GL_MODULATE},    {5, true, true, false, GL_MODULATE},
    {6, false, false, false, GL_REPLACE},  {7, false, false, true, GL_REPLACE},
    {20, false, true, true, GL_MODULATE},  {21, false, true, false, GL_MODULATE},
    {22, false, true, false, GL_MODULATE}, {23, false, true, false, GL_MODULATE},
    {24, false, true, false, GL_MODULATE},
};

static bool nodepthwrites(int32_t kind) {
  return kind == 6 || kind == BLEND_GUI || kind == BLEND_ALPHAKEY || kind == BLEND_ADDITIVE;
}

static void setflag(GLenum cap, bool on) {
  if (on) {
    glEnable(cap);
  } else {
    glDisable(cap);
  }
}

void SetTexBlend(int64_t texture, int32_t kind) {
  if (texture != -1 && texture != boundtexture) {
    if (texture == 0) {
      glDisable(GL_TEXTURE_2D);
    } else {
      // A non-zero boundtexture implies that texturing is on, so it is enabled only when coming
      // from 0.
      if (boundtexture == 0) glEnable(GL_TEXTURE_2D);
      glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
    }
    boundtexture = texture;
  }
  if (kind == blendkind) return;

  const int32_t old = blendkind;
  blendkind = kind;
  // Text and additive effects alternate all the time; only the blend function
  // differs between them.
  if (old == BLEND_GUI && kind == BLEND_ADDITIVE) {
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    return;
  }
  if (old == BLEND_ADDITIVE && kind == BLEND_GUI) {
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    return;
  }
  // Undoes what the old kind set beyond its row. It stands ahead of the loop because the loop
  // returns at the matching row; going from 23 to 22, for example, brings the alpha limit back
  // from 0.1 to 0.25.
  if (nodepthwrites(old) && !nodepthwrites(kind)) glDepthMask(GL_TRUE);
  if (old == BLEND_ADDITIVE) glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  if (old == BLEND_ALPHAKEY) glAlphaFunc(GL_GREATER, 0.25f);

  for (const blendrow &r : blendtable) {
    if (r.kind != kind) continue;
    setflag(GL_CULL_FACE, r.cull);
    setflag(GL_BLEND, r.blend);
    setflag(GL_ALPHA_TEST, r.alphatest);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, r.texenv);
    if (nodepthwrites(kind)) glDepthMask(GL_FALSE);
    if (kind == BLEND_ALPHAKEY) glAlphaFunc(GL_GREATER, 0.1f);
    if (kind == BLEND_ADDITIVE) glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    return;
  }
  // Kinds outside the table are only recorded.
}

void notebound(uint32_t texture) {
  // While texturing is off the cache has to stay 0: with the new name recorded, SetTexBlend would
  // see a match, skip glEnable and draw without the texture.
  if (boundtexture != 0) boundtexture = texture;
}
