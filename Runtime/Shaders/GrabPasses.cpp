/*
 * Puts what has been rendered so far into temporary render textures and hands them to shaders
 * under a property name. GrabNow does it in one step: take a texture, copy, set it on the pass
 * context. The prepared path splits it: PrepareGrabPass takes the texture and files a sheet in a
 * GrabMap, and ApplyPreparedGrab later has the device copy and fills the context. Both share
 * GetGrabTexture, whose textures last until ReleaseGrabTextures or ResetGrabTextures.
 * InitializeGrabPasses installs the hooks through which passes reach either path.
 */
#include "Runtime/Shaders/GrabPasses.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraDrawing.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Renderers/RenderBufferManager.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/PictrixPass.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{
    struct NamedGrab
    {
        int32_t name;
        RenderTexture* texture;
    };

    RenderTexture* s_UnnamedTexture = nullptr;
    dynamic_array<NamedGrab>& NamedGrabs()
    {
        static dynamic_array<NamedGrab> grabs(kMemShader);
        return grabs;
    }

    // The name a grab's texture goes under: the pass's, or "_GrabTexture" for an unnamed one.
    int32_t PropertyNameOf(int32_t grabName)
    {
        return grabName == -1 ? GetGrabTexturePropertyName().index : grabName;
    }

    // An active render texture is grabbed whole, from 0,0; the camera's pixel rectangle counts
    // only when none is active.
    RectInt GrabRect(const Camera& camera)
    {
        if (const RenderTexture* active = RenderTexture::GetActive())
            return RectInt{0, 0, active->GetWidth(), active->GetHeight()};
        return RectfToRectInt(camera.GetPixelRect());
    }

    RenderTexture* TakeTexture(const RectInt& rect, int format)
    {
        RenderBufferManager* pool = GetRenderBufferManagerPtr();
        if (pool == nullptr)
            return nullptr;
        RenderTexture* texture = pool->GetTempBuffer(rect.width, rect.height, 0, format, 0, 0, 0, 1);
        if (texture != nullptr)
            texture->SetName("GrabPass Temp");
        return texture;
    }

    void ApplyPreparedHook(Pictrix::Pass& pass, ShaderPassContext& context, GrabMap& map)
    {
        ApplyPreparedGrab(pass.GetGrabTextureName(), context, map);
    }
    void GrabNowHook(Pictrix::Pass& pass, ShaderPassContext& context) { GrabNow(pass.GetGrabTextureName(), context); }
    constexpr Pictrix::GrabPassHooks kHooks = {ApplyPreparedHook, GrabNowHook};
}

// [SECTION] Grab map
GrabSheet* GrabMap::Find(int32_t name) const
{
    for (const Entry& entry : m_Entries)
        if (entry.name == name)
            return entry.sheet;
    return nullptr;
}

// Keeps entries ascending by name with one sheet per name: 5 inserted into 3, 7 stops at index 1
// and gives 3, 5, 7. The map owns the sheet from here on and deletes the one it replaces.
void GrabMap::Insert(int32_t name, GrabSheet* sheet)
{
    size_t at = 0;
    while (at < m_Entries.size() && m_Entries[at].name < name)
        ++at;
    if (at < m_Entries.size() && m_Entries[at].name == name)
    {
        MORVA_DELETE(m_Entries[at].sheet, m_Label);
        m_Entries[at].sheet = sheet;
        return;
    }
    m_Entries.insert(m_Entries.begin() + at, Entry{name, sheet});
}

void GrabMap::Clear()
{
    for (Entry& entry : m_Entries)
        MORVA_DELETE(entry.sheet, m_Label);
    m_Entries.clear();
}

// [SECTION] Grabs
RenderTexture* GetGrabTexture(const Camera& camera, int32_t name, bool unnamed, bool copyNow, bool& reused)
{
    const RectInt rect = GrabRect(camera);
    reused = false;
    const int format = Camera::GetCameraTargetColorFormat(camera.GetHDR(), camera.IsDeferred(), 1);
    RenderTexture* texture = nullptr;
    if (unnamed)
    {
        // The previous unnamed texture goes back before a new one is taken, so at most one is
        // held. If the take fails, the pointer becomes null and no returned texture stays
        // referenced.
        if (RenderBufferManager* pool = GetRenderBufferManagerPtr())
            pool->ReleaseTempBuffer(s_UnnamedTexture);
        s_UnnamedTexture = texture = TakeTexture(rect, format);
    }
    else
    {
        // A name already grabbed gets its earlier texture back with the contents untouched, even
        // when copyNow is set. That is how several passes share one grab.
        for (const NamedGrab& grab : NamedGrabs())
        {
            if (grab.name == name && grab.texture != nullptr)
            {
                reused = true;
                return grab.texture;
            }
        }
        texture = TakeTexture(rect, format);
        // A failed take is not recorded, so the next call for this name tries again.
        if (texture != nullptr)
            NamedGrabs().push_back(NamedGrab{name, texture});
    }
    if (texture == nullptr)
        return nullptr;
    texture->EnsureSurfaces();
    texture->SetTexelSizeFlip(true);
    if (copyNow)
        texture->GrabPixels(rect.x, rect.y, rect.width, rect.height);
    texture->SetFilterMode(1);
    return texture;
}

