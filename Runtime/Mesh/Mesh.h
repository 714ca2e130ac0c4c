#pragma once
// [SECTION] Mesh (class 43): the geometry asset.
// Vertices in up to eight channels (VertexData), one 16-bit index buffer cut into SubMesh
// ranges, bounds, bone weights with bind poses and blend shapes. What draws and jobs read
// lives in a SharedMeshData the mesh replaces by a private copy before it writes (the main
// thread is the only writer); the device buffers live in a SharedMeshRenderingData. A
// change only sets dirty bits and notifies the users; the next GetDrawBuffers (or the end
// of loading) uploads. A channel setter that keeps the layout holds its values in a packed
// copy of their own; every read of the vertex data (the accessors below, uploads, the stored
// form) first writes the held channels into it, all in one pass. The stored form is MeshTransfer.cpp's, the script operations
// MeshScripting.cpp's.
//
//   Mesh* mesh = ...;
//   mesh->SetVertices(positions, count);
//   mesh->SetIndices(indices, count, 0, kMeshTopologyTriangles, kSetIndices16Bit);
//   MeshBuffers buffers;
//   mesh->GetDrawBuffers(buffers, channels, nullptr, false);

#include <stddef.h>
#include <stdint.h>

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Mesh/Base/VertexChannels.h"
#include "Runtime/Mesh/MeshRecords.h"
#include "Runtime/Objects/BaseObjects/NamedObject.h"

class GfxBuffer;
class Mesh;
class SharedMeshData;
class SharedMeshRenderingData;
class VersionedIndexAllocator;
struct CombineInstance;
class VertexData;
struct ColorRGBA32;
struct ColorRGBAf;
struct Matrix4x4f;
struct MeshBuffers;
struct Vector2f;
struct Vector4f;

// One user's link into a mesh's users list: unlinked when both links are null. An object
// holds one node per mesh it watches; a user that is no object (a draw-once renderer) has
// no owner and is told of the mesh's destruction through meshDestroyed, already unlinked.
struct MeshUserNode
{
    MeshUserNode* previous = nullptr;
    MeshUserNode* next = nullptr;
    Object* owner = nullptr;
    void (*meshDestroyed)(MeshUserNode& node) = nullptr;

    bool IsLinked() const { return previous != nullptr || next != nullptr; }
    void Unlink();
};

// A listener called (without arguments) whenever the mesh's bounds change.
struct MeshBoundsListener
{
    MeshBoundsListener* previous = nullptr;
    MeshBoundsListener* next = nullptr;
    void (*callback)(void* userData) = nullptr;
    void* userData = nullptr;

    bool IsLinked() const { return previous != nullptr || next != nullptr; }
    void Unlink();
};

// The mesh's shared cooked collision meshes: a convex and a triangle kit mesh, each null
// until first asked for, made and handed back through IPhysics (the physics module's own
// objects). Once the positions or triangles change while either exists, the cache is
// stale: the meshes stay, and mesh colliders on this mesh cook meshes of their own.
class CollisionMeshCache
{
public:
    // Sets the stale flag when either collision mesh exists.
    void MarkStale();
    bool IsStale() const { return m_Stale; }
    // Loading thread: makes the triangle mesh for usage value 4, the convex one for 2, each
    // only when missing.
    void PrepareInBackground(Mesh& mesh, int32_t usageFlags);
    // Made through the physics module on first use, then held; a failed cook is retried at
    // the next request.
    void* GetConvex(Mesh& mesh);
    void* GetTriangle(Mesh& mesh);
    // Takes meshes the physics module made from baked bytes; a slot already holding one
    // hands the old one back.
    void SetBaked(void* convex, void* triangle);
    // Hands both back to the physics module.
    void Release();

    void* convexMesh = nullptr;
    void* triangleMesh = nullptr;

private:
    bool m_Stale = false;
};

// SetIndices option bits.
enum SetIndicesOptions : uint32_t
{
    kSetIndices16Bit = 1u << 0,
    kSetIndicesReserveOnly = 1u << 3,      // resize the range, no copy, no checks
    kSetIndicesWholeMeshRange = 1u << 4,   // the sub-mesh takes every vertex and the mesh bounds
    kSetIndicesKeepBounds = 1u << 5,       // the sub-mesh bounds are not recomputed
};

// What a draw of one sub-mesh reads.
struct SubMeshDrawRange
{
    int32_t topology;
    uint32_t firstByte;
    uint32_t indexCount;
    uint32_t firstVertex;
    uint32_t vertexCount;
};

class Mesh : public NamedObject
{
    MORVA_OBJECT_CLASS(Mesh, NamedObject)
    MORVA_DECLARE_TRANSFERS()

public:
    enum StateBits : uint8_t
    {
        kVertexDataDirty = 1 << 0,
        kIndexDataDirty = 1 << 1,
        kDynamic = 1 << 2,
        kStreamHint = 1 << 3,  // the second buffer-usage hint (text meshes)
    };
    enum : int32_t
    {
        kMeshUsageConvexCollision = 2,
        kMeshUsageTriangleCollision = 4,
    };

