/*
 * Draws billboard assets placed in the scene. Update jobs turn each transform into an unrotated
 * world matrix plus scale and angle parameters. Flattening copies those parameters into a render
 * node with a reference on the asset's data, so drawing never reads the renderer. A single node is
 * filled directly; a batch is sorted into groups by asset, and jobs fill one chunk per group. The
 * node's cleanup gives the data reference back, while the asset's user list keeps the renderer's
 * bounds current.
 */
#include "Runtime/Renderers/Billboards/BillboardRenderer.h"

#include <math.h>
#include <new>
#include <string.h>

#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Core/Geometry/Intersection.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Startup/EngineCallbacks.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Mesh/Base/DynamicVBO.h"
#include "Runtime/Mesh/VertexData.h"
#include "Runtime/Mesh/VertexFormat.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Renderers/RendererUpdater.h"
#include "Runtime/Shaders/Base/ShaderPropertySheet.h"
#include "Runtime/Shaders/Material.h"

MORVA_ATTACH_CLASS_WITH_HOOKS(BillboardRenderer, 227, &BillboardRenderer::InitializeClass, nullptr,
                              &BillboardRenderer::CleanupClass);

namespace
{
    // Null until graphics are initialized and again after class clean-up; Declaration passes that
    // null on.
    const VertexFormat* s_VertexFormat = nullptr;

    bool IsShown(const Vector4f& parameters)
    {
        // The x and y parameters are the world scale, so a zero or negative scale in either hides
        // the billboard.
        return parameters.x > 0.0f && parameters.y > 0.0f;
    }

    BillboardInstance InstanceOf(const RenderNode& node, const BillboardNodeData& data)
    {
        // The position comes from the matrix's translation column; scale and angle come from the
        // parameters. The data pointer is borrowed: the node's own reference must outlive the
        // instance.
        return BillboardInstance{data.data, Vector3f(node.worldMatrix.Get(0, 3), node.worldMatrix.Get(1, 3),
                                                     node.worldMatrix.Get(2, 3)),
                                 data.parameters};
    }

    VertexDeclaration* Declaration(uint32_t channels)
    {
        return s_VertexFormat != nullptr ? s_VertexFormat->GetVertexDeclaration(channels, nullptr, false) : nullptr;
    }

    void ApplyBillboardProperties(GfxDevice& device, const SharedBillboardData& data)
    {
        // The sheet lives only for this call, so the device is given a copy and not a shared
        // reference.
        ShaderPropertySheet sheet(kMemTempAlloc);
        SetBillboardProperties(sheet, data);
        device.SetShaderPropertiesCopied(sheet);
    }

    // [SECTION] Fill jobs: the header, the device's job records, then the fill records.
    class BillboardInstances : public ThreadSharedObject
    {
    public:
        // Reference-counted because the fill jobs read the array and each holds it through its
        // record. The items start uninitialized, and a failed allocation leaves items null for the
        // creator to check.
        explicit BillboardInstances(uint32_t count)
            : ThreadSharedObject(kMemTempJobAlloc),
              items(static_cast<BillboardInstance*>(MORVA_MALLOC(kMemTempJobAlloc, count * sizeof(BillboardInstance))))
        {
        }
        ~BillboardInstances() override { MORVA_FREE(kMemTempJobAlloc, items); }
        BillboardInstance* items;
    };

    struct FillRecord
    {
        SharedBillboardData* data;       // one reference held
        BillboardInstances* instances;   // one reference held
        int32_t first;
        int32_t end;
        uint32_t baseVertex;
        // Set once the two references are given back, so the job and the combine step can't
        // release them twice.
        bool released;
    };

    // One allocation holds this header, then the job instructions, then the fill records. Jobs
    // relies on the instructions starting directly after the header.
    struct alignas(16) FillBlock
    {
        int32_t count;
        FillRecord* records;
        DynamicVBOGeometryJobInstruction* Jobs() { return reinterpret_cast<DynamicVBOGeometryJobInstruction*>(this + 1); }
    };
    // The device is given only instruction addresses, and BlockOf finds the header by stepping
    // back exactly one FillBlock from the first of them. A change of size here also moves
    // everything behind the header.
    static_assert(sizeof(FillBlock) == 16);

    FillBlock& BlockOf(DynamicVBOGeometryJobInstruction* firstJob)
    {
        // Valid only for the first instruction of a block; any other one must be moved back by its
        // index beforehand.
        return reinterpret_cast<FillBlock*>(firstJob)[-1];
    }

