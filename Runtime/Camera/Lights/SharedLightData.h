#pragma once
// [SECTION] SharedLightData: the counted copy of a light's settings that culling, shadow
// maps, render loops and the realtime GI read on any thread. The Light component
// (Runtime/Lighting/Light.h) owns one and copies it before each change while anybody else
// holds it; it calls Reset (defaults), CheckConsistency (after load and edits),
// UpdateMatrices (on every transform change) and Precalc (derived values). Readers on
// other threads Retain it for as long as they read and never write it.
//
//   SharedLightData* data = MORVA_NEW(SharedLightData, kMemShadow)(kMemShadow);
//   data->Reset(); data->UpdateMatrices(transform); data->Precalc();
//   ...  data->Release();
//
// The class is a base: the particle system's light records begin with one, copied from a
// template light's record.
//
// Index: [SECTION] Enums, Records, SharedLightData, Free functions.

#include <stdint.h>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Threads/ThreadSharedObject.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"
#include "Runtime/Textures/TextureSamplingData.h"

class RenderEventCommandBuffers;
class Texture;
class Transform;

// [SECTION] Enums
enum LightType
{
    kLightSpot = 0,
    kLightDirectional = 1,
    kLightPoint = 2,
    kLightArea = 3,
    kLightTypeCount
};

enum LightShadows
{
    kShadowNone = 0,
    kShadowHard = 1,
    kShadowSoft = 2,
};

// The baking a light asks for (m_Lightmapping).
enum LightmappingMode
{
    kLightmappingMixed = 1,
    kLightmappingBaked = 2,
    kLightmappingRealtime = 4,
};

// m_RenderMode: the per-object light selection's treatment; not-important lights are never
// the main light either.
enum LightRenderMode
{
    kLightRenderModeAuto = 0,
    kLightRenderModeImportant = 1,
    kLightRenderModeNotImportant = 2,
    kLightRenderModeCount
};

// Bits of m_BakingOutput.lightmappingMask: how the baking treated the light (low half) and
// who handles its indirect light (high half).
enum LightmappingMaskBits : uint32_t
{
    kLightmappingMaskRealtime = 1u << 0,
    kLightmappingMaskBaked = 1u << 1,
    kLightmappingMaskMixed = 1u << 2,
    kLightmappingMaskMixedShadowmask = 1u << 3,  // mixed, fourth mixed mode, casting shadows
    kLightmappingMaskRealtimeGI = 1u << 16,
    kLightmappingMaskBakedGI = 1u << 17,
    kLightmappingMaskAreaLight = kLightmappingMaskBakedGI | kLightmappingMaskBaked,              // 0x20002
    kLightmappingMaskNeverBaked = kLightmappingMaskRealtimeGI | kLightmappingMaskRealtime,       // 0x10001
};

// GetLightBakeMode's answer.
enum LightBakeMode
{
    kLightBakeModeRealtime = 0,
    kLightBakeModeMixed = 1,
    kLightBakeModeBaked = 2,
};

// [SECTION] Records
struct ShadowSettings
{
    int32_t m_Type;              // LightShadows; any non-zero value casts shadows
    int32_t m_Resolution;        // -1: from the quality level
    int32_t m_CustomResolution;  // above 0 overrides the resolution
    float m_Strength;
    float m_Bias;
    float m_NormalBias;
    float m_NearPlane;

    static const char* GetTypeString() { return "ShadowSettings"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Type, "m_Type");
        transfer.Transfer(m_Resolution, "m_Resolution");
        transfer.Transfer(m_CustomResolution, "m_CustomResolution");
        transfer.Transfer(m_Strength, "m_Strength");
        transfer.Transfer(m_Bias, "m_Bias");
        transfer.Transfer(m_NormalBias, "m_NormalBias");
        transfer.Transfer(m_NearPlane, "m_NearPlane");
    }
};

// What the lightmapper left in the light.
struct LightBakingOutput
{
    int32_t probeOcclusionLightIndex;  // -1: none
    int32_t occlusionMaskChannel;      // -1: none
    int32_t lightmappingMask;          // LightmappingMaskBits; 0: never baked

    static const char* GetTypeString() { return "LightBakingOutput"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(probeOcclusionLightIndex, "probeOcclusionLightIndex");
        transfer.Transfer(occlusionMaskChannel, "occlusionMaskChannel");
        transfer.Transfer(lightmappingMask, "lightmappingMask");
    }
};

