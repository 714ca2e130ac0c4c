// Mesh colliders and collision meshes: extraction and its errors, convex and triangle
// cooking, cooked bytes, the shared cooked meshes of a Mesh, scale baking, the non-convex
// rules and the ray's source triangle.

#include <gtest/gtest.h>

#include <math.h>

#include <vector>

#include "Runtime/Core/Startup/IPhysics.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/Objects/BaseObjects/TypeRegistry.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Physics/MeshCollider.h"
#include "Runtime/Physics/PhysicsQueries.h"
#include "Runtime/Physics/Tests/PhysicsTestSupport.h"

using physicstest::PhysicsFixture;

namespace mesh_collider_tests
{
// A cube of side 2 with 4 vertices per face (24, welding to 8) and 12 outward triangles;
// the top face (y = 1) is triangles 8 and 9.
void FillCube(Mesh& mesh)
{
    // Each corner is named by its index in the face table below. Faces do not share vertices, so
    // each of the 8 positions is added three times, once per face that meets there, and the 24
    // entries give welding something to do.
    const Vector3f corners[8] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1}, {-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}};
    // Face 4 is the top. Its corners 3, 7, 6, 2 become vertices 16 to 19, and its triangles come
    // after the 4 * 2 = 8 triangles of the faces before it, which makes them 8 and 9. Reordering
    // this table would break the ray test, which expects those numbers.
    const int faces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {0, 4, 7, 3}, {3, 7, 6, 2}, {1, 2, 6, 5}};
    std::vector<Vector3f> positions;
    std::vector<int32_t> triangles;
    for (const auto& face : faces)
    {
        const int32_t base = (int32_t)positions.size();
        for (int corner : face)
            positions.push_back(corners[corner]);
        // The quad is split along its first and third corners. On the top face that is the line
        // from (-1, -1) to (1, 1) in x and z, where the ray test later hits.
        for (int32_t i : {0, 1, 2, 0, 2, 3})
            triangles.push_back(base + i);
    }
    mesh.SetVertices(positions.data(), (uint32_t)positions.size());
    mesh.SetTriangles(triangles.data(), (uint32_t)triangles.size(), 0, true);
}

// Puts count points on the unit sphere along a spiral and joins consecutive points into count - 2
// triangles. These do not form a closed surface; the mesh serves as a large set of points that all
// lie on their own convex hull.
void FillSphere(Mesh& mesh, int count)
{
    std::vector<Vector3f> points;
    std::vector<int32_t> triangles;
    for (int i = 0; i < count; ++i)
    {
        // The half step keeps y off the poles: with count 2000 it runs from 0.9995 down to
        // -0.9995. The radius r on the next line then puts the point at length 1, since r * r + y
        // * y = 1.
        const float y = 1.0f - 2.0f * (i + 0.5f) / count;
        const float r = sqrtf(1.0f - y * y);
        points.push_back(Vector3f(cosf(2.4f * i) * r, y, sinf(2.4f * i) * r));
    }
    for (int i = 0; i + 2 < count; ++i)
        for (int32_t k : {0, 1, 2})
            triangles.push_back(i + k);
    mesh.SetVertices(points.data(), (uint32_t)points.size());
    mesh.SetTriangles(triangles.data(), (uint32_t)triangles.size(), 0, true);
}

