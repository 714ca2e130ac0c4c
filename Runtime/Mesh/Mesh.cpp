/*
 * Keeps a mesh's geometry, tells its users about changes and feeds the graphics device. CPU data
 * and device buffers sit in two reference-counted objects that can be shared, so a writer needs
 * its own copy first, and references into the old one do not survive that step. Setters may leave
 * values in a side store until something reads the vertex data. Changes set dirty flags;
 * UploadToDevice turns them into buffers and clears them, and GetDrawBuffers triggers that on
 * demand. CleanupBeforeDestroy takes the mesh apart before the destructor runs.
 */
#include "Runtime/Mesh/Mesh.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/StaticHolder.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Startup/IPhysics.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/Core/Utilities/VersionedIndexAllocator.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Mesh/SharedMeshData.h"
#include "Runtime/Mesh/SharedMeshRenderingData.h"
#include "Runtime/Mesh/VertexData.h"
#include "Runtime/Mesh/VertexFormat.h"
#include "Runtime/Objects/BaseObjects/EngineMessage.h"
#include "Runtime/Objects/BaseObjects/EngineMessages.h"
#include "Runtime/Objects/BaseObjects/MessageHandler.h"

MORVA_ATTACH_CLASS(Mesh, 43);

// [SECTION] Module registrations
namespace
{
    // The handle pool: the engine's versioned index table in the resource label.
    struct MeshHandlePool : VersionedIndexAllocator
    {
        MeshHandlePool() : VersionedIndexAllocator(kMemResource) {}
    };
    MORVA_STATIC_HOLDER(MeshHandlePool, s_MeshHandlePool, kMemResource, 16, "UniqueIDGenerator", "Managers");

}

uint32_t TakeMeshHandle()
{
    return s_MeshHandlePool.Get()->AllocateIndex();
}

void ReturnMeshHandle(uint32_t index)
{
    if (index != 0 && s_MeshHandlePool.GetIfExists() != nullptr)
        s_MeshHandlePool.GetIfExists()->FreeIndex(index);
}

// [SECTION] Users and listeners
void MeshUserNode::Unlink()
{
    if (!IsLinked())
        return;
    // The neighbours are joined while this node still knows them; its own links are cleared last
    // and then no longer point into the ring.
    previous->next = next;
    next->previous = previous;
    previous = nullptr;
    next = nullptr;
}

void MeshBoundsListener::Unlink()
{
    if (!IsLinked())
        return;
    previous->next = next;
    next->previous = previous;
    previous = nullptr;
    next = nullptr;
}

// m_Users is the ring's sentinel, so the node before it is the tail and no end needs a null check.
// The node leaves its present ring first, so adding it to a second mesh moves it, and adding it
// again to this one puts it at the back.
void Mesh::AddUser(MeshUserNode& node)
{
    if (&node == &m_Users)
        return;
    node.Unlink();
    node.previous = m_Users.previous;
    node.next = &m_Users;
    m_Users.previous->next = &node;
    m_Users.previous = &node;
}

// Puts the node right after the sentinel, so NotifyUsers reaches it before the users already
// there.
void Mesh::AddUserAtFront(MeshUserNode& node)
{
    if (&node == &m_Users)
        return;
    node.Unlink();
    node.next = m_Users.next;
    node.previous = &m_Users;
    m_Users.next->previous = &node;
    m_Users.next = &node;
}

void Mesh::AddBoundsListener(MeshBoundsListener& listener)
{
    if (&listener == &m_BoundsListeners)
        return;
    listener.Unlink();
    listener.previous = m_BoundsListeners.previous;
    listener.next = &m_BoundsListeners;
    m_BoundsListeners.previous->next = &listener;
    m_BoundsListeners.previous = &listener;
}

// Sends the message to each node's owner from front to back; nodes without an owner are passed
// over. The next node is read before the handler runs, so a handler must not unlink the one after
// its own.
void Mesh::NotifyUsers(const EngineMessage& message)
{
    MessageData data;
    data.SetData(this, ::TypeOf<Mesh>());
    for (MeshUserNode* node = m_Users.next; node != &m_Users;)
    {
        // A handler may unlink its own node.
        MeshUserNode* next = node->next;
        if (node->owner != nullptr)
            SendMessageToObject(*node->owner, message, data);
        node = next;
    }
}

void Mesh::NotifyBoundsChanged()
{
    NotifyUsers(EngineMessages::OnDidModifyMeshBounds);
    for (MeshBoundsListener* listener = m_BoundsListeners.next; listener != &m_BoundsListeners;)
    {
        MeshBoundsListener* next = listener->next;
        if (listener->callback != nullptr)
            listener->callback(listener->userData);
        listener = next;
    }
}

// [SECTION] Collision cache
void CollisionMeshCache::MarkStale()
{
    if (convexMesh != nullptr || triangleMesh != nullptr)
        m_Stale = true;
}

// Builds the collision meshes the usage flags ask for, ahead of first use. GetConvex and
// GetTriangle store their result in the cache, so the return values are dropped here.
void CollisionMeshCache::PrepareInBackground(Mesh& mesh, int32_t usageFlags)
{
    if ((usageFlags & Mesh::kMeshUsageTriangleCollision) != 0 && triangleMesh == nullptr)
        GetTriangle(mesh);
    if ((usageFlags & Mesh::kMeshUsageConvexCollision) != 0 && convexMesh == nullptr)
        GetConvex(mesh);
}

// Built on first request and kept. Without a physics module the answer is null and nothing is
// remembered, so a later call tries again.
void* CollisionMeshCache::GetConvex(Mesh& mesh)
{
    if (convexMesh == nullptr && GetIPhysics() != nullptr)
        convexMesh = GetIPhysics()->CreateCollisionMesh(mesh, true);
    return convexMesh;
}

void* CollisionMeshCache::GetTriangle(Mesh& mesh)
{
    if (triangleMesh == nullptr && GetIPhysics() != nullptr)
        triangleMesh = GetIPhysics()->CreateCollisionMesh(mesh, false);
    return triangleMesh;
}

