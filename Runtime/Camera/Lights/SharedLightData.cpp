/*
 * Keeps a light's settings together with the values worked out from them. CheckConsistency brings
 * the settings into range, then Precalc turns them into the final colour, the spot terms, the area
 * range and the LightSourceData record, so an edit needs both calls in that order. The matrices
 * come in separately through UpdateMatrices or SetMatrices, and the cookie sampling data through
 * UpdateCookieData; none of these three reruns Precalc. The free functions at the end work from
 * their arguments alone and change nothing.
 */
#include "Runtime/Camera/Lights/SharedLightData.h"

#include <math.h>
#include <string.h>

#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Lighting/LightShaderValues.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Renderers/RenderingCommandBuffer.h"
#include "Runtime/Renderers/RenderingConstants.h"
#include "Runtime/Textures/Texture.h"

namespace
{
    constexpr float kLightDegToRad = 3.14159265358979323846f / 180.0f;

    float ClampLightValue(float value, float low, float high)
    {
        return value < low ? low : (value > high ? high : value);
    }

    float NotNegative(float value) { return value < 0.0f ? 0.0f : value; }

    // Both terms follow m_SpotAngle, so code that changes the angle has to run this again. The
    // angle is the full cone: 30 degrees gives a half angle of 15, a cotangent of about 3.73 and
    // an inverse cosine of about 1.035.
    void SetSpotTerms(SharedLightData& light)
    {
        const float half = light.m_SpotAngle * 0.5f * kLightDegToRad;
        light.m_CotanHalfSpotAngle = 1.0f / tanf(half);
        light.m_InvCosHalfSpotAngle = 1.0f / cosf(half);
    }

    // The values fill ShadowSettings by position, so reordering its fields would silently move
    // them: no shadows, both resolutions -1, strength 1, bias 0.05, normal bias 0.4, near plane
    // 0.2.
    ShadowSettings DefaultShadowSettings()
    {
        return ShadowSettings{kShadowNone, -1, -1, 1.0f, 0.05f, 0.4f, 0.2f};
    }
}

SharedLightData::SharedLightData(MemLabelIdentifier label)
    : ThreadSharedObject(label),
      m_OwnerInstanceID(0),
      m_Color(1.0f, 1.0f, 1.0f, 1.0f),
      m_CullingMask(0xFFFFFFFFu),
      m_Type(kLightPoint),
      m_Intensity(1.0f),
      m_Range(10.0f),
      m_AreaSize(1.0f, 1.0f),
      m_SpotAngle(30.0f),
      m_CookieSize(10.0f),
      m_CotanHalfSpotAngle(0.0f),
      m_InvCosHalfSpotAngle(0.0f),
      m_RenderMode(kLightRenderModeAuto),
      m_BakingOutput{-1, -1, 0},
      m_Lightmapping(kLightmappingRealtime),
      m_HasCookie(0),
      m_DrawHalo(false),
      m_Cookie(),
      m_ColorTemperature(6570.0f),
      m_UseColorTemperature(false),
      m_Shadows(DefaultShadowSettings()),
      m_FinalColor(1.0f, 1.0f, 1.0f, 1.0f),
      m_AreaLightRange(ComputeAreaLightRange(1.0f, Vector2f(1.0f, 1.0f))),
      m_BounceIntensity(1.0f),
      m_CommandBuffers(MORVA_NEW(RenderEventCommandBuffers, label)(kLightEventCount))
{
    m_CookieData.Clear();
    memset(&m_LightSourceData, 0, sizeof(m_LightSourceData));
    // The memset leaves type 0, which is kLightSpot, so directional has to be stored explicitly.
    // Until Precalc fills the record it does not match m_Type, which starts as a point light.
    m_LightSourceData.type = kLightDirectional;
    m_LocalToWorld.SetIdentity();
    m_WorldToLocal.SetIdentity();
    SetSpotTerms(*this);
}

