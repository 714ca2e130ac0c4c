/*
 * Holds one element's drawing state and carries its changes into the canvas's instruction list.
 * Setters store the new value and go through MarkDirty, which collects bits in the mask and lists
 * the renderer under its canvas; SyncToInstructions later copies just the marked state and clears
 * the mask. Changes to the structure, such as a new parent, sibling order or pop instruction, mark
 * the list's hierarchy dirty instead. Place then gives the renderer an instruction and marks
 * nearly every step so that the new instruction is filled. The stored canvas decides which dirty
 * list is used, so a renderer has to leave the old list before that pointer changes.
 */
#include "Runtime/UI/Canvas/CanvasRenderer.h"

#include <initializer_list>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/SharedMeshData.h"
#include "Runtime/Objects/BaseObjects/EngineMessages.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/BaseObjects/MessageHandler.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Runtime/UI/Canvas/Canvas.h"
#include "Runtime/UI/Canvas/CanvasGroup.h"
#include "Runtime/UI/Canvas/CanvasManager.h"

MORVA_ATTACH_CLASS_WITH_HOOKS(UI::CanvasRenderer, 222, &UI::CanvasRenderer::InitializeClass, nullptr, nullptr);

namespace UI
{
namespace
{
    // Upper limit for the sub-meshes and materials copied into one instruction; the renderer's own
    // arrays may be longer.
    const int kMaxSubMeshes = kMaxInstructionSubMeshes;
    const char* const kMaterialIndexError = "Failed setting material. Index is out of bounds.";
}

// [SECTION] Dirty registration
void RegisterDirty(Canvas* canvas, CanvasRenderer& renderer)
{
    if (canvas == nullptr)
        return;
    // Under an inactive canvas the renderer is not listed, but the bits MarkDirty has set stay in
    // its mask and are copied at a later sync.
    GameObject* go = canvas->GetGameObjectPtr();
    if (go == nullptr || !go->IsActiveInHierarchy())
        return;
    // Indexing the map creates an empty list for a canvas seen for the first time.
    dynamic_array<CanvasRenderer*>& list = GetCanvasManager().GetDirtyRenderers()[canvas];
    // The slot is only a hint and counts when the list really holds this renderer there. With slot
    // 2 and a list of five whose entry 2 is another renderer, this one is appended and its slot
    // becomes 5. The starting slot 0 fails the size test on an empty list.
    const uint32_t slot = renderer.GetDirtyListSlot();
    if (slot < list.size() && list[slot] == &renderer)
        return;  // listed already
    renderer.SetDirtyListSlot((uint32_t)list.size());
    list.push_back(&renderer);
}

void UnregisterDirty(Canvas* canvas, CanvasRenderer& renderer)
{
    // Uses the pointer getter, so that unregistering during shutdown does not bring a new manager
    // to life.
    CanvasManager* manager = GetCanvasManagerPtr();
    if (canvas == nullptr || manager == nullptr)
        return;
    CanvasManager::DirtyRendererMap& dirty = manager->GetDirtyRenderers();
    auto found = dirty.find(canvas);
    if (found == dirty.end())
        return;
    dynamic_array<CanvasRenderer*>& list = found->second;
    const uint32_t slot = renderer.GetDirtyListSlot();
    if (slot >= list.size() || list[slot] != &renderer)
        return;
    // The last renderer takes its place; the order of the rest is kept.
    CanvasRenderer* last = list.back();
    // Removing B from A, B, C, D moves D to slot 1 and leaves A, D, C. D's stored slot must
    // follow, or D would no longer be recognised as listed and could be added twice. If the
    // renderer is itself the last, it is written over itself and then popped.
    list[slot] = last;
    last->SetDirtyListSlot(slot);
    list.pop_back();
}

// Starts at the parent, so callers mark the canvas itself when they need to. Ancestors with empty
// instruction lists are marked and passed; the first one with instructions is marked and ends the
// walk.
void MarkAncestorCanvasesHierarchyDirty(Canvas* canvas)
{
    for (Canvas* c = canvas != nullptr ? canvas->GetParentCanvas() : nullptr; c != nullptr; c = c->GetParentCanvas())
    {
        c->GetInstructionList().MarkHierarchyDirty();
        if (!c->GetInstructionList().instructions.empty())
            return;
    }
}

// Sets a mark that OnTransformChanged consumes, so it has to be set before the transform message
// arrives. The canvas test applies to children only: start's own renderer is marked even when
// start carries a canvas.
void MarkCanvasMoved(Transform& start)
{
    if (CanvasRenderer* renderer = start.GetGameObject().QueryComponent<CanvasRenderer>())
        renderer->SetCanvasMovedMark(true);
    for (int i = 0; i < start.GetChildrenCount(); ++i)
    {
        Transform& child = start.GetChild(i);
        if (child.GetGameObject().QueryComponent<Canvas>() == nullptr)
            MarkCanvasMoved(child);
    }
}

// [SECTION] Class hooks
void CanvasRenderer::InitializeClass()
{
    // Only the transform message carries data, an int of change flags; the other two are
    // registered without a data type.
    MessageHandler& handler = GetMessageHandler();
    handler.RegisterMessageCallback(*::TypeOf<CanvasRenderer>(), EngineMessages::OnTransformChanged,
                                    &CanvasRenderer::OnTransformChangedMessage, ::TypeOf<int>());
    handler.RegisterMessageCallback(*::TypeOf<CanvasRenderer>(), EngineMessages::OnCanvasGroupChanged,
                                    &CanvasRenderer::OnCanvasGroupChangedMessage, nullptr);
    handler.RegisterMessageCallback(*::TypeOf<CanvasRenderer>(), EngineMessages::OnCanvasHierarchyChanged,
                                    &CanvasRenderer::OnCanvasHierarchyChangedMessage, nullptr);
}

void CanvasRenderer::OnTransformChangedMessage(Object* receiver, int, MessageData& data)
{
    static_cast<CanvasRenderer*>(receiver)->OnTransformChanged(data.GetData<int>());
}

void CanvasRenderer::OnCanvasGroupChangedMessage(Object* receiver, int, MessageData&)
{
    static_cast<CanvasRenderer*>(receiver)->OnCanvasGroupChanged();
}

void CanvasRenderer::OnCanvasHierarchyChangedMessage(Object* receiver, int, MessageData&)
{
    static_cast<CanvasRenderer*>(receiver)->OnCanvasHierarchyChanged();
}

// [SECTION] Construction
CanvasRenderer::CanvasRenderer(MemLabelIdentifier label, CreationMode mode)
    : Morva::Component(label, mode)
    , m_Color(1, 1, 1, 1)
    , m_Geometry(nullptr)
    , m_LocalBounds(EmptyMinMaxAABB())
    , m_TextureID(0)
    , m_AlphaTextureID(0)
    , m_TexelInfo{0, 0, 0, 0}
    , m_AlphaOnlyTexture(false)
    , m_DirtyMask(0)
    , m_Cull(false)
    , m_RectClipping(false)
    , m_ClipRect(0, 0, 0, 0)
    , m_HasPopInstruction(false)
    , m_Canvas(nullptr)
    , m_VertexCount(0)
    , m_IndexCount(0)
    , m_CanvasMoved(0)
    , m_DirtyListSlot(0)
{
}

CanvasRenderer::~CanvasRenderer()
{
    // CleanupBeforeDestroy has already dropped the geometry through Clear; this covers a renderer
    // destroyed without that call.
    if (m_Geometry != nullptr)
        m_Geometry->Release();
}

template<class TransferFunction>
void CanvasRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

MORVA_IMPLEMENT_TRANSFERS(CanvasRenderer)

// [SECTION] Object overrides
void CanvasRenderer::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    GameObject* go = GetGameObjectPtr();
    const bool active = go != nullptr && go->IsActiveInHierarchy();
    // A placed renderer already belongs to a list. For others this only finds the canvas and
    // requests a hierarchy rebuild; no instruction is created here.
    if (active && (mode & 1) == 0 && !m_InstructionHandle.IsPlaced())
    {
        Canvas* canvas = FindCanvas();
        StoreCanvas(canvas);
        if (canvas != nullptr)
            canvas->GetInstructionList().MarkHierarchyDirty();
        MarkAncestorCanvasesHierarchyDirty(canvas);
    }
    if ((mode & 8) != 0 && active && m_InstructionHandle.IsPlaced())
        m_InstructionHandle.list->MarkHierarchyDirty();
}

