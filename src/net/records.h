// The unit, commander, square and active-enchantment records as the saved
// game, the pre-battle file and the battle replay file hold them: written
// into a growing byte buffer and read back from a byte range, field by field
// and little-endian. A field the data ends inside of reads as 0; a list
// number that cannot be read reads as -1.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

struct unit;

constexpr int32_t RECORDVERSION = 200;  // the version the writers write
constexpr int32_t UNITRECORDBYTES = 270;
constexpr int32_t LISTEND = -1;

// Reader failures; the callers decide whether they end the program.
constexpr int REC_BADNUMBER = -1;  // a unit or commander number out of range
constexpr int REC_BADOWNER = -2;   // an owner of 32 or more
constexpr int REC_BADUNIT = -3;    // a commander's unit above the table
constexpr int REC_BADCASTER = -4;  // an enchantment's caster above the table
constexpr int REC_BADCORPSE = -5;  // a corpse kind past the last or a negative count
constexpr int REC_BADSQUARE = -6;  // an enchantment off the world that is not the world's own

struct recwriter {
  std::vector<uint8_t> data;
  // The next n bytes of the data, for writing in place.
  uint8_t *room(size_t n) {
    const size_t at = data.size();
    data.resize(at + n);
    return data.data() + at;
  }
  void byte(uint8_t v) { data.push_back(v); }
  void i16(int16_t v);
  void i32(int32_t v);
  void u64(uint64_t v);
  void text(const char *s, size_t size);  // a masked string of a field of size bytes
};

struct recreader {
  const uint8_t *p = nullptr;
  size_t n = 0;
  size_t pos = 0;
  bool cut = false;  // a read ran past the end

  bool atend() const { return pos >= n; }
  uint8_t byte();
  int16_t i16();
  int32_t i32();
  int32_t listnumber();  // -1 when the data has ended
  uint64_t u64();
  // A masked string kept at size - 1 characters; -1 when the data ends first.
  int text(char *s, size_t size);
};

extern int32_t filever;  // the version of the records being read

// Puts a unit record into the state of a free slot, released for anyone.
void freeunitrecord(int32_t unr);
void putunit(int32_t unr, recwriter &w);
// Reads unit unr, raising unitlast over freed records up to it; 0 or REC_*.
int getunit(int32_t unr, recreader &r);
void putcom(int32_t cnr, recwriter &w);
// Reads commander cnr, raising comlast; 0 or REC_*.
int getcom(int32_t cnr, recreader &r);
void putsq(int32_t x, int32_t y, recwriter &w);
void getsq(int32_t x, int32_t y, recreader &r);
void putactiveench(recwriter &w);
// Reads the enchantment list; the squares' enchantment flags stay for the
// caller to rebuild. 0 or REC_*.
int getactiveench(recreader &r);

// For checking a file before any of it is used: reads a unit record into a
// loose copy that no table or index sees; 0, or -1 when the data ends inside
// the record.
int peekunit(recreader &r, unit &out);
// Walk over a record without storing it: 0, or -1 when the data ends inside
// the record; unr gives the field a check needs.
int skipcom(recreader &r, int32_t &unr);
// A square record of the version's layout, as getsq reads it; REC_BADCORPSE
// for a corpse kind past the last or a negative count.
int skipsq(recreader &r, int32_t version);
// 0, -1 when cut short, or REC_BADCASTER, REC_BADOWNER, REC_BADSQUARE.
int skipactiveench(recreader &r);
