/*
 * Chooses, advances and publishes the wind a tree renderer draws with. GetWindForRenderer picks
 * the asset's shared wind or a local one and marks it used; the next Update retargets and advances
 * the marked winds and clears the marks. UpdateWindState wraps that choice and steps the
 * renderer's own phases, which ApplyWindProperties writes into a mesh sheet along with the wind's
 * outputs. After construction m_Time changes only at the end of Update, and it limits both the
 * directional sum and the phase steps to one computation per time value.
 */
#include "Runtime/Terrain/Wind/SpeedTreeWindManager.h"

#include <string.h>

#include "Runtime/Core/Managers/TimeManager.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Math/VectorOps.h"
#include "Runtime/Core/Memory/FixedBlockPool.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Startup/InitializeAndCleanup.h"
#include "Runtime/Objects/Player/PlayerLoopSlots.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Shaders/Base/ShaderPropertySheet.h"
#include "Runtime/Terrain/Wind/SpeedTreeWindAsset.h"
#include "Runtime/Terrain/Wind/WindManager.h"

namespace speedtree_wind_manager
{
    enum
    {
        kWindPlayerLoopSlot = 53,
        kPoolChunkSize = 64 * 1024,
        kPoolAlignment = 16,
        kBillboardVectorCount = 3,
    };
    // Below this a zone sum gives no target direction; within this the local wind has
    // settled on the directional wind.
    constexpr float kNoWind = 0.000001f;
    constexpr float kSettled = 0.00001f;

    SpeedTreeWindManager* s_Instance = nullptr;
    InitializeAndCleanupRegistrar s_Registrar(&SpeedTreeWindManager::StaticInitialize,
                                              &SpeedTreeWindManager::StaticDestroy, 1);

    // The billboard sheet's vectors, after "_WindEnabled".
    constexpr SpeedTreeWindVector kBillboardVectors[kBillboardVectorCount] = {kWindVector, kWindGlobalVector,
                                                                               kWindBranchAdherences};

    // Property indices are resolved once, so filling a sheet needs no string lookups. The vectors
    // array runs parallel to kSpeedTreeWindVectorNames, which lets a SpeedTreeWindVector value
    // index it directly.
    struct SheetNames
    {
        int32_t enabled;
        int32_t vectors[kSpeedTreeWindVectorCount];
        SheetNames()
        {
            enabled = PropertyNameToIndex("_WindEnabled");
            for (int i = 0; i < kSpeedTreeWindVectorCount; ++i)
                vectors[i] = PropertyNameToIndex(kSpeedTreeWindVectorNames[i]);
        }
    };

    const SheetNames& Names()
    {
        // A function-local static delays the name lookups until the first call instead of running
        // them while globals are constructed.
        static const SheetNames names;
        return names;
    }

    Vector4f VectorOf(const float* values) { return Vector4f(values[0], values[1], values[2], values[3]); }

    // A zone sum as a wind target; no wind keeps the target direction at strength 0.
    void SetTarget(SpeedTreeWind& wind, const Vector3f& sum)
    {
        // A sum of (3, 0, 4) has length 5 and gives direction (0.6, 0, 0.8) with strength 5. The
        // check below also keeps a zero length out of the division.
        const float length = Magnitude(sum);
        float target[4];
        if (length <= kNoWind)
        {
            memcpy(target, wind.GetTargetDirection(), 3 * sizeof(float));
            target[3] = 0.0f;
        }
        else
            target[0] = sum.x / length, target[1] = sum.y / length, target[2] = sum.z / length, target[3] = length;
        wind.SetDirectionAndStrength(target);
    }

    void UpdateWindsEntry() { SpeedTreeWindManager::GetInstance().Update((float)GetTimeManager().GetTime()); }
}

// [SECTION] Life
void SpeedTreeWindManager::StaticInitialize(void*)
{
    speedtree_wind_manager::s_Instance = MORVA_NEW(SpeedTreeWindManager, kMemTerrain)();
}