void CanvasRenderer::CheckConsistency()
{
    Super::CheckConsistency();
    if (m_InstructionHandle.IsPlaced())
        m_InstructionHandle.list->MarkHierarchyDirty();
}

void CanvasRenderer::CleanupBeforeDestroy()
{
    // Each handle may be in a list that is still being read, so the reader is waited for before
    // the instruction is released.
    for (UIInstructionHandle* handle : {&m_InstructionHandle, &m_PopHandle})
    {
        if (handle->IsPlaced())
        {
            handle->list->WaitForReader();
            handle->list->Release(*handle);
        }
    }
    Clear();
    // Must come after Clear, whose setters call MarkDirty and can put the renderer back into the
    // dirty list. In the opposite order the list would keep a pointer to a destroyed renderer.
    UnregisterDirty(m_Canvas, *this);
    Super::CleanupBeforeDestroy();
}

void CanvasRenderer::GameObjectWillBeDestroyed()
{
    // The list is looked up by m_Canvas, so the renderer leaves it before the pointer is cleared.
    // From then on MarkDirty still collects bits but registers nowhere.
    UnregisterDirty(m_Canvas, *this);
    m_Canvas = nullptr;
}

Canvas* CanvasRenderer::FindCanvas() const
{
    GameObject* go = GetGameObjectPtr();
    for (Transform* t = go != nullptr ? go->QueryComponent<Transform>() : nullptr; t != nullptr; t = t->GetParent())
    {
        if (Canvas* canvas = t->GetGameObject().QueryComponent<Canvas>())
            return canvas;
    }
    return nullptr;
}

