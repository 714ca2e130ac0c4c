#pragma once
// Test support for meshes: a mesh destroyed at scope end, a user object that journals the
// messages it hears, a physics module that hands out numbered collision meshes, and rounds
// of channel values for the setters.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/SceneNode.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Startup/IPhysics.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Renderers/BaseRenderer.h"

namespace meshtest
{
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
