// The baseline clone of the 4-wide routines: SSE2 only, each fused multiply-add per lane.
#include "Runtime/Core/Math/VectorRoutineSets.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/FloatMadd.h"
#include <stddef.h>
#include <immintrin.h>

#define VEC_KERNEL_NAMESPACE vec_baseline
#define VEC_KERNEL_FMA 0
#include "Runtime/Core/Math/VectorRoutinesKernels.inl"
