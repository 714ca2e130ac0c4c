#pragma once
// Test support for meshes: a mesh destroyed at scope end, a user object that journals the
// messages it hears, a physics module that hands out numbered collision meshes, and rounds
// of channel values for the setters.

#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/SceneNode.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Startup/IPhysics.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/MeshRecords.h"
#include "Runtime/Objects/Serialize/TransferFlags.h"
#include "Runtime/Objects/Serialize/TypeTree.h"
#include "Runtime/Renderers/BaseRenderer.h"

namespace meshtest
{
    // Rewrites little-endian bytes into the other byte order, led by the type tree: every
    // value of 2, 4 or 8 bytes is reversed, array counts included; the index bytes are
    // 16-bit values and the typeless vertex block is a run of 4-byte floats here.
    class MeshByteOrderFlipper
    {
    public:
        MeshByteOrderFlipper(const TypeTree& tree, std::vector<uint8_t>& bytes) : m_Tree(tree), m_Bytes(bytes) {}
        void Run() { Walk(m_Tree.Root()); }

    private:
        void Walk(const TypeTreeIterator& node)
        {
            const TypeTreeNode& n = node.GetNode();
            if (n.isArray)
            {
                const uint32_t count = ReadCount();
                Reverse(4);
                TypeTreeIterator element = node.FirstChild().NextSibling();
                const bool typeless = strcmp(m_Tree.GetName(n.typeNameOffset), "TypelessData") == 0;
                const bool indices = strcmp(m_Tree.GetName(node.Father().GetNode().nameOffset), "m_IndexBuffer") == 0;
                for (uint32_t i = 0; i < count; ++i)
                {
                    if (indices)
                    {
                        if (i % 2 == 0)
                            Reverse(2);
                        continue;
                    }
                    if (typeless)
                    {
                        if (i % 4 == 0)
                            Reverse(4);
                        continue;
                    }
                    Walk(element);
                }
            }
            else if (node.FirstChild().IsNull())
            {
                if (n.byteSize > 1)
                    Reverse(n.byteSize);
                else
                    m_Position += n.byteSize;
            }
            else
            {
                for (TypeTreeIterator child = node.FirstChild(); !child.IsNull(); child = child.NextSibling())
                    Walk(child);
            }
            if ((n.metaFlags & kAlignBytesFlag) != 0)
                m_Position = (m_Position + 3) & ~size_t(3);
        }
        uint32_t ReadCount() const
        {
            uint32_t v;
            memcpy(&v, m_Bytes.data() + m_Position, 4);
            return v;
        }
        void Reverse(int size)
        {
            std::reverse(m_Bytes.begin() + m_Position, m_Bytes.begin() + m_Position + size);
            m_Position += size;
        }
        const TypeTree& m_Tree;
        std::vector<uint8_t>& m_Bytes;
        size_t m_Position = 0;
    };

    class ScopedMesh
    {
    public:
        ScopedMesh() : m_Mesh(NewMesh()) {}
        ~ScopedMesh() { DeleteObjectInternal(m_Mesh); }
        ScopedMesh(const ScopedMesh&) = delete;
        ScopedMesh& operator=(const ScopedMesh&) = delete;
        Mesh* operator->() const { return m_Mesh; }
        Mesh& operator*() const { return *m_Mesh; }
        Mesh* get() const { return m_Mesh; }

    private:
        Mesh* m_Mesh;
    };

    // Positions, normals, uvs and colours of n vertices, different in every round.
    struct ChannelValues
    {
        ChannelValues(uint32_t n, int round);
        // The four setters, positions first.
        void SetOn(Mesh& mesh) const;
        // Whether data's four channels hold exactly these values (its first n vertices).
        ::testing::AssertionResult HeldBy(const VertexData& data) const;

        std::vector<Vector3f> positions, normals;
        std::vector<float> uv;
        std::vector<ColorRGBA32> colors;
    };

    // A channel of one frame at full weight 100 whose shape gives each listed base vertex
    // (ascending) the position delta delta * (k + 1) for its k-th entry and, with normals,
    // the normal delta normal.
    inline void AddOneFrameChannel(BlendShapeData& shapes, const std::vector<uint32_t>& vertices, const Vector3f& delta,
                                   bool scaleByEntry = false, const Vector3f* normal = nullptr)
    {
        const uint32_t first = (uint32_t)shapes.vertices.size();
        for (size_t k = 0; k < vertices.size(); ++k)
            shapes.vertices.push_back(BlendShapeVertex{scaleByEntry ? delta * (float)(k + 1) : delta,
                                                       normal != nullptr ? *normal : Vector3f(0, 0, 0), Vector3f(0, 0, 0),
                                                       vertices[k]});
        shapes.shapes.push_back(MeshBlendShape{first, (uint32_t)vertices.size(), normal != nullptr, false});
        shapes.fullWeights.push_back(100);
        MeshBlendShapeChannel channel;
        channel.frameIndex = (int32_t)shapes.shapes.size() - 1;
        channel.frameCount = 1;
        shapes.channels.push_back(channel);
    }

