#include "Runtime/Camera/Shadows/ShadowMaps.h"

#include "Runtime/Camera/Lights/SharedLightData.h"
#include "Runtime/Camera/Shadows/ShadowCulling.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Shaders/GlobalShaderState.h"

namespace
{
    // A power of two stays; 0 and below give 1.
    int NextPowerOfTwo(int value)
    {
        int result = 1;
        while (result < value && result < (1 << 30))
            result <<= 1;
        return result;
    }

    int Min(int a, int b) { return a < b ? a : b; }
    int Max(int a, int b) { return a > b ? a : b; }
    float MaxF(float a, float b) { return a > b ? a : b; }

    int Shifted(int size, int shift) { return shift > 0 ? size >> shift : size; }
}

int CalculateShadowMapSize(const CameraShadowCullState& state, int lightType, const Vector2f& lightScreenSize,
                           int resolutionShift, int customResolution)
{
    if (lightType != kLightDirectional && lightType != kLightSpot && lightType != kLightPoint)
        return 128;

    const GraphicsCaps& caps = GetGraphicsCaps();
    const bool plentyOfMemory = caps.videoMemoryMB >= 480.0f;
    const float width = static_cast<float>(state.viewportWidth), height = static_cast<float>(state.viewportHeight);
    const bool custom = customResolution > 0;

    int size = 0, cap = 0, floor = 16;
    switch (lightType)
    {
        case kLightDirectional:
            size = custom ? NextPowerOfTwo(customResolution)
                          : Shifted(NextPowerOfTwo(static_cast<int>(static_cast<int>(MaxF(width, height)) * 3.8f)),
                                    resolutionShift);
            cap = plentyOfMemory ? (resolutionShift == 0 ? 4096 : 2048) : (resolutionShift == 0 ? 2048 : 1024);
            cap = Min(cap, caps.maxRenderbufferSize);
            floor = 32;
            break;
        case kLightSpot:
            size = custom ? NextPowerOfTwo(customResolution)
                          : Shifted(NextPowerOfTwo(static_cast<int>(
                                        2.0f * MaxF(lightScreenSize.x * width, lightScreenSize.y * height))),
                                    resolutionShift);
            cap = Min(plentyOfMemory ? 2048 : 1024, caps.maxRenderbufferSize);
            break;
        default:
            size = custom ? NextPowerOfTwo(customResolution)
                          : Shifted(NextPowerOfTwo(static_cast<int>(
                                        MaxF(lightScreenSize.x * width, lightScreenSize.y * height))),
                                    resolutionShift);
            cap = Min(plentyOfMemory ? 1024 : 512, caps.maxCubeMapSize);
            break;
    }
    return size < floor ? floor : Max(Min(size, cap), 0);
}

void SetShadowKeywords(ShaderPassContext& context, int lightType, int shadowType, int shadowProjection,
                       bool screenSpace, bool softAllowed)
{
    ShaderKeywordSet& keywords = context.keywords;
    auto set = [&keywords](int bit, bool on) {
        if (on)
            keywords.Enable(bit);
        else
            keywords.Disable(bit);
    };
    set(kShadowKeywordSoft, shadowType == kShadowSoft && softAllowed);
    set(kShadowKeywordSplitSpheres, shadowProjection == 1 && shadowType != kShadowNone && lightType == kLightDirectional);
    set(kShadowKeywordScreen, screenSpace);
    set(kShadowKeywordCube, !screenSpace && lightType == kLightPoint);
    set(kShadowKeywordDepth, !screenSpace && lightType != kLightPoint);
}

void ClearShadowKeywords(ShaderPassContext& context)
{
    for (int bit = kShadowKeywordDepth; bit <= kShadowKeywordSingleCascade; ++bit)
        context.keywords.Disable(bit);
}

void SetCascadeShaderParams(const Matrix4x4f worldToShadow[4], int cascadeCount, const float splitDistances[5],
                            const Vector4f splitSpheres[4], ShaderPassContext& context)
{
    if (cascadeCount < 2)
        context.keywords.Enable(kShadowKeywordSingleCascade);
    else
        context.keywords.Disable(kShadowKeywordSingleCascade);
    GfxDevice* device = GetUncheckedGraphicsDevice();
    if (device == nullptr)
        return;
    BuiltinShaderParamValues& values = device->GetBuiltinParamValues();
    for (int k = 1; k < 4; ++k)
        values.GetMatrix(static_cast<BuiltinMatrixParam>(kShaderMatWorldToShadow0 + k)) = worldToShadow[k];
    values.GetVector(kShaderVecLightSplitsNear) =
        BuiltinVector{splitDistances[0], splitDistances[1], splitDistances[2], splitDistances[3]};
    values.GetVector(kShaderVecLightSplitsFar) =
        BuiltinVector{splitDistances[1], splitDistances[2], splitDistances[3], splitDistances[4]};
    for (int k = 0; k < 4; ++k)
        values.GetVector(static_cast<BuiltinVectorParam>(kShaderVecShadowSplitSpheres0 + k)) =
            BuiltinVector{splitSpheres[k].x, splitSpheres[k].y, splitSpheres[k].z, splitSpheres[k].w};
    values.GetVector(kShaderVecShadowSplitSqRadii) =
        BuiltinVector{splitSpheres[0].w, splitSpheres[1].w, splitSpheres[2].w, splitSpheres[3].w};
    // A cascade's texels against cascade 0's: the x axis of its world-to-shadow matrix.
    float scales[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    const float first = worldToShadow[0].GetXAxisLength() + 1e-6f;
    for (int k = 1; k < 4; ++k)
        scales[k] = first / (worldToShadow[k].GetXAxisLength() + 1e-6f);
    values.GetVector(kShaderVecShadowCascadeScales) = BuiltinVector{scales[0], scales[1], scales[2], scales[3]};
}

void ApplyReversedDepth(bool reversed, const Matrix4x4f& source, Matrix4x4f& destination)
{
    destination = source;
    if (!reversed)
        return;
    for (int column = 0; column < 4; ++column)
        destination.Get(2, column) = -destination.Get(2, column);
}