    void ReleaseFillRecord(FillRecord& record)
    {
        if (record.released)
            return;
        record.data->Release();
        record.instances->Release();
        record.released = true;
    }

    void RunFillJob(void* data)
    {
        DynamicVBOGeometryJobInstruction* job = static_cast<DynamicVBOGeometryJobInstruction*>(data);
        // jobValue is the instruction's index in its block. For job 2, stepping back two
        // instructions reaches the first, and the same index picks the fill record.
        FillRecord& record = BlockOf(job - job->jobValue).records[job->jobValue];
        // Without a destination the filling is skipped, but the references still have to be
        // released.
        if (job->vertexPointer != nullptr && job->indexPointer != nullptr)
            FillBillboardGeometry(static_cast<BillboardVertex*>(job->vertexPointer), job->indexPointer, *record.data,
                                  record.instances->items, record.first, record.end, record.baseVertex);
        ReleaseFillRecord(record);
    }

    void CombineFillJobs(void* data)
    {
        FillBlock& block = BlockOf(static_cast<DynamicVBOGeometryJobInstruction*>(data));
        // Records whose job has run are already marked and are skipped; this catches those whose
        // job did not run. The block may be freed only when no job needs its record any more.
        for (int i = 0; i < block.count; ++i)
            ReleaseFillRecord(block.records[i]);
        MORVA_FREE(kMemTempJobAlloc, &block);
    }

    // One chunk for the group's instances [first, end), filled by jobs of 512 or more each.
    bool ScheduleGroup(GfxDevice& device, BillboardInstances& instances, int first, int end, DynamicChunkHandle& chunk)
    {
        // The caller guarantees a non-empty range whose instances all use the same data, so the
        // first one speaks for the group.
        SharedBillboardData& data = *instances.items[first].data;
        const int count = end - first;
        const uint32_t vertexCount = (uint32_t)data.vertices.size();
        const uint32_t indexCount = (uint32_t)data.indices.size();
        // 1023 instances make one job. 1537 make three of 512, and the last job takes the
        // remaining one as well.
        const int jobs = count / 512 > 1 ? count / 512 : 1;
        const int perJob = count / jobs;
        void* memory = MORVA_MALLOC(kMemTempJobAlloc, sizeof(FillBlock) + (size_t)jobs *
                                                          (sizeof(DynamicVBOGeometryJobInstruction) + sizeof(FillRecord)));
        // Nothing has been retained or scheduled yet, so there is nothing to undo.
        if (memory == nullptr)
            return false;
        FillBlock* block = new (memory) FillBlock();
        block->count = jobs;
        block->records = reinterpret_cast<FillRecord*>(block->Jobs() + jobs);
        for (int j = 0; j < jobs; ++j)
        {
            const int jobFirst = first + j * perJob;
            const int jobEnd = j == jobs - 1 ? end : jobFirst + perJob;
            // Each job gets its own pair of references, so the data and the instances stay alive
            // however the jobs finish; ReleaseFillRecord is the counterpart.
            data.Retain();
            instances.Retain();
            // The base counts from the start of the group, not of the instance array, because the
            // group has a chunk of its own. With 8 vertices and 512 instances a job, job 1 starts
            // at vertex 4096.
            block->records[j] = FillRecord{&data, &instances, jobFirst, jobEnd,
                                           vertexCount * (uint32_t)(jobFirst - first), false};
            // The destination pointers start as null and are what RunFillJob tests before writing.
            // The last field is the index by which it finds its record.
            block->Jobs()[j] = DynamicVBOGeometryJobInstruction{nullptr, nullptr, vertexCount * (uint32_t)(jobEnd - jobFirst),
                                                                indexCount * (uint32_t)(jobEnd - jobFirst),
                                                                kBillboardVertexStride, (uint32_t)j};
        }
        device.ScheduleDynamicVBOGeometryJobs(&RunFillJob, &CombineFillJobs, nullptr, block->Jobs(), jobs,
                                              kGfxTopologyTriangles, &chunk);
        return true;
    }
}