    // Culling results whose dynamic list holds the renderer, visible.
    struct VisibleRenderer
    {
        explicit VisibleRenderer(BaseRenderer& renderer)
        {
            nodes.push_back(SceneNode{&renderer, 0, -1, 0, 0, 0, 0});
            bounds.push_back(renderer.GetTransformCache().worldAABB);
            SceneCullingInput& input = results.sceneCullingInput;
            input.lists[kRendererListDynamic] = RendererCullingList{nodes.data(), bounds.data(), nodes.size()};
            results.AllocateVisibleIndices(false);
            input.visible[kRendererListDynamic].indices[0] = 0;
            input.visible[kRendererListDynamic].count = 1;
        }
        std::vector<SceneNode> nodes;
        std::vector<AABB> bounds;
        CullResults results;
    };

    // One renderer in a queue job of its own (no preparation context: only for paths that
    // skip before they need it).
    struct SingleEntryJob
    {
        explicit SingleEntryJob(BaseRenderer& renderer) : queue(kMemTempJobAlloc)
        {
            sceneNode = SceneNode{&renderer, 0, -1, 0, 0, 0, 0};
            job.nodes = nullptr;
            job.outputIndex = 0;
            job.listIndex = 0;
            job.position = 0;
            job.indices = &index;
            job.endPosition = 1;
            job.listVisibleCount = 1;
            job.sceneNodes = RendererCullingList{&sceneNode, &bounds, 1};
            job.context = nullptr;
        }
        RenderNodeQueue queue;
        SceneNode sceneNode;
        AABB bounds;
        int32_t index = 0;
        RenderNodeQueueJob job;
    };

    // "<instance id>:<message>" per delivery.
    std::vector<std::string>& GetUserJournal();

    class FakePhysics : public IPhysics
    {
    public:
        FakePhysics();
        ~FakePhysics() override;
        void* CreateMeshFromBakedData(int kind, const void* bytes, uint32_t size) override;
        void* CreateCollisionMesh(Mesh& mesh, bool convex) override;
        void ReleaseCollisionMesh(void* collisionMesh) override;
        // What meshes do not ask.
        void OverlapBox(const Vector3f&, const Vector3f&, const Quaternionf&, uint32_t, int, ColliderVisitor, void*) override {}
        bool DescribeCollider(Collider*, ColliderDescription&) override { return false; }
        void CollectColliders(GameObject&, bool, bool, dynamic_array<Collider*>&) override {}
        void SetBodyState(Rigidbody&, const PhysicsBodyState&) override {}
        void GetBodyState(Rigidbody&, PhysicsBodyState&) override {}
        Vector3f GetBodyVelocity(Rigidbody&) override { return Vector3f(0, 0, 0); }
        Vector3f GetGravity() override { return Vector3f(0, 0, 0); }
        bool IsBodyKinematic(Rigidbody&) override { return false; }
        void SetCapsuleHeight(Collider&, float) override {}
        ScriptingObject* BuildCollision(const CollisionRecord&) override { return nullptr; }
        int32_t GetMaterialReference(Collider&) override { return 0; }
        int32_t GetMeshReference(Collider&) override { return 0; }
        bool CookMeshToBytes(Mesh&, bool, bool, bool, dynamic_array<uint8_t>& bytes) override
        {
            bytes.clear();
            return false;
        }
        physicskit::HeightField* CreateHeightField(const physicskit::HeightFieldDesc&) override { return nullptr; }

        // "baked <kind> <bytes as text>", "convex" or "triangle" per mesh made.
        std::vector<std::string> made;
        int released = 0;

    private:
        std::vector<int> m_Meshes;
        IPhysics* m_Previous;
    };
}

class MeshUserProbe : public NamedObject
{
    MORVA_OBJECT_CLASS(MeshUserProbe, NamedObject)
public:
    enum { kClassID = 900840 };
    MeshUserProbe(MemLabelIdentifier label, CreationMode mode);

    static MeshUserProbe* Make();
    static void Destroy(MeshUserProbe* probe);
    static void InitializeClass();

    std::string Tag(const char* message) const;

    MeshUserNode node;
    MeshUserNode extraNode;
    bool unlinkOnMessage = false;

protected:
    ~MeshUserProbe() override {}
};

namespace meshtest
{
    using ::MeshUserProbe;
}
