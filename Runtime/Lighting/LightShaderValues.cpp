/*
 * Turns lights into the inputs of a shader pass: built-in vectors and the world-to-light matrix in
 * BuiltinShaderParamValues, light keywords and the _LightTexture0 property in the
 * ShaderPassContext. SetupLightSourceData reduces a light to a LightSourceData record; the pass
 * functions read such a record from m_LightSourceData, so it must be up to date before they run.
 * Data then takes one of three routes: a base pass with a main light and up to four vertex lights,
 * an additive pass for one light, or a vertex-lit pass with up to eight lights in view space. A
 * value that a route does not write keeps what was there before. The scissor functions stand apart
 * and call the GfxDevice directly.
 */
#include "Runtime/Lighting/LightShaderValues.h"

#include <math.h>
#include <string.h>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Lighting.h"
#include "Runtime/Camera/Lights/SharedLightData.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/ColorSpace.h"
#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Shaders/Base/ShaderKeywords.h"
#include "Runtime/Shaders/Base/ShaderPropertySheet.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Textures/TextureSamplingData.h"

namespace
{
    // The falloff reaches its fade segment at 0.8^2 (single precision, 0.64000005).
    constexpr float kLightFadeStart = 0.8f * 0.8f;
    constexpr int kMaxVertexLights = 8;
    // Four, because the base pass packs one coordinate of each light into the four components of a
    // vector.
    constexpr int kForwardVertexLights = 4;
    constexpr float kLightPi = 3.14159265358979323846f;

    BuiltinVector ToBuiltin(const Vector4f& v) { return BuiltinVector{v.x, v.y, v.z, v.w}; }
    BuiltinVector ToBuiltin(const ColorRGBAf& c) { return BuiltinVector{c.r, c.g, c.b, c.a}; }

    // Relies on the numbered vectors of a group having consecutive enum values, so first + index
    // names the slot. The index is not checked; callers keep it below their slot count.
    BuiltinVector& LightVector(BuiltinShaderParamValues& values, BuiltinVectorParam first, int index)
    {
        return values.GetVector((BuiltinVectorParam)(first + index));
    }

    int LightTexturePropertyID()
    {
        // The name is looked up on the first call and the id reused afterwards.
        static const int id = PropertyNameToIndex("_LightTexture0");
        return id;
    }

    void BindLightTexture(ShaderPassContext& context, const TextureSamplingData& sampling)
    {
        TextureDescription description;
        sampling.ToDescription(description);
        context.properties.SetTextureDescription(LightTexturePropertyID(), &description);
    }

    // Full 4x4 product with m.Get(row, column), without a divide by w.
    Vector4f TransformPoint(const Matrix4x4f& m, const Vector4f& p)
    {
        return Vector4f(m.Get(0, 0) * p.x + m.Get(0, 1) * p.y + m.Get(0, 2) * p.z + m.Get(0, 3) * p.w,
                        m.Get(1, 0) * p.x + m.Get(1, 1) * p.y + m.Get(1, 2) * p.z + m.Get(1, 3) * p.w,
                        m.Get(2, 0) * p.x + m.Get(2, 1) * p.y + m.Get(2, 2) * p.z + m.Get(2, 3) * p.w,
                        m.Get(3, 0) * p.x + m.Get(3, 1) * p.y + m.Get(3, 2) * p.z + m.Get(3, 3) * p.w);
    }

    // Uses the upper 3x3 part alone, so translation and d.w have no effect. The result is not
    // normalized: a scale in m would change its length.
    Vector3f Rotate(const Matrix4x4f& m, const Vector4f& d)
    {
        return Vector3f(m.Get(0, 0) * d.x + m.Get(0, 1) * d.y + m.Get(0, 2) * d.z,
                        m.Get(1, 0) * d.x + m.Get(1, 1) * d.y + m.Get(1, 2) * d.z,
                        m.Get(2, 0) * d.x + m.Get(2, 1) * d.y + m.Get(2, 2) * d.z);
    }