void SpeedTreeWindManager::StaticDestroy(void*)
{
    MORVA_DELETE(speedtree_wind_manager::s_Instance, kMemTerrain);
    speedtree_wind_manager::s_Instance = nullptr;
}

SpeedTreeWindManager& SpeedTreeWindManager::GetInstance()
{
    // Valid only between StaticInitialize and StaticDestroy; code that may run outside that span
    // needs GetInstanceIfExists.
    return *speedtree_wind_manager::s_Instance;
}

SpeedTreeWindManager* SpeedTreeWindManager::GetInstanceIfExists()
{
    return speedtree_wind_manager::s_Instance;
}

// The directional time starts at -1 and m_Time at 0, so the first GetDirectionalWind call computes
// a sum instead of returning the initial zero vector.
SpeedTreeWindManager::SpeedTreeWindManager()
    : m_Winds(kMemTerrain), m_LocalWinds(kMemTerrain), m_DirectionalWind(0, 0, 0), m_DirectionalWindTime(-1.0f),
      m_Time(0.0f)
{
    using namespace speedtree_wind_manager;
    m_Pool = MORVA_NEW(FixedBlockPool, kMemTerrain)(kMemTerrain, false, "SpeedTreeLocalWind",
                                                   (int)sizeof(SpeedTreeLocalWind), kPoolChunkSize, kPoolAlignment);
    for (int variant = 0; variant < kWindSheetVariantCount; ++variant)
    {
        // The hash of a fresh zero sheet is kept per variant so that ApplyWindProperties can
        // recognise a sheet that already shows no wind. SetupWindPropertySheet must not use
        // GetInstance, because s_Instance is assigned only after this constructor returns.
        ShaderPropertySheet scratch(kMemTempAlloc);
        SetupWindPropertySheet(scratch, variant);
        m_EmptySheetHash[variant] = scratch.ComputeHash();
    }
}

SpeedTreeWindManager::~SpeedTreeWindManager()
{
    // Blocks go back before the pool that owns them is deleted. Handles that renderers still hold
    // are dead from here on.
    for (SpeedTreeLocalWind* local : m_LocalWinds)
        m_Pool->Deallocate(local);
    m_LocalWinds.clear();
    MORVA_DELETE(m_Pool, kMemTerrain);
}

// [SECTION] Registered winds
int SpeedTreeWindManager::FindWind(const SpeedTreeWind* wind) const
{
    for (size_t i = 0; i < m_Winds.size(); ++i)
        if (m_Winds[i].wind == wind)
            return (int)i;
    return -1;
}

void SpeedTreeWindManager::AddWind(SpeedTreeWind* wind)
{
    // Rejecting duplicates keeps one entry per wind, so RemoveWind has to erase only one.
    if (wind == nullptr || FindWind(wind) >= 0)
        return;
    wind->Advance(false, m_Time);
    // The wind starts unused, so Update does not advance it until a renderer has asked for it.
    m_Winds.push_back(RegisteredWind{wind, false});
}

void SpeedTreeWindManager::RemoveWind(SpeedTreeWind* wind)
{
    const int at = FindWind(wind);
    if (at >= 0)
        m_Winds.erase(m_Winds.begin() + at);
}

Vector3f SpeedTreeWindManager::GetDirectionalWind()
{
    // Calls between two updates share one walk over the zones. The box is a point at the origin,
    // so the sum does not depend on where a renderer stands.
    if (m_DirectionalWindTime != m_Time)
    {
        m_DirectionalWind = ComputeSpeedTreeWindZoneForce(AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0)), kWindZoneDirectional);
        m_DirectionalWindTime = m_Time;
    }
    return m_DirectionalWind;
}

