/*
 * Builds small packets, passes them to the installed transport hook and reads received ones.
 * Writers and readers both work byte by byte with shifts, so the format is the same on any
 * machine. A failed read sets overrun, which stays set, so a caller can read all its fields and
 * check once at the end.
 */
#include "net/packets.h"

void (*packethook)(int32_t connection, const uint8_t *bytes, int32_t length) = nullptr;

void tcp_pb(smallpacket &p, uint8_t kind) {
  p.bytes[0] = kind;
  // Sets the length the appenders build on, so this call must come first.
  p.length = 1;
}

void tcp_pi(smallpacket &p, int32_t value) {
  // An integer that does not fit is dropped whole: the last one accepted starts at byte 252.
  if (p.length < 0 || p.length > SMALLPACKET_SIZE - 4) return;
  const uint32_t v = static_cast<uint32_t>(value);
  for (int k = 0; k < 4; k++) p.bytes[p.length++] = static_cast<uint8_t>(v >> (8 * k));
}

void tcp_ps(smallpacket &p, int16_t value) {
  if (p.length < 0 || p.length > SMALLPACKET_SIZE - 2) return;
  const uint16_t v = static_cast<uint16_t>(value);
  for (int k = 0; k < 2; k++) p.bytes[p.length++] = static_cast<uint8_t>(v >> (8 * k));
}

void sendpacket(int32_t connection, const smallpacket &p) {
  if (packethook) packethook(connection, p.bytes, p.length);
}

void sendbytes(int32_t connection, const uint8_t *bytes, int32_t length) {
  if (packethook && bytes && length > 0) packethook(connection, bytes, length);
}

packetreader readpacket(const uint8_t *bytes, int32_t length) {
  return packetreader{bytes, bytes && length > 0 ? length : 0, 0, 0};
}

uint8_t getbyte(packetreader &r) {
  if (r.pos >= r.length) {
    r.overrun = 1;
    return 0;
  }
  return r.bytes[r.pos++];
}

int32_t getint(packetreader &r) {
  if (r.length - r.pos < 4) {
    r.overrun = 1;
    // Moving to the end makes all later reads fail too, instead of picking up leftover bytes.
    r.pos = r.length;
    return 0;
  }
  uint32_t v = 0;
  for (int k = 0; k < 4; k++) v |= static_cast<uint32_t>(r.bytes[r.pos++]) << (8 * k);
  return static_cast<int32_t>(v);
}

int16_t getshort(packetreader &r) {
  if (r.length - r.pos < 2) {
    r.overrun = 1;
    r.pos = r.length;
    return 0;
  }
  const uint32_t v = static_cast<uint32_t>(r.bytes[r.pos]) | static_cast<uint32_t>(r.bytes[r.pos + 1]) << 8;
  r.pos += 2;
  return static_cast<int16_t>(v);
}
