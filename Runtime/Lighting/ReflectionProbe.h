#pragma once
// [SECTION] ReflectionProbe (class 215): a box in the scene and the reflection cube that
// renderers inside it sample. The cube is a baked texture, a custom one, or one the engine
// renders at run time (its camera settings, resolution and refresh policy are here too).
// The probe holds, checks and stores its settings; the reflection probe manager keeps the
// enabled probes, schedules and runs their refreshes.
//
// Stored form (version 2): the Behaviour fields, then "m_Type", "m_Mode", "m_RefreshMode",
// "m_TimeSlicingMode", "m_Resolution", "m_UpdateFrequency", "m_BoxSize", "m_BoxOffset",
// "m_NearClip", "m_FarClip", "m_ShadowDistance", "m_ClearFlags", "m_BackGroundColor",
// "m_CullingMask", "m_IntensityMultiplier", "m_BlendDistance", "m_HDR", "m_BoxProjection",
// "m_RenderDynamicObjects", "m_UseOcclusionCulling", "m_Importance", alignment,
// "m_CustomBakedTexture", "m_BakedTexture". Version 1 kept the intensity linear; a
// converting read turns it to gamma.
//
// Main thread.

#include <stdint.h>

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Objects/BaseObjects/Behaviour.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"

class RenderTexture;
class Texture;
struct ReflectionProbeRenderData;

class ReflectionProbe : public Behaviour
{
    MORVA_OBJECT_CLASS(ReflectionProbe, Behaviour)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 215, kSerializedVersion = 2 };
    enum ProbeType { kTypeCube = 0, kTypePlanar = 1 };
    enum ProbeMode { kModeBaked = 0, kModeRealtime = 1, kModeCustom = 2 };
    enum RefreshMode { kRefreshOnLoad = 0, kRefreshEveryFrame = 1, kRefreshOnRequest = 2 };
    enum TimeSlicingMode { kSliceFacesTogether = 0, kSlicePerFace = 1, kSliceNone = 2 };

    ReflectionProbe(MemLabelIdentifier label, CreationMode mode);

    void Reset() override;
    // The clamps of resolution, frequency, clip planes, intensity, blend distance and
    // importance; the render-texture size limits apply only when a texture is made.
    void CheckConsistency() override;
    // Schedules the first refresh; a realtime HDR probe without HDR render textures turns
    // HDR off.
    void AwakeAfterLoad(int mode) override;
    void CleanupBeforeDestroy() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // [SECTION] Texture and box
    // The texture in use by mode (0 none): custom; realtime: the target, else a finished
    // realtime texture, else the baked one; baked.
    InstanceID GetCurrentTexture() const;
    // The object's world position plus the offset (in world axes).
    Vector3f GetCenter() const;
    Vector3f GetExtents() const;
    AABB GetWorldBounds() const { return AABB(GetCenter(), GetExtents()); }
    Vector4f GetDecodeValues() const;
    // Destroys the realtime texture and forgets the render data; the probe's data slot
    // then takes the texture now current.
    void ReleaseRealtimeTexture();
    // A realtime every-frame probe in the manager's list schedules a full refresh.
    void OnEnabled();

    // [SECTION] Settings
    int GetType() const { return m_Type; }
    void SetType(int type) { m_Type = type; }
    int GetMode() const { return m_Mode; }
    void SetMode(int mode) { m_Mode = mode; }
    int GetRefreshMode() const { return m_RefreshMode; }
    void SetRefreshMode(int mode) { m_RefreshMode = mode; }
    int GetTimeSlicingMode() const { return m_TimeSlicingMode; }
    void SetTimeSlicingMode(int mode) { m_TimeSlicingMode = mode; }
    int GetResolution() const { return m_Resolution; }
    void SetResolution(int resolution) { m_Resolution = resolution; }
    int GetUpdateFrequency() const { return m_UpdateFrequency; }
    void SetUpdateFrequency(int frequency) { m_UpdateFrequency = frequency; }
    const Vector3f& GetBoxSize() const { return m_BoxSize; }
    void SetBoxSize(const Vector3f& size) { m_BoxSize = size; }
    const Vector3f& GetBoxOffset() const { return m_BoxOffset; }
    void SetBoxOffset(const Vector3f& offset) { m_BoxOffset = offset; }
    float GetNearClip() const { return m_NearClip; }
    void SetNearClip(float value) { m_NearClip = value; }
    float GetFarClip() const { return m_FarClip; }
    void SetFarClip(float value) { m_FarClip = value; }
    float GetShadowDistance() const { return m_ShadowDistance; }
    void SetShadowDistance(float value) { m_ShadowDistance = value; }
    uint32_t GetClearFlags() const { return m_ClearFlags; }
    void SetClearFlags(uint32_t flags) { m_ClearFlags = flags; }
    const ColorRGBAf& GetBackgroundColor() const { return m_BackGroundColor; }
    void SetBackgroundColor(const ColorRGBAf& color) { m_BackGroundColor = color; }
    uint32_t GetCullingMask() const { return m_CullingMask; }
    void SetCullingMask(uint32_t mask) { m_CullingMask = mask; }
    float GetIntensityMultiplier() const { return m_IntensityMultiplier; }
    void SetIntensityMultiplier(float value) { m_IntensityMultiplier = value; }
    float GetBlendDistance() const { return m_BlendDistance; }
    void SetBlendDistance(float value) { m_BlendDistance = value; }
    bool GetHDR() const { return m_HDR; }
    void SetHDR(bool hdr) { m_HDR = hdr; }
    bool GetBoxProjection() const { return m_BoxProjection; }
    void SetBoxProjection(bool value) { m_BoxProjection = value; }
    bool GetRenderDynamicObjects() const { return m_RenderDynamicObjects; }
    bool GetUseOcclusionCulling() const { return m_UseOcclusionCulling; }
    void SetUseOcclusionCulling(bool value) { m_UseOcclusionCulling = value; }
    int GetImportance() const { return m_Importance; }
    void SetImportance(int importance) { m_Importance = (int16_t)importance; }
    PPtr<Texture> GetCustomBakedTexture() const { return m_CustomBakedTexture; }
    void SetCustomBakedTexture(PPtr<Texture> texture) { m_CustomBakedTexture = texture; }
    PPtr<Texture> GetBakedTexture() const { return m_BakedTexture; }
    void SetBakedTexture(PPtr<Texture> texture) { m_BakedTexture = texture; }

    // [SECTION] Run-time state the manager keeps
    bool IsRefreshPending() const { return m_RefreshPending; }
    void SetRefreshPending(bool pending) { m_RefreshPending = pending; }
    int GetRenderID() const { return m_RenderID; }
    void SetRenderID(int id) { m_RenderID = id; }
    int GetDataSlot() const { return m_DataSlot; }
    void SetDataSlot(int slot) { m_DataSlot = slot; }
    RenderTexture* GetRealtimeTexture() const;
    void SetRealtimeTexture(RenderTexture* texture);
    bool IsRealtimeTextureValid() const { return m_RealtimeTextureValid; }
    void SetRealtimeTextureValid(bool valid) { m_RealtimeTextureValid = valid; }
    ReflectionProbeRenderData* GetRenderData() const { return m_RenderData; }
    void SetRenderData(ReflectionProbeRenderData* data) { m_RenderData = data; }
    PPtr<RenderTexture> GetTargetTexture() const { return m_TargetTexture; }
    void SetTargetTexture(PPtr<RenderTexture> texture) { m_TargetTexture = texture; }

