/*
 * Keeps a sprite renderer's settings, cached sprite, local bounds and render data in step and
 * hands the result to render nodes. Setters, loading and sprite animation lead to
 * RefreshRenderData, which in draw modes other than simple starts a job that fills this renderer's
 * own mesh, then updates the bounds and informs the game object's components. m_TilingFence stands
 * for that job and is waited on before the mesh is drawn, uploaded or filled again. Simple mode
 * uses the sprite's own render data. A registry of the generated data lets the device hook release
 * its buffers.
 */
#include "Runtime/Mesh/Renderers/SpriteRenderer.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/RenderNode.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Core/Jobs/Jobs.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Startup/IAnimation.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/GfxDevice/GfxDeviceResourceHooks.h"
#include "Runtime/Mesh/Renderers/SpriteRenderNodes.h"
#include "Runtime/Mesh/SharedMeshData.h"
#include "Runtime/Mesh/SharedMeshRenderingData.h"
#include "Runtime/Mesh/Sprite.h"
#include "Runtime/Mesh/SpriteRenderData.h"
#include "Runtime/Objects/BaseObjects/EngineMessages.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/BaseObjects/MessageHandler.h"
#include "Runtime/Objects/Serialize/TransferFlags.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Transform/RectTransform.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Renderers/RendererUpdater.h"
#include "Runtime/Shaders/Base/ShaderPropertySheet.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Textures/Texture2D.h"

MORVA_ATTACH_CLASS_WITH_HOOKS(SpriteRenderer, 212, &SpriteRenderer::InitializeClass, nullptr,
                              &SpriteRenderer::CleanupClass);

namespace
{
    dynamic_array<SpriteRenderData*>& NineSliceRegistry()
    {
        static dynamic_array<SpriteRenderData*> registry(kMemRenderer);
        return registry;
    }

    SpriteRendererAnimationBinding* s_AnimationBinding = nullptr;

    // The rect is in pixels: 128 by 64 at 100 pixels per unit give 1.28 by 0.64 units.
    Vector2f SpriteSizeInUnits(const Sprite& sprite)
    {
        const float ppu = sprite.GetPixelsToUnits();
        return Vector2f(sprite.GetRect().width / ppu, sprite.GetRect().height / ppu);
    }

    // Zero is refused as well because the tested extent becomes a divisor in
    // AdjustScaleForDrawMode.
    bool IsFiniteExtent(float value)
    {
        return isfinite(value) && value != 0.0f;
    }

    // A rect transform added beside a sprite renderer takes the sprite's size and pivot.
    void ResetRectTransformToSprite(UI::RectTransform& rect)
    {
        GameObject* go = rect.GetGameObjectPtr();
        SpriteRenderer* renderer = go != nullptr ? go->QueryComponent<SpriteRenderer>() : nullptr;
        if (renderer == nullptr)
            return;
        Sprite* sprite = PPtr<Sprite>::FromInstanceID(renderer->GetSpriteID()).Get();
        if (sprite == nullptr)
        {
            rect.SetSizeDelta(Vector2f(1.0f, 1.0f));
            return;
        }
        const Vector2f size = SpriteSizeInUnits(*sprite);
        rect.SetSizeDelta(size);
        if (size.x != 0.0f && size.y != 0.0f)
        {
            const AABB bounds = sprite->GetBounds(Vector2f(0, 0), false, false);
            const Vector3f low = bounds.m_Center - bounds.m_Extent;
            // The low corner is measured from the sprite's pivot, so its negated offset over the
            // size is the pivot as a fraction. Bounds from -0.5 to 1.5 over a width of 2 give 0.5
            // / 2 = 0.25.
            rect.SetPivot(Vector2f(-low.x / size.x, -low.y / size.y));
        }
    }

    int32_t MainTexName()
    {
        static FastPropertyName name;
        if (!name.IsValid())
            name.Init("_MainTex");
        return name.index;
    }

    int32_t MainTexTexelSizeName()
    {
        static FastPropertyName name;
        if (!name.IsValid())
            name.Init("_MainTex_TexelSize");
        return name.index;
    }
}

