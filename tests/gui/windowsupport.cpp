/*
 * Walks the loaded objects and reopens those whose path contains a pinned name, with flags that
 * load nothing new and forbid later unloading.
 */
#include "windowsupport.h"

#include <cstring>
#include <dlfcn.h>
#include <link.h>

namespace {

const char *const pinned[] = {"libdbus-1.so", "libGLX_mesa.so", "swrast_dri.so"};

int pinone(dl_phdr_info *info, size_t, void *) {
  for (const char *name : pinned)
    if (info->dlpi_name && strstr(info->dlpi_name, name)) dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
  return 0;
}

}  // namespace

void pinwindowlibraries() {
  dl_iterate_phdr(pinone, nullptr);
}
