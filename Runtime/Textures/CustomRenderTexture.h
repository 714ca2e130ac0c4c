#pragma once
// [SECTION] CustomRenderTexture: a render texture whose contents a material computes. It is
// filled by an initialisation (a colour, a texture and colour, or a material), then updated
// by drawing its update zones with the update material: once after load, every frame (at
// most once per update period) or on request. Zones are quads the update shader builds
// from three 16-entry arrays ("CustomRenderTextureCenters", "...SizesAndRotations",
// "...PrimitiveIDs"), so consecutive zones with compatible passes are drawn in batches of
// up to 16. With double buffering the update draws into a second buffer while the shader
// reads the texture itself ("_SelfTexture2D", "_SelfTexture3D", "_SelfTextureCube"); the
// second buffer is copied into the texture at the start of each update and before each
// batch that asks for a swap. Textures that read each other are updated readers last.
//
// The CustomRenderTextureManager, made with the lighting module, owns the lists and runs every
// initialisation and update once per frame from the player loop (UpdateAll) while the
// device is valid, and queues everything again when the device remakes its resources
// (RebuildResources). Main thread.
//
//   CustomRenderTexture* crt = ...;   // loaded, or made and awoken
//   crt->SetMaterial(updateMaterial); crt->SetUpdateMode(CustomRenderTexture::kModeRealtime);
//   GetCustomRenderTextureManager()->UpdateAll(false);   // slot 80 does this each frame
//
// Index: [SECTION] CustomRenderTexture, CustomRenderTextureManager.

#include <stdint.h>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TextureRecords.h"

class Material;
struct DeviceDepthState;

// [SECTION] CustomRenderTexture
class CustomRenderTexture : public RenderTexture
{
    MORVA_OBJECT_CLASS(CustomRenderTexture, RenderTexture)
    MORVA_DECLARE_TRANSFERS()
public:
    enum Mode : int32_t { kModeOnLoad = 0, kModeRealtime = 1, kModeOnDemand = 2 };
    enum InitSource : int32_t { kInitTextureAndColor = 0, kInitMaterial = 1 };
    enum ZoneSpace : int32_t { kSpaceNormalized = 0, kSpacePixel = 1 };
    enum { kMaxBatchQuads = 16 };

    // One draw: up to 16 consecutive quads of one pass (-1: m_ShaderPass).
    struct UpdateBatch
    {
        int32_t passIndex;
        int32_t quadCount;
        bool swap;
    };

    CustomRenderTexture(MemLabelIdentifier label, CreationMode mode);

    // No depth buffer; registered with the manager.
    void AwakeAfterLoad(int mode) override;
    // Classifies again, rebuilds the zones, clamps the period, converts stored zones into
    // the zone space when it changed.
    void CheckConsistency() override;
    void CleanupBeforeDestroy() override;

    // [SECTION] Settings
    Material* GetMaterial() const;
    void SetMaterial(Material* material);
    Material* GetInitMaterial() const;
    void SetInitMaterial(Material* material);
    Texture* GetInitTexture() const;
    void SetInitTexture(Texture* texture);
    uint32_t GetShaderPass() const { return m_ShaderPass; }
    void SetShaderPass(uint32_t pass) { m_ShaderPass = pass; }
    int GetInitSource() const { return m_InitSource; }
    void SetInitSource(int source) { m_InitSource = source; }
    int GetInitializationMode() const { return m_InitializationMode; }
    void SetInitializationMode(int mode) { m_InitializationMode = mode; }
    int GetUpdateMode() const { return m_UpdateMode; }
    void SetUpdateMode(int mode) { m_UpdateMode = mode; }
    const ColorRGBAf& GetInitColor() const { return m_InitColor; }
    void SetInitColor(const ColorRGBAf& color) { m_InitColor = color; }
    float GetUpdatePeriod() const { return m_UpdatePeriod; }
    void SetUpdatePeriod(float period) { m_UpdatePeriod = period; }
    float GetAccumulatedTime() const { return m_AccumulatedTime; }
    int GetUpdateZoneSpace() const { return m_UpdateZoneSpace; }
    void SetUpdateZoneSpace(int space) { m_UpdateZoneSpace = space; }
    int GetCurrentUpdateZoneSpace() const { return m_CurrentUpdateZoneSpace; }
    uint32_t GetCubemapFaceMask() const { return m_CubemapFaceMask; }
    void SetCubemapFaceMask(uint32_t mask) { m_CubemapFaceMask = mask; }
    bool GetDoubleBuffered() const { return m_DoubleBuffered; }
    void SetDoubleBuffered(bool on) { m_DoubleBuffered = on; }
    bool GetWrapUpdateZones() const { return m_WrapUpdateZones; }
    void SetWrapUpdateZones(bool on)
    {
        m_WrapUpdateZones = on;
        m_ZonesDirty = true;
    }
    const dynamic_array<UpdateZoneInfo>& GetUpdateZones() const { return m_UpdateZones; }
    void SetUpdateZones(const UpdateZoneInfo* zones, size_t count);