// Takes over ready-made meshes. A null argument leaves that slot as it is; otherwise the mesh held
// so far is released before its pointer is overwritten.
void CollisionMeshCache::SetBaked(void* convex, void* triangle)
{
    IPhysics* physics = GetIPhysics();
    if (convex != nullptr)
    {
        if (convexMesh != nullptr && physics != nullptr)
            physics->ReleaseCollisionMesh(convexMesh);
        convexMesh = convex;
    }
    if (triangle != nullptr)
    {
        if (triangleMesh != nullptr && physics != nullptr)
            physics->ReleaseCollisionMesh(triangleMesh);
        triangleMesh = triangle;
    }
}

void CollisionMeshCache::Release()
{
    if (IPhysics* physics = GetIPhysics(); physics != nullptr)
    {
        physics->ReleaseCollisionMesh(convexMesh);
        physics->ReleaseCollisionMesh(triangleMesh);
    }
    convexMesh = nullptr;
    triangleMesh = nullptr;
    m_Stale = false;
}

// [SECTION] Construction and lifecycle
Mesh::Mesh(MemLabelIdentifier label, CreationMode mode)
    : NamedObject(label, mode), m_BoneNameHashes(label), m_LocalAABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0)),
      m_CachedBonesAABB(label)
{
    // A new mesh has one default submesh, and Clear returns to the same state.
    m_SharedData = MORVA_NEW(SharedMeshData, label)(label);
    m_SharedData->m_SubMeshes.push_back(SubMesh());
    m_RenderingData = MORVA_NEW(SharedMeshRenderingData, label)(label);
    // Each sentinel starts linked to itself, which is what an empty ring looks like to the loops
    // and the Add methods.
    m_Users.previous = m_Users.next = &m_Users;
    m_BoundsListeners.previous = m_BoundsListeners.next = &m_BoundsListeners;
}

// CleanupBeforeDestroy lets go of both objects and sets the pointers to null; the tests keep that
// from becoming a second release.
Mesh::~Mesh()
{
    MORVA_DELETE(m_PendingStore, kMemVertexData);
    if (m_SharedData != nullptr)
        m_SharedData->Release();
    if (m_RenderingData != nullptr)
        m_RenderingData->Release();
}

// Users hear of the end while the data is still there, since the message comes before anything is
// freed. After that the rings are emptied, then the physics meshes, device buffers and CPU data
// go, and the base class comes last.
void Mesh::CleanupBeforeDestroy()
{
    NotifyUsers(EngineMessages::OnDidModifyMeshDelete);
    // Takes the head each time rather than walking, so a callback may unlink further nodes. The
    // node is out of the ring before its callback runs.
    while (m_Users.next != &m_Users)
    {
        MeshUserNode& node = *m_Users.next;
        node.Unlink();
        if (node.meshDestroyed != nullptr)
            node.meshDestroyed(node);
    }
    while (m_BoundsListeners.next != &m_BoundsListeners)
        m_BoundsListeners.next->Unlink();
    m_CollisionCache.Release();
    if (GfxDevice* device = GetUncheckedGraphicsDevice(); device != nullptr)
    {
        UnshareRenderingData();
        m_RenderingData->ReleaseBuffers(*device);
    }
    ReleaseBoneWeightBuffers();
    m_StateFlags |= kVertexDataDirty | kIndexDataDirty;
    DiscardPendingChannels();
    MORVA_DELETE(m_PendingStore, kMemVertexData);
    m_PendingStore = nullptr;
    m_SharedData->Release();
    m_SharedData = nullptr;
    m_RenderingData->Release();
    m_RenderingData = nullptr;
    ReturnMeshHandle(m_MeshHandle);
    m_MeshHandle = 0;
    Super::CleanupBeforeDestroy();
}

// Prepares a loaded or new mesh for drawing. The order matters: formats are made fit for the
// device, then the data is uploaded, and only then may the CPU copy be dropped.
void Mesh::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    ClearSkinCaches();
    MakeVertexFormatsSupported();
    if ((m_StateFlags & (kVertexDataDirty | kIndexDataDirty)) != 0)
        UploadToDevice();
    // An unreadable, unskinned mesh gives up its CPU vertices and indices unless told to keep
    // them. The data is unshared first, so other holders keep theirs.
    if (!m_IsReadable && m_SharedData->m_Skin.empty())
    {
        UnshareMeshData();
        if (!m_KeepVertices)
            m_SharedData->GetVertexData().Clear();
        if (!m_KeepIndices)
            m_SharedData->m_IndexBuffer.free_memory();
    }
    // Taken once: waking again keeps the handle, which is given back at cleanup.
    if (m_MeshHandle == 0)
        m_MeshHandle = TakeMeshHandle();
}

void Mesh::AwakeAfterLoadThreaded()
{
    Super::AwakeAfterLoadThreaded();
    m_CollisionCache.PrepareInBackground(*this, m_MeshUsageFlags);
}

// [SECTION] Shared data
void Mesh::UnshareMeshData()
{
    // May put another object behind m_SharedData. References into the old one, such as a
    // VertexData or a SubMesh, must be fetched again after this.
    m_SharedData = SharedMeshData::Unshare(m_SharedData);
}

// Gives the mesh its own record of buffer pointers. The buffers themselves are not copied: both
// records name the same ones until one of them is changed.
void Mesh::UnshareRenderingData()
{
    if (m_RenderingData->GetReferenceCount() == 1)
        return;
    const MemLabelIdentifier label = m_RenderingData->GetMemoryLabel();
    SharedMeshRenderingData* copy = MORVA_NEW(SharedMeshRenderingData, label)(label);
    copy->indexBuffer = m_RenderingData->indexBuffer;
    for (int s = 0; s < kMaxVertexStreams; ++s)
    {
        copy->vertexBuffers[s] = m_RenderingData->vertexBuffers[s];
        copy->vertexStrides[s] = m_RenderingData->vertexStrides[s];
    }
    copy->vertexFormat = m_RenderingData->vertexFormat;
    m_RenderingData->Release();
    m_RenderingData = copy;
}