// Exact comparison except for the threshold, where a difference of up to 1e-6 counts as equal.
bool SpriteTilingProperties::operator==(const SpriteTilingProperties& o) const
{
    for (int i = 0; i < 4; ++i)
        if (border[i] != o.border[i])
            return false;
    return pivot.x == o.pivot.x && pivot.y == o.pivot.y && spriteSize.x == o.spriteSize.x &&
           spriteSize.y == o.spriteSize.y && drawSize.x == o.drawSize.x && drawSize.y == o.drawSize.y &&
           drawMode == o.drawMode && adaptive == o.adaptive && fabsf(threshold - o.threshold) <= 1e-6f;
}

// [SECTION] Construction
SpriteRenderer::SpriteRenderer(MemLabelIdentifier label, CreationMode mode)
    : Renderer(label, mode, kRendererSprite), m_Color(1, 1, 1, 1), m_FlipX(false), m_FlipY(false),
      m_CachedSprite(nullptr), m_NineSliceRenderData(MORVA_NEW(SpriteRenderData, label)()), m_Size(1, 1),
      m_DrawMode(kSpriteDrawModeSimple), m_AdaptiveModeThreshold(0.5f), m_SpriteTileMode(kSpriteTileModeContinuous),
      m_PreviousDrawMode(kSpriteDrawModeSimple), m_WasSpriteAssigned(false)
{
    // Set before RefreshSpriteCache can link the node into a sprite's list, since the node is what
    // the sprite holds of this renderer.
    m_SpriteNode.owner = this;
    SetShadowCastingMode(0);
    SetReceiveShadows(false);
    m_TransformCache.localAABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    RegisterNineSliceRenderData(*m_NineSliceRenderData);
}

SpriteRenderer::~SpriteRenderer()
{
    // Cleanup gives the render data back; an object deleted without it still must not leak.
    if (m_NineSliceRenderData != nullptr)
    {
        UnregisterNineSliceRenderData(*m_NineSliceRenderData);
        MORVA_DELETE(m_NineSliceRenderData, GetMemoryLabel());
    }
}

// [SECTION] Class hooks
void SpriteRenderer::InitializeClass()
{
    GetRendererUpdater().RegisterRendererType(kRendererSprite, &UpdateTransformsJob, &RendererUpdater::CreateJobData,
                                              &RendererUpdater::CreateJobDataForRenderer,
                                              &RendererUpdater::DestroyJobData);
    GetGfxDeviceResourceHooks().releaseResources.Register(&ReleaseNineSliceBuffers);
    RegisterAnimationBinding();
    UI::RectTransform::SetSpriteResetHook(&ResetRectTransformToSprite);
    RegisterSpriteRenderNodeCallbacks();
}

void SpriteRenderer::CleanupClass()
{
    GetGfxDeviceResourceHooks().releaseResources.Unregister(&ReleaseNineSliceBuffers);
    CleanupAnimationBinding();
    UI::RectTransform::SetSpriteResetHook(nullptr);
    UnregisterSpriteRenderNodeCallbacks();
}

void SpriteRenderer::RegisterAnimationBinding()
{
    IAnimation* animation = GetIAnimation();
    if (animation == nullptr || s_AnimationBinding != nullptr)
        return;
    s_AnimationBinding = new SpriteRendererAnimationBinding();
    animation->RegisterBinding(*::TypeOf<SpriteRenderer>(), SpriteRendererAnimationBinding::kBindingIndex,
                               *s_AnimationBinding);
}

void SpriteRenderer::CleanupAnimationBinding()
{
    delete s_AnimationBinding;
    s_AnimationBinding = nullptr;
}

// [SECTION] Transfers
template<class TransferFunction>
void SpriteRenderer::Transfer(TransferFunction& transfer)
{
    // The order of the calls is the layout of the serialized data. Values read this way bypass the
    // setters, so AwakeAfterLoad has to bring bounds, mesh and texture properties up to date.
    // m_PreviousDrawMode is not transferred and so still shows the mode before the change.
    Super::Transfer(transfer);
    transfer.Transfer(m_Sprite, "m_Sprite");
    transfer.Transfer(m_Color, "m_Color");
    transfer.Align();
    transfer.Transfer(m_FlipX, "m_FlipX");
    transfer.Transfer(m_FlipY, "m_FlipY");
    transfer.Align();
    transfer.Transfer(m_DrawMode, "m_DrawMode");
    transfer.Transfer(m_Size, "m_Size", kTransferUsingFlowMappingStyle);
    transfer.Transfer(m_AdaptiveModeThreshold, "m_AdaptiveModeThreshold");
    transfer.Transfer(m_SpriteTileMode, "m_SpriteTileMode");
    transfer.Transfer(m_WasSpriteAssigned, "m_WasSpriteAssigned", kHideInEditorMask | kDontAnimate);
    transfer.Align();
}

