// The kit's cloth: the fabric cooker, the solver's fixed points (fixed particles, hard
// motion spheres, collisions, separation, tethers, a step of 0), sleeping, bounds and the
// cloth scene's task.

#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Platform/PhysicsKit/PhysicsKitCloth.h"
#include "Platform/PhysicsKit/Tests/KitTestSupport.h"

namespace kitcloth_tests
{
using namespace physicskit;

namespace
{
// Handed to simulate as the continuation of a step. The test owns it on the stack and reads done
// to learn whether the dispatcher got as far as running it.
struct Completion final : LightCpuTask
{
    void run() override { done = true; }
    const char* getName() const override { return "cloth completion"; }
    void release() override { LightCpuTask::release(); }
    bool done = false;
};

// An n × n horizontal sheet, one unit wide, its first row along z = 0 and the others
// towards -z: pinned on its first row it swings down and hangs.
struct Sheet
{
    // Particle (x, y) has index y * n + x, which the tests rely on when they take the first n
    // entries as the top row. n must be at least 2, as the spacing divides by n - 1; n = 3 gives a
    // spacing of 0.5.
    explicit Sheet(int n) : n(n)
    {
        const float spacing = 1.0f / (float)(n - 1);
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
                points.push_back(Vector3f(x * spacing, 0.0f, -y * spacing));
        invMasses.assign(points.size(), 1.0f);
        for (int y = 0; y + 1 < n; ++y)
            for (int x = 0; x + 1 < n; ++x)
            {
                // The cell's corners are a and b on one row, c and d on the next, and the cell is
                // split along b-c. With n = 3, cell (1, 1) has a = 4, b = 5, c = 7, d = 8 and adds
                // the triangles 4 7 5 and 5 7 8. Since the cells are split the same way, their
                // diagonals line up across the sheet.
                const uint16_t a = (uint16_t)(y * n + x), b = (uint16_t)(a + 1), c = (uint16_t)(a + n), d = (uint16_t)(c + 1);
                triangles.insert(triangles.end(), {a, c, b, b, c, d});
            }
    }
    // An inverse mass of 0 stands for an infinite mass, which makes the particle fixed. Call it
    // before Desc() or Particles() are used, since the cooker and the cloth both take the masses
    // from there.
    void PinTopRow()
    {
        for (int x = 0; x < n; ++x)
            invMasses[(size_t)x] = 0.0f;
    }
    // The descriptor points into this sheet's vectors and copies nothing, so the sheet must
    // outlive it and its vectors must not grow while it is in use.
    ClothMeshDesc Desc() const
    {
        ClothMeshDesc desc;
        desc.points = {(uint32_t)points.size(), sizeof(Vector3f), points.data()};
        desc.invMasses = {(uint32_t)invMasses.size(), sizeof(float), invMasses.data()};
        // The stride of 6 bytes is three 16-bit indices, which is why the flag for 16-bit indices
        // is set below.
        desc.triangles = {(uint32_t)(triangles.size() / 3), 6, triangles.data()};
        desc.flags = kMesh16BitIndices;
        return desc;
    }
    std::vector<ClothParticle> Particles() const
    {
        std::vector<ClothParticle> particles;
        for (size_t i = 0; i < points.size(); ++i)
            particles.push_back(ClothParticle{points[i], invMasses[i]});
        return particles;
    }
    int n;
    std::vector<Vector3f> points;
    std::vector<float> invMasses;
    std::vector<uint16_t> triangles;
};

float Distance(const Vector3f& a, const Vector3f& b) { return sqrtf(SqrMagnitude(a - b)); }

class KitClothTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(world.Create());
        // CreateCloth returns null until cloth is registered with the live physics object, so this
        // comes before any Make.
        RegisterCloth(*world.physics);
        scene = CreateClothScene(&world.dispatcher);
        scene->setGravity(Vector3f(0, -9.81f, 0));
    }
    void TearDown() override
    {
        // Cloths go before the fabrics they were created from, then the scene, then the world. The
        // world's count must come back as 0, so a test that forgets to hand over a cloth or fabric
        // fails here.
        for (Cloth* cloth : cloths)
            cloth->release();
        for (ClothFabric* fabric : fabrics)
            fabric->release();
        scene->release();
        EXPECT_EQ(0, world.Release());
    }
    // Cooks a fabric, creates a cloth from it and adds it to the scene; null if cooking or
    // creation fails, so callers assert on the result. The cooking gravity is at right angles to
    // the flat sheet.
    Cloth* Make(const Sheet& sheet, const Pose& pose = Pose::Identity())
    {
        ClothFabric* fabric = CookClothFabric(sheet.Desc(), Vector3f(0, -1, 0), true);
        if (fabric == nullptr)
            return nullptr;
        // Recorded before the cloth is created, so that TearDown releases the fabric even when
        // CreateCloth fails.
        fabrics.push_back(fabric);
        // The vector returned by Particles() is a temporary that lives until the end of this
        // statement, long enough for the call.
        Cloth* cloth = CreateCloth(pose, *fabric, sheet.Particles().data(), 0);
        if (cloth == nullptr)
            return nullptr;
        cloths.push_back(cloth);
        scene->addActor(*cloth);
        return cloth;
    }
    // Pairs each simulate with a fetch that waits for it. A failed assertion here leaves Step but
    // not the test that called it.
    void Step(float dt, int frames = 1)
    {
        for (int i = 0; i < frames; ++i)
        {
            ASSERT_TRUE(scene->simulate(dt, nullptr));
            ASSERT_TRUE(scene->fetchResults(true));
        }
    }
    // Returns a copy made between lock and unlock, so that a test can keep one state and compare
    // it with a later one.
    std::vector<ClothParticle> Read(Cloth& cloth)
    {
        const ClothParticle* p = cloth.lockParticleData();
        std::vector<ClothParticle> copy(p, p + cloth.getNbParticles());
        cloth.unlockParticleData();
        return copy;
    }