void CanvasRenderer::StoreCanvas(Canvas* canvas)
{
    // The old canvas must not sync a renderer that has moved away. Pending bits stay in the mask,
    // and the next MarkDirty lists the renderer under the new canvas.
    if (canvas != m_Canvas)
        UnregisterDirty(m_Canvas, *this);
    m_Canvas = canvas;
}

bool CanvasRenderer::IsPixelPerfect() const
{
    return m_Canvas != nullptr && m_Canvas->GetRenderMode() != kRenderModeWorld && m_Canvas->GetPixelPerfect();
}

// [SECTION] Messages
void CanvasRenderer::OnTransformChanged(int flags)
{
    GameObject* go = GetGameObjectPtr();
    // An inactive renderer still handles a parent change, since its canvas may be a different one
    // now; other moves are ignored while inactive.
    if (go == nullptr || (!go->IsActiveInHierarchy() && (flags & kParentChanged) == 0))
        return;
    if (m_CanvasMoved != 0)
    {
        // The mark serves one message only and is cleared even when the short path below is not
        // taken, so a later move of the element alone is handled in full.
        m_CanvasMoved = 0;
        // The whole canvas moved: canvas-space geometry is unchanged.
        if ((flags & kChangedThroughAncestor) != 0 && !IsPixelPerfect())
        {
            // Leaves out kDirtyRebuildBatches, so the sync refreshes the instruction without
            // marking the batches dirty. Pixel-perfect elements take the full path instead, as
            // their snapped geometry can change with the position.
            MarkDirty(kDirtyBounds | kDirtyMatrix | kDirtyClipping);
            return;
        }
    }
    // Stays true as long as no instruction list has been marked hierarchy-dirty; in that case the
    // bits at the end have to carry the change.
    bool rebuild = true;
    if ((flags & kParentChanged) != 0)
    {
        Canvas* canvas = FindCanvas();
        StoreCanvas(canvas);
        // The instruction may still sit in the former canvas's list. That list is marked as well
        // as the new canvas's, so that both the loss and the gain are noticed.
        UIInstructionList* holder = m_InstructionHandle.list;
        if (canvas != nullptr)
        {
            canvas->GetInstructionList().MarkHierarchyDirty();
            if (holder != nullptr && holder != &canvas->GetInstructionList())
                holder->MarkHierarchyDirty();
            MarkAncestorCanvasesHierarchyDirty(canvas);
            rebuild = false;
        }
        else if (holder != nullptr)
        {
            holder->MarkHierarchyDirty();
            rebuild = false;
        }
    }
    if ((flags & kSiblingOrderChanged) != 0 && m_InstructionHandle.IsPlaced())
    {
        m_InstructionHandle.list->MarkHierarchyDirty();
        rebuild = false;
    }
    // With pixel snapping a move can alter the element's effective dimensions, so the components
    // on its game object are told.
    if ((flags & (kPositionChanged | kRotationChanged | kScaleChanged)) != 0 && IsPixelPerfect())
        go->SendMessageToComponents(EngineMessages::OnRectTransformDimensionsChange);
    if (rebuild)
        MarkDirty(kDirtyBounds | kDirtyMatrix | kDirtyClipping | kDirtyRebuildBatches);
}