MORVA_IMPLEMENT_TRANSFERS(SpriteRenderer)

// [SECTION] Object and component overrides
void SpriteRenderer::Reset()
{
    Super::Reset();
    m_DrawMode = kSpriteDrawModeSimple;
    m_PreviousDrawMode = kSpriteDrawModeSimple;
    m_SpriteTileMode = kSpriteTileModeContinuous;
    m_AdaptiveModeThreshold = 0.5f;
    m_Size = Vector2f(1, 1);
}

void SpriteRenderer::ResetToContext()
{
    Super::ResetToContext();
    if (GraphicsSettings* settings = GetGraphicsSettingsPtr())
        SetMaterial(settings->GetDefaultMaterial(0), 0);
    if (m_DrawMode != kSpriteDrawModeSimple)
    {
        m_DrawMode = kSpriteDrawModeSimple;
        RefreshRenderData(true);
    }
    if (Sprite* sprite = m_Sprite.Get())
        m_Size = SpriteSizeInUnits(*sprite);
}

void SpriteRenderer::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    UpdateTextureProperties();
    RefreshSpriteCache();
    bool adjust = false;
    if ((mode & 7) == 0)
    {
        // The flag is false when the last refresh had no sprite, so a sprite that came in through
        // transferred data brings its own size. Otherwise the transferred size stands.
        if (!m_WasSpriteAssigned && m_CachedSprite != nullptr)
            m_Size = SpriteSizeInUnits(*m_CachedSprite);
        adjust = m_PreviousDrawMode != m_DrawMode;
    }
    m_PreviousDrawMode = m_DrawMode;
    // A tiling job may still be writing the generated mesh, whose vertex count the refresh reads
    // when there is no sprite.
    if (m_TilingFence.HoldsJob())
        SyncFence(m_TilingFence);
    RefreshRenderData(adjust);
}

void SpriteRenderer::CleanupBeforeDestroy()
{
    m_SpriteNode.RemoveFromList();
    m_CachedSprite = nullptr;
    Super::CleanupBeforeDestroy();
    // A running fill job holds its own reference on the mesh it writes.
    ClearFenceWithoutSync(m_TilingFence);
    if (m_NineSliceRenderData != nullptr)
    {
        UnregisterNineSliceRenderData(*m_NineSliceRenderData);
        MORVA_DELETE(m_NineSliceRenderData, GetMemoryLabel());
        // The destructor tests this pointer and would otherwise delete the data again.
        m_NineSliceRenderData = nullptr;
    }
}

// [SECTION] Sprite
void SpriteRenderer::SetSprite(InstanceID sprite)
{
    if (sprite == m_Sprite.GetInstanceID())
        return;
    Sprite* next = PPtr<Sprite>::FromInstanceID(sprite).Get();
    // Has to run before the new id is stored, while m_Sprite still names the old sprite. Going
    // from none to a sprite takes that sprite's size; replacing one sprite by another keeps the
    // current size.
    if (m_Sprite.Get() == nullptr && next != nullptr)
        m_Size = SpriteSizeInUnits(*next);
    m_Sprite.SetInstanceID(sprite);
    UpdateTextureProperties();
    RefreshSpriteCache();
    RefreshRenderData(false);
}

// m_Sprite keeps its id, so a later RefreshSpriteCache can pick the sprite up again if it has been
// loaded anew.
void SpriteRenderer::OnSpriteDestroyed()
{
    m_SpriteNode.RemoveFromList();
    m_CachedSprite = nullptr;
}

