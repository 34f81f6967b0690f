// The temperature of a square as the month makes it, and the ground of the
// squares kept in step with it: snow, ice and thaw.
#pragma once
#include <cstdint>

// Values of season.
constexpr int16_t SEASON_SUMMER = 0;
constexpr int16_t SEASON_AUTUMN = 1;
constexpr int16_t SEASON_WINTER = 2;
constexpr int16_t SEASON_SPRING = 3;

// The current temperature: the base temperature changed by the season,
// cold and season-turning sites nearby, the units' changes, second suns and
// the apocalypse; 25 off the map, in no plane or without terrain.
int32_t sqtemp(int32_t x, int32_t y);
// The nearest Infernal Pit of the 21x21 box around the square in its plane;
// -1, -1 when there is none.
void nearestinfernalpit(int32_t x, int32_t y, int32_t &px, int32_t &py);
// The month's freezing, thawing and drying over the whole world; the number
// of changes made.
int32_t tempchange();
// Brings the ground classes of the rectangle in step with the temperature.
void adjustforsnow(int32_t x, int32_t y, int32_t w, int32_t h);
// The month's weather in one go: with change, what tempchange does; then
// the ground of the first w columns brought in step as adjustforsnow does.
// The number of changes made.
int32_t weathermonth(bool change, int32_t w);
// While held, sqtemp reads each column of squares once for the sites it
// looks for around a square (season-turning and cold-spreading terrains,
// second suns) and keeps what it found until the last release. Hold only
// around a run of questions during which no terrain, enchantment or plane
// changes, such as one path search; holds nest.
void holdtempsites();
void releasetempsites();
// holdtempsites for the life of a scope.
struct heldtempsites {
  heldtempsites() { holdtempsites(); }
  ~heldtempsites() { releasetempsites(); }
  heldtempsites(const heldtempsites &) = delete;
  heldtempsites &operator=(const heldtempsites &) = delete;
};
// While held, sqtemp works out once per square how far the season, the
// sites around, second suns and the apocalypse move its temperature, and
// keeps it until the last release; a change of the weather that makes or
// takes away a site forgets all. Hold only around a run during which
// nothing else changes the terrain, the enchantments, the season or the
// seals, such as the month's temperature step; holds nest.
void holdtempshifts();
void releasetempshifts();
// While held, the shifts that sqtemp works out inside a hold of the sites
// (a path search) are kept for the later ones of a pass of many searches.
// Each hold of the sites first checks the season, the seals, the apocalypse
// and the second suns against those the shifts were kept under, and
// setterrain forgets them when a site comes or goes; a terrain written
// without setterrain is not seen, so hold only around a run that changes
// terrain through setterrain alone, such as the wanderers' moves. Holds nest.
void holdsearchshifts();
void releasesearchshifts();
// holdsearchshifts for the life of a scope.
struct heldsearchshifts {
  heldsearchshifts() { holdsearchshifts(); }
  ~heldsearchshifts() { releasesearchshifts(); }
  heldsearchshifts(const heldsearchshifts &) = delete;
  heldsearchshifts &operator=(const heldsearchshifts &) = delete;
};
// issnowy's answer for (x, y) of the main world; while the searches' shifts
// are held (within a hold of the sites) each square's answer is kept too.
int32_t mainworldsnowy(int32_t x, int32_t y);
// setterrain's notice that (x, y) is about to become terrain t.
void terrainchanging(int32_t x, int32_t y, int32_t t);