void CanvasRenderer::OnCanvasHierarchyChanged()
{
    // The walk starts from m_Canvas, so it comes before the pointer is cleared. AwakeAfterLoad, a
    // parent change or Place stores a canvas again.
    MarkAncestorCanvasesHierarchyDirty(m_Canvas);
    UnregisterDirty(m_Canvas, *this);
    m_Canvas = nullptr;
}

// [SECTION] Managed operations
void CanvasRenderer::MarkDirty(uint16_t bits)
{
    // The bits are stored first because registration does nothing without an active canvas; the
    // change is then kept instead of lost.
    m_DirtyMask |= bits;
    RegisterDirty(m_Canvas, *this);
}

void CanvasRenderer::SetColor(const ColorRGBAf& color)
{
    if (color != m_Color)
        m_Color = color;
    MarkDirty(kDirtyColor | kDirtyRebuildBatches);
}

void CanvasRenderer::EnableRectClipping(const Rectf& rect)
{
    // The same rectangle is skipped only while clipping is on. After DisableRectClipping, which
    // keeps the rectangle, enabling it again with equal values still marks the change.
    if (m_RectClipping && rect == m_ClipRect)
        return;
    m_RectClipping = true;
    m_ClipRect = rect;
    MarkDirty(kDirtyClipping | kDirtyRebuildBatches);
}

void CanvasRenderer::DisableRectClipping()
{
    if (!m_RectClipping)
        return;
    m_RectClipping = false;
    MarkDirty(kDirtyClipping | kDirtyRebuildBatches);
}

void CanvasRenderer::SetHasPopInstruction(bool on)
{
    if (on == m_HasPopInstruction)
        return;
    // The pop instruction is an extra entry in the list, so the hierarchy has to be rebuilt;
    // copying state into existing instructions would not be enough.
    m_HasPopInstruction = on;
    if (m_Canvas != nullptr)
        m_Canvas->GetInstructionList().MarkHierarchyDirty();
}

// Shared by the main and pop materials. Negative counts become 0, and new entries hold 0, the ID
// that stands for no material: growing from one to three gives the old ID, 0, 0.
void CanvasRenderer::ResizeMaterials(dynamic_array<int>& materials, int count)
{
    if (count < 0)
        count = 0;
    if (count == (int)materials.size())
        return;
    materials.resize((size_t)count, 0);
    MarkDirty(kDirtyMaterials | kDirtyRebuildBatches);
}

void CanvasRenderer::SetMaterialIn(dynamic_array<int>& materials, Object* material, int index)
{
    // A negative index from managed code would write before the array.
    if (index < 0 || index >= (int)materials.size())
    {
        ErrorStringObject(kMaterialIndexError, GetInstanceID());
        return;
    }
    // Materials are kept as instance IDs, so the renderer holds no pointer to them. Null becomes
    // 0.
    const int id = material != nullptr ? material->GetInstanceID() : 0;
    if (materials[index] == id)
        return;
    materials[index] = id;
    MarkDirty(kDirtyMaterials | kDirtyRebuildBatches);
}

void CanvasRenderer::SetMaterialCount(int count)
{
    ResizeMaterials(m_Materials, count);
}

void CanvasRenderer::SetMaterial(Object* material, int index)
{
    SetMaterialIn(m_Materials, material, index);
}

void CanvasRenderer::SetPopMaterialCount(int count)
{
    ResizeMaterials(m_PopMaterials, count);
}