// Keeps the meshes a test makes alive until the base fixture has torn down, and builds colliders
// with their transform, neighbouring components and convex flag in place before the mesh arrives.
class MeshColliderFixture : public PhysicsFixture
{
protected:
    void TearDown() override
    {
        // The base teardown comes first, so whatever it still takes down finds the meshes alive. A
        // mesh that a test has destroyed itself must be out of the list by now, or it would be
        // destroyed twice.
        PhysicsFixture::TearDown();
        for (Mesh* mesh : meshes)
            DestroyObjectImmediate(mesh);
    }
    Mesh* NewCube(const char* name = "cube")
    {
        Mesh* mesh = NewMesh();
        mesh->SetName(name);
        FillCube(*mesh);
        meshes.push_back(mesh);
        return mesh;
    }
    // Returns a collider whose shape, if the rules allow one, already exists. Components named in
    // extra are added before the MeshCollider, so a Rigidbody is on the object when the mesh is
    // set and the non-convex rule applies at once.
    MeshCollider* Collider(Mesh* mesh, const Vector3f& scale = Vector3f(1, 1, 1), bool convex = false,
                           std::initializer_list<const char*> extra = {})
    {
        std::vector<const char*> names(extra);
        GameObject* go = Make("meshcollider", {});
        // The scale has to be set before SetMesh, because it decides whether the collider shares
        // the cooked mesh or bakes one of its own.
        T(go).SetLocalScale(scale);
        for (const char* name : names)
            AddComponentUnchecked(*go, GetTypeRegistry().FindTypeByName(name));
        MeshCollider* collider =
            static_cast<MeshCollider*>(AddComponentUnchecked(*go, GetTypeRegistry().FindTypeByName("MeshCollider")));
        // Convex is set while there is no mesh yet, so the first shape is made with the wanted
        // kind of cooking.
        collider->SetConvex(convex);
        collider->SetMesh(PPtr<Mesh>(mesh));
        return collider;
    }
    // Gives the kit mesh behind the shape, triangle mesh or hull, as an address to compare, and
    // null without a shape. The cast to CookedMesh before void* matters: the mesh cache and
    // CookMesh hand out that base pointer too, and a derived class may place its base at another
    // address.
    static void* KitMeshOf(MeshCollider* collider)
    {
        physicskit::TriangleMeshGeometry triangles;
        physicskit::ConvexMeshGeometry hull;
        if (collider->GetShape() == nullptr)
            return nullptr;
        if (collider->GetShape()->getTriangleMeshGeometry(triangles))
            return static_cast<physicskit::CookedMesh*>(triangles.triangleMesh);
        if (collider->GetShape()->getConvexMeshGeometry(hull))
            return static_cast<physicskit::CookedMesh*>(hull.convexMesh);
        return nullptr;
    }
    // Meshes for TearDown to destroy. NewCube adds its own; a test that calls NewMesh directly has
    // to push the result here.
    std::vector<Mesh*> meshes;
};

