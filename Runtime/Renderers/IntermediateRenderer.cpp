/*
 * Builds renderers that last for one draw and live in blocks of a fixed-size pool. Create takes a
 * block, constructs the renderer in it, links it to the mesh's users, fills the transform cache
 * through Initialize and only then adds it to the list of a camera or of the scene.
 * FlattenToRenderNode later turns it into a render node, and Destroy runs the destructor and hands
 * the block back. The pool must exist before the first Create, which otherwise returns null.
 */
#include "Runtime/Renderers/IntermediateRenderer.h"

#include <math.h>
#include <new>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/IntermediateRenderers.h"
#include "Runtime/Camera/RenderNode.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Core/Geometry/Intersection.h"
#include "Runtime/Core/Memory/FixedBlockPool.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Mesh/Renderers/MeshRenderer.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Shaders/Base/ShaderPropertySheet.h"

namespace
{
    // Shared by Create, which takes blocks from it, and Destroy, which returns them. Null outside
    // the span between CreateIntermediateRendererPools and DestroyIntermediateRendererPools.
    FixedBlockPool* s_MeshPool = nullptr;

    // An absolute difference between column lengths: 1.000005 still counts as 1, 1.0001 does not.
    const float kTransformTypeTolerance = 1e-5f;

    // The scale class of the matrix's 3x3 part, from its column lengths and determinant.
    uint32_t TransformTypeOfMatrix(const Matrix4x4f& m)
    {
        float lengths[3];
        for (int c = 0; c < 3; ++c)
        {
            const float x = m.Get(0, c), y = m.Get(1, c), z = m.Get(2, c);
            lengths[c] = sqrtf(x * x + y * y + z * z);
        }
        uint32_t type = kNoScaleTransform;
        // Lengths of 2, 2, 2 are uniform and then differ from 1, so the type is uniform scale; 1,
        // 2, 1 is non-uniform; 1, 1, 1 keeps the no-scale type.
        const bool uniform = fabsf(lengths[0] - lengths[1]) <= kTransformTypeTolerance &&
                             fabsf(lengths[0] - lengths[2]) <= kTransformTypeTolerance;
        if (!uniform)
            type = kNonUniformScaleTransform;
        else if (fabsf(lengths[0] - 1.0f) > kTransformTypeTolerance)
            type = kUniformScaleTransform;
        // Column lengths lose the sign of a scale, so mirroring has to come from the determinant.
        // Scale (-1, 1, 1) has lengths of 1 but determinant -1 and gets the odd-negative bit on
        // top of the no-scale type; (-1, -1, 1) has determinant 1 and does not.
        const float determinant =
            m.Get(0, 0) * (m.Get(1, 1) * m.Get(2, 2) - m.Get(1, 2) * m.Get(2, 1)) -
            m.Get(0, 1) * (m.Get(1, 0) * m.Get(2, 2) - m.Get(1, 2) * m.Get(2, 0)) +
            m.Get(0, 2) * (m.Get(1, 0) * m.Get(2, 1) - m.Get(1, 1) * m.Get(2, 0));
        if (determinant < 0.0f)
            type |= kOddNegativeScaleTransform;
        return type;
    }

    FixedBlockPool* MakePool(const char* name, int blockSize)
    {
        return MORVA_NEW(FixedBlockPool, kMemPoolAlloc)(kMemPoolAlloc, false, name, blockSize,
                                                        kIntermediateRendererPoolChunkSize,
                                                        kIntermediateRendererPoolAlignment);
    }
}

// [SECTION] IntermediateRenderer
IntermediateRenderer::IntermediateRenderer()
    : BaseRenderer(kRendererIntermediate), m_Material(0), m_PropertySheet(nullptr), m_Layer(0)
{
}

IntermediateRenderer::~IntermediateRenderer()
{
    m_TransformCache.rendererFlags &= ~(uint32_t)kRendererVisible;
    // The own reference and the transform cache's are counted separately. This gives back the
    // first, and SetPropertySheet(nullptr) below gives back the second, even when both point at
    // one sheet.
    if (m_PropertySheet != nullptr)
        m_PropertySheet->Release();
    m_PropertySheet = nullptr;
    SetPropertySheet(nullptr);
}