    // Gives the factor k of the falloff 1 / (1 + k * distance²). Range 10 gives k = 0.25, so at
    // distance 5 the light is 1 / 7.25, about 0.138. Range 0 gives k = 0, which means no falloff
    // instead of a division by zero.
    float AttenuationOfRange(float range)
    {
        return range != 0.0f ? 25.0f / (range * range) : 0.0f;
    }
}

// [SECTION] Keywords
void SetLightKeywords(const SharedLightData& light, ShaderKeywordSet& keywords)
{
    // Clears the whole group first, so at most one light type stays enabled. The ids 0 to
    // kLightKeywordTypeCount - 1 must hold light types alone: SetupForwardBaseLights enables
    // kLightKeywordVertexLightOn before it calls this function, and that keyword has to survive.
    for (int keyword = 0; keyword < kLightKeywordTypeCount; ++keyword)
        keywords.Disable(keyword);
    const bool cookie = light.m_HasCookie != 0;
    switch (light.m_Type)
    {
        // A spot light has one keyword with or without a cookie, since SetLightColorAndCookie
        // binds a default texture when it has none.
        case kLightSpot: keywords.Enable(kLightKeywordSpot); break;
        case kLightDirectional: keywords.Enable(cookie ? kLightKeywordDirectionalCookie : kLightKeywordDirectional); break;
        case kLightPoint: keywords.Enable(cookie ? kLightKeywordPointCookie : kLightKeywordPoint); break;
        default: break;
    }
}

// [SECTION] Source data and falloff
void SetupLightSourceData(const SharedLightData& light, LightSourceData& out)
{
    out.type = light.m_Type;
    const Vector3f position = light.GetPosition();
    const Vector3f forward = light.GetForward();
    switch (light.m_Type)
    {
        case kLightSpot:
            out.position = Vector4f(position.x, position.y, position.z, 1.0f);
            out.spotDirection = Vector4f(forward.x, forward.y, forward.z, 0.0f);
            out.spotAngle = light.m_SpotAngle;
            out.attenuation = AttenuationOfRange(light.m_Range);
            break;
        case kLightDirectional:
            // The position slot carries the unnegated forward direction, with w = 0 marking it as
            // a direction. SetupVertexLights negates it to get the direction towards the light.
            out.position = Vector4f(forward.x, forward.y, forward.z, 0.0f);
            out.spotDirection = Vector4f(1.0f, 0.0f, 0.0f, 0.0f);
            out.attenuation = 0.0f;
            // A value not above zero is how SetupVertexLights recognises a light without a cone.
            out.spotAngle = -1.0f;
            break;
        case kLightPoint:
            out.position = Vector4f(position.x, position.y, position.z, 1.0f);
            out.spotDirection = Vector4f(1.0f, 0.0f, 0.0f, 0.0f);
            out.spotAngle = -1.0f;
            out.attenuation = AttenuationOfRange(light.m_Range);
            break;
        // Position, direction, angle and attenuation in out keep their previous values for an area
        // light; type, colour and range are still written.
        case kLightArea:
            break;
        default:
            ErrorStringObject("Unsupported light type", light.m_OwnerInstanceID);
            break;
    }
    ColorRGBAf color = light.m_FinalColor;
    // In colour space 0 the final colour is converted from linear to gamma, channel by channel.
    // Alpha is passed on unconverted.
    if (GetActiveColorSpace() == 0)
    {
        color.r = LinearToGamma(color.r);
        color.g = LinearToGamma(color.g);
        color.b = LinearToGamma(color.b);
    }
    out.color = Vector4f(color.r, color.g, color.b, color.a);
    out.range = light.GetEffectiveRange();
}

// Takes the squared distance divided by the squared range, so 1 is the edge of the light. The
// plain curve would still be 1/26 there, which would show as a hard edge; the last segment
// therefore fades it to zero.
float LightAttenuateNormalized(float d)
{
    const float a = 1.0f / (1.0f + 25.0f * d);
    if (d < kLightFadeStart)
        return a;
    if (d > 1.0f)
        return 0.0f;
    // The factor falls linearly from 1 at 0.64 to 0 at 1. For d = 0.82 it is 0.5, and with a = 1 /
    // 21.5 the result is about 0.023.
    return a * (1.0f - (d - kLightFadeStart) / (1.0f - kLightFadeStart));
}