TEST_F(MeshColliderFixture, ExtractionWeldsTakesStripsAndRefusesOtherTopologies)
{
    Mesh* cube = NewCube();
    dynamic_array<Vector3f> positions(kMemTempAlloc);
    dynamic_array<uint16_t> indices(kMemTempAlloc);
    dynamic_array<int> remap(kMemTempAlloc);
    ASSERT_TRUE(MeshCollider::ExtractCollisionMesh(*cube, positions, indices, remap));
    // The 24 face vertices weld to 8 corners, while the 12 triangles keep their 36 indices. The
    // remap still has 24 entries, one for each vertex before welding.
    EXPECT_EQ(8u, positions.size());
    EXPECT_EQ(36u, indices.size());
    EXPECT_EQ(24u, remap.size());

    // A second sub-mesh as a strip of 4 indices adds its 2 triangles.
    const uint16_t strip[4] = {0, 1, 3, 2};
    // The second sub-mesh has to exist before SetIndices can fill it. A strip of 4 indices holds 4
    // - 2 = 2 triangles, so extraction yields 36 + 6 = 42 indices.
    cube->SetSubMeshCount(2, false);
    ASSERT_TRUE(cube->SetIndices(strip, 4, 1, kGfxTopologyStrip, kSetIndices16Bit));
    ASSERT_TRUE(MeshCollider::ExtractCollisionMesh(*cube, positions, indices, remap));
    EXPECT_EQ(42u, indices.size());

    struct Case
    {
        int32_t topology;
        const char* expected;
    };
    // The hint about "Keep Quads" belongs to the quads message alone; lines and points end after
    // the supported types.
    const Case cases[] = {
        {kGfxTopologyQuads, "Failed to extract collision data: Submesh 1 uses unsupported primitive type \"Quads\". Please use "
                            "either \"TriangleStrip\" or \"Triangles\". Please make sure you have unchecked \"Keep Quads\" on "
                            "your model's Import Settings."},
        {kGfxTopologyLines, "Failed to extract collision data: Submesh 1 uses unsupported primitive type \"Lines\". Please use "
                            "either \"TriangleStrip\" or \"Triangles\"."},
        {kGfxTopologyPoints, "Failed to extract collision data: Submesh 1 uses unsupported primitive type \"Points\". Please "
                             "use either \"TriangleStrip\" or \"Triangles\"."},
    };
    for (const Case& c : cases)
    {
        // Sub-mesh 0 stays a valid triangle list and the same four indices are set again under
        // another topology, so the refusal must come from the topology of sub-mesh 1, the one the
        // message names.
        ASSERT_TRUE(cube->SetIndices(strip, 4, 1, c.topology, kSetIndices16Bit));
        // Made anew in each pass, so the count of one covers this topology and not the ones before
        // it.
        serializetest::LogCapture log;
        EXPECT_FALSE(MeshCollider::ExtractCollisionMesh(*cube, positions, indices, remap)) << c.topology;
        EXPECT_EQ(1, log.CountStartingWith(std::string(c.expected) + " , Mesh asset path \"\" Mesh name \"cube\""))
            << c.topology << (log.entries.empty() ? "" : log.entries[0].message);
    }
}

TEST_F(MeshColliderFixture, ExtractionReportsNonFiniteVerticesMissingIndicesAndInaccessibleMeshes)
{
    Mesh* cube = NewCube();
    dynamic_array<Vector3f> positions(kMemTempAlloc);
    dynamic_array<uint16_t> indices(kMemTempAlloc);
    dynamic_array<int> remap(kMemTempAlloc);
    {
        // The count stays at 24 so the cube's indices remain in range. The other vertices are all
        // equal and would weld into one, so the 5 in the message has to be an index into the
        // source vertices.
        std::vector<Vector3f> bad(24, Vector3f(0, 0, 0));
        bad[5] = Vector3f(1, NAN, 2);
        cube->SetVertices(bad.data(), 24);
        serializetest::LogCapture log;
        EXPECT_FALSE(MeshCollider::ExtractCollisionMesh(*cube, positions, indices, remap));
        EXPECT_EQ(1, log.CountStartingWith("Failed extracting collision mesh because vertex at index 5 contains a non-finite "
                                           "value (1.000000, nan, 2.000000). "));
    }
    // Finite vertices are put back, so the next failure can come only from the empty sub-mesh.
    FillCube(*cube);
    {
        // Raising the count adds a sub-mesh without indices. Extraction fails as a whole, although
        // sub-mesh 0 still holds the complete cube.
        cube->SetSubMeshCount(2, false);
        serializetest::LogCapture log;
        EXPECT_FALSE(MeshCollider::ExtractCollisionMesh(*cube, positions, indices, remap));
        EXPECT_EQ(1, log.CountStartingWith("Failed getting triangles. Submesh 1 has no indices. "));
        // Back to one sub-mesh, which leaves the readable flag as the one reason for the last
        // failure.
        cube->SetSubMeshCount(1, false);
    }
    {
        cube->SetIsReadable(false);
        serializetest::LogCapture log;
        EXPECT_FALSE(MeshCollider::ExtractCollisionMesh(*cube, positions, indices, remap));
        EXPECT_EQ(1, log.CountStartingWith(
                         "CollisionMeshData couldn't be created because the mesh has been marked as non-accessible. "));
    }
}