void IntermediateRenderer::Initialize(const Matrix4x4f& matrix, const AABB& localBounds, int32_t materialID, int layer,
                                      int shadowCastingMode, bool receiveShadows)
{
    m_Material = materialID;
    // The cast turns a negative layer into a huge number, so one comparison covers both ends: -1
    // becomes 4294967295 and ends as layer 0. GetLayerMask shifts by this value and relies on the
    // range.
    m_Layer = (unsigned)layer <= 31u ? layer : 0;
    // Six bits are cleared from the shadow casting shift upwards, but only three are written
    // again: two for the casting mode and one for receiving. The other three therefore end as
    // zero, whatever they held before.
    const uint32_t replaced = 0x3Fu << kRendererShadowCastingShift;
    m_TransformCache.rendererFlags = (m_TransformCache.rendererFlags & ~replaced) |
                                     (((uint32_t)shadowCastingMode & 3u) << kRendererShadowCastingShift) |
                                     (receiveShadows ? (uint32_t)kRendererReceiveShadows : 0u);
    m_TransformCache.worldMatrix = matrix;
    m_TransformCache.previousWorldMatrix = matrix;
    m_TransformCache.transformType = (int32_t)TransformTypeOfMatrix(matrix);
    m_TransformCache.localAABB = localBounds;
    TransformAABB(localBounds, matrix, m_TransformCache.worldAABB);
    BecameVisible();
}

void IntermediateRenderer::SetPropertyBlock(const ShaderPropertySheet& sheet)
{
    // Equal hashes skip the copying only. SetPropertySheet still runs afterwards, because the
    // cache may hold another sheet or none by then.
    if (m_PropertySheet == nullptr || m_PropertySheet->GetHash() != sheet.GetHash())
    {
        // The references to expect are the own one, plus the cache's when it points at the same
        // sheet. With the cache attached a count of 2 may be overwritten in place, while 3 means
        // another reader, so the new contents go into a fresh sheet.
        if (m_PropertySheet == nullptr)
        {
            m_PropertySheet = MORVA_NEW(ShaderPropertySheet, kMemShader)(kMemShader);
        }
        else if (m_PropertySheet->GetReferenceCount() > (m_TransformCache.propertySheet == m_PropertySheet ? 2 : 1))
        {
            // A render node still reads the old one: it keeps it.
            ShaderPropertySheet* copy = MORVA_NEW(ShaderPropertySheet, kMemShader)(kMemShader, *m_PropertySheet);
            // Only the own reference goes here. If the cache still points at the old sheet, its
            // reference is released when SetPropertySheet swaps in the new one.
            m_PropertySheet->Release();
            m_PropertySheet = copy;
        }
        m_PropertySheet->CopyFrom(sheet);
    }
    SetPropertySheet(m_PropertySheet);
}

void IntermediateRenderer::SetPropertySheet(ShaderPropertySheet* sheet)
{
    ShaderPropertySheet*& current = m_TransformCache.propertySheet;
    // The old sheet is released before the new one is retained, so without this test a sheet held
    // by the cache alone could be freed just before its Retain.
    if (current == sheet)
        return;
    if (current != nullptr)
        current->Release();
    current = sheet;
    if (sheet != nullptr)
        sheet->Retain();
}

IntermediateRenderers& IntermediateRenderer::ListFor(Camera* camera)
{
    return camera != nullptr ? camera->GetIntermediateRenderers() : GetRendererScene().GetIntermediateRenderers();
}

// [SECTION] MeshIntermediateRenderer
MeshIntermediateRenderer::MeshIntermediateRenderer() : m_Mesh(nullptr), m_SubMeshIndex(0)
{
    // The node is all that OnMeshDestroyed receives, so the callback and the way back to the
    // renderer are set here, before Create passes the node to the mesh.
    m_MeshNode.meshDestroyed = &OnMeshDestroyed;
    m_MeshNode.renderer = this;
}

MeshIntermediateRenderer::~MeshIntermediateRenderer()
{
    // The node lies inside the renderer's pool block. Left in the mesh's list, it would point into
    // memory that the pool may give to another renderer.
    m_MeshNode.Unlink();
}