// Held channels go in first so that the holder sees complete vertices. The caller owns one
// reference and has to release it.
SharedMeshData* Mesh::AcquireSharedMeshData()
{
    ApplyPendingChannels();
    m_SharedData->Retain();
    return m_SharedData;
}

SharedMeshData& Mesh::GetWritableSharedMeshData()
{
    ApplyPendingChannels();
    UnshareMeshData();
    return *m_SharedData;
}

const VertexData& Mesh::GetVertexData() const
{
    ApplyPendingChannels();
    return m_SharedData->GetVertexData();
}

// [SECTION] Held channels
// Setters run one after another (positions, normals, uvs, colours): writing each into the
// interleaved stream on its own moves every line of the stream once per setter, so each is
// held packed and all go into the stream in one pass when the data is next read.
struct Mesh::PendingChannelStore
{
    dynamic_array<uint8_t> values[kShaderChannelCount] = {
        dynamic_array<uint8_t>(kMemVertexData), dynamic_array<uint8_t>(kMemVertexData),
        dynamic_array<uint8_t>(kMemVertexData), dynamic_array<uint8_t>(kMemVertexData),
        dynamic_array<uint8_t>(kMemVertexData), dynamic_array<uint8_t>(kMemVertexData),
        dynamic_array<uint8_t>(kMemVertexData), dynamic_array<uint8_t>(kMemVertexData)};
};

namespace
{
    // Copies a packed array of one channel into the vertex data, converting formats.
    void WriteChannel(VertexData& data, int channel, const void* values, uint32_t count,
                      VertexChannelFormatAndDimension format)
    {
        const ChannelInfo& info = data.GetChannel(channel);
        // Same format: the packed array can be copied as it is. Otherwise a view describes it as
        // vertex data with one channel and the general copy converts. The view is the source of
        // that copy, so the const cast leads to no write.
        if (info.format == format.format && info.dimension == format.dimension)
        {
            const void* sources[kShaderChannelCount] = {};
            sources[channel] = values;
            CopyPackedChannels(count, 1u << channel, sources, data);
            return;
        }
        VertexData view;
        view.MakeSingleChannelView(const_cast<void*>(values), count, channel, format);
        CopyVertexChannels(count, 1u << channel, view, data);
        view.Clear();
    }
}

void Mesh::InterleavePendingChannels() const
{
    // Meshes are only ever made on the heap, never const: the held values are part of the
    // mesh's state that reads see, so even a const read writes them.
    Mesh& self = const_cast<Mesh&>(*this);
    // Done before the reference to the vertex data is taken, and so that other holders do not see
    // the write.
    self.UnshareMeshData();
    const void* sources[kShaderChannelCount] = {};
    for (int c = 0; c < kShaderChannelCount; ++c)
        if ((m_PendingChannels >> c & 1) != 0)
            sources[c] = m_PendingStore->values[c].data();
    VertexData& data = m_SharedData->GetVertexData();
    CopyPackedChannels(data.GetVertexCount(), m_PendingChannels, sources, data);
    // Just the mask is cleared; the arrays keep their memory for the next round of setters.
    self.m_PendingChannels = 0;
}

void Mesh::DiscardPendingChannels()
{
    m_PendingChannels = 0;
}

// Either holds the values or writes them at once. Holding needs a channel that is present in this
// very format, a value for each vertex, and neighbours in its stream: a float3 position in a
// 32-byte stream is held, while one alone has a stride of 12, equal to its own size, and is
// written directly.
void Mesh::WriteChannelValues(int channel, const void* values, uint32_t count, VertexChannelFormatAndDimension format)
{
    VertexData& data = m_SharedData->GetVertexData();
    const ChannelInfo& info = data.GetChannel(channel);
    // A channel alone in its stream is one block copy either way: holding it gains nothing.
    if (!data.HasChannel(channel) || info.format != format.format || info.dimension != format.dimension ||
        count != data.GetVertexCount() ||
        data.GetChannelStride(channel) == GetChannelFormatSize(format.format) * format.dimension)
    {
        ApplyPendingChannels();
        // Looked up again, since applying held channels can replace the shared data.
        WriteChannel(m_SharedData->GetVertexData(), channel, values, count, format);
        return;
    }
    if (m_PendingStore == nullptr)
        m_PendingStore = MORVA_NEW(PendingChannelStore, kMemVertexData)();
    dynamic_array<uint8_t>& held = m_PendingStore->values[channel];
    const size_t bytes = (size_t)count * GetChannelFormatSize(format.format) * format.dimension;
    held.resize_without_fill(bytes);
    // Copied, so the caller's array may go away; setting the channel again before a read
    // overwrites the held values.
    memcpy(held.data(), values, bytes);
    m_PendingChannels |= 1u << channel;
}

// [SECTION] Layout
bool Mesh::IsSkinnedLayout() const
{
    // Blend shapes count as skinning here, even without bone weights.
    return !m_SharedData->m_Skin.empty() || !m_Shapes.channels.empty();
}

void Mesh::GetStreamLayout(uint32_t masks[kMaxVertexStreams]) const
{
    GetMeshStreamLayout(m_SharedData->GetVertexData(), IsSkinnedLayout(), masks);
}

// Brings the vertex data to the given count and channel set. Channels in forcedChannels are made
// again even if present, which is how a channel changes format. Without forced channels, a call
// that changes neither count nor mask returns early and does not look at formats or streamMasks.
void Mesh::ResizeVertices(uint32_t vertexCount, uint32_t channels, uint32_t forcedChannels,
                          const VertexChannelFormatAndDimension formats[kShaderChannelCount],
                          const uint32_t streamMasks[kMaxVertexStreams])
{
    const VertexData& current = m_SharedData->GetVertexData();
    if (vertexCount == current.GetVertexCount() && channels == current.GetChannelMask() && forcedChannels == 0)
        return;
    // Held arrays are sized for the old vertex count, so they have to go in before it changes.
    ApplyPendingChannels();
    UnshareMeshData();
    VertexData& data = m_SharedData->GetVertexData();
    const uint32_t present = data.GetChannelMask();
    // With present 0111, channels 1011 and forced 0001, add is 1001 and remove is 0100.
    const uint32_t add = forcedChannels | (channels & ~present);
    const uint32_t remove = present & ~channels;
    data.Resize(vertexCount, add, remove, streamMasks, formats);
    // A skin keeps one entry per vertex; entries for new vertices start with zero weights and
    // bones.
    if (!m_SharedData->m_Skin.empty())
    {
        const size_t old = m_SharedData->m_Skin.size();
        m_SharedData->m_Skin.resize_without_fill(vertexCount);
        if (vertexCount > old)
            memset(m_SharedData->m_Skin.data() + old, 0, (vertexCount - old) * sizeof(BoneInfluence));
    }
    m_StateFlags |= kVertexDataDirty;
}