TEST_F(MeshColliderFixture, ConvexCookingLimitsVerticesAndNamesTheSourceOnFailure)
{
    Mesh* sphere = NewMesh();
    meshes.push_back(sphere);
    // All 2000 points are corners of their hull, so without a limit it would need far more than
    // the 256 vertices allowed below.
    FillSphere(*sphere, 2000);
    Matrix4x4f identity;
    identity.SetIdentity();
    void* hull = MeshCollider::CookMesh(*sphere, true, false, identity, kNoScaleTransform, 0.0f);
    ASSERT_NE(nullptr, hull);
    // CookMesh returns an untyped pointer to the CookedMesh base, so the cast goes back to that
    // base first and then down to ConvexMesh. The caller owns the result and gives it back through
    // ReleaseCookedMesh.
    EXPECT_LE(static_cast<physicskit::ConvexMesh*>(static_cast<physicskit::CookedMesh*>(hull))->getNbVertices(), 256u);
    MeshCollider::ReleaseCookedMesh(hull, true);

    Mesh* flat = NewMesh();
    meshes.push_back(flat);
    flat->SetName("flat");
    // All four points have y = 0, so they enclose no volume and no hull can be built. The failure
    // gives null and one message with the mesh's name.
    const Vector3f points[4] = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}};
    const int32_t triangles[6] = {0, 1, 2, 0, 2, 3};
    flat->SetVertices(points, 4);
    flat->SetTriangles(triangles, 6, 0, true);
    serializetest::LogCapture log;
    EXPECT_EQ(nullptr, MeshCollider::CookMesh(*flat, true, false, identity, kNoScaleTransform, 0.0f));
    EXPECT_EQ(1, log.CountStartingWith("Failed to create Convex Mesh from source mesh \"flat\"."));
}

TEST_F(MeshColliderFixture, CookedBytesRoundTripAndDamagedBytesGiveNull)
{
    Mesh* cube = NewCube();
    IPhysics* physics = GetIPhysics();
    ASSERT_NE(nullptr, physics);
    for (bool convex : {false, true})
    {
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        ASSERT_TRUE(physics->CookMeshToBytes(*cube, convex, false, true, bytes));
        ASSERT_FALSE(bytes.empty());
        // The kind is not taken from the bytes: the caller passes it, and bytes cooked as the
        // other kind are refused below.
        const int kind = convex ? IPhysics::kBakedConvexMesh : IPhysics::kBakedTriangleMesh;
        void* made = physics->CreateMeshFromBakedData(kind, bytes.data(), (uint32_t)bytes.size());
        ASSERT_NE(nullptr, made) << convex;
        physics->ReleaseCollisionMesh(made);
        serializetest::LogCapture quiet;
        // One byte short is enough to be refused; a cut stream must not give a partly read mesh.
        EXPECT_EQ(nullptr, physics->CreateMeshFromBakedData(kind, bytes.data(), (uint32_t)bytes.size() - 1)) << convex;
        // Subtracting from 1 names the other kind, which works as long as the two constants are 0
        // and 1.
        EXPECT_EQ(nullptr, physics->CreateMeshFromBakedData(1 - kind, bytes.data(), (uint32_t)bytes.size())) << convex;
        // This check has to be the last in the pass because it leaves the buffer damaged. The next
        // pass cooks into a new one.
        bytes[4] ^= 0x40;  // the version
        EXPECT_EQ(nullptr, physics->CreateMeshFromBakedData(kind, bytes.data(), (uint32_t)bytes.size())) << convex;
    }
    // A failed cook leaves the bytes empty.
    Mesh* empty = NewMesh();
    meshes.push_back(empty);
    dynamic_array<uint8_t> none(kMemTempAlloc);
    // The array starts with one byte so that finding it empty afterwards shows the failed cook
    // cleared it.
    none.push_back(1);
    EXPECT_FALSE(physics->CookMeshToBytes(*empty, true, false, false, none));
    EXPECT_TRUE(none.empty());
}

