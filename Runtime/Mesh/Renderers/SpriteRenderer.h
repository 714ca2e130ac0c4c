#pragma once
// [SECTION] SpriteRenderer (class 212, renderer type 3): draws a Sprite on its game object.
// In draw mode Simple it draws the sprite's own render data; Sliced and Tiled draw a mesh
// that SpriteTilingMesh generates for the draw size into the renderer's own 9-slice render
// data (filled by a job: readers wait on the tiling fence). The renderer links itself into
// its sprite's list of renderers, so a destroyed sprite clears it, and tells the other
// components of its game object its tiling settings ("OnSpriteTilingPropertyChange").
// Every live 9-slice render data is listed in a registry, so that a device release drops
// their buffers. Curves on "m_Sprite" swap sprites through SpriteRendererAnimationBinding.
//
//   renderer->SetSprite(sprite->GetInstanceID());
//   renderer->SetDrawMode(kSpriteDrawModeSliced);  // scale kept as drawn
//
// Main thread; the node preparation on workers calls only PrepareRenderData(true) and
// GetRenderData.

#include <stdint.h>

#include "Runtime/Core/Jobs/JobTypes.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Utilities/LinkedList.h"
#include "Runtime/Core/Startup/AnimationBinding.h"
#include "Runtime/Mesh/SpriteTilingMesh.h"
#include "Runtime/Renderers/Renderer.h"

class SharedMeshData;
class Sprite;
class SpriteRenderData;
class SpriteRenderer;
struct RendererUpdateJobData;
struct TransformHierarchyHandle;

// A renderer's link in its sprite's list of renderers.
struct SpriteRendererListNode : public ListElement
{
    SpriteRenderer* owner = nullptr;
};

// The payload of "OnSpriteTilingPropertyChange" (passed by address).
struct SpriteTilingProperties
{
    float border[4];  // left, bottom, right, top in units
    Vector2f pivot;
    Vector2f spriteSize;  // units
    Vector2f drawSize;
    int32_t drawMode;
    bool adaptive;
    float threshold;

    bool operator==(const SpriteTilingProperties& other) const;
    bool operator!=(const SpriteTilingProperties& other) const { return !(*this == other); }
};

