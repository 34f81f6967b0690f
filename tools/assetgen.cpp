// Writes the game's data directory. Every file in it is made here from our
// own sources, so the build never depends on assets from elsewhere.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "gamedata.h"
#include "unitsprites.h"

static bool makedir(const std::string &path) {
  if (mkdir(path.c_str(), 0755) == 0 || errno == EEXIST) return true;
  fprintf(stderr, "vrk5assets: cannot create '%s': %s\n", path.c_str(), strerror(errno));
  return false;
}

static bool writefile(const std::string &path, const std::vector<uint8_t> &bytes) {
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

// A sprite file header: "TCS", a spare byte, the sprite count, the version and
// two spare bytes, all big-endian. The sprites themselves come with the sprite
// generator; the header is what marks the folder as the game's data.
static std::vector<uint8_t> emptyspritefile() {
  const uint16_t version = 4;
  return {'T', 'C', 'S', 0, 0, 0, static_cast<uint8_t>(version >> 8), static_cast<uint8_t>(version & 0xff), 0, 0, 0, 0};
}

// The unit sprite file, drawn from the monster templates of the content tables.
static bool writeunitsprites(const std::string &dir, const std::string &gamedata) {
  std::vector<weapon> weapons;
  std::vector<spritesection> sections;
  std::vector<monsterrow> monsters;
  if (!loadweapons(gamedata, weapons) || !loadspritesections(gamedata, sections) ||
      !loadmonsters(gamedata, weapons, sections, monsters)) {
    fprintf(stderr, "vrk5assets: the tables of '%s' have problems\n", gamedata.c_str());
    return false;
  }
  return writefile(dir + "/monster.trs", unitspritefile(sections, monsters));
}

int main(int argc, char **argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: vrk5assets DATADIR GAMEDATADIR\n");
    return 2;
  }
  std::string dir = argv[1];
  if (!makedir(dir) || !makedir(dir + "/batmaps")) return 1;
  if (!writefile(dir + "/terrain.trs", emptyspritefile())) return 1;
  if (!writeunitsprites(dir, argv[2])) return 1;
  return 0;
}