void SpeedTreeWindManager::Update(float time)
{
    using namespace speedtree_wind_manager;
    // m_Time still holds the previous time here, so this reuses the sum the renderers saw since
    // the last update, if one of them asked for it.
    const Vector3f directional = GetDirectionalWind();
    for (RegisteredWind& entry : m_Winds)
    {
        if (!entry.used)
        {
            // The stored time is kept current so that it does not lag behind when a renderer takes
            // the wind up again.
            entry.wind->SetLastTime(time);
            continue;
        }
        SetTarget(*entry.wind, directional);
        entry.wind->Advance(true, time);
        // The mark lasts until one update: a renderer must ask again before the next, or the wind
        // stops advancing.
        entry.used = false;
    }
    for (SpeedTreeLocalWind* local : m_LocalWinds)
    {
        if (!local->used)
        {
            local->wind.SetLastTime(time);
            continue;
        }
        // The bounds come from the renderer's latest request. Once no spherical zone contributes
        // there, the target falls back to the directional wind and the local wind can settle.
        SetTarget(local->wind, directional + ComputeSpeedTreeWindZoneForce(local->bounds, kWindZoneSpherical));
        local->wind.Advance(true, time);
        local->used = false;
    }
    // Set last, so that the next directional query sees a new time and computes again.
    m_Time = time;
}