void BillboardNodeDraw(const void*, const RenderNode* nodes, uint32_t nodeIndex, uint32_t channels, int)
{
    const RenderNode& node = nodes[nodeIndex];
    const BillboardNodeData* custom = static_cast<const BillboardNodeData*>(node.customData);
    GfxDevice* device = GetUncheckedGraphicsDevice();
    DynamicVBO* vbo = device != nullptr ? device->GetDynamicVBO() : nullptr;
    // These tests come before any device state is changed, so a billboard that can't be shown
    // leaves no trace.
    if (custom == nullptr || custom->data == nullptr || vbo == nullptr || !IsShown(custom->parameters) ||
        !custom->data->IsDrawable())
        return;
    const SharedBillboardData& data = *custom->data;
    // The vertices already carry the world position, so the node's matrix must not be applied a
    // second time.
    device->SetWorldMatrixAndType(Matrix4x4f::identity, 0);
    const uint32_t vertexCount = (uint32_t)data.vertices.size();
    const uint32_t indexCount = (uint32_t)data.indices.size();
    DynamicChunkHandle chunk;
    if (!vbo->AcquireChunk(kBillboardVertexStride, vertexCount, indexCount, kGfxTopologyTriangles, chunk))
        return;
    const BillboardInstance instance = InstanceOf(node, *custom);
    if (chunk.vertexPointer != nullptr && chunk.indexPointer != nullptr)
        FillBillboardGeometry(static_cast<BillboardVertex*>(chunk.vertexPointer), chunk.indexPointer, data, &instance,
                              0, 1, 0);
    // The chunk is released even when it had no memory to write to, and before it is drawn.
    vbo->ReleaseChunk(chunk, vertexCount, indexCount);
    ApplyBillboardProperties(*device, data);
    vbo->DrawChunk(chunk, channels, kBillboardVertexChannels, Declaration(channels));
}

void BillboardNodeDrawBatch(const void* queue, const RenderNode* nodes, const uint32_t* nodeIndices, uint32_t count,
                            uint32_t channels)
{
    if (count == 0 || nodeIndices == nullptr)
        return;
    // A lone billboard is filled on the calling thread, without the instance array and the jobs.
    if (count == 1)
    {
        BillboardNodeDraw(queue, nodes, nodeIndices[0], channels, 0);
        return;
    }
    GfxDevice* device = GetUncheckedGraphicsDevice();
    DynamicVBO* vbo = device != nullptr ? device->GetDynamicVBO() : nullptr;
    if (vbo == nullptr)
        return;
    // The first node's sheet serves the whole batch, so batched nodes must agree on their property
    // block.
    if (nodes[nodeIndices[0]].propertySheet != nullptr)
        device->SetShaderPropertiesShared(*nodes[nodeIndices[0]].propertySheet);
    device->SetWorldMatrixAndType(Matrix4x4f::identity, 0);

    // A copy of the instances is needed because they are reordered below and read by jobs.
    BillboardInstances* instances = MORVA_NEW(BillboardInstances, kMemTempJobAlloc)(count);
    if (instances->items == nullptr)
    {
        instances->Release();
        return;
    }
    int valid = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        const RenderNode& node = nodes[nodeIndices[i]];
        const BillboardNodeData* custom = static_cast<const BillboardNodeData*>(node.customData);
        // Nodes without data are left out, so valid can end up below count and the items behind it
        // stay unset.
        if (custom != nullptr && custom->data != nullptr)
            instances->items[valid++] = InstanceOf(node, *custom);
    }
    BillboardInstance* items = instances->items;
    const auto drawable = [](const BillboardInstance& b) { return IsShown(b.parameters) && b.data->IsDrawable(); };
    int next = 0;
    while (next < valid)
    {
        // Tested before the division below: data without vertices would divide by zero, and more
        // than 65535 vertices would give a cap of 0.
        if (!drawable(items[next]))
        {
            ++next;
            continue;
        }
        // The group: later billboards of the same asset move up next to it.
        const SharedBillboardData* data = items[next].data;
        // Keeps a group addressable with 16-bit indices: 8 vertices allow 8191 billboards, or
        // 65528 vertices. Billboards beyond the cap form a further group of the same asset.
        const int cap = 65535 / (int)data->vertices.size();
        const int first = next;
        int end = next + 1;
        // Matches are swapped to the end of the group. For assets A B A A the array becomes A A B
        // A and then A A A B, and B starts the next group. Other assets may change their order,
        // but the items of groups already scheduled are not moved.
        for (int j = end; j < valid && end - first < cap; ++j)
            if (items[j].data == data && drawable(items[j]))
            {
                const BillboardInstance moved = items[j];
                items[j] = items[end];
                items[end++] = moved;
            }
        next = end;
        DynamicChunkHandle chunk;
        // Leaving the loop still reaches the release of the instance array.
        if (!ScheduleGroup(*device, *instances, first, end, chunk))
            break;
        // The chunk is drawn once its jobs have filled it and it is released.
        device->SyncAllGeometryJobs();
        ApplyBillboardProperties(*device, *data);
        vbo->DrawChunk(chunk, channels, kBillboardVertexChannels, Declaration(channels));
    }
    // Gives up the creator's reference; the array is freed once the fill records have released
    // theirs too.
    instances->Release();
}