// Four lights at once, with the same curve but without the fade segment, so the result does not
// reach zero at the range. Both inputs are already squared, and the ranges must not be zero: 25
// and 100 give 1 / 7.25.
Vector4f LightAttenuation4(const Vector4f& squaredDistances, const Vector4f& squaredRanges)
{
    Vector4f out;
    for (int i = 0; i < 4; ++i)
        out[i] = 1.0f / (1.0f + 25.0f * squaredDistances[i] / squaredRanges[i]);
    return out;
}

// [SECTION] Pass values
bool CalculateWorldToLightMatrix(const SharedLightData& light, Matrix4x4f& out)
{
    // The result is built in a local matrix and copied at the end, so a false return leaves out
    // untouched. The pass functions here ignore the return value, and the pass then keeps its
    // former matrix.
    const Matrix4x4f& worldToLocal = light.m_WorldToLocal;
    Matrix4x4f m;
    switch (light.m_Type)
    {
        case kLightPoint:
        {
            // Light space is scaled so that a point at distance m_Range has length 1. The range
            // must not be zero.
            const float s = 1.0f / light.m_Range;
            m.SetScale(Vector3f(s, s, s));
            m *= worldToLocal;
            break;
        }
        case kLightDirectional:
        {
            if (light.m_HasCookie == 0)
                return false;
            const float s = 1.0f / light.m_CookieSize;
            // Maps the cookie's square, centred on the light, to 0..1 and flattens z. With
            // m_CookieSize 10 the scale is 0.1, so local x = -5 becomes 0 and x = 5 becomes 1. The
            // product applies worldToLocal first, then the scale, then the offset.
            m.SetTranslate(Vector3f(0.5f, 0.5f, 0.0f));
            Matrix4x4f scale;
            scale.SetScale(Vector3f(s, s, 0.0f));
            m *= scale;
            m *= worldToLocal;
            break;
        }
        case kLightSpot:
        {
            // w' = 2 tan(half angle) z: the cookie's projection.
            m.SetIdentity();
            // After the divide by w', the edge of the cone lies at 0.5 from the centre: there y =
            // z tan(half angle), and y / w' = 1/2. The range scale applies to xyz and w' alike, so
            // it cancels in that divide but still leaves the length of xyz as distance over range.
            m.Get(3, 2) = 2.0f / light.m_CotanHalfSpotAngle;
            m.Get(3, 3) = 0.0f;
            const float s = 1.0f / light.m_Range;
            Matrix4x4f scale;
            scale.SetScale(Vector3f(s, s, s));
            m *= scale;
            m *= worldToLocal;
            break;
        }
        default:
            return false;
    }
    out = m;
    return true;
}

void SetLightColorAndCookie(const SharedLightData& light, ShaderPassContext& context, BuiltinShaderParamValues& values,
                            const TextureSamplingData& cookie, const Texture* defaultSpot, const Texture* defaultPoint,
                            float factor)
{
    // The factor scales all four components, alpha included. The colour comes from the stored
    // record, not from m_FinalColor, so it already has the colour space conversion if that record
    // was filled by SetupLightSourceData.
    const Vector4f& color = light.m_LightSourceData.color;
    values.GetVector(kShaderVecPassLightColor0) =
        BuiltinVector{color.x * factor, color.y * factor, color.z * factor, color.w * factor};
    const bool hasCookie = light.m_HasCookie != 0;
    TextureSamplingData sampling;
    switch (light.m_Type)
    {
        case kLightPoint:
        case kLightSpot:
            if (hasCookie)
                sampling = cookie;
            else
                sampling.Fill(light.m_Type == kLightPoint ? defaultPoint : defaultSpot, true);
            BindLightTexture(context, sampling);
            break;
        case kLightDirectional:
            // Without a cookie nothing is bound, and the keyword chosen by SetLightKeywords is the
            // plain directional one.
            if (hasCookie)
                BindLightTexture(context, cookie);
            break;
        default:
            break;
    }
}

