#include "movement/aiturn.h"

#include "runtime/uihooks.h"

int32_t aicitadels = 0;
aiinterests aiinterest = {};

void (*aiturnhook)(int32_t p) = nullptr;

void runaiplayer(int32_t p) {
  if (aiturnhook) aiturnhook(p);
}

void aiframe() { showmsg(-1, "%s", ""); }