    kittest::KitWorld world;
    ClothScene* scene = nullptr;
    // Make adds to both lists and TearDown releases what is in them; removing a cloth from the
    // scene does not take it off the list.
    std::vector<Cloth*> cloths;
    std::vector<ClothFabric*> fabrics;
};
}  // namespace

TEST_F(KitClothTest, FabricPhasesAndTethersFromTheSheet)
{
    Sheet sheet(3);
    sheet.PinTopRow();
    // Gravity along the rows' direction makes the edges between rows vertical.
    ClothFabric* fabric = CookClothFabric(sheet.Desc(), Vector3f(0, 0, -1), true);
    ASSERT_NE(nullptr, fabric);
    fabrics.push_back(fabric);
    EXPECT_EQ(9u, fabric->getNbParticles());
    // 3×3 grid: 6 vertical edges, 6 horizontal and 4 diagonals; the top row's two
    // horizontal edges join fixed particles only and are dropped.
    EXPECT_EQ(6u, fabric->getNbConstraints(kClothPhaseVertical));
    EXPECT_EQ(6u + 4u - 2u, fabric->getNbConstraints(kClothPhaseHorizontal));  // diagonals are not vertical
    EXPECT_GT(fabric->getNbConstraints(kClothPhaseShearing), 0u);
    // Straight lines of three: two free rows, three columns, one diagonal.
    EXPECT_EQ(6u, fabric->getNbConstraints(kClothPhaseBending));
    EXPECT_EQ(6u, fabric->getNbTethers());                        // every free particle
    // The vertical pairs join particles a row apart, half the sheet's width long.
    uint32_t pairs[12];
    float rest[6];
    // Pairs are written flat, two indices per constraint, so six constraints fill the twelve
    // entries. The return value is the number written.
    ASSERT_EQ(6u, fabric->getConstraints(kClothPhaseVertical, pairs, rest, 6));
    for (uint32_t i = 0; i < 6; ++i)
    {
        // The difference is unsigned, so this also checks the order within the pair: 3 then 0
        // would wrap to a huge number instead of giving 3.
        EXPECT_EQ(3u, pairs[i * 2 + 1] - pairs[i * 2]);
        EXPECT_FLOAT_EQ(0.5f, rest[i]);
    }
    EXPECT_EQ(2u, fabric->getConstraints(kClothPhaseVertical, pairs, rest, 2)) << "at most the capacity";
}