void Mesh::ResizeVertices(uint32_t vertexCount, uint32_t channels,
                          const VertexChannelFormatAndDimension formats[kShaderChannelCount])
{
    uint32_t masks[kMaxVertexStreams];
    GetStreamLayout(masks);
    ResizeVertices(vertexCount, channels, 0, formats, masks);
}

void Mesh::ResizeVertices(uint32_t vertexCount, uint32_t channels)
{
    ResizeVertices(vertexCount, channels, kDefaultVertexChannelFormats);
}

void Mesh::CreateChannelWithFormat(int channel, int format, int dimension)
{
    const VertexData& current = m_SharedData->GetVertexData();
    const ChannelInfo& info = current.GetChannel(channel);
    if (current.HasChannel(channel) && info.format == format && info.dimension == dimension)
        return;  // already so: no re-layout
    VertexChannelFormatAndDimension formats[kShaderChannelCount];
    // Present channels keep their own format and missing ones get the default, so no entry is left
    // undefined when the requested one is set.
    m_SharedData->GetVertexData().GetChannelFormats(formats);
    for (int c = 0; c < kShaderChannelCount; ++c)
        if (!m_SharedData->GetVertexData().HasChannel(c))
            formats[c] = kDefaultVertexChannelFormats[c];
    formats[channel] = VertexChannelFormatAndDimension{(uint8_t)format, (uint8_t)dimension};
    uint32_t masks[kMaxVertexStreams];
    GetStreamLayout(masks);
    const uint32_t channels = GetChannelMask() | 1u << channel;
    ResizeVertices(GetVertexCount(), channels, 1u << channel, formats, masks);
}

void Mesh::CreateChannel(int channel)
{
    const VertexChannelFormatAndDimension f = kDefaultVertexChannelFormats[channel];
    CreateChannelWithFormat(channel, f.format, f.dimension);
}

void Mesh::RemoveChannel(int channel)
{
    if (!m_SharedData->GetVertexData().HasChannel(channel))
        return;
    VertexChannelFormatAndDimension formats[kShaderChannelCount];
    m_SharedData->GetVertexData().GetChannelFormats(formats);
    uint32_t masks[kMaxVertexStreams];
    GetStreamLayout(masks);
    ResizeVertices(GetVertexCount(), GetChannelMask() & ~(1u << channel), 0, formats, masks);
}

// Call after changing geometry. It flags the matching upload, drops or marks what was derived from
// positions or indices, and tells the users. The message goes out even when channels is 0 and the
// indices are unchanged.
void Mesh::SetChannelsDirty(uint32_t channels, bool indicesChanged)
{
    if (channels != 0)
        m_StateFlags |= kVertexDataDirty;
    if (indicesChanged)
        m_StateFlags |= kIndexDataDirty;
    // Normals, colours and the like do not affect shape, so collision and bone bounds survive a
    // change to them.
    if (indicesChanged || (channels & 1u << kShaderChannelVertex) != 0)
    {
        m_CollisionCache.MarkStale();
        m_CachedBonesAABB.clear();
    }
    NotifyUsers(EngineMessages::OnDidModifyMesh);
}

// Flags everything for upload because the usage is part of the buffer description: UploadToDevice
// finds it different and makes new vertex buffers, which it can then update in place.
void Mesh::MarkDynamic()
{
    if ((m_StateFlags & kDynamic) != 0)
        return;
    m_StateFlags |= kDynamic;
    SetChannelsDirty(GetChannelMask(), true);
}

// [SECTION] Reads
uint32_t Mesh::GetVertexCount() const
{
    // Held values need no folding in here, as they do not change the count.
    return m_SharedData->GetVertexData().GetVertexCount();
}

uint32_t Mesh::GetChannelMask() const
{
    return m_SharedData->GetVertexData().GetChannelMask();
}

uint32_t Mesh::GetSubMeshCount() const
{
    return (uint32_t)m_SharedData->m_SubMeshes.size();
}

const SubMesh& Mesh::GetSubMesh(uint32_t index) const
{
    return m_SharedData->m_SubMeshes[index];
}

uint32_t Mesh::GetPrimitiveCount() const
{
    uint32_t total = 0;
    for (const SubMesh& subMesh : m_SharedData->m_SubMeshes)
        total += ::GetPrimitiveCount(subMesh);
    return total;
}

const uint16_t* Mesh::GetSubMeshIndexData(uint32_t index) const
{
    const dynamic_array<uint8_t>& buffer = m_SharedData->m_IndexBuffer;
    if (index >= GetSubMeshCount() || buffer.empty())
        return nullptr;
    const SubMesh& subMesh = m_SharedData->m_SubMeshes[index];
    // firstByte is a byte offset: 600 means index 300. The length is not checked here, so callers
    // clamp indexCount to what the buffer has left.
    if (subMesh.firstByte >= buffer.size())
        return nullptr;
    return reinterpret_cast<const uint16_t*>(buffer.data() + subMesh.firstByte);
}

// Quads swap to their triangle version when stripsAsTriangles is false, strips when it is true.
// The converted range lies behind the original indices in the uploaded buffer, and
// ConvertTopologies fills it in, so ask after an upload.
SubMeshDrawRange Mesh::GetSubMeshDrawRange(uint32_t index, bool stripsAsTriangles) const
{
    const SubMesh& s = m_SharedData->m_SubMeshes[index];
    SubMeshDrawRange range{s.topology, s.firstByte, s.indexCount, s.firstVertex, s.vertexCount};
    if ((!stripsAsTriangles && s.topology == kMeshTopologyQuads) ||
        (stripsAsTriangles && s.topology == kMeshTopologyTriangleStrip))
    {
        range.topology = kMeshTopologyTriangles;
        range.firstByte = s.convertedFirstByte;
        range.indexCount = s.convertedIndexCount;
    }
    return range;
}

