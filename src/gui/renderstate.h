// The fixed OpenGL state of all drawing and the blend-kind switch that every
// draw goes through.
#pragma once
#include <cstdint>

// Blend kinds of SetTexBlend with a name of their own.
constexpr int32_t BLEND_OPAQUE = 0;
constexpr int32_t BLEND_GUI = 22;       // GUI quads, text and untextured fills
constexpr int32_t BLEND_ALPHAKEY = 23;  // as BLEND_GUI, alpha function greater than 0.1
constexpr int32_t BLEND_ADDITIVE = 24;

// What SetTexBlend believes is set: the bound texture (0 texturing off) and
// the blend kind (-1 none yet). Code that binds a texture itself records it.
extern int64_t boundtexture;
extern int32_t blendkind;

// Resets the cache and sets the fixed state every drawing path relies on.
void InitGLState();
// Binds a texture (-1 keeps the binding, 0 turns texturing off) and puts
// culling, blending, alpha test, depth writes and the texture environment
// into the blend kind.
void SetTexBlend(int64_t texture, int32_t kind);
// Records a texture that its maker has just bound: known as bound when
// texturing is on, else the next SetTexBlend turns texturing on and binds it.
void notebound(uint32_t texture);