TEST_F(KitClothTest, BadMeshesCookNoFabric)
{
    Sheet sheet(2);
    struct Case
    {
        const char* name;
        // Gets the descriptor and the vector its triangle pointer refers to, so a case can damage
        // either one.
        void (*spoil)(ClothMeshDesc&, std::vector<uint16_t>&);
    };
    // A sheet of 2 has four points, so index 4 is the first one out of range. The quad's stride of
    // 8 bytes is four 16-bit indices, taken from the six that are there.
    const Case cases[] = {
        {"index past the points", [](ClothMeshDesc&, std::vector<uint16_t>& t) { t[1] = 4; }},
        {"no triangles", [](ClothMeshDesc& d, std::vector<uint16_t>&) { d.triangles.count = 0; }},
        {"a quad", [](ClothMeshDesc& d, std::vector<uint16_t>& t) { d.quads = {1, 8, t.data()}; }},
        {"no points", [](ClothMeshDesc& d, std::vector<uint16_t>&) { d.points.count = 0; }},
    };
    for (const Case& c : cases)
    {
        // Each case damages its own copy. Overwriting an index after Desc() still reaches the
        // cooker, because the vector is not reallocated.
        Sheet spoilt = sheet;
        ClothMeshDesc desc = spoilt.Desc();
        c.spoil(desc, spoilt.triangles);
        EXPECT_EQ(nullptr, CookClothFabric(desc, Vector3f(0, -1, 0), true)) << c.name;
    }
    // One message per refused mesh, and none from the set-up before them.
    EXPECT_EQ(4u, world.errors.messages.size());
}

TEST_F(KitClothTest, PinnedSheetHangsToRestDeterministically)
{
    // Both runs share one scene, and the first cloth stays in it during the second run. Equal
    // results therefore also show that the first does not disturb the second.
    auto run = [this](std::vector<ClothParticle>& out) {
        Sheet sheet(10);
        sheet.PinTopRow();
        Cloth* cloth = Make(sheet);
        ASSERT_NE(nullptr, cloth);
        cloth->setSolverFrequency(120.0f);
        cloth->setDampingCoefficient(Vector3f(0.1f, 0.1f, 0.1f));
        // The centre is 0.1 in front of the plane z = 0 and the radius is 0.25, so the sheet
        // cannot hang straight down through it. The pinned row, 0.6 higher, is clear of the ball.
        const ClothSphere ball{Vector3f(0.5f, -0.6f, 0.1f), 0.25f};  // in the way of the hanging sheet
        cloth->setCollisionSpheres(&ball, 1);
        Step(1.0f / 60.0f, 600);
        out = Read(*cloth);
        for (int x = 0; x < 10; ++x)
        {
            // Compared exactly, without a tolerance: a fixed particle must not drift even by
            // rounding.
            EXPECT_EQ(sheet.points[(size_t)x].x, out[(size_t)x].pos.x);
            EXPECT_EQ(sheet.points[(size_t)x].y, out[(size_t)x].pos.y);
            EXPECT_EQ(sheet.points[(size_t)x].z, out[(size_t)x].pos.z);
        }
        for (const ClothParticle& p : out)
            EXPECT_GE(Distance(p.pos, ball.pos), ball.radius * 0.999f);
        // At rest: another second moves nothing by more than a millimetre.
        Step(1.0f / 60.0f, 60);
        const std::vector<ClothParticle> later = Read(*cloth);
        for (size_t i = 0; i < out.size(); ++i)
            EXPECT_LT(Distance(out[i].pos, later[i].pos), 1e-3f) << i;
        // It hangs: the bottom row went below its start.
        EXPECT_LT(out.back().pos.y, -0.9f);
        // Hands back the later state, so the comparison of the two runs covers all 660 frames.
        out = later;
    };
    std::vector<ClothParticle> first, second;
    run(first);
    run(second);
    ASSERT_EQ(first.size(), second.size());
    // Compares bytes rather than values, so even 0 and -0 would count as different.
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(0, memcmp(&first[i], &second[i], sizeof(ClothParticle))) << i;
}

