/*
 * Runs the light component. Its settings live in a reference-counted SharedLightData block that
 * may have other holders, so code that edits them first calls UnshareLightData to get a block of
 * its own. ApplySettings then recomputes the derived values and brings the light's halo and flare
 * up to date. A registered light is linked through its list node into the one LightManager, which
 * answers queries over that list and picks the main directional light through SelectMainLight.
 * InitializeLightManager has to run before GetLightManager is used.
 */
#include "Runtime/Lighting/Light.h"

#include <math.h>

#include "Runtime/Camera/Halos.h"
#include "Runtime/Camera/LensFlares.h"
#include "Runtime/Core/Managers/ColorSpace.h"
#include "Runtime/Core/Math/BitField.h"
#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Objects/GenericPropertyBinding.h"
#include "Runtime/Core/Startup/IAnimation.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/Lighting/LightCulling.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Objects/BaseObjects/EngineMessages.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/BaseObjects/MessageHandler.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Renderers/RenderingCommandBuffer.h"
#include "Runtime/Textures/Texture.h"

MORVA_ATTACH_CLASS_WITH_HOOKS(Light, 108, &Light::InitializeClass, nullptr, &Light::CleanupClass);

namespace
{
    // Null before InitializeLightManager and again after CleanupLightManager.
    constinit LightManager* s_LightManager = nullptr;
    constinit GenericPropertyBinding* s_LightAnimationBinding = nullptr;

    // A flare's layers are the light's own; these are the ones it ignores.
    constexpr uint32_t kLightFlareIgnoredLayers = 6;

    ColorRGBAf SourceColorInGamma(const SharedLightData& data)
    {
        // Halo and flare colours are handed over in gamma space, so a linear project converts red,
        // green and blue back; alpha passes through unchanged.
        const Vector4f& c = data.m_LightSourceData.color;
        ColorRGBAf color(c.x, c.y, c.z, c.w);
        if (GetActiveColorSpace() == 1)
        {
            color.r = LinearToGamma(color.r);
            color.g = LinearToGamma(color.g);
            color.b = LinearToGamma(color.b);
        }
        return color;
    }

    bool IsOnActiveGameObject(const Light& light)
    {
        const GameObject* go = light.GetGameObjectPtr();
        return go != nullptr && go->IsActiveInHierarchy();
    }
}

// [SECTION] Light
Light::Light(MemLabelIdentifier label, CreationMode mode)
    : Behaviour(label, mode), m_SharedLightData(MORVA_NEW(SharedLightData, label)(label)), m_LightListNode(this)
{
}

Light::~Light()
{
    // Null when CleanupBeforeDestroy has already given up the reference, so it is not released
    // twice.
    if (m_SharedLightData != nullptr)
        m_SharedLightData->Release();
}

void Light::InitializeClass()
{
    GetMessageHandler().RegisterMessageCallback(*::TypeOf<Light>(), EngineMessages::OnTransformChanged,
                                                &Light::OnTransformChangedMessage, ::TypeOf<int>());
    // The former field names are registered with every engine class's (BuiltinRenamedFields).
    if (IAnimation* animation = GetIAnimation())
    {
        // Made once and kept, so a repeated call registers the same binding again. Without an
        // animation module no binding is made.
        if (s_LightAnimationBinding == nullptr)
            s_LightAnimationBinding = CreateAnimationBinding();
        animation->RegisterBinding(*::TypeOf<Light>(), kAnimationBindingIndex, *s_LightAnimationBinding);
    }
}

void Light::CleanupClass()
{
    if (s_LightAnimationBinding != nullptr)
        MORVA_DELETE(s_LightAnimationBinding, kMemAnimation);
    // Cleared so that a later InitializeClass makes a new binding instead of registering a deleted
    // one.
    s_LightAnimationBinding = nullptr;
}

GenericPropertyBinding* Light::GetAnimationBinding()
{
    return s_LightAnimationBinding;
}

