// Run-time choice between the scalar code and the vector paths built in the
// *_sse41.cpp / *_avx2.cpp siblings. The scalar path is always available; the
// environment variable PIXOPS_SCALAR=1 forces it (read once per process).
#ifndef PIXOPS_CPU_FEATURES_INTERNAL_H
#define PIXOPS_CPU_FEATURES_INTERNAL_H

namespace pixops::detail {

// True when PIXOPS_SCALAR=1 was set when the toolkit first asked.
bool scalar_forced();

// True when the CPU has the instructions, whatever PIXOPS_SCALAR says (tests
// use these to run every path the machine can).
bool cpu_has_sse41();
bool cpu_has_avx2();

// True when the vector path may be used: an x86 CPU with the instructions,
// and the scalar path not forced.
bool use_sse41();
bool use_avx2();

}  // namespace pixops::detail

#endif
