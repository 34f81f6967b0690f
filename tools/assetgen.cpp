// Writes the game's data directory. Every file in it is made here from our
// own sources (the fonts are copied from the system's DejaVu package), so the
// build never depends on assets from elsewhere. With --sheets the generator
// also writes one contact sheet per sprite file, for a reviewer's eyes.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "gamedata.h"
#include "images.h"
#include "imagewriter.h"
#include "sounds.h"
#include "sprites.h"
#include "unitsprites.h"

namespace {

bool makedir(const std::string &path) {
  if (mkdir(path.c_str(), 0755) == 0 || errno == EEXIST) return true;
  fprintf(stderr, "vrk5assets: cannot create '%s': %s\n", path.c_str(), strerror(errno));
  return false;
}

bool writefile(const std::string &path, const std::vector<uint8_t> &bytes) {
  FILE *f = fopen(path.c_str(), "wb");
  if (!f) {
    fprintf(stderr, "vrk5assets: cannot create '%s': %s\n", path.c_str(), strerror(errno));
    return false;
  }
  bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  ok = fclose(f) == 0 && ok;
  if (!ok) fprintf(stderr, "vrk5assets: cannot write '%s'\n", path.c_str());
  return ok;
}

bool readfile(const std::string &path, std::vector<uint8_t> &bytes) {
  FILE *f = fopen(path.c_str(), "rb");
  if (!f) {
    fprintf(stderr, "vrk5assets: cannot open '%s': %s\n", path.c_str(), strerror(errno));
    return false;
  }
  bytes.clear();
  uint8_t buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
  const bool ok = ferror(f) == 0;
  fclose(f);
  if (!ok || bytes.empty()) fprintf(stderr, "vrk5assets: cannot read '%s'\n", path.c_str());
  return ok && !bytes.empty();
}

// A sheet of every sprite of a file in rows on a dark ground, each picture at
// its own size, so that sizes compare as the game shows them.
image contactsheet(const trsfile &f) {
  constexpr int32_t WIDTH = 1200, GAP = 4;
  int32_t x = GAP, y = GAP, rowh = 0;
  std::vector<std::pair<int32_t, int32_t>> at;
  for (const canvas &c : f.sprites) {
    if (x + c.w + GAP > WIDTH && x > GAP) x = GAP, y += rowh + GAP, rowh = 0;
    at.push_back({x, y});
    x += c.w + GAP;
    rowh = std::max(rowh, c.h);
  }
  image im = newimage(WIDTH, y + rowh + GAP);
  for (int32_t py = 0; py < im.h; py++)
    for (int32_t px = 0; px < im.w; px++) putrgba(im, px, py, ((px / 16 + py / 16) & 1) ? 0x3a4a3a : 0x44543f, 255);
  for (size_t i = 0; i < f.sprites.size(); i++) {
    const canvas &c = f.sprites[i];
    for (int32_t py = 0; py < c.h; py++)
      for (int32_t px = 0; px < c.w; px++) {
        const uint32_t p = getpx(c, px, py);
        if (opaque(p)) putrgba(im, at[i].first + px, at[i].second + py, colourof565(pix565(p)), 255);
        else if (p == PX_SHADOW) putrgba(im, at[i].first + px, at[i].second + py, 0x1e261e, 255);
      }
  }
  return im;
}

// Every sprite must fit the one-byte sizes of the directory.
bool sizesfit(const std::string &name, const trsfile &f) {
  for (size_t i = 0; i < f.sprites.size(); i++) {
    const canvas &c = f.sprites[i];
    if (c.w < 1 || c.h < 1 || c.w > TRSMAXSIDE || c.h > TRSMAXSIDE) {
      fprintf(stderr, "vrk5assets: sprite %d of '%s' is %dx%d\n", static_cast<int>(i), name.c_str(), c.w, c.h);
      return false;
    }
  }
  return true;
}

struct writer {
  std::string dir, sheets;
  bool spritefile(const std::string &name, const trsfile &f) const {
    if (!sizesfit(name, f) || !writefile(dir + "/" + name, packtrs(f))) return false;
    if (sheets.empty()) return true;
    return writefile(sheets + "/" + name.substr(0, name.size() - 4) + ".png", pngfile(contactsheet(f)));
  }
  bool picture(const std::string &name, const image &im, bool alpha) const { return writefile(dir + "/" + name, tgafile(im, alpha)); }
};

bool writesprites(const writer &w, const std::string &gamedata) {
  std::vector<weapon> weapons;
  std::vector<spritesection> sections;
  std::vector<monsterrow> monsters;
  std::vector<terrainrow> terrains;
  if (!loadweapons(gamedata, weapons) || !loadspritesections(gamedata, sections) ||
      !loadmonsters(gamedata, weapons, sections, monsters) || !loadterrains(gamedata, terrains)) {
    fprintf(stderr, "vrk5assets: the tables of '%s' have problems\n", gamedata.c_str());
    return false;
  }
  if (!w.spritefile("terrain.trs", terrainsprites(terrains)) ||
      !w.spritefile("monster.trs", unitsprites(sections, monsters, weapons)) ||
      !w.spritefile("item.trs", itemsprites()) || !w.spritefile("misc.trs", miscsprites()) ||
      !w.spritefile("res.trs", ressprites()) || !w.spritefile("guistuff.trs", guistuffsprites()) ||
      !w.spritefile("tree.trs", treesprites()) || !w.spritefile("walls.trs", wallsprites()) ||
      !w.spritefile("blast.trs", blastsprites()))
    return false;
  for (const std::string &name : themedspritefiles())
    if (!w.spritefile(name, themedsprites(name))) return false;
  return true;
}

bool writepictures(const writer &w) {
  for (const namedimage &n : guiimages())
    if (!w.picture(n.name, n.im, n.alpha)) return false;
  for (const namedimage &n : groundimages())
    if (!w.picture(n.name, n.im, n.alpha)) return false;
  for (const namedimage &n : effectimages())
    if (!w.picture(n.name, n.im, n.alpha)) return false;
  return writefile(w.dir + "/" + WINDOWICON, bmpfile(windowicon()));
}

bool writesounds(const writer &w) {
  for (const namedsound &s : soundfiles())
    if (!writefile(w.dir + "/" + s.name, s.bytes)) return false;
  return true;
}

// The three GUI fonts: plain text, headings and long texts.
bool copyfonts(const writer &w, const std::string &fontdir) {
  static const char *const FONTS[][2] = {{"DejaVuSans.ttf", "guifont.ttf"},
                                         {"DejaVuSerif-Bold.ttf", "guifont_fancy.ttf"},
                                         {"DejaVuSerif.ttf", "guifont_texty.ttf"}};
  std::vector<uint8_t> bytes;
  for (const auto &font : FONTS)
    if (!readfile(fontdir + "/" + font[0], bytes) || !writefile(w.dir + "/" + font[1], bytes)) return false;
  return true;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 4 && !(argc == 6 && strcmp(argv[4], "--sheets") == 0)) {
    fprintf(stderr, "usage: vrk5assets DATADIR GAMEDATADIR FONTDIR [--sheets SHEETDIR]\n");
    return 2;
  }
  writer w{argv[1], argc == 6 ? argv[5] : ""};
  if (!makedir(w.dir) || !makedir(w.dir + "/batmaps")) return 1;
  if (!w.sheets.empty() && !makedir(w.sheets)) return 1;
  if (!writesprites(w, argv[2]) || !writepictures(w) || !writesounds(w) || !copyfonts(w, argv[3])) return 1;
  return 0;
}
