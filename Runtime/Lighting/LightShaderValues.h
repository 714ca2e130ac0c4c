#pragma once
// [SECTION] Light shader values: a light set up for a shader pass. The routines write the
// pass's built-in value block (the device's, handed in) and the pass context's keywords and
// properties; the light's shader-ready description (LightSourceData) is made here for the
// light's precalculation, and the engine's light falloff curve lives here too (the
// attenuation texture and the light importance read it).
//
//   SetupForwardBaseLights(block, context, device.GetBuiltinParamValues(), spotCookie, attenuation);
//   SetupForwardAddLight(*light.light, context, values, light.cookieData, spotCookie, attenuation, fade);
//
// Any thread: each call writes only the value block and context it is given.
// Index: [SECTION] Keywords, Source data and falloff, Pass values, Scissor.

#include <stdint.h>

struct BuiltinShaderParamValues;
struct ForwardLightsBlock;
struct LightSourceData;
struct Matrix4x4f;
struct Rectf;
struct RectInt;
struct ShaderKeywordSet;
struct ShaderPassContext;
struct TextureSamplingData;
struct Vector4f;
class GfxDevice;
class SharedLightData;
class Texture;

// [SECTION] Keywords: the built-in keyword indices the light passes switch.
enum LightKeyword
{
    kLightKeywordSpot = 0,               // "SPOT"
    kLightKeywordDirectional = 1,        // "DIRECTIONAL"
    kLightKeywordDirectionalCookie = 2,  // "DIRECTIONAL_COOKIE"
    kLightKeywordPoint = 3,              // "POINT"
    kLightKeywordPointCookie = 4,        // "POINT_COOKIE"
    kLightKeywordTypeCount = 5,
    kLightKeywordVertexLightOn = 20,     // "VERTEXLIGHT_ON"
};

// The five light-type keywords cleared, then the light's: "SPOT" for spot lights,
// "DIRECTIONAL" or with a cookie "DIRECTIONAL_COOKIE", "POINT" or "POINT_COOKIE"; none for
// other types.
void SetLightKeywords(const SharedLightData& light, ShaderKeywordSet& keywords);

// [SECTION] Source data and falloff
// From the settings and derived values; an unknown type logs "Unsupported light type" on
// the light's owner and keeps its old position, direction, attenuation and angle.
void SetupLightSourceData(const SharedLightData& light, LightSourceData& out);
// The falloff at d = squared distance / squared range: 1 / (1 + 25 d), faded linearly to 0
// between d = 0.64 and 1; 0 beyond.
float LightAttenuateNormalized(float d);
// Per lane 1 / (1 + 25 distance^2 / range^2).
Vector4f LightAttenuation4(const Vector4f& squaredDistances, const Vector4f& squaredRanges);

// [SECTION] Pass values
// Projects world positions into the light's cookie or attenuation space: point
// Scale(1 / range) x worldToLocal; a directional light with a cookie
// Translate(0.5, 0.5, 0) x Scale(1 / cookie size, ..., 0) x worldToLocal; spot
// P x Scale(1 / range) x worldToLocal with P's last row (0, 0, 2 tan(half angle), 0). False
// (out not written) for a directional light without a cookie and other types.
bool CalculateWorldToLightMatrix(const SharedLightData& light, Matrix4x4f& out);
// "_LightColor0" = the source colour x factor; "_LightTexture0" = the cookie when the
// light has one, else the default spot (spot) or point (point) texture; nothing is bound
// for a directional light without a cookie or other types.
void SetLightColorAndCookie(const SharedLightData& light, ShaderPassContext& context, BuiltinShaderParamValues& values,
                            const TextureSamplingData& cookie, const Texture* defaultSpot, const Texture* defaultPoint,
                            float factor);
// The forward base pass: the block's vertex lights (at most four) and its main light.
void SetupForwardBaseLights(const ForwardLightsBlock& block, ShaderPassContext& context,
                            BuiltinShaderParamValues& values, const Texture* defaultSpot, const Texture* defaultPoint);
// A forward additional pass of one light, its colour scaled by factor.
void SetupForwardAddLight(const SharedLightData& light, ShaderPassContext& context, BuiltinShaderParamValues& values,
                          const TextureSamplingData& cookie, const Texture* defaultSpot, const Texture* defaultPoint,
                          float factor);
// The vertex-lit pass: count (at most 8) records in view space (the block's
// "morva_MatrixV"), the rest switched off, "morva_VertexLightParams" (count, 0, 1, 0).
void SetupVertexLights(int count, const LightSourceData* records, ShaderPassContext& context,
                       BuiltinShaderParamValues& values);
// The block's vertex lights, each colour weighted by its fade and occlusion.
void SetupVertexLightsFromBlock(const ForwardLightsBlock& block, ShaderPassContext& context,
                                BuiltinShaderParamValues& values);

// [SECTION] Scissor
// The light's rectangle of the device's stereo eye (two eyes) or its first, within the
// viewport (pixels; addOrigin adds its corner), rounded to whole pixels, as the device's
// scissor rectangle.
void SetLightScissorRect(const float rects[2][4], bool twoEyes, const Rectf& viewport, bool addOrigin,
                         GfxDevice& device);
void SetScissor(bool enable, const RectInt& rect, GfxDevice& device);
