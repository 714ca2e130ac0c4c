/*
 * Fills cube textures in two ways: with a camera looking along each axis, and with quads that
 * cover a face and carry cube directions. Blend and filter share one path: a cached material is
 * applied through a MaterialDrawContext, the per-face values go into its sheet, and DrawCubeFace
 * sends them with one quad. Both need the orthographic matrices set first, since the quads use
 * 0..1 coordinates. While the filter runs, its chain is split between two cubes, odd mips in b and
 * even ones in a. The camera path renders every requested face into one temporary texture and
 * copies it out before the next.
 */
#include "Runtime/Camera/CubemapRendering.h"

#include <math.h>

#include <algorithm>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraDrawing.h"
#include "Runtime/Camera/CameraStack.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Renderers/RenderBufferManager.h"
#include "Runtime/Shaders/Base/DeviceMatrices.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Shaders/Base/ShaderPropertyLookup.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TextureFormat.h"

// [SECTION] Faces
namespace
{
    // Indexed by face, then matrix row. The third row is the negated facing direction, so what a
    // face looks at lands on negative view z: face 0 takes (5, 0, 0) to (0, 0, -5).
    const float kFaceRows[6][3][3] = {
        {{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}}, {{0, 0, 1}, {0, -1, 0}, {1, 0, 0}},
        {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}},   {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
        {{1, 0, 0}, {0, -1, 0}, {0, 0, -1}},  {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}},
    };

    // The corner order has to match kCorners in DrawCubeFace. The vectors are not normalised;
    // interpolated over face 0 they give (1, 0, 0) at the centre.
    const Vector3f kFaceDirections[6][4] = {
        {{1, 1, 1}, {1, -1, 1}, {1, -1, -1}, {1, 1, -1}},
        {{-1, 1, -1}, {-1, -1, -1}, {-1, -1, 1}, {-1, 1, 1}},
        {{-1, 1, -1}, {-1, 1, 1}, {1, 1, 1}, {1, 1, -1}},
        {{-1, -1, 1}, {-1, -1, -1}, {1, -1, -1}, {1, -1, 1}},
        {{-1, 1, 1}, {-1, -1, 1}, {1, -1, 1}, {1, 1, 1}},
        {{1, 1, -1}, {1, -1, -1}, {-1, -1, -1}, {-1, 1, -1}},
    };

    // One step of 1/65536 below 1, the same step CubeFilter::Draw takes off after each quad.
    const float kFirstFaceDepth = 0.99998474f;
    int MainTex()
    {
        static const int name = PropertyNameToIndex("_MainTex");
        return name;
    }
}

// A face outside 0..5 gives face 0. Only the upper 3x3 is replaced, so the result can be
// multiplied by a translation as it is.
Matrix4x4f GetCubeFaceRotation(int face)
{
    const float(*rows)[3] = kFaceRows[face >= 0 && face < 6 ? face : 0];
    Matrix4x4f m = Matrix4x4f::identity;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m.Get(r, c) = rows[r][c];
    return m;
}

const Vector3f* GetCubeFaceDirections(int face)
{
    return kFaceDirections[face >= 0 && face < 6 ? face : 0];
}

MaterialDrawContext::MaterialDrawContext()
    : material(nullptr), channels(-1), properties(kMemTempAlloc), device(GetUncheckedGraphicsDevice())
{
}

// Only the pointer is compared, so values set on a material after it was applied do not cause a
// second ApplyPass; set them before this call. channels becomes -1 when the material, its shader
// or the global state is missing.
void MaterialDrawContext::UseMaterial(Material* newMaterial)
{
    if (newMaterial == material)
        return;
    material = newMaterial;
    GlobalShaderState* context = GetGlobalShaderState();
    Shader* shader = material != nullptr ? material->GetShader() : nullptr;
    channels = context != nullptr && shader != nullptr
                   ? material->ApplyPass(0, *context, shader->GetActiveSubShaderIndex(), 0)
                   : -1;
}

