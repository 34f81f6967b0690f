#include "support/testdirs.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "runtime/dirs.h"

std::string maketempfolder() {
  const char *base = getenv("TMPDIR");
  std::string pattern = std::string(base && base[0] ? base : "/tmp") + "/vrk5test_XXXXXX";
  std::string buf = pattern;
  if (mkdtemp(buf.data()) == nullptr) {
    perror("mkdtemp");
    abort();
  }
  return buf;
}

void removefolder(const std::string &path) {
  std::error_code ec;
  std::filesystem::remove_all(path, ec);
}

void writetestfile(const std::string &path, const std::string &content) {
  std::ofstream f(path, std::ios::binary);
  f << content;
}

std::string readtestfile(const std::string &path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

static void setpath(char *dst, const std::string &value) {
  snprintf(dst, FILEPATH_SIZE, "%s", value.c_str());
}

testdirs::testdirs() : root(maketempfolder()) {
  std::filesystem::create_directories(root + "/data/batmaps");
  std::filesystem::create_directories(root + "/save/maps");
  std::filesystem::create_directories(root + "/save/mods");
  std::filesystem::create_directories(root + "/save/saves");
  std::filesystem::create_directories(root + "/temp");
  setpath(filepath_data, root + "/data");
  setpath(filepath_save, root + "/save");
  setpath(filepath_maps, root + "/save/maps");
  setpath(filepath_batmaps, root + "/data/batmaps");
  setpath(filepath_mods, root + "/save/mods");
  setpath(filepath_oldipadr, root + "/save/oldipadr");
  setpath(filepath_savegames, root + "/save/saves");
  setpath(filepath_gamelogs, root + "/save/gamelogs");
  setpath(filepath_temp, root + "/temp");
}

testdirs::~testdirs() {
  removefolder(root);
  filepath_temp[0] = 0;
}