void SetupForwardBaseLights(const ForwardLightsBlock& block, ShaderPassContext& context,
                            BuiltinShaderParamValues& values, const Texture* defaultSpot, const Texture* defaultPoint)
{
    const int pixelCount = block.pixelLightCount;
    const int n = block.vertexLightCount < kForwardVertexLights ? block.vertexLightCount : kForwardVertexLights;
    const ActiveLight* const* lights = block.GetLights();
    const float* occlusion = block.GetLightOcclusion();
    float x[4], y[4], z[4], attenuation[4];
    ColorRGBAf colors[4];
    for (int i = 0; i < kForwardVertexLights; ++i)
    {
        if (i >= n)
        {
            // Unused slots get black, so they add no light, and a falloff factor of 1.
            x[i] = y[i] = z[i] = 0.0f;
            attenuation[i] = 1.0f;
            colors[i] = ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
            continue;
        }
        const SharedLightData& light = *lights[pixelCount + i]->light;
        const Vector3f position = light.GetPosition();
        x[i] = position.x;
        y[i] = position.y;
        z[i] = position.z;
        attenuation[i] = AttenuationOfRange(light.GetEffectiveRange());
        // The first vertex light may be the demoted last pixel light, the last one faded.
        float weight = 1.0f;
        // With lastPixelLightFade 0.3 the first vertex light gets weight 0.7, the remainder of the
        // fade. This test comes first, so a single vertex light that is also the demoted one uses
        // this weight and not lastVertexLightFade.
        if (i == 0 && block.lastPixelLightFade != 1.0f)
            weight = 1.0f - block.lastPixelLightFade;
        else if (i == n - 1)
            weight = block.lastVertexLightFade;
        // The light and occlusion arrays list the pixel lights first, hence the pixelCount offset
        // for both.
        const float scale = occlusion[pixelCount + i] * weight;
        const Vector4f& c = light.m_LightSourceData.color;
        colors[i] = ColorRGBAf(c.x * scale, c.y * scale, c.z * scale, c.w * scale);
    }
    if (n >= 1)
    {
        // Stored by coordinate, not by light: this vector holds the x of all four lights, the next
        // two hold y and z. A shader can then work out four distances at once.
        values.GetVector(kShaderVec4LightPosX0) = BuiltinVector{x[0], x[1], x[2], x[3]};
        values.GetVector(kShaderVec4LightPosY0) = BuiltinVector{y[0], y[1], y[2], y[3]};
        values.GetVector(kShaderVec4LightPosZ0) = BuiltinVector{z[0], z[1], z[2], z[3]};
        values.GetVector(kShaderVec4LightAtten0) =
            BuiltinVector{attenuation[0], attenuation[1], attenuation[2], attenuation[3]};
        for (int i = 0; i < kForwardVertexLights; ++i)
            LightVector(values, kShaderVecLightColor0, i) = ToBuiltin(colors[i]);
        context.keywords.Enable(kLightKeywordVertexLightOn);
    }
    else
        context.keywords.Disable(kLightKeywordVertexLightOn);

    // Returns with a black main light. The matrix, the light type keywords and _LightTexture0 are
    // not touched on this path.
    if (block.mainLight == nullptr || block.mainLight->light == nullptr)
    {
        values.GetVector(kShaderVecWorldSpaceLightPos0) = BuiltinVector{0.0f, 0.0f, 0.0f, 0.0f};
        values.GetVector(kShaderVecPassLightColor0) = BuiltinVector{0.0f, 0.0f, 0.0f, 0.0f};
        return;
    }
    const ActiveLight& main = *block.mainLight;
    const SharedLightData& light = *main.light;
    const Vector3f forward = light.GetForward();
    // The main light is written as a direction towards the light with w = 0, whatever its m_Type.
    values.GetVector(kShaderVecWorldSpaceLightPos0) = BuiltinVector{-forward.x, -forward.y, -forward.z, 0.0f};
    CalculateWorldToLightMatrix(light, values.GetMatrix(kShaderMatWorldToLight));
    SetLightKeywords(light, context.keywords);
    SetLightColorAndCookie(light, context, values, main.cookieData, defaultSpot, defaultPoint, block.mainLightOcclusion);
}

