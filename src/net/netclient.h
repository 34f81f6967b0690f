// The network client, game server and lobby entry points and the services
// that the rest of the program asks of the network layer.
#pragma once

// Leaves a game server when connected; nothing otherwise.
void disconnectfromserver();
// Hands the exit routine its network steps: disconnecting, and the lobby
// server's own log of a fatal error.
void installnethooks();
// A printf-style line appended to the lobby log.
void lobbylog(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
void netclient();
void netlobbyconnect();
void setupserver();