void SpriteRenderer::RefreshSpriteCache()
{
    Sprite* sprite = m_Sprite.Get();
    if (sprite == m_CachedSprite)
        return;
    // Stored before the bounds are computed, because GetLocalBounds reads the cached sprite. The
    // node leaves the old sprite's list before it joins the new one; without a sprite it stays
    // unlinked and the bounds are empty.
    m_CachedSprite = sprite;
    SetLocalBounds(GetLocalBounds(m_DrawMode));
    m_SpriteNode.RemoveFromList();
    if (sprite != nullptr)
        sprite->AddRenderer(m_SpriteNode);
}

// UpdateTransformsJob works from this local box, so a renderer in the scene must be marked changed
// for new bounds to reach it.
void SpriteRenderer::SetLocalBounds(const AABB& bounds)
{
    m_TransformCache.localAABB = bounds;
    if (IsInScene())
        GetRendererUpdater().MarkChanged(*this);
}

// Waits first so that no job is pending for the data being replaced, and unregisters before the
// delete so that ReleaseNineSliceBuffers does not meet a dangling pointer.
void SpriteRenderer::ReplaceNineSliceRenderData()
{
    if (m_TilingFence.HoldsJob())
        SyncFence(m_TilingFence);
    UnregisterNineSliceRenderData(*m_NineSliceRenderData);
    MORVA_DELETE(m_NineSliceRenderData, GetMemoryLabel());
    m_NineSliceRenderData = MORVA_NEW(SpriteRenderData, GetMemoryLabel())();
    RegisterNineSliceRenderData(*m_NineSliceRenderData);
}

void SpriteRenderer::RefreshRenderData(bool adjustScale)
{
    Sprite* sprite = m_CachedSprite;
    if (sprite == nullptr)
    {
        // Clearing the flag lets AwakeAfterLoad take the size of the next sprite. A generated mesh
        // that is not empty is dropped; the bounds are left alone and no message goes out.
        m_WasSpriteAssigned = false;
        if (m_NineSliceRenderData->GetMeshData().GetVertexData().GetVertexCount() != 0)
            ReplaceNineSliceRenderData();
        return;
    }
    m_WasSpriteAssigned = true;
    // Must precede SetLocalBounds below, which overwrites the old bounds the adjustment compares
    // with.
    if (adjustScale)
        AdjustScaleForDrawMode();
    if (m_DrawMode != kSpriteDrawModeSimple)
    {
        SpriteRenderData& own = sprite->GetRenderData();
        SpriteRenderData& sliced = *m_NineSliceRenderData;
        sliced.texture = own.texture;
        sliced.alphaTexture = own.alphaTexture;
        // The previous job writes the mesh this one replaces.
        if (m_TilingFence.HoldsJob())
            SyncFence(m_TilingFence);
        SpriteTilingMesh::Generate(m_TilingFence, sliced.AcquireWritableData(), m_Size, m_DrawMode,
                                   m_SpriteTileMode == kSpriteTileModeAdaptive, *sprite, m_AdaptiveModeThreshold);
        // The device buffers belong to the previous mesh; PrepareRenderData uploads the new one
        // once the job is done.
        sliced.UnloadFromGfxDevice();
    }
    SetLocalBounds(GetLocalBounds(m_DrawMode));
    SendTilingPropertyChange();
}

void SpriteRenderer::AdjustScaleForDrawMode()
{
    if (m_Sprite.Get() == nullptr || !IsFiniteAABB(m_TransformCache.localAABB))
        return;
    GameObject* go = GetGameObjectPtr();
    Transform* transform = go != nullptr ? go->QueryTransform() : nullptr;
    if (transform == nullptr)
        return;
    // e is the extent before the change and n the one after; scale times extent stays the same per
    // axis. A scale of 3 with the extent going from 1 to 2 becomes 3 * 1 / 2 = 1.5, and 1.5 * 2 is
    // again 3. z keeps its scale.
    const Vector3f& e = m_TransformCache.localAABB.m_Extent;
    const Vector3f n = GetLocalBounds(m_DrawMode).m_Extent;
    Vector3f scale = transform->GetLocalScale();
    // An axis whose new extent is empty or not finite cannot be matched: it keeps its scale.
    if (IsFiniteExtent(n.x))
        scale.x = scale.x * e.x / n.x;
    if (IsFiniteExtent(n.y))
        scale.y = scale.y * e.y / n.y;
    transform->SetLocalScale(scale);
}