void SetupForwardAddLight(const SharedLightData& light, ShaderPassContext& context, BuiltinShaderParamValues& values,
                          const TextureSamplingData& cookie, const Texture* defaultSpot, const Texture* defaultPoint,
                          float factor)
{
    // The w component tells the two forms apart: 0 for a direction towards the light, 1 for a
    // world space position.
    if (light.m_Type == kLightDirectional)
    {
        const Vector3f forward = light.GetForward();
        values.GetVector(kShaderVecWorldSpaceLightPos0) = BuiltinVector{-forward.x, -forward.y, -forward.z, 0.0f};
    }
    else
    {
        const Vector3f position = light.GetPosition();
        values.GetVector(kShaderVecWorldSpaceLightPos0) = BuiltinVector{position.x, position.y, position.z, 1.0f};
    }
    CalculateWorldToLightMatrix(light, values.GetMatrix(kShaderMatWorldToLight));
    SetLightKeywords(light, context.keywords);
    SetLightColorAndCookie(light, context, values, cookie, defaultSpot, defaultPoint, factor);
}

void SetupVertexLights(int count, const LightSourceData* records, ShaderPassContext& context,
                       BuiltinShaderParamValues& values)
{
    const int n = count < 0 ? 0 : (count > kMaxVertexLights ? kMaxVertexLights : count);
    // The record positions and directions are in world space and are moved to view space here, so
    // the view matrix must be in values before this call.
    const Matrix4x4f view = values.GetMatrix(kShaderMatView);
    bool anySpot = false, anyLocal = false;
    for (int i = 0; i < n; ++i)
    {
        const LightSourceData& record = records[i];
        LightVector(values, kShaderVecLightColor0, i) = ToBuiltin(record.color);
        if (record.type == kLightDirectional)
        {
            // The position slot holds the direction.
            const Vector3f d = Rotate(view, record.position);
            LightVector(values, kShaderVecLightPosition0, i) = BuiltinVector{-d.x, -d.y, -d.z, 0.0f};
        }
        else
        {
            const Vector4f p = TransformPoint(view, Vector4f(record.position.x, record.position.y, record.position.z, 1.0f));
            LightVector(values, kShaderVecLightPosition0, i) = BuiltinVector{p.x, p.y, p.z, 1.0f};
            anyLocal = true;
        }
        const float rangeSquared = record.range * record.range;
        if (record.spotAngle > 0.0f)
        {
            const Vector3f d = Rotate(view, record.spotDirection);
            LightVector(values, kShaderVecSpotDirection0, i) = BuiltinVector{-d.x, -d.y, -d.z, 0.0f};
            // The full cone angle in radians. The cone's edge is at half of it and full brightness
            // starts at a quarter: for 60 degrees outer is cos 30 = 0.866, inner is cos 15 =
            // 0.966, and the stored reciprocal is about 10. A difference of zero stores 1 to avoid
            // dividing by zero.
            const float theta = record.spotAngle / 360.0f * 2.0f * kLightPi;
            const float outer = cosf(theta * 0.5f);
            const float inner = cosf(theta * 0.25f);
            const float difference = inner - outer;
            LightVector(values, kShaderVecLightAtten0, i) =
                BuiltinVector{outer, difference != 0.0f ? 1.0f / difference : 1.0f, record.attenuation, rangeSquared};
            anySpot = true;
        }
        else
        {
            // Neutral cone values: no cosine lies below -1, so no direction falls outside the
            // cone.
            LightVector(values, kShaderVecSpotDirection0, i) = BuiltinVector{0.0f, 0.0f, 1.0f, 0.0f};
            LightVector(values, kShaderVecLightAtten0, i) = BuiltinVector{-1.0f, 1.0f, record.attenuation, rangeSquared};
        }
    }
    // Clears the slots above n, so that lights of an earlier draw do not remain. Black colour is
    // enough to silence a slot, so its cone and attenuation vectors are left alone.
    for (int i = n; i < kMaxVertexLights; ++i)
    {
        LightVector(values, kShaderVecLightPosition0, i) = BuiltinVector{0.0f, 0.0f, 1.0f, 0.0f};
        LightVector(values, kShaderVecLightColor0, i) = BuiltinVector{0.0f, 0.0f, 0.0f, 0.0f};
    }
    values.GetVector(kShaderVecVertexLightParams) = BuiltinVector{(float)n, 0.0f, 1.0f, 0.0f};
    for (int keyword = 0; keyword < kLightKeywordTypeCount; ++keyword)
        context.keywords.Disable(keyword);
    // One keyword covers the whole set. Spot lights set anyLocal too, so anySpot is tested first;
    // with directional lights alone all type keywords stay off.
    if (anySpot)
        context.keywords.Enable(kLightKeywordSpot);
    else if (anyLocal)
        context.keywords.Enable(kLightKeywordPoint);
}

