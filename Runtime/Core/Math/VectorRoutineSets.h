#pragma once
// The implementations behind VectorRoutines.h, one set per variant:
// - the FMA clone (4-wide, one fused instruction per multiply-add), used where the
//   processor has FMA;
// - the baseline clone (the same 4-wide code, each fused multiply-add done per lane by the
//   C library's correctly rounded fmaf), used elsewhere;
// - the scalar reference (plain loops over Madd), kept for tests and benchmarks.
// All three give identical bits. The public routines dispatch to the active clone, chosen
// at start-up; until then (static initialisers) they run the baseline clone.

#include "Runtime/Core/Math/VectorRoutines.h"

struct VecRoutineSet
{
    void (*transpose4x4)(const Matrix4x4f& source, Matrix4x4f& destination);
    void (*matrix4x4Product)(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out);
    void (*matrix4x4ProductArray)(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, int count);
    void (*skinningMatrices)(const Matrix4x4f& m, const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, int count);
    VecTransformVerticesFunc transformVertices[kVecTransformGroupCount * kVecTransformExtraByteCounts];
    VecTransformSpriteVerticesFunc transformSpriteVertices[3];  // plain, normal, normal and tangent
    VecSkinVerticesFunc skinVertices[9];                        // VecSkinVerticesIndex
};

// Bone counts 1, 2, 4; components 0 position, 1 with normal, 2 with normal and tangent.
inline int VecSkinVerticesIndex(int bonesPerVertex, int components)
{
    return (bonesPerVertex == 4 ? 2 : bonesPerVertex - 1) * 3 + components;
}

enum VecRoutineVariant
{
    kVecRoutinesFma,
    kVecRoutinesBaseline,
    kVecRoutinesScalarReference,
};

// Null for the FMA clone on a processor without FMA.
const VecRoutineSet* GetVecRoutineSet(VecRoutineVariant variant);
// The clone the public routines use now.
const VecRoutineSet& GetActiveVecRoutineSet();