void Light::OnTransformChangedMessage(Object* receiver, int, MessageData&)
{
    Light& light = *static_cast<Light*>(receiver);
    // A light outside the manager can ignore the move, because AddToManager reads the transform
    // afresh when the light comes in.
    if (!light.IsAddedToManager() || light.m_SharedLightData == nullptr)
        return;
    light.UnshareLightData();
    if (const Transform* transform = light.GetGameObjectPtr()->QueryComponent<Transform>())
        light.m_SharedLightData->UpdateMatrices(*transform);
    // Comes after the matrices, since the halo and flare are placed from the position and
    // direction in the shared data.
    light.ApplySettings();
}

// [SECTION] Transfers
template<class TransferFunction>
void Light::Transfer(TransferFunction& transfer)
{
    // Reading overwrites the settings in place, and so does a remap that writes references back;
    // other holders of the block must not see either. Plain writing leaves the block shared.
    if constexpr (TransferFunction::IsReading())
        UnshareLightData();
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        if (transfer.IsWritingBack())
            UnshareLightData();
    Super::Transfer(transfer);
    transfer.SetVersion(8);
    // Bound only after the unsharing above, which may replace the block and would leave an earlier
    // reference pointing at the old one.
    SharedLightData& d = *m_SharedLightData;
    transfer.Transfer(d.m_Type, "m_Type");
    transfer.Transfer(d.m_Color, "m_Color");
    transfer.Transfer(d.m_Intensity, "m_Intensity");
    transfer.Transfer(d.m_Range, "m_Range");
    transfer.Transfer(d.m_SpotAngle, "m_SpotAngle");
    // The spot angle must already be read at this point: data of version 2 or older with an angle
    // of 30 gets a cookie size of 60.
    if constexpr (TransferFunction::IsConvertingRead())
    {
        // Version 2 had no cookie size: the cookie spread like the cone.
        if (transfer.IsStoredVersionAtMost(2))
            d.m_CookieSize = 2.0f * d.m_SpotAngle;
        else
            transfer.Transfer(d.m_CookieSize, "m_CookieSize");
    }
    else
        transfer.Transfer(d.m_CookieSize, "m_CookieSize");
    transfer.Transfer(d.m_Shadows, "m_Shadows");
    transfer.Transfer(d.m_Cookie, "m_Cookie");
    transfer.Transfer(d.m_DrawHalo, "m_DrawHalo");
    transfer.Align();
    transfer.Transfer(d.m_BakingOutput, "m_BakingOutput");
    if constexpr (TransferFunction::IsConvertingRead())
    {
        // Versions up to 6 stored a single flag. If it is set, the mask gets both baked bits,
        // otherwise 0; the index and the channel become -1, the value the forward lights take as
        // no probe occlusion.
        if (transfer.IsStoredVersionAtMost(6))
        {
            bool lightmapped = d.m_BakingOutput.lightmappingMask != 0;
            transfer.Transfer(lightmapped, "m_ActuallyLightmapped");
            d.m_BakingOutput.probeOcclusionLightIndex = -1;
            d.m_BakingOutput.occlusionMaskChannel = -1;
            d.m_BakingOutput.lightmappingMask =
                lightmapped ? (int32_t)(kLightmappingMaskBakedGI | kLightmappingMaskBaked) : 0;
        }
    }
    transfer.Transfer(m_Flare, "m_Flare");
    transfer.Transfer(d.m_RenderMode, "m_RenderMode");
    // The mask travels through a BitField, so the result has to be copied back afterwards; when
    // writing, this puts back the same bits.
    BitField cullingMask(d.m_CullingMask);
    transfer.Transfer(cullingMask, "m_CullingMask");
    d.m_CullingMask = cullingMask.m_Bits;
    transfer.Transfer(d.m_Lightmapping, "m_Lightmapping");
    transfer.Transfer(d.m_AreaSize, "m_AreaSize", kTransferUsingFlowMappingStyle);
    transfer.Transfer(d.m_BounceIntensity, "m_BounceIntensity");
    transfer.Transfer(d.m_ColorTemperature, "m_ColorTemperature");
    transfer.Transfer(d.m_UseColorTemperature, "m_UseColorTemperature");
    transfer.Align();
    // These steps work on values read above and so come last. An intensity of 1 from version 5
    // becomes 2, and a linear project then also passes it through LinearToGamma.
    if constexpr (TransferFunction::IsConvertingRead())
    {
        if (transfer.IsStoredVersionAtMost(5))
        {
            // Intensities were half as strong; a linear project keeps its old look.
            d.m_Intensity *= 2.0f;
            if (GetActiveColorSpace() == 1)
                d.m_Intensity = LinearToGamma(d.m_Intensity);
        }
        // The temperature is switched off, so an older light goes on using its plain colour.
        if (transfer.IsStoredVersionAtMost(7))
        {
            d.m_ColorTemperature = 6570.0f;
            d.m_UseColorTemperature = false;
        }
    }
}