// out must have room for GetVertexCount entries. Positions in other formats are converted to
// floats, and a mesh without positions gives zeros.
void Mesh::GetPositions(Vector3f* out) const
{
    const VertexData& data = GetVertexData();
    const uint32_t count = data.GetVertexCount();
    if (count == 0)
        return;
    if (!data.HasChannel(kShaderChannelVertex))
    {
        memset(out, 0, count * sizeof(Vector3f));
        return;
    }
    VertexData view;
    view.MakeSingleChannelView(out, count, kShaderChannelVertex, VertexChannelFormatAndDimension{kChannelFormatFloat, 3});
    CopyVertexChannels(count, 1u << kShaderChannelVertex, data, view);
}

void* Mesh::GetCollisionMesh(bool convex)
{
    return convex ? m_CollisionCache.GetConvex(*this) : m_CollisionCache.GetTriangle(*this);
}

// [SECTION] Bounds
namespace
{
    // Grows a box over points. The infinite start lets the first point set both corners; fminf and
    // fmaxf pass over a NaN component. Points at x 1 and 5 give centre 3 and half size 2.
    struct BoundsAccumulator
    {
        Vector3f min = Vector3f(INFINITY, INFINITY, INFINITY);
        Vector3f max = Vector3f(-INFINITY, -INFINITY, -INFINITY);
        bool any = false;

        void Add(const Vector3f& p)
        {
            min = Vector3f(fminf(min.x, p.x), fminf(min.y, p.y), fminf(min.z, p.z));
            max = Vector3f(fmaxf(max.x, p.x), fmaxf(max.y, p.y), fmaxf(max.z, p.z));
            any = true;
        }
        AABB Get() const
        {
            // Without points, min plus max would be infinity minus infinity, a NaN, so an empty
            // set gets a zero box.
            if (!any)
                return AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
            return AABB((min + max) * 0.5f, (max - min) * 0.5f);
        }
    };
}

// Recomputes the mesh box and each submesh's box, then notifies once. The mesh box also covers
// blend shapes, with each offset added to its base vertex by itself; the submesh boxes cover base
// positions alone.
void Mesh::RecalculateBounds()
{
    UnshareMeshData();
    const uint32_t count = GetVertexCount();
    dynamic_array<Vector3f> positions(kMemTempAlloc);
    positions.resize_without_fill(count);
    GetPositions(positions.data());
    BoundsAccumulator all;
    for (uint32_t v = 0; v < count; ++v)
        all.Add(positions[v]);
    for (const BlendShapeVertex& shapeVertex : m_Shapes.vertices)
        if (shapeVertex.index < count)
            all.Add(positions[shapeVertex.index] + shapeVertex.vertex);
    m_LocalAABB = count == 0 ? AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0)) : all.Get();

    for (uint32_t s = 0; s < GetSubMeshCount(); ++s)
    {
        SubMesh& subMesh = m_SharedData->m_SubMeshes[s];
        BoundsAccumulator part;
        const uint16_t* indices = GetSubMeshIndexData(s);
        // A submesh may claim more indices than the buffer holds. With 600 bytes, a start at 400
        // and a count of 150, just the 100 that exist are read.
        const uint32_t available = indices == nullptr ? 0 : (uint32_t)((m_SharedData->m_IndexBuffer.size() - subMesh.firstByte) / 2);
        const uint32_t n = subMesh.indexCount < available ? subMesh.indexCount : available;
        for (uint32_t i = 0; i < n; ++i)
            if (indices[i] < count)
                part.Add(positions[indices[i]]);
        subMesh.localAABB = part.Get();
    }
    NotifyBoundsChanged();
}

// Updates one submesh's box and leaves the mesh box alone; an index out of range changes nothing
// and notifies nobody.
void Mesh::RecalculateSubMeshBounds(uint32_t index)
{
    if (index >= GetSubMeshCount())
        return;
    UnshareMeshData();
    const uint32_t count = GetVertexCount();
    dynamic_array<Vector3f> positions(kMemTempAlloc);
    positions.resize_without_fill(count);
    GetPositions(positions.data());
    SubMesh& subMesh = m_SharedData->m_SubMeshes[index];
    BoundsAccumulator part;
    const uint16_t* indices = GetSubMeshIndexData(index);
    const uint32_t available = indices == nullptr ? 0 : (uint32_t)((m_SharedData->m_IndexBuffer.size() - subMesh.firstByte) / 2);
    const uint32_t n = subMesh.indexCount < available ? subMesh.indexCount : available;
    for (uint32_t i = 0; i < n; ++i)
        if (indices[i] < count)
            part.Add(positions[indices[i]]);
    subMesh.localAABB = part.Get();
    NotifyBoundsChanged();
}

void Mesh::SetBounds(const AABB& bounds)
{
    m_LocalAABB = bounds;
    NotifyBoundsChanged();
}

// Finds the lowest and highest vertex the submesh names: indices 7, 9 and 12 give first 7 and
// count 6, though vertices in between may go unused. An empty submesh gets 0 and 0. Nobody is
// notified.
void Mesh::RecalculateSubMeshVertexRange(uint32_t index)
{
    if (index >= GetSubMeshCount())
        return;
    UnshareMeshData();
    SubMesh& subMesh = m_SharedData->m_SubMeshes[index];
    const uint16_t* indices = GetSubMeshIndexData(index);
    if (indices == nullptr || subMesh.indexCount == 0)
    {
        subMesh.firstVertex = 0;
        subMesh.vertexCount = 0;
        return;
    }
    const uint32_t available = (uint32_t)((m_SharedData->m_IndexBuffer.size() - subMesh.firstByte) / 2);
    const uint32_t n = subMesh.indexCount < available ? subMesh.indexCount : available;
    uint32_t lo = 0xFFFF, hi = 0;
    for (uint32_t i = 0; i < n; ++i)
    {
        lo = indices[i] < lo ? indices[i] : lo;
        hi = indices[i] > hi ? indices[i] : hi;
    }
    subMesh.firstVertex = lo;
    subMesh.vertexCount = hi - lo + 1;
}

