// SPDX-License-Identifier: GPL-3.0-or-later
// load_module PATH SYMBOL: loads a shared module as a program does and finds
// SYMBOL in it; says why and fails when either does not work. Built with the
// rest, so that a sanitizer build loads a module that needs its runtime.
#include <dlfcn.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: load_module PATH SYMBOL\n");
    return 2;
  }
  void* module = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    std::fprintf(stderr, "%s\n", dlerror());
    return 1;
  }
  if (!dlsym(module, argv[2])) {
    std::fprintf(stderr, "%s\n", dlerror());
    return 1;
  }
  return 0;
}