    Mesh(MemLabelIdentifier label, CreationMode mode);

    void CleanupBeforeDestroy() override;
    void AwakeAfterLoad(int mode) override;
    void AwakeAfterLoadThreaded() override;
    bool SkipsReferenceCollection() const override { return true; }

    // [SECTION] Shared data
    // A private copy when anyone else holds the data.
    void UnshareMeshData();
    void UnshareRenderingData();
    // One more reference; the caller releases it (ThreadSharedObject::Release).
    SharedMeshData* AcquireSharedMeshData();
    const SharedMeshData& GetSharedMeshData() const
    {
        ApplyPendingChannels();
        return *m_SharedData;
    }
    SharedMeshData& GetWritableSharedMeshData();
    const SharedMeshRenderingData& GetRenderingData() const { return *m_RenderingData; }
    const VertexData& GetVertexData() const;
    // Writes the channels the setters hold into the vertex data (unsharing it first).
    void ApplyPendingChannels() const
    {
        if (m_PendingChannels != 0)
            InterleavePendingChannels();
    }

    // [SECTION] Layout
    void GetStreamLayout(uint32_t masks[4]) const;
    // Nothing when count and mask stay and nothing is forced; bone weights follow the count.
    void ResizeVertices(uint32_t vertexCount, uint32_t channels, uint32_t forcedChannels,
                        const VertexChannelFormatAndDimension formats[8], const uint32_t streamMasks[4]);
    void ResizeVertices(uint32_t vertexCount, uint32_t channels, const VertexChannelFormatAndDimension formats[8]);
    void ResizeVertices(uint32_t vertexCount, uint32_t channels);
    void CreateChannel(int channel);
    void CreateChannelWithFormat(int channel, int format, int dimension);
    void RemoveChannel(int channel);
    void SetChannelsDirty(uint32_t channels, bool indicesChanged);
    void MarkDynamic();

    // [SECTION] Reads
    uint32_t GetVertexCount() const;
    uint32_t GetChannelMask() const;
    uint32_t GetSubMeshCount() const;
    const SubMesh& GetSubMesh(uint32_t index) const;
    uint32_t GetPrimitiveCount() const;
    bool GetIsReadable() const { return m_IsReadable; }
    void SetIsReadable(bool readable) { m_IsReadable = readable; }
    const AABB& GetBounds() const { return m_LocalAABB; }
    uint8_t GetStateFlags() const { return m_StateFlags; }
    // Null when the index buffer is empty or the range starts at or beyond its end.
    const uint16_t* GetSubMeshIndexData(uint32_t index) const;
    SubMeshDrawRange GetSubMeshDrawRange(uint32_t index, bool stripsAsTriangles) const;
    // Every position as three floats, converted from the channel's format.
    void GetPositions(Vector3f* out) const;
    const BlendShapeData& GetBlendShapes() const { return m_Shapes; }
    BlendShapeData& GetWritableBlendShapes() { return m_Shapes; }
    uint32_t GetMeshHandle() const { return m_MeshHandle; }
    CollisionMeshCache& GetCollisionMeshCache() { return m_CollisionCache; }
    void* GetCollisionMesh(bool convex);

    // [SECTION] Bounds
    void RecalculateBounds();
    void RecalculateSubMeshBounds(uint32_t index);
    void SetBounds(const AABB& bounds);
    void RecalculateSubMeshVertexRange(uint32_t index);

    // [SECTION] Whole-mesh operations
    void Clear(bool keepVertexLayout);
    void CopyTransformed(const Mesh& source, const Matrix4x4f& matrix);
    // This mesh from sub-meshes of others (MeshCombination.h); errors leave it unchanged.
    void CombineMeshes(const CombineInstance* instances, size_t count, bool mergeSubMeshes, bool useMatrices);
    // The buffers of a draw of this mesh (plus another's extra streams); false and empty
    // when the mesh was never uploaded or has no vertices.
    bool GetDrawBuffers(MeshBuffers& out, uint32_t channels, const Mesh* additionalStreams, bool append);
    void UploadToDevice();
    void ClearSkinCaches();
    // [SECTION] Skin data (MeshSkinData.cpp)
    // 4: the influences; 2: BoneWeights2 (the first two weights over their sum); 1: the first
    // bone indices (int32_t). Null for other counts or without bone weights.
    const void* GetBoneWeights(int bonesPerVertex);
    // The device buffer of that form (vertex count x 4, 16 or 32 bytes), made on first use and
    // kept until the bone data or the vertices change; null without bone weights or a device,
    // for other counts, or when the mesh's indices are not on the device.
    GfxBuffer* GetBoneWeightBuffer(int bonesPerVertex);
    // Every bone index within 0 .. boneCount - 1; a negative index is cached as invalid
    // until ClearSkinCaches.
    bool ValidateBoneIndices(int boneCount);
    // One box per bind pose in bind-pose space; empty, with an error, when the indices do
    // not fit the bind poses.
    const dynamic_array<MinMaxAABB>& GetBonesBounds();
    void SwapIndexBytes();
    // 16-bit float and 8-bit channels the device cannot read become floats.
    void MakeVertexFormatsSupported();
    // The sub-mesh range and index checks that run after loading, before the upload.
    void ValidateLoadedIndices();

