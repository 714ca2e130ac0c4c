#include "Runtime/Camera/Lights/SharedLightData.h"

#include <math.h>

#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Renderers/RenderingCommandBuffer.h"
#include "Runtime/Renderers/RenderingConstants.h"
#include "Runtime/Textures/Texture.h"

namespace
{
    constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;

    float Clamp(float value, float low, float high)
    {
        return value < low ? low : (value > high ? high : value);
    }

    float AtLeastZero(float value) { return value < 0.0f ? 0.0f : value; }

    void SetSpotTerms(SharedLightData& light)
    {
        const float half = light.m_SpotAngle * 0.5f * kDegToRad;
        light.m_CotanHalfSpotAngle = 1.0f / tanf(half);
        light.m_InvCosHalfSpotAngle = 1.0f / cosf(half);
    }
}

SharedLightData::SharedLightData(MemLabelIdentifier label)
    : ThreadSharedObject(label),
      m_Color(1.0f, 1.0f, 1.0f, 1.0f),
      m_Type(kLightPoint),
      m_Intensity(1.0f),
      m_Range(10.0f),
      m_AreaSize(1.0f, 1.0f),
      m_SpotAngle(30.0f),
      m_CookieSize(10.0f),
      m_CullingMask(0xFFFFFFFFu),
      m_Cookie(),
      m_Lightmapping(kLightmappingRealtime),
      m_ColorTemperature(6570.0f),
      m_UseColorTemperature(false),
      m_BounceIntensity(1.0f),
      m_Shadows{kShadowNone, -1, -1, 1.0f, 0.05f, 0.4f, 0.2f},
      m_OcclusionMaskChannel(-1),
      m_ProbeOcclusionLightIndex(-1),
      m_StoredBakeType(0),
      m_FinalColor(1.0f, 1.0f, 1.0f, 1.0f),
      m_CotanHalfSpotAngle(0.0f),
      m_InvCosHalfSpotAngle(0.0f),
      m_AreaLightRange(0.0f),
      m_CookieTextureID(0),
      m_CommandBuffers(MORVA_NEW(RenderEventCommandBuffers, label)(kLightEventCount))
{
    m_LocalToWorld.SetIdentity();
    m_WorldToLocal.SetIdentity();
    SetSpotTerms(*this);
}

SharedLightData::~SharedLightData()
{
    MORVA_DELETE(m_CommandBuffers, GetMemoryLabel());
}

void SharedLightData::Reset()
{
    m_Color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    m_Type = kLightPoint;
    m_Intensity = 1.0f;
    m_Range = 10.0f;
    m_AreaSize = Vector2f(1.0f, 1.0f);
    m_SpotAngle = 30.0f;
    m_CookieSize = 10.0f;
    SetSpotTerms(*this);
    m_CullingMask = 0xFFFFFFFFu;
    m_Lightmapping = kLightmappingRealtime;
    m_ColorTemperature = 6570.0f;
    m_UseColorTemperature = false;
    m_BounceIntensity = 1.0f;
    m_FinalColor = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    m_AreaLightRange = ComputeAreaLightRange(m_Intensity, m_AreaSize);
    m_Shadows = LightShadowSettings{kShadowNone, -1, -1, 1.0f, 0.05f, 0.4f, 0.2f};
}

