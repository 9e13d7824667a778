// SPDX-License-Identifier: GPL-3.0-or-later
#include "shapes/fit/vector_state.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#endif

namespace laserpic::shapes::fit {

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
namespace {
// Compiled for AVX on its own, so the rest of the file needs no AVX; it runs only after the check
// below finds AVX support.
__attribute__((target("avx"))) void clearUpperHalves() { _mm256_zeroupper(); }
}  // namespace

void clearVectorState() {
  // Checked at run time: on a processor without AVX the instruction would fault.
  if (__builtin_cpu_supports("avx")) clearUpperHalves();
}
#else
// Elsewhere there is nothing to clear.
void clearVectorState() {}
#endif

}  // namespace laserpic::shapes::fit
