// OpenGL textures from RGBA pixel buffers, with the program's texture settings.
#pragma once
#include <cstdint>

// Set at start-up from the driver and the texture filtering setting.
extern int32_t texmipmaps;   // 1
extern int32_t texminfilt;
extern int32_t texmagfilt;
extern int32_t textrilinear;
extern int32_t supported_ARB_texture_non_power_of_two;

// A texture from width x height x 4 bytes of RGBA (rows in upload order);
// alpha 0 makes it opaque, repeat wraps it, depth above 0 asks for 16-bit
// internal formats. Oversized pictures are halved first. The texture is left
// bound. 0 when a side is below 1.
uint32_t rgba2tex(int32_t w, int32_t h, uint8_t *pixels, int32_t alpha, int32_t repeat, int32_t mipmaps,
                  int32_t minfilt, int32_t magfilt, int32_t trilinear, int32_t depth);
// Gives every invisible pixel the average colour of its visible neighbours,
// so that filtering pulls no dark fringes from them.
void bleedrgba(int32_t w, int32_t h, uint8_t *pixels);

// Size of the picture last decoded by a texture loader, before any halving.
extern int32_t lastimgw, lastimgh;

// A texture from an image file in one of the image decoder's alpha modes,
// halved until it fits maxsize (no limit at 0 or below); 0 when the file
// cannot be decoded.
uint32_t CreateMaxTexture(const char *path, int32_t alphamode, int32_t maxsize);
// The texture of a picture once a background loader has decoded it, 0 until
// then (the first request posts the job; callers ask again, typically every
// frame). repeat, mipmaps and trilinear go to rgba2tex unchanged; maxsize <= 0
// sets no limit. A picture that could not be decoded is fatal when collected.
uint32_t bgload_CreateMaxTexture(const char *path, int32_t alphamode, int32_t repeat, int32_t maxsize, int32_t mipmaps,
                                 int32_t trilinear);
// The end of every texture loader: records the picture's size in lastimgw and
// lastimgh, halves it to fit maxsize, makes the texture and releases the pixels.
uint32_t picture2maxtexture(uint8_t *pixels, int32_t w, int32_t h, int32_t maxsize, int32_t alpha, int32_t repeat,
                            int32_t mipmaps, int32_t minfilt, int32_t magfilt, int32_t trilinear);