private:
    int32_t m_Type;
    int32_t m_Mode;
    int32_t m_RefreshMode;
    int32_t m_TimeSlicingMode;
    int32_t m_Resolution;
    int32_t m_UpdateFrequency;
    Vector3f m_BoxSize;
    Vector3f m_BoxOffset;
    float m_NearClip;
    float m_FarClip;
    float m_ShadowDistance;
    uint32_t m_ClearFlags;
    ColorRGBAf m_BackGroundColor;
    uint32_t m_CullingMask;
    float m_IntensityMultiplier;
    float m_BlendDistance;
    bool m_HDR;
    bool m_BoxProjection;
    bool m_RenderDynamicObjects;
    bool m_UseOcclusionCulling;
    int16_t m_Importance;
    PPtr<Texture> m_CustomBakedTexture;
    PPtr<Texture> m_BakedTexture;

    bool m_RefreshPending;
    bool m_RealtimeTextureValid;
    int32_t m_RenderID;
    int32_t m_DataSlot;
    InstanceID m_RealtimeTexture;
    ReflectionProbeRenderData* m_RenderData;
    PPtr<RenderTexture> m_TargetTexture;
};

// No texture: the decode values of encoding 0 in gamma space; otherwise the texture's
// encoding and (in a linear project) its colour space, with the intensity.
Vector4f GetReflectionDecodeValues(const Texture* texture, float intensity);