// A field added to the class must be added here by hand, or copies will not carry it over. The
// command buffer lists get an object of their own because the destructor deletes m_CommandBuffers;
// a shared pointer would be deleted twice.
SharedLightData::SharedLightData(const SharedLightData& other)
    : ThreadSharedObject(other.GetMemoryLabel()),
      m_OwnerInstanceID(other.m_OwnerInstanceID),
      m_Color(other.m_Color),
      m_CullingMask(other.m_CullingMask),
      m_Type(other.m_Type),
      m_Intensity(other.m_Intensity),
      m_Range(other.m_Range),
      m_AreaSize(other.m_AreaSize),
      m_SpotAngle(other.m_SpotAngle),
      m_CookieSize(other.m_CookieSize),
      m_CotanHalfSpotAngle(other.m_CotanHalfSpotAngle),
      m_InvCosHalfSpotAngle(other.m_InvCosHalfSpotAngle),
      m_RenderMode(other.m_RenderMode),
      m_BakingOutput(other.m_BakingOutput),
      m_Lightmapping(other.m_Lightmapping),
      m_HasCookie(other.m_HasCookie),
      m_DrawHalo(other.m_DrawHalo),
      m_Cookie(other.m_Cookie),
      m_CookieData(other.m_CookieData),
      m_ColorTemperature(other.m_ColorTemperature),
      m_UseColorTemperature(other.m_UseColorTemperature),
      m_Shadows(other.m_Shadows),
      m_LightSourceData(other.m_LightSourceData),
      m_FinalColor(other.m_FinalColor),
      m_AreaLightRange(other.m_AreaLightRange),
      m_LocalToWorld(other.m_LocalToWorld),
      m_WorldToLocal(other.m_WorldToLocal),
      m_BounceIntensity(other.m_BounceIntensity),
      m_CommandBuffers(MORVA_NEW(RenderEventCommandBuffers, other.GetMemoryLabel())(*other.m_CommandBuffers))
{
}

SharedLightData::~SharedLightData()
{
    MORVA_DELETE(m_CommandBuffers, GetMemoryLabel());
}

// The owner ID, the command buffers and m_LightSourceData keep their contents too, so the source
// data matches the defaults again only after Precalc.
void SharedLightData::Reset()
{
    m_Shadows = DefaultShadowSettings();
    m_Color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    m_Type = kLightPoint;
    m_Intensity = 1.0f;
    m_Range = 10.0f;
    m_AreaSize = Vector2f(1.0f, 1.0f);
    m_SpotAngle = 30.0f;
    SetSpotTerms(*this);
    m_CookieSize = 10.0f;
    m_RenderMode = kLightRenderModeAuto;
    m_Lightmapping = kLightmappingRealtime;
    m_Cookie = PPtr<Texture>();
    m_HasCookie = 0;
    m_CookieData.Clear();
    m_DrawHalo = false;
    m_CullingMask = 0xFFFFFFFFu;
    m_ColorTemperature = 6570.0f;
    m_UseColorTemperature = false;
    m_FinalColor = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    m_AreaLightRange = ComputeAreaLightRange(m_Intensity, m_AreaSize);
    m_BounceIntensity = 1.0f;
}