class SpriteRenderer : public Renderer
{
    MORVA_OBJECT_CLASS(SpriteRenderer, Renderer)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 212 };

    SpriteRenderer(MemLabelIdentifier label, CreationMode mode);

    // The transform job of type 3, the device-release hook, the animation binding (with
    // the animation module) and the rect transforms' sprite step.
    static void InitializeClass();
    static void CleanupClass();
    // With the animation module present (its start-up may come after the class's).
    static void RegisterAnimationBinding();
    static void CleanupAnimationBinding();

    // [SECTION] Object and component overrides
    void Reset() override;
    // One material slot with the sprites' default material; back to Simple (scale kept);
    // the draw size from the sprite.
    void ResetToContext() override;
    void AwakeAfterLoad(int mode) override;
    void CleanupBeforeDestroy() override;

    // [SECTION] Sprite
    // The one way the sprite changes. The first sprite of a renderer without one sets the
    // draw size to the sprite's size in units.
    void SetSprite(InstanceID sprite);
    InstanceID GetSpriteID() const { return m_Sprite.GetInstanceID(); }
    // Null without a sprite or once it was destroyed.
    Sprite* GetCachedSprite() const { return m_CachedSprite; }
    // The sprite's own step when it is destroyed: the cache and the list link go.
    void OnSpriteDestroyed();

    // [SECTION] Drawing settings
    const ColorRGBAf& GetColor() const { return m_Color; }
    // Reaches the draw through the node data; nothing else changes.
    void SetColor(const ColorRGBAf& color) { m_Color = color; }
    bool GetFlipX() const { return m_FlipX; }
    bool GetFlipY() const { return m_FlipY; }
    void SetFlipX(bool flip);
    void SetFlipY(bool flip);
    int GetDrawMode() const { return m_DrawMode; }
    // Sliced and Tiled need a new mesh; the scale is adjusted so the drawn size stays.
    void SetDrawMode(int mode);
    const Vector2f& GetSize() const { return m_Size; }
    void SetSize(const Vector2f& size);
    int GetSpriteTileMode() const { return m_SpriteTileMode; }
    void SetSpriteTileMode(int mode);
    float GetAdaptiveModeThreshold() const { return m_AdaptiveModeThreshold; }
    void SetAdaptiveModeThreshold(float threshold);
    bool WasSpriteAssigned() const { return m_WasSpriteAssigned; }

    // [SECTION] Render data
    // Null without a sprite; the sprite's in Simple; else the 9-slice render data (after
    // waiting on a pending tiling job).
    SpriteRenderData* GetRenderData();
    // One reference on GetRenderData's mesh, or null (no reference) without a vertex or a
    // whole 16-bit index.
    SharedMeshData* GetMeshDataForDraw();
    // query: whether the data is ready to draw as it is (workers); else makes it so.
    bool PrepareRenderData(bool query);
    SpriteRenderData& GetNineSliceRenderData() { return *m_NineSliceRenderData; }
    const JobFence& GetTilingFence() const { return m_TilingFence; }

    // The render node at record.nodeIndex with the sprite's node data and routines; -1
    // without render data, with two or more materials (a warning) or when the queue's pages
    // ran out.
    virtual int AddAsRenderNode(RenderNodeQueue& queue, const RenderNodeFlattenRecord& record);
    int FlattenToRenderNode(RenderNodeQueue& queue, const RenderNodeFlattenRecord& record) override
    {
        return AddAsRenderNode(queue, record);
    }

    AABB GetLocalBounds(int drawMode) const;
    // Without a sprite only the draw mode is written.
    void GetTilingProperties(SpriteTilingProperties& properties) const;

    // [SECTION] Registry of 9-slice render data
    static void RegisterNineSliceRenderData(SpriteRenderData& data);
    static void UnregisterNineSliceRenderData(SpriteRenderData& data);
    static int GetNineSliceRenderDataCount();
    // Every registered 9-slice render data drops its device buffers.
    static void ReleaseNineSliceBuffers();

    // The renderer updater's job of type 3.
    static void UpdateTransformsJob(RendererUpdateJobData* data, int start, const TransformHierarchyHandle* accesses,
                                    int count);

protected:
    ~SpriteRenderer() override;

private:
    void RefreshSpriteCache();
    void RefreshRenderData(bool adjustScale);
    void AdjustScaleForDrawMode();
    void UpdateTextureProperties();
    void SendTilingPropertyChange();
    void SetLocalBounds(const AABB& bounds);
    void ReplaceNineSliceRenderData();

    PPtr<Sprite> m_Sprite;
    ColorRGBAf m_Color;
    bool m_FlipX;
    bool m_FlipY;
    Sprite* m_CachedSprite;
    SpriteRendererListNode m_SpriteNode;
    JobFence m_TilingFence;
    SpriteRenderData* m_NineSliceRenderData;
    Vector2f m_Size;
    int32_t m_DrawMode;
    float m_AdaptiveModeThreshold;
    int32_t m_SpriteTileMode;
    int32_t m_PreviousDrawMode;
    bool m_WasSpriteAssigned;
};

// [SECTION] Animation binding (kind 23): object-reference curves on "m_Sprite".
class SpriteRendererAnimationBinding : public IAnimationBinding
{
public:
    enum { kBindingIndex = 23 };
    float GetFloatValue(const BoundCurve& bound) const override;
    void SetFloatValue(const BoundCurve& bound, float value) const override;
    void SetPPtrValue(const BoundCurve& bound, int32_t instanceID) const override;
    int32_t GetPPtrValue(const BoundCurve& bound) const override;
    bool GenerateBinding(const core::string& attribute, bool pptrCurve, GenericBinding& binding) const override;
    // Sprite, for a sprite renderer.
    const TypeRecord* BindValue(Object* target, const GenericBinding& binding, BoundCurve& bound) const override;
    const TypeRecord* GetPPtrType() const;
};