void SpriteRenderer::UpdateTextureProperties()
{
    Sprite* sprite = m_Sprite.Get();
    // Without a sprite the sheet keeps its old values, which does not show because such a renderer
    // gets no render node.
    if (sprite == nullptr)
        return;
    Texture2D* texture = sprite->GetRenderData().GetTexture();
    ShaderPropertySheet& sheet = *GetOrCreatePropertySheet();
    sheet.Reserve(2);
    sheet.SetTextureID(MainTexName(), texture != nullptr ? texture->GetInstanceID() : 0, kTexPropDim2D, 0);
    Vector4f texelSize(0, 0, 0, 0);
    if (texture != nullptr)
    {
        const Vector2f texel = texture->GetTexelSize();
        texelSize = Vector4f(texel.x, texel.y, (float)texture->GetGPUWidth(), (float)texture->GetGPUHeight());
    }
    sheet.SetVector(MainTexTexelSizeName(), texelSize, 0);
    // Computed last so that the hash covers both properties.
    sheet.ComputeHash();
}

void SpriteRenderer::SendTilingPropertyChange()
{
    // A local of this call, so a component handling the message has to copy what it wants to keep.
    // Without a sprite, simple mode sends a message with just the draw mode filled in, and the
    // other modes send none.
    SpriteTilingProperties properties;
    GetTilingProperties(properties);
    if (m_DrawMode != kSpriteDrawModeSimple && m_CachedSprite == nullptr)
        return;
    GameObject* go = GetGameObjectPtr();
    if (go == nullptr)
        return;
    MessageData data;
    data.SetData(&properties, GetSpriteTilingPropertyType());
    go->SendMessageToComponents(EngineMessages::OnSpriteTilingPropertyChange, data);
}

// [SECTION] Drawing settings
void SpriteRenderer::SetFlipX(bool flip)
{
    // Flips go into the vertices at draw time, so the generated mesh stays valid and just the
    // bounds, which mirror around the pivot, have to change.
    m_FlipX = flip;
    SetLocalBounds(GetLocalBounds(m_DrawMode));
}

void SpriteRenderer::SetFlipY(bool flip)
{
    m_FlipY = flip;
    SetLocalBounds(GetLocalBounds(m_DrawMode));
}

void SpriteRenderer::SetDrawMode(int mode)
{
    if (mode == m_DrawMode)
        return;
    m_DrawMode = mode;
    // Kept equal so that a later AwakeAfterLoad sees no change and does not rescale the transform
    // a second time.
    m_PreviousDrawMode = mode;
    RefreshRenderData(true);
}

void SpriteRenderer::SetSize(const Vector2f& size)
{
    m_Size = size;
    // The transform is not rescaled, so outside simple mode the new size shows in the scene. There
    // is no test for an equal size: each call then generates the mesh again.
    RefreshRenderData(false);
}

void SpriteRenderer::SetSpriteTileMode(int mode)
{
    m_SpriteTileMode = mode;
    RefreshRenderData(false);
}

void SpriteRenderer::SetAdaptiveModeThreshold(float threshold)
{
    m_AdaptiveModeThreshold = threshold;
    RefreshRenderData(false);
}

// [SECTION] Render data
SpriteRenderData* SpriteRenderer::GetRenderData()
{
    if (m_CachedSprite == nullptr)
        return nullptr;
    if (m_DrawMode == kSpriteDrawModeSimple)
        return &m_CachedSprite->GetRenderData();
    if (m_TilingFence.HoldsJob())
        SyncFence(m_TilingFence);
    return m_NineSliceRenderData;
}

// The caller receives a counted reference, or null when there is no sprite or the mesh is empty.
// AddAsRenderNode hands it straight on to AttachSpriteNodeData.
SharedMeshData* SpriteRenderer::GetMeshDataForDraw()
{
    SpriteRenderData* data = GetRenderData();
    if (data == nullptr)
        return nullptr;
    const SharedMeshData& mesh = data->GetMeshData();
    if (mesh.GetVertexData().GetVertexCount() == 0 || mesh.GetIndexCount() < 1)
        return nullptr;
    return data->AcquireReadOnlyData();
}

