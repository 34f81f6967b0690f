// Image files into pixel buffers: SGI, TGA and PNG pictures decoded into 8-bit
// RGBA with the bottom row first, the alpha modes that key and filter them,
// and a cache of decoded pictures for pixel queries.
//
// A pixel buffer is width x height x 4 bytes (R, G, B, A) in one mymalloc
// block owned by the caller; row 0 is the bottom row of the picture.
#pragma once
#include <cstdint>

constexpr int IMAGECACHE_SIZE = 512;  // decoded pictures kept for getimagepixel
constexpr int IMAGENAME_SIZE = 1501;  // file names of up to 1,500 characters
constexpr int TGA_MAXSIDE = 30000;
// The most pixels a picture may have: 8192 x 8192, or as many in another
// shape (a 256 MB buffer). The game's own largest picture is 1024 x 512; the
// limit leaves room for backgrounds many times that size, and keeps a header
// that claims a huge size from asking for gigabytes.
constexpr int64_t MAXIMAGEPIXELS = 8192LL * 8192;
constexpr int JPEG_PROBEBYTES = 30000;  // the JPEG size probe reads no further

// imageinfo's codes besides those of tgainfo and sgiinfo.
constexpr int IMAGE_PNG = 100;
constexpr int IMAGE_JPEG = 300;
constexpr int IMAGE_NOFILE = -999;

struct imagecacheentry {
  char name[IMAGENAME_SIZE];
  int32_t w, h;
  uint8_t *pixels;  // the cache's own mymalloc copy
};
extern imagecacheentry imagecache[IMAGECACHE_SIZE];
extern int32_t imagecachelast;  // highest slot in use, -1 when empty

// Creates the cache's lock once per run ("createsem error" when it fails).
void createimagecachelock();

// Decodes an SGI, TGA or PNG file with the alpha mode; nullptr after a debug
// log line when the file is of another kind or cannot be decoded, and after a
// warning naming the file when its header claims more pixels than the file
// can hold or than MAXIMAGEPIXELS (checked before anything is allocated). A
// missing file is fatal, as every whole-file load is.
uint8_t *imagefile2rgba32(const char *path, int32_t *w, int32_t *h, int32_t alphamode);
uint8_t *pngfile2rgba32(const char *path, int32_t *w, int32_t *h, int32_t alphamode);

// Header tests over a loaded file: -1 not of that kind, -2 an SGI file that
// is not supported, else the kind (TGA: the image type, + 3200 for 32-bit
// pixels; SGI: the channel count). bottomup is 1 unless the rows are stored
// from the top.
int32_t tgainfo(const uint8_t *data, int64_t len, int32_t *w, int32_t *h, const uint8_t **pixeldata, int32_t *bottomup);
int32_t sgiinfo(const uint8_t *data, int64_t len, int32_t *w, int32_t *h, int32_t *storage);

// The kind of a file from its first bytes: the TGA or SGI code, IMAGE_PNG,
// IMAGE_JPEG, -1 for anything else, IMAGE_NOFILE when it does not open. The
// size is 0 when the header does not give it.
int32_t imageinfo(const char *path, int32_t *w, int32_t *h);

// The two stages of an alpha mode: keying for pictures without alpha of their
// own (then the filter), and the filter alone.
void applyalphamode(uint8_t *pixels, int32_t w, int32_t h, int32_t mode);
void alphafilter(uint8_t *pixels, int32_t w, int32_t h, int32_t mode);

void flipimage(uint8_t *pixels, int32_t w, int32_t h);
// Halves in place; the picture is then w / 2 by h / 2.
void halveimage(uint8_t *pixels, int32_t w, int32_t h);
// Halves until neither side exceeds maxsize (no limit when maxsize <= 0) or
// a side cannot be halved any more; w and h follow.
void halveimagetofit(uint8_t *pixels, int32_t *w, int32_t *h, int32_t maxsize);

// One pixel of a picture through the cache: 1 found, 0 outside the picture,
// -1 for an empty name or a picture that cannot be decoded. y counts from
// the bottom row, or from the top row when fromtop is 1.
int32_t getimagepixel(const char *path, int32_t x, int32_t y, uint8_t *r, uint8_t *g, uint8_t *b, uint8_t *a,
                      int32_t fromtop);