TEST_F(MeshColliderFixture, UniformAndDiagonalScalesShareTheMeshOthersBakeTheirOwn)
{
    Mesh* cube = NewCube();
    MeshCollider* uniform = Collider(cube, Vector3f(2, 2, 2));
    MeshCollider* diagonal = Collider(cube, Vector3f(1, 2, 1));
    ASSERT_NE(nullptr, uniform->GetShape());
    ASSERT_NE(nullptr, diagonal->GetShape());
    EXPECT_TRUE(uniform->UsesSharedMesh());
    EXPECT_TRUE(diagonal->UsesSharedMesh());
    // Both sides are CookedMesh addresses, so equality means the very same kit object and not just
    // equal contents.
    EXPECT_EQ(cube->GetCollisionMeshCache().triangleMesh, KitMeshOf(uniform));
    EXPECT_EQ(KitMeshOf(uniform), KitMeshOf(diagonal));
    physicskit::TriangleMeshGeometry geometry;
    ASSERT_TRUE(diagonal->GetShape()->getTriangleMeshGeometry(geometry));
    // The scale travels in the shape's geometry and the cooked vertices stay unscaled, which is
    // what lets colliders of different sizes use one mesh.
    EXPECT_FLOAT_EQ(2.0f, geometry.scale.scale.y);

    // Sheared (a rotated child of a non-uniform parent) and mirrored: own meshes, scale 1.
    GameObject* parent = Make("parent", {});
    T(parent).SetLocalScale(Vector3f(1, 3, 1));
    MeshCollider* sheared = Collider(cube);
    T(sheared->GetGameObjectPtr()).SetParent(&T(parent), false);
    // The quaternion is a turn of 45 degrees about z, since 0.3827 and 0.9239 are the sine and
    // cosine of 22.5. Under a parent stretched threefold along y this gives a shear, which three
    // scale factors cannot express.
    T(sheared->GetGameObjectPtr()).SetLocalRotation(Quaternionf(0, 0, 0.38268343f, 0.9238795f));
    // Setting the mesh it already has would do nothing while that mesh is unmodified. Going
    // through null makes the collider build again under the new parent and rotation.
    sheared->SetMesh(PPtr<Mesh>(nullptr));
    sheared->SetMesh(PPtr<Mesh>(cube));
    MeshCollider* mirrored = Collider(cube, Vector3f(-1, 1, 1));
    for (MeshCollider* own : {sheared, mirrored})
    {
        ASSERT_NE(nullptr, own->GetShape());
        EXPECT_FALSE(own->UsesSharedMesh());
        EXPECT_NE(cube->GetCollisionMeshCache().triangleMesh, KitMeshOf(own));
        // Scale 1 shows that the transform went into the vertices. A factor left here as well
        // would apply it twice.
        ASSERT_TRUE(own->GetShape()->getTriangleMeshGeometry(geometry));
        EXPECT_EQ(1.0f, geometry.scale.scale.x);
        EXPECT_EQ(1.0f, geometry.scale.scale.y);
    }

    // An unreadable mesh cannot bake its scale.
    Mesh* locked = NewCube("locked");
    locked->m_KeepVertices = true;
    // Baking needs the mesh's own data, which extraction refuses to read from a non-readable mesh.
    // The mirrored collider therefore ends without a shape and logs one error.
    locked->SetIsReadable(false);
    serializetest::LogCapture log;
    MeshCollider* refused = Collider(locked, Vector3f(-1, 1, 1));
    EXPECT_EQ(nullptr, refused->GetShape());
    EXPECT_EQ(1, log.Count("This MeshCollider requires the mesh to be marked as readable in order to be usable with the given "
                           "transform."));
    // Unscaled, the same mesh is shared without needing to be readable.
    EXPECT_NE(nullptr, Collider(locked)->GetShape());
}