// With query set this reports whether the data can be drawn now, without starting or waiting for
// work. Otherwise it makes the data ready, waiting for the tiling job if needed, and returns true
// even without a sprite, as there is nothing to prepare.
bool SpriteRenderer::PrepareRenderData(bool query)
{
    if (query)
    {
        if (m_CachedSprite == nullptr)
            return false;
        if (m_DrawMode == kSpriteDrawModeSimple)
            return m_CachedSprite->IsRenderDataReady();
        const SpriteRenderData& data = *m_NineSliceRenderData;
        return data.GetRenderingData() != nullptr && !data.IsUVsStale() && !data.IsBuffersStale() &&
               !m_TilingFence.HoldsJob();
    }
    if (m_CachedSprite == nullptr)
        return true;
    if (m_DrawMode == kSpriteDrawModeSimple)
        m_CachedSprite->PrepareRenderData();
    else
    {
        if (m_TilingFence.HoldsJob())
            SyncFence(m_TilingFence);
        m_NineSliceRenderData->UploadToGfxDevice();
    }
    return true;
}

int SpriteRenderer::AddAsRenderNode(RenderNodeQueue& queue, const RenderNodeFlattenRecord& record)
{
    if (GetMaterialCount() >= 2)
    {
        char text[512];
        GameObject* go = GetGameObjectPtr();
        snprintf(text, sizeof(text),
                 "%s has more than 1 material attached to its SpriteRenderer. Use Debug Inspector to reset the "
                 "SpriteRenderer's material list.",
                 go != nullptr ? go->GetName() : "");
        WarningStringObject(text, GetInstanceID());
        return -1;
    }
    SpriteRenderData* data = GetRenderData();
    if (data == nullptr || Renderer::FlattenToRenderNode(queue, record) == -1)
        return -1;
    RenderNode& node = queue.GetNode((int)record.nodeIndex);
    // The mesh may be null, in which case the node exists but draws nothing. On failure the mesh
    // reference is already released, which leaves the started node to give back.
    if (!AttachSpriteNodeData(node, *record.buffer, *this, *data, GetMeshDataForDraw(), 1))
    {
        ReleaseRenderNode(queue.GetNodes(), record.nodeIndex);
        return -1;
    }
    return (int)record.nodeIndex;
}

AABB SpriteRenderer::GetLocalBounds(int drawMode) const
{
    if (m_CachedSprite == nullptr)
        return AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    if (drawMode == kSpriteDrawModeSimple)
        return m_CachedSprite->GetBounds(Vector2f(0, 0), m_FlipX, m_FlipY);
    const float fx = m_FlipX ? -1.0f : 1.0f, fy = m_FlipY ? -1.0f : 1.0f;
    const Vector2f& p = m_CachedSprite->GetPivot();
    const Vector2f& s = m_Size;
    // Both corners are measured from the pivot. Pivot 0.25 and width 4 give -1 and 3, so centre 1
    // and extent 2; flipped they become 1 and -3, centre -1. Because a flip swaps the corners,
    // minimum and maximum are taken before the box is built.
    const float ax = -fx * p.x * s.x, ay = -fy * p.y * s.y;
    const float bx = fx * (1.0f - p.x) * s.x, by = fy * (1.0f - p.y) * s.y;
    const float xmin = fminf(ax, bx), xmax = fmaxf(ax, bx), ymin = fminf(ay, by), ymax = fmaxf(ay, by);
    return AABB(Vector3f((xmin + xmax) * 0.5f, (ymin + ymax) * 0.5f, 0.0f),
                Vector3f((xmax - xmin) * 0.5f, (ymax - ymin) * 0.5f, 0.1f));
}

void SpriteRenderer::GetTilingProperties(SpriteTilingProperties& properties) const
{
    properties.drawMode = m_DrawMode;
    const Sprite* sprite = m_CachedSprite;
    // Without a sprite the remaining fields stay as the caller had them.
    if (sprite == nullptr)
        return;
    const float ppu = sprite->GetPixelsToUnits();
    const Vector4f& border = sprite->GetBorder();
    // Borders are in pixels and are reported in units: 20 pixels at 100 pixels per unit become
    // 0.2.
    properties.border[0] = border.x / ppu;
    properties.border[1] = border.y / ppu;
    properties.border[2] = border.z / ppu;
    properties.border[3] = border.w / ppu;
    properties.pivot = sprite->GetPivot();
    properties.spriteSize = SpriteSizeInUnits(*sprite);
    properties.drawSize = m_Size;
    properties.adaptive = m_SpriteTileMode == kSpriteTileModeAdaptive;
    properties.threshold = m_AdaptiveModeThreshold;
}