MORVA_IMPLEMENT_TRANSFERS(Light)

// [SECTION] Object and component overrides
void Light::CleanupBeforeDestroy()
{
    Super::CleanupBeforeDestroy();
    if (m_SharedLightData == nullptr)
        return;
    // The block is not unshared first, so the command buffers also disappear for anyone who still
    // holds it.
    m_SharedLightData->GetCommandBuffers().RemoveAllCommandBuffers();
    m_SharedLightData->Release();
    // The other methods test for null, and the destructor then has nothing left to release.
    m_SharedLightData = nullptr;
}

void Light::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    if (m_SharedLightData == nullptr)
        return;
    UnshareLightData();
    // Written after the unsharing, so the instance ID lands in this light's own block and not in
    // one that another holder reads.
    m_SharedLightData->m_OwnerInstanceID = GetInstanceID();
    // A disabled or inactive light skips this; its matrices are brought up to date by
    // AddToManager.
    if ((mode & 1) == 0 && GetEnabled() && IsOnActiveGameObject(*this))
        if (const Transform* transform = GetGameObjectPtr()->QueryComponent<Transform>())
            m_SharedLightData->UpdateMatrices(*transform);
    ApplySettings();
    m_SharedLightData->UpdateCookieData();
}

void Light::CheckConsistency()
{
    if (m_SharedLightData == nullptr)
        return;
    UnshareLightData();
    m_SharedLightData->CheckConsistency();
}

void Light::Reset()
{
    if (m_SharedLightData == nullptr)
        return;
    // The flare reference is not part of the block and stays as it is. Halo and flare are not
    // refreshed here; they follow at the next ApplySettings.
    UnshareLightData();
    m_SharedLightData->Reset();
}

void Light::AddToManager()
{
    if (m_SharedLightData == nullptr)
        return;
    UnshareLightData();
    // The matrices are refreshed before the light enters the list, so the manager never gets a
    // light with an old position from here. Moves made while it was unregistered were not
    // followed.
    if (const Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObjectPtr()->QueryComponent<Transform>() : nullptr)
        m_SharedLightData->UpdateMatrices(*transform);
    if (LightManager* manager = GetLightManagerPtr())
        manager->AddLight(*this);
    UpdateHalo();
    UpdateFlare();
}

void Light::RemoveFromManager()
{
    // The node unlinks itself without going through the manager. The handles below are cleared
    // even if their managers are already gone; 0 stands for no halo and -1 for no flare.
    m_LightListNode.RemoveFromList();
    if (m_HaloHandle != 0)
    {
        if (HaloManager* halos = GetHaloManagerPtr())
            halos->DeleteHalo(m_HaloHandle);
        m_HaloHandle = 0;
    }
    if (m_FlareHandle != -1)
    {
        if (FlareManager* flares = FlareManager::GetIfExists())
            flares->DeleteFlare(m_FlareHandle);
        m_FlareHandle = -1;
    }
}

// [SECTION] Settings
void Light::UnshareLightData()
{
    // A count of 1 means this light is the sole owner and may edit in place. With a count of 2 the
    // light gets a copy, the old block drops to 1 and its other holder keeps the former values.
    // Pointers to the block taken before this call may therefore be out of date after it.
    if (m_SharedLightData == nullptr || m_SharedLightData->GetReferenceCount() == 1)
        return;
    SharedLightData* copy = MORVA_NEW(SharedLightData, GetMemoryLabel())(*m_SharedLightData);
    m_SharedLightData->Release();
    m_SharedLightData = copy;
}

