#pragma once
// [SECTION] IPhysics: what other modules ask of the 3D physics module.
// Reached through GetIPhysics() (ModuleInterfaces.h), null while the module is absent.
// Collision meshes are the physics engine's own objects, opaque to their holders.

#include <stdint.h>

class Mesh;

class IPhysics
{
public:
    enum BakedMeshKind
    {
        kBakedTriangleMesh = 0,
        kBakedConvexMesh = 1,
    };

    virtual ~IPhysics() {}

    // A physics mesh of kind from baked bytes (copied when the caller keeps them); null on
    // failure.
    virtual void* CreateMeshFromBakedData(int kind, const void* bytes, uint32_t size) = 0;
    // The convex or triangle collision mesh made from the mesh's geometry; null on failure.
    virtual void* CreateCollisionMesh(Mesh& mesh, bool convex) = 0;
    // Hands a mesh back (null ignored).
    virtual void ReleaseCollisionMesh(void* collisionMesh) = 0;
};