void GrabNow(int32_t name, ShaderPassContext& context)
{
    RenderManager* manager = GetRenderManagerPtr();
    const Camera* camera = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
    if (camera == nullptr)
        return;
    bool reused = false;
    // Whether the grab is unnamed must be read from the original name, since the mapped property
    // is no longer -1.
    const int32_t property = PropertyNameOf(name);
    if (RenderTexture* texture = GetGrabTexture(*camera, property, name == -1, true, reused))
        context.properties.SetTextureWithScaleOffset(property, texture, Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f));
}

// Answers true when the map holds a sheet for the name, whether old or new. On false the map is
// unchanged. Nothing is copied here, only the target and rectangle are settled.
bool PrepareGrabPass(GrabMap& map, const Pictrix::Pass& pass, const Camera& camera)
{
    const bool unnamed = pass.GetGrabTextureName() == -1;
    const int32_t name = PropertyNameOf(pass.GetGrabTextureName());
    if (map.Find(name) != nullptr)
        return true;
    bool reused = false;
    RenderTexture* texture = GetGrabTexture(camera, name, unnamed, false, reused);
    if (texture == nullptr || texture->GetColorSurface() == nullptr)
        return false;

    // Insert and Clear delete sheets with the map's label, so the allocation has to use the same
    // one.
    GrabSheet* sheet = MORVA_NEW(GrabSheet, map.GetMemoryLabel())(map.GetMemoryLabel());
    sheet->surface = texture->GetColorSurface();
    // No VR device renders single-pass stereo here: the camera's viewport in pixels.
    RectInt rect = RectfToRectInt(camera.GetPixelRect());
    // The texture may have the active render texture's size rather than the camera's, so the
    // camera rectangle is clipped to it.
    RenderTexture::ClipRect(rect.x, rect.y, rect.width, rect.height, texture->GetWidth(), texture->GetHeight());
    sheet->rect = rect;
    sheet->properties.SetTextureWithScaleOffset(name, texture, Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f));
    // A reused texture starts as copied because its first taker is responsible for the copy. A new
    // named grab starts with 0, an unnamed one with kUnnamed.
    sheet->flags = (uint8_t)((unnamed ? GrabSheet::kUnnamed : 0) | (reused ? GrabSheet::kCopied : 0));
    map.Insert(name, sheet);
    if (GlobalShaderState* global = GetGlobalShaderState())
        global->properties.CopyTextureWithAuxiliaries(sheet->properties, name);
    return true;
}

void ApplyPreparedGrab(int32_t name, ShaderPassContext& context, GrabMap& map)
{
    const int32_t property = PropertyNameOf(name);
    GrabSheet* sheet = map.Find(property);
    if (sheet == nullptr)
        return;
    // Only kCopied without kUnnamed skips the copy. A named grab goes from 0 to kCopied and is
    // copied once per sheet; an unnamed one keeps kUnnamed and is copied again at every
    // application.
    if ((sheet->flags & (GrabSheet::kUnnamed | GrabSheet::kCopied)) != GrabSheet::kCopied)
    {
        if (GfxDevice* device = GetUncheckedGraphicsDevice())
            device->GrabIntoRenderTexture(sheet->surface, nullptr, sheet->rect.x, sheet->rect.y, sheet->rect.width,
                                          sheet->rect.height);
        sheet->flags |= GrabSheet::kCopied;
    }
    context.properties.CopyTextureWithAuxiliaries(sheet->properties, property);
}

void ReleaseGrabTextures()
{
    if (RenderBufferManager* pool = GetRenderBufferManagerPtr())
    {
        pool->ReleaseTempBuffer(s_UnnamedTexture);
        for (const NamedGrab& grab : NamedGrabs())
            pool->ReleaseTempBuffer(grab.texture);
    }
    s_UnnamedTexture = nullptr;
    NamedGrabs().clear();
}

// Forgets the textures without giving them back to the pool, unlike ReleaseGrabTextures.
void ResetGrabTextures()
{
    s_UnnamedTexture = nullptr;
    NamedGrabs().clear();
}

void InitializeGrabPasses()
{
    ResetGrabTextures();
    Pictrix::SetGrabPassHooks(&kHooks);
}

RenderTexture* GetUnnamedGrabTexture() { return s_UnnamedTexture; }
int GetNamedGrabTextureCount() { return (int)NamedGrabs().size(); }
