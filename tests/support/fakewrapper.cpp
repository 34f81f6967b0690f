// A stand-in for the workshop wrapper library, built as a loadable module.
// Its answers come from the environment of the process that loads it:
//   FAKEWRAPPER_INIT   the result of steam_init (default 1)
//   FAKEWRAPPER_ITEMS  subscribed items as "id=folder;id=folder;..."; an empty
//                      folder is an item that is not installed yet
//   FAKEWRAPPER_LOG    a file to which every call appends its name
// Building with FAKEWRAPPER_OMIT_<entry point> leaves that entry point out.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void logcall(const char *name) {
  const char *path = getenv("FAKEWRAPPER_LOG");
  if (path == nullptr) return;
  FILE *f = fopen(path, "a");
  if (f == nullptr) return;
  fprintf(f, "%s\n", name);
  fclose(f);
}

// The i-th item of FAKEWRAPPER_ITEMS; false past the end.
bool item(int i, uint64_t *id, std::string *folder) {
  const char *list = getenv("FAKEWRAPPER_ITEMS");
  if (list == nullptr) return false;
  std::string all = list;
  size_t pos = 0;
  for (int k = 0; pos <= all.size() && !all.empty(); k++) {
    size_t end = all.find(';', pos);
    if (end == std::string::npos) end = all.size();
    if (k == i) {
      std::string entry = all.substr(pos, end - pos);
      size_t eq = entry.find('=');
      *id = strtoull(entry.substr(0, eq).c_str(), nullptr, 10);
      *folder = eq == std::string::npos ? "" : entry.substr(eq + 1);
      return true;
    }
    pos = end + 1;
  }
  return false;
}

}  // namespace

extern "C" {

#ifndef FAKEWRAPPER_OMIT_steam_init
int steam_init(uint32_t appid) {
  logcall("steam_init");
  (void)appid;
  const char *result = getenv("FAKEWRAPPER_INIT");
  return result ? atoi(result) : 1;
}
#endif

#ifndef FAKEWRAPPER_OMIT_steam_deinit
void steam_deinit() { logcall("steam_deinit"); }
#endif

#ifndef FAKEWRAPPER_OMIT_steam_runcallbacks
void steam_runcallbacks() { logcall("steam_runcallbacks"); }
#endif

#ifndef FAKEWRAPPER_OMIT_steam_startcreateitem
int steam_startcreateitem() {
  logcall("steam_startcreateitem");
  return 0;
}
#endif

#ifndef FAKEWRAPPER_OMIT_steam_createitemstatus
int steam_createitemstatus(int *legal, uint64_t *itemid) {
  logcall("steam_createitemstatus");
  *legal = 0;
  *itemid = 1;
  return 1;
}
#endif

#ifndef FAKEWRAPPER_OMIT_steam_updateitem
int steam_updateitem(uint64_t, const char *, const char *, int, const char *, const char *, const char *) {
  logcall("steam_updateitem");
  return 1;
}
#endif

#ifndef FAKEWRAPPER_OMIT_steam_updateitemstatus
int steam_updateitemstatus(int *legal) {
  logcall("steam_updateitemstatus");
  *legal = 0;
  return 1;
}
#endif

#ifndef FAKEWRAPPER_OMIT_steam_uploadprogress
int steam_uploadprogress(uint64_t *processed, uint64_t *total) {
  logcall("steam_uploadprogress");
  *processed = *total = 0;
  return 0;
}
#endif

#ifndef FAKEWRAPPER_OMIT_steam_getsubeditems
int steam_getsubeditems(uint64_t *ids, int capacity) {
  logcall("steam_getsubeditems");
  uint64_t id;
  std::string folder;
  int n = 0;
  while (n < capacity && item(n, &id, &folder)) ids[n++] = id;
  return n;
}
#endif

#ifndef FAKEWRAPPER_OMIT_steam_getsubediteminfo
int steam_getsubediteminfo(uint64_t id, uint64_t *value, char *folder, int size) {
  logcall("steam_getsubediteminfo");
  *value = 0;
  uint64_t itemid;
  std::string itemfolder;
  for (int i = 0; item(i, &itemid, &itemfolder); i++) {
    if (itemid != id) continue;
    if (itemfolder.empty()) return 0;
    snprintf(folder, static_cast<size_t>(size), "%s", itemfolder.c_str());
    return 1;
  }
  return 0;
}
#endif

}  // extern "C"
