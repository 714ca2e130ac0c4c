#pragma once
// [SECTION] UI::CanvasRenderer: one UI element's geometry, materials, texture, colour and
// clip rectangle for its canvas. Each change sets bits of a 16-bit dirty mask and registers
// the renderer as dirty for its canvas; the canvas update later copies the changed state
// into the renderer's instruction(s). A second, pop instruction draws the same geometry
// with the pop materials after the element's children. Main thread.
//
//   renderer->SetMesh(mesh);        // marks 0x825
//   renderer->SetMaterialCount(1);
//   renderer->SetMaterial(material, 0);

#include <stdint.h>

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Mesh/MeshRecords.h"
#include "Runtime/Objects/BaseObjects/Component.h"
#include "Runtime/UI/Canvas/UIInstructionList.h"

class Mesh;
class SharedMeshData;
class Texture;
class Transform;
struct MessageData;

namespace UI
{
class Canvas;

// The dirty mask: each bit names the copy step that moves that state into the instructions.
enum CanvasRendererDirty : uint16_t
{
    kDirtyBounds = 0x001,
    kDirtyMatrix = 0x002,
    kDirtyLocalBounds = 0x004,
    kDirtyMaterials = 0x008,
    kDirtyClipping = 0x010,
    kDirtyGeometry = 0x020,
    kDirtyColor = 0x040,
    kDirtyGroupAlpha = 0x080,
    kDirtyOwnIndex = 0x100,
    kDirtyCull = 0x200,
    kDirtyEvenInactive = 0x400,
    kDirtyRebuildBatches = 0x800,
};

class CanvasRenderer : public Morva::Component
{
    MORVA_OBJECT_CLASS(CanvasRenderer, Morva::Component)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 222 };

    CanvasRenderer(MemLabelIdentifier label, CreationMode mode);

    // The transform, group and canvas-hierarchy handlers.
    static void InitializeClass();

    // [SECTION] Object overrides
    // Finds its canvas when active, not loading (mode bit 1) and not yet placed.
    void AwakeAfterLoad(int mode) override;
    void CheckConsistency() override;
    // Releases both instructions, clears, and leaves the dirty set.
    void CleanupBeforeDestroy() override;
    void GameObjectWillBeDestroyed() override;

    // [SECTION] Managed operations
    const ColorRGBAf& GetColor() const { return m_Color; }
    // Always marks 0x840, even for the stored colour.
    void SetColor(const ColorRGBAf& color);
    void EnableRectClipping(const Rectf& rect);
    void DisableRectClipping();
    bool GetRectClipping() const { return m_RectClipping; }
    const Rectf& GetClipRect() const { return m_ClipRect; }
    bool GetHasPopInstruction() const { return m_HasPopInstruction; }
    void SetHasPopInstruction(bool on);
    int GetMaterialCount() const { return (int)m_Materials.size(); }
    void SetMaterialCount(int count);
    // An index outside [0, count) logs an error and changes nothing.
    void SetMaterial(Object* material, int index);
    int GetMaterial(int index) const { return m_Materials[index]; }
    int GetPopMaterialCount() const { return (int)m_PopMaterials.size(); }
    void SetPopMaterialCount(int count);
    void SetPopMaterial(Object* material, int index);
    int GetPopMaterial(int index) const { return m_PopMaterials[index]; }
    void SetTexture(Texture* texture);
    void SetAlphaTexture(Texture* texture);
    // Null releases the geometry; more than 8 sub-meshes are kept but warned about.
    void SetMesh(Mesh* mesh);
    void Clear();
    bool GetCull() const { return m_Cull; }
    void SetCull(bool cull);
    // The main instruction's drawing depth; -1 while not placed.
    int GetAbsoluteDepth() const;
    // A move (0x001, 0x002, 0x004 or 0x400) waits for the canvas update.
    bool GetHasMoved() const { return (m_DirtyMask & 0x407) != 0; }

