/*
 * Keeps a reflection probe's settings, picks the texture it currently shows and asks the probe
 * manager to refresh it. Awake and enabling only schedule requests; the resulting texture comes
 * back through SetRealtimeTexture and counts once m_RealtimeTextureValid is set. GetCurrentTexture
 * chooses between custom, target, realtime and baked textures, and the decode values follow that
 * choice. ReleaseRealtimeTexture undoes the realtime state and is shared by awake outside play,
 * removal from the manager and destruction.
 */
#include "Runtime/Lighting/ReflectionProbe.h"

#include <math.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/ColorSpace.h"
#include "Runtime/Core/Math/BitField.h"
#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Lighting/ReflectionProbeManager.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Textures/Image/TextureDataUtilities.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/Texture.h"

MORVA_ATTACH_CLASS(ReflectionProbe, 215);

namespace
{
    constexpr float kMinNearClip = 0.01f;
    // The far plane stays at least this far behind the near one.
    constexpr float kMinClipSpan = 0.00001f;
    constexpr int kMinResolution = 2;
    const ColorRGBAf kDefaultBackground(49.0f / 255.0f, 77.0f / 255.0f, 121.0f / 255.0f, 0.0f);

    // Without a manager the request is dropped, not kept for later.
    void ScheduleFullRefresh(ReflectionProbe& probe)
    {
        if (ReflectionProbeManager* manager = GetReflectionProbeManagerPtr())
            manager->ScheduleRefresh(ReflectionProbeRequest::kRenderAllBounces, probe, kAllProbeFaces);
    }
}

Vector4f GetReflectionDecodeValues(const Texture* texture, float intensity)
{
    // With no texture the intensity plays no part in the result.
    if (texture == nullptr)
        return GetTextureDecodeValues(0, 0);
    const int active = GetActiveColorSpace();
    // The texture's own colour space counts only while the active one is 1; otherwise 0 is passed
    // in its place.
    return GetTextureDecodeValuesWithIntensity(texture->GetUsageMode(), active == 1 ? texture->GetStoredColorSpace() : 0,
                                               active != 0, intensity);
}

// [SECTION] ReflectionProbe
ReflectionProbe::ReflectionProbe(MemLabelIdentifier label, CreationMode mode)
    : Behaviour(label, mode), m_RefreshPending(false), m_RealtimeTextureValid(false), m_RenderID(-1), m_DataSlot(-1),
      m_RealtimeTexture(0), m_RenderData(nullptr)
{
    // The initialiser list covers only run-time state; the stored settings get their first values
    // here.
    Reset();
}

// Puts back the settings and the render id. The realtime texture, its valid flag, the data slot
// and any render data in use stay as they are, so this does not replace ReleaseRealtimeTexture.
void ReflectionProbe::Reset()
{
    Super::Reset();
    m_Type = kTypeCube;
    m_Mode = kModeBaked;
    m_RefreshMode = kRefreshOnLoad;
    m_TimeSlicingMode = kSliceFacesTogether;
    m_Resolution = 128;
    m_UpdateFrequency = 0;
    m_BoxSize = Vector3f(10, 10, 10);
    m_BoxOffset = Vector3f(0, 0, 0);
    m_NearClip = 0.3f;
    m_FarClip = 1000.0f;
    m_ShadowDistance = 100.0f;
    m_ClearFlags = 1;
    m_BackGroundColor = kDefaultBackground;
    m_CullingMask = 0xFFFFFFFFu;
    m_IntensityMultiplier = 1.0f;
    m_BlendDistance = 1.0f;
    m_HDR = true;
    m_BoxProjection = false;
    m_RenderDynamicObjects = false;
    m_UseOcclusionCulling = true;
    m_Importance = 1;
    m_CustomBakedTexture = PPtr<Texture>();
    m_BakedTexture = PPtr<Texture>();
    m_RenderID = -1;
}