void SetupVertexLightsFromBlock(const ForwardLightsBlock& block, ShaderPassContext& context,
                                BuiltinShaderParamValues& values)
{
    LightSourceData records[kMaxVertexLights];
    for (LightSourceData& record : records)
    {
        record.position = Vector4f(0.0f, 0.0f, 0.0f, 1.0f);
        record.spotDirection = Vector4f(0.0f, 0.0f, 1.0f, 1.0f);
        record.color = Vector4f(0.0f, 0.0f, 0.0f, 1.0f);
        record.range = record.attenuation = record.spotAngle = 0.0f;
        record.type = kLightDirectional;
    }
    // Clamped to the size of the records array; lights beyond the eighth are dropped.
    const int n = block.vertexLightCount < kMaxVertexLights ? block.vertexLightCount : kMaxVertexLights;
    const ActiveLight* const* lights = block.GetLights();
    const float* occlusion = block.GetLightOcclusion();
    for (int i = 0; i < n; ++i)
    {
        const ActiveLight& active = *lights[i];
        // Copied by value, so the weighting below does not alter the record shared by other
        // passes.
        records[i] = active.light->m_LightSourceData;
        const float weight = active.fade * occlusion[block.pixelLightCount + i];
        records[i].color = Vector4f(records[i].color.x * weight, records[i].color.y * weight,
                                    records[i].color.z * weight, 1.0f);
    }
    SetupVertexLights(n, records, context, values);
}

// [SECTION] Scissor
void SetLightScissorRect(const float rects[2][4], bool twoEyes, const Rectf& viewport, bool addOrigin,
                         GfxDevice& device)
{
    // The second row is used when the caller supplies two eyes and the device is on an eye other
    // than 0; otherwise the first row serves.
    const float* r = rects[twoEyes && device.GetStereoEye() != 0 ? 1 : 0];
    // Each row holds x, y, width and height as fractions of the viewport. For a 1920 x 1080
    // viewport, {0.25, 0.5, 0.5, 0.25} gives x 480, y 540, width 960 and height 270, relative to
    // the viewport's corner until the origin is added.
    Rectf rect(viewport.width * r[0], viewport.height * r[1], viewport.width * r[2], viewport.height * r[3]);
    if (addOrigin)
    {
        rect.x += viewport.x;
        rect.y += viewport.y;
    }
    device.SetScissorRect(RectfToRectInt(rect));
}

void SetScissor(bool enable, const RectInt& rect, GfxDevice& device)
{
    // The rectangle is ignored when enable is false.
    if (enable)
        device.SetScissorRect(rect);
    else
        device.DisableScissor();
}
