#pragma once
// [SECTION] SharedLightData: the counted copy of a light's settings that culling, shadow
// maps and render loops read on any thread. The Light component owns one, fills it from its
// stored fields and calls Reset (defaults), CheckConsistency (after load and edits),
// SetTransform (on every transform change) and Precalc (derived values). Readers on other
// threads Retain it for as long as they read.
//
//   SharedLightData* data = MORVA_NEW(SharedLightData, kMemShadow)(kMemShadow);
//   data->Reset(); data->SetTransform(transform); data->Precalc();
//   ...  data->Release();
//
// First cut: the fields culling and shadows use; the per-type values the lighting code
// derives come with the Light component.

#include <stdint.h>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Threads/ThreadSharedObject.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"

class RenderEventCommandBuffers;
class Texture;
class Transform;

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

// The light's stored lightmapping mode.
enum LightmappingMode
{
    kLightmappingMixed = 1,
    kLightmappingBaked = 2,
    kLightmappingRealtime = 4,
};

// Bake-type bits of the low half of GetLightBakeTypeMask.
enum LightBakeTypeBits
{
    kLightBakeRealtime = 1 << 0,
    kLightBakeShadowsFromStatic = (1 << 1) | (1 << 2),
};

struct LightShadowSettings
{
    int32_t m_Type;              // LightShadows
    int32_t m_Resolution;        // -1: from the quality level
    int32_t m_CustomResolution;  // above 0 overrides the resolution
    float m_Strength;
    float m_Bias;
    float m_NormalBias;
    float m_NearPlane;
};

class SharedLightData : public ThreadSharedObject
{
public:
    // Construction values: white, point, intensity 1, identity matrices, no baking output,
    // six empty light-event lists (not yet the full defaults: Reset gives those).
    explicit SharedLightData(MemLabelIdentifier label);
    ~SharedLightData() override;

    void Reset();
    // Clamps every setting into its range; a spot light's non-square cookie is removed with
    // an error on instanceID, a cookie of the wrong dimension silently.
    void CheckConsistency(int32_t instanceID);
    // Final colour, spot terms and area range from the settings.
    void Precalc();
    // Local-to-world and world-to-local without scale.
    void SetTransform(const Transform& transform);
    void SetTransformMatrices(const Matrix4x4f& localToWorldNoScale, const Matrix4x4f& worldToLocalNoScale);
    // The cookie's texture ID, 0 without a texture.
    void UpdateCookie();

    RenderEventCommandBuffers& GetCommandBuffers() { return *m_CommandBuffers; }
    const RenderEventCommandBuffers& GetCommandBuffers() const { return *m_CommandBuffers; }

    // [SECTION] Settings (the Light's stored names)
    ColorRGBAf m_Color;
    int32_t m_Type;              // LightType
    float m_Intensity;
    float m_Range;
    Vector2f m_AreaSize;         // width, height
    float m_SpotAngle;           // degrees
    float m_CookieSize;
    uint32_t m_CullingMask;
    PPtr<Texture> m_Cookie;
    int32_t m_Lightmapping;      // LightmappingMode
    float m_ColorTemperature;
    bool m_UseColorTemperature;
    float m_BounceIntensity;
    LightShadowSettings m_Shadows;

    // [SECTION] Baking output
    int32_t m_OcclusionMaskChannel;  // -1: none
    int32_t m_ProbeOcclusionLightIndex;  // -1: none
    uint32_t m_StoredBakeType;       // 0: never baked

    // [SECTION] Derived
    ColorRGBAf m_FinalColor;
    float m_CotanHalfSpotAngle;
    float m_InvCosHalfSpotAngle;
    float m_AreaLightRange;
    int32_t m_CookieTextureID;       // 0: none

    Matrix4x4f m_LocalToWorld;       // without scale
    Matrix4x4f m_WorldToLocal;

private:
    RenderEventCommandBuffers* m_CommandBuffers;  // one list per light event
};

// 0x20002 for area lights; else the stored bake value, 0x10001 when never baked.
uint32_t GetLightBakeTypeMask(const SharedLightData& light);
// The range an area light reaches: where its intensity falls to 0.005; 0 when it never is
// that bright.
float ComputeAreaLightRange(float intensity, const Vector2f& areaSize);