SharedLightData& Light::EditLightData()
{
    // The light must still have its block, as null is not checked here. The caller should finish
    // with ApplySettings, or the derived values, halo and flare stay as they were.
    UnshareLightData();
    return *m_SharedLightData;
}

void Light::ApplySettings()
{
    if (m_SharedLightData == nullptr)
        return;
    UnshareLightData();
    // The flag and Precalc come before the halo and flare updates, which read the finished block.
    m_SharedLightData->m_HasCookie = m_SharedLightData->m_Cookie.Get() != nullptr ? 1 : 0;
    m_SharedLightData->Precalc();
    UpdateHalo();
    UpdateFlare();
}

void Light::SetColor(const ColorRGBAf& color)
{
    UnshareLightData();
    m_SharedLightData->m_Color = color;
    ApplySettings();
}

Flare* Light::GetFlare() const
{
    return m_Flare.Get();
}

void Light::SetFlare(Flare* flare)
{
    // The flare reference belongs to the component, so nothing is unshared. Passing null makes
    // UpdateFlare delete the current flare.
    m_Flare = flare;
    UpdateFlare();
}

void Light::UpdateHalo()
{
    const SharedLightData* data = m_SharedLightData;
    HaloManager* halos = GetHaloManagerPtr();
    // One call creates, updates or deletes the halo, depending on the current state, so it can be
    // repeated after any change. As soon as one condition fails, control falls through to the
    // deletion at the end.
    if (data != nullptr && data->m_DrawHalo && IsOnActiveGameObject(*this) && GetEnabled() && halos != nullptr)
    {
        const RenderSettings* settings = GetRenderSettingsPtr();
        const float strength = settings != nullptr ? settings->GetHaloStrength() : 0.5f;
        if (m_HaloHandle == 0)
        {
            m_HaloHandle = halos->AddHalo();
            // No halo was available; the handle stays 0 and the next update tries again.
            if (m_HaloHandle == 0)
                return;
        }
        ColorRGBAf color = SourceColorInGamma(*data);
        const float scale = LinearToGamma(strength);
        color = ColorRGBAf(color.r * scale, color.g * scale, color.b * scale, color.a * scale);
        // Strength scales the size directly: range 10 at strength 0.5 gives 5. An area light uses
        // its longer side, so 2 by 6 gives 3.
        const float size = (data->m_Type == kLightArea ? fmaxf(data->m_AreaSize.x, data->m_AreaSize.y) : data->m_Range) *
                           strength;
        const uint32_t layers = 1u << (GetGameObjectPtr()->GetLayer() & 31u);
        halos->UpdateHalo(m_HaloHandle, data->GetPosition(), ColorRGBA32::FromFloatColor(color), layers, size);
        return;
    }
    if (m_HaloHandle != 0)
    {
        if (halos != nullptr)
            halos->DeleteHalo(m_HaloHandle);
        m_HaloHandle = 0;
    }
}

void Light::UpdateFlare()
{
    const SharedLightData* data = m_SharedLightData;
    Flare* flare = m_Flare.Get();
    if (data != nullptr && flare != nullptr && IsOnActiveGameObject(*this) && GetEnabled())
    {
        FlareManager& flares = FlareManager::Get();
        const bool directional = data->m_Type == kLightDirectional;
        // For a directional light this is a direction, not a point; the flag passed along tells
        // the manager which one it gets.
        const Vector3f where = directional ? data->GetForward() : data->GetPosition();
        // The handle is kept between updates, so a change moves the existing flare instead of
        // adding a second one.
        if (m_FlareHandle == -1)
            m_FlareHandle = flares.AddFlare();
        const RenderSettings* settings = GetRenderSettingsPtr();
        const float brightness = settings != nullptr ? settings->GetFlareStrength() : 1.0f;
        const float fadeSpeed = settings != nullptr ? settings->GetFlareFadeSpeed() : 3.0f;
        // The manager keeps no layer of its own: the flare ignores the fixed layers.
        flares.UpdateFlare(m_FlareHandle, flare, where, directional, SourceColorInGamma(*data), kLightFlareIgnoredLayers,
                           brightness, fadeSpeed);
        return;
    }
    if (m_FlareHandle != -1)
    {
        if (FlareManager* flares = FlareManager::GetIfExists())
            flares->DeleteFlare(m_FlareHandle);
        m_FlareHandle = -1;
    }
}