void SharedLightData::CheckConsistency(int32_t instanceID)
{
    if (Texture* cookie = m_Cookie.Get())
    {
        const bool cube = cookie->GetDimension() == kTexDimCube;
        if (cube != (m_Type == kLightPoint))
            m_Cookie = PPtr<Texture>();
        else if (m_Type == kLightSpot && cookie->GetDataWidth() != cookie->GetDataHeight())
        {
            ErrorStringObject("Spotlight cookies must be square (width and height must be equal)", instanceID);
            m_Cookie = PPtr<Texture>();
        }
    }

    if (m_Type < 0)
        m_Type = 0;
    else if (m_Type >= kLightTypeCount)
        m_Type = kLightTypeCount - 1;

    if (m_Lightmapping != kLightmappingMixed && m_Lightmapping != kLightmappingBaked &&
        m_Lightmapping != kLightmappingRealtime)
        m_Lightmapping = kLightmappingRealtime;
    if (m_Type == kLightArea)
        m_Lightmapping = kLightmappingBaked;

    m_Range = AtLeastZero(m_Range);
    m_Intensity = AtLeastZero(m_Intensity);
    m_AreaSize.x = AtLeastZero(m_AreaSize.x);
    m_AreaSize.y = AtLeastZero(m_AreaSize.y);
    m_CookieSize = AtLeastZero(m_CookieSize);
    m_SpotAngle = Clamp(m_SpotAngle, 1.0f, 179.0f);

    m_Shadows.m_Strength = Clamp(m_Shadows.m_Strength, 0.0f, 1.0f);
    m_Shadows.m_Bias = Clamp(m_Shadows.m_Bias, 0.0f, 10.0f);
    m_Shadows.m_NormalBias = Clamp(m_Shadows.m_NormalBias, 0.0f, 3.0f);
    // A short light may come nearer than 0.1: a tenth of its range at most.
    const float nearLimit = fminf(m_Range * 0.01f, 0.1f);
    float nearPlane = fminf(m_Shadows.m_NearPlane, 10.0f);
    m_Shadows.m_NearPlane = nearPlane < nearLimit ? nearLimit : nearPlane;
    m_BounceIntensity = AtLeastZero(m_BounceIntensity);
}

void SharedLightData::Precalc()
{
    const GraphicsSettings* settings = GetGraphicsSettingsPtr();
    if (settings != nullptr && settings->GetLightsUseLinearIntensity())
    {
        const ColorRGBAf temperature = m_UseColorTemperature ? ColorFromTemperature(m_ColorTemperature)
                                                             : ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
        m_FinalColor = ColorRGBAf(GammaToLinear(m_Color.r) * temperature.r * m_Intensity,
                                  GammaToLinear(m_Color.g) * temperature.g * m_Intensity,
                                  GammaToLinear(m_Color.b) * temperature.b * m_Intensity,
                                  m_Color.a * temperature.a * m_Intensity);
    }
    else
    {
        m_FinalColor = ColorRGBAf(GammaToLinear(m_Color.r * m_Intensity), GammaToLinear(m_Color.g * m_Intensity),
                                  GammaToLinear(m_Color.b * m_Intensity), m_Color.a * m_Intensity);
    }
    SetSpotTerms(*this);
    m_AreaLightRange = ComputeAreaLightRange(m_Intensity, m_AreaSize);
}

void SharedLightData::SetTransform(const Transform& transform)
{
    SetTransformMatrices(transform.GetLocalToWorldMatrixNoScale(), transform.GetWorldToLocalMatrixNoScale());
}

void SharedLightData::SetTransformMatrices(const Matrix4x4f& localToWorldNoScale, const Matrix4x4f& worldToLocalNoScale)
{
    m_LocalToWorld = localToWorldNoScale;
    m_WorldToLocal = worldToLocalNoScale;
}

void SharedLightData::UpdateCookie()
{
    Texture* cookie = m_Cookie.Get();
    m_CookieTextureID = cookie != nullptr ? cookie->GetTextureID() : 0;
}

uint32_t GetLightBakeTypeMask(const SharedLightData& light)
{
    if (light.m_Type == kLightArea)
        return 0x20002u;
    return light.m_StoredBakeType != 0 ? light.m_StoredBakeType : 0x10001u;
}

float ComputeAreaLightRange(float intensity, const Vector2f& areaSize)
{
    // Below 0.005 the light never reaches the cut-off: range 0, not the root of a negative.
    const float radicand = intensity / 0.005f - 1.0f;
    const float size = areaSize.x > areaSize.y ? areaSize.x : areaSize.y;
    return radicand > 0.0f ? sqrtf(radicand) * size * 0.5f : 0.0f;
}
