// Writes the game's data directory. Every file in it is made here from our
// own sources (the fonts are copied from the system's DejaVu package), so the
// build never depends on assets from elsewhere. With --sheets the generator
// also writes one contact sheet per sprite file and a picture of every battle
// map, for a reviewer's eyes.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "batmapdata.h"
#include "content/batmap.h"
#include "gamedata.h"
#include "images.h"
#include "imagewriter.h"
#include "sounds.h"
#include "sprites.h"
#include "unitsprites.h"

namespace {

// Creates one directory level, so a parent has to exist before its child. EEXIST counts as
// success, which lets the generator run again over a directory it filled before.
bool makedir(const std::string &path) {
  if (mkdir(path.c_str(), 0755) == 0 || errno == EEXIST) return true;
  fprintf(stderr, "vrk5assets: cannot create '%s': %s\n", path.c_str(), strerror(errno));
  return false;
}

// Replaces the whole file at path, since "wb" truncates it first. Failures are reported here, so
// callers just pass the false on.
bool writefile(const std::string &path, const std::vector<uint8_t> &bytes) {
  FILE *f = fopen(path.c_str(), "wb");
  if (!f) {
    fprintf(stderr, "vrk5assets: cannot create '%s': %s\n", path.c_str(), strerror(errno));
    return false;
  }
  // Zero bytes to write is a success: fwrite returns 0 and bytes.size() is 0 as well.
  bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose stands first in the condition so that it runs even after a short write. It also flushes
  // the buffer, so a full disk may show up only here.
  ok = fclose(f) == 0 && ok;
  if (!ok) fprintf(stderr, "vrk5assets: cannot write '%s'\n", path.c_str());
  return ok;
}

// Reads a whole file in blocks of 64 KiB. An empty file counts as a failure, because the fonts
// read through here cannot be empty.
bool readfile(const std::string &path, std::vector<uint8_t> &bytes) {
  FILE *f = fopen(path.c_str(), "rb");
  if (!f) {
    fprintf(stderr, "vrk5assets: cannot open '%s': %s\n", path.c_str(), strerror(errno));
    return false;
  }
  // The caller reuses one vector for several files, so the bytes of the previous one have to go
  // first.
  bytes.clear();
  uint8_t buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
  // fread returns 0 both at the end of the file and on an error; ferror tells the two apart, and
  // must be asked before fclose.
  const bool ok = ferror(f) == 0;
  fclose(f);
  if (!ok || bytes.empty()) fprintf(stderr, "vrk5assets: cannot read '%s'\n", path.c_str());
  return ok && !bytes.empty();
}

// A sheet of every sprite of a file in rows on a dark ground, each picture at
// its own size, so that sizes compare as the game shows them.
image contactsheet(const trsfile &f) {
  // Works in two passes: the first places the sprites and finds the height of the sheet, the
  // second draws them at the places noted in `at`.
  constexpr int32_t WIDTH = 1200, GAP = 4;
  int32_t x = GAP, y = GAP, rowh = 0;
  std::vector<std::pair<int32_t, int32_t>> at;
  for (const canvas &c : f.sprites) {
    // Starts a new row when the sprite and its gap pass the right edge. Sprites 100 wide stand at
    // x = 4, 108, 212 and so on; eleven fit, as the twelfth at 1148 would need 1252 of the 1200
    // pixels. The test x > GAP keeps the first sprite of a row from opening another, empty row.
    if (x + c.w + GAP > WIDTH && x > GAP) x = GAP, y += rowh + GAP, rowh = 0;
    at.push_back({x, y});
    x += c.w + GAP;
    // The tallest sprite so far sets the height of the row, and so where the next row begins.
    rowh = std::max(rowh, c.h);
  }
  image im = newimage(WIDTH, y + rowh + GAP);
  // Lays a checkerboard of two greens in squares of 16 pixels, so that see-through pixels can be
  // told from painted ones.
  for (int32_t py = 0; py < im.h; py++)
    for (int32_t px = 0; px < im.w; px++) putrgba(im, px, py, ((px / 16 + py / 16) & 1) ? 0x3a4a3a : 0x44543f, 255);
  for (size_t i = 0; i < f.sprites.size(); i++) {
    const canvas &c = f.sprites[i];
    for (int32_t py = 0; py < c.h; py++)
      for (int32_t px = 0; px < c.w; px++) {
        // Three cases: an opaque pixel is drawn in its colour, a shadow pixel in a fixed dark
        // green, and any other pixel leaves the checkerboard showing.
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
    // Zero is refused as well as too large a side. The check stops at the first bad sprite and
    // names it by its index in the file.
    if (c.w < 1 || c.h < 1 || c.w > TRSMAXSIDE || c.h > TRSMAXSIDE) {
      fprintf(stderr, "vrk5assets: sprite %d of '%s' is %dx%d\n", static_cast<int>(i), name.c_str(), c.w, c.h);
      return false;
    }
  }
  return true;
}

// Where the output goes. An empty `sheets` means that no review pictures are wanted.
struct writer {
  std::string dir, sheets;
  // Checks the sizes before packing, so a sprite file with a misfit is not written at all.
  bool spritefile(const std::string &name, const trsfile &f) const {
    if (!sizesfit(name, f) || !writefile(dir + "/" + name, packtrs(f))) return false;
    if (sheets.empty()) return true;
    // Cuts the last four characters off the name, so names must end in a dot and three letters:
    // "tree.trs" becomes "tree.png".
    return writefile(sheets + "/" + name.substr(0, name.size() - 4) + ".png", pngfile(contactsheet(f)));
  }
  bool picture(const std::string &name, const image &im, bool alpha) const { return writefile(dir + "/" + name, tgafile(im, alpha)); }
};

// Loads the tables first and writes nothing unless all four are in order. The terrain and monster
// sprites are built from them; the other sprite files take no table.
bool writesprites(const writer &w, const std::string &gamedata) {
  std::vector<weapon> weapons;
  std::vector<spritesection> sections;
  std::vector<monsterrow> monsters;
  std::vector<terrainrow> terrains;
  // The order matters: loadmonsters takes the weapons and the sprite sections that the two calls
  // before it filled.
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
  // The list of themed files and their contents come from the same module; the name alone selects
  // which set of sprites is made.
  for (const std::string &name : themedspritefiles())
    if (!w.spritefile(name, themedsprites(name))) return false;
  return true;
}

// The colour of each ground class in the pictures of the battle maps.
constexpr uint32_t groundcolours[BATMAPMAXGROUND + 1] = {
    0x5a8a3a, 0x3f5f35, 0x2f6a2a, 0xa89a50, 0xd8c888, 0x5a6a48, 0xc8b878, 0x807a60, 0x6a6a6a, 0x5a5048,
    0xeef2f6, 0x3a6ab0, 0x1a3a80, 0x4a80c0, 0xb8d8f0, 0x4a4038, 0x4a6a40, 0xd04010, 0x8a8a84, 0x707890,
    0xd8dce8, 0xf0f4fa, 0xf08020, 0x201830, 0x202020, 0x90b8e8, 0x6a9ac8, 0x101010, 0x9ab050,
};

// A battle map for review: each cell a square of its ground colour, the
// pieces as blocks over their footprint (walls grey, gates brown, cover
// pale, plants green, others red), and a dot of colour for each mark.
image batmappicture(const batmapsrc &m, const std::vector<monsterrow> &monsters) {
  // Draws in layers, each over the last: ground, middle line, pieces, marks. A cell is 14 pixels
  // square, so a map 40 columns wide gives a picture 560 pixels wide.
  constexpr int32_t CELL = 14;
  image im = newimage(m.width * CELL, BATMAPSRCROWS * CELL);
  // Fills a cell except for a margin of `inset` pixels on each side: inset 0 covers all 14x14,
  // inset 1 leaves 12x12, and inset 6 leaves a dot of 2x2.
  auto block = [&](int32_t c, int32_t r, int32_t inset, uint32_t colour) {
    for (int32_t y = inset; y < CELL - inset; y++)
      for (int32_t x = inset; x < CELL - inset; x++) putrgba(im, c * CELL + x, r * CELL + y, colour, 255);
  };
  for (int32_t r = 0; r < BATMAPSRCROWS; r++)
    for (int32_t c = 0; c < m.width; c++) {
      const int16_t g = m.ground[r * m.width + c];
      // A ground class outside the colour table is drawn as class 0, which keeps the index within
      // the array.
      block(c, r, 0, groundcolours[g >= 0 && g <= BATMAPMAXGROUND ? g : 0]);
      // Yellow dots down the middle column show where the field divides; pieces drawn later may
      // cover them.
      if (c == m.width / 2) block(c, r, 6, 0xffff00);
    }
  for (const batmappiece &p : m.pieces) {
    const monsterrow &t = monsters[static_cast<size_t>(p.mnr)];
    // The colour is picked by parts of the template's name, with capitals as written, and the
    // first match wins. A name holding both "Gate" and "Wall" is therefore brown, because gates
    // are tested before walls.
    const std::string name = t.m.name;
    uint32_t colour = 0xb03030;
    if (name.find("Gate") != std::string::npos || name.find("Barricade") != std::string::npos) colour = 0x7a4a1a;
    else if (name.find("Parapet") != std::string::npos || name.find("Rampart") != std::string::npos) colour = 0xc8c0a8;
    else if (name.find("Wall") != std::string::npos) colour = 0x505050;
    else if (name.find("Tree") != std::string::npos || name.find("Bush") != std::string::npos ||
             name.find("Cabbage") != std::string::npos || name.find("Plant") != std::string::npos)
      colour = 0x1a7a1a;
    else if (name.find("Bridge") != std::string::npos || name.find("Stairs") != std::string::npos) colour = 0x9a7a5a;
    // A body size of 0 counts as one cell, the same rule by which the map compiler reserves cells.
    // The inset of 1 leaves a rim of ground, so neighbouring cells stay distinct.
    for (int32_t dr = 0; dr < std::max(1, t.bodyh); dr++)
      for (int32_t dc = 0; dc < std::max(1, t.bodyw); dc++) block(p.col + dc, p.row + dr, 1, colour);
  }
  // Marks as dots in the corners and along the edges of their cells.
  static const struct {
    // Each mark has its own place in a 3x3 grid inside the cell. Offsets 1, 5 and 9 with dots 4
    // pixels wide fill pixels 1 to 12, so a cell can show all nine marks without overlap.
    uint32_t bits, colour;
    int32_t x, y;
  } dots[] = {{BSQ_WALLLINE, 0xff4000, 1, 1}, {BSQ_TORMENT, 0x9000c0, 5, 1}, {BSQ_TORMENT2, 0xc000ff, 9, 1},
              {BSQ_INNER, 0x00a0ff, 1, 5},    {BSQ_NODEPLOY, 0x000000, 9, 5}, {BSQ_CATAPULT, 0xff8000, 1, 9},
              {BSQ_NOTREES, 0x00ff80, 5, 9},  {BSQ_GUARD, 0xff0000, 9, 9},    {BSQ_EFFIGY, 0xffffff, 5, 5}};
  for (int32_t r = 0; r < BATMAPSRCROWS; r++)
    for (int32_t c = 0; c < m.width; c++)
      for (const auto &d : dots)
        if (m.marks[r * m.width + c] & d.bits)
          for (int32_t y = 0; y < 4; y++)
            for (int32_t x = 0; x < 4; x++) putrgba(im, c * CELL + d.x + x, r * CELL + d.y + y, d.colour, 255);
  return im;
}

// The battle maps into the batmaps folder, numbered against the template
// table as it is now; with --sheets also their pictures.
bool writebatmaps(const writer &w, const std::string &gamedata) {
  // The tables are loaded again here, so this step does not depend on writesprites having run.
  std::vector<weapon> weapons;
  std::vector<spritesection> sections;
  std::vector<monsterrow> monsters;
  std::vector<batmapsrc> maps;
  if (!loadweapons(gamedata, weapons) || !loadspritesections(gamedata, sections) ||
      !loadmonsters(gamedata, weapons, sections, monsters) || !loadbatmapsources(gamedata, monsters, maps)) {
    fprintf(stderr, "vrk5assets: the battle maps of '%s' have problems\n", gamedata.c_str());
    return false;
  }
  // The structure number the map file is based on. It comes from the same monster table that
  // numbered the pieces, so the two agree.
  const int32_t tree = batmaptemplate(monsters, "Tree");
  for (const batmapsrc &m : maps) {
    if (!writefile(w.dir + "/batmaps/" + m.name + ".vrkm", batmapfilebytes(m, tree))) return false;
    // The picture is drawn from the compiled map, not from the source text, so it shows what went
    // into the .vrkm file.
    if (!w.sheets.empty() && !writefile(w.sheets + "/batmap_" + m.name + ".png", pngfile(batmappicture(m, monsters))))
      return false;
  }
  return true;
}

// Three groups of pictures go through writer::picture; each image says itself whether it carries
// alpha. The window icon differs, being written as a BMP.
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
  // Pairs of the system's file name and the name it gets in the data directory.
  static const char *const FONTS[][2] = {{"DejaVuSans.ttf", "guifont.ttf"},
                                         {"DejaVuSerif-Bold.ttf", "guifont_fancy.ttf"},
                                         {"DejaVuSerif.ttf", "guifont_texty.ttf"}};
  std::vector<uint8_t> bytes;
  // Stops at the first font that cannot be read or written; the ones copied before it stay in
  // place.
  for (const auto &font : FONTS)
    if (!readfile(fontdir + "/" + font[0], bytes) || !writefile(w.dir + "/" + font[1], bytes)) return false;
  return true;
}

}  // namespace

int main(int argc, char **argv) {
  // Takes either exactly three arguments or those three plus "--sheets" and a directory. Wrong
  // usage exits with 2, a failed step with 1.
  if (argc != 4 && !(argc == 6 && strcmp(argv[4], "--sheets") == 0)) {
    fprintf(stderr, "usage: vrk5assets DATADIR GAMEDATADIR FONTDIR [--sheets SHEETDIR]\n");
    return 2;
  }
  writer w{argv[1], argc == 6 ? argv[5] : ""};
  // The data directory comes first because mkdir does not create missing parents.
  if (!makedir(w.dir) || !makedir(w.dir + "/batmaps")) return 1;
  if (!w.sheets.empty() && !makedir(w.sheets)) return 1;
  // The steps run in this order and stop at the first failure. What earlier steps wrote is left on
  // disk, so only exit code 0 means a complete data directory.
  if (!writesprites(w, argv[2]) || !writebatmaps(w, argv[2]) || !writepictures(w) || !writesounds(w) ||
      !copyfonts(w, argv[3]))
    return 1;
  return 0;
}