// [SECTION] Registry of 9-slice render data
void SpriteRenderer::RegisterNineSliceRenderData(SpriteRenderData& data)
{
    dynamic_array<SpriteRenderData*>& registry = NineSliceRegistry();
    for (SpriteRenderData* entry : registry)
        if (entry == &data)
        {
            WarningString("Attempt to insert 9Slice RenderData twice");
            break;
        }
    registry.push_back(&data);
}

void SpriteRenderer::UnregisterNineSliceRenderData(SpriteRenderData& data)
{
    dynamic_array<SpriteRenderData*>& registry = NineSliceRegistry();
    for (size_t i = 0; i < registry.size(); ++i)
        if (registry[i] == &data)
        {
            // The last entry fills the gap, so removal does not keep the registry's order. Data
            // that is not listed is ignored.
            registry[i] = registry.back();
            registry.pop_back();
            return;
        }
}

int SpriteRenderer::GetNineSliceRenderDataCount()
{
    return (int)NineSliceRegistry().size();
}

// Drops the device buffers but keeps the data objects and their registration, so PrepareRenderData
// can upload them again later.
void SpriteRenderer::ReleaseNineSliceBuffers()
{
    for (SpriteRenderData* data : NineSliceRegistry())
        data->UnloadFromGfxDevice();
}

void SpriteRenderer::UpdateTransformsJob(RendererUpdateJobData* data, int, const TransformHierarchyHandle* accesses,
                                         int count)
{
    for (int i = 0; i < count; ++i)
    {
        Renderer* renderer = FindSceneRenderer(accesses[i], kRendererSprite);
        // An entry without a sprite renderer is passed over; the others get their stored info from
        // the current matrix and local box.
        if (renderer == nullptr)
            continue;
        Matrix4x4f world;
        Transform::GetLocalToWorldMatrix(accesses[i], world);
        StoreRendererTransformInfo(*data, *renderer, world, Transform::GetTransformType(accesses[i]),
                                   renderer->GetTransformCache().localAABB);
    }
}

// [SECTION] Animation binding
float SpriteRendererAnimationBinding::GetFloatValue(const BoundCurve&) const
{
    // The one animated value here is the sprite reference, a pointer curve, so the float accessors
    // have nothing to do.
    return 0.0f;
}

void SpriteRendererAnimationBinding::SetFloatValue(const BoundCurve&, float) const {}

void SpriteRendererAnimationBinding::SetPPtrValue(const BoundCurve& bound, int32_t instanceID) const
{
    // Goes through SetSprite so that cache, bounds and mesh follow the animated sprite. The cast
    // relies on BindValue having checked the target's type.
    static_cast<SpriteRenderer*>(bound.target)->SetSprite(instanceID);
}

int32_t SpriteRendererAnimationBinding::GetPPtrValue(const BoundCurve& bound) const
{
    return static_cast<SpriteRenderer*>(bound.target)->GetSpriteID();
}

bool SpriteRendererAnimationBinding::GenerateBinding(const core::string& attribute, bool pptrCurve,
                                                     GenericBinding& binding) const
{
    if (!pptrCurve || strcmp(attribute.c_str(), "m_Sprite") != 0)
        return false;
    // Stands for the sprite and is the one attribute value BindValue accepts; other property names
    // are turned down above.
    binding.attribute = 0;
    return true;
}

const TypeRecord* SpriteRendererAnimationBinding::BindValue(Object* target, const GenericBinding& binding,
                                                            BoundCurve& bound) const
{
    // Null refuses the binding; on success the returned type says that the curve holds sprite
    // references.
    if (target == nullptr || !target->Is<SpriteRenderer>() || binding.attribute != 0)
        return nullptr;
    bound.bindingData = 0;
    return GetPPtrType();
}

const TypeRecord* SpriteRendererAnimationBinding::GetPPtrType() const
{
    return ::TypeOf<Sprite>();
}