TEST_F(KitClothTest, ConstraintsHoldAfterAStep)
{
    Sheet sheet(4);
    sheet.PinTopRow();
    const size_t count = sheet.points.size();
    struct Case
    {
        const char* name;
        void (*setUp)(Cloth&, const Sheet&);
        // Gets the particle, its index and the undeformed sheet. The cloth has the identity pose,
        // so the sheet's points can be compared with particle positions directly.
        bool (*holds)(const ClothParticle&, size_t, const Sheet&);
    };
    const Case cases[] = {
        {"motion spheres are hard",
         [](Cloth& c, const Sheet& s) {
             std::vector<ClothSphere> spheres;
             for (const Vector3f& p : s.points)
                 spheres.push_back(ClothSphere{p, 0.01f});
             c.setMotionConstraints(spheres.data());
         },
         [](const ClothParticle& p, size_t i, const Sheet& s) { return Distance(p.pos, s.points[i]) <= 0.01f * 1.0001f; }},
        {"separation spheres keep particles out",
         [](Cloth& c, const Sheet& s) {
             // The centres lie 0.05 below the start and the radius is 0.1, so free particles begin
             // 0.05 inside and have to be moved out.
             std::vector<ClothSphere> spheres;
             for (const Vector3f& p : s.points)
                 spheres.push_back(ClothSphere{p - Vector3f(0, 0.05f, 0), 0.1f});
             c.setSeparationConstraints(spheres.data());
         },
         [](const ClothParticle& p, size_t i, const Sheet& s) {
             // Pinned particles are exempt: they cannot move and stay 0.05 from the centre, inside
             // the sphere.
             return s.invMasses[i] == 0.0f || Distance(p.pos, s.points[i] - Vector3f(0, 0.05f, 0)) >= 0.1f * 0.9999f;
         }},
        {"tethers hold free particles within their rest length",
         [](Cloth& c, const Sheet&) {
             c.setTetherConfig(ClothTetherConfig{1.0f, 1.0f});
             // Stretch is set to 0 in the vertical and horizontal phases, so that the bound below
             // rests on the tethers rather than on stiff edges.
             c.setStretchConfig(kClothPhaseVertical, ClothStretchConfig{0.0f});
             c.setStretchConfig(kClothPhaseHorizontal, ClothStretchConfig{0.0f});
         },
         [](const ClothParticle& p, size_t i, const Sheet& s) {
             // The nearest pinned particle is the first of its column.
             const Vector3f anchor = s.points[i % 4];
             // Particle 13 is in column 1, so its anchor is particle 1 and its limit is 1, the
             // sheet's full length. For a pinned particle both sides are 0, so it may not move at
             // all.
             return Distance(p.pos, anchor) <= Distance(s.points[i], anchor) * 1.0001f;
         }},
        {"a capsule pushes particles out",
         [](Cloth& c, const Sheet&) {
             // The rows at z = -1/3 and -2/3 start about 0.174 from the axis, inside the radius of
             // 0.2, so they must be pushed out.
             const ClothSphere ends[2] = {{Vector3f(-1, -0.05f, -0.5f), 0.2f}, {Vector3f(2, -0.05f, -0.5f), 0.2f}};
             c.setCollisionSpheres(ends, 2);
             // The arguments are indices into the spheres set just above, so the spheres have to
             // come first.
             c.addCollisionCapsule(0, 1);
         },
         [](const ClothParticle& p, size_t, const Sheet&) {
             // The axis runs from x = -1 to 2, well past the sheet on both sides, so its nearest
             // point has the particle's own x and the end caps play no part.
             const Vector3f closest(p.pos.x, -0.05f, -0.5f);
             return Distance(p.pos, closest) >= 0.2f * 0.999f;
         }},
    };
    for (const Case& c : cases)
    {
        Cloth* cloth = Make(sheet);
        ASSERT_NE(nullptr, cloth);
        c.setUp(*cloth, sheet);
        // Five steps of 1/30 s would let a free particle fall about 0.14, far beyond the motion
        // spheres' 0.01.
        Step(1.0f / 30.0f, 5);
        const std::vector<ClothParticle> particles = Read(*cloth);
        for (size_t i = 0; i < count; ++i)
            EXPECT_TRUE(c.holds(particles[i], i, sheet)) << c.name << ", particle " << i;
        // Takes this cloth out so that later cases do not step it; TearDown still releases it.
        scene->removeActor(*cloth);
    }
}

TEST_F(KitClothTest, AStepOfZeroAdvancesNothing)
{
    Sheet sheet(4);
    Cloth* cloth = Make(sheet);
    ASSERT_NE(nullptr, cloth);
    // The sheet is not pinned, so any time that passed would show as a fall.
    Step(0.0f, 3);
    const std::vector<ClothParticle> particles = Read(*cloth);
    for (size_t i = 0; i < particles.size(); ++i)
        EXPECT_EQ(0, memcmp(&sheet.points[i], &particles[i].pos, sizeof(Vector3f)));
    // Without gravity nothing moves either; with it, the free sheet falls.
    Step(1.0f / 60.0f);
    EXPECT_LT(Read(*cloth)[0].pos.y, 0.0f);
}

