#include "movement/aiturn.h"

void (*aiturnhook)(int32_t p) = nullptr;

void runaiplayer(int32_t p) {
  if (aiturnhook) aiturnhook(p);
}