void BillboardNodeCleanup(RenderNode* nodes, uint32_t nodeIndex)
{
    // Clearing the pointer makes a second cleanup do nothing. The custom data itself came from the
    // render node buffer, so it is not freed here.
    BillboardNodeData* custom = static_cast<BillboardNodeData*>(nodes[nodeIndex].customData);
    if (custom != nullptr && custom->data != nullptr)
    {
        custom->data->Release();
        custom->data = nullptr;
    }
}

// [SECTION] BillboardRenderer
BillboardRenderer::BillboardRenderer(MemLabelIdentifier label, CreationMode mode)
    : Renderer(label, mode, kRendererBillboard), m_Asset(nullptr), m_Parameters(1, 1, 0, 0),
      m_LocalBounds(Vector3f(0, 0, 0), Vector3f(0, 0, 0))
{
    // Set once and never changed; the entry itself is linked only while an asset is in use.
    m_UserEntry.user = this;
    // The base constructor turns shadow casting and receiving on, so both are switched off here
    // along with the probes.
    SetShadowCastingMode(0);
    SetReceiveShadows(false);
    SetLightProbeUsage(0);
    SetReflectionProbeUsage(0);
}

BillboardRenderer::~BillboardRenderer()
{
    // Covers a renderer that was never cleaned up, whose entry would leave the asset pointing at
    // freed memory. After a clean-up this does nothing.
    m_UserEntry.Unlink();
}

void BillboardRenderer::InitializeClass()
{
    GetRendererUpdater().RegisterRendererType(kRendererBillboard, &UpdateBoundsJob, &RendererUpdater::CreateJobData,
                                              &RendererUpdater::CreateJobDataForRenderer,
                                              &RendererUpdater::DestroyJobData);
    // The vertex format is built by this callback and not here, since class setup doesn't wait for
    // graphics.
    GetEngineCallbacks().engineGraphicsInitialized.Register(&InitializeGraphics);
}

void BillboardRenderer::CleanupClass()
{
    GetEngineCallbacks().engineGraphicsInitialized.Unregister(&InitializeGraphics);
    s_VertexFormat = nullptr;
}

void BillboardRenderer::InitializeGraphics()
{
    VertexChannelFormatAndDimension formats[kShaderChannelCount];
    memcpy(formats, kDefaultVertexChannelFormats, sizeof(formats));
    // The defaults are copied first so that the shared table stays as it is. Four floats make room
    // for a full parameter vector.
    formats[kShaderChannelTexCoord1] = VertexChannelFormatAndDimension{kChannelFormatFloat, 4};
    ChannelInfo channels[kShaderChannelCount];
    BuildVertexChannels(kBillboardVertexChannels, formats, channels);
    s_VertexFormat = GetVertexFormatManager().GetVertexFormat(channels);
}

const VertexFormat* BillboardRenderer::GetVertexFormat()
{
    return s_VertexFormat;
}

template<class TransferFunction>
void BillboardRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Only the reference is stored. m_Asset, the bounds and the link in the user list are derived
    // from it in AwakeAfterLoad.
    transfer.Transfer(m_Billboard, "m_Billboard");
}

MORVA_IMPLEMENT_TRANSFERS(BillboardRenderer)

void BillboardRenderer::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    UpdateAsset();
}

void BillboardRenderer::CleanupBeforeDestroy()
{
    // Done before the base class tears down, so the asset can't call into a renderer that is half
    // gone.
    m_UserEntry.Unlink();
    Super::CleanupBeforeDestroy();
}

void BillboardRenderer::SetBillboard(BillboardAsset* asset)
{
    m_Billboard = PPtr<BillboardAsset>(asset);
    UpdateAsset();
}

void BillboardRenderer::UpdateAsset()
{
    BillboardAsset* asset = m_Billboard.Get();
    // An unchanged asset is already linked and its later changes arrive through OnAssetChanged, so
    // nothing is left to do.
    if (asset == m_Asset)
        return;
    m_Asset = asset;
    // Must follow the assignment, since the bounds are read from m_Asset.
    UpdateBounds();
    // Leaves the old asset's list even when the new asset is null.
    m_UserEntry.Unlink();
    if (asset != nullptr)
        asset->AddUser(m_UserEntry);
}

