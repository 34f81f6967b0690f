#include "runtime/fileutil.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "runtime/fileio.h"
#include "runtime/log.h"
#include "runtime/mem.h"

constinit thread_local int64_t loadedlen = 0;

// Paths given to the size and checksum helpers may be built from two full
// directory paths, so they get the larger buffer.
constexpr int LONGPATH_SIZE = 5000;
constexpr int LOADMSG_SIZE = 300;
constexpr int EXTENSION_SIZE = 101;

static void copypath(char *dst, int size, const char *src) { snprintf(dst, static_cast<size_t>(size), "%s", src); }

static bool isseparator(char c) { return c == '/' || c == '\\'; }

// Cuts every trailing character that is one of chars.
static void cuttrailing(char *text, const char *chars) {
  size_t len = strlen(text);
  while (len > 0 && strchr(chars, text[len - 1]) != nullptr) text[--len] = 0;
}

// Index of the last '/' or '\', -1 when there is none.
static int lastseparator(const char *path) {
  int last = -1;
  for (int i = 0; path[i] != 0; i++)
    if (isseparator(path[i])) last = i;
  return last;
}

FILE *openplainfile(const char *path, const char *mode) {
  int flags = 0;
  const bool both = strchr(mode, '+') != nullptr;
  switch (mode[0]) {
    case 'r':
      flags = both ? O_RDWR : O_RDONLY;
      break;
    case 'w':
      flags = (both ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
      break;
    case 'a':
      flags = (both ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
      break;
    default:
      return nullptr;
  }
  // Opened without waiting: a pipe with nobody at its other end would
  // otherwise hold the open for ever. What is read must be a plain file, as a
  // pipe or terminal could still keep a read waiting; a write may go to a
  // device that takes it.
  const int fd = open(path, flags | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  struct stat st;
  const bool fits = fstat(fd, &st) == 0 && (S_ISREG(st.st_mode) || (mode[0] != 'r' && !S_ISDIR(st.st_mode)));
  if (!fits || fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    close(fd);
    return nullptr;
  }
  FILE *f = fdopen(fd, mode);
  if (f == nullptr) close(fd);
  return f;
}

// Opens a file for binary reading. A directory or a pipe is never a file to
// load, so it counts as missing.
static FILE *openforreading(const char *path) { return openplainfile(path, "rb"); }

static bool isdir(const char *path) {
  DIR *d = opendir(path);
  if (d == nullptr) return false;
  closedir(d);
  return true;
}

// True when the directory lists an entry spelled exactly as name.
static bool dirlists(const char *dir, const char *name) {
  DIR *d = opendir(dir);
  if (d == nullptr) return false;
  bool found = false;
  for (dirent *e = readdir(d); e != nullptr && !found; e = readdir(d)) found = strcmp(e->d_name, name) == 0;
  closedir(d);
  return found;
}

// Size by seeking to the end; -1 when the file does not open.
static int64_t sizeofopen(FILE *f) {
  if (fseeko(f, 0, SEEK_END) != 0) return -1;
  return ftello(f);
}

int fileexists(const char *path) {
  FILE *f = openforreading(path);
  if (f == nullptr) return 0;
  fclose(f);
  return 1;
}

int fileexistsf(const char *fmt, ...) {
  char path[FILEPATH_SIZE];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(path, sizeof path, fmt, ap);
  va_end(ap);
  return fileexists(path);
}

int direxistsf(const char *fmt, ...) {
  char path[FILEPATH_SIZE];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(path, sizeof path, fmt, ap);
  va_end(ap);
  return isdir(path) ? 1 : 0;
}

int64_t filesizef(const char *path) {
  char copy[LONGPATH_SIZE];
  copypath(copy, sizeof copy, path);
  FILE *f = openforreading(copy);
  if (f == nullptr) return 0;
  const int64_t size = sizeofopen(f);
  fclose(f);
  return size < 0 ? 0 : size;
}

int direxistsexactf(const char *path) {
  char copy[FILEPATH_SIZE];
  copypath(copy, sizeof copy, path);
  const size_t len = strlen(copy);
  if (len > 0 && copy[len - 1] == '/') copy[len - 1] = 0;
  if (!isdir(copy)) return 0;
  const int sep = lastseparator(copy);
  if (sep < 0) return dirlists(".", copy) ? 1 : 0;
  if (sep == 0) return 0;  // the parent would be the empty path
  copy[sep] = 0;
  return dirlists(copy, copy + sep + 1) ? 1 : 0;
}

int fileexistsexactf(const char *path) {
  char dir[FILEPATH_SIZE];
  copypath(dir, sizeof dir, path);
  const int sep = lastseparator(dir);
  if (sep < 0) return dirlists("./", dir) ? 1 : 0;
  char name[FILEPATH_SIZE];
  copypath(name, sizeof name, dir + sep + 1);
  dir[sep + 1] = 0;
  return dirlists(dir, name) ? 1 : 0;
}

[[noreturn]] __attribute__((format(printf, 1, 2))) static void loadfailure(const char *fmt, ...) {
  char text[LOADMSG_SIZE];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(text, sizeof text, fmt, ap);
  va_end(ap);
  fatalexit(text);
}

void *myloadmalloc(const char *path) {
  FILE *f = openforreading(path);
  if (f == nullptr) loadfailure("myloadmalloc: can't open '%s'", path);
  const int64_t size = sizeofopen(f);
  fclose(f);
  if (size <= 0) loadfailure("myloadmalloc: can't open '%s'", path);
  void *block = mymalloc(size);
  f = openforreading(path);
  if (f == nullptr) loadfailure("error opening %s", path);
  const size_t got = fread(block, 1, static_cast<size_t>(size), f);
  fclose(f);
  if (got == 0) loadfailure("myloadmalloc: %s was empty", path);
  loadedlen = static_cast<int64_t>(got);
  return block;
}

void *myloadmallocf(const char *path) {
  char copy[FILEPATH_SIZE];
  copypath(copy, sizeof copy, path);
  return myloadmalloc(copy);
}

void loadtextfile(const char *path, char *buffer, int size) {
  FILE *f = openforreading(path);
  if (f == nullptr) fatalexitf("error opening %s", path);
  if (size > 0) {
    const size_t got = fread(buffer, 1, static_cast<size_t>(size - 1), f);
    buffer[got] = 0;
    cuttrailing(buffer, "\r\n");
  }
  fclose(f);
}

int32_t freadint(FILE *f) {
  int32_t value;
  get_int32(f, &value);
  return value;
}

uint32_t bufchecksum(const uint8_t *data, int64_t len) {
  uint32_t c = 0;
  for (int64_t i = 0; i < len; i++) {
    const uint32_t b = data[i];
    c = ((c << 6) | (c >> 26)) ^ b;
    c += 256u * static_cast<uint32_t>(i + 1) * (b + 1);
  }
  return c;
}

uint32_t filechecksumf(const char *fmt, ...) {
  char path[LONGPATH_SIZE];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(path, sizeof path, fmt, ap);
  va_end(ap);
  const int64_t keptlen = loadedlen;
  uint8_t *data = static_cast<uint8_t *>(myloadmalloc(path));
  const uint32_t c = bufchecksum(data, loadedlen);
  myfree(data);
  loadedlen = keptlen;
  return c;
}

// Writes a whole buffer: 0 when done, -1 when the file cannot be opened, -2
// when less than everything reached the disc.
static int writewhole(const char *path, const char *mode, const void *data, int64_t length, int64_t *written) {
  *written = 0;
  FILE *f = openplainfile(path, mode);
  if (f == nullptr) return -1;
  // Unbuffered, so that the count fwrite returns is what reached the system.
  setvbuf(f, nullptr, _IONBF, 0);
  *written = static_cast<int64_t>(fwrite(data, 1, static_cast<size_t>(length), f));
  const bool closed = fclose(f) == 0;
  return *written == length && closed ? 0 : -2;
}

static void printsavefailure(const char *path, int result, int64_t written, int64_t wanted) {
  if (result == -1)
    printf("savefile: error opening file '%s'\n", path);
  else
    printf("savefile: error writing to file (%lld/%lld)\n", static_cast<long long>(written),
           static_cast<long long>(wanted));
}

int savebytes(const char *path, const void *data, int64_t length) {
  int64_t written;
  const int result = writewhole(path, "wb", data, length, &written);
  if (result != 0) printsavefailure(path, result, written, length);
  return result;
}

void savefile(const char *path, const void *data, int64_t length) {
  if (savebytes(path, data, length) == 0) return;
  fatalexitf("savefile: error '%s' (%lld)", path, static_cast<long long>(length));
}

int savetextfile(const char *path, const char *text) {
  const int64_t length = static_cast<int64_t>(strlen(text));
  const int result = savebytes(path, text, length);
  return result == 0 ? static_cast<int>(length) : result;
}

void appendfile(const char *path, const void *data, int64_t length) {
  int64_t written;
  const int result = writewhole(path, "ab", data, length, &written);
  if (result == -1) fatalexitf("appendfile: error opening file '%s'", path);
  if (result == -2)
    fatalexitf("appendfile: error writing to file (%lld/%lld)", static_cast<long long>(written),
               static_cast<long long>(length));
}

int mymkdir(const char *path) {
  if (isdir(path)) return 0;
  if (mkdir(path, 0755) == 0) return 1;
  if (path[0] == 0) return -1;  // an empty path names no folder
  // Create the missing parents from the top down. Each level is tried once,
  // so a path that cannot be made costs one attempt per level.
  char prefix[FILEPATH_SIZE];
  copypath(prefix, sizeof prefix, path);
  for (int i = 1; prefix[i] != 0; i++) {
    if (prefix[i] != '/') continue;
    prefix[i] = 0;
    if (!isdir(prefix)) mkdir(prefix, 0755);
    prefix[i] = '/';
  }
  // A trailing '/' makes the last parent the path itself.
  return mkdir(path, 0755) == 0 || isdir(path) ? 1 : -1;
}

int expandpath(char *path, bool *cut) {
  char out[FILEPATH_SIZE];
  // Whether an expansion was cut to the buffer; the trailing separators
  // removed below could hide the cut from the length.
  int wanted = 0;
  if (path[0] == '%') {
    const char *close = strchr(path + 1, '%');
    if (close != nullptr) {
      char name[FILEPATH_SIZE];
      snprintf(name, sizeof name, "%.*s", static_cast<int>(close - path - 1), path + 1);
      const char *value = getenv(name);
      if (value == nullptr) {
        printf("env var '%s' not found\n", name);
        value = ".";
      }
      wanted = std::max(wanted, snprintf(out, sizeof out, "%s%s", value, close + 1));
      copypath(path, FILEPATH_SIZE, out);
    }
  }
  const char *home = getenv("HOME");
  if (home != nullptr) {
    if (strcmp(path, "~") == 0 || strcmp(path, "~/") == 0) {
      wanted = std::max(wanted, static_cast<int>(strlen(home)));
      copypath(path, FILEPATH_SIZE, home);
    } else if (strncmp(path, "~/", 2) == 0) {
      wanted = std::max(wanted, snprintf(out, sizeof out, "%s/%s", home, path + 2));
      copypath(path, FILEPATH_SIZE, out);
    }
  }
  if (cut) *cut = wanted >= FILEPATH_SIZE;
  int len = static_cast<int>(strlen(path));
  while (len > 1 && isseparator(path[len - 1])) path[--len] = 0;
  return len;
}

void setextension(char *name, int size, const char *extension) {
  char ext[EXTENSION_SIZE];
  copypath(ext, sizeof ext, extension);
  cuttrailing(ext, " \t\r\n");
  cuttrailing(name, " \t\r\n");
  for (int i = static_cast<int>(strlen(name)) - 1; i >= 0 && !isseparator(name[i]); i--) {
    if (name[i] == '.') {
      name[i] = 0;
      break;
    }
  }
  const int len = static_cast<int>(strlen(name));
  if (len < size) copypath(name + len, size - len, ext);
}

static bool extensionpasses(const char *entry, const char *ext1, const char *ext2) {
  if (ext1[0] == '*' || ext2[0] == '*') return true;
  const char *dot = strrchr(entry, '.');
  const char *ext = dot != nullptr ? dot : ".";
  return strcmp(ext, ext1) == 0 || strcmp(ext, ext2) == 0;
}

int countfileswithext(const char *dir, const char *ext1, const char *ext2) {
  DIR *d = opendir(dir);
  if (d == nullptr) return -1;
  int count = 0;
  for (dirent *e = readdir(d); e != nullptr; e = readdir(d)) {
    if (strcmp(e->d_name, ".") == 0 || strcmp(e->d_name, "..") == 0) continue;
    if (extensionpasses(e->d_name, ext1, ext2)) count++;
  }
  closedir(d);
  return count;
}
