/*
 * Sets one flag at start-up, true only where an x86 processor has all four instruction sets.
 */
#include "filemem/parse/cpu_features.h"

#ifdef VEXO_X86
const bool kCpuHasAvx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
                         __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt");
#else
const bool kCpuHasAvx2 = false;
#endif