// Expects UseMaterial to have run, because the quad is drawn with whatever pass and vertex
// channels it left behind, and the matrices to map 0..1 onto the whole face.
void DrawCubeFace(GfxDevice& device, MaterialDrawContext& context, RenderTexture* cube, int mip, int face, float z)
{
    RenderTexture::SetActive(cube, mip, face, 0);
    // OpenGL ES devices keep tiles of a target's earlier contents unless it is cleared.
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (caps.gl.isESLevel || caps.gl.isES2Level)
        device.Clear(kGfxClearColor, ColorRGBAf(1, 0, 0, 0), 1.0f, 0);
    GfxDevice& target = context.device != nullptr ? *context.device : device;
    // The sheet is handed over before it is emptied. Nothing carries over to the next face, so
    // callers set every per-face value again inside their face loops.
    target.SetShaderPropertiesCopied(context.properties);
    context.properties.Clear(true);
    const Vector3f* directions = GetCubeFaceDirections(face);
    static const float kCorners[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    device.ImmediateBegin(2, context.channels);
    for (int i = 0; i < 4; ++i)
    {
        device.ImmediateTexCoord(0, directions[i].x, directions[i].y, directions[i].z);
        device.ImmediateVertex(kCorners[i][0], kCorners[i][1], z);
    }
    device.ImmediateEnd();
}

// [SECTION] Materials
namespace
{
    // Instance ids, not pointers: a material destroyed in the meantime is looked up as null and
    // made again.
    InstanceID s_CubeBlend = kInstanceIDNone;
    InstanceID s_CubeCopy = kInstanceIDNone;
    InstanceID s_CubeBlur = kInstanceIDNone;

    // A failed shader lookup stores kInstanceIDNone, so the next call searches again instead of
    // remembering the failure.
    Material* CachedMaterial(InstanceID& cache, const char* shaderName)
    {
        if (Material* material = PPtr<Material>::FromInstanceID(cache).Get())
            return material;
        ScriptMapper* mapper = GetScriptMapper();
        Shader* shader = mapper != nullptr ? mapper->FindShader(core::string(shaderName)) : nullptr;
        Material* material = shader != nullptr ? Material::CreateMaterial(shader, 61) : nullptr;
        cache = material != nullptr ? material->GetInstanceID() : kInstanceIDNone;
        return material;
    }
}

Material* GetCubeBlendMaterial()
{
    return CachedMaterial(s_CubeBlend, "Hidden/CubeBlend");
}

Material* GetCubeCopyMaterial()
{
    return CachedMaterial(s_CubeCopy, "Hidden/CubeCopy");
}

Material* GetCubeBlurMaterial()
{
    return CachedMaterial(s_CubeBlur, "Hidden/CubeBlur");
}

// Drops the ids only; the materials themselves are not destroyed here.
void ForgetCubeMaterials()
{
    s_CubeBlend = s_CubeCopy = s_CubeBlur = kInstanceIDNone;
}

// [SECTION] Blend
bool CubeBlend(Texture* a, Texture* b, RenderTexture* destination, float t)
{
    Material* material = GetCubeBlendMaterial();
    GfxDevice* device = GetUncheckedGraphicsDevice();
    if (material == nullptr || device == nullptr || destination == nullptr)
        return false;
    static const int kTexA = PropertyNameToIndex("_TexA");
    static const int kTexB = PropertyNameToIndex("_TexB");
    static const int kValue = PropertyNameToIndex("_value");
    static const int kLevel = PropertyNameToIndex("_Level");
    // The textures and the blend value belong to the material and are the same for all faces, so
    // they are set once, before UseMaterial applies the pass. Only _Level changes, and it travels
    // in the sheet.
    material->SetTexture(kTexA, a);
    material->SetTexture(kTexB, b);
    material->SetFloat(kValue, std::min(std::max(t, 0.0f), 1.0f));

    MaterialDrawContext context;
    {
        DeviceMatricesScope saved(*device);
        SetupOrthoMatrices(*device, -1.0f, 100.0f);
        device->SetInvertProjectionMatrix(destination->GetTexelSize().y < 0.0f);
        context.UseMaterial(material);
        // With no mip chain, or with the flag for generated mips, only mip 0 is drawn. Otherwise
        // the loop runs down to width 1: a width of 64 gives mips 0..6, 42 quads.
        const bool oneMip = !destination->HasMipMap() || (destination->GetFlags() & RenderTexture::kFlagGenerateMips) != 0;
        for (int mip = 0; (destination->GetWidth() >> mip) > 0; ++mip)
        {
            for (int face = 0; face < 6; ++face)
            {
                context.properties.SetFloat(kLevel, 0, (float)mip);
                DrawCubeFace(*device, context, destination, mip, face, 0.9999847f);
            }
            if (oneMip)
                break;
        }
        RenderTexture::SetActive(nullptr);
    }
    return true;
}

// [SECTION] Filter
float RemapReflectionLevel(int k, int width, int halfWidth)
{
    // Below 2 the mip is the 1-texel end of the chain, which reads level 7 whatever k and width
    // are.
    if (halfWidth < 2)
        return 7.0f;
    // A target size on a power curve, turned into a level below. For width 128, k = 1 gives about
    // 8.5, k = 3 about 68.6 and k = 6 exactly 256.
    const double p = pow((double)k / 6.0, 1.9) * 2.0 * (double)width;
    int level = 8;
    // Finds the largest level from 8 down whose power of two does not exceed p, stopping at 0.
    while (level > 0 && ldexp(1.0, level) > p)
        --level;
    const double low = ldexp(1.0, level);
    // The position between two powers of two, linear in p. With p = 8.5, level is 3 and frac about
    // 0.06, so the result is about 2.06; p = 256 gives level 8, frac 0 and a result of 7.
    const double frac = (p - low) / (ldexp(1.0, level + 1) - low);
    return (float)((double)(level - 1) + frac);
}

namespace
{
    // Runs one copy or blur over the faces of the mask. One instance serves a whole
    // ConvolveReflectionCube call, so its context skips reapplying an unchanged material and its
    // depth keeps falling across all passes.
    class CubeFilter
    {
    public:
        CubeFilter(GfxDevice& device, uint32_t faceMask, Material* copy, Material* blur)
            : m_Device(device), m_FaceMask(faceMask), m_Copy(copy), m_Blur(blur)
        {
        }

        // sourceLevel may be fractional, which the final remap uses; mip is the whole level drawn
        // into.
        void Copy(RenderTexture* source, float sourceLevel, RenderTexture* destination, int mip)
        {
            static const int kLevel = PropertyNameToIndex("_Level");
            m_Context.UseMaterial(m_Copy);
            for (int face = 0; face < 6; ++face)
            {
                if ((m_FaceMask & (1u << face)) == 0)
                    continue;
                m_Context.properties.SetTexture(MainTex(), source);
                m_Context.properties.SetFloat(kLevel, 0, sourceLevel);
                Draw(destination, mip, face);
            }
        }

        void Blur(RenderTexture* source, int sourceMip, RenderTexture* destination, int mip, float texel)
        {
            static const int kLevel = PropertyNameToIndex("_Level");
            static const int kTexel = PropertyNameToIndex("_Texel");
            static const int kScale = PropertyNameToIndex("_Scale");
            static const int kRadius = PropertyNameToIndex("_Radius");
            m_Context.UseMaterial(m_Blur);
            for (int face = 0; face < 6; ++face)
            {
                if ((m_FaceMask & (1u << face)) == 0)
                    continue;
                m_Context.properties.SetTexture(MainTex(), source);
                m_Context.properties.SetFloat(kTexel, 0, texel);
                m_Context.properties.SetFloat(kScale, 0, 1.0f);
                m_Context.properties.SetFloat(kRadius, 0, 3.0f);
                m_Context.properties.SetFloat(kLevel, 0, (float)sourceMip);
                Draw(destination, mip, face);
            }
        }

    private:
        void Draw(RenderTexture* destination, int mip, int face)
        {
            DrawCubeFace(m_Device, m_Context, destination, mip, face, m_Depth);
            // Each quad gets a smaller z than the one before, so no two draws of a filter share a
            // depth.
            m_Depth -= 1.0f / 65536.0f;
        }

        GfxDevice& m_Device;
        uint32_t m_FaceMask;
        Material* m_Copy;
        Material* m_Blur;
        MaterialDrawContext m_Context;
        float m_Depth = kFirstFaceDepth;
    };
}

// A chain may be built over several calls. Between them a holds every finished level, because a
// call that does not do the final remap copies its odd mips from b back into a.
int ConvolveReflectionCube(RenderTexture* a, RenderTexture* b, uint32_t flags, uint32_t faceMask, int firstMip,
                           int lastMip, bool finalStep)
{
    Material* copy = GetCubeCopyMaterial();
    Material* blur = GetCubeBlurMaterial();
    if (copy == nullptr || blur == nullptr)
        return -1;
    GfxDevice* device = GetUncheckedGraphicsDevice();
    if (device == nullptr || a == nullptr || b == nullptr)
        return 0;
    a->SetFilterMode(0);
    b->SetFilterMode(0);
    const bool beganFrame = !device->IsInsideFrame();
    if (beganFrame)
        device->BeginFrame();
    int result = 0;
    {
        DeviceMatricesScope saved(*device);
        SetupOrthoMatrices(*device, -1.0f, 100.0f);
        // The sign is read from b alone and also applies to the draws into a.
        device->SetInvertProjectionMatrix(b->GetTexelSize().y < 0.0f);
        CubeFilter filter(*device, faceMask, copy, blur);
        const int width = a->GetWidth();
        const bool faceFive = (faceMask & (1u << 5)) != 0;

        bool done = false;
        int n = width / 2;
        if (n >= 1)
        {
            // One over the size of the mip being written: for width 128, 1/64 at mip 1 and 1/32 at
            // mip 2.
            float texel = 1.0f / (float)n;
            for (int i = 1; n > 0; ++i, n /= 2, texel *= 2.0f)
            {
                // Resuming at an even mip needs the odd mip before it in b, while the earlier call
                // left it in a. For a range of 4..7 this copies mip 3 across first. Bit 0 of flags
                // skips the copy.
                if (i <= lastMip && i < firstMip && a != b && i == firstMip - 1 && (i & 1) != 0 && (flags & 1u) == 0)
                    filter.Copy(a, (float)i, b, i);
                if (firstMip <= i && i <= lastMip)
                {
                    // Each level reads the one above it from the other cube, so with two distinct
                    // cubes the texture being sampled is not the one being drawn into.
                    if ((i & 1) == 0)
                        filter.Blur(b, i - 1, a, i, texel);
                    else
                        filter.Blur(a, i - 1, b, i, texel);
                }
                // True once the range reaches the 1-texel mip: for width 128 that is mip 7, so a
                // lastMip of 6 leaves it false.
                if (i <= lastMip)
                    done = n == 1;
            }
        }

        if (done && finalStep)
        {
            // Completes b before a is overwritten. With firstMip 3, mips 0, 1, 2, 4 and 6 come
            // from a; 3, 5 and 7 were already drawn into b.
            for (int j = 0; (width >> j) > 0; ++j)
                if (j < firstMip || (j & 1) == 0)
                    filter.Copy(a, (float)j, b, j);
            // The remap reads fractional levels, so b leaves filter mode 0 before it.
            b->SetFilterMode(2);
            int k = 1;
            // Starts at mip 1, so mip 0 of a keeps the original picture.
            for (int half = width / 2; half > 0; half /= 2, ++k)
                filter.Copy(b, RemapReflectionLevel(k, width, half), a, k);
            result = faceFive ? 1 : 0;
        }
        else
        {
            // Gathers the odd mips of this range into a for the next call: a range of 1..4 copies
            // mips 1 and 3.
            if (a != b)
                for (int i = 1, size = width / 2; size > 0; i += 2, size /= 4)
                    if (firstMip <= i && i <= lastMip)
                        filter.Copy(b, (float)i, a, i);
            result = faceFive && done ? 1 : 0;
        }
        RenderTexture::SetActive(nullptr);
        // Until the chain is finished a stays in filter mode 0, which the next call would set
        // anyway.
        if (result == 1)
            a->SetFilterMode(2);
    }
    if (beganFrame)
        device->EndFrame();
    return result;
}

// [SECTION] Camera::RenderToCubemap
namespace
{
    // The render-texture format a cube map's pixels come from: the 8-bit colour formats the
    // device's default one, the float and half formats their own; -1 for the others.
    int CubemapRenderFormat(int textureFormat, const GfxDevice& device)
    {
        switch (textureFormat)
        {
            case kTexFormatRGBA32:
            case kTexFormatARGB32:
            case kTexFormatRGB24:
                return device.GetDefaultRenderTextureFormat();
            case kTexFormatRGBAHalf:
                return 2;
            case kTexFormatRGBAFloat:
                return 11;
            default:
                return -1;
        }
    }
}

// The faces are aligned to the world axes: the camera gives its position and settings, but its own
// rotation is replaced by the face's. Problems with the texture or the temporary are logged; a
// missing capability, device or face gives a plain false.
bool Camera::RenderToCubemap(Texture* texture, int faceMask, Shader* /*replacementShader*/, const char* /*replacementTag*/)
{
    GfxDevice* device = GetUncheckedGraphicsDevice();
    Cubemap* cubemap = texture != nullptr && texture->Is<Cubemap>() ? static_cast<Cubemap*>(texture) : nullptr;
    RenderTexture* cubeTexture =
        texture != nullptr && texture->Is<RenderTexture>() ? static_cast<RenderTexture*>(texture) : nullptr;
    int colorFormat = 0;
    if (cubemap != nullptr)
    {
        // The faces come back through ReadPixels, hence the need for a readable cubemap.
        if (!cubemap->IsReadable())
        {
            ErrorString("Unable to render to cubemap, make sure it's marked as'Readable'");
            return false;
        }
        colorFormat = device != nullptr ? CubemapRenderFormat(cubemap->GetActiveFormat(), *device) : -1;
        if (colorFormat < 0)
        {
            ErrorStringObject("Unsupported texture format to render to cubemap - needs to be RGBA32, ARGB32, RGB24, "
                              "RGBAFloat or RGBAHalf",
                              GetInstanceID());
            return false;
        }
    }
    else if (cubeTexture != nullptr)
    {
        if (cubeTexture->GetDimension() != kTexDimCube)
        {
            ErrorString("Render texture must be a cubemap");
            return false;
        }
        colorFormat = cubeTexture->GetColorFormat();
    }
    else
    {
        ErrorString("A valid Cubemap texture or render texture must be provided");
        return false;
    }
    ShaderPassContext* context = GetGlobalShaderState();
    if (!GetGraphicsCaps().hasRenderToCubemap || device == nullptr || context == nullptr)
        return false;
    // A mask naming none of the six faces renders nothing, which is no success.
    const int kAllCubeFaceBits = (1 << 6) - 1;
    if ((faceMask & kAllCubeFaceBits) == 0)
        return false;
    const bool beganFrame = !device->IsInsideFrame();
    if (beganFrame)
        device->BeginFrame();
    // From here on, each early return has to end the frame if this call began it.
    if (!device->IsValidState())
    {
        if (beganFrame)
            device->EndFrame();
        return false;
    }

    GetRenderManager().UpdateRenderersBeforeRendering();
    const int size = texture->GetDataWidth();
    const int samples = cubeTexture != nullptr ? cubeTexture->GetAntiAliasing() : 1;
    RenderBufferManager* pool = GetRenderBufferManagerPtr();
    RenderTexture* temporary = pool != nullptr ? pool->GetTempBuffer(size, size, 2, colorFormat, 0, 0, 0, samples) : nullptr;
    if (temporary == nullptr)
    {
        ErrorStringObject("Error while rendering to cubemap - failed to get temporary render texture", GetInstanceID());
        if (beganFrame)
            device->EndFrame();
        return false;
    }

    CameraRenderState savedState;
    // The state is saved before the target changes, and the target is switched before the scope
    // opens, so the scope's single-camera state starts out with the temporary texture.
    SaveRenderState(savedState);
    RenderTexture* savedTarget = m_TargetTexture.Get();
    SetTargetTexture(temporary);
    {
        CameraStackScope scope(*this);
        m_TargetTexture = PPtr<RenderTexture>(temporary);

        const int savedPath = m_RenderingPath;
        const float savedFov = m_FieldOfView;
        const float savedAspect = m_Aspect;
        const bool savedImplicitAspect = m_ImplicitAspect;
        // 90 degrees at aspect 1 makes a face reach exactly to its edges, so the six views meet
        // without gap or overlap. The implicit aspect is off so that 1 stays in force.
        m_FieldOfView = 90.0f;
        m_SavedFieldOfView = -1.0f;
        m_Aspect = 1.0f;
        m_ImplicitAspect = false;
        MarkProjectionDirty();
        // Paths other than 1 and 3 are replaced by 1 for these renders; the stored setting comes
        // back after the loop.
        const int path = GetRenderingPath();
        if (path != 1 && path != 3)
            m_RenderingPath = 1;

        Matrix4x4f translation;
        translation.SetTranslate(-GetPosition());
        device->SetInvertCulling(true);
        if (cubeTexture != nullptr)
            cubeTexture->DiscardContents();

        for (int face = 0; face < 6; ++face)
        {
            if ((faceMask & (1 << face)) == 0)
                continue;
            m_CurrentTargetTexture = temporary;
            // Translation is applied first, then rotation: with the camera at (10, 0, 0), the
            // point (15, 0, 0) becomes (5, 0, 0) and on face 0 ends at (0, 0, -5).
            Matrix4x4f view = GetCubeFaceRotation(face);
            view *= translation;
            SetWorldToCameraMatrix(view);
            // Every face looks another way, so each one is culled afresh.
            CullResults results;
            Cull(nullptr, "", results);
            UpdateVelocity();
            Render(results, *context, nullptr, kCameraRenderEvenDisabled | kCameraRenderSetTargets,
                   &GetDefaultPerformRenderFunction());
            ClearIntermediateRenderers();
            if (cubemap != nullptr)
            {
                RenderTexture::SetActive(temporary);
                cubemap->ReadPixels(face, 0, 0, size, size, 0, 0, 0);
            }
            else
            {
                RenderTexture::SetActive(cubeTexture, 0, face, 0);
                BlitWithMaterial(*context, temporary, cubeTexture, 0, GetBlitCopyMaterial(false), 0,
                                 kBlitSetRenderTarget | kBlitSetMainTexture, face, Vector2f(1.0f, 1.0f),
                                 Vector2f(0.0f, 0.0f));
            }
        }

        m_RenderingPath = savedPath;
        // Drops the face matrix so the view follows the transform again, and marks the matrices
        // dirty so they are rebuilt from the field of view and aspect restored below.
        m_ImplicitWorldToCamera = true;
        m_DirtyWorldToCamera = m_DirtyProjection = m_DirtyWorldToClip = m_DirtyNonJitteredProjection = true;
        m_FieldOfView = savedFov;
        m_Aspect = savedAspect;
        m_ImplicitAspect = savedImplicitAspect;
        m_TargetTexture = PPtr<RenderTexture>(savedTarget);
        SetTargetTexture(savedTarget);
        RestoreRenderState(savedState);
        device->SetInvertCulling(false);
        // Released only after the camera points back at its former target, so it does not keep a
        // texture the pool may hand out again.
        pool->ReleaseTempBuffer(temporary);
        // Once, after all faces have been read back, rather than per face.
        if (cubemap != nullptr)
            cubemap->UpdateImageData();
    }
    if (beganFrame)
        device->EndFrame();
    return true;
}