// [SECTION] Whole-mesh operations
void Mesh::ClearSkinCaches()
{
    // What is dropped here depends on the bone weights, so call this after the skin changes.
    m_CachedBonesAABB.clear();
    m_SharedData->m_TwoBoneWeights.free_memory();
    m_SharedData->m_OneBoneIndices.free_memory();
    m_MaxBoneIndex = -1;
    ReleaseBoneWeightBuffers();
}

void Mesh::ReleaseBoneWeightBuffers()
{
    GfxDevice* device = GetUncheckedGraphicsDevice();
    for (GfxBuffer*& buffer : m_BoneWeightBuffers)
    {
        if (buffer != nullptr && device != nullptr)
            device->DeleteBuffer(buffer);
        buffer = nullptr;
    }
}

// Empties the mesh but leaves one default submesh. keepVertexLayout decides whether the channels
// and their formats outlive the vertices.
void Mesh::Clear(bool keepVertexLayout)
{
    DiscardPendingChannels();
    UnshareMeshData();
    // Read now, because the channels may be gone by the time SetChannelsDirty needs the mask.
    const uint32_t oldChannels = GetChannelMask();
    m_SharedData->m_SubMeshes.clear();
    m_SharedData->m_SubMeshes.push_back(SubMesh());
    m_Shapes.Clear();
    m_SharedData->m_IndexBuffer.free_memory();
    if (GetVertexCount() != 0)
    {
        if (keepVertexLayout)
        {
            VertexChannelFormatAndDimension formats[kShaderChannelCount];
            m_SharedData->GetVertexData().GetChannelFormats(formats);
            // The skin is freed further down, so a skinned mesh still gets its skinned stream
            // split here.
            uint32_t masks[kMaxVertexStreams];
            GetStreamLayout(masks);
            ResizeVertices(0, oldChannels, 0, formats, masks);
        }
        else
        {
            m_SharedData->GetVertexData().Clear();
            m_StateFlags |= kVertexDataDirty;
        }
    }
    m_SharedData->m_Skin.free_memory();
    ClearSkinCaches();
    SetChannelsDirty(oldChannels, true);
}

namespace
{
    Vector3f TransformDirection(const Matrix4x4f& m, const Vector3f& v)
    {
        return Vector3f(m.Get(0, 0) * v.x + m.Get(0, 1) * v.y + m.Get(0, 2) * v.z,
                        m.Get(1, 0) * v.x + m.Get(1, 1) * v.y + m.Get(1, 2) * v.z,
                        m.Get(2, 0) * v.x + m.Get(2, 1) * v.y + m.Get(2, 2) * v.z);
    }
    Vector3f NormalizeOrZero(const Vector3f& v)
    {
        // Lengths up to 1e-5 give zero instead of a division that would blow rounding noise up
        // into a direction.
        const float length = sqrtf(Dot(v, v));
        return length > 1e-5f ? v / length : Vector3f(0, 0, 0);
    }
}

// Makes this mesh a copy of source with positions, normals and tangents moved by matrix. source
// must be another mesh, as this one's vertex data is cleared before the copy.
void Mesh::CopyTransformed(const Mesh& source, const Matrix4x4f& matrix)
{
    // Comes first: if both meshes share one data object, clearing it would empty source too.
    UnshareMeshData();
    const VertexData& from = source.GetVertexData();
    DiscardPendingChannels();
    const uint32_t count = from.GetVertexCount();
    VertexChannelFormatAndDimension formats[kShaderChannelCount];
    from.GetChannelFormats(formats);
    uint32_t masks[kMaxVertexStreams];
    from.GetStreamMasks(masks);
    VertexData& to = m_SharedData->GetVertexData();
    to.Clear();
    to.Resize(count, from.GetChannelMask(), 0, masks, formats);
    CopyVertexChannels(count, from.GetChannelMask(), from, to);

    // Positions, normals and tangents are rewritten from float copies of the source.
    Matrix4x4f normalMatrix;
    // Normals need the inverse transpose to stay at right angles to the surface. Stretching x by 2
    // turns the surface direction (1, -1, 0) into (2, -1, 0), and the normal (1, 1, 0) into (0.5,
    // 1, 0) before normalising; their dot product is still 0.
    Matrix4x4f::InvertGeneral3D(matrix, normalMatrix);
    normalMatrix.Transpose();
    dynamic_array<float> scratch(kMemTempAlloc);
    // Four floats a vertex, enough for the widest entry, the tangent; the others use the front
    // part.
    scratch.resize_without_fill((size_t)count * 4);
    VertexData view;
    const struct { int channel; int dimension; } kRewritten[] = {
        {kShaderChannelVertex, 3}, {kShaderChannelNormal, 3}, {kShaderChannelTangent, 4}};
    for (const auto& r : kRewritten)
    {
        if (!from.HasChannel(r.channel) || count == 0)
            continue;
        const VertexChannelFormatAndDimension floats{kChannelFormatFloat, (uint8_t)r.dimension};
        view.MakeSingleChannelView(scratch.data(), count, r.channel, floats);
        CopyVertexChannels(count, 1u << r.channel, from, view);
        for (uint32_t v = 0; v < count; ++v)
        {
            float* e = scratch.data() + (size_t)v * r.dimension;
            const Vector3f value(e[0], e[1], e[2]);
            Vector3f result;
            if (r.channel == kShaderChannelVertex)
                result = TransformDirection(matrix, value) + Vector3f(matrix.Get(0, 3), matrix.Get(1, 3), matrix.Get(2, 3));
            else if (r.channel == kShaderChannelNormal)
                result = NormalizeOrZero(TransformDirection(normalMatrix, value));
            else
                result = NormalizeOrZero(TransformDirection(matrix, value));
            // A tangent's fourth component is not touched, so its handedness sign comes through.
            e[0] = result.x;
            e[1] = result.y;
            e[2] = result.z;
        }
        CopyVertexChannels(count, 1u << r.channel, view, to);
    }
    view.Clear();

    const SharedMeshData& sourceData = source.GetSharedMeshData();
    m_SharedData->m_IndexBuffer = sourceData.m_IndexBuffer;
    m_SharedData->m_SubMeshes = sourceData.m_SubMeshes;
    m_SharedData->m_Skin = sourceData.m_Skin;
    m_LocalAABB = source.m_LocalAABB;
    m_CollisionCache.MarkStale();
    SetChannelsDirty(from.GetChannelMask(), true);
    ClearSkinCaches();
}

