// Start-up of the window, OpenGL, the game controllers, the GUI's fonts and
// first frame; the UI scale, the GUI's virtual screen size and tablet mode.
#pragma once
#include <cstdint>

constexpr int MAXPADS = 4;
constexpr float MINUISCALE = 0.5f;
constexpr float MAXUISCALE = 2.0f;
constexpr float DECKUISCALE = 1.2f;  // UI scale of the Steam Deck and tablet mode
constexpr int32_t GUIMINW = 800;     // the virtual screen is at least 800 x 600
constexpr int32_t GUIMINH = 600;

struct _SDL_GameController;
struct _SDL_Joystick;

extern float uiscale;     // 0.5 .. 2.0, the text-scale setting
extern float fontfactor;  // 0.5 + 0.5 x uiscale
extern int32_t effectivefullw, effectivefullh;
extern int32_t effectivewinw, effectivewinh;
extern int32_t guiscreenw, guiscreenh;  // the GUI's virtual screen
extern _SDL_GameController *gamepads[MAXPADS];
extern _SDL_Joystick *joysticks[MAXPADS];
extern int32_t padcount;
extern int32_t touchmargin;  // extra pixels around clickable areas
extern uint8_t tabletflag;

// Opens the window (falling back from full screen to a window), the game
// controllers and OpenGL, sets up the GUI's fonts and shows the first frame;
// only outside text-only mode.
void displaystartup();
// Opens up to four game controllers or joysticks, unless --nogamepad.
void opengamecontrollers();
// Settles the UI scale from the text-scale setting, and pad mode in text-only
// mode; runs in every mode.
void normaliseuiscale();
// The virtual GUI size for a drawable: the shorter side stays 600 high or 800
// wide and the other follows the window's shape.
void guivirtualsize(int32_t w, int32_t h, int32_t *vw, int32_t *vh);
// Draws from here on in the drawable's pixels, the origin at the bottom left.
void drawablepixels();
// Re-applies the window-mode setting and the display number.
void applydisplaymode();
// 1 when the driver's extension list holds exactly this name.
int gltestext(const char *name);
// 1 when a blank-separated list holds exactly this name.
int extinlist(const char *list, const char *name);
// The minification, magnification and trilinear switches of a filtering level.
void texturefilters(int32_t level, int32_t *minfilt, int32_t *magfilt, int32_t *trilinear);
// Tablet mode on or off, with the settings that go with it.
void settabletmode(int on);
