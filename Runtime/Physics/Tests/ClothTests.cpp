// The cloth component and the cloth frame: set-up and its failures, coefficients, clamps,
// colliders, the accelerations of the late update, the serialized form, the frame's job
// (scene made and released, frame time, write-back, fade, constraints, bounds) and a
// pinned sheet hanging at rest.

#include <gtest/gtest.h>

#include <float.h>
#include <math.h>

#include <functional>
#include <string>
#include <vector>

#include "Platform/PhysicsKit/PhysicsKitCloth.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Core/Managers/PlayerFrameFlags.h"
#include "Runtime/Core/Managers/TimeManager.h"
#include "Runtime/GfxDevice/Tests/Support/RecordingGfxDevice.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/Renderers/SkinnedMeshRenderer.h"
#include "Runtime/Mesh/Tests/SpriteTestSupport.h"
#include "Runtime/Objects/Tests/ManagerSettingsTestSupport.h"
#include "Runtime/Physics/Cloth.h"
#include "Runtime/Physics/ClothModule.h"
#include "Runtime/Physics/ClothRandom.h"
#include "Runtime/Physics/Tests/PhysicsTestSupport.h"

namespace clothtests
{
using namespace physicstest;
using Morva::Cloth;

// Drives cloth components through set-up, late updates and the cloth frame, then reads the results
// from the kit cloth, the component and the renderer's vertices. The fixture swaps its own
// graphics device, clock and play flags into global state and puts the world back afterwards.
// MakeCloth yields a cloth that is already set up; changes made directly to its coefficient or
// collider lists need a new set-up, which Rebuild and PinTopRow do. Frame then runs the late
// updates before the cloth frame's begin and end, with the fixed step of the fixture's clock.
const char* const kMissingRenderer = "Cannot initialize Cloth: Missing SkinnedMeshRenderer component";

// An n × n horizontal sheet, one unit wide, its first row along z = 0 and the others
// towards -z, facing up: pinned on its first row it swings down and hangs.
void FillSheet(Mesh& mesh, int n)
{
    // n has to be at least 2, since the coordinates are divided by n - 1. Vertices are stored row
    // by row, so vertex (x, y) has index y * n + x and the first n make up the row that PinTopRow
    // fixes.
    std::vector<Vector3f> points, normals;
    std::vector<int32_t> triangles;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
        {
            points.push_back(Vector3f((float)x / (float)(n - 1), 0.0f, -(float)y / (float)(n - 1)));
            normals.push_back(Vector3f(0, 1, 0));
        }
    for (int y = 0; y + 1 < n; ++y)
        for (int x = 0; x + 1 < n; ++x)
        {
            // The quad's corners: a and b on this row, c and d below them. With n = 3 the first
            // quad has a = 0, b = 1, c = 3, d = 4 and gives the triangles 0, 3, 1 and 1, 3, 4.
            const int32_t a = y * n + x, b = a + 1, c = a + n, d = c + 1;
            triangles.insert(triangles.end(), {a, c, b, b, c, d});
        }
    mesh.SetVertices(points.data(), (uint32_t)points.size());
    mesh.SetNormals(normals.data(), (uint32_t)normals.size());
    mesh.SetTriangles(triangles.data(), (uint32_t)triangles.size(), 0, true);
}

// Gives each test a running world with a known clock. What it replaces is global, so SetUp and
// TearDown must stay mirror images, or later tests would inherit a changed flag or a dangling
// pointer.
class ClothFixture : public PhysicsFixture
{
protected:
    void SetUp() override
    {
        PhysicsFixture::SetUp();
        SetGfxDevice(&m_Device);
        // Each old flag is read before it is overwritten, so that TearDown can restore what was
        // there and not just a default.
        m_WasPlaying = g_IsWorldPlayingThisFrame;
        g_IsWorldPlayingThisFrame = true;
        m_WasRendering = IsFrameRenderingEnabled();
        SetFrameRenderingEnabled(true);
        m_PreviousTime = GetGameManagerIfExists(kTimeManagerSlot);
        m_Time = static_cast<TimeManager*>(
            Object::CreateInstanceOfType(TypeOf<TimeManager>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        SetGameManager(kTimeManagerSlot, m_Time);
        m_Time->ResetClocks(true);  // a nominal step of 0.02
        // Clears the frame state an earlier test may have left, such as the smoothed frame time,
        // so that expected values can be worked out from the first frame on.
        ResetClothFrameState();
    }
    void TearDown() override
    {
        // Ends a frame that a test may have left open, before the objects its job works on are
        // torn down.
        ClothFrameEnd();
        PhysicsFixture::TearDown();
        // The fixture owns the meshes it made, so it destroys them itself, after the base class
        // has finished its own teardown.
        for (Mesh* mesh : m_Meshes)
            DestroyObjectImmediate(mesh);
        ResetClothFrameState();
        // The slot gets its old manager back before ours is deleted, so the global slot at no
        // point refers to a deleted object.
        SetGameManager(kTimeManagerSlot, m_PreviousTime);
        DeleteObjectInternal(m_Time);
        SetFrameRenderingEnabled(m_WasRendering);
        g_IsWorldPlayingThisFrame = m_WasPlaying;
        // The device is a member and dies with the fixture, so the global pointer to it has to be
        // cleared.
        SetGfxDevice(nullptr);
    }
    Mesh* Sheet(int n)
    {
        Mesh* mesh = NewMesh();
        FillSheet(*mesh, n);
        // Recorded here so that TearDown destroys the mesh; a test must not destroy it as well.
        m_Meshes.push_back(mesh);
        return mesh;
    }
    // A game object with a skinned renderer of the mesh, skinned while off screen, and a cloth.
    Cloth* MakeCloth(Mesh* mesh, const Vector3f& position = Vector3f(0, 0, 0))
    {
        GameObject* go = Make("cloth", {"SkinnedMeshRenderer"}, nullptr, position);
        SkinnedMeshRenderer* renderer = Get<SkinnedMeshRenderer>(go);
        // The mesh is assigned before the cloth is added because adding the component already sets
        // the cloth up, and the tests read its kit cloth straight after this function returns.
        renderer->SetMesh(mesh->GetInstanceID());
        renderer->SetUpdateWhenOffscreen(true);
        GetRendererScene().ApplyPendingAddRemove();
        Cloth* cloth = static_cast<Cloth*>(AddComponentUnchecked(*go, TypeOf<Cloth>()));
        // Kept as an ID and not a pointer, because tests destroy cloths in mid-run and Frame has
        // to notice that.
        m_Cloths.push_back(cloth->GetInstanceID());
        return cloth;
    }
    // The coefficients' first row of n fixed, the rest free; set up again.
    static void PinTopRow(Cloth& cloth, int n)
    {
        // Clearing first matters: resize leaves existing entries alone, so values from an earlier
        // set-up would otherwise survive.
        cloth.GetCoefficients().clear();
        cloth.GetCoefficients().resize((size_t)n * n, ClothConstrainCoefficients());
        for (int x = 0; x < n; ++x)
            cloth.GetCoefficients()[(size_t)x].maxDistance = 0.0f;
        // The new coefficients take effect through a new set-up. Kit pointers fetched before this
        // call must be fetched again.
        Rebuild(cloth);
    }
    static void Rebuild(Cloth& cloth)
    {
        cloth.ReleaseCloth();
        cloth.SetUpCloth();
    }
    // The live cloths' late updates, then the cloth frame's two phases.
    void Frame(int count = 1)
    {
        for (int i = 0; i < count; ++i)
        {
            // A destroyed cloth no longer resolves from its ID and is skipped. The late updates
            // come before the cloth frame so that the accelerations they set are in place for its
            // step.
            for (InstanceID id : m_Cloths)
                if (Object* object = Object::IDToPointer(id))
                    static_cast<Cloth*>(object)->LateUpdate();
            ClothFrameBegin();
            ClothFrameEnd();
        }
    }
    // Copies the positions out while the data is locked, so the result stays valid after the
    // unlock and can be compared with a later frame. The positions are relative to the cloth's
    // object, not to the world.
    static std::vector<Vector3f> Particles(Cloth& cloth)
    {
        physicskit::Cloth* kit = cloth.GetKitCloth();
        const physicskit::ClothParticle* p = kit->lockParticleData();
        std::vector<Vector3f> out;
        for (uint32_t i = 0; i < kit->getNbParticles(); ++i)
            out.push_back(p[i].pos);
        kit->unlockParticleData();
        return out;
    }
    // The renderer's written-back vertex positions.
    static std::vector<Vector3f> Written(Cloth& cloth)
    {
        SkinnedMeshRenderer* renderer = cloth.GetGameObject().QueryComponent<SkinnedMeshRenderer>();
        const dynamic_array<uint8_t>& bytes = renderer->GetCPUVertices();
        const uint32_t count = renderer->GetCachedMesh()->GetVertexCount();
        std::vector<Vector3f> out;
        // With no vertices written yet the result is empty; callers that index into it rely on a
        // frame having run.
        if (bytes.empty())
            return out;
        // The stride follows from the buffer's size, so other channels may follow the position: 9
        // vertices in 216 bytes would give 24 bytes each. The position is read from the start of
        // each vertex.
        const size_t stride = bytes.size() / count;
        for (uint32_t v = 0; v < count; ++v)
        {
            Vector3f p;
            // Copied bytewise because the buffer is raw bytes with no promise of float alignment.
            memcpy(&p, bytes.data() + stride * v, sizeof(p));
            out.push_back(p);
        }
        return out;
    }

    RecordingGfxDevice m_Device;
    // Lives as long as the fixture object, so the job system is there from before SetUp until
    // after TearDown.
    spritetest::JobSystemScope m_Jobs;
    TimeManager* m_Time = nullptr;
    // May be null if no time manager was in the slot; it is put back as found.
    GameManager* m_PreviousTime = nullptr;
    std::vector<Mesh*> m_Meshes;
    std::vector<InstanceID> m_Cloths;
    bool m_WasPlaying = false;
    bool m_WasRendering = true;
};

// [SECTION] Set-up
TEST_F(ClothFixture, SetUpFailuresAreReportedAndLeaveNoKitCloth)
{
    struct Case
    {
        const char* message;
        int logType;
        std::function<Cloth*()> make;
    };
    const Case cases[] = {
        {kMissingRenderer, kLogTypeError,
         [this]() {
             // This cloth does not go through MakeCloth, so Frame does not know of it.
             GameObject* go = Make("bare", {});
             Cloth* cloth = static_cast<Cloth*>(AddComponentUnchecked(*go, TypeOf<Cloth>()));
             return cloth;
         }},
        {"Cannot initialise Cloth: scale is zero!", kLogTypeWarning,
         [this]() {
             Cloth* cloth = MakeCloth(Sheet(3));
             // The scale is zeroed after the cloth was set up normally, so it is the later Rebuild
             // that runs into it.
             T(cloth->GetGameObjectPtr()).SetLocalScale(Vector3f(0, 0, 0));
             return cloth;
         }},
        {"All cloth particles are fixed so the Cloth component is not initialized", kLogTypeLog,
         [this]() {
             Cloth* cloth = MakeCloth(Sheet(3));
             // Adding the component has already grown the list to 9 free entries, so this resize
             // adds none and the loop below is what fixes the particles.
             cloth->GetCoefficients().resize(9, ClothConstrainCoefficients{0.0f, FLT_MAX});
             for (ClothConstrainCoefficients& c : cloth->GetCoefficients())
                 c.maxDistance = 0.0f;
             return cloth;
         }},
    };
    for (const Case& c : cases)
    {
        Cloth* cloth = c.make();
        // Capturing starts after the cloth is made, so a message logged while adding the component
        // does not spoil the count of one.
        serializetest::LogCapture log;
        Rebuild(*cloth);
        EXPECT_EQ(1, log.Count(c.message)) << c.message;
        for (const serializetest::LogCapture::Entry& e : log.entries)
            if (e.message == c.message)
                EXPECT_EQ(c.logType, e.logType) << c.message;
        // The second and third cases had a kit cloth before the rebuild, so null here also shows
        // that the old one was let go.
        EXPECT_EQ(nullptr, cloth->GetKitCloth()) << c.message;
    }
    // Toggling a cloth without renderer only changes its list membership and retries.
    Cloth* bare = cases[0].make();
    serializetest::LogCapture log;
    // Disabling logs nothing and enabling tries the set-up again, so the single message expected
    // below comes from the second call.
    bare->SetEnabled(false);
    EXPECT_FALSE(bare->IsInLateUpdateList());
    bare->SetEnabled(true);
    EXPECT_TRUE(bare->IsInLateUpdateList());
    EXPECT_EQ(1, log.Count(kMissingRenderer)) << "once per set-up";
}

TEST_F(ClothFixture, CoefficientsGrowToTheParticlesAndEmptyForAnotherMesh)
{
    Cloth* cloth = MakeCloth(Sheet(3));
    ASSERT_NE(nullptr, cloth->GetKitCloth());
    EXPECT_EQ(9u, cloth->GetParticleCount());
    ASSERT_EQ(9u, cloth->GetCoefficients().size());
    // Shrinks the list from 9 to 4, as if it had been stored for fewer particles. The next set-up
    // must keep entries 0 to 3 at 0.25 and add 4 to 8 as free ones.
    cloth->GetCoefficients().resize(4, ClothConstrainCoefficients());
    for (ClothConstrainCoefficients& c : cloth->GetCoefficients())
        c.maxDistance = 0.25f;
    Rebuild(*cloth);
    ASSERT_EQ(9u, cloth->GetCoefficients().size());
    EXPECT_EQ(0.25f, cloth->GetCoefficients()[3].maxDistance);
    EXPECT_EQ(FLT_MAX, cloth->GetCoefficients()[4].maxDistance);
    EXPECT_EQ(FLT_MAX, cloth->GetCoefficients()[8].collisionSphereDistance);

    SkinnedMeshRenderer* renderer = cloth->GetGameObject().QueryComponent<SkinnedMeshRenderer>();
    // The check returns true when it found a change and made the cloth again, so false means that
    // the cloth fits the mesh.
    EXPECT_FALSE(cloth->CheckMeshChanged(*renderer));
    // Another mesh: the renderer re-skins at once and the cloth is made for it.
    Mesh* other = Sheet(4);
    renderer->SetMesh(other->GetInstanceID());
    EXPECT_EQ(16u, cloth->GetParticleCount());
    ASSERT_EQ(16u, cloth->GetCoefficients().size());
    for (const ClothConstrainCoefficients& c : cloth->GetCoefficients())
        EXPECT_EQ(FLT_MAX, c.maxDistance) << "emptied, then free";
    EXPECT_FALSE(cloth->CheckMeshChanged(*renderer));
    // The same mesh with another vertex count: found at the next check.
    cloth->GetCoefficients()[0].maxDistance = 0.25f;
    // Refilling the mesh in place bypasses the renderer's SetMesh, so the change from 16 to 25
    // vertices stays unnoticed until the check is called.
    FillSheet(*other, 5);
    EXPECT_TRUE(cloth->CheckMeshChanged(*renderer));
    EXPECT_EQ(25u, cloth->GetParticleCount());
    ASSERT_EQ(25u, cloth->GetCoefficients().size());
    EXPECT_EQ(FLT_MAX, cloth->GetCoefficients()[0].maxDistance);
    EXPECT_FALSE(cloth->CheckMeshChanged(*renderer));
}

TEST_F(ClothFixture, SettingsAreClampedAndReachTheKitCloth)
{
    Cloth* cloth = MakeCloth(Sheet(3));
    physicskit::Cloth* kit = cloth->GetKitCloth();
    ASSERT_NE(nullptr, kit);
    // Pairs one setter with two ways of reading the value back, from the component and from the
    // kit. The lambdas capture nothing, which is what lets them convert to plain function
    // pointers.
    struct Case
    {
        const char* name;
        void (*set)(Cloth&);
        float (*stored)(const Cloth&);
        float (*passed)(const physicskit::Cloth&);
        float expected;
    };
    // Each input lies outside its range and must come back as the nearest bound, the same on both
    // sides. Solver frequency is the one whose lower bound is 1 and not 0.
    const Case cases[] = {
        {"friction 1.5", [](Cloth& c) { c.SetFriction(1.5f); }, [](const Cloth& c) { return c.GetFriction(); },
         [](const physicskit::Cloth& k) { return k.getFrictionCoefficient(); }, 1.0f},
        {"solver frequency 0", [](Cloth& c) { c.SetSolverFrequency(0.0f); }, [](const Cloth& c) { return c.GetSolverFrequency(); },
         [](const physicskit::Cloth& k) { return k.getSolverFrequency(); }, 1.0f},
        {"sleep threshold -1", [](Cloth& c) { c.SetSleepThreshold(-1.0f); }, [](const Cloth& c) { return c.GetSleepThreshold(); },
         [](const physicskit::Cloth& k) { return k.getSleepLinearVelocity(); }, 0.0f},
        {"bending 2", [](Cloth& c) { c.SetBendingStiffness(2.0f); }, [](const Cloth& c) { return c.GetBendingStiffness(); },
         [](const physicskit::Cloth& k) { return k.getStretchConfig(physicskit::kClothPhaseBending).stiffness; }, 1.0f},
        {"stretching -1", [](Cloth& c) { c.SetStretchingStiffness(-1.0f); }, [](const Cloth& c) { return c.GetStretchingStiffness(); },
         [](const physicskit::Cloth& k) { return k.getStretchConfig(physicskit::kClothPhaseHorizontal).stiffness; }, 0.0f},
        {"damping 3", [](Cloth& c) { c.SetDamping(3.0f); }, [](const Cloth& c) { return c.GetDamping(); },
         [](const physicskit::Cloth& k) { return k.getDampingCoefficient().y; }, 1.0f},
        {"collision mass scale -2", [](Cloth& c) { c.SetCollisionMassScale(-2.0f); },
         [](const Cloth& c) { return c.GetCollisionMassScale(); },
         [](const physicskit::Cloth& k) { return k.getCollisionMassScale(); }, 0.0f},
    };
    // There is no rebuild between setting and reading, so the setters must pass the value to the
    // live kit cloth, and the pointer fetched above must stay valid.
    for (const Case& c : cases)
    {
        c.set(*cloth);
        EXPECT_EQ(c.expected, c.stored(*cloth)) << c.name;
        EXPECT_EQ(c.expected, c.passed(*kit)) << c.name;
    }
}

TEST_F(ClothFixture, DisablingTakesTheClothOutOfItsSceneAndEnablingFadesItBackIn)
{
    Cloth* cloth = MakeCloth(Sheet(3));
    // Five steps of 0.02 complete the fade of a tenth of a second; eight leave a margin, so the
    // weight starts at exactly 1.
    Frame(8);
    ASSERT_EQ(1.0f, cloth->GetFadeWeight());
    physicskit::Cloth* kit = cloth->GetKitCloth();
    cloth->SetEnabled(false);
    EXPECT_EQ(nullptr, kit->getScene());
    EXPECT_TRUE(kit->isSleeping()) << "suspended";
    EXPECT_FALSE(cloth->IsInLateUpdateList());
    cloth->SetEnabled(true);
    EXPECT_EQ(kit, cloth->GetKitCloth()) << "the same kit cloth, back in the scene";
    EXPECT_NE(nullptr, kit->getScene());
    EXPECT_FALSE(kit->isSleeping());
    // The kit cloth is kept but the fade starts over, so a cloth that is switched on again blends
    // in from the skinned pose. One step then gives 0.02 / 0.1 = 0.2.
    EXPECT_EQ(0.0f, cloth->GetFadeWeight());
    Frame();
    EXPECT_NEAR(0.2f, cloth->GetFadeWeight(), 1e-6f);
}

TEST_F(ClothFixture, TethersPullOnlyWithFixedParticles)
{
    Cloth* cloth = MakeCloth(Sheet(3));
    ASSERT_TRUE(cloth->GetUseTethers());
    EXPECT_FALSE(cloth->HasFixedParticles());
    // Tethers are switched on, yet the kit gets stiffness 0, because with no fixed particle there
    // is nothing to be tethered to.
    EXPECT_EQ(0.0f, cloth->GetKitCloth()->getTetherConfig().stiffness);
    PinTopRow(*cloth, 3);
    ASSERT_TRUE(cloth->HasFixedParticles());
    // The kit cloth is fetched anew because PinTopRow has set the cloth up again. The setter below
    // needs no new set-up.
    EXPECT_EQ(1.0f, cloth->GetKitCloth()->getTetherConfig().stiffness);
    cloth->SetUseTethers(false);
    EXPECT_EQ(0.0f, cloth->GetKitCloth()->getTetherConfig().stiffness);
}

TEST_F(ClothFixture, SphereAndCapsuleCollidersBecomeKitSpheresAndCapsules)
{
    GameObject* a = Make("a", {"SphereCollider"}, nullptr, Vector3f(0, -2, 0));
    GameObject* b = Make("b", {"SphereCollider"}, nullptr, Vector3f(1, -2, 0));
    GameObject* c = Make("c", {"CapsuleCollider"}, nullptr, Vector3f(0, -4, 0));
    SphereCollider* sa = Get<SphereCollider>(a);
    SphereCollider* sb = Get<SphereCollider>(b);
    CapsuleCollider* cc = Get<CapsuleCollider>(c);
    cc->SetRadius(0.25f);
    cc->SetHeight(2.0f);
    // Direction 0 lays the capsule along X, so its two end spheres differ in x and share the
    // height of -4.
    cc->SetDirection(0);
    struct Case
    {
        const char* name;
        std::vector<std::pair<SphereCollider*, SphereCollider*>> pairs;
        bool withCapsule;
        uint32_t spheres;
        uint32_t capsules;
    };
    // A sphere collider counts once however often it is named, and a pair of two different ones
    // adds a capsule between them. A capsule collider adds two spheres and a capsule of its own,
    // so the last case has 2 + 2 spheres and 1 + 1 capsules.
    const Case cases[] = {
        {"one collider named twice", {{sa, sa}}, false, 1, 0},
        {"two colliders", {{sa, sb}}, false, 2, 1},
        {"a pair and a sphere seen again", {{sa, sb}, {sb, nullptr}}, false, 2, 1},
        {"a capsule collider", {}, true, 2, 1},
        {"both", {{sa, sb}}, true, 4, 2},
    };
    Cloth* cloth = MakeCloth(Sheet(3), Vector3f(0, 0, 0));
    for (const Case& k : cases)
    {
        // One cloth serves all cases, so both lists are emptied first, or colliders would pile up
        // from case to case.
        cloth->GetSphereColliders().clear();
        for (const auto& pair : k.pairs)
            cloth->GetSphereColliders().push_back(Cloth::SphereColliderPair{PPtr<SphereCollider>(pair.first),
                                                                             PPtr<SphereCollider>(pair.second)});
        cloth->GetCapsuleColliders().clear();
        if (k.withCapsule)
            cloth->GetCapsuleColliders().push_back(PPtr<CapsuleCollider>(cc));
        Rebuild(*cloth);
        ASSERT_NE(nullptr, cloth->GetKitCloth());
        EXPECT_EQ(k.spheres, cloth->GetKitCloth()->getNbCollisionSpheres()) << k.name;
        EXPECT_EQ(k.capsules, cloth->GetKitCloth()->getNbCollisionCapsules()) << k.name;
    }
    // The capsule's two spheres lie half its cylinder either way along its axis (X here).
    const physicskit::ClothSphere* spheres = cloth->GetKitCloth()->getCollisionSpheres();
    EXPECT_EQ(Vector3f(0, -2, 0), spheres[0].pos);
    EXPECT_EQ(Vector3f(1, -2, 0), spheres[1].pos);
    EXPECT_NEAR(0.5f, spheres[0].radius, 1e-6f);
    // Height 2 and radius 0.25: a cylinder of 1.5.
    EXPECT_NEAR(0.75f, spheres[2].pos.x, 1e-5f);
    EXPECT_NEAR(-0.75f, spheres[3].pos.x, 1e-5f);
    EXPECT_NEAR(-4.0f, spheres[3].pos.y, 1e-5f);
    EXPECT_NEAR(0.25f, spheres[3].radius, 1e-6f);
}

// [SECTION] Late update
TEST_F(ClothFixture, RandomAccelerationTakesThreeDrawsAFrameAndSpreadsEvenly)
{
    Cloth* cloth = MakeCloth(Sheet(3));
    // The constant part acts along z and the random part along x, so each can be read from its own
    // component.
    cloth->SetExternalAcceleration(Vector3f(0, 0, 2));
    cloth->SetRandomAcceleration(Vector3f(1, 0, 0));
    GetClothRandom().Seed(1);
    // A second generator with the same start retraces the component's draws. The shared one is
    // seeded after the cloth is made, so that both are level when the first late update runs.
    ClothRandom draws;
    for (int frame = 0; frame < 3; ++frame)
    {
        cloth->LateUpdate();
        const float u = draws.NextUnit();
        // The y and z draws are taken although their random acceleration is 0. Leaving these two
        // out would put this generator out of step from the second frame on.
        draws.NextUnit();
        draws.NextUnit();
        const Vector3f a = cloth->GetKitCloth()->getExternalAcceleration();
        // A draw u maps to 1 - 2u: 0 gives 1, 0.25 gives 0.5 and 1 gives -1.
        EXPECT_FLOAT_EQ(1.0f * (1.0f - u) - 1.0f * u, a.x) << frame;
        EXPECT_EQ(0.0f, a.y);
        EXPECT_EQ(2.0f, a.z);
    }
    const int kFrames = 20000, kBins = 10;
    int bins[kBins] = {};
    double sum = 0.0;
    for (int frame = 0; frame < kFrames; ++frame)
    {
        cloth->LateUpdate();
        const float x = cloth->GetKitCloth()->getExternalAcceleration().x;
        // These asserts also guard the bin index below, which would be negative for x under -1.
        ASSERT_GE(x, -1.0f);
        ASSERT_LE(x, 1.0f);
        sum += x;
        // An x of exactly 1 would land in bin 10, so it is moved into the last bin, 9.
        ++bins[std::min(kBins - 1, (int)((x + 1.0f) * 0.5f * kBins))];
    }
    EXPECT_NEAR(0.0, sum / kFrames, 0.02);
    // 20000 frames in 10 bins make 2000 each, with 200 allowed either way.
    for (int bin : bins)
        EXPECT_NEAR(kFrames / kBins, bin, kFrames / kBins / 10) << "evenly spread";
}

TEST_F(ClothFixture, WorldVelocityDragOnlyWithAFixedParticle)
{
    for (bool pinned : {false, true})
    {
        Cloth* cloth = MakeCloth(Sheet(3));
        if (pinned)
            PinTopRow(*cloth, 3);
        // This first late update settles the starting position, so the move below is the only
        // motion the second one sees.
        cloth->LateUpdate();
        // 0.1 in a step of 0.02: 5 per second, so a drag of 5 × 5 × 0.5 against it.
        T(cloth->GetGameObjectPtr()).SetPosition(Vector3f(0.1f, 0, 0));
        cloth->LateUpdate();
        // A sheet without a fixed particle gets no drag, although it is moved in the same way.
        const float expected = pinned ? -12.5f : 0.0f;
        EXPECT_NEAR(expected, cloth->GetKitCloth()->getExternalAcceleration().x, 1e-3f) << pinned;
    }
}

// [SECTION] Serialized form
TEST_F(ClothFixture, TheSerializedFormRoundTrips)
{
    GameObject* a = Make("a", {"SphereCollider"});
    GameObject* c = Make("c", {"CapsuleCollider"});
    managertest::ScopedObject<Cloth> written;
    // The values lie within the setters' limits and are exact in binary, so the reads below can
    // compare for equality without a tolerance.
    written->SetStretchingStiffness(0.5f);
    written->SetBendingStiffness(0.25f);
    written->SetUseGravity(false);
    written->SetDamping(0.125f);
    written->SetExternalAcceleration(Vector3f(1, 2, 3));
    written->SetRandomAcceleration(Vector3f(4, 5, 6));
    written->SetWorldVelocityScale(0.75f);
    written->SetWorldAccelerationScale(0.375f);
    written->SetFriction(0.0625f);
    written->SetSolverFrequency(240.0f);
    written->SetSleepThreshold(0.5f);
    written->GetCoefficients().push_back(ClothConstrainCoefficients{0.0f, 0.5f});
    written->GetCoefficients().push_back(ClothConstrainCoefficients{});
    written->GetCapsuleColliders().push_back(PPtr<CapsuleCollider>(Get<CapsuleCollider>(c)));
    written->GetSphereColliders().push_back(
        Cloth::SphereColliderPair{PPtr<SphereCollider>(Get<SphereCollider>(a)), PPtr<SphereCollider>()});
    const std::vector<uint8_t> bytes = serializetest::WriteObject(*written);

    managertest::ScopedObject<Cloth> read;
    ASSERT_TRUE(serializetest::ReadObject(*read, bytes));
    EXPECT_EQ(0.5f, read->GetStretchingStiffness());
    EXPECT_EQ(0.25f, read->GetBendingStiffness());
    EXPECT_FALSE(read->GetUseGravity());
    EXPECT_EQ(0.125f, read->GetDamping());
    EXPECT_EQ(Vector3f(1, 2, 3), read->GetExternalAcceleration());
    EXPECT_EQ(Vector3f(4, 5, 6), read->GetRandomAcceleration());
    EXPECT_EQ(0.0625f, read->GetFriction());
    EXPECT_EQ(240.0f, read->GetSolverFrequency());
    EXPECT_EQ(0.5f, read->GetSleepThreshold());
    ASSERT_EQ(2u, read->GetCoefficients().size());
    EXPECT_EQ(0.0f, read->GetCoefficients()[0].maxDistance);
    EXPECT_EQ(0.5f, read->GetCoefficients()[0].collisionSphereDistance);
    EXPECT_EQ(FLT_MAX, read->GetCoefficients()[1].maxDistance);
    ASSERT_EQ(1u, read->GetCapsuleColliders().size());
    EXPECT_EQ(Get<CapsuleCollider>(c), read->GetCapsuleColliders()[0].Get());
    ASSERT_EQ(1u, read->GetSphereColliders().size());
    EXPECT_EQ(Get<SphereCollider>(a), read->GetSphereColliders()[0].first.Get());
    EXPECT_EQ(nullptr, read->GetSphereColliders()[0].second.Get());
    // Writing the copy again must give the same bytes. This also covers fields with no check of
    // their own above, such as the two world scales.
    EXPECT_EQ(bytes, serializetest::WriteObject(*read));

    const std::string tree = managertest::DumpTreeOf(*read);
    EXPECT_NE(std::string::npos, tree.find("float m_SolverFrequency size=4 flags=0x800000")) << tree;
    EXPECT_NE(std::string::npos, tree.find("ClothConstrainCoefficients data")) << tree;
    EXPECT_NE(std::string::npos, tree.find("pair data")) << tree;
    // The fields' order is part of the stored layout, so it is compared by position in the dumped
    // tree.
    EXPECT_LT(tree.find("m_StretchingStiffness"), tree.find("m_BendingStiffness"));
    EXPECT_LT(tree.find("m_CapsuleColliders"), tree.find("m_SphereColliders"));
}

// [SECTION] The cloth frame
TEST_F(ClothFixture, WithoutClothThereIsNoSceneAndTheFrameTimeIsStillSmoothed)
{
    Frame();
    EXPECT_FALSE(HasClothScene());
    // The first frame takes its step of 0.02 as it is, with no earlier value to blend with.
    EXPECT_FLOAT_EQ(0.02f, GetClothSmoothedFrameTime());
    m_Time->ResetClocks(false);  // a step of 0
    ASSERT_EQ(0.0f, m_Time->GetDeltaTime());
    Frame();
    // The old value keeps a weight of 0.3 and the new step of 0 adds nothing: 0.3 × 0.02 = 0.006.
    EXPECT_FLOAT_EQ(0.3f * 0.02f, GetClothSmoothedFrameTime());
    // No rendering this frame: nothing happens.
    SetFrameRenderingEnabled(false);
    // The step is 0.02 again, so the smoothed time would rise from 0.006 if this frame were
    // processed.
    m_Time->ResetClocks(true);
    Frame();
    EXPECT_FLOAT_EQ(0.3f * 0.02f, GetClothSmoothedFrameTime());
    EXPECT_FALSE(HasClothScene());
}

TEST_F(ClothFixture, TheJobReleasesTheSceneOnceTheLastClothIsGone)
{
    Cloth* cloth = MakeCloth(Sheet(3));
    // The scene comes with the cloth's set-up, before any cloth frame has run.
    ASSERT_TRUE(HasClothScene());
    Frame();
    EXPECT_TRUE(HasClothScene());
    DestroyObjectImmediate(cloth->GetGameObjectPtr());
    // Destroying the last cloth leaves the scene standing; it goes during the next cloth frame, so
    // code in between can still find it.
    EXPECT_TRUE(HasClothScene());
    Frame();
    EXPECT_FALSE(HasClothScene());
    // A new cloth makes a new one.
    Cloth* again = MakeCloth(Sheet(3));
    EXPECT_TRUE(HasClothScene());
    EXPECT_NE(nullptr, again->GetKitCloth()->getScene());
}

TEST_F(ClothFixture, AStepOfZeroWritesBackWithoutAdvancing)
{
    Cloth* cloth = MakeCloth(Sheet(4));
    PinTopRow(*cloth, 4);
    Frame(8);  // past the fade
    const std::vector<Vector3f> before = Particles(*cloth);
    // The last particle is the corner farthest from the pinned row, so it shows the swing most
    // clearly.
    EXPECT_LT(before.back().y, -0.01f) << "it swung down while time ran";
    m_Time->ResetClocks(false);
    // The written-back vertices are overwritten by a fresh skin before the write-back.
    Frame();
    EXPECT_EQ(before, Particles(*cloth));
    // Exact equality holds because the fade is over: during the fade the written vertices would be
    // a blend with the skinned pose.
    EXPECT_EQ(before, Written(*cloth));
}

TEST_F(ClothFixture, ANewClothStartsOnTheSkinnedPoseAndFadesInOverATenthOfASecond)
{
    Mesh* mesh = Sheet(3);
    Cloth* cloth = MakeCloth(mesh);
    // The renderer has no bones here, so the skinned pose is the mesh's own positions.
    std::vector<Vector3f> skinned(9);
    mesh->GetPositions(skinned.data());
    EXPECT_EQ(0.0f, cloth->GetFadeWeight());
    // Each step of 0.02 adds a fifth of the 0.1 seconds; the sixth entry shows that the weight
    // stays at 1.
    const float expectedWeights[] = {0.2f, 0.4f, 0.6f, 0.8f, 1.0f, 1.0f};
    for (int frame = 0; frame < 6; ++frame)
    {
        Frame();
        const float w = cloth->GetFadeWeight();
        EXPECT_NEAR(expectedWeights[frame], w, 1e-5f) << frame;
        const std::vector<Vector3f> particles = Particles(*cloth);
        const std::vector<Vector3f> written = Written(*cloth);
        ASSERT_EQ(9u, written.size());
        for (size_t v = 0; v < 9; ++v)
        {
            // In the first frame a vertex is 0.2 of its particle and 0.8 of the skinned position,
            // so the cloth eases in without a jump.
            const Vector3f blended = particles[v] * w + skinned[v] * (1.0f - w);
            EXPECT_NEAR(blended.y, written[v].y, 1e-5f) << frame << " " << v;
        }
        // Free particles: constraints only while the fade blends.
        EXPECT_EQ(w != 1.0f ? 9u : 0u, cloth->GetKitCloth()->getNbMotionConstraints()) << frame;
        // The default coefficients have a collision sphere distance of FLT_MAX, which asks for no
        // separation sphere.
        EXPECT_EQ(0u, cloth->GetKitCloth()->getNbSeparationConstraints()) << frame;
    }
    EXPECT_LT(Written(*cloth)[8].y, skinned[8].y) << "it falls once faded in";
}

TEST_F(ClothFixture, AWeldedParticleTakesTheLaterVertexsSeparationSphere)
{
    // A quad whose corner 0 is repeated as vertex 4 with another normal.
    Mesh* mesh = NewMesh();
    m_Meshes.push_back(mesh);
    const Vector3f points[5] = {{0, 0, 0}, {1, 0, 0}, {0, -1, 0}, {1, -1, 0}, {0, 0, 0}};
    const Vector3f normals[5] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 1, 0}};
    // No triangle uses vertex 4; it joins the cloth purely by sharing vertex 0's position, which
    // makes 4 particles from 5 vertices.
    const int32_t triangles[6] = {0, 2, 1, 1, 2, 3};
    mesh->SetVertices(points, 5);
    mesh->SetNormals(normals, 5);
    mesh->SetTriangles(triangles, 6, 0, true);
    Cloth* cloth = MakeCloth(mesh);
    ASSERT_EQ(4u, cloth->GetParticleCount());
    ASSERT_EQ(5u, cloth->GetMeshVertexCount());
    const uint16_t p = cloth->GetVertexToParticle()[4];
    ASSERT_EQ(cloth->GetVertexToParticle()[0], p);
    // The entry is written to the shared particle, with a maximum distance of 0.25 and a collision
    // sphere distance of 0.1. No rebuild follows, since the next frame reads it.
    cloth->GetCoefficients()[p] = ClothConstrainCoefficients{0.25f, 0.1f};
    Frame();
    // The kit fills in one sphere per particle, so the buffer must have room for all 4.
    std::vector<physicskit::ClothSphere> spheres(4);
    ASSERT_TRUE(cloth->GetKitCloth()->getSeparationConstraints(spheres.data()));
    // m = min(half diagonal of the bounds, 2 × 0.25) = 0.5; g = 0.1 + 0.5, along vertex 4's normal.
    EXPECT_NEAR(0.0f, spheres[p].pos.z, 1e-6f);
    EXPECT_NEAR(-0.6f, spheres[p].pos.y, 1e-6f);
    EXPECT_NEAR(0.5f, spheres[p].radius, 1e-6f);
}

TEST_F(ClothFixture, TheRenderersBoundsHoldEveryParticle)
{
    // The object stands away from the origin so that world and local bounds differ and a mix-up of
    // the two would show.
    Cloth* cloth = MakeCloth(Sheet(5), Vector3f(2, 1, -3));
    PinTopRow(*cloth, 5);
    // Twenty frames carry the sheet well out of its flat start, so bounds still taken from the
    // mesh would miss particles.
    Frame(20);
    SkinnedMeshRenderer* renderer = cloth->GetGameObject().QueryComponent<SkinnedMeshRenderer>();
    const AABB world = cloth->GetBounds();
    const AABB local = renderer->GetLocalAABB();
    for (const Vector3f& p : Particles(*cloth))
    {
        // The object has no rotation or scale, so adding its position turns a particle's local
        // position into a world one.
        const Vector3f w = p + Vector3f(2, 1, -3);
        for (int axis = 0; axis < 3; ++axis)
        {
            EXPECT_GE(w[axis], world.GetMin()[axis] - 1e-5f);
            EXPECT_LE(w[axis], world.GetMax()[axis] + 1e-5f);
            EXPECT_GE(p[axis], local.GetMin()[axis] - 1e-5f);
            EXPECT_LE(p[axis], local.GetMax()[axis] + 1e-5f);
        }
    }
}

// [SECTION] Physics
TEST_F(ClothFixture, APinnedSheetHangsAtRestAboveASphereTheSameInEveryRun)
{
    // Runs the whole scene from creation to destruction and returns the final vertices, so that
    // two runs can be compared.
    auto run = [this]() {
        GameObject* ball = Make("ball", {"SphereCollider"}, nullptr, Vector3f(0.5f, -0.6f, 0.1f));
        Get<SphereCollider>(ball)->SetRadius(0.25f);
        Mesh* mesh = Sheet(10);
        Cloth* cloth = MakeCloth(mesh);
        cloth->GetSphereColliders().push_back(
            Cloth::SphereColliderPair{PPtr<SphereCollider>(Get<SphereCollider>(ball)), PPtr<SphereCollider>()});
        cloth->SetDamping(0.1f);
        // Besides pinning, this sets the cloth up again, which is how the sphere added to the list
        // above reaches the kit.
        PinTopRow(*cloth, 10);
        // 400 steps of 0.02 are 8 seconds, enough for the damped swing to die down.
        Frame(400);
        std::vector<Vector3f> skinned(100);
        mesh->GetPositions(skinned.data());
        const std::vector<Vector3f> written = Written(*cloth);
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(skinned[(size_t)x], written[(size_t)x]) << "pinned " << x;
        for (const Vector3f& p : written)
            EXPECT_GE(Length(p - Vector3f(0.5f, -0.6f, 0.1f)), 0.25f * 0.999f);
        EXPECT_LT(written.back().y, -0.9f);
        Frame(50);
        const std::vector<Vector3f> later = Written(*cloth);
        // In a further second, 50 steps, no vertex may end more than a thousandth of a unit from
        // where it was.
        for (size_t i = 0; i < later.size(); ++i)
            EXPECT_LT(Length(later[i] - written[i]), 1e-3f) << "at rest, " << i;
        DestroyObjectImmediate(cloth->GetGameObjectPtr());
        DestroyObjectImmediate(ball);
        // With its last cloth destroyed, the scene is released by this frame, so the next run
        // begins with a new one.
        Frame();
        return later;
    };
    const std::vector<Vector3f> first = run();
    // The late updates draw from one shared generator, so it goes back to its seed before the
    // second run.
    GetClothRandom().Seed(1);
    const std::vector<Vector3f> second = run();
    // Compared without a tolerance: the same start must lead to the very same positions, also when
    // the work is spread over jobs.
    EXPECT_EQ(first, second);
}
}  // namespace clothtests