    // [SECTION] State
    uint16_t GetDirtyMask() const { return m_DirtyMask; }
    // mask |= bits, then registers dirty with the canvas.
    void MarkDirty(uint16_t bits);
    Canvas* GetCanvas() const { return m_Canvas; }
    // Where the renderer was last put in its canvas's dirty list (RegisterDirty).
    uint32_t GetDirtyListSlot() const { return m_DirtyListSlot; }
    void SetDirtyListSlot(uint32_t slot) { m_DirtyListSlot = slot; }
    int GetTextureID() const { return m_TextureID; }
    int GetAlphaTextureID() const { return m_AlphaTextureID; }
    const float* GetTexelInfo() const { return m_TexelInfo; }
    bool GetAlphaOnlyTexture() const { return m_AlphaOnlyTexture; }
    SharedMeshData* GetGeometry() const { return m_Geometry; }
    const MinMaxAABB& GetLocalBounds() const { return m_LocalBounds; }
    const dynamic_array<SubMesh>& GetSubMeshes() const { return m_SubMeshes; }
    int GetVertexCount() const { return m_VertexCount; }
    int GetIndexCount() const { return m_IndexCount; }
    UIInstructionHandle& GetInstructionHandle() { return m_InstructionHandle; }
    UIInstructionHandle& GetPopHandle() { return m_PopHandle; }
    void SetCanvasMovedMark(bool on) { m_CanvasMoved = on ? 1 : 0; }

    // [SECTION] Messages
    void OnTransformChanged(int flags);
    void OnCanvasGroupChanged() { MarkDirty(kDirtyGroupAlpha | kDirtyRebuildBatches); }
    void OnCanvasHierarchyChanged();

    // [SECTION] Instructions
    // Copies each pending step into the main and pop instructions, in the fixed step order,
    // then clears the mask. Nothing without a main instruction, without dirty bits, or while
    // the game object is inactive and 0x400 is not set.
    void SyncToInstructions();
    // The renderer's new instruction at the end of canvas's list; counts 0, every step marked.
    static void Place(CanvasRenderer& renderer, Canvas& canvas, UIInstructionHandle& handle);
    bool GetCanvasMovedMark() const { return m_CanvasMoved != 0; }
    // The first canvas on the game object or its ancestors.
    Canvas* FindCanvas() const;

protected:
    ~CanvasRenderer() override;

private:
    static void OnTransformChangedMessage(Object* receiver, int, MessageData& data);
    static void OnCanvasGroupChangedMessage(Object* receiver, int, MessageData& data);
    static void OnCanvasHierarchyChangedMessage(Object* receiver, int, MessageData& data);
    // The element's geometry snaps to pixels: a screen-space canvas with pixel perfect on.
    bool IsPixelPerfect() const;
    void StoreCanvas(Canvas* canvas);
    void SetMaterialIn(dynamic_array<int>& materials, Object* material, int index);
    void ResizeMaterials(dynamic_array<int>& materials, int count);
    void UpdateCounts(UIInstructionList& list);
    void CopyStep(uint16_t step, UIInstruction& instruction, const dynamic_array<int>& materials,
                  const UIInstructionHandle& handle, const Matrix4x4f& matrix, float groupAlpha);

    ColorRGBAf m_Color;
    SharedMeshData* m_Geometry;  // one reference while held
    MinMaxAABB m_LocalBounds;
    dynamic_array<SubMesh> m_SubMeshes;
    dynamic_array<int> m_Materials;
    dynamic_array<int> m_PopMaterials;
    int m_TextureID;
    int m_AlphaTextureID;
    float m_TexelInfo[4];
    bool m_AlphaOnlyTexture;
    uint16_t m_DirtyMask;
    bool m_Cull;
    bool m_RectClipping;
    Rectf m_ClipRect;
    bool m_HasPopInstruction;
    Canvas* m_Canvas;
    int m_VertexCount;
    int m_IndexCount;
    uint8_t m_CanvasMoved;
    uint32_t m_DirtyListSlot;
    UIInstructionHandle m_InstructionHandle;
    UIInstructionHandle m_PopHandle;
};

// Adds the renderer to the canvas's dirty list (once) when the canvas's game object is active.
void RegisterDirty(Canvas* canvas, CanvasRenderer& renderer);
void UnregisterDirty(Canvas* canvas, CanvasRenderer& renderer);
// The canvas's ancestor canvases up to and including the first with instructions become
// hierarchy-dirty.
void MarkAncestorCanvasesHierarchyDirty(Canvas* canvas);
// The canvas-moved mark on every canvas renderer below start, not entering game objects
// that carry another canvas.
void MarkCanvasMoved(Transform& start);
}  // namespace UI