TEST_F(MeshColliderFixture, AnEditedMeshGoesStaleAndLaterCollidersCookTheirOwn)
{
    Mesh* cube = NewCube();
    MeshCollider* first = Collider(cube);
    ASSERT_TRUE(first->UsesSharedMesh());
    EXPECT_FALSE(cube->GetCollisionMeshCache().IsStale());
    // Writes the same cube again. The cache goes stale because the mesh was written to, not
    // because its contents differ.
    FillCube(*cube);
    EXPECT_TRUE(cube->GetCollisionMeshCache().IsStale());
    EXPECT_TRUE(first->IsDirty());
    // The new collider does not take the stale shared mesh and does not replace it either; it
    // cooks one for itself, while the first collider is merely marked dirty.
    MeshCollider* later = Collider(cube);
    ASSERT_NE(nullptr, later->GetShape());
    EXPECT_FALSE(later->UsesSharedMesh());
}

TEST_F(MeshColliderFixture, SetMeshWithTheSameMeshWaitsForAModification)
{
    Mesh* cube = NewCube();
    MeshCollider* collider = Collider(cube);
    physicskit::Shape* shape = collider->GetShape();
    ASSERT_NE(nullptr, shape);
    EXPECT_FALSE(collider->IsDirty());
    // With the same, unmodified mesh the call returns early: the shape keeps its address, so
    // nothing was cooked or made again.
    collider->SetMesh(PPtr<Mesh>(cube));
    EXPECT_EQ(shape, collider->GetShape());
    FillCube(*cube);  // "OnDidModifyMesh"
    // The same call now does its work, because the edit marked the collider dirty. Building the
    // shape clears the mark.
    collider->SetMesh(PPtr<Mesh>(cube));
    EXPECT_NE(nullptr, collider->GetShape());
    EXPECT_FALSE(collider->IsDirty());
    // The mesh going away takes the shape.
    DestroyObjectImmediate(cube);
    // The cube is already destroyed, and TearDown would otherwise destroy it a second time.
    meshes.clear();
    EXPECT_EQ(nullptr, collider->GetShape());
}

TEST_F(MeshColliderFixture, ConcaveTriggersAndDynamicBodiesAreRefused)
{
    Mesh* cube = NewCube();
    MeshCollider* collider = Collider(cube);
    {
        serializetest::LogCapture log;
        // The setter refuses and leaves the flag as it was, so a concave trigger cannot arise this
        // way. SetConvex guards the same pair of flags from the other side below.
        collider->SetIsTrigger(true);
        EXPECT_FALSE(collider->GetIsTrigger());
        EXPECT_EQ(1, log.Count("Triggers on concave MeshColliders are not supported"));
    }
    MeshCollider* convexTrigger = Collider(cube, Vector3f(1, 1, 1), true);
    convexTrigger->SetIsTrigger(true);
    ASSERT_TRUE(convexTrigger->GetIsTrigger());
    {
        serializetest::LogCapture log;
        convexTrigger->SetConvex(false);
        EXPECT_TRUE(convexTrigger->GetConvex());
        EXPECT_EQ(1, log.Count("Triggers on concave MeshColliders are not supported"));
    }

    // On a non-kinematic body: no shape, the queued error at the next step with the mesh.
    MeshCollider* onBody = Collider(cube, Vector3f(1, 1, 1), false, {"Rigidbody"});
    // The refusal is silent at this point and its error is queued. The capture below opens
    // afterwards and still sees the message, because the next step writes it.
    EXPECT_EQ(nullptr, onBody->GetShape());
    {
        serializetest::LogCapture log;
        Step();
        EXPECT_EQ(1, log.CountStartingWith("Non-convex MeshCollider with non-kinematic Rigidbody is no longer supported in "
                                           "Morva 5."));
        bool named = false;
        for (const auto& entry : log.entries)
            named = named || entry.message.find("Mesh name \"cube\"") != std::string::npos;
        EXPECT_TRUE(named);
    }
    // Made kinematic, the body takes the shape; back to dynamic, it goes again.
    Rigidbody* body = Get<Rigidbody>(onBody->GetGameObjectPtr());
    // The change of the kinematic flag adds or removes the shape at once; no step lies between the
    // calls and the checks.
    body->SetIsKinematic(true);
    EXPECT_NE(nullptr, onBody->GetShape());
    body->SetIsKinematic(false);
    EXPECT_EQ(nullptr, onBody->GetShape());
}