template<class TransferFunction>
void ReflectionProbe::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kSerializedVersion);
    transfer.Transfer(m_Type, "m_Type");
    transfer.Transfer(m_Mode, "m_Mode");
    transfer.Transfer(m_RefreshMode, "m_RefreshMode");
    transfer.Transfer(m_TimeSlicingMode, "m_TimeSlicingMode");
    transfer.Transfer(m_Resolution, "m_Resolution");
    transfer.Transfer(m_UpdateFrequency, "m_UpdateFrequency");
    transfer.Transfer(m_BoxSize, "m_BoxSize");
    transfer.Transfer(m_BoxOffset, "m_BoxOffset");
    transfer.Transfer(m_NearClip, "m_NearClip");
    transfer.Transfer(m_FarClip, "m_FarClip");
    transfer.Transfer(m_ShadowDistance, "m_ShadowDistance");
    transfer.Transfer(m_ClearFlags, "m_ClearFlags");
    transfer.Transfer(m_BackGroundColor, "m_BackGroundColor");
    // Goes through a local BitField; the copy back afterwards is what stores a loaded mask.
    BitField cullingMask(m_CullingMask);
    transfer.Transfer(cullingMask, "m_CullingMask");
    m_CullingMask = cullingMask.m_Bits;
    transfer.Transfer(m_IntensityMultiplier, "m_IntensityMultiplier");
    transfer.Transfer(m_BlendDistance, "m_BlendDistance");
    transfer.Transfer(m_HDR, "m_HDR");
    transfer.Transfer(m_BoxProjection, "m_BoxProjection");
    transfer.Transfer(m_RenderDynamicObjects, "m_RenderDynamicObjects");
    transfer.Transfer(m_UseOcclusionCulling, "m_UseOcclusionCulling");
    transfer.Transfer(m_Importance, "m_Importance");
    // The flags and the 16-bit importance can end at an uneven offset, so the stream is aligned
    // before the texture references.
    transfer.Align();
    transfer.Transfer(m_CustomBakedTexture, "m_CustomBakedTexture");
    transfer.Transfer(m_BakedTexture, "m_BakedTexture");
    // Compiled only for transfers that can convert older data. It runs after the field has been
    // read, since it changes the loaded value in place; a multiplier of 1 stays 1.
    if constexpr (TransferFunction::IsConvertingRead())
    {
        // Version 1 kept the multiplier linear.
        if (transfer.IsStoredVersionAtMost(1))
            m_IntensityMultiplier = LinearToGamma(m_IntensityMultiplier);
    }
}

MORVA_IMPLEMENT_TRANSFERS(ReflectionProbe)

void ReflectionProbe::CheckConsistency()
{
    Super::CheckConsistency();
    m_Resolution = m_Resolution < kMinResolution ? kMinResolution : m_Resolution;
    m_UpdateFrequency = m_UpdateFrequency < 0 ? 0 : m_UpdateFrequency;
    // Written so that NaN fails the comparison and takes the minimum; the shadow distance below
    // works the same way and falls to 0.
    m_NearClip = m_NearClip > kMinNearClip ? m_NearClip : kMinNearClip;
    m_ShadowDistance = m_ShadowDistance > 0.0f ? m_ShadowDistance : 0.0f;
    // Near is already final here, as far is derived from it: near 0 and far 0 become 0.01 and
    // 0.01001. The negated test also replaces a NaN far plane.
    if (!(m_NearClip + kMinClipSpan < m_FarClip))
        m_FarClip = m_NearClip + kMinClipSpan;
    m_IntensityMultiplier = m_IntensityMultiplier < 0.0f ? 0.0f : m_IntensityMultiplier;
    m_BlendDistance = m_BlendDistance < 0.0f ? 0.0f : m_BlendDistance;
    m_Importance = m_Importance < 0 ? (int16_t)0 : m_Importance;
}

void ReflectionProbe::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    if (IsWorldPlaying())
    {
        // In play, only realtime probes that refresh on load ask here; those refreshing every
        // frame ask in OnEnabled. Outside play, every awake drops the realtime texture and asks
        // again, whatever the mode.
        if (m_Mode == kModeRealtime && m_RefreshMode == kRefreshOnLoad)
            ScheduleFullRefresh(*this);
    }
    else
    {
        ReleaseRealtimeTexture();
        ScheduleFullRefresh(*this);
    }
    if (m_Mode == kModeRealtime && m_HDR)
    {
        const GfxDevice* device = GetUncheckedGraphicsDevice();
        // With no device the format is -1, which counts as unsupported and turns HDR off.
        const int format = device != nullptr ? device->GetDefaultHDRRenderTextureFormat() : -1;
        // The range test must come before the lookup, because -1 would index outside the table.
        const bool supported = format >= 0 && format < kGraphicsCapsRenderTextureFormatCount &&
                               GetGraphicsCaps().supportsRenderTextureFormat[format];
        if (!supported)
        {
            WarningStringObject("HDR Render Texture not supported, disabling HDR on reflection probe.", GetInstanceID());
            // The setting itself is changed, so a later awake skips this check and the warning.
            m_HDR = false;
        }
    }
}

void ReflectionProbe::CleanupBeforeDestroy()
{
    Super::CleanupBeforeDestroy();
    ReleaseRealtimeTexture();
}

