/*
 * Implements a GUI element that draws one texture as a nine-slice, placed by its Transform and a
 * pixel inset. Loading or setting a texture caches its size and mip shift, and a shader property
 * sheet is then built from them. RenderGUIElement compares that cache with the live texture,
 * rebuilds the sheet if they differ, sets up a pixel projection, writes the quad and draws it once
 * per usable shader pass. The material, quad and upload helpers are the ones DrawGUITexture uses.
 */
#include "Runtime/Camera/GUITexture.h"

#include <math.h>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Mesh/Base/DynamicVBO.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Shaders/Base/DeviceMatrices.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Shaders/Base/ShaderPropertySheet.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderRuntimeAccess.h"
#include "Runtime/Textures/Texture.h"

// There is no start-up hook because the shared material is made on first use; only its clean-up
// needs one.
MORVA_ATTACH_CLASS_WITH_HOOKS(GUITexture, 131, nullptr, nullptr, &GUITexture::CleanupClass);

namespace
{
    int32_t TextureMainTexName()
    {
        static FastPropertyName name;
        if (!name.IsValid())
            name.Init("_MainTex");
        return name.index;
    }

    uint8_t ToByte(float v)
    {
        // Clamping comes first because converting an out-of-range float to uint8_t is undefined.
        // 0.5 gives floor(128.0) = 128, and 1.7 gives 255.
        v = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
        return (uint8_t)floorf(v * 255.0f + 0.5f);
    }

    int MipShiftOf(const Texture& texture)
    {
        // The global texture limit counts only for textures with mip levels; others have no
        // smaller level to fall back to.
        return texture.HasMipMap() ? Texture::GetMasterTextureLimit() : 0;
    }
}

GUITexture::GUITexture(MemLabelIdentifier label, CreationMode mode)
    : GUIElement(label, mode), m_Color(0.5f, 0.5f, 0.5f, 0.5f), m_PixelInset(0, 0, 0, 0)
{
}

GUITexture::~GUITexture()
{
    // Gives up the reference this object holds on its sheet. It is null if no sheet was ever
    // built.
    if (m_Sheet != nullptr)
        m_Sheet->Release();
    m_Sheet = nullptr;
}

void GUITexture::CleanupClass()
{
    ForgetGUITextureMaterial();
}

template<class TransferFunction>
void GUITexture::Transfer(TransferFunction& transfer)
{
    // The strings are the names the fields are stored under, so renaming one detaches it from data
    // already saved. The cached size, mip shift and sheet aren't transferred; AwakeAfterLoad
    // derives them again.
    Super::Transfer(transfer);
    transfer.Transfer(m_Texture, "m_Texture");
    transfer.Transfer(m_Color, "m_Color");
    transfer.Transfer(m_PixelInset, "m_PixelInset");
    transfer.Transfer(m_LeftBorder, "m_LeftBorder");
    transfer.Transfer(m_RightBorder, "m_RightBorder");
    transfer.Transfer(m_TopBorder, "m_TopBorder");
    transfer.Transfer(m_BottomBorder, "m_BottomBorder");
}

MORVA_IMPLEMENT_TRANSFERS(GUITexture)

void GUITexture::Reset()
{
    // The texture, its cached size and the sheet are left as they were.
    Super::Reset();
    m_LeftBorder = m_RightBorder = m_TopBorder = m_BottomBorder = 0;
    m_Color = ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f);
    m_PixelInset = Rectf(0, 0, 0, 0);
}

void GUITexture::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    // The size must be cached before the build, which reads m_CachedMipShift.
    CacheTextureSize(m_Texture.Get());
    BuildPropertySheet();
}

void GUITexture::SetColor(const ColorRGBAf& color)
{
    m_Color = color;
    BuildPropertySheet();
}

Texture* GUITexture::GetTexture() const
{
    return m_Texture.Get();
}

void GUITexture::SetTexture(Texture* texture)
{
    m_Texture = PPtr<Texture>(texture);
    // Same order as after loading: the sheet's scale depends on the mip shift cached here.
    CacheTextureSize(texture);
    BuildPropertySheet();
}

void GUITexture::SetBorders(int left, int right, int top, int bottom)
{
    // Borders go into the vertices at each render and not into the sheet, so no rebuild is needed.
    m_LeftBorder = left;
    m_RightBorder = right;
    m_TopBorder = top;
    m_BottomBorder = bottom;
}

void GUITexture::CacheTextureSize(const Texture* texture)
{
    // Null resets all three values to 0, so a real texture set later differs from the cache.
    m_CachedWidth = texture != nullptr ? texture->GetDataWidth() : 0;
    m_CachedHeight = texture != nullptr ? texture->GetDataHeight() : 0;
    m_CachedMipShift = texture != nullptr ? MipShiftOf(*texture) : 0;
}

void GUITexture::BuildPropertySheet()
{
    Material* material = GetGUITextureMaterial();
    Shader* shader = material != nullptr ? material->GetShader() : nullptr;
    ShaderPropertySheet* sheet = shader != nullptr ? shader->CreateDefaultPropertySheet(kMemShader) : nullptr;
    // Without the shader an empty sheet stands in, so the calls below have an object to fill and
    // m_Sheet is set after every build.
    if (sheet == nullptr)
        sheet = MORVA_NEW(ShaderPropertySheet, kMemShader)(kMemShader);
    Texture* texture = m_Texture.Get();
    sheet->SetTexture(TextureMainTexName(), texture);
    const Vector2f scale = texture != nullptr ? GUITextureStoreScale(*texture, m_CachedMipShift) : Vector2f(1, 1);
    sheet->SetTextureScaleOffset(TextureMainTexName(), scale, Vector2f(0.0f, 0.0f));
    // The hash comes after the last property is set, so that it covers the texture and its scale.
    sheet->ComputeHash();
    // The old sheet is released only once its replacement is complete, and m_Sheet then takes over
    // the new sheet's reference.
    if (m_Sheet != nullptr)
        m_Sheet->Release();
    m_Sheet = sheet;
}

