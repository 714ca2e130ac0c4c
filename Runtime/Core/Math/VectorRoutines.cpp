/*
 * Forwards each public vector routine to one of two clones through a single pointer, s_Active. The
 * pointer starts at the baseline clone and is switched at most once, by a static constructor, when
 * the processor has FMA. The public entry points read it on every call, so callers need no setup
 * of their own. The scalar set is reachable only through GetVecRoutineSet.
 */
#include "Runtime/Core/Math/VectorRoutineSets.h"

namespace vec_fma { extern const VecRoutineSet kRoutines; }
namespace vec_baseline { extern const VecRoutineSet kRoutines; }
namespace vec_scalar { extern const VecRoutineSet kRoutines; }

namespace
{
    bool ProcessorHasFma()
    {
        // Also runs before libgcc's own constructor when called from a static initialiser.
        __builtin_cpu_init();
        return __builtin_cpu_supports("fma");
    }

    // Constant-initialised to the baseline clone, which is correct everywhere, so calls from
    // other static initialisers work before the selection below has run.
    constinit const VecRoutineSet* s_Active = &vec_baseline::kRoutines;

    // Exists only for its constructor, which runs during static initialisation. Without FMA it
    // leaves the baseline pointer alone.
    struct VecRoutineSelection
    {
        VecRoutineSelection()
        {
            if (ProcessorHasFma())
                s_Active = &vec_fma::kRoutines;
        }
    };
    VecRoutineSelection s_VecRoutineSelection;

    template<int Index>
    void TransformVerticesEntry(const void* source, const void* sourceEnd, const void* extraSource,
                                const Matrix4x4f& matrix, void* output, int stride, const void* tangentSource)
    {
        // Looks up the clone at call time, so a pointer taken from the public table before the
        // selection still reaches the chosen clone afterwards.
        s_Active->transformVertices[Index](source, sourceEnd, extraSource, matrix, output, stride, tangentSource);
    }
}

const VecRoutineSet* GetVecRoutineSet(VecRoutineVariant variant)
{
    switch (variant)
    {
        // Asks the processor directly and not s_Active, so the answer is right even before the
        // selection has run.
        case kVecRoutinesFma: return ProcessorHasFma() ? &vec_fma::kRoutines : nullptr;
        case kVecRoutinesBaseline: return &vec_baseline::kRoutines;
        case kVecRoutinesScalarReference: return &vec_scalar::kRoutines;
    }
    // Reached only for a value outside the enumeration.
    return nullptr;
}

// The reference names the set active at this moment; one obtained before the selection keeps
// referring to the baseline set.
const VecRoutineSet& GetActiveVecRoutineSet()
{
    return *s_Active;
}

void VecTranspose4x4(const Matrix4x4f& source, Matrix4x4f& destination) { s_Active->transpose4x4(source, destination); }
void Matrix4x4Product(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out) { s_Active->matrix4x4Product(a, b, out); }
void VecMatrix4x4ProductArray(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, int count) { s_Active->matrix4x4ProductArray(a, b, out, count); }
void VecSkinningMatrices(const Matrix4x4f& m, const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, int count) { s_Active->skinningMatrices(m, a, b, out, count); }

// Expands to six consecutive entries, so group 2 covers indices 12 to 17. Each position must equal
// its template index, as that index selects the slot in the active set.
#define VEC_ENTRY_GROUP(g) \
    TransformVerticesEntry<g * 6 + 0>, TransformVerticesEntry<g * 6 + 1>, TransformVerticesEntry<g * 6 + 2>, \
    TransformVerticesEntry<g * 6 + 3>, TransformVerticesEntry<g * 6 + 4>, TransformVerticesEntry<g * 6 + 5>
// Holds only function addresses, so it is filled in before any static constructor runs.
const VecTransformVerticesFunc VecTransformVertices[kVecTransformGroupCount * kVecTransformExtraByteCounts] = {
    VEC_ENTRY_GROUP(0), VEC_ENTRY_GROUP(1), VEC_ENTRY_GROUP(2)};
#undef VEC_ENTRY_GROUP

void VecTransformSpriteVertices(const void* source, const void* sourceEnd, const Matrix4x4f& matrix, void* output, ColorRGBA32 colour)
{
    // The slots go by vertex layout: 0 plain, 1 with normal, 2 with normal and tangent.
    s_Active->transformSpriteVertices[0](source, sourceEnd, matrix, output, colour);
}
void VecTransformSpriteVerticesNormal(const void* source, const void* sourceEnd, const Matrix4x4f& matrix, void* output, ColorRGBA32 colour)
{
    s_Active->transformSpriteVertices[1](source, sourceEnd, matrix, output, colour);
}
void VecTransformSpriteVerticesNormalTangent(const void* source, const void* sourceEnd, const Matrix4x4f& matrix, void* output, ColorRGBA32 colour)
{
    s_Active->transformSpriteVertices[2](source, sourceEnd, matrix, output, colour);
}

// Defines one public skinning function bound to a fixed slot of the active set.
#define VEC_SKIN_ENTRY(name, index) \
    void name(const Matrix4x4f* bones, const void* source, const void* sourceEnd, const void* influences, void* output) \
    { \
        s_Active->skinVertices[index](bones, source, sourceEnd, influences, output); \
    }
// The indices must agree with VecSkinVerticesIndex: two bones with a normal is (2 - 1) * 3 + 1 =
// 4, and four bones with normal and tangent is 2 * 3 + 2 = 8.
VEC_SKIN_ENTRY(VecSkinVertices1, 0)
VEC_SKIN_ENTRY(VecSkinVertices1Normal, 1)
VEC_SKIN_ENTRY(VecSkinVertices1NormalTangent, 2)
VEC_SKIN_ENTRY(VecSkinVertices2, 3)
VEC_SKIN_ENTRY(VecSkinVertices2Normal, 4)
VEC_SKIN_ENTRY(VecSkinVertices2NormalTangent, 5)
VEC_SKIN_ENTRY(VecSkinVertices4, 6)
VEC_SKIN_ENTRY(VecSkinVertices4Normal, 7)
VEC_SKIN_ENTRY(VecSkinVertices4NormalTangent, 8)
#undef VEC_SKIN_ENTRY
