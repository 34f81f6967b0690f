// Testing, sizing, loading, writing and naming files.
#pragma once
#include <cstdint>
#include <cstdio>

constexpr int FILEPATH_SIZE = 2500;

// Bytes read by this thread's last myloadmalloc; per thread because the
// image loaders load files at the same time as the main thread.
extern constinit thread_local int64_t loadedlen;

int fileexists(const char *path);
int fileexistsf(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
int direxistsf(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
int64_t filesizef(const char *path);
int direxistsexactf(const char *path);
int fileexistsexactf(const char *path);

// The whole file in a new guarded block (no terminator); fatal when missing.
// fopen with the mode's meaning, but the open never waits for another
// program: a file to read must be a plain file (a directory, pipe or device
// opens as nothing), a file to write anything but a directory.
FILE *openplainfile(const char *path, const char *mode);
void *myloadmalloc(const char *path);
void *myloadmallocf(const char *path);
void loadtextfile(const char *path, char *buffer, int size);
int32_t freadint(FILE *f);
uint32_t filechecksumf(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
// The checksum of a buffer, as filechecksumf computes it over a file.
uint32_t bufchecksum(const uint8_t *data, int64_t len);

void savefile(const char *path, const void *data, int64_t length);  // fatal on failure
int savebytes(const char *path, const void *data, int64_t length);  // 0, -1 cannot create, -2 short write
int savetextfile(const char *path, const char *text);  // -1 cannot create, -2 short write
void appendfile(const char *path, const void *data, int64_t length);  // fatal on failure

int mymkdir(const char *path);  // 0 existed, 1 created, -1 failed
// Rewrites a FILEPATH_SIZE buffer in place and returns its length; *cut,
// when given, tells whether an expansion did not fit and was cut.
int expandpath(char *path, bool *cut = nullptr);
void setextension(char *name, int size, const char *extension);
int countfileswithext(const char *dir, const char *ext1, const char *ext2);
