#include "movement/aiturn.h"

#include "movement/aiplayer.h"
#include "movement/viewmove.h"
#include "runtime/uihooks.h"

int32_t aicitadels = 0;
aiinterests aiinterest = {};

void (*aiturnhook)(int32_t p) = nullptr;

void runaiplayer(int32_t p) {
  if (aiturnhook) aiturnhook(p);
  else aiplayerturn(p);
}

// Once a move has been shown the frame is drawn without the page under it.
void aiframe() { showmsg(viewshown ? -2 : -1, "%s", ""); }