void SharedLightData::CheckConsistency()
{
    if (Texture* cookie = m_Cookie.Get())
    {
        const bool cube = cookie->GetDimension() == kTexDimCube;
        // Point lights take a cube cookie and the other types anything but a cube, so a mismatch
        // either way drops it. A 2D cookie on a light switched from spot to point gives false !=
        // true and is removed.
        if (cube != (m_Type == kLightPoint))
            m_Cookie = PPtr<Texture>();
        else if (m_Type == kLightSpot && cookie->GetDataWidth() != cookie->GetDataHeight())
        {
            ErrorStringObject("Spotlight cookies must be square (width and height must be equal)", m_OwnerInstanceID);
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
    // Comes after the type clamp: a stored type of 9 has become 3, kLightArea, by now and ends up
    // baked whatever mode it asked for.
    if (m_Type == kLightArea)
        m_Lightmapping = kLightmappingBaked;

    // The range is clamped early because the near plane's lower limit is computed from it further
    // down: range 5 gives a limit of 0.05, range 20 gives 0.1.
    m_Range = NotNegative(m_Range);
    m_Intensity = NotNegative(m_Intensity);
    m_AreaSize.x = NotNegative(m_AreaSize.x);
    m_AreaSize.y = NotNegative(m_AreaSize.y);
    m_CookieSize = NotNegative(m_CookieSize);
    // SetSpotTerms divides by the tangent and the cosine of the half angle, which approach 0 at 0
    // and 180 degrees. These limits keep the half angle between 0.5 and 89.5. fminf ignores a NaN,
    // so a NaN angle ends as 179.
    m_SpotAngle = fmaxf(fminf(m_SpotAngle, 179.0f), 1.0f);

    m_Shadows.m_Strength = ClampLightValue(m_Shadows.m_Strength, 0.0f, 1.0f);
    m_Shadows.m_Bias = ClampLightValue(m_Shadows.m_Bias, 0.0f, 10.0f);
    m_Shadows.m_NormalBias = ClampLightValue(m_Shadows.m_NormalBias, 0.0f, 3.0f);
    // A short light may come nearer than 0.1: a hundredth of its range at most.
    m_Shadows.m_NearPlane = fmaxf(fminf(m_Range * 0.01f, 0.1f), fminf(m_Shadows.m_NearPlane, 10.0f));
    m_BounceIntensity = NotNegative(m_BounceIntensity);
}

void SharedLightData::Precalc()
{
    const GraphicsSettings* settings = GetGraphicsSettingsPtr();
    if (settings != nullptr && settings->GetLightsUseLinearIntensity())
    {
        const ColorRGBAf tint = m_UseColorTemperature ? ColorFromTemperature(m_ColorTemperature)
                                                      : ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
        // Intensity multiplies the colour after it is linear. A channel of 0.5 at intensity 2
        // gives GammaToLinear(0.5) * 2 here, but GammaToLinear(1.0) in the other branch.
        m_FinalColor = ColorRGBAf(GammaToLinear(m_Color.r) * tint.r * m_Intensity,
                                  GammaToLinear(m_Color.g) * tint.g * m_Intensity,
                                  GammaToLinear(m_Color.b) * tint.b * m_Intensity,
                                  tint.a * m_Color.a * m_Intensity);
    }
    else
    {
        // Also taken when there are no graphics settings. Intensity goes in before the conversion,
        // so brightness does not grow in proportion to it, and the colour temperature has no
        // effect.
        m_FinalColor = ColorRGBAf(GammaToLinear(m_Color.r * m_Intensity), GammaToLinear(m_Color.g * m_Intensity),
                                  GammaToLinear(m_Color.b * m_Intensity), m_Color.a * m_Intensity);
    }
    SetSpotTerms(*this);
    m_AreaLightRange = ComputeAreaLightRange(m_Intensity, m_AreaSize);
    // Stays last, since the record is built from this object and carries the final colour and the
    // area range computed above.
    SetupLightSourceData(*this, m_LightSourceData);
}

void SharedLightData::UpdateMatrices(const Transform& transform)
{
    // Without scale the third axis keeps unit length, so GetForward needs no normalising.
    SetMatrices(transform.GetLocalToWorldMatrixNoScale(), transform.GetWorldToLocalMatrixNoScale());
}

void SharedLightData::SetMatrices(const Matrix4x4f& localToWorldNoScale, const Matrix4x4f& worldToLocalNoScale)
{
    m_LocalToWorld = localToWorldNoScale;
    m_WorldToLocal = worldToLocalNoScale;
}

void SharedLightData::UpdateCookieData()
{
    m_CookieData.Fill(m_Cookie.Get(), true);
}

// [SECTION] Free functions
uint32_t GetLightmappingMask(const SharedLightData& light)
{
    if (light.m_Type == kLightArea)
        return kLightmappingMaskAreaLight;
    const uint32_t stored = (uint32_t)light.m_BakingOutput.lightmappingMask;
    // A stored 0 means never baked and reads as 0x10001, so callers always get at least one bit.
    return stored != 0 ? stored : (uint32_t)kLightmappingMaskNeverBaked;
}

int GetLightBakeMode(const SharedLightData& light)
{
    if (light.m_Type == kLightArea)
        return kLightBakeModeBaked;
    const uint32_t mask = GetLightmappingMask(light);
    // The first matching bit wins: 0x10001 is realtime, 0x10004 is mixed, and 0x5 is realtime
    // although the mixed bit is set as well.
    if ((mask & kLightmappingMaskRealtime) != 0)
        return kLightBakeModeRealtime;
    if ((mask & kLightmappingMaskBaked) != 0)
        return kLightBakeModeBaked;
    if ((mask & kLightmappingMaskMixed) != 0)
        return kLightBakeModeMixed;
    return kLightBakeModeRealtime;
}

float ComputeAreaLightRange(float intensity, const Vector2f& areaSize)
{
    // Below 0.005 the light never reaches the cut-off: range 0, not the root of a negative.
    const float radicand = intensity / 0.005f - 1.0f;
    const float size = areaSize.x > areaSize.y ? areaSize.x : areaSize.y;
    // Solves intensity / (1 + (range / (size / 2))^2) = 0.005 for the range, with the longer side
    // as the size. Intensity 1 and a 1 x 1 area give sqrt(199) * 0.5, about 7.05; a 2 x 1 area
    // doubles that.
    return radicand > 0.0f ? sqrtf(radicand) * size * 0.5f : 0.0f;
}

float GetLightLuminance(const SharedLightData& light)
{
    // The weights add up to 1, so a white light returns its plain intensity. The edited colour is
    // used, without the colour temperature or linear conversion that m_FinalColor may include.
    return light.m_Intensity * (0.3f * light.m_Color.r + 0.59f * light.m_Color.g + 0.11f * light.m_Color.b);
}