    // [SECTION] Per-frame work (the manager's)
    // Time, surfaces, zone arrays and second buffer brought up to date; a material change
    // refreshes the dependencies; true when that asks for a one-time update (not realtime).
    bool Tick(float deltaTime);
    // Stores the materials' hashes and finds again the custom render textures it reads.
    void RefreshDependencies();
    void RebuildZoneArrays();
    void SyncDoubleBuffer();
    void ConvertZoneSpace(int space);
    // The update material's, or the init material's hash differs from the stored one.
    bool MaterialsChanged() const;
    // [first, end) of the 3D slices the update draws; empty without volume.
    void GetSliceRange(int& first, int& end) const;

    // [SECTION] State the manager and the tests read
    const dynamic_array<UpdateBatch>& GetBatches() const { return m_Batches; }
    const dynamic_array<Vector4f>& GetZoneCenters() const { return m_ZoneCenters; }
    const dynamic_array<Vector4f>& GetZoneSizesAndRotations() const { return m_ZoneSizesAndRotations; }
    const dynamic_array<float>& GetZonePrimitiveIDs() const { return m_PrimitiveIDs; }
    bool AreZonesDirty() const { return m_ZonesDirty; }
    RenderTexture* GetDoubleBuffer() const { return m_SecondBuffer; }
    // Instance IDs, ascending.
    const dynamic_array<InstanceID>& GetDependencies() const { return m_Dependencies; }
    const dynamic_array<InstanceID>& GetDependents() const { return m_Dependents; }
    void SetAccumulatedTime(float time) { m_AccumulatedTime = time; }
    void ClearMaterialHashes()
    {
        m_UpdateMaterialHash = 0;
        m_InitMaterialHash = 0;
    }
    // Links of dependency lists (the manager's unregistration).
    static void RemoveID(dynamic_array<InstanceID>& set, InstanceID id);
    static void AddID(dynamic_array<InstanceID>& set, InstanceID id);
    dynamic_array<InstanceID>& GetDependenciesForUpdate() { return m_Dependencies; }
    dynamic_array<InstanceID>& GetDependentsForUpdate() { return m_Dependents; }

protected:
    ~CustomRenderTexture() override;

private:
    bool SamePasses(int32_t a, int32_t b) const;
    void AddZoneQuad(const Vector3f& center, const Vector3f& size, float rotation, float primitiveID, int32_t pass,
                     bool swap);
    void AddWrappedCopies(const UpdateZoneInfo& zone, float primitiveID);
    void CreateDoubleBuffer();
    void ReleaseDoubleBuffer();
    void AddDependency(Object* object);
    void AddMaterialDependencies(Material* material);

