// How a vector file defines its slot (paths_internal.h gives the rules):
//
//   const FlipKernels flip_sse41 = PIXOPS_SSE41_KERNELS(reverse_pixels, turn);
//
// gives the kernels where the file is built with its instruction set, and an
// empty slot, so that the scalar kernels run, where the build gave it none
// (another processor). Macros only: nothing here has linkage.
#ifndef PIXOPS_VECTOR_SLOT_INTERNAL_H
#define PIXOPS_VECTOR_SLOT_INTERNAL_H

#if defined(__SSE4_1__)
#define PIXOPS_SSE41_KERNELS(...) {__VA_ARGS__}
#else
#define PIXOPS_SSE41_KERNELS(...) {}
#endif

#if defined(__AVX2__)
#define PIXOPS_AVX2_KERNELS(...) {__VA_ARGS__}
#else
#define PIXOPS_AVX2_KERNELS(...) {}
#endif

#endif
