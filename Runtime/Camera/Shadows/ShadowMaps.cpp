/*
 * Works out the settings a light's shadow map is drawn with and the values shaders later read it
 * by. The functions keep no state of their own: results go back through return values and out
 * parameters, into the keyword set of the passed context, or into the device's built-in shader
 * values. Sizes and formats come from the light type and the graphics capabilities. The spot
 * matrices are built from the two small helpers at the end, which fix the depth direction first
 * and then map clip space to texture space. The command-buffer function picks its pass mask
 * through the two mask functions.
 */
#include "Runtime/Camera/Shadows/ShadowMaps.h"

#include "Runtime/Camera/Lights/SharedLightData.h"
#include "Runtime/Camera/Shadows/ShadowCulling.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Renderers/RenderingCommandBuffer.h"
#include "Runtime/Renderers/RenderingConstants.h"
#include "Runtime/Shaders/GlobalShaderState.h"

namespace
{
    // A power of two stays; 0 and below give 1.
    int NextPowerOfTwo(int value)
    {
        // Doubling stops at 2^30, so the shift never overflows an int: 1000 gives 1024, and a
        // value above 2^30 gives 2^30.
        int result = 1;
        while (result < value && result < (1 << 30))
            result <<= 1;
        return result;
    }

    int Min(int a, int b) { return a < b ? a : b; }
    int Max(int a, int b) { return a > b ? a : b; }
    float MaxF(float a, float b) { return a > b ? a : b; }

    // A zero or negative shift leaves the size alone, which also avoids shifting by a negative
    // count, undefined in C++. 4096 with shift 2 gives 1024.
    int Shifted(int size, int shift) { return shift > 0 ? size >> shift : size; }

    // The light's shadow near plane, but at least min(0.1, range / 100).
    float LocalLightNearPlane(float shadowNearPlane, float range)
    {
        // Range 5 gives a lower bound of 0.05, range 50 gives 0.1. For a positive range this keeps
        // the near plane above zero, which a perspective projection needs.
        const float lower = range * 0.01f < 0.1f ? range * 0.01f : 0.1f;
        return shadowNearPlane > lower ? shadowNearPlane : lower;
    }
}

int CalculateShadowMapSize(const CameraShadowCullState& state, int lightType, const Vector2f& lightScreenSize,
                           int resolutionShift, int customResolution)
{
    // Other light types get a fixed size, whatever the viewport, the custom resolution or the
    // device.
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
            // Based on the longer viewport side, since a directional light has no screen size of
            // its own. At 1920x1080 the product is about 7296, rounded up to 8192; shift 1 halves
            // that to 4096, and the cap below then decides.
            size = custom ? NextPowerOfTwo(customResolution)
                          : Shifted(NextPowerOfTwo(static_cast<int>(static_cast<int>(MaxF(width, height)) * 3.8f)),
                                    resolutionShift);
            // The cap doubles at shift 0, so full resolution really yields a larger map: with
            // plenty of memory, 8192 becomes 4096 at shift 0, while 4096 at shift 1 becomes 2048.
            // A custom size skips the shift but is still held by this cap.
            cap = plentyOfMemory ? (resolutionShift == 0 ? 4096 : 2048) : (resolutionShift == 0 ? 2048 : 1024);
            cap = Min(cap, caps.maxRenderbufferSize);
            floor = 32;
            break;
        case kLightSpot:
            // A light covering a quarter of a 1920x1080 viewport each way gives max(480, 270) * 2
            // = 960, rounded up to 1024 before the shift.
            size = custom ? NextPowerOfTwo(customResolution)
                          : Shifted(NextPowerOfTwo(static_cast<int>(
                                        2.0f * MaxF(lightScreenSize.x * width, lightScreenSize.y * height))),
                                    resolutionShift);
            cap = Min(plentyOfMemory ? 2048 : 1024, caps.maxRenderbufferSize);
            break;
        default:
            // As for spots but without the doubling, because this is the size of one cube face:
            // the same quarter coverage gives 480, rounded up to 512. The cap therefore comes from
            // the cube map limit instead of the render buffer limit.
            size = custom ? NextPowerOfTwo(customResolution)
                          : Shifted(NextPowerOfTwo(static_cast<int>(
                                        MaxF(lightScreenSize.x * width, lightScreenSize.y * height))),
                                    resolutionShift);
            cap = Min(plentyOfMemory ? 1024 : 512, caps.maxCubeMapSize);
            break;
    }
    // The floor is tested first, so the cap applies only to sizes that reach the floor. A custom
    // spot resolution of 3 rounds to 4 and returns 16.
    return size < floor ? floor : Max(Min(size, cap), 0);
}