// The light as per-object and GI lighting read it (the lighting area's
// SetupLightSourceData fills it in Precalc). The vertex-lit pass takes records of exactly
// this form.
struct LightSourceData
{
    Vector4f position;       // (position, 1); directional lights (direction, 0)
    Vector4f spotDirection;  // spot lights (forward, 0), else (1, 0, 0, 0)
    Vector4f color;          // the final colour, in gamma space in a gamma project
    float range;             // area lights: the area range
    float attenuation;       // 25 / range^2; 0 for directional lights
    float spotAngle;         // spot lights' angle, else -1
    int32_t type;            // LightType
};

// [SECTION] SharedLightData
class SharedLightData : public ThreadSharedObject
{
public:
    // Reference count 1, owner 0, baking output (-1, -1, 0), no cookie, shadows and the
    // other settings at their defaults, the source data cleared (directional), six empty
    // light-event lists, identity matrices.
    explicit SharedLightData(MemLabelIdentifier label);
    // Every field copied into a new record of the same label with reference count 1; the
    // command buffer lists are copied by their own copy.
    SharedLightData(const SharedLightData& other);
    SharedLightData& operator=(const SharedLightData&) = delete;
    ~SharedLightData() override;

    // The defaults of every setting but the baking output and the matrices.
    void Reset();
    // Clamps every setting into its range; a cookie of the wrong dimension is removed
    // silently, a spot light's non-square cookie with an error on m_OwnerInstanceID.
    void CheckConsistency();
    // Final colour, spot terms, the source data and the area range from the settings.
    void Precalc();
    // Local-to-world and world-to-local without scale.
    void UpdateMatrices(const Transform& transform);
    void SetMatrices(const Matrix4x4f& localToWorldNoScale, const Matrix4x4f& worldToLocalNoScale);
    // m_CookieData from the resolved cookie (its stored ID), cleared without one.
    void UpdateCookieData();

    RenderEventCommandBuffers& GetCommandBuffers() { return *m_CommandBuffers; }
    const RenderEventCommandBuffers& GetCommandBuffers() const { return *m_CommandBuffers; }

    // Where the light is and looks: the translation and third axis of m_LocalToWorld.
    Vector3f GetPosition() const { return Vector3f(m_LocalToWorld.Get(0, 3), m_LocalToWorld.Get(1, 3), m_LocalToWorld.Get(2, 3)); }
    Vector3f GetForward() const { return Vector3f(m_LocalToWorld.Get(0, 2), m_LocalToWorld.Get(1, 2), m_LocalToWorld.Get(2, 2)); }
    // m_AreaLightRange for area lights, else m_Range.
    float GetEffectiveRange() const { return m_Type == kLightArea ? m_AreaLightRange : m_Range; }

    // [SECTION] Settings (the Light's stored names)
    InstanceID m_OwnerInstanceID;    // named in messages about the light
    ColorRGBAf m_Color;              // gamma-space values as edited
    uint32_t m_CullingMask;
    int32_t m_Type;                  // LightType
    float m_Intensity;
    float m_Range;
    Vector2f m_AreaSize;             // width, height
    float m_SpotAngle;               // full cone, degrees
    float m_CookieSize;
    float m_CotanHalfSpotAngle;      // derived
    float m_InvCosHalfSpotAngle;     // derived
    int32_t m_RenderMode;            // LightRenderMode
    LightBakingOutput m_BakingOutput;
    int32_t m_Lightmapping;          // LightmappingMode
    uint8_t m_HasCookie;             // derived: m_Cookie resolves
    bool m_DrawHalo;
    PPtr<Texture> m_Cookie;
    TextureSamplingData m_CookieData;  // derived
    float m_ColorTemperature;        // kelvin
    bool m_UseColorTemperature;
    ShadowSettings m_Shadows;
    LightSourceData m_LightSourceData;  // derived
    ColorRGBAf m_FinalColor;         // derived: linear colour times intensity
    float m_AreaLightRange;          // derived
    Matrix4x4f m_LocalToWorld;       // without scale
    Matrix4x4f m_WorldToLocal;
    float m_BounceIntensity;

private:
    RenderEventCommandBuffers* m_CommandBuffers;  // one list per light event
};

// [SECTION] Free functions
// 0x20002 for area lights; else the stored mask, 0x10001 when never baked.
uint32_t GetLightmappingMask(const SharedLightData& light);
// LightBakeMode: baked for area lights; else realtime (bit 0), baked (bit 1), mixed
// (bit 2), realtime without any of them.
int GetLightBakeMode(const SharedLightData& light);
// The range an area light reaches: where its intensity falls to 0.005; 0 when it never is
// that bright.
float ComputeAreaLightRange(float intensity, const Vector2f& areaSize);
// intensity x (0.3 r + 0.59 g + 0.11 b) of m_Color.
float GetLightLuminance(const SharedLightData& light);