int BillboardRenderer::GetMaterialCount() const
{
    // One material slot at most, and none while the asset has no material.
    return m_Asset != nullptr && m_Asset->GetMaterialID() != kInstanceIDNone ? 1 : 0;
}

int32_t BillboardRenderer::GetMaterialID(int) const
{
    return m_Asset != nullptr ? m_Asset->GetMaterialID() : kInstanceIDNone;
}

void BillboardRenderer::OnAssetDestroyed()
{
    // The asset has already unlinked the entry. m_Billboard keeps its reference, so a later
    // UpdateAsset resolves it again.
    m_Asset = nullptr;
    UpdateBounds();
}

void BillboardRenderer::OnAssetChanged()
{
    // Only the bounds are cached; material and outline are read from the asset when a node is
    // filled.
    UpdateBounds();
}

void BillboardRenderer::UpdateBounds()
{
    m_LocalBounds = m_Asset != nullptr ? m_Asset->GetBounds() : AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    // In the scene, the renderer is reported as changed so that the update job stores the new
    // bounds in the transform cache.
    if (IsInScene())
        GetRendererUpdater().MarkChanged(*this);
}

int BillboardRenderer::FlattenToRenderNode(RenderNodeQueue& queue, const RenderNodeFlattenRecord& record)
{
    Object* material = m_Asset != nullptr ? Object::IDToPointer(m_Asset->GetMaterialID()) : nullptr;
    // Checked before the base class fills the node, so no references have to be returned. A
    // non-null material also implies a non-null m_Asset.
    if (material == nullptr || !material->Is<Material>() || m_Asset->GetData() == nullptr)
        return -1;
    if (Renderer::FlattenToRenderNode(queue, record) == -1)
        return -1;
    void* memory = AllocateFromRenderNodeBuffer(*record.buffer, sizeof(BillboardNodeData));
    if (memory == nullptr)
    {
        // The base class has already put references into the node, so they must be released before
        // reporting failure.
        ReleaseRenderNode(queue.GetNodes(), record.nodeIndex);
        return -1;
    }
    RenderNode& node = queue.GetNodes()[record.nodeIndex];
    // The node holds its own reference on the data and its own copy of the parameters, so later
    // changes to asset or renderer don't reach this frame's draw. BillboardNodeCleanup releases
    // the reference.
    node.customData = new (memory) BillboardNodeData{m_Asset->AcquireSharedData(), m_Parameters, GetInstanceID()};
    node.draw = &BillboardNodeDraw;
    node.drawBatch = &BillboardNodeDrawBatch;
    node.cleanup = &BillboardNodeCleanup;
    // The same keys for every billboard, whatever its asset; BillboardNodeDrawBatch does the
    // separation by asset itself.
    node.batchKeys[0] = 1;
    node.batchKeys[1] = 0;
    return (int)record.nodeIndex;
}

void BillboardRenderer::UpdateBoundsJob(RendererUpdateJobData* data, int, const TransformHierarchyHandle* accesses,
                                        int count)
{
    for (int i = 0; i < count; ++i)
    {
        BillboardRenderer* renderer =
            static_cast<BillboardRenderer*>(FindSceneRenderer(accesses[i], kRendererBillboard));
        // A transform without a billboard renderer in the scene is passed over.
        if (renderer == nullptr)
            continue;
        const Transform& transform = *accesses[i].hierarchy->transforms[accesses[i].index];
        const Vector3f p = Transform::GetPosition(accesses[i]);
        const Vector3f s = transform.GetLossyScale();
        // Scale and rotation angle travel to the shader in x, y and z; w keeps its earlier value.
        renderer->m_Parameters = Vector4f(s.x, s.y, BillboardAngle(Transform::GetRotation(accesses[i])),
                                           renderer->m_Parameters.w);
        // No rotation: the shader turns the billboard.
        Matrix4x4f world = Matrix4x4f::identity;
        // The x scale is used for the depth as well, matching the asset bounds, which use the
        // width for both. A scale of (2, 3, 5) gives the diagonal 2, 3, 2.
        world.Get(0, 0) = s.x;
        world.Get(1, 1) = s.y;
        world.Get(2, 2) = s.x;
        world.Get(0, 3) = p.x;
        world.Get(1, 3) = p.y;
        world.Get(2, 3) = p.z;
        // The local bounds are placed with the unrotated matrix. Its translation is also what
        // InstanceOf later reads back as the billboard's position.
        StoreRendererTransformInfo(*data, *renderer, world, Transform::GetTransformType(accesses[i]),
                                   renderer->m_LocalBounds);
    }
}