bool ChooseShadowMapFormat(int lightType, int& colorFormat, bool& cubeMap)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    // Written before any return, so the caller can read it even on failure; colorFormat is written
    // only when the result is true.
    cubeMap = lightType == kLightPoint;
    if (!cubeMap)
    {
        colorFormat = caps.hasNativeShadowMaps ? 3 : 1;
        return true;
    }
    if (!caps.hasRenderToCubemap)
        return false;
    const GfxDevice* device = GetUncheckedGraphicsDevice();
    const int renderer = device != nullptr ? device->GetRendererCode() : kGfxRendererNone;
    // OpenGL core shares the one-entry list with the two ES renderers. Without a device the
    // renderer counts as none and takes the longer list.
    const bool gles = renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES3x ||
                      renderer == kGfxRendererOpenGLCore;
    static const int kGlesFormats[] = {0};
    static const int kOtherFormats[] = {14, 12, 15};
    const int* formats = gles ? kGlesFormats : kOtherFormats;
    const int count = gles ? 1 : 3;
    // The order of the list is the order of preference: the first supported entry wins.
    for (int i = 0; i < count; ++i)
        if (caps.supportsRenderTextureFormat[formats[i]])
        {
            colorFormat = formats[i];
            return true;
        }
    return false;
}

void SetShadowKeywords(ShaderPassContext& context, int lightType, int shadowType, int shadowProjection,
                       bool screenSpace, bool softAllowed)
{
    // Each keyword is set either on or off, so nothing carries over from the previous light. The
    // single-cascade keyword is not touched here; SetCascadeShaderParams owns it.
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
    // Relies on the shadow keywords having consecutive values with these two as the ends. One
    // added outside the range would stay on after the clean-up.
    for (int bit = kShadowKeywordDepth; bit <= kShadowKeywordSingleCascade; ++bit)
        context.keywords.Disable(bit);
}

void SetCascadeShaderParams(const Matrix4x4f worldToShadow[4], int cascadeCount, const float splitDistances[5],
                            const Vector4f splitSpheres[4], ShaderPassContext& context)
{
    // Done before the device check, so the keyword is right even when there is no device to take
    // the values.
    if (cascadeCount < 2)
        context.keywords.Enable(kShadowKeywordSingleCascade);
    else
        context.keywords.Disable(kShadowKeywordSingleCascade);
    GfxDevice* device = GetUncheckedGraphicsDevice();
    if (device == nullptr)
        return;
    BuiltinShaderParamValues& values = device->GetBuiltinParamValues();
    // Relies on the four matrix parameters being consecutive. All four matrices, four spheres and
    // five distances are read whatever cascadeCount is, so the caller must fill the unused entries
    // too.
    for (int k = 1; k < 4; ++k)
        values.GetMatrix(static_cast<BuiltinMatrixParam>(kShaderMatWorldToShadow0 + k)) = worldToShadow[k];
    // Distances 0, 10, 30, 70, 150 give near ends 0, 10, 30, 70 and far ends 10, 30, 70, 150, so
    // each cascade starts where the one before it stops.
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
    // The axis length is how much of the map one world unit covers. If cascade 0 has 0.1 and
    // cascade 1 has 0.025, cascade 1's scale is 4: its texels are four times as wide. The small
    // addend keeps the division finite when an unused cascade's matrix is zero.
    const float first = worldToShadow[0].GetXAxisLength() + 1e-6f;
    for (int k = 1; k < 4; ++k)
        scales[k] = first / (worldToShadow[k].GetXAxisLength() + 1e-6f);
    values.GetVector(kShaderVecShadowCascadeScales) = BuiltinVector{scales[0], scales[1], scales[2], scales[3]};
}

uint32_t GetShadowMapEventMask(int lightType)
{
    switch (lightType)
    {
        case kLightDirectional: return kShadowPassAllCascades;
        case kLightPoint: return kShadowPassAllCubeFaces;
        default: return kShadowPassSpot;
    }
}

uint32_t GetShadowMapPassMask(int lightType, int pass)
{
    switch (lightType)
    {
        case kLightDirectional: return ShadowPassCascade(pass);
        case kLightPoint: return ShadowPassCubeFace(pass);
        default: return kShadowPassSpot;
    }
}