TEST_F(MeshColliderFixture, SkinWidthStaysWithinRange)
{
    Mesh* cube = NewCube();
    MeshCollider* collider = Collider(cube);
    // NAN is in the list because any ordered comparison with it is false, so a clamp written as a
    // plain less-than test would let it through.
    for (float width : {0.0f, -1.0f, NAN})
    {
        collider->SetSkinWidth(width);
        EXPECT_EQ(1e-20f, collider->GetSkinWidth()) << width;
    }
    collider->SetSkinWidth(0.5f);
    EXPECT_EQ(0.5f, collider->GetSkinWidth());
    // The setter already raises -3 to the minimum, so CheckConsistency is asked to leave a value
    // at the lower bound unchanged.
    collider->SetSkinWidth(-3.0f);
    collider->CheckConsistency();
    EXPECT_EQ(1e-20f, collider->GetSkinWidth());
}

TEST_F(MeshColliderFixture, ARayHitReportsTheSourceTriangle)
{
    Mesh* cube = NewCube();
    MeshCollider* collider = Collider(cube, Vector3f(3, 3, 3));
    ASSERT_NE(nullptr, collider->GetShape());
    physicskit::HitBuffer<physicskit::RaycastHit> hit;
    // Scaled by 3, the cube's top lies at y = 3, so a ray from y = 10 travels 7. At x = z = 0.5 it
    // meets the edge shared by triangles 8 and 9, and either one is a right answer.
    ASSERT_TRUE(GetPhysicsKitState().scene->raycast(Vector3f(0.5f, 10, 0.5f), Vector3f(0, -1, 0), 100.0f, hit,
                                                    physicskit::kHitDefault, physicskit::QueryFilterData(), nullptr));
    EXPECT_NEAR(7.0f, hit.block.distance, 1e-4f);
    EXPECT_TRUE(hit.block.faceIndex == 8u || hit.block.faceIndex == 9u) << hit.block.faceIndex;
    RaycastHit converted;
    // The conversion has to carry the source triangle over unchanged and find the collider that
    // belongs to the kit shape.
    ConvertRaycastHit(hit.block, converted);
    EXPECT_EQ(hit.block.faceIndex, converted.faceIndex);
    EXPECT_EQ(collider, converted.collider);
}
}  // namespace mesh_collider_tests

