/*
 * Turns one mod line into one call of a recruitment operation on the class cl. The quoted text and
 * the numbers the keyword takes are read first; then a chain of keyword compares picks the
 * operation and hands its result back unchanged. An out-of-range number ends the command before
 * any operation is called.
 */
#include "content/modrecruits.h"

#include <cstdio>
#include <cstring>

#include "classes/recruitedit.h"
#include "content/maploader.h"

// The n-th number of the arguments (from 0), -1 when missing; false, with
// the refusal set, for a number beyond 32 bits.
static bool argint(const char *keyword, const char *args, int32_t n, int32_t &out) {
  const int64_t v = argnum(args, n);
  if (v < INT32_MIN || v > INT32_MAX) {
    snprintf(recediterror, sizeof recediterror, "%s: the number %lld is out of range", keyword,
             static_cast<long long>(v));
    return false;
  }
  out = static_cast<int32_t>(v);
  return true;
}

// How many numbers each command reads.
static int32_t numbersof(const char *keyword) {
  if (strcmp(keyword, "addunitrec") == 0 || strcmp(keyword, "addmercrec") == 0) return 5;
  if (strcmp(keyword, "addcomrec") == 0) return 4;
  if (strcmp(keyword, "recxcost") == 0) return 2;
  if (strcmp(keyword, "recterr") == 0) return 1;
  // Commands without numbers and foreign keywords both get 0, so a foreign line is never refused
  // for its numbers.
  return 0;
}

int32_t modrecruitcommand(int32_t cl, const char *keyword, const char *args, const char *file, int32_t line) {
  if (!keyword) return RECEDIT_NOSELECTION;
  if (!args) args = "";
  char text[MODRECTEXT_SIZE];
  argstr(args, 0, text, sizeof text);
  // A number the line leaves out arrives as -1, not 0: addunitrec with only 10 and 20 passes 10,
  // 20, -1, -1, -1.
  int32_t n[5] = {};
  for (int32_t k = 0; k < numbersof(keyword); k++)
    if (!argint(keyword, args, k, n[k])) return RECEDIT_REFUSED;
  if (strcmp(keyword, "clearrec") == 0) return clearrec(cl);
  if (strcmp(keyword, "addunitrec") == 0) return addunitrec(cl, text, n[0], n[1], n[2], n[3], n[4]);
  if (strcmp(keyword, "addmercrec") == 0) return addmercrec(cl, text, n[0], n[1], n[2], n[3], n[4]);
  if (strcmp(keyword, "addcomrec") == 0) return addcomrec(cl, text, n[0], n[1], n[2], n[3]);
  if (strcmp(keyword, "templerec") == 0) return templerec(cl);
  if (strcmp(keyword, "libraryrec") == 0) return libraryrec(cl);
  if (strcmp(keyword, "atavirec") == 0) return atavirec(cl);
  if (strcmp(keyword, "recterr") == 0) return recterr(cl, n[0]);
  if (strcmp(keyword, "recxcost") == 0) return recxcost(cl, n[0], n[1]);
  if (strcmp(keyword, "reclimiter") == 0) return reclimiter(cl, text, file, line);
  // Not a recruitment keyword, so the reader goes on to its other commands.
  return RECEDIT_NOSELECTION;
}