void ExecuteLightCommandBuffers(const SharedLightData& light, int event, int pass, ShaderPassContext& context,
                                RenderNodeQueue& queue)
{
    const RenderEventCommandBuffers& buffers = light.GetCommandBuffers();
    switch (event)
    {
        case kLightEventBeforeShadowMap:
        case kLightEventAfterShadowMap:
            buffers.ExecuteCommandBuffers(event, GetShadowMapEventMask(light.m_Type), context, queue);
            break;
        case kLightEventBeforeShadowMapPass:
        case kLightEventAfterShadowMapPass:
            buffers.ExecuteCommandBuffers(event, GetShadowMapPassMask(light.m_Type, pass), context, queue);
            break;
        case kLightEventBeforeScreenspaceMask:
        case kLightEventAfterScreenspaceMask:
        {
            // The previous value is put back, not false, so a caller that had already allowed
            // stencil state keeps it.
            const bool saved = context.stencilStateAllowed;
            context.stencilStateAllowed = true;
            buffers.ExecuteCommandBuffers(event, 0xFFFFFFFFu, context, queue);
            context.stencilStateAllowed = saved;
            break;
        }
        default:
            break;
    }
}

void CalculatePointLightShadowFaces(const Vector3f& position, float range, float shadowNearPlane,
                                    PointLightShadowFaces& out)
{
    // Rows x, y, z of each face's basis.
    static const Vector3f kFaceBases[6][3] = {
        {Vector3f(0, 0, -1), Vector3f(0, -1, 0), Vector3f(-1, 0, 0)},  // +X
        {Vector3f(0, 0, 1), Vector3f(0, -1, 0), Vector3f(1, 0, 0)},    // -X
        {Vector3f(1, 0, 0), Vector3f(0, 0, 1), Vector3f(0, -1, 0)},    // +Y
        {Vector3f(1, 0, 0), Vector3f(0, 0, -1), Vector3f(0, 1, 0)},    // -Y
        {Vector3f(1, 0, 0), Vector3f(0, -1, 0), Vector3f(0, 0, -1)},   // +Z
        {Vector3f(-1, 0, 0), Vector3f(0, -1, 0), Vector3f(0, 0, 1)},   // -Z
    };
    const float nearPlane = LocalLightNearPlane(shadowNearPlane, range);
    // The extra 1 % puts geometry exactly at the range inside the far plane, not on it: range 10
    // ends at 10.1.
    const float farPlane = range * 1.01f;
    Matrix4x4f translation;
    translation.SetTranslate(-position);
    for (int f = 0; f < 6; ++f)
    {
        // The basis multiplies from the left of the translation, so a world point is first made
        // relative to the light and then turned into the face.
        out.views[f].SetFromRows(kFaceBases[f][0], kFaceBases[f][1], kFaceBases[f][2]);
        out.views[f] *= translation;
        out.projections[f].SetPerspective(90.0f, 1.0f, nearPlane, farPlane);
        // View space looks down -z, so the look direction is the negated z row: (-1, 0, 0) for the
        // first face gives +X.
        out.directions[f] = -kFaceBases[f][2];
    }
}

void GetShadowBiasMatrix(Matrix4x4f& out)
{
    out.SetIdentity();
    for (int axis = 0; axis < 3; ++axis)
    {
        // Each axis becomes v * 0.5 + 0.5: -1 goes to 0, 0 to 0.5 and 1 to 1. Column 3 is the
        // offset.
        out.Get(axis, axis) = 0.5f;
        out.Get(axis, 3) = 0.5f;
    }
}

void CalculateSpotLightShadowMatrices(const SharedLightData& light, bool reversedDepth, Matrix4x4f& view,
                                      Matrix4x4f& projection, Matrix4x4f& worldToShadow)
{
    // The light looks down its +z; view space looks down -z.
    Matrix4x4f flip;
    // A point 5 units in front of the light has local z 5 and view z -5. The flip must come after
    // world-to-local, hence on its left.
    flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
    view = flip;
    view *= light.m_WorldToLocal;
    const float nearPlane = LocalLightNearPlane(light.m_Shadows.m_NearPlane, light.m_Range);
    Matrix4x4f perspective;
    perspective.SetPerspectiveFromCotangent(light.m_CotanHalfSpotAngle, nearPlane, light.m_Range);
    // The flipped projection is the one used below, so stored and compared depth run the same way.
    ApplyReversedDepth(reversedDepth, perspective, projection);
    GetShadowBiasMatrix(worldToShadow);
    // The product is bias * projection * view: a point meets the view first and the bias last.
    worldToShadow *= projection;
    worldToShadow *= view;
}

void ApplyReversedDepth(bool reversed, const Matrix4x4f& source, Matrix4x4f& destination)
{
    destination = source;
    if (!reversed)
        return;
    // Negating the z row turns clip depth z into -z and leaves w alone. After the bias, the near
    // plane then lands at 1 and the far plane at 0.
    for (int column = 0; column < 4; ++column)
        destination.Get(2, column) = -destination.Get(2, column);
}
