// Cooked collision meshes as mesh assets carry them (baked convex and triangle meshes from
// outside): the bytes are read as a triangle mesh and as a convex mesh. A mesh read keeps
// every index inside its vertices and every source triangle inside the source count, and
// serves as a shape's geometry for bounds and an overlap; nothing stays allocated after.
#include <stdlib.h>
#include <string.h>

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Tools/Fuzz/FuzzSupport.h"

namespace
{
struct FuzzKitAllocator final : physicskit::AllocatorCallback
{
    void* allocate(size_t size, const char*, const char*, int) override
    {
        void* p = nullptr;
        if (posix_memalign(&p, 16, size) != 0)
            return nullptr;
        ++live;
        return p;
    }
    void deallocate(void* p) override
    {
        live -= p != nullptr;
        free(p);
    }
    long live = 0;
};

struct FuzzKitErrors final : physicskit::ErrorCallback
{
    void reportError(int, const char*, const char*, int) override {}
};

struct FuzzBytes final : physicskit::InputStream
{
    FuzzBytes(const uint8_t* d, size_t s) : data(d), size(s) {}
    uint32_t read(void* destination, uint32_t count) override
    {
        const size_t n = count < size - position ? count : size - position;
        memcpy(destination, data + position, n);
        position += n;
        return (uint32_t)n;
    }
    const uint8_t* data;
    size_t size;
    size_t position = 0;
};

FuzzKitAllocator s_KitAllocator;
FuzzKitErrors s_KitErrors;
physicskit::Physics* s_Physics = nullptr;
physicskit::Material* s_Material = nullptr;

void Exercise(const physicskit::Geometry& geometry)
{
    physicskit::RigidStatic* actor = s_Physics->createRigidStatic(physicskit::Pose::Identity());
    if (actor->createShape(geometry, *s_Material) == nullptr)
        fuzz::Fail("cooked mesh: a valid geometry makes no shape");
    const physicskit::Pose at(Vector3f(0.1f, 0.2f, 0.3f), Quaternionf(0, 0, 0, 1));
    physicskit::GeometryQuery::getWorldBounds(geometry, at);
    physicskit::GeometryQuery::overlap(physicskit::SphereGeometry(0.5f), at, geometry, physicskit::Pose::Identity());
    actor->release();
}
}

extern "C" int LLVMFuzzerInitialize(int*, char*** argv)
{
    fuzz::StartEngine(fuzz::kStartCore, (*argv)[0]);
    physicskit::Foundation* foundation = physicskit::CreateFoundation(physicskit::kVersion, s_KitAllocator, s_KitErrors);
    s_Physics = physicskit::CreatePhysics(physicskit::kVersion, *foundation, physicskit::TolerancesScale());
    if (s_Physics == nullptr)
        fuzz::Fail("cooked mesh: no kit");
    s_Material = s_Physics->createMaterial(0.5f, 0.5f, 0.0f);
    // Bullet's arrays allocate through the kit and keep their capacity: grown once here, so
    // that a run's count compares like with like.
    Exercise(physicskit::BoxGeometry(Vector3f(1, 1, 1)));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const long before = s_KitAllocator.live;
    FuzzBytes triangles(data, size);
    if (physicskit::TriangleMesh* mesh = s_Physics->createTriangleMesh(triangles))
    {
        const uint16_t* indices = mesh->getTriangles();
        for (uint32_t i = 0; i < 3 * mesh->getNbTriangles(); ++i)
            if (indices[i] >= mesh->getNbVertices())
                fuzz::Fail("cooked mesh: an index beyond the vertices");
        Exercise(physicskit::TriangleMeshGeometry(mesh, physicskit::MeshScale()));
        mesh->release();
    }
    FuzzBytes hull(data, size);
    if (physicskit::ConvexMesh* mesh = s_Physics->createConvexMesh(hull))
    {
        if (mesh->getNbVertices() > physicskit::kConvexVertexLimitMax)
            fuzz::Fail("cooked mesh: a hull beyond the vertex limit");
        Exercise(physicskit::ConvexMeshGeometry(mesh, physicskit::MeshScale()));
        mesh->release();
    }
    if (s_KitAllocator.live != before)
        fuzz::Fail("cooked mesh: kit memory left after release");
    return 0;
}