TEST_F(KitClothTest, DisabledGravitySleepingAndWaking)
{
    Sheet sheet(3);
    Cloth* cloth = Make(sheet);
    ASSERT_NE(nullptr, cloth);
    cloth->setActorFlag(kClothDisableGravity, true);
    cloth->setSleepLinearVelocity(0.1f);
    Step(1.0f / 60.0f, 20);
    EXPECT_TRUE(cloth->isSleeping()) << "nothing moves without gravity";
    // Turning gravity back on must not wake the cloth by itself; the next step checks that.
    cloth->setActorFlag(kClothDisableGravity, false);
    Step(1.0f / 60.0f);
    EXPECT_EQ(0.0f, Read(*cloth)[0].pos.y) << "a sleeping cloth is not stepped";
    cloth->wakeUp();
    Step(1.0f / 60.0f);
    EXPECT_LT(Read(*cloth)[0].pos.y, 0.0f);
}

TEST_F(KitClothTest, WorldBoundsHoldEveryParticle)
{
    Sheet sheet(5);
    // A turn of 45 degrees about y plus an offset, so bounds left in the cloth's own frame would
    // not pass.
    const Pose pose(Vector3f(3, 1, -2), Quaternionf(0, 0.38268343f, 0, 0.92387953f));
    Cloth* cloth = Make(sheet, pose);
    ASSERT_NE(nullptr, cloth);
    Step(1.0f / 60.0f, 10);
    const Bounds3 bounds = cloth->getWorldBounds(1.0f);
    for (const ClothParticle& p : Read(*cloth))
    {
        // Particles are read in the cloth's frame, while the bounds are in the world's.
        const Vector3f w = pose.TransformPoint(p.pos);
        EXPECT_TRUE(w.x >= bounds.minimum.x - 1e-5f && w.x <= bounds.maximum.x + 1e-5f);
        EXPECT_TRUE(w.y >= bounds.minimum.y - 1e-5f && w.y <= bounds.maximum.y + 1e-5f);
        EXPECT_TRUE(w.z >= bounds.minimum.z - 1e-5f && w.z <= bounds.maximum.z + 1e-5f);
    }
}

TEST_F(KitClothTest, SceneStepsOnItsDispatcherAndReleasesTheCompletion)
{
    Sheet sheet(3);
    Cloth* cloth = Make(sheet);
    ASSERT_NE(nullptr, cloth);
    EXPECT_EQ(1u, scene->getNbActors());
    Completion completion;
    completion.setContinuation(*scene->getTaskManager(), nullptr);
    ASSERT_TRUE(scene->simulate(1.0f / 60.0f, &completion));
    // Gives up the test's own reference, which held the completion back. It is expected to have
    // run by the next line, with no wait in between.
    completion.removeReference();
    EXPECT_TRUE(completion.done);
    EXPECT_EQ(2, world.dispatcher.submitted);
    EXPECT_TRUE(scene->fetchResults(false));
    EXPECT_FALSE(scene->fetchResults(false)) << "one step, fetched once";
    EXPECT_EQ(scene, cloth->getScene());
    scene->removeActor(*cloth);
    EXPECT_EQ(0u, scene->getNbActors());
    EXPECT_EQ(nullptr, cloth->getScene());
    EXPECT_TRUE(scene->addActor(*cloth));
    EXPECT_FALSE(scene->addActor(*cloth)) << "already in the scene";
}

// Uses no fixture, because KitClothTest registers cloth in its SetUp and this test needs the state
// before that.
TEST(KitClothUnregistered, CreationNeedsRegistrationWithTheLivePhysicsAndParticles)
{
    kittest::KitWorld world;
    ASSERT_TRUE(world.Create());
    Sheet sheet(2);
    // Cooking works without registration; creating a cloth does not.
    ClothFabric* fabric = CookClothFabric(sheet.Desc(), Vector3f(0, -1, 0), false);
    ASSERT_NE(nullptr, fabric);
    EXPECT_FALSE(IsClothRegistered()) << "a registration dies with its physics object";
    EXPECT_EQ(nullptr, CreateCloth(Pose::Identity(), *fabric, sheet.Particles().data(), 0));
    RegisterCloth(*world.physics);
    EXPECT_EQ(nullptr, CreateCloth(Pose::Identity(), *fabric, nullptr, 0));
    // The same call that returned null above now succeeds, with registration as the one
    // difference.
    Cloth* cloth = CreateCloth(Pose::Identity(), *fabric, sheet.Particles().data(), 0);
    ASSERT_NE(nullptr, cloth);
    cloth->release();
    fabric->release();
    EXPECT_EQ(0, world.Release());
}
}  // namespace kitcloth_tests
