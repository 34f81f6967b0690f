// Names of settlements, castles, towers and ancient forests, drawn from the
// place-name lists to suit the square (coasts, hot and cold places) and kept
// unique on the map. A leading "!" and a marker character tell the map how
// to show the name.
#pragma once
#include <cstdint>

constexpr int SITENAME_SIZE = 101;  // 100 characters and the end
constexpr int32_t PLACENAME_DRAWS = 1000;
constexpr int32_t SITENAME_DRAWS = 101;  // draws until a name not yet on the map

// Place-name lists.
constexpr int32_t NL_CITIES = 53;
constexpr int32_t NL_PORTCITIES = 54;
constexpr int32_t NL_FORESTS = 55;
constexpr int32_t NL_TOWERS = 58;
constexpr int32_t NL_CASTLES = 59;
constexpr int32_t NL_INFERNALTOWERS = 60;
constexpr int32_t NL_CAPITALS = 61;

// Between these two calls the names on the map are kept in an index, which
// makes naming many sites in a row fast; the names must then be written with
// setsitename, which keeps the index up to date.
void startsitenames();
void endsitenames();
// Writes the square's own name (cut to its field).
void setsitename(int32_t x, int32_t y, const char *name);
// The name for the square's site, empty when its terrain has none.
void makesitename(int32_t x, int32_t y, char out[SITENAME_SIZE]);
// A name from the list that suits the square, empty when 1,000 draws find none.
void randomplacename(int32_t list, int32_t x, int32_t y, char *out, int32_t size);
// The name with its second form from the lists in place, its marker kept.
void namealias(const char *name, char *out, int32_t size);