void CanvasRenderer::SetPopMaterial(Object* material, int index)
{
    SetMaterialIn(m_PopMaterials, material, index);
}

void CanvasRenderer::SetTexture(Texture* texture)
{
    const int id = texture != nullptr ? texture->GetTextureID() : 0;
    bool alphaOnly = false;
    if (texture != nullptr)
    {
        const Vector2f texel = texture->GetTexelSize();
        m_TexelInfo[0] = texel.x;
        m_TexelInfo[1] = texel.y;
        m_TexelInfo[2] = (float)texture->GetGPUWidth();
        m_TexelInfo[3] = (float)texture->GetGPUHeight();
        // The format is read only from a Texture2D; other texture types count as not alpha-only.
        if (texture->Is<Texture2D>())
            alphaOnly = static_cast<Texture2D*>(texture)->GetTextureFormat() == kTexFormatAlpha8;
    }
    else
    {
        for (float& value : m_TexelInfo)
            value = 0;
    }
    const bool changed = id != m_TextureID || alphaOnly != m_AlphaOnlyTexture;
    m_TextureID = id;
    m_AlphaOnlyTexture = alphaOnly;
    if (changed)
        MarkDirty(kDirtyMaterials | kDirtyRebuildBatches);
}

void CanvasRenderer::SetAlphaTexture(Texture* texture)
{
    const int id = texture != nullptr ? texture->GetTextureID() : 0;
    if (id == m_AlphaTextureID)
        return;
    m_AlphaTextureID = id;
    MarkDirty(kDirtyMaterials | kDirtyRebuildBatches);
}

// There is no test for an equal mesh, so setting the same mesh again picks up its current data,
// bounds and sub-meshes.
void CanvasRenderer::SetMesh(Mesh* mesh)
{
    if (m_Geometry != nullptr)
        m_Geometry->Release();
    m_Geometry = nullptr;
    m_SubMeshes.clear();
    m_LocalBounds = EmptyMinMaxAABB();
    if (mesh != nullptr)
    {
        m_Geometry = mesh->AcquireSharedMeshData();
        const AABB& bounds = mesh->GetBounds();
        // Turns centre and extent into corners: centre 5 and extent 2 on an axis give 3 to 7.
        m_LocalBounds = MinMaxAABB(bounds.GetCenter() - bounds.GetExtent(), bounds.GetCenter() + bounds.GetExtent());
        const uint32_t count = mesh->GetSubMeshCount();
        if (count > (uint32_t)kMaxSubMeshes)
            WarningStringObject(Format("Mesh '%s' has more than the %d submeshes. Extra submeshes will be ignored.",
                                       mesh->GetName(), kMaxSubMeshes)
                                    .c_str(),
                                mesh->GetInstanceID());
        for (uint32_t i = 0; i < count; ++i)
            m_SubMeshes.push_back(mesh->GetSubMesh(i));
    }
    MarkDirty(kDirtyBounds | kDirtyLocalBounds | kDirtyGeometry | kDirtyRebuildBatches);
}

void CanvasRenderer::Clear()
{
    // Clear resets mesh, colour, main materials and both textures. Pop materials, culling and the
    // clip rectangle keep their values.
    SetMesh(nullptr);
    if (m_Color != ColorRGBAf(1, 1, 1, 1))
        m_Color = ColorRGBAf(1, 1, 1, 1);
    SetMaterialCount(0);
    SetTexture(nullptr);
    SetAlphaTexture(nullptr);
    // The bits are bounds, local bounds, materials, geometry, colour, kDirtyEvenInactive and
    // kDirtyRebuildBatches. kDirtyEvenInactive lets the cleared state reach the instructions even
    // when the game object is inactive.
    MarkDirty(0xc6d);
}

void CanvasRenderer::SetCull(bool cull)
{
    if (cull == m_Cull)
        return;
    m_Cull = cull;
    // Culling also changes the list's vertex and index totals, which the cull step updates through
    // UpdateCounts.
    MarkDirty(kDirtyCull | kDirtyRebuildBatches);
}

