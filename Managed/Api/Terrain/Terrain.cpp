/*
 * Binds the managed terrain classes to the engine and describes them to the runtime. The static
 * constructor copies eight engine limits into private static fields through the Internal_ calls,
 * each of which finds its engine function by a text signature. The two instance calls work the
 * same way but pass the object itself as the first argument. The registration blocks at the end
 * list the fields and methods by name, so a member renamed in the header must be renamed there
 * too.
 */
#include "Managed/Api/Terrain/Terrain.h"

namespace MorvaEngine
{
    // Runs through TypeInit at the first use of the class and is the one place where the limits
    // are written. The calls it makes start with TypeInit themselves, so they re-enter while this
    // constructor is still running; the runtime has to let the same thread pass instead of
    // starting it again.
    void TerrainData::StaticConstructor()
    {
        kMaximumResolution = Internal_GetMaximumResolution();
        kMinimumDetailResolutionPerPatch = Internal_GetMinimumDetailResolutionPerPatch();
        kMaximumDetailResolutionPerPatch = Internal_GetMaximumDetailResolutionPerPatch();
        kMaximumDetailPatchCount = Internal_GetMaximumDetailPatchCount();
        kMinimumAlphamapResolution = Internal_GetMinimumAlphamapResolution();
        kMaximumAlphamapResolution = Internal_GetMaximumAlphamapResolution();
        kMinimumBaseMapResolution = Internal_GetMinimumBaseMapResolution();
        kMaximumBaseMapResolution = Internal_GetMaximumBaseMapResolution();
    }

    int32_t TerrainData::Internal_GetMaximumResolution()
    {
        // A direct call from outside may be the first use of the class, so the static constructor
        // is run before the engine is asked.
        TypeInit<TerrainData>();
        // The text and the function pointer type describe the same signature separately, so a
        // change to one needs the same change to the other.
        return QUORAX_ICALL("MorvaEngine.TerrainData::Internal_GetMaximumResolution()", int32_t (*)())();
    }

    int32_t TerrainData::Internal_GetMinimumDetailResolutionPerPatch()
    {
        TypeInit<TerrainData>();
        return QUORAX_ICALL("MorvaEngine.TerrainData::Internal_GetMinimumDetailResolutionPerPatch()", int32_t (*)())();
    }

    int32_t TerrainData::Internal_GetMaximumDetailResolutionPerPatch()
    {
        TypeInit<TerrainData>();
        return QUORAX_ICALL("MorvaEngine.TerrainData::Internal_GetMaximumDetailResolutionPerPatch()", int32_t (*)())();
    }

    int32_t TerrainData::Internal_GetMaximumDetailPatchCount()
    {
        TypeInit<TerrainData>();
        return QUORAX_ICALL("MorvaEngine.TerrainData::Internal_GetMaximumDetailPatchCount()", int32_t (*)())();
    }

    int32_t TerrainData::Internal_GetMinimumAlphamapResolution()
    {
        TypeInit<TerrainData>();
        return QUORAX_ICALL("MorvaEngine.TerrainData::Internal_GetMinimumAlphamapResolution()", int32_t (*)())();
    }

    int32_t TerrainData::Internal_GetMaximumAlphamapResolution()
    {
        TypeInit<TerrainData>();
        return QUORAX_ICALL("MorvaEngine.TerrainData::Internal_GetMaximumAlphamapResolution()", int32_t (*)())();
    }

    int32_t TerrainData::Internal_GetMinimumBaseMapResolution()
    {
        TypeInit<TerrainData>();
        return QUORAX_ICALL("MorvaEngine.TerrainData::Internal_GetMinimumBaseMapResolution()", int32_t (*)())();
    }

    int32_t TerrainData::Internal_GetMaximumBaseMapResolution()
    {
        TypeInit<TerrainData>();
        return QUORAX_ICALL("MorvaEngine.TerrainData::Internal_GetMaximumBaseMapResolution()", int32_t (*)())();
    }

    // Asks about this one object, so the object is passed along; the result is a float, unlike the
    // int32_t limits.
    float TerrainData::GetAlphamapResolutionInternal()
    {
        return QUORAX_ICALL("MorvaEngine.TerrainData::GetAlphamapResolutionInternal()", float (*)(QuoraxObject*))(this);
    }

    // The engine hands back a plain object pointer, which FromObject wraps as a typed reference.
    Ref<TerrainData> Terrain::GetTerrainDataInternal()
    {
        return Ref<TerrainData>::FromObject(QUORAX_ICALL("MorvaEngine.Terrain::GetTerrainDataInternal()", QuoraxObject* (*)(QuoraxObject*))(this));
    }
}

QUORAX_REGISTER(MorvaEngine::TerrainData, MorvaEngine::kImage)
{
    // Marked read-only for managed code, while the static constructor still assigns it in C++.
    QUORAX_FIELD(kMaximumResolution, QUORAX_PRIVATE, QUORAX_READONLY);
    QUORAX_FIELD(kMinimumDetailResolutionPerPatch, QUORAX_PRIVATE, QUORAX_READONLY);
    QUORAX_FIELD(kMaximumDetailResolutionPerPatch, QUORAX_PRIVATE, QUORAX_READONLY);
    QUORAX_FIELD(kMaximumDetailPatchCount, QUORAX_PRIVATE, QUORAX_READONLY);
    QUORAX_FIELD(kMinimumAlphamapResolution, QUORAX_PRIVATE, QUORAX_READONLY);
    QUORAX_FIELD(kMaximumAlphamapResolution, QUORAX_PRIVATE, QUORAX_READONLY);
    QUORAX_FIELD(kMinimumBaseMapResolution, QUORAX_PRIVATE, QUORAX_READONLY);
    QUORAX_FIELD(kMaximumBaseMapResolution, QUORAX_PRIVATE, QUORAX_READONLY);
    QUORAX_METHOD(Internal_GetMaximumResolution, QUORAX_PRIVATE);
    QUORAX_METHOD(Internal_GetMinimumDetailResolutionPerPatch, QUORAX_PRIVATE);
    QUORAX_METHOD(Internal_GetMaximumDetailResolutionPerPatch, QUORAX_PRIVATE);
    QUORAX_METHOD(Internal_GetMaximumDetailPatchCount, QUORAX_PRIVATE);
    QUORAX_METHOD(Internal_GetMinimumAlphamapResolution, QUORAX_PRIVATE);
    QUORAX_METHOD(Internal_GetMaximumAlphamapResolution, QUORAX_PRIVATE);
    QUORAX_METHOD(Internal_GetMinimumBaseMapResolution, QUORAX_PRIVATE);
    QUORAX_METHOD(Internal_GetMaximumBaseMapResolution, QUORAX_PRIVATE);
    QUORAX_METHOD(GetAlphamapResolutionInternal, QUORAX_PRIVATE);
}

QUORAX_REGISTER(MorvaEngine::Terrain, MorvaEngine::kImage)
{
    QUORAX_METHOD(get_terrainData);
    QUORAX_METHOD(GetTerrainDataInternal, QUORAX_PRIVATE);
}
