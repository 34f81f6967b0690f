// Packets as a connection carries them: the kind byte, then the payload,
// every integer little-endian, field by field. The senders build a packet
// and hand it to the transport; the readers take a received packet apart
// without ever reading past its end.
#pragma once
#include <cstdint>

constexpr int32_t CONN_SERVER = -1;  // the connection to the game server
constexpr int32_t MAXCONNECTIONS = 1000;  // a server's connections 0..999

// Packet kinds a network client sends to the server.
constexpr uint8_t PKT_NEWENCH = 51;  // create an enchantment
constexpr uint8_t PKT_LOCSWAP = 61;  // swap the armies of two squares
constexpr uint8_t PKT_DELENCH = 83;  // remove enchantments
constexpr uint8_t PKT_BLESSINGS = 47;  // a player's blessings
constexpr uint8_t PKT_KILLUNIT = 59;   // a unit was killed
constexpr uint8_t PKT_ENCHLEVEL = 65;  // an enchantment's new level
constexpr uint8_t PKT_MODVAR = 81;     // a mod variable's new value
constexpr uint8_t PKT_SPECIALACTION = 45;  // a seal broken, a crusade or an inquisition

// Packet kinds the game server sends to its clients.
constexpr uint8_t PKT_UNITS = 42;  // units changed on the server

// Takes a finished packet for a connection (CONN_SERVER the game server).
// The transport installs it while it is connected; without it a packet goes
// nowhere.
extern void (*packethook)(int32_t connection, const uint8_t *bytes, int32_t length);

// A packet being built.
constexpr int32_t SMALLPACKET_SIZE = 256;
struct smallpacket {
  uint8_t bytes[SMALLPACKET_SIZE];
  int32_t length;
};

// Starts a packet of a kind.
void tcp_pb(smallpacket &p, uint8_t kind);
// Appends a little-endian 32-bit integer; a full packet takes no more.
void tcp_pi(smallpacket &p, int32_t value);
// Appends a little-endian 16-bit integer; a full packet takes no more.
void tcp_ps(smallpacket &p, int16_t value);
// Hands the packet to the transport.
void sendpacket(int32_t connection, const smallpacket &p);
// Hands a packet built elsewhere (one too long for a smallpacket) to the
// transport.
void sendbytes(int32_t connection, const uint8_t *bytes, int32_t length);

// A received packet being read.
struct packetreader {
  const uint8_t *bytes;
  int32_t length;
  int32_t pos;
  uint8_t overrun;  // a read went past the end
};

packetreader readpacket(const uint8_t *bytes, int32_t length);
uint8_t getbyte(packetreader &r);
// A little-endian 32-bit integer; 0 past the end.
int32_t getint(packetreader &r);
// A little-endian 16-bit integer; 0 past the end.
int16_t getshort(packetreader &r);
