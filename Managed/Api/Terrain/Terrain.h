/*
 * Declares two managed engine classes whose members are thin calls into the engine. The first
 * limit accessor to run triggers TypeInit, which lets the static constructor fill the private
 * fields; later accessors return the stored numbers without asking the engine again. Terrain leads
 * to its TerrainData through a call that is made afresh each time.
 */
#pragma once
// [SECTION] MorvaEngine.Terrain (its terrain data) and MorvaEngine.TerrainData with the
// engine's eight resolution limits, read once by the static constructor in a fixed order.

#include "Managed/Api/Components/Components.h"

namespace MorvaEngine
{
    // Mixes class-wide limits, which are stored, with per-object state, which stays in the engine
    // and is fetched on request.
    class TerrainData final : public Object
    {
        QUORAX_CLASS(TerrainData, "MorvaEngine", "TerrainData", Object)
        QUORAX_CCTOR(TerrainData)

    public:
        // The limits, each read once from the engine at the class's first use.
        static int32_t MaximumResolution() { TypeInit<TerrainData>(); return kMaximumResolution; }
        static int32_t MinimumDetailResolutionPerPatch() { TypeInit<TerrainData>(); return kMinimumDetailResolutionPerPatch; }
        static int32_t MaximumDetailResolutionPerPatch() { TypeInit<TerrainData>(); return kMaximumDetailResolutionPerPatch; }
        static int32_t MaximumDetailPatchCount() { TypeInit<TerrainData>(); return kMaximumDetailPatchCount; }
        static int32_t MinimumAlphamapResolution() { TypeInit<TerrainData>(); return kMinimumAlphamapResolution; }
        static int32_t MaximumAlphamapResolution() { TypeInit<TerrainData>(); return kMaximumAlphamapResolution; }
        static int32_t MinimumBaseMapResolution() { TypeInit<TerrainData>(); return kMinimumBaseMapResolution; }
        static int32_t MaximumBaseMapResolution() { TypeInit<TerrainData>(); return kMaximumBaseMapResolution; }

        // The Internal_ calls go to the engine each time and bypass the stored limits; the
        // accessors above are the cheaper way to read them.
        static int32_t Internal_GetMaximumResolution();
        static int32_t Internal_GetMinimumDetailResolutionPerPatch();
        static int32_t Internal_GetMaximumDetailResolutionPerPatch();
        static int32_t Internal_GetMaximumDetailPatchCount();
        static int32_t Internal_GetMinimumAlphamapResolution();
        static int32_t Internal_GetMaximumAlphamapResolution();
        static int32_t Internal_GetMinimumBaseMapResolution();
        static int32_t Internal_GetMaximumBaseMapResolution();

        float GetAlphamapResolutionInternal();

    private:
        // Static storage starts at zero, so a read that skips TypeInit could see 0 instead of the
        // engine's limit. New accessors need the same TypeInit call first.
        static inline int32_t kMaximumResolution;
        static inline int32_t kMinimumDetailResolutionPerPatch;
        static inline int32_t kMaximumDetailResolutionPerPatch;
        static inline int32_t kMaximumDetailPatchCount;
        static inline int32_t kMinimumAlphamapResolution;
        static inline int32_t kMaximumAlphamapResolution;
        static inline int32_t kMinimumBaseMapResolution;
        static inline int32_t kMaximumBaseMapResolution;
    };

    class Terrain final : public Component
    {
        QUORAX_CLASS(Terrain, "MorvaEngine", "Terrain", Component)

    public:
        // Nothing is kept on the C++ side, so two reads in a row make two engine calls.
        Ref<TerrainData> get_terrainData() { return GetTerrainDataInternal(); }
        Ref<TerrainData> GetTerrainDataInternal();
    };
}