namespace mesh_collider_tests
{
TEST_F(MeshColliderFixture, TheSerializedFormFollowsTheColliderFieldsInVersionTwo)
{
    Mesh* cube = NewCube();
    MeshCollider* collider = Collider(cube, Vector3f(1, 1, 1), true);
    collider->SetInflateMesh(true);
    collider->SetSkinWidth(0.25f);
    TypeTree tree;
    GenerateTypeTree(*collider, tree);
    // The text fixes the order, names, sizes and flags of the stored fields. The 44 is the plain
    // sum 12 + 12 + 1 + 1 + 1 + 1 + 4 + 12; alignment bytes in the written data are not part of
    // it.
    EXPECT_EQ("MeshCollider Base size=44 version=2 flags=0x8000\n"
              "  PPtr<GameObject> m_GameObject size=12 flags=0x41\n"
              "    int m_FileID size=4 flags=0x41\n"
              "    SInt64 m_PathID size=8 flags=0x41\n"
              "  PPtr<PhysicMaterial> m_Material size=12 flags=0x0\n"
              "    int m_FileID size=4 flags=0x0\n"
              "    SInt64 m_PathID size=8 flags=0x0\n"
              "  bool m_IsTrigger size=1 flags=0x0\n"
              "  bool m_Enabled size=1 flags=0x4000\n"
              "  bool m_Convex size=1 flags=0x0\n"
              "  bool m_InflateMesh size=1 flags=0x4000\n"
              "  float m_SkinWidth size=4 flags=0x0\n"
              "  PPtr<Mesh> m_Mesh size=12 flags=0x0\n"
              "    int m_FileID size=4 flags=0x0\n"
              "    SInt64 m_PathID size=8 flags=0x0\n",
              std::string(DumpTypeTree(tree).c_str()));

    dynamic_array<uint8_t> bytes(kMemDefault);
    WriteObjectToMemory(*collider, bytes);
    GameObject* go = Make("copy", {});
    MeshCollider* copy =
        static_cast<MeshCollider*>(AddComponentUnchecked(*go, GetTypeRegistry().FindTypeByName("MeshCollider")));
    ASSERT_TRUE(ReadObjectFromMemory(*copy, bytes));
    EXPECT_TRUE(copy->GetConvex());
    EXPECT_TRUE(copy->GetInflateMesh());
    EXPECT_EQ(0.25f, copy->GetSkinWidth());
    // The mesh is stored as a reference, so the copy has to point at the same Mesh object and not
    // at one of its own.
    EXPECT_EQ(cube->GetInstanceID(), copy->GetMeshReference());
}
}  // namespace mesh_collider_tests

namespace mesh_collider_tests
{
TEST_F(MeshColliderFixture, ALoadedConcaveTriggerMakesNoShapeAndReportsAtTheNextStep)
{
    Mesh* cube = NewCube();
    MeshCollider* convexTrigger = Collider(cube, Vector3f(1, 1, 1), true);
    convexTrigger->SetIsTrigger(true);
    dynamic_array<uint8_t> bytes(kMemDefault);
    WriteObjectToMemory(*convexTrigger, bytes);
    // m_Convex follows the two references and the two flags, aligned: offset 28.
    ASSERT_GT(bytes.size(), 28u);
    // The references take 24 bytes and the two flags end at 26, which alignment rounds up to 28.
    // Checking for the 1 first makes a changed layout fail here, before the wrong byte is
    // overwritten.
    ASSERT_EQ(1, bytes[28]);
    // The setters refuse a concave trigger, so the state is made in the stored bytes, the way
    // loaded data could bring it in.
    bytes[28] = 0;
    GameObject* go = Make("loaded", {});
    MeshCollider* loaded =
        static_cast<MeshCollider*>(AddComponentUnchecked(*go, GetTypeRegistry().FindTypeByName("MeshCollider")));
    ASSERT_TRUE(ReadObjectFromMemory(*loaded, bytes));
    ASSERT_FALSE(loaded->GetConvex());
    ASSERT_TRUE(loaded->GetIsTrigger());
    loaded->CreateShape(nullptr);
    EXPECT_EQ(nullptr, loaded->GetShape());
    serializetest::LogCapture log;
    Step();
    int reported = 0;
    // Counts entries that begin with the error text and also name the mesh further on; rfind with
    // position 0 is a test for a prefix.
    for (const auto& entry : log.entries)
        reported += entry.message.rfind("Non-convex MeshCollider cannot be used as a trigger in Morva 5.", 0) == 0 &&
                    entry.message.find("Mesh name \"cube\"") != std::string::npos;
    EXPECT_EQ(1, reported);
    // Once per text and collider.
    loaded->CreateShape(nullptr);
    // The shape was asked for again just above, but this collider has already reported this text,
    // so the step must stay silent.
    serializetest::LogCapture again;
    Step();
    EXPECT_EQ(0, again.CountStartingWith("Non-convex MeshCollider cannot be used as a trigger"));
}
}  // namespace mesh_collider_tests