Rectf GUITexture::GetScreenRect(const Rectf& cameraRect)
{
    Transform* transform = GetGameObject().QueryComponent<Transform>();
    const Vector3f p = transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0);
    const Vector3f s = transform != nullptr ? transform->GetLossyScale() : Vector3f(1, 1, 1);
    const float W = cameraRect.width, H = cameraRect.height;
    const Rectf& inset = m_PixelInset;
    Rectf rect;
    // The position is the centre, in fractions of the camera rectangle, and the inset is added in
    // pixels. At position 0.5, scale 0, width 800 and an inset of x -32 and width 64, x is 368 and
    // the width 400 - 32 + 64 - 368 = 64. A scale of 0 therefore gives a size set by the inset
    // alone.
    rect.x = (p.x - s.x / 2) * W + inset.x;
    rect.y = (p.y - s.y / 2) * H + inset.y;
    rect.width = (p.x + s.x / 2) * W + inset.x + inset.width - rect.x;
    rect.height = (p.y + s.y / 2) * H + inset.y + inset.height - rect.y;
    return rect;
}

void GUITexture::RenderGUIElement(const Rectf& cameraRect, ShaderPassContext& context)
{
    Texture* texture = m_Texture.Get();
    GfxDevice* device = GetUncheckedGraphicsDevice();
    Material* material = GetGUITextureMaterial();
    Shader* shader = material != nullptr ? material->GetShader() : nullptr;
    if (texture == nullptr || device == nullptr || shader == nullptr)
        return;
    // Catches changes that pass through no setter, such as a texture resized in place or a new
    // global mip limit. It must run before the cached size is used for the texture coordinates
    // below.
    if (texture->GetDataWidth() != m_CachedWidth || texture->GetDataHeight() != m_CachedHeight ||
        MipShiftOf(*texture) != m_CachedMipShift || m_Sheet == nullptr)
    {
        CacheTextureSize(texture);
        BuildPropertySheet();
    }
    DeviceMatricesScope saved(*device);
    Matrix4x4f projection;
    // One unit equals one pixel, with the origin at the camera rectangle's own corner, so its x
    // and y play no part. The quad's z of 0 lies within the -1 to 100 range.
    projection.SetOrtho(0.0f, cameraRect.width, 0.0f, cameraRect.height, -1.0f, 100.0f);
    device->SetProjectionMatrix(projection);
    device->SetViewMatrix(Matrix4x4f::identity);
    device->SetWorldMatrix(Matrix4x4f::identity);

    const Rectf rect = GetScreenRect(cameraRect);
    const float x0 = floorf(rect.x + 0.5f), x1 = floorf(rect.x + rect.width + 0.5f);
    const float y0 = floorf(rect.y + 0.5f), y1 = floorf(rect.y + rect.height + 0.5f);
    // The fallback to 1 avoids dividing by zero for a texture that reports no size.
    const float tw = (float)(m_CachedWidth > 0 ? m_CachedWidth : 1), th = (float)(m_CachedHeight > 0 ? m_CachedHeight : 1);
    const float xs[4] = {x0, x0 + (float)m_LeftBorder, x1 - (float)m_RightBorder, x1};
    // Border pixels are turned into fractions of the texture: borders of 16 on a 64-texel width
    // give u values of 0, 0.25, 0.75 and 1.
    const float us[4] = {0.0f, (float)m_LeftBorder / tw, 1.0f - (float)m_RightBorder / tw, 1.0f};
    // y runs upward here, so the low y goes with the low v; DrawGUITexture reverses its rows to
    // get the same pairing.
    const float ys[4] = {y0, y0 + (float)m_BottomBorder, y1 - (float)m_TopBorder, y1};
    const float vs[4] = {0.0f, (float)m_BottomBorder / th, 1.0f - (float)m_TopBorder / th, 1.0f};
    // The colour reaches the shader through the vertices, packed to 8 bits per channel.
    const ColorRGBA32 color(ToByte(m_Color.r), ToByte(m_Color.g), ToByte(m_Color.b), ToByte(m_Color.a));
    GUIQuadGeometry quad;
    // The nine-slice form is used even with zero borders: the outer cells then have no area and
    // the centre cell covers the whole rectangle.
    WriteGUIQuad(quad, xs, us, ys, vs, color.AsUInt32(), true);

    const int subShader = shader->GetActiveSubShaderIndex();
    const int passCount = GetActivePassCount(shader);
    DynamicChunkHandle chunk;
    bool uploaded = false;
    for (int pass = 0; pass < passCount; ++pass)
    {
        // A negative result means the pass can't be drawn and is skipped; otherwise it tells the
        // draw which vertex channels the pass reads.
        const int channels = ApplyShaderPass(*shader, subShader, pass, 0, m_Sheet, context, 0);
        if (channels < 0)
            continue;
        // The chunk is filled for the first usable pass and reused by the rest.
        if (!uploaded && !(uploaded = UploadGUIQuad(quad, chunk)))
            return;
        DrawGUIQuadChunk(chunk, channels);
    }
}