// [SECTION] LightManager
LightManager& GetLightManager()
{
    // Not checked for null; code that may run outside the manager's lifetime uses
    // GetLightManagerPtr.
    return *s_LightManager;
}

LightManager* GetLightManagerPtr()
{
    return s_LightManager;
}

void InitializeLightManager()
{
    // A second call keeps the existing manager and the lights registered with it.
    if (s_LightManager == nullptr)
        s_LightManager = MORVA_NEW(LightManager, kMemRenderer)();
}

void CleanupLightManager()
{
    if (s_LightManager != nullptr)
        MORVA_DELETE(s_LightManager, kMemRenderer);
    s_LightManager = nullptr;
}

int LightManager::GetLightCount() const
{
    // Counted by walking the list, so the cost grows with the number of lights.
    int count = 0;
    for (const Light::LightListNode* node = m_Lights.front(); node != nullptr; node = m_Lights.next(*node))
        ++count;
    return count;
}

void LightManager::GetLights(int type, int layer, dynamic_array<Light*>& out) const
{
    out.clear();
    // The layer wraps at 32, so 33 tests the same bit as 1. A light is returned only if its type
    // matches exactly and its mask includes that bit.
    const uint32_t layerBit = 1u << (layer & 31);
    for (const Light::LightListNode* node = m_Lights.front(); node != nullptr; node = m_Lights.next(*node))
    {
        Light* light = node->GetData();
        const SharedLightData* data = light->GetLightData();
        if (data != nullptr && data->m_Type == type && (data->m_CullingMask & layerBit) != 0)
            out.push_back(light);
    }
}

Light* LightManager::FindMainDirectionalLight(bool onlyVisible) const
{
    dynamic_array<Light*> candidates(kMemTempAlloc);
    // A starting capacity, not a limit.
    candidates.reserve(8);
    for (const Light::LightListNode* node = m_Lights.front(); node != nullptr; node = m_Lights.next(*node))
    {
        Light* light = node->GetData();
        const SharedLightData* data = light->GetLightData();
        if (data == nullptr || data->m_Type != kLightDirectional)
            continue;
        // The mask has all bits set, so that no particular layer is asked for.
        if (onlyVisible && !IsLightValidForCulling(*data, 0xFFFFFFFFu))
            continue;
        candidates.push_back(light);
    }
    // The index refers to candidates, not to the manager's list, and is -1 when there is no
    // suitable light.
    const int index = SelectMainLight(candidates.data(), (int)candidates.size());
    return index >= 0 ? candidates[(size_t)index] : nullptr;
}

// [SECTION] Main light
int SelectMainLight(Light* const* lights, int count)
{
    int best = -1;
    // Starts below zero so that a light with luminance 0 can still be chosen when nothing brighter
    // exists.
    float bestWeight = -1.0f;
    for (int i = 0; i < count; ++i)
    {
        const SharedLightData* data = lights[i]->GetLightData();
        if (data == nullptr || data->m_RenderMode == kLightRenderModeNotImportant)
            continue;
        float weight = GetLightLuminance(*data);
        // Shadows outweigh brightness up to a factor of 16: a shadowed light of luminance 1 beats
        // a shadowless one of 10, but not one of 20.
        if (data->m_Shadows.m_Type != kShadowNone)
            weight *= 16.0f;
        // The strict comparison lets the earlier light win a tie, so the result then depends on
        // the order of the array.
        if (weight > bestWeight)
        {
            bestWeight = weight;
            best = i;
        }
    }
    return best;
}
