#pragma once
// [SECTION] SpeedTreeWindManager: feeds every registered tree wind with the wind zones.
// Once per frame (player-loop slot 53) the winds some renderer used in the last frame get
// the directional zones' sum as their target and are advanced; the others only follow the
// frame time. A renderer inside a spherical zone gets a local wind, a private copy of its
// asset's wind that follows directional plus spherical wind at its bounds, until it has
// settled back on the directional wind. Local winds come from the "SpeedTreeLocalWind" pool
// and are kept sorted by address. Main thread only.
//
// Wind property sheets: variant 0 (mesh) holds "_WindEnabled" and the 15 output vectors in
// table order; variant 1 (billboard) "_WindEnabled", "_ST_WindVector", "_ST_WindGlobal" and
// "_ST_WindBranchAdherences".

#include <stddef.h>
#include <stdint.h>

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Terrain/Wind/SpeedTreeWind.h"

class FixedBlockPool;
class ShaderPropertySheet;
class SpeedTreeWindAsset;

struct SpeedTreeLocalWind
{
    AABB bounds;
    SpeedTreeWind wind;
    bool used;
};

// A renderer's own oscillator phases; all zero at first.
struct SpeedTreeWindState
{
    float time = 0.0f;  // the manager time of the last phase update
    uint8_t reset = 0;  // the next update copies the wind's phases
    float phases[kSpeedTreeOscillators] = {};
};

enum SpeedTreeWindSheetVariant : int
{
    kWindSheetMesh = 0,
    kWindSheetBillboard = 1,
    kWindSheetVariantCount
};

class SpeedTreeWindManager
{
public:
    static SpeedTreeWindManager& GetInstance();
    // Null outside engine start-up and shut-down (objects destroyed late check it).
    static SpeedTreeWindManager* GetInstanceIfExists();

    // Registers once; advances the wind disabled to the manager time.
    void AddWind(SpeedTreeWind* wind);
    void RemoveWind(SpeedTreeWind* wind);

    void Update(float time);
    // The directional zones' tree-wind sum, computed once per manager time.
    Vector3f GetDirectionalWind();
    // The wind to draw with at bounds (null: none); fills or empties the handle.
    const SpeedTreeWind* GetWindForRenderer(const AABB& bounds, SpeedTreeLocalWind*& handle,
                                            const SpeedTreeWindAsset* asset);
    // The entry point of trees: the wind, with the state's phases stepped; no wind zeroes
    // the state.
    const SpeedTreeWind* UpdateWindState(SpeedTreeWindState& state, SpeedTreeLocalWind*& handle, const AABB& bounds,
                                         const SpeedTreeWindAsset* asset);
    // Null is ignored.
    void ReleaseLocalWind(SpeedTreeLocalWind* local);

    float GetTime() const { return m_Time; }
    uint32_t GetEmptySheetHash(int variant) const { return m_EmptySheetHash[variant]; }
    size_t GetRegisteredWindCount() const { return m_Winds.size(); }
    size_t GetLocalWindCount() const { return m_LocalWinds.size(); }
    bool IsRegistered(const SpeedTreeWind* wind) const { return FindWind(wind) >= 0; }

    static void StaticInitialize(void*);
    static void StaticDestroy(void*);

    SpeedTreeWindManager();
    ~SpeedTreeWindManager();

private:
    struct RegisteredWind
    {
        SpeedTreeWind* wind;
        bool used;
    };

    int FindWind(const SpeedTreeWind* wind) const;
    size_t LocalWindPlace(const SpeedTreeLocalWind* local) const;

    dynamic_array<RegisteredWind> m_Winds;
    dynamic_array<SpeedTreeLocalWind*> m_LocalWinds;
    Vector3f m_DirectionalWind;
    float m_DirectionalWindTime;
    float m_Time;
    FixedBlockPool* m_Pool;
    uint32_t m_EmptySheetHash[kWindSheetVariantCount];
};

void SetupWindPropertySheet(ShaderPropertySheet& sheet, int variant);
void ApplyWindProperties(ShaderPropertySheet& sheet, int variant, const SpeedTreeWind* wind,
                         const SpeedTreeWindState& state);
// A billboard sheet from a mesh sheet; the caller recomputes the hash.
void CopyBillboardWindProperties(ShaderPropertySheet& sheet, const ShaderPropertySheet& source);

// Player-loop slot 53: the manager's update with the frame time.
void RegisterWindPlayerLoopCallbacks();
void UnregisterWindPlayerLoopCallbacks();