    PPtr<Material> m_Material;
    uint32_t m_ShaderPass = 0;
    uint32_t m_UpdateMaterialHash = 0;
    int32_t m_InitSource = kInitTextureAndColor;
    PPtr<Material> m_InitMaterial;
    uint32_t m_InitMaterialHash = 0;
    int32_t m_InitializationMode = kModeOnDemand;
    ColorRGBAf m_InitColor = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    PPtr<Texture> m_InitTexture;
    int32_t m_UpdateMode = kModeOnLoad;
    float m_UpdatePeriod = 0.0f;
    float m_AccumulatedTime = 0.0f;
    int32_t m_UpdateZoneSpace = kSpaceNormalized;
    int32_t m_CurrentUpdateZoneSpace = kSpaceNormalized;
    dynamic_array<UpdateBatch> m_Batches;
    dynamic_array<UpdateZoneInfo> m_UpdateZones;
    dynamic_array<Vector4f> m_ZoneCenters;
    dynamic_array<Vector4f> m_ZoneSizesAndRotations;
    dynamic_array<float> m_PrimitiveIDs;
    bool m_ZonesDirty = true;
    uint32_t m_CubemapFaceMask = 0xFFFFFFFFu;
    bool m_DoubleBuffered = false;
    RenderTexture* m_SecondBuffer = nullptr;
    bool m_WrapUpdateZones = false;
    dynamic_array<InstanceID> m_Dependencies;
    dynamic_array<InstanceID> m_Dependents;
};

// [SECTION] CustomRenderTextureManager
class CustomRenderTextureManager
{
public:
    CustomRenderTextureManager();
    ~CustomRenderTextureManager();
    CustomRenderTextureManager(const CustomRenderTextureManager&) = delete;
    CustomRenderTextureManager& operator=(const CustomRenderTextureManager&) = delete;

    // A texture whose update material's shader is unsupported stays unregistered.
    void Register(CustomRenderTexture& texture);
    void Unregister(CustomRenderTexture& texture);
    // Files the texture under its initialisation and update modes.
    void ClassifyTexture(CustomRenderTexture& texture);
    // Once per frame (force: again within a frame): refresh, tick, initialise, update.
    void UpdateAll(bool force);
    // The device remade its resources: blit material and depth state anew, and every
    // texture initialised and updated once more.
    void RebuildResources();
    // In dependency order: each after every custom render texture it reads.
    static void SortByDependencies(dynamic_array<CustomRenderTexture*>& list);

    // [SECTION] State (tests)
    bool IsRegistered(const CustomRenderTexture& texture) const;
    const dynamic_array<CustomRenderTexture*>& GetPendingInitializations() const { return m_InitOnce; }
    const dynamic_array<CustomRenderTexture*>& GetPendingUpdates() const { return m_UpdateOnce; }
    const dynamic_array<CustomRenderTexture*>& GetRealtimeUpdates() const { return m_UpdateRealtime; }
    const dynamic_array<CustomRenderTexture*>& GetRealtimeInitializations() const { return m_InitRealtime; }
    int GetLastUpdateFrame() const { return m_LastFrame; }
    Material* GetBlitMaterial() const;

private:
    void EnsureResources();
    void ReleaseResources();
    void InitializeTextures(const dynamic_array<CustomRenderTexture*>& list);
    void InitializeOne(CustomRenderTexture& texture, int pass);
    void UpdateTextures(dynamic_array<CustomRenderTexture*>& list, bool sort);
    void UpdateOne(CustomRenderTexture& texture, int pass);

    dynamic_array<CustomRenderTexture*> m_All;
    dynamic_array<CustomRenderTexture*> m_InitOnce;
    dynamic_array<CustomRenderTexture*> m_InitRealtime;
    dynamic_array<CustomRenderTexture*> m_UpdateRealtime;
    dynamic_array<CustomRenderTexture*> m_UpdateOnce;
    dynamic_array<CustomRenderTexture*> m_RefreshDependencies;
    PPtr<Material> m_BlitMaterial;
    const DeviceDepthState* m_DepthState = nullptr;
    bool m_RealtimeListChanged = false;
    int m_LastFrame = -1;
};

// Made by the lighting module's start (the render settings' class initialiser), gone at its
// end; null outside.
CustomRenderTextureManager* GetCustomRenderTextureManager();
// The manager and its device-resource hook; a second call does nothing.
void CreateCustomRenderTextureManager();
void DestroyCustomRenderTextureManager();
// Gives the update material the three zone arrays of 16 zeros.
void ResetZoneArrays(Material& material);