void Mesh::SwapIndexBytes()
{
    SwapIndexByteOrder(m_SharedData->m_IndexBuffer);
}

// Turns half-float channels into full floats on devices that cannot read them; such normals also
// go to three components. Other formats pass unchanged, and if no channel needs it the layout is
// left alone.
void Mesh::MakeVertexFormatsSupported()
{
    const VertexData& data = GetVertexData();
    VertexChannelFormatAndDimension formats[kShaderChannelCount];
    data.GetChannelFormats(formats);
    uint32_t changed = 0;
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        if (!data.HasChannel(c))
            continue;
        // Every device here reads 8-bit components; 16-bit floats only where the caps say.
        if (formats[c].format == kChannelFormatFloat16 && !GetGraphicsCaps().hasHalfFloatVertexAttribs)
        {
            formats[c].format = kChannelFormatFloat;
            if (c == kShaderChannelNormal)
                formats[c].dimension = 3;
            changed |= 1u << c;
        }
    }
    if (changed == 0)
        return;
    uint32_t masks[kMaxVertexStreams];
    GetStreamLayout(masks);
    UnshareMeshData();
    // Re-created in the new format, their values converted.
    m_SharedData->GetVertexData().Resize(GetVertexCount(), changed, 0, masks, formats);
    m_StateFlags |= kVertexDataDirty;
}

void Mesh::ValidateLoadedIndices()
{
    const uint32_t vertexCount = GetVertexCount();
    for (uint32_t s = 0; s < GetSubMeshCount(); ++s)
    {
        if (!IsSubMeshCorrupt(*m_SharedData, m_SharedData->m_SubMeshes[s], vertexCount))
            continue;
        char text[512];
        snprintf(text, sizeof(text), "Mesh '%s': submesh %d is corrupt and was cleared", GetName(), (int)s);
        ErrorStringObject(text, GetInstanceID());
        UnshareMeshData();
        // The submesh stays in the list with no indices, so the numbers of the others do not
        // shift.
        m_SharedData->m_SubMeshes[s].indexCount = 0;
        m_SharedData->m_SubMeshes[s].localAABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
        m_StateFlags |= kIndexDataDirty;
    }
}

// [SECTION] Upload
bool Mesh::ConvertTopologies(dynamic_array<uint16_t>& converted)
{
    bool any = false;
    for (const SubMesh& subMesh : m_SharedData->m_SubMeshes)
        any |= subMesh.topology == kMeshTopologyQuads || subMesh.topology == kMeshTopologyTriangleStrip;
    if (!any)
        return false;
    UnshareMeshData();
    const uint32_t indexCount = m_SharedData->GetIndexCount();
    // The originals stay in front, which keeps each firstByte valid; the triangles are appended
    // behind them.
    converted.resize_without_fill(indexCount);
    if (indexCount != 0)
        memcpy(converted.data(), m_SharedData->GetIndices(), indexCount * sizeof(uint16_t));
    for (uint32_t s = 0; s < GetSubMeshCount(); ++s)
    {
        SubMesh& subMesh = m_SharedData->m_SubMeshes[s];
        // Points into the mesh's own index buffer, not into converted, so it survives converted
        // growing.
        const uint16_t* indices = GetSubMeshIndexData(s);
        const uint32_t available = indices == nullptr ? 0 : (indexCount - subMesh.firstByte / 2);
        const uint32_t n = subMesh.indexCount < available ? subMesh.indexCount : available;
        const size_t before = converted.size();
        if (subMesh.topology == kMeshTopologyTriangleStrip && n >= 3)
            AppendTrianglesOfStrip(indices, n, converted);
        else if (subMesh.topology == kMeshTopologyQuads && n >= 4)
            AppendTrianglesOfQuads(indices, n, converted);
        else
            continue;
        // Counts become bytes: with 100 original indices and a submesh of 8 quad indices, that is
        // two quads, the range starts at byte 200 and has 12 indices.
        subMesh.convertedFirstByte = (uint32_t)(before * 2);
        subMesh.convertedIndexCount = (uint32_t)(converted.size() - before);
    }
    return true;
}