    // [SECTION] Users and listeners (main thread)
    void AddUser(MeshUserNode& node);
    // The same at the front of the list (its messages reach this user first).
    void AddUserAtFront(MeshUserNode& node);
    void AddBoundsListener(MeshBoundsListener& listener);
    void NotifyUsers(const struct EngineMessage& message);

    // [SECTION] Script operations (MeshScripting.cpp)
    void SetVertices(const Vector3f* positions, uint32_t count);
    void SetNormals(const Vector3f* normals, uint32_t count);
    void SetTangents(const Vector4f* tangents, uint32_t count);
    void SetUv(int set, const float* values, int dimension, uint32_t count);
    void SetColors32(const ColorRGBA32* colors, uint32_t count);
    void SetColors(const ColorRGBAf* colors, uint32_t count);
    void GetColors(ColorRGBAf* out) const;
    // The first count vertices (at most the vertex count) of a channel into packed elements
    // of format, converted from the stored format; nothing for a channel the mesh lacks.
    void GetChannel(int channel, VertexChannelFormatAndDimension format, void* out, uint32_t count) const;
    void GetColors32(ColorRGBA32* out) const;
    void GetTriangles(dynamic_array<int32_t>& out) const;
    void GetTriangles(dynamic_array<int32_t>& out, uint32_t subMesh) const;
    void AppendTriangles(dynamic_array<int32_t>& out, uint32_t subMesh) const;
    void GetIndices(dynamic_array<int32_t>& out, uint32_t subMesh) const;
    bool SetTriangles(const int32_t* indices, uint32_t count, int32_t subMesh, bool calculateBounds);
    bool SetTriangles16(const uint16_t* indices, uint32_t count, int32_t subMesh, bool calculateBounds);
    bool SetIndices(const void* indices, uint32_t count, uint32_t subMesh, int32_t topology, uint32_t options);
    void SetSubMeshCount(uint32_t count, bool recalculateBounds);
    void RecalculateNormals();

    uint8_t m_MeshCompression = 0;
    bool m_KeepVertices = false;
    bool m_KeepIndices = false;
    int32_t m_MeshUsageFlags = 0;
    InstanceID m_OwnerInstanceID = kInstanceIDNone;
    dynamic_array<uint32_t> m_BoneNameHashes;
    uint32_t m_RootBoneNameHash = 0;

protected:
    ~Mesh() override;

private:
    struct PendingChannelStore;

    void InterleavePendingChannels() const;
    // The held channels are dropped: the vertex data is about to be replaced.
    void DiscardPendingChannels();
    // A setter's values: held when the channel already has their format, shares its stream and
    // every vertex is given, else written (converted) at once.
    void WriteChannelValues(int channel, const void* values, uint32_t count, VertexChannelFormatAndDimension format);
    void SetIndexData(uint32_t subMesh, const void* indices, uint32_t count, int32_t topology, uint32_t options);
    void NotifyBoundsChanged();
    void ReleaseBoneWeightBuffers();
    // The quad and strip ranges as triangle lists behind the index buffer; false when none.
    bool ConvertTopologies(dynamic_array<uint16_t>& converted);
    bool IsSkinnedLayout() const;
    template<class TransferFunction>
    void TransferLegacyVertexArrays(TransferFunction& transfer);

    SharedMeshData* m_SharedData;
    SharedMeshRenderingData* m_RenderingData;
    PendingChannelStore* m_PendingStore = nullptr;  // made on the first held channel
    uint32_t m_PendingChannels = 0;                 // channels whose values the store holds
    bool m_IsReadable = true;
    uint8_t m_StateFlags = kVertexDataDirty | kIndexDataDirty;
    AABB m_LocalAABB;
    BlendShapeData m_Shapes;
    dynamic_array<MinMaxAABB> m_CachedBonesAABB;
    int32_t m_MaxBoneIndex = -1;
    GfxBuffer* m_BoneWeightBuffers[3] = {};
    CollisionMeshCache m_CollisionCache;
    uint32_t m_MeshHandle = 0;
    MeshUserNode m_Users;  // head of the circular list
    MeshBoundsListener m_BoundsListeners;
};

// The mesh handle pool "UniqueIDGenerator" (made at engine initialisation): 24-bit indices,
// 0 never handed out.
uint32_t TakeMeshHandle();
void ReturnMeshHandle(uint32_t index);

// The private mesh of a component (a mesh filter's): mesh itself when the component owns
// it, else a copy named "<name> Instance"; made empty when there is none.
Mesh* GetInstantiatedMesh(Mesh* mesh, Object& owner);
// A new, reset and woken mesh made from code.
Mesh* NewMesh();
// The channel's name in script messages ("vertices", "normals", "colors", "uv" .. "uv4",
// "tangents"); null outside channels 0..7.
const char* GetMeshChannelScriptName(int channel);