// [SECTION] Local winds
size_t SpeedTreeWindManager::LocalWindPlace(const SpeedTreeLocalWind* local) const
{
    // Binary search for the first entry whose address is not below local; the result equals the
    // size when all are below. With addresses 10, 20, 30 and local 20, the range shrinks from 0..3
    // to 0..1 to 1..1 and gives 1.
    size_t low = 0, high = m_LocalWinds.size();
    while (low < high)
    {
        const size_t middle = low + (high - low) / 2;
        if (m_LocalWinds[middle] < local)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

void SpeedTreeWindManager::ReleaseLocalWind(SpeedTreeLocalWind* local)
{
    if (local == nullptr)
        return;
    // The place is where the pointer would go, so the entry there must be compared before it is
    // erased. The parameter is a copy, and the caller has to clear its own handle.
    const size_t at = LocalWindPlace(local);
    if (at < m_LocalWinds.size() && m_LocalWinds[at] == local)
        m_LocalWinds.erase(m_LocalWinds.begin() + at);
    m_Pool->Deallocate(local);
}

const SpeedTreeWind* SpeedTreeWindManager::GetWindForRenderer(const AABB& bounds, SpeedTreeLocalWind*& handle,
                                                             const SpeedTreeWindAsset* asset)
{
    using namespace speedtree_wind_manager;
    const Vector3f directional = GetDirectionalWind();
    SpeedTreeWind* shared = nullptr;
    if (asset != nullptr)
    {
        const int at = FindWind(&asset->GetWind());
        if (at >= 0)
        {
            SpeedTreeWind* wind = m_Winds[(size_t)at].wind;
            const bool calm = directional.x == 0.0f && directional.y == 0.0f && directional.z == 0.0f;
            // A wind that is still dying down is returned even when the zones are calm, so trees
            // come to rest gradually. Only with zero target strength, no transition and no
            // directional wind does the renderer get no shared wind.
            if (wind->GetTargetStrength() != 0.0f || wind->IsInTransition() || !calm)
            {
                m_Winds[(size_t)at].used = true;
                shared = wind;
            }
        }
    }
    const Vector3f spherical = ComputeSpeedTreeWindZoneForce(bounds, kWindZoneSpherical);
    if (handle == nullptr)
    {
        // A local wind is made only where spherical zones contribute; elsewhere the renderer stays
        // on the shared wind and takes no pool block.
        const bool still = spherical.x == 0.0f && spherical.y == 0.0f && spherical.z == 0.0f;
        // Without an asset there are no parameters to copy.
        if (still || asset == nullptr)
            return shared;
        void* block = m_Pool->Allocate();
        // If the pool gives no block, the handle stays null and the next request tries again.
        if (block == nullptr)
            return shared;
        memset(block, 0, sizeof(SpeedTreeLocalWind));
        SpeedTreeLocalWind* local = new (block) SpeedTreeLocalWind{};
        if (shared != nullptr)
            local->wind = *shared;
        else
        {
            // No shared wind is active, so there is no motion to continue: only the parameters are
            // taken, and the copy starts at the manager time.
            local->wind.CopyParametersFrom(asset->GetWind());
            local->wind.Advance(true, m_Time);
        }
        SetTarget(local->wind, spherical + directional);
        // Inserting at the searched place keeps the list sorted, which ReleaseLocalWind relies on.
        m_LocalWinds.insert(m_LocalWinds.begin() + LocalWindPlace(local), local);
        handle = local;
    }
    SpeedTreeLocalWind* local = handle;
    local->bounds = bounds;
    const float* direction = local->wind.GetTargetDirection();
    const float strength = local->wind.GetTargetStrength();
    const Vector3f target(direction[0] * strength, direction[1] * strength, direction[2] * strength);
    // Squared lengths avoid a square root. With directional (1, 0, 0) and a target of (1.5, 0, 0)
    // the difference is 0.25 against a limit of about 1e-10, so the local wind stays.
    if (local->wind.IsInTransition() || SqrMagnitude(directional - target) > kSettled * kSettled)
    {
        local->used = true;
        return &local->wind;
    }
    // The shared wind was looked up and marked above even while the local one was drawn, so it can
    // take over at once.
    ReleaseLocalWind(local);
    handle = nullptr;
    return shared;
}

const SpeedTreeWind* SpeedTreeWindManager::UpdateWindState(SpeedTreeWindState& state, SpeedTreeLocalWind*& handle,
                                                          const AABB& bounds, const SpeedTreeWindAsset* asset)
{
    const SpeedTreeWind* wind = GetWindForRenderer(bounds, handle, asset);
    if (wind == nullptr)
    {
        state = SpeedTreeWindState();
        return nullptr;
    }
    // Several requests at the same manager time step the phases once; otherwise a tree drawn more
    // than once per frame would sway too fast.
    if (state.time != m_Time)
    {
        state.time = m_Time;
        // Normally only the steps are added: a phase of 2.0 with a step of 0.1 becomes 2.1. The
        // renderer's phases therefore do not jump when it changes between a shared and a local
        // wind.
        if (state.reset != 0)
        {
            memcpy(state.phases, wind->GetPhases(), sizeof(state.phases));
            state.reset = 0;
        }
        else
            for (int k = 0; k < kSpeedTreeOscillators; ++k)
                state.phases[k] += wind->GetPhaseSteps()[k];
    }
    return wind;
}

// [SECTION] Property sheets
void SetupWindPropertySheet(ShaderPropertySheet& sheet, int variant)
{
    using namespace speedtree_wind_manager;
    const SheetNames& names = Names();
    // Properties are added in a fixed order with zero values, so sheets of one variant start with
    // the same layout.
    sheet.Clear(true);
    const Vector4f zero(0, 0, 0, 0);
    if (variant == kWindSheetMesh)
    {
        sheet.Reserve(1 + kSpeedTreeWindVectorCount);
        sheet.SetFloat(names.enabled, 0, 0.0f);
        for (int i = 0; i < kSpeedTreeWindVectorCount; ++i)
            sheet.SetVector(names.vectors[i], zero, 0);
    }
    else
    {
        sheet.Reserve(1 + kBillboardVectorCount);
        sheet.SetFloat(names.enabled, 0, 0.0f);
        for (SpeedTreeWindVector vector : kBillboardVectors)
            sheet.SetVector(names.vectors[vector], zero, 0);
    }
}

void ApplyWindProperties(ShaderPropertySheet& sheet, int variant, const SpeedTreeWind* wind,
                         const SpeedTreeWindState& state)
{
    using namespace speedtree_wind_manager;
    const SheetNames& names = Names();
    if (wind == nullptr)
    {
        // Comparing hashes skips the clearing for trees that stay without wind. The sheet must
        // have been set up with the same variant.
        if (sheet.GetHash() == SpeedTreeWindManager::GetInstance().GetEmptySheetHash(variant))
            return;
        // Values are zeroed in place, which keeps the layout. This reaches all floats and vectors
        // in the sheet, not just the named ones, so the sheet should hold wind properties only.
        for (int i = sheet.GetKindBegin(kShaderPropFloat); i < sheet.GetKindEnd(kShaderPropFloat); ++i)
            memset(sheet.GetValuePointer(i), 0, sizeof(float) * (size_t)sheet.GetArraySize(i));
        for (int i = sheet.GetKindBegin(kShaderPropVector); i < sheet.GetKindEnd(kShaderPropVector); ++i)
            memset(sheet.GetValuePointer(i), 0, sizeof(Vector4f) * (size_t)sheet.GetArraySize(i));
        // The fresh hash is what lets the next call without wind return early.
        sheet.ComputeHash();
        return;
    }
    sheet.SetFloat(names.enabled, 0, 1.0f);
    if (variant == kWindSheetBillboard)
    {
        for (SpeedTreeWindVector vector : kBillboardVectors)
            sheet.SetVector(names.vectors[vector], VectorOf(wind->GetOutput(vector)), 0);
        Vector4f global = VectorOf(wind->GetOutput(kWindGlobalVector));
        global.x = 0.0f;  // billboards get their global phase from the tree
        sheet.SetVector(names.vectors[kWindGlobalVector], global, 0);
    }
    else
    {
        // The renderer's own phases replace the wind's.
        float table[kSpeedTreeWindVectorCount][4];
        // The wind may be shared by many renderers, so the phases are patched into a copy.
        memcpy(table, wind->GetOutputTable(), sizeof(table));
        const float* phases = state.phases;
        // Index 0 is a vector's x and 2 its z; phases[5], for example, lands in the z of the first
        // leaf twitch vector. These positions depend on the oscillator order in state.phases, so
        // both must change together.
        table[kWindGlobalVector][0] = phases[0];
        table[kWindBranch][0] = phases[1];
        table[kWindBranch][2] = phases[2];
        table[kWindLeaf1Ripple][0] = phases[3];
        table[kWindLeaf1Tumble][0] = phases[4];
        table[kWindLeaf1Twitch][2] = phases[5];
        table[kWindLeaf2Ripple][0] = phases[6];
        table[kWindLeaf2Tumble][0] = phases[7];
        table[kWindLeaf2Twitch][2] = phases[8];
        table[kWindFrondRipple][0] = phases[9];
        for (int i = 0; i < kSpeedTreeWindVectorCount; ++i)
            sheet.SetVector(names.vectors[i], VectorOf(table[i]), 0);
    }
    sheet.ComputeHash();
}

void CopyBillboardWindProperties(ShaderPropertySheet& sheet, const ShaderPropertySheet& source)
{
    using namespace speedtree_wind_manager;
    const SheetNames& names = Names();
    // Starting from a zeroed billboard sheet means that a property the source lacks stays 0.
    SetupWindPropertySheet(sheet, kWindSheetBillboard);
    const int enabled = source.FindProperty(names.enabled, kShaderPropFloat);
    if (enabled >= 0)
        sheet.SetFloat(names.enabled, 0, source.GetFloat(enabled));
    for (SpeedTreeWindVector vector : kBillboardVectors)
    {
        const int at = source.FindProperty(names.vectors[vector], kShaderPropVector);
        if (at < 0)
            continue;
        Vector4f value = source.GetVector(at);
        if (vector == kWindGlobalVector)
            value.x = 0.0f;
        sheet.SetVector(names.vectors[vector], value, 0);
    }
}

// [SECTION] Player loop
void RegisterWindPlayerLoopCallbacks()
{
    // The slot holds a single function pointer. The callback dereferences the manager instance, so
    // it must not run after StaticDestroy.
    GetPlayerLoopSlots().slots[speedtree_wind_manager::kWindPlayerLoopSlot] = &speedtree_wind_manager::UpdateWindsEntry;
}

void UnregisterWindPlayerLoopCallbacks()
{
    GetPlayerLoopSlots().slots[speedtree_wind_manager::kWindPlayerLoopSlot] = nullptr;
}