// [SECTION] Instructions
void CanvasRenderer::Place(CanvasRenderer& renderer, Canvas& canvas, UIInstructionHandle& handle)
{
    // A handle still in another canvas's list would be reset by that list's next clear.
    if (handle.IsPlaced() && handle.list != &canvas.GetInstructionList())
    {
        handle.list->WaitForReader();
        handle.list->Release(handle);
    }
    renderer.StoreCanvas(&canvas);
    canvas.GetInstructionList().Append(handle);
    // UpdateCounts adds only the difference from these stored counts. Starting from 0 makes the
    // next count step add the renderer's full size to the list's totals.
    renderer.m_VertexCount = 0;
    renderer.m_IndexCount = 0;
    // Every bit except kDirtyEvenInactive, because the new instruction has received none of the
    // renderer's state yet.
    renderer.MarkDirty(0xbff);
}

void CanvasRenderer::UpdateCounts(UIInstructionList& list)
{
    int vertices = 0;
    int indices = 0;
    // A culled renderer counts as 0 vertices and 0 indices, which takes its earlier share out of
    // the totals.
    if (!m_Cull)
    {
        const size_t count = m_SubMeshes.size() < (size_t)kMaxSubMeshes ? m_SubMeshes.size() : (size_t)kMaxSubMeshes;
        for (size_t i = 0; i < count; ++i)
        {
            vertices += (int)m_SubMeshes[i].vertexCount;
            indices += (int)m_SubMeshes[i].indexCount;
        }
        // The pop instruction draws the same geometry again, so 100 vertices and 150 indices count
        // as 200 and 300.
        if (m_HasPopInstruction)
        {
            vertices *= 2;
            indices *= 2;
        }
    }
    // The difference may be negative; unsigned wrap-around makes the sum come out right. Going
    // from 100 to 40 vertices adds -60 modulo 2^32, so a total of 500 becomes 440. A second call
    // without changes adds 0.
    list.vertexTotal += (uint32_t)(vertices - m_VertexCount);
    list.indexTotal += (uint32_t)(indices - m_IndexCount);
    m_VertexCount = vertices;
    m_IndexCount = indices;
}

namespace
{
    int InstructionSubMeshCount(size_t subMeshes, size_t materials)
    {
        // The smallest of the three wins, as a sub-mesh without a material slot is not drawn:
        // three sub-meshes with two materials give 2.
        size_t count = subMeshes < materials ? subMeshes : materials;
        return (int)(count < (size_t)kMaxSubMeshes ? count : (size_t)kMaxSubMeshes);
    }
}

// Copies one kind of state into one instruction. Main and pop instruction share everything except
// the materials and the handle passed in, which give each its own IDs and index.
void CanvasRenderer::CopyStep(uint16_t step, UIInstruction& instruction, const dynamic_array<int>& materials,
                              const UIInstructionHandle& handle, const Matrix4x4f& matrix, float groupAlpha)
{
    switch (step)
    {
        case kDirtyOwnIndex: instruction.ownIndex = handle.instructionIndex; break;
        case kDirtyMatrix: instruction.matrix = matrix; break;
        case kDirtyCull: instruction.cull = m_Cull ? 1 : 0; break;
        case kDirtyGeometry:
        {
            UIInstructionList::SetGeometry(instruction, m_Geometry);
            const size_t count = m_SubMeshes.size() < (size_t)kMaxSubMeshes ? m_SubMeshes.size() : (size_t)kMaxSubMeshes;
            for (size_t i = 0; i < count; ++i)
                instruction.subMeshes[i] = m_SubMeshes[i];
            // Depends on both sub-meshes and materials, so the materials step computes it again;
            // either one can change alone.
            instruction.subMeshCount = InstructionSubMeshCount(m_SubMeshes.size(), materials.size());
            break;
        }
        case kDirtyLocalBounds: instruction.localBounds = m_LocalBounds; break;
        // Works from the instruction alone, so the matrix and local bounds have to be copied
        // before this step.
        case kDirtyBounds: UpdateCanvasBounds(instruction); break;
        case kDirtyClipping:
            instruction.rectClipping = m_RectClipping ? 1 : 0;
            instruction.clipRect = m_ClipRect;
            break;
        case kDirtyColor: instruction.color = m_Color; break;
        case kDirtyGroupAlpha: instruction.inheritedAlpha = groupAlpha; break;
        case kDirtyMaterials:
        {
            // Fills every slot, with 0 past the last material, so that no ID from a longer earlier
            // list remains.
            for (int i = 0; i < kMaxSubMeshes; ++i)
                instruction.materials[i] = i < (int)materials.size() ? materials[i] : 0;
            instruction.textureID = m_TextureID;
            instruction.alphaTextureID = m_AlphaTextureID;
            for (int i = 0; i < 4; ++i)
                instruction.texelInfo[i] = m_TexelInfo[i];
            instruction.alphaOnlyTexture = m_AlphaOnlyTexture ? 1 : 0;
            instruction.subMeshCount = InstructionSubMeshCount(m_SubMeshes.size(), materials.size());
            break;
        }
        default: break;
    }
}

