#include "units/items.h"

#include "runtime/log.h"

// The end row, named "end".
static constexpr itemdef endrow() {
  itemdef end{};
  end.name[0] = 'e';
  end.name[1] = 'n';
  end.name[2] = 'd';
  end.spr = ITEMEND_SPR;
  return end;
}

// The table starts as its end row alone until the item content is compiled in.
itemdef itemtab[MAXITEMS] = {endrow()};
int32_t itemlast = -1;

int32_t itemability(int32_t item, int32_t id, int32_t n) {
  if (item < 0) return 0;
  fatalif(item >= MAXITEMS, "bad itemnr");
  for (const fxpair &p : itemtab[item].fx) {
    if (p.id == 0) break;
    if (p.id == id && n-- == 0) return p.value;
  }
  return 0;
}
