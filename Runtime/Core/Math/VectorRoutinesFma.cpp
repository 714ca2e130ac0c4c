// The FMA clone of the 4-wide routines; chosen at start-up where the processor has FMA.
#include "Runtime/Core/Math/VectorRoutineSets.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include <stddef.h>
#include <immintrin.h>

#define VEC_KERNEL_NAMESPACE vec_fma
#define VEC_KERNEL_FMA 1
#include "Runtime/Core/Math/VectorRoutinesKernels.inl"