void CanvasRenderer::SyncToInstructions()
{
    // The early returns leave the mask as it is, so the changes wait for a later sync.
    if (!m_InstructionHandle.IsPlaced() || m_DirtyMask == 0)
        return;
    GameObject* go = GetGameObjectPtr();
    if ((go == nullptr || !go->IsActiveInHierarchy()) && (m_DirtyMask & kDirtyEvenInactive) == 0)
        return;

    // The order matters: matrix and local bounds come before the bounds step that follows from
    // them.
    static const uint16_t kStepOrder[] = {kDirtyOwnIndex, kDirtyMatrix, kDirtyCull, kDirtyGeometry, kDirtyLocalBounds,
                                          kDirtyBounds, kDirtyClipping, kDirtyColor, kDirtyGroupAlpha, kDirtyMaterials};
    UIInstructionList& list = *m_InstructionHandle.list;
    const bool rebuild = (m_DirtyMask & kDirtyRebuildBatches) != 0;
    Transform* transform = go != nullptr ? go->QueryComponent<Transform>() : nullptr;
    // The canvas matrix times the element's local-to-world matrix takes its vertices into canvas
    // space. The product and the group alpha are computed only when their bit is set, since
    // otherwise no step copies them.
    Matrix4x4f matrix = list.canvasMatrix;
    float groupAlpha = 1;
    if (transform != nullptr)
    {
        if (m_DirtyMask & kDirtyMatrix)
            matrix *= transform->GetLocalToWorldMatrix();
        if (m_DirtyMask & kDirtyGroupAlpha)
        {
            // The canvas's own transform is passed as the end of the group walk, which starts with
            // an alpha of 1.
            const Transform* stop = m_Canvas != nullptr ? m_Canvas->GetGameObject().QueryComponent<Transform>() : nullptr;
            groupAlpha = GroupAlpha(transform, stop, 1);
        }
    }
    UIInstruction* pop = m_PopHandle.IsPlaced() ? &m_PopHandle.list->GetInstruction(m_PopHandle) : nullptr;
    for (uint16_t step : kStepOrder)
    {
        if ((m_DirtyMask & step) == 0)
            continue;
        // The totals go first and cover main and pop together, so this runs once per step and not
        // once per instruction. With both bits set the second call finds no difference.
        if (step == kDirtyCull || step == kDirtyGeometry)
            UpdateCounts(list);
        CopyStep(step, list.GetInstruction(m_InstructionHandle), m_Materials, m_InstructionHandle, matrix, groupAlpha);
        if (pop != nullptr)
            CopyStep(step, *pop, m_PopMaterials, m_PopHandle, matrix, groupAlpha);
        // A move of the whole canvas leaves canvas-space geometry unchanged.
        const bool moveOnly = step == kDirtyBounds || step == kDirtyMatrix || step == kDirtyClipping;
        // Bits 0x013 alone leave the batches valid, while 0x813 marks them dirty. Any other step,
        // such as colour, marks them in either case.
        if (!moveOnly || rebuild)
            list.MarkBatchesDirty();
    }
    // Cleared as a whole, including the two bits without a copy step, so that kDirtyEvenInactive
    // applies to this one sync only.
    m_DirtyMask = 0;
}

int CanvasRenderer::GetAbsoluteDepth() const
{
    return m_InstructionHandle.IsPlaced() ? m_InstructionHandle.absoluteDepth : -1;
}
}  // namespace UI