void ReflectionProbe::AddToManager()
{
    // Adding comes first, so the manager knows the probe by the time OnEnabled asks for a refresh.
    if (ReflectionProbeManager* manager = GetReflectionProbeManagerPtr())
        manager->AddProbe(*this);
    OnEnabled();
}

void ReflectionProbe::RemoveFromManager()
{
    if (ReflectionProbeManager* manager = GetReflectionProbeManagerPtr())
        manager->RemoveProbe(GetInstanceID());
    ReleaseRealtimeTexture();
}

void ReflectionProbe::OnEnabled()
{
    if (m_Mode == kModeRealtime && m_RefreshMode == kRefreshEveryFrame)
        ScheduleFullRefresh(*this);
}

// [SECTION] Texture and box
InstanceID ReflectionProbe::GetCurrentTexture() const
{
    switch (m_Mode)
    {
        case kModeCustom: return m_CustomBakedTexture.GetInstanceID();
        case kModeRealtime:
            if (RenderTexture* target = m_TargetTexture)
                return target->GetInstanceID();
            // The id is resolved as well as the flag tested, because the texture may have been
            // destroyed while its id is still held here.
            if (m_RealtimeTextureValid && GetRealtimeTexture() != nullptr)
                return m_RealtimeTexture;
            return m_BakedTexture.GetInstanceID();
        case kModeBaked: return m_BakedTexture.GetInstanceID();
        // CheckConsistency does not limit m_Mode, so a stored value outside the three modes ends
        // here and yields id 0.
        default: ErrorStringObject(Format("Unknown probe mode: %d", m_Mode).c_str(), GetInstanceID()); return 0;
    }
}

Vector3f ReflectionProbe::GetCenter() const
{
    const GameObject* go = GetGameObjectPtr();
    const Transform* transform = go != nullptr ? go->QueryComponent<Transform>() : nullptr;
    const Vector3f position = transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0);
    // The offset is added along the world axes, without the object's rotation or scale: position
    // (1, 2, 3) with offset (0, 1, 0) gives (1, 3, 3). Without a transform the offset alone is the
    // centre.
    return position + m_BoxOffset;
}

Vector3f ReflectionProbe::GetExtents() const
{
    // Half sizes, made positive: a box of (10, -4, 6) gives (5, 2, 3).
    return Vector3f(fabsf(m_BoxSize.x * 0.5f), fabsf(m_BoxSize.y * 0.5f), fabsf(m_BoxSize.z * 0.5f));
}

Vector4f ReflectionProbe::GetDecodeValues() const
{
    const Object* object = Object::IDToPointer(GetCurrentTexture());
    // The type is checked before the cast; an object that is not a texture is treated like no
    // texture.
    const Texture* texture = object != nullptr && object->Is<Texture>() ? static_cast<const Texture*>(object) : nullptr;
    return GetReflectionDecodeValues(texture, m_IntensityMultiplier);
}

RenderTexture* ReflectionProbe::GetRealtimeTexture() const
{
    // Holding an id instead of a pointer means a destroyed texture resolves to null. The cast fits
    // because SetRealtimeTexture takes the id from a RenderTexture.
    return static_cast<RenderTexture*>(Object::IDToPointer(m_RealtimeTexture));
}

// Only swaps the id: the previous texture is not deleted and the valid flag is not changed.
void ReflectionProbe::SetRealtimeTexture(RenderTexture* texture)
{
    m_RealtimeTexture = texture != nullptr ? texture->GetInstanceID() : 0;
}

void ReflectionProbe::ReleaseRealtimeTexture()
{
    if (RenderTexture* texture = GetRealtimeTexture())
        DeleteObjectInternal(texture);
    // Id and flag are cleared before GetCurrentTexture is asked below, so a realtime probe then
    // answers with its target or baked texture, not the one just deleted.
    m_RealtimeTexture = 0;
    m_RealtimeTextureValid = false;
    // An update in flight loses its render data: back to the pool, never lost.
    if (m_RenderData != nullptr)
        m_RenderData->free = true;
    m_RenderData = nullptr;
    ReflectionProbeManager* manager = GetReflectionProbeManagerPtr();
    // A slot of -1 means the probe holds none, so there is nothing to repoint. Otherwise the slot
    // would keep referring to the deleted texture; null is passed when no replacement resolves to
    // a texture.
    if (manager != nullptr && m_DataSlot != -1)
    {
        Object* current = Object::IDToPointer(GetCurrentTexture());
        manager->UpdateProbeTextureSlot(*this, current != nullptr && current->Is<Texture>() ? static_cast<Texture*>(current)
                                                                                              : nullptr);
    }
}
