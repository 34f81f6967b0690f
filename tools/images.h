// The pictures of the data directory: the GUI's frames, bars, buttons and
// logos, the ground pictures of the map background (each tiles without a
// seam), the particle and overlay textures, and the window icon.
#pragma once
#include <string>
#include <vector>

#include "imagewriter.h"

struct namedimage {
  std::string name;
  image im;
  bool alpha;  // written with its alpha channel (32 bits)
};

constexpr int32_t GROUNDSIDE = 256;   // ground pictures repeat every 256 pixels
constexpr int32_t BORDERSIDE = 512;   // frame pictures, cut into nine by fractions of 512
constexpr const char *WINDOWICON = "vrk5icon.bmp";

std::vector<namedimage> guiimages();
// One picture per ground class, by the class's file name.
std::vector<namedimage> groundimages();
// The two particle textures and the five background overlays.
std::vector<namedimage> effectimages();
image windowicon();