MeshIntermediateRenderer* MeshIntermediateRenderer::Create(const Matrix4x4f& matrix, Mesh* mesh, int32_t materialID,
                                                           int layer, int shadowCastingMode, bool receiveShadows,
                                                           int subMeshIndex, Camera* camera)
{
    const AABB bounds = mesh != nullptr ? mesh->GetBounds() : AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    return Create(matrix, mesh, bounds, materialID, layer, shadowCastingMode, receiveShadows, subMeshIndex, camera);
}

MeshIntermediateRenderer* MeshIntermediateRenderer::Create(const Matrix4x4f& matrix, Mesh* mesh, const AABB& localBounds,
                                                           int32_t materialID, int layer, int shadowCastingMode,
                                                           bool receiveShadows, int subMeshIndex, Camera* camera)
{
    // Both early returns come before the mesh link and the list entry, so there is nothing to
    // undo.
    if (s_MeshPool == nullptr)
        return nullptr;
    void* block = s_MeshPool->Allocate((int)sizeof(MeshIntermediateRenderer));
    if (block == nullptr)
        return nullptr;
    MeshIntermediateRenderer* renderer = new (block) MeshIntermediateRenderer();
    renderer->m_Mesh = mesh;
    if (mesh != nullptr)
    {
        mesh->AddUser(renderer->m_MeshNode);
        // With two sub-meshes an index of 5 or -1 becomes 0. The negative test comes first, so the
        // cast sees no negative number.
        if (subMeshIndex < 0 || (uint32_t)subMeshIndex >= mesh->GetSubMeshCount())
            subMeshIndex = 0;
        renderer->m_SubMeshIndex = subMeshIndex;
    }
    // Filled before it joins the list, so whoever walks the list finds bounds, matrix and flags in
    // place.
    renderer->Initialize(matrix, localBounds, materialID, layer, shadowCastingMode, receiveShadows);
    ListFor(camera).Add(*renderer);
    return renderer;
}

void MeshIntermediateRenderer::Destroy()
{
    // The object was built by placement new, so its destructor is called by hand, and the block
    // goes back only after the mesh link and the sheets are let go. Nothing may touch the renderer
    // after this.
    this->~MeshIntermediateRenderer();
    if (s_MeshPool != nullptr)
        s_MeshPool->Deallocate(this);
}

void MeshIntermediateRenderer::OnMeshDestroyed(MeshUserNode& node)
{
    // The downcast holds because this callback is set on MeshLink nodes alone. With the mesh
    // cleared, FlattenToRenderNode returns -1 from then on.
    static_cast<MeshLink&>(node).renderer->m_Mesh = nullptr;
}

int MeshIntermediateRenderer::FlattenToRenderNode(RenderNodeQueue& queue, const RenderNodeFlattenRecord& record)
{
    if (m_Mesh == nullptr)
        return -1;
    // Changed vertex or index data must reach the device before the node is given the mesh's draw
    // data.
    if ((m_Mesh->GetStateFlags() & (Mesh::kVertexDataDirty | Mesh::kIndexDataDirty)) != 0)
        m_Mesh->UploadToDevice();
    // The common part fills the node at record.nodeIndex first; the mesh data and the fields below
    // are then added to that same node.
    if (IntermediateRenderer::FlattenToRenderNode(queue, record) == -1)
        return -1;
    if (!AttachMeshRenderNodeData(queue, *record.buffer, record.nodeIndex, *m_Mesh, nullptr, 0, 0, nullptr))
        return -1;
    RenderNode& node = queue.GetNode((int)record.nodeIndex);
    node.staticBatchInfo.firstSubMesh = (uint16_t)m_SubMeshIndex;
    node.batchKeys[0] = 3;
    return (int)record.nodeIndex;
}

// [SECTION] Pools
void CreateIntermediateRendererPools()
{
    // A second call keeps the existing pool and the blocks already handed out.
    if (s_MeshPool == nullptr)
        s_MeshPool = MakePool("MeshIntermediateRenderer", (int)sizeof(MeshIntermediateRenderer));
}

void DestroyIntermediateRendererPools()
{
    MORVA_DELETE(s_MeshPool, kMemPoolAlloc);
    // Create returns null again after this, and CreateIntermediateRendererPools can make a new
    // pool.
    s_MeshPool = nullptr;
}

FixedBlockPool* GetMeshIntermediateRendererPool()
{
    return s_MeshPool;
}