// Brings the device buffers up to date as the dirty flags ask, then clears the flags. Without a
// device it returns with them still set, so a later call does the work.
void Mesh::UploadToDevice()
{
    const Vector3f& c = m_LocalAABB.m_Center;
    const float square = c.x * c.x + c.y * c.y + c.z * c.z;
    // One test catches a NaN or infinite centre, and one so far out that its square overflows,
    // such as 1e20. Bounds taken from NaN positions alone end up here as well. The mesh is emptied
    // rather than uploaded.
    if (!isfinite(square))
    {
        const Vector3f lo = m_LocalAABB.GetMin(), hi = m_LocalAABB.GetMax();
        char text[1024];
        snprintf(text, sizeof(text),
                 "Mesh '%s': abnormal mesh bounds - most likely it has some invalid vertices (+/-inifinity or NANs) "
                 "due to errors exporting.\nMesh bounds min=(%.2f, %.2f, %.2f), max=(%.2f, %.2f, %.2f). Please make "
                 "sure the mesh is exported without any errors.",
                 GetName(), lo.x, lo.y, lo.z, hi.x, hi.y, hi.z);
        ErrorStringObject(text, GetInstanceID());
        m_LocalAABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
        Clear(true);
        return;
    }
    GfxDevice* device = GetUncheckedGraphicsDevice();
    if (device == nullptr)
        return;

    dynamic_array<uint16_t> converted(kMemTempAlloc);
    // Done before the reference below is taken, because ConvertTopologies unshares the data and
    // writes to the submeshes.
    const bool hasConverted = (m_StateFlags & kIndexDataDirty) != 0 && ConvertTopologies(converted);

    // This extra reference keeps the memory alive while the device may still read it; the device
    // is handed it at the end to release.
    SharedMeshData* deviceReference = AcquireSharedMeshData();
    UnshareRenderingData();
    const uint32_t usage = (m_StateFlags & kDynamic) != 0 ? 1u : 0u;
    const uint32_t hint = (m_StateFlags & kStreamHint) != 0 ? 1u : 0u;
    const VertexData& data = m_SharedData->GetVertexData();
    if ((m_StateFlags & kVertexDataDirty) != 0)
    {
        ReleaseBoneWeightBuffers();
        for (int s = 0; s < kMaxVertexStreams; ++s)
        {
            const StreamInfo& stream = data.GetStream(s);
            GfxBuffer*& buffer = m_RenderingData->vertexBuffers[s];
            // A stream no longer in use gives its buffer back, so that none outlives the layout it
            // was made for.
            if (stream.channelMask == 0 || data.GetVertexCount() == 0)
            {
                if (buffer != nullptr)
                    device->DeleteBuffer(buffer);
                buffer = nullptr;
                m_RenderingData->vertexStrides[s] = 0;
                continue;
            }
            const GfxBufferDesc desc{(uint64_t)stream.stride * data.GetVertexCount(), kGfxBufferTargetVertex, usage, hint, 0};
            const uint8_t* bytes = data.GetDataPtr() + stream.offset;
            // Updating in place is for dynamic meshes whose size, usage and hint are unchanged; a
            // static mesh gets a new buffer each time.
            if (buffer != nullptr && usage != 0 && buffer->GetDesc() == desc)
            {
                device->UpdateBuffer(buffer, bytes, 0);
            }
            else
            {
                if (buffer != nullptr)
                    device->DeleteBuffer(buffer);
                buffer = device->CreateBuffer(desc, bytes, 0);
                if (buffer != nullptr)
                    device->SetBufferName(buffer, GetName());
            }
            m_RenderingData->vertexStrides[s] = stream.stride;
        }
        m_RenderingData->vertexFormat = GetVertexFormatManager().GetVertexFormat(data.GetChannels());
    }
    if ((m_StateFlags & kIndexDataDirty) != 0)
    {
        // The converted array holds the originals as well, so it is uploaded in their place.
        const uint32_t count = hasConverted ? (uint32_t)converted.size() : m_SharedData->GetIndexCount();
        if (count < 1)
        {
            if (m_RenderingData->indexBuffer != nullptr)
                device->DeleteBuffer(m_RenderingData->indexBuffer);
            m_RenderingData->indexBuffer = nullptr;
        }
        else
        {
            const GfxBufferDesc desc{2ull * count, kGfxBufferTargetIndex, usage, hint, 0};
            const void* indices = hasConverted ? (const void*)converted.data() : (const void*)m_SharedData->GetIndices();
            m_RenderingData->UpdateIndexBuffer(*device, desc, indices, 0);
            if (m_RenderingData->indexBuffer != nullptr)
                device->SetBufferName(m_RenderingData->indexBuffer, GetName());
        }
    }
    device->ReleaseThreadSharedObject(deviceReference, deviceReference->GetMemoryLabel());
    // Cleared after both parts are done; the dynamic and stream hint flags stay.
    m_StateFlags &= (uint8_t)~(kVertexDataDirty | kIndexDataDirty);
    ReleaseBoneWeightBuffers();
}

// Collects the streams, index buffer and declaration for a draw. With append, streams are added to
// what the caller already has, and the index buffer and declaration in out stay. The extra mesh is
// used as last uploaded: its own dirty flags are not looked at.
bool Mesh::GetDrawBuffers(MeshBuffers& out, uint32_t channels, const Mesh* additionalStreams, bool append)
{
    // Skipped when the CPU copy may have been dropped, since an upload would then replace filled
    // buffers with nothing.
    if ((m_IsReadable || m_KeepVertices) && (m_StateFlags & (kVertexDataDirty | kIndexDataDirty)) != 0)
        UploadToDevice();
    if (m_RenderingData->vertexFormat == nullptr || GetVertexCount() == 0)
    {
        out = MeshBuffers();
        return false;
    }
    if (!append)
    {
        out = MeshBuffers();
        out.indexBuffer = m_RenderingData->indexBuffer;
    }
    AppendMeshStreams(out, *m_RenderingData);
    const VertexFormat* second = nullptr;
    uint32_t available = GetChannelMask();
    if (additionalStreams != nullptr && additionalStreams->m_RenderingData->vertexFormat != nullptr)
    {
        const int before = out.streamCount;
        const SharedMeshRenderingData& extra = *additionalStreams->m_RenderingData;
        AppendMeshStreams(out, extra);
        // The extra mesh's channels count only if a stream was in fact added.
        if (out.streamCount > before)
        {
            channels |= additionalStreams->GetChannelMask();
            available |= additionalStreams->GetChannelMask();
            second = extra.vertexFormat;
        }
    }
    if (!append)
    {
        if (GfxDevice* device = GetUncheckedGraphicsDevice(); device != nullptr)
        {
            DrawBuffersRange range{};
            range.vertexCount = GetVertexCount();
            AddDefaultStreamsToMeshBuffers(*device, out, channels, available, range);
        }
        out.vertexDeclaration = m_RenderingData->vertexFormat->GetVertexDeclaration(channels, second, false);
    }
    return out.indexBuffer != nullptr || out.streamCount > 0;
}

// [SECTION] Instances
Mesh* NewMesh()
{
    Object* object = Object::CreateInstanceOfType(::TypeOf<Mesh>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault);
    if (object == nullptr)
        return nullptr;
    Mesh* mesh = static_cast<Mesh*>(object);
    // Reset and AwakeAfterLoad finish the object; the latter also gives it its handle.
    mesh->Reset();
    mesh->AwakeAfterLoad(4);
    return mesh;
}
