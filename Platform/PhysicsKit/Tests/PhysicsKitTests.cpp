// The physics kit through its own interface: foundation and allocation, materials, the
// integrator, contact and trigger reports, the pair filter, queries, the dispatcher and the
// character controllers.

#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Platform/PhysicsKit/PhysicsKitTest.h"

namespace physicskit_tests
{
using namespace physicskit;

namespace
{
// Counts the blocks in use, so a test can release its foundation and then require zero. The
// counter is atomic because a step running on a dispatcher thread may allocate while the test
// thread does too.
struct CountingAllocator final : AllocatorCallback
{
    void* allocate(size_t size, const char*, const char*, int) override
    {
        ++live;
        void* p = nullptr;
        if (posix_memalign(&p, 16, size) != 0)
            return nullptr;
        // The comparison adds 1 when the low four address bits are not all zero: an address ending
        // in 0x8 counts, one ending in 0x0 does not. TearDown requires the sum to stay 0.
        misaligned += ((uintptr_t)p & 15) != 0;
        return p;
    }
    void deallocate(void* p) override
    {
        // Freeing null is legal and does nothing, so it must not lower the counter; otherwise one
        // null call would leave live at -1 after a balanced run.
        if (p != nullptr)
            --live;
        free(p);
    }
    std::atomic<int> live{0};
    int misaligned = 0;
};

// Collects the reports instead of printing them, so a test can check that a refused call was also
// reported.
struct RecordingErrors final : ErrorCallback
{
    // The text is copied into a std::string, so an entry stays readable after the reporter's
    // buffer is gone. The conversion needs a non-null message.
    void reportError(int code, const char* message, const char*, int) override { entries.push_back({code, message}); }
    std::vector<std::pair<int, std::string>> entries;
};

// Runs every task at once on the caller's thread, or on a thread of its own (joined by Join).
struct TestDispatcher final : CpuDispatcher
{
    // Destroying a std::thread that is still joinable ends the process, so the threads are joined
    // here, before the vector that holds them is destroyed.
    ~TestDispatcher() override { Join(); }
    // Each task is run first and released second, since releasing it is what may let a task
    // waiting on it be submitted.
    void submitTask(BaseTask& task) override
    {
        ++submitted;
        // This path returns before the mutex is touched. A release may submit the next task, which
        // then nests inside this call; with the non-recursive mutex held, that would deadlock.
        if (!threaded)
        {
            task.run();
            task.release();
            return;
        }
        // A running task may submit another from its own thread while the test thread sits in
        // Join, so the list is changed under the lock. The lambda keeps a reference to the task,
        // which must therefore stay alive until its release has returned.
        std::lock_guard<std::mutex> lock(mutex);
        threads.emplace_back([&task] {
            task.run();
            task.release();
        });
    }
    uint32_t getWorkerCount() const override { return 1; }
    // Every thread started so far, including those a finishing task starts.
    void Join()
    {
        // Repeats until a pass finds the list empty. A task submits its follower before its own
        // thread ends, so once a batch is joined its followers are already in the list. If the
        // step's thread starts the completion's, one pass may join the first, the next pass the
        // second, and a last pass returns.
        for (;;)
        {
            std::vector<std::thread> started;
            {
                // The lock covers the swap alone. A finishing task may need it in submitTask, so
                // joining with the lock held could wait forever.
                std::lock_guard<std::mutex> lock(mutex);
                started.swap(threads);
            }
            if (started.empty())
                return;
            for (std::thread& t : started)
                t.join();
        }
    }
    // Choose the mode before calling simulate: submitTask reads this flag without the lock.
    bool threaded = false;
    // Atomic because submissions may come from worker threads as well as from the test thread.
    std::atomic<int> submitted{0};
    std::mutex mutex;
    std::vector<std::thread> threads;
};

// Task handed to simulate to learn when the step has ended. The flag is atomic because the task
// may run on a dispatcher thread while the test thread polls it.
struct Completion final : LightCpuTask
{
    // The dispatcher still calls release on this object after run returns, so seeing done set does
    // not yet mean that a worker thread has finished with the object.
    void run() override { done = true; }
    const char* getName() const override { return "test completion"; }
    std::atomic<bool> done{false};
};

// Copies what the callbacks deliver into lists that tests read after a step. Nothing clears the
// lists between steps, so a test that wants the events of one particular step clears them first.
struct Recorder final : SimulationEventCallback
{
    // Copy of one reported pair. The contact points are extracted during the callback, so the copy
    // does not depend on the pair array afterwards; the shape pointers are kept as they are and
    // own nothing.
    struct Contact
    {
        Shape* a;
        Shape* b;
        uint16_t events;
        std::vector<ContactPairPoint> points;
    };
    void onConstraintBreak(ConstraintInfo*, uint32_t) override {}
    void onWake(Actor**, uint32_t) override {}
    void onSleep(Actor**, uint32_t) override {}
    void onContact(const ContactPairHeader&, const ContactPair* pairs, uint32_t count) override
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            Contact c{pairs[i].shapes[0], pairs[i].shapes[1], pairs[i].events, {}};
            // The vector gets its size first because extractContacts writes straight into its
            // storage. A pair without contact points leaves it empty.
            c.points.resize(pairs[i].contactCount);
            pairs[i].extractContacts(c.points.data(), pairs[i].contactCount);
            contacts.push_back(c);
        }
    }
    // The pairs are copied by value, so the recorded entries do not depend on the caller's array.
    void onTrigger(TriggerPair* pairs, uint32_t count) override { triggers.insert(triggers.end(), pairs, pairs + count); }
    std::vector<Contact> contacts;
    std::vector<TriggerPair> triggers;
};

// Every pair reports touches found, persisting and lost with contact points.
uint16_t ReportingShader(uint32_t a0, FilterData d0, uint32_t a1, FilterData d1, uint16_t& flags, const void*, uint32_t)
{
    // Bit 16 of word2 on either side is enough to drop the pair, for example 16 against the
    // ground's untouched filter data. The function returns before flags is written.
    if ((d0.word2 & 16) || (d1.word2 & 16))
        return kFilterSuppress;
    // One trigger in the pair selects the trigger behaviour, whichever side it is on. The
    // notifications are then added with OR, so the chosen default is kept.
    flags = (FilterObjectIsTrigger(a0) || FilterObjectIsTrigger(a1)) ? kPairTriggerDefault : kPairContactDefault;
    flags |= kPairNotifyTouchFound | kPairNotifyTouchPersists | kPairNotifyTouchLost | kPairNotifyContactPoints;
    return kFilterDefault;
}

// Gives each test a new foundation, a material and a scene wired to the inline dispatcher and the
// recorder. Tests may leave actors, shapes and materials behind: TearDown releases the foundation
// alone and expects that to return every block.
class KitFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Injected failures are state outside the fixture, so leftovers from another test are
        // dropped before the first creation below can run into them.
        KitResetFailures();
        foundation = CreateFoundation(kVersion, allocator, errors);
        ASSERT_NE(nullptr, foundation);
        physics = CreatePhysics(kVersion, *foundation, TolerancesScale());
        ASSERT_NE(nullptr, physics);
        // Restitution 0 keeps dropped bodies from bouncing, which the tests that wait for a body
        // to settle depend on.
        defaultMaterial = physics->createMaterial(0.6f, 0.6f, 0.0f);
        SceneDesc desc(physics->getTolerancesScale());
        desc.gravity = Vector3f(0, -9.81f, 0);
        desc.filterShader = &ReportingShader;
        // The scene keeps pointers to the dispatcher and the recorder. Both are fixture members
        // and so are still there when TearDown releases the foundation.
        desc.cpuDispatcher = &dispatcher;
        desc.simulationEventCallback = &recorder;
        scene = physics->createScene(desc);
        ASSERT_NE(nullptr, scene);
    }
    void TearDown() override
    {
        // No scene, actor or material is released here one by one. The zero count afterwards is
        // the proof that the foundation took them all with it, so an object leaked by the kit
        // fails the test that made it.
        foundation->release();
        EXPECT_EQ(0, allocator.live.load());
        EXPECT_EQ(0, allocator.misaligned);
    }

    // Advances the scene by count steps of dt and returns once the results of the last are
    // fetched, so poses and recorded events can be read at once. An ASSERT in here leaves Step but
    // does not stop the calling test.
    void Step(float dt = 0.02f, int count = 1)
    {
        for (int i = 0; i < count; ++i)
        {
            Completion completion;
            // A new completion is used for each step. The test holds a reference to it across
            // simulate and gives it up with removeReference; waiting for done before that would
            // never end, because the completion could not be dispatched yet.
            completion.setContinuation(*scene->getTaskManager(), nullptr);
            ASSERT_TRUE(scene->simulate(dt, &completion));
            completion.removeReference();
            while (!completion.done)
                std::this_thread::yield();
            // The step is not over until its results are fetched. Without this call the next
            // simulate would be refused.
            ASSERT_TRUE(scene->fetchResults(true));
        }
    }

    // Adds a static slab 100 by 100 wide and 1 thick whose upper face lies at top. With the
    // default 0 the centre is at y = -0.5 and the slab spans -1 to 0.
    RigidStatic* Ground(float top = 0.0f)
    {
        RigidStatic* ground = physics->createRigidStatic(Pose(Vector3f(0, top - 0.5f, 0), Quaternionf(0, 0, 0, 1)));
        ground->createShape(BoxGeometry(Vector3f(50, 0.5f, 50)), *defaultMaterial);
        scene->addActor(*ground);
        return ground;
    }

    // Adds an unrotated dynamic body with one shape and mass 1; a null material selects
    // defaultMaterial.
    RigidDynamic* Body(const Geometry& geometry, const Vector3f& position, Material* material = nullptr)
    {
        RigidDynamic* body = physics->createRigidDynamic(Pose(position, Quaternionf(0, 0, 0, 1)));
        body->createShape(geometry, material != nullptr ? *material : *defaultMaterial);
        // Must follow createShape, since the inertia is worked out from the attached shapes. The
        // convex mass test reads the tensor that this call produces.
        RigidBodyExt::setMassAndUpdateInertia(*body, 1.0f);
        scene->addActor(*body);
        return body;
    }

    CountingAllocator allocator;
    RecordingErrors errors;
    TestDispatcher dispatcher;
    Recorder recorder;
    // These raw pointers belong to the foundation and are not released one by one. None of them
    // may be used once TearDown has released it.
    Foundation* foundation = nullptr;
    Physics* physics = nullptr;
    Material* defaultMaterial = nullptr;
    Scene* scene = nullptr;
};
}

// Uses plain TEST because the fixture would already hold the one foundation that may exist, and
// the creations here would be refused.
TEST(PhysicsKit, OneFoundationAtATimeAndFailuresOnDemand)
{
    CountingAllocator allocator;
    RecordingErrors errors;
    // A refused version must not take the single place either: the next creation with the right
    // version has to succeed.
    EXPECT_EQ(nullptr, CreateFoundation(kVersion + 1, allocator, errors));
    Foundation* foundation = CreateFoundation(kVersion, allocator, errors);
    ASSERT_NE(nullptr, foundation);
    EXPECT_EQ(nullptr, CreateFoundation(kVersion, allocator, errors));
    // The count of 1 makes exactly the next creation of that kind return null. The same call
    // straight afterwards succeeds, which shows that the failure was used up and the foundation
    // was left usable.
    KitFailNext(kFailPhysics, 1);
    EXPECT_EQ(nullptr, CreatePhysics(kVersion, *foundation, TolerancesScale()));
    Physics* physics = CreatePhysics(kVersion, *foundation, TolerancesScale());
    ASSERT_NE(nullptr, physics);
    KitFailNext(kFailActor, 1);
    EXPECT_EQ(nullptr, physics->createRigidStatic(Pose::Identity()));
    KitFailNext(kFailMaterial, 1);
    EXPECT_EQ(nullptr, physics->createMaterial(1, 1, 0));
    // The physics object is still alive here. Releasing the foundation has to return its blocks as
    // well, or the count stays above 0.
    foundation->release();
    EXPECT_EQ(0, allocator.live.load());
    KitFailNext(kFailFoundation, 1);
    EXPECT_EQ(nullptr, CreateFoundation(kVersion, allocator, errors));
    // Clears the injection state so that nothing carries over into the test that runs next.
    KitResetFailures();
}

TEST_F(KitFixture, MaterialsStopAtTheLimitAndCombineByTheLargerMode)
{
    // Starts at the current count because the fixture's default material already takes one place.
    // The limit therefore includes it, and the creation after the loop is the first one over.
    for (uint32_t i = physics->getNbMaterials(); i < kMaxMaterials; ++i)
        ASSERT_NE(nullptr, physics->createMaterial(0.5f, 0.5f, 0.0f));
    EXPECT_EQ(nullptr, physics->createMaterial(0.5f, 0.5f, 0.0f));
    Material* first = nullptr;
    ASSERT_EQ(1u, physics->getMaterials(&first, 1));
    EXPECT_EQ(defaultMaterial, first);
    // Restitution is limited to 1 when it is set, so 1.5 reads back as 1.0.
    defaultMaterial->setRestitution(1.5f);
    EXPECT_EQ(1.0f, defaultMaterial->getRestitution());

    struct Case
    {
        CombineMode a, b;
        float expected;
    };
    // When the two modes differ, the one with the larger enum value decides. With 0.2 and 0.8:
    // average gives 0.5, min beats average and gives 0.2, multiply beats average and gives 0.2 *
    // 0.8 = 0.16, max beats min and gives 0.8.
    const Case cases[] = {{kCombineAverage, kCombineAverage, 0.5f}, {kCombineMin, kCombineAverage, 0.2f},
                          {kCombineAverage, kCombineMultiply, 0.16f}, {kCombineMax, kCombineMin, 0.8f}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(c.expected, CombineMaterialValues(0.2f, c.a, 0.8f, c.b)) << c.a << " " << c.b;
}

// No ground is added, so gravity alone acts for the whole second. The expected values also leave
// no room for damping on a new body.
TEST_F(KitFixture, FreeFallFollowsTheSemiImplicitEuler)
{
    RigidDynamic* body = Body(SphereGeometry(0.5f), Vector3f(0, 100, 0));
    const float dt = 0.02f;
    Step(dt, 50);
    const float g = -9.81f;
    // v_n = n g dt, x_n = x_0 + g dt^2 n (n + 1) / 2
    EXPECT_NEAR(50 * g * dt, body->getLinearVelocity().y, 1e-3f);
    // The sum gives 100 - 9.81 * 0.0004 * 1275 = 94.997. Moving with the old velocity would use n
    // (n - 1) / 2 and give 95.193, and the exact parabola gives 95.095, so the tolerance of 0.001
    // tells the three apart.
    EXPECT_NEAR(100.0f + g * dt * dt * 50 * 51 / 2, body->getGlobalPose().p.y, 1e-3f);
}

TEST_F(KitFixture, ABoxRestsOnTheGround)
{
    Ground();
    RigidDynamic* box = Body(BoxGeometry(Vector3f(0.5f, 0.5f, 0.5f)), Vector3f(0, 0.5f, 0));
    // One second lets the contact settle. The drift is measured from that settled pose over a
    // further 20 seconds, not from the starting pose, so a small initial adjustment does not count
    // as creep.
    Step(0.02f, 50);
    const Vector3f settled = box->getGlobalPose().p;
    Step(0.02f, 1000);
    EXPECT_LT(sqrtf(SqrMagnitude(box->getGlobalPose().p - settled)), 1e-4f);
    EXPECT_NEAR(0.5f, settled.y, 0.02f);
}

TEST_F(KitFixture, ContactsAreFoundPersistAndAreLost)
{
    Ground();
    // The ball starts 0.1 above the ground. The fall after n steps is 0.003924 * n (n + 1) / 2,
    // which passes 0.1 at n = 7 (0.110), so the ten steps cover the first touch and some steps of
    // lasting contact.
    RigidDynamic* ball = Body(SphereGeometry(0.5f), Vector3f(0, 0.6f, 0));
    Step(0.02f, 10);
    ASSERT_FALSE(recorder.contacts.empty());
    EXPECT_EQ(kPairNotifyTouchFound, recorder.contacts[0].events & kPairNotifyTouchFound);
    ASSERT_FALSE(recorder.contacts[0].points.empty());
    // The normal points from the second shape towards the first.
    const Recorder::Contact& first = recorder.contacts[0];
    // The order of the shapes within a pair is left open, so the expected sign follows it: +1 when
    // the ball is first, -1 when the ground is.
    const bool ballFirst = first.a->getActor() == ball;
    EXPECT_NEAR(ballFirst ? 1.0f : -1.0f, first.points[0].normal.y, 1e-3f);
    bool persisted = false;
    for (const Recorder::Contact& c : recorder.contacts)
        persisted = persisted || (c.events & kPairNotifyTouchPersists);
    EXPECT_TRUE(persisted);
    // Emptied so that the single step after the move is judged alone: it must give one entry whose
    // events are exactly the lost flag, with nothing persisting beside it.
    recorder.contacts.clear();
    ball->setGlobalPose(Pose(Vector3f(0, 10, 0), Quaternionf(0, 0, 0, 1)));
    Step();
    ASSERT_EQ(1u, recorder.contacts.size());
    EXPECT_EQ(kPairNotifyTouchLost, recorder.contacts[0].events);
}

TEST_F(KitFixture, TriggersReportFoundLostAndRemovedShapes)
{
    RigidStatic* zone = physics->createRigidStatic(Pose(Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1)));
    // The scene query flag is passed along with the trigger flag, and the simulation shape flag is
    // left out.
    Shape* trigger = zone->createShape(BoxGeometry(Vector3f(1, 1, 1)), *defaultMaterial, kShapeTrigger | kShapeSceneQuery);
    scene->addActor(*zone);
    RigidDynamic* ball = Body(SphereGeometry(0.25f), Vector3f(0, 0, 0));
    // Without gravity the ball stays at the centre of the zone, so the only later change of the
    // overlap is the shape's removal.
    ball->setActorFlag(kActorDisableGravity, true);
    Step();
    ASSERT_EQ(1u, recorder.triggers.size());
    EXPECT_EQ(trigger, recorder.triggers[0].triggerShape);
    EXPECT_EQ((uint32_t)kPairNotifyTouchFound, recorder.triggers[0].status);
    EXPECT_TRUE(recorder.contacts.empty());  // triggers never collide

    recorder.triggers.clear();
    Shape* ballShape = nullptr;
    ball->getShapes(&ballShape, 1);
    // Removing the shape is noticed at the next step, which reports the touch as lost. The flag
    // names the other shape as the removed one, seen from the trigger's side. From here on
    // ballShape is not used again.
    ball->detachShape(*ballShape);
    Step();
    ASSERT_EQ(1u, recorder.triggers.size());
    EXPECT_EQ((uint32_t)kPairNotifyTouchLost, recorder.triggers[0].status);
    EXPECT_EQ(kRemovedOtherShape, recorder.triggers[0].flags);
}

TEST_F(KitFixture, SuppressedPairsPassThroughEachOtherUntilTheFilterDataChanges)
{
    Ground();
    RigidDynamic* ball = Body(SphereGeometry(0.5f), Vector3f(0, 0.5f, 0));
    Shape* shape = nullptr;
    ball->getShapes(&shape, 1);
    // Sets the bit that ReportingShader tests in word2, so the pair with the ground is suppressed
    // although the ball starts out touching it.
    shape->setSimulationFilterData(FilterData(0, 0, 16, 0));
    Step(0.02f, 30);
    // In 30 steps the ball falls about 0.003924 * 465 = 1.82, from 0.5 to about -1.32. A ball held
    // by the ground would have stayed near 0.5.
    EXPECT_LT(ball->getGlobalPose().p.y, 0.0f);
    ball->setGlobalPose(Pose(Vector3f(0, 1, 0), Quaternionf(0, 0, 0, 1)));
    // Changing the data has to make the scene filter the pair again. If the earlier suppression
    // were kept, the ball would fall through a second time instead of resting at its radius, 0.5.
    shape->setSimulationFilterData(FilterData(0, 0, 0, 0));
    Step(0.02f, 60);
    EXPECT_NEAR(0.5f, ball->getGlobalPose().p.y, 0.03f);
}

TEST_F(KitFixture, RaycastsHitThePrimitivesExactly)
{
    struct Case
    {
        const char* name;
        GeometryHolder geometry;
        Vector3f origin;
        Vector3f dir;
        float distance;
        Vector3f normal;
    };
    // The distances follow from the shapes at the origin: the box's half width is 1, so 10 - 1 =
    // 9; the sphere gives 10 - 2 = 8. The capsule lies along x, so from above its side is met at 5
    // - 0.5 = 4.5 and from the end its tip at 10 - (1 + 0.5) = 8.5.
    const Case cases[] = {
        {"box", GeometryHolder(BoxGeometry(Vector3f(1, 2, 3))), Vector3f(-10, 0.5f, 0.25f), Vector3f(1, 0, 0), 9.0f, Vector3f(-1, 0, 0)},
        {"sphere", GeometryHolder(SphereGeometry(2.0f)), Vector3f(0, 10, 0), Vector3f(0, -1, 0), 8.0f, Vector3f(0, 1, 0)},
        {"capsule side", GeometryHolder(CapsuleGeometry(0.5f, 1.0f)), Vector3f(0.3f, 5, 0), Vector3f(0, -1, 0), 4.5f, Vector3f(0, 1, 0)},
        {"capsule end", GeometryHolder(CapsuleGeometry(0.5f, 1.0f)), Vector3f(10, 0, 0), Vector3f(-1, 0, 0), 8.5f, Vector3f(1, 0, 0)},
    };
    for (const Case& c : cases)
    {
        RigidStatic* actor = physics->createRigidStatic(Pose::Identity());
        actor->createShape(c.geometry.any(), *defaultMaterial);
        scene->addActor(*actor);
        HitBuffer<RaycastHit> hit;
        ASSERT_TRUE(scene->raycast(c.origin, c.dir, 100.0f, hit, kHitDefault, QueryFilterData(), nullptr)) << c.name;
        ASSERT_TRUE(hit.hasBlock) << c.name;
        EXPECT_FLOAT_EQ(c.distance, hit.block.distance) << c.name;
        EXPECT_NEAR(c.normal.x, hit.block.normal.x, 1e-5f) << c.name;
        EXPECT_NEAR(c.normal.y, hit.block.normal.y, 1e-5f) << c.name;
        EXPECT_NEAR(c.normal.z, hit.block.normal.z, 1e-5f) << c.name;
        // Primitives have no triangles, so the face index carries the all-ones value instead of a
        // number that could be taken for a triangle.
        EXPECT_EQ(0xFFFFFFFFu, hit.block.faceIndex) << c.name;
        // Each shape leaves the scene before the next case, because they all sit at the origin and
        // would otherwise hide one another.
        actor->release();
    }
}

TEST_F(KitFixture, TouchingRaycastsHandTheirHitsOverInBatches)
{
    // The cards stand one unit apart along z and are 0.2 thick, so a ray along +z meets each of
    // the 300 separately.
    for (int i = 0; i < 300; ++i)
    {
        RigidStatic* card = physics->createRigidStatic(Pose(Vector3f(0, 0, (float)i), Quaternionf(0, 0, 0, 1)));
        card->createShape(BoxGeometry(Vector3f(1, 1, 0.1f)), *defaultMaterial);
        scene->addActor(*card);
    }
    // Gives the query a buffer of 128 hits and notes the size of each batch. Returning true asks
    // the query to go on; the buffer is then filled again from the start.
    struct Collector final : HitCallback<RaycastHit>
    {
        Collector() : HitCallback<RaycastHit>(buffer, 128) {}
        bool processTouches(const RaycastHit*, uint32_t count) override
        {
            batches.push_back(count);
            return true;
        }
        RaycastHit buffer[128];
        std::vector<uint32_t> batches;
    } collector;
    // The no-block flag turns each hit into a touch. With blocking hits the ray would end at the
    // first card.
    QueryFilterData filter(FilterData(), kQueryStatic | kQueryDynamic | kQueryNoBlock);
    // The length is the largest finite float, so the query must cope with it without overflowing.
    // The 300 hits arrive as 128 + 128 + 44, the last batch being handed over though the buffer is
    // not full.
    scene->raycast(Vector3f(0, 0, -5), Vector3f(0, 0, 1), 3.4028235e38f, collector, kHitDefault, filter, nullptr);
    EXPECT_EQ((std::vector<uint32_t>{128, 128, 44}), collector.batches);
    // Any-hit stops at the first.
    HitBuffer<RaycastHit> any;
    QueryFilterData anyFilter(FilterData(), kQueryStatic | kQueryDynamic | kQueryAnyHit);
    EXPECT_TRUE(scene->raycast(Vector3f(0, 0, -5), Vector3f(0, 0, 1), 1000.0f, any, kHitDefault, anyFilter, nullptr));
}

TEST_F(KitFixture, OverlapsAndSweepsFindThePrimitives)
{
    RigidStatic* box = physics->createRigidStatic(Pose(Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1)));
    Shape* boxShape = box->createShape(BoxGeometry(Vector3f(1, 1, 1)), *defaultMaterial);
    scene->addActor(*box);
    // Touches are written into this array, which the buffer merely points to, so it has to outlive
    // the queries.
    OverlapHit touches[4];
    HitBuffer<OverlapHit> overlaps(touches, 4);
    QueryFilterData touchFilter(FilterData(), kQueryStatic | kQueryDynamic | kQueryNoBlock);
    // Both boxes have half width 1, so they overlap while their centres are less than 2 apart: 1.9
    // is a hit and 2.1 below is a miss.
    Pose near(Vector3f(1.9f, 0, 0), Quaternionf(0, 0, 0, 1));
    EXPECT_TRUE(scene->overlap(BoxGeometry(Vector3f(1, 1, 1)), near, overlaps, touchFilter, nullptr));
    ASSERT_EQ(1u, overlaps.nbTouches);
    EXPECT_EQ(boxShape, touches[0].shape);
    Pose far(Vector3f(2.1f, 0, 0), Quaternionf(0, 0, 0, 1));
    EXPECT_FALSE(scene->overlap(BoxGeometry(Vector3f(1, 1, 1)), far, overlaps, touchFilter, nullptr));

    // A sphere of radius 0.5 from x = 5 towards the box stops at x = 1.5.
    SweepHit hit;
    const BoxGeometry unit(Vector3f(1, 1, 1));
    ASSERT_TRUE(GeometryQuery::sweep(Vector3f(-1, 0, 0), 10.0f, SphereGeometry(0.5f), Pose(Vector3f(5, 0.2f, 0), Quaternionf(0, 0, 0, 1)),
                                     unit, Pose::Identity(), hit, kHitDefault | kHitMTD));
    // The centre travels from 5 to 1.5, a distance of 3.5. The normal points back at the sphere,
    // and the position lies on the box's face at x = 1, not at the sphere's centre.
    EXPECT_FLOAT_EQ(3.5f, hit.distance);
    EXPECT_FLOAT_EQ(1.0f, hit.normal.x);
    EXPECT_FLOAT_EQ(1.0f, hit.position.x);
    // Past a corner: the rounded edge.
    ASSERT_TRUE(GeometryQuery::sweep(Vector3f(-1, 0, 0), 10.0f, SphereGeometry(0.5f), Pose(Vector3f(5, 1.3f, 0), Quaternionf(0, 0, 0, 1)),
                                     unit, Pose::Identity(), hit, kHitDefault | kHitMTD));
    // At y = 1.3 the centre is 0.3 above the top edge, so it stops when it is sqrt(0.25 - 0.09) =
    // 0.4 away from the edge in x. That is x = 1.4 and a distance of 3.6; treating the box as
    // grown with square corners would give 3.5.
    EXPECT_NEAR(5.0f - 1.0f - sqrtf(0.25f - 0.09f), hit.distance, 1e-5f);
    // Starting inside: the depth, as a negative distance.
    ASSERT_TRUE(GeometryQuery::sweep(Vector3f(-1, 0, 0), 10.0f, SphereGeometry(0.5f), Pose(Vector3f(1.2f, 0, 0), Quaternionf(0, 0, 0, 1)),
                                     unit, Pose::Identity(), hit, kHitDefault | kHitMTD));
    // The centre at 1.2 should be no nearer than 1.5, so the depth is 0.3. The kHitMTD flag is
    // what asks for this depth.
    EXPECT_NEAR(-0.3f, hit.distance, 1e-5f);
    // At y = 2 the sphere's lowest point is at 1.5, above the box's top at 1, so it passes over.
    EXPECT_FALSE(GeometryQuery::sweep(Vector3f(-1, 0, 0), 10.0f, SphereGeometry(0.5f), Pose(Vector3f(5, 2, 0), Quaternionf(0, 0, 0, 1)),
                                      unit, Pose::Identity(), hit, kHitDefault | kHitMTD));
}

TEST_F(KitFixture, TheStepRunsOnTheDispatcherAndTheCompletionFollows)
{
    // Has to be set before simulate, so that the step itself is already given a thread of its own.
    dispatcher.threaded = true;
    Body(SphereGeometry(0.5f), Vector3f(0, 10, 0));
    Completion completion;
    completion.setContinuation(*scene->getTaskManager(), nullptr);
    ASSERT_TRUE(scene->simulate(0.02f, &completion));
    // Refused even if the worker has finished already, because the step stays open until
    // fetchResults. The outcome therefore does not depend on thread timing.
    EXPECT_FALSE(scene->simulate(0.02f, nullptr));  // one step at a time
    completion.removeReference();
    while (!completion.done)
        std::this_thread::yield();
    EXPECT_TRUE(scene->fetchResults(true));
    // The completion lives on this stack frame, and its worker still calls release after done is
    // set. Joining here makes sure both threads have finished with it, and that the count below is
    // final.
    dispatcher.Join();
    EXPECT_EQ(2, dispatcher.submitted.load());  // the step, then the completion
    // The step has been closed by the first fetch, so there are no results left to fetch.
    EXPECT_FALSE(scene->fetchResults(true));
}

TEST_F(KitFixture, KinematicTargetsAreReachedAndForcesWaitForTheStep)
{
    RigidDynamic* body = Body(BoxGeometry(Vector3f(0.5f, 0.5f, 0.5f)), Vector3f(0, 0, 0));
    body->setRigidBodyFlag(kRigidBodyKinematic, true);
    body->setKinematicTarget(Pose(Vector3f(1, 2, 3), Quaternionf(0, 0, 0, 1)));
    body->addForce(Vector3f(0, 10, 0));  // ignored: kinematic
    EXPECT_EQ(Vector3f(0, 0, 0), body->getPendingForce());
    // One step of 0.02 s carries the body the whole way, however far the target is. The target is
    // used up by it, which is why getKinematicTarget returns false afterwards.
    Step();
    EXPECT_NEAR(1.0f, body->getGlobalPose().p.x, 1e-5f);
    EXPECT_NEAR(2.0f, body->getGlobalPose().p.y, 1e-5f);
    Pose target;
    EXPECT_FALSE(body->getKinematicTarget(target));

    body->setRigidBodyFlag(kRigidBodyKinematic, false);
    // With gravity off, the velocity checked at the end can come from the impulse alone. It also
    // has to be free of the kinematic move, which covered 2 units in y within one step.
    body->setActorFlag(kActorDisableGravity, true);
    // The mass is set before the force because a velocity change is stored as an impulse at the
    // time of the call: 2 * 1 = 2. The step divides by the mass again and leaves a velocity of 1.
    body->setMass(2.0f);
    body->addForce(Vector3f(0, 1, 0), kVelocityChange);
    EXPECT_EQ(Vector3f(0, 2, 0), body->getPendingImpulse());
    Step();
    EXPECT_NEAR(1.0f, body->getLinearVelocity().y, 1e-5f);
}

// [SECTION] Cooked meshes
namespace
{
// Memory stream that cooking writes to and the mesh factories read from. Writes append, while
// reads advance position, so reading the same stream a second time needs position set back to 0.
struct ByteStream final : OutputStream, InputStream
{
    uint32_t write(const void* source, uint32_t count) override
    {
        bytes.insert(bytes.end(), (const uint8_t*)source, (const uint8_t*)source + count);
        return count;
    }
    uint32_t read(void* destination, uint32_t count) override
    {
        // Returns fewer bytes than asked for at the end of the data, which is how a reader learns
        // of a truncated stream. Since n never exceeds left, position cannot pass the size and the
        // subtraction cannot wrap.
        const uint32_t left = (uint32_t)bytes.size() - position;
        const uint32_t n = count < left ? count : left;
        // An empty vector may hand out a null pointer, and memcpy must not be given one even for
        // zero bytes. The zero-length truncation below reaches this case.
        if (n > 0)
            memcpy(destination, bytes.data() + position, n);
        position += n;
        return n;
    }
    std::vector<uint8_t> bytes;
    uint32_t position = 0;
};

// A unit cube's 8 corners and 12 triangles, outward, after one degenerate triangle.
const Vector3f kCubePoints[8] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                 {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
// Triangle 0 names corner 0 twice and has no area. Triangles 1 to 12 follow in pairs, one pair per
// face: z = -1, z = +1, y = -1, y = +1, x = +1, x = -1. The top face at y = +1 is thus 7 and 8,
// which a later test relies on. The corners lie at plus and minus 1, so the side is 2.
const uint16_t kCubeTriangles[13 * 3] = {0, 0, 1,                                      // degenerate
                                         0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4,
                                         2, 3, 7, 2, 7, 6, 1, 2, 6, 1, 6, 5, 0, 4, 7, 0, 7, 3};

// Writes the cooked cube to out and returns what cooking returned. It uses the current foundation,
// so the fixture has to be set up. The default flag matches the 16-bit index table.
bool CookCube(ByteStream& out, uint16_t flags = kMesh16BitIndices)
{
    Cooking* cooking = CreateCooking(kVersion, *GetFoundation(), CookingParams(TolerancesScale()));
    TriangleMeshDesc desc;
    desc.points = {8, sizeof(Vector3f), kCubePoints};
    desc.triangles = {13, 3 * sizeof(uint16_t), kCubeTriangles};
    desc.flags = flags;
    const bool ok = cooking->cookTriangleMesh(desc, out);
    cooking->release();
    return ok;
}

// Spreads count points over the unit sphere along a spiral. The height falls in equal steps, and r
// is chosen so that r * r + y * y = 1. The half step keeps points off the poles: with 2000 points
// the first has y = 0.9995.
std::vector<Vector3f> SpherePoints(int count)
{
    std::vector<Vector3f> points;
    for (int i = 0; i < count; ++i)
    {
        const float y = 1.0f - 2.0f * (i + 0.5f) / count;
        const float r = sqrtf(1.0f - y * y);
        points.push_back(Vector3f(cosf(2.4f * i) * r, y, sinf(2.4f * i) * r));
    }
    return points;
}

// Cooks a hull from bare points. A skinWidth above 0 also sets the inflate flag, so the hull is
// grown by that amount; 0 leaves both out.
bool CookConvex(const std::vector<Vector3f>& points, ByteStream& out, float skinWidth = 0.0f)
{
    // The extra parentheses are needed: without them the line would declare a function named
    // params instead of an object.
    CookingParams params((TolerancesScale()));
    params.skinWidth = skinWidth;
    Cooking* cooking = CreateCooking(kVersion, *GetFoundation(), params);
    ConvexMeshDesc desc;
    desc.points = {(uint32_t)points.size(), sizeof(Vector3f), points.data()};
    desc.flags = kConvexComputeConvex | (skinWidth > 0.0f ? kConvexInflateConvex : 0);
    const bool ok = cooking->cookConvexMesh(desc, out);
    cooking->release();
    return ok;
}
}

TEST_F(KitFixture, CookedTriangleMeshesRoundTripAndDamagedBytesGiveNull)
{
    ByteStream cooked;
    ASSERT_TRUE(CookCube(cooked));
    TriangleMesh* mesh = physics->createTriangleMesh(cooked);
    ASSERT_NE(nullptr, mesh);
    EXPECT_EQ(8u, mesh->getNbVertices());
    ASSERT_EQ(12u, mesh->getNbTriangles());
    // The remap table leads from a stored triangle to its source. Dropping source triangle 0
    // shifts everything by one, so entry 0 holds 1 and entry 11 holds 12.
    EXPECT_EQ(1u, mesh->getTrianglesRemap()[0]);  // the degenerate source triangle is dropped
    EXPECT_EQ(12u, mesh->getTrianglesRemap()[11]);
    mesh->release();

    // Every truncation, and damage to the tag, version, a count, an index and a remap entry.
    for (size_t length = 0; length < cooked.bytes.size(); ++length)
    {
        ByteStream cut;
        cut.bytes.assign(cooked.bytes.begin(), cooked.bytes.begin() + length);
        EXPECT_EQ(nullptr, physics->createTriangleMesh(cut)) << length;
    }
    // The bytes start with a 20-byte header, then 8 points of 12 bytes and 12 triangles of three
    // 16-bit indices. Indices thus begin at 20 + 96 = 116 and the remap table at 116 + 72 = 188. A
    // change of the cooked format has to be followed here.
    const size_t indexOffset = 20 + 8 * 12;
    const size_t remapOffset = indexOffset + 12 * 6;
    // Each entry overwrites four bytes at an offset with a bad value. The remap entry 13 is one
    // too large, since the source triangles are numbered 0 to 12.
    const std::pair<size_t, uint32_t> damage[] = {{0, 0x12345678u}, {4, 2}, {8, 0}, {8, 70000}, {12, 0xFFFFFFFFu},
                                                  {16, 3}, {remapOffset, 13}};
    for (const auto& d : damage)
    {
        ByteStream bad;
        // Copies the bytes but not the position, which in cooked stands at the end after the first
        // read. The damaged stream is thus read from its start.
        bad.bytes = cooked.bytes;
        memcpy(bad.bytes.data() + d.first, &d.second, 4);
        EXPECT_EQ(nullptr, physics->createTriangleMesh(bad)) << d.first;
    }
    ByteStream badIndex;
    badIndex.bytes = cooked.bytes;
    // One past the last point, since 8 points allow indices 0 to 7; this tests the exact boundary.
    const uint16_t outside = 8;
    memcpy(badIndex.bytes.data() + indexOffset, &outside, 2);
    EXPECT_EQ(nullptr, physics->createTriangleMesh(badIndex));
    ByteStream notFinite;
    notFinite.bytes = cooked.bytes;
    const float nan = NAN;
    memcpy(notFinite.bytes.data() + 20, &nan, 4);
    EXPECT_EQ(nullptr, physics->createTriangleMesh(notFinite));
    // A convex reader refuses triangle bytes.
    cooked.position = 0;
    // Needs the rewind above: with the position left at the end the reader would fail for lack of
    // data, and the test would say nothing about the kind of mesh.
    EXPECT_EQ(nullptr, physics->createConvexMesh(cooked));
}

TEST_F(KitFixture, ConvexCookingKeepsTheVertexLimitAndRefusesFlatSources)
{
    ByteStream cooked;
    ASSERT_TRUE(CookConvex(SpherePoints(2000), cooked));
    ConvexMesh* sphere = physics->createConvexMesh(cooked);
    ASSERT_NE(nullptr, sphere);
    // The 2000 source points all lie on the hull, so the limit has to cut them down. The lower
    // bound of 100 makes sure the result is still a fair sphere and not a coarse solid.
    EXPECT_LE(sphere->getNbVertices(), 256u);
    EXPECT_GE(sphere->getNbVertices(), 100u);
    EXPECT_EQ(0.0f, sphere->getInflation());
    sphere->release();

    const std::vector<Vector3f> flat = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}, {0.5f, 0, 0.5f}};
    const std::vector<Vector3f> line = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}};
    const std::vector<Vector3f> point = {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}, {1, 2, 3}};
    // With a finite last value these four points would form a proper tetrahedron, so the NaN is
    // the one reason to refuse them.
    const std::vector<Vector3f> notFinite = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, NAN}};
    for (const auto* source : {&flat, &line, &point, &notFinite})
    {
        ByteStream none;
        EXPECT_FALSE(CookConvex(*source, none));
        // A refused source must leave the stream untouched, so that a caller never stores half a
        // mesh.
        EXPECT_TRUE(none.bytes.empty());
    }

    ByteStream inflated;
    ASSERT_TRUE(CookConvex(std::vector<Vector3f>(kCubePoints, kCubePoints + 8), inflated, 0.25f));
    ConvexMesh* cube = physics->createConvexMesh(inflated);
    ASSERT_NE(nullptr, cube);
    EXPECT_EQ(8u, cube->getNbVertices());
    // The hull's triangles are merged into flat polygons: a cube gives 6 faces, not 12 triangles.
    // The growth does not add points either, but is kept as a separate value.
    EXPECT_EQ(6u, cube->getNbPolygons());
    EXPECT_FLOAT_EQ(0.25f, cube->getInflation());
    // Truncated convex bytes give null too.
    for (size_t length = 0; length < inflated.bytes.size(); length += 7)
    {
        ByteStream cut;
        cut.bytes.assign(inflated.bytes.begin(), inflated.bytes.begin() + length);
        EXPECT_EQ(nullptr, physics->createConvexMesh(cut)) << length;
    }

    // Rays hit the grown, scaled hull exactly.
    RigidStatic* actor = physics->createRigidStatic(Pose::Identity());
    ASSERT_NE(nullptr, actor->createShape(ConvexMeshGeometry(cube, MeshScale(Vector3f(2, 1, 1), Quaternionf(0, 0, 0, 1))),
                                          *defaultMaterial));
    cube->release();  // the shape keeps its own reference
    scene->addActor(*actor);
    HitBuffer<RaycastHit> hit;
    ASSERT_TRUE(scene->raycast(Vector3f(-10, 0.2f, 0.1f), Vector3f(1, 0, 0), 100.0f, hit, kHitDefault, QueryFilterData(), nullptr));
    // The scale is applied first and the growth after it: the face at x = -1 goes to -2 and then
    // to -2.25, a distance of 7.75. Growing before scaling would put it at -2.5.
    EXPECT_NEAR(10.0f - 2.25f, hit.block.distance, 1e-4f);
    EXPECT_NEAR(-1.0f, hit.block.normal.x, 1e-5f);
    actor->release();
}

TEST_F(KitFixture, TriangleMeshShapesReportTheSourceTriangleAndCarryBodies)
{
    ByteStream cooked;
    ASSERT_TRUE(CookCube(cooked));
    TriangleMesh* mesh = physics->createTriangleMesh(cooked);
    ASSERT_NE(nullptr, mesh);
    // A wide flat ground: the cube scaled to 20 x 1 x 20, its top at y = 0.
    RigidStatic* ground = physics->createRigidStatic(Pose(Vector3f(0, -1, 0), Quaternionf(0, 0, 0, 1)));
    Shape* shape = ground->createShape(TriangleMeshGeometry(mesh, MeshScale(Vector3f(20, 1, 20), Quaternionf(0, 0, 0, 1))),
                                       *defaultMaterial);
    ASSERT_NE(nullptr, shape);
    // One reference belongs to the creator and one to the shape. After the release below the shape
    // alone keeps the mesh alive, and the queries that follow depend on that.
    EXPECT_EQ(2u, mesh->getReferenceCount());
    mesh->release();
    scene->addActor(*ground);

    HitBuffer<RaycastHit> hit;
    // Starts at y = 5 above the top at y = 0. The reported face is the source number, so the
    // degenerate triangle at the front counts: 7 or 8, not the stored 6 or 7.
    ASSERT_TRUE(scene->raycast(Vector3f(3, 5, 2), Vector3f(0, -1, 0), 100.0f, hit, kHitDefault, QueryFilterData(), nullptr));
    EXPECT_NEAR(5.0f, hit.block.distance, 1e-4f);
    EXPECT_NEAR(1.0f, hit.block.normal.y, 1e-4f);
    // The top face is source triangles 7 and 8.
    EXPECT_TRUE(hit.block.faceIndex == 7u || hit.block.faceIndex == 8u) << hit.block.faceIndex;

    // Overlaps: a sphere above the top misses, one crossing it hits; so does a box.
    HitBuffer<OverlapHit> above, crossing, box;
    EXPECT_FALSE(scene->overlap(SphereGeometry(0.5f), Pose(Vector3f(0, 0.6f, 0), Quaternionf(0, 0, 0, 1)), above,
                                QueryFilterData(), nullptr));
    EXPECT_TRUE(scene->overlap(SphereGeometry(0.5f), Pose(Vector3f(0, 0.4f, 0), Quaternionf(0, 0, 0, 1)), crossing,
                               QueryFilterData(), nullptr));
    // The box's lower face is at 0.3 - 0.5 = -0.2, just below the surface, and it stands away from
    // the centre so that it also crosses the mesh elsewhere.
    EXPECT_TRUE(scene->overlap(BoxGeometry(Vector3f(0.5f, 0.5f, 0.5f)), Pose(Vector3f(4, 0.3f, 4), Quaternionf(0, 0, 0, 1)),
                               box, QueryFilterData(), nullptr));

    // A box dropped on it comes to rest on the top.
    RigidDynamic* body = Body(BoxGeometry(Vector3f(0.5f, 0.5f, 0.5f)), Vector3f(0, 2, 0));
    Step(0.02f, 150);
    EXPECT_NEAR(0.5f, body->getGlobalPose().p.y, 0.05f);
    body->release();
    ground->release();
}

TEST_F(KitFixture, ConvexMeshBodiesTakeTheirMassFromTheHull)
{
    ByteStream cooked;
    ASSERT_TRUE(CookConvex(std::vector<Vector3f>(kCubePoints, kCubePoints + 8), cooked));
    ConvexMesh* cube = physics->createConvexMesh(cooked);
    ASSERT_NE(nullptr, cube);
    Ground();
    // Scaling by 0.5 turns the cube of side 2 into one of side 1. The inertia of a solid cube is m
    // * s * s / 6 = 1/6; ignoring the scale would give 4/6.
    RigidDynamic* body = Body(ConvexMeshGeometry(cube, MeshScale(Vector3f(0.5f, 0.5f, 0.5f), Quaternionf(0, 0, 0, 1))),
                              Vector3f(0, 2, 0));
    cube->release();
    // A solid cube of side 1 and mass 1: inertia 1/6 about each axis.
    EXPECT_NEAR(1.0f / 6.0f, body->getMassSpaceInertiaTensor().x, 1e-4f);
    EXPECT_NEAR(0.0f, body->getCMassLocalPose().p.y, 1e-5f);
    Step(0.02f, 150);
    EXPECT_NEAR(0.5f, body->getGlobalPose().p.y, 0.05f);
}

TEST_F(KitFixture, SpheresSweptAgainstMeshesStopAtTheSurface)
{
    ByteStream triangles, plainHull, grownHull;
    ASSERT_TRUE(CookCube(triangles));
    const std::vector<Vector3f> corners(kCubePoints, kCubePoints + 8);
    ASSERT_TRUE(CookConvex(corners, plainHull));
    ASSERT_TRUE(CookConvex(corners, grownHull, 0.25f));
    TriangleMesh* mesh = physics->createTriangleMesh(triangles);
    ConvexMesh* plain = physics->createConvexMesh(plainHull);
    ConvexMesh* grown = physics->createConvexMesh(grownHull);
    ASSERT_TRUE(mesh != nullptr && plain != nullptr && grown != nullptr);
    const MeshScale wide(Vector3f(2, 1, 1), Quaternionf(0, 0, 0, 1));
    // These geometries are never turned into shapes, so no shape holds a reference. The test keeps
    // its own three until after the last sweep.
    const TriangleMeshGeometry meshShape(mesh, wide);
    const ConvexMeshGeometry plainShape(plain, wide), grownShape(grown, wide);
    struct Case
    {
        const char* name;
        const Geometry* geometry;
        float face;  // the surface's x on the side swept from
    };
    // Both ungrown shapes have their face at -1 * 2 = -2, and the grown hull adds 0.25 after
    // scaling. The sphere then travels 10 - 2 - 0.5 = 7.5, or 7.25 for the grown hull.
    const Case cases[] = {{"triangle mesh", &meshShape, -2.0f}, {"hull", &plainShape, -2.0f}, {"grown hull", &grownShape, -2.25f}};
    const Quaternionf none(0, 0, 0, 1);
    for (const Case& c : cases)
    {
        // A sphere of radius 0.5 from x = -10 along +X stops half a unit before the face.
        SweepHit hit;
        ASSERT_TRUE(GeometryQuery::sweep(Vector3f(1, 0, 0), 20.0f, SphereGeometry(0.5f), Pose(Vector3f(-10, 0.2f, 0.1f), none),
                                         *c.geometry, Pose::Identity(), hit, kHitDefault))
            << c.name;
        EXPECT_NEAR(10.0f + c.face - 0.5f, hit.distance, 2e-3f) << c.name;
        EXPECT_NEAR(-1.0f, hit.normal.x, 1e-3f) << c.name;
        EXPECT_NEAR(c.face, hit.position.x, 2e-3f) << c.name;
        // Too short, or passing above: no hit.
        EXPECT_FALSE(GeometryQuery::sweep(Vector3f(1, 0, 0), 5.0f, SphereGeometry(0.5f), Pose(Vector3f(-10, 0.2f, 0.1f), none),
                                          *c.geometry, Pose::Identity(), hit, kHitDefault))
            << c.name;
        // At y = 1.9 the sphere reaches down to 1.4, above even the grown hull's top at 1.25, so
        // one height serves all three cases.
        EXPECT_FALSE(GeometryQuery::sweep(Vector3f(1, 0, 0), 20.0f, SphereGeometry(0.5f), Pose(Vector3f(-10, 1.9f, 0), none),
                                          *c.geometry, Pose::Identity(), hit, kHitDefault))
            << c.name;
    }
    mesh->release();
    plain->release();
    grown->release();
}

// [SECTION] Scene sweeps and character controllers
namespace
{
// Lets a query pass through one chosen shape and be blocked by the others. With skipped left null,
// no shape is passed over. In a plain scene query it is consulted when the filter carries
// kQueryPrefilter.
struct SkipShape final : QueryFilterCallback
{
    const Shape* skipped = nullptr;
    QueryHitType preFilter(const FilterData&, const Shape* shape, const RigidActor*, uint16_t&) override
    {
        return shape == skipped ? kQueryHitNone : kQueryHitBlock;
    }
    QueryHitType postFilter(const FilterData&, const QueryHit&) override { return kQueryHitBlock; }
};

// Records what a controller bumps into, in order. Shapes and normals are pushed together, so
// entries with the same index belong to the same hit.
struct HitLog final : UserControllerHitReport
{
    std::vector<const Shape*> shapes;
    std::vector<const Controller*> controllers;
    std::vector<Vector3f> normals;
    void onShapeHit(const ControllerShapeHit& hit) override
    {
        shapes.push_back(hit.shape);
        normals.push_back(hit.worldNormal);
    }
    void onControllerHit(const ControllersHit& hit) override { controllers.push_back(hit.other); }
};

// Answers no for each pair of controllers, so they walk through each other.
struct RefuseControllers final : ControllerFilterCallback
{
    bool filter(const Controller&, const Controller&) override { return false; }
};

const Quaternionf kNoTurn(0, 0, 0, 1);
const float kControllerRadius = 0.3f;
const float kControllerCylinder = 1.4f;
const float kControllerSkin = 0.08f;
// The centre of a controller resting on y = 0.
const float kRestHeight = kControllerSkin + kControllerRadius + 0.5f * kControllerCylinder;

class ControllerFixture : public KitFixture
{
protected:
    void SetUp() override
    {
        KitFixture::SetUp();
        manager = CreateControllerManager(*scene);
        ASSERT_NE(nullptr, manager);
    }
    void TearDown() override
    {
        // Goes before the base TearDown, as the manager and its controllers' actors live in a
        // scene that the foundation's release takes away.
        manager->release();
        KitFixture::TearDown();
    }

    // Creates a controller with the shared sizes, a step offset of 0.3 and constrained climbing.
    // The report may be null; otherwise it must outlive the controller's moves.
    Controller* Make(const Vector3f& position, float slopeDegrees = 45.0f, UserControllerHitReport* report = nullptr)
    {
        CapsuleControllerDesc desc;
        desc.position = ExtendedVec3(position.x, position.y, position.z);
        // The limit is the cosine of the steepest climbable angle, so a larger angle gives a
        // smaller number: 40 degrees is about 0.766, 50 degrees about 0.643.
        desc.slopeLimit = cosf(slopeDegrees / 360.0f * 2.0f * 3.1415927f);
        desc.contactOffset = kControllerSkin;
        desc.stepOffset = 0.3f;
        desc.material = defaultMaterial;
        desc.radius = kControllerRadius;
        desc.height = kControllerCylinder;
        desc.climbingMode = kClimbingConstrained;
        desc.reportCallback = report;
        return manager->createController(desc);
    }

    RigidStatic* StaticBox(const Vector3f& centre, const Vector3f& half, const Quaternionf& turn = kNoTurn)
    {
        RigidStatic* box = physics->createRigidStatic(Pose(centre, turn));
        box->createShape(BoxGeometry(half), *defaultMaterial);
        scene->addActor(*box);
        return box;
    }

    // Walks along +x in equal moves with a downward part, as a character under gravity.
    uint8_t Walk(Controller& controller, int moves, float stride = 0.05f, const ControllerFilters& filters = ControllerFilters())
    {
        // Only the flags of the last move are returned, so they describe where the walk ended, not
        // what was touched on the way. With no moves the result is 0.
        uint8_t flags = 0;
        for (int i = 0; i < moves; ++i)
            flags = controller.move(Vector3f(stride, -0.05f, 0), 0.001f, 0.02f, filters);
        return flags;
    }

    static Vector3f At(const Controller& controller)
    {
        // Narrows the controller's own coordinates to floats for the comparisons; the tests stay
        // near the origin, where little precision is lost.
        const ExtendedVec3 p = controller.getPosition();
        return Vector3f((float)p.x, (float)p.y, (float)p.z);
    }

    ControllerManager* manager = nullptr;
};
}

TEST_F(KitFixture, CapsuleSweepsStopAtTheSurfaceAndSkipWhatTheFilterRefuses)
{
    RigidStatic* wall = physics->createRigidStatic(Pose(Vector3f(0, 0, 0), kNoTurn));
    Shape* wallShape = wall->createShape(BoxGeometry(Vector3f(1, 1, 1)), *defaultMaterial);
    scene->addActor(*wall);
    RigidStatic* behind = physics->createRigidStatic(Pose(Vector3f(-4, 0, 0), kNoTurn));
    behind->createShape(BoxGeometry(Vector3f(1, 1, 1)), *defaultMaterial);
    scene->addActor(*behind);
    // The prefilter flag is needed for SkipShape to be asked at all. With the flag set but no
    // callback, the plain sweeps below still get their normal answer.
    const QueryFilterData filter(FilterData(), kQueryStatic | kQueryDynamic | kQueryPrefilter);
    // A standing capsule (radius 0.25, grown by 0.05) from x = 5 stops with its side at x = 1.
    const Pose standing(Vector3f(5, 0, 0), Quaternionf(0, 0, 0.70710677f, 0.70710677f));
    // A capsule lies along x by itself, and the quarter turn about z stands it up. The side then
    // reaches 0.25 + 0.05 = 0.3 from the centre, which stops at x = 1.3 after 5 - 1.3 = 3.7.
    HitBuffer<SweepHit> hit;
    ASSERT_TRUE(scene->sweep(CapsuleGeometry(0.25f, 0.5f), standing, Vector3f(-1, 0, 0), 10.0f, hit, kHitDefault, filter,
                             nullptr, 0.05f));
    ASSERT_TRUE(hit.hasBlock);
    EXPECT_EQ(wallShape, hit.block.shape);
    EXPECT_NEAR(3.7f, hit.block.distance, 2e-3f);
    EXPECT_NEAR(1.0f, hit.block.normal.x, 1e-3f);
    EXPECT_NEAR(1.0f, hit.block.position.x, 2e-3f);
    // Too short, or refused by the filter: the next box answers.
    EXPECT_FALSE(scene->sweep(CapsuleGeometry(0.25f, 0.5f), standing, Vector3f(-1, 0, 0), 3.5f, hit, kHitDefault, filter, nullptr,
                              0.05f));
    SkipShape skip;
    skip.skipped = wallShape;
    ASSERT_TRUE(scene->sweep(CapsuleGeometry(0.25f, 0.5f), standing, Vector3f(-1, 0, 0), 10.0f, hit, kHitDefault, filter, &skip,
                             0.05f));
    // With the wall passed over, the box behind it answers. Its face is at x = -3, so the centre
    // stops at -2.7 after 7.7.
    EXPECT_NEAR(7.7f, hit.block.distance, 2e-3f);
    // A shape touched at the start blocks at once when the sweep moves into it, and is
    // passed when it moves away.
    const Pose touching(Vector3f(1.5f, 0, 0), kNoTurn);
    ASSERT_TRUE(scene->sweep(SphereGeometry(0.5f), touching, Vector3f(-1, 0, 0), 10.0f, hit, kHitDefault, filter, nullptr));
    EXPECT_EQ(wallShape, hit.block.shape);
    EXPECT_NEAR(0.0f, hit.block.distance, 2e-3f);
    EXPECT_FALSE(scene->sweep(SphereGeometry(0.5f), touching, Vector3f(1, 0, 0), 10.0f, hit, kHitDefault, filter, nullptr));
    // Only spheres, capsules and boxes along a unit direction.
    EXPECT_FALSE(scene->sweep(CapsuleGeometry(0.25f, 0.5f), standing, Vector3f(-2, 0, 0), 10.0f, hit, kHitDefault, filter, nullptr));
    // The direction of length 2 is refused with a report and not merely with false, so a caller
    // can tell misuse from a miss.
    EXPECT_FALSE(errors.entries.empty());
}

TEST_F(ControllerFixture, DescriptionsAreCheckedAndControllersStandOnTheGround)
{
    CapsuleControllerDesc desc;
    desc.material = defaultMaterial;
    desc.radius = 0.3f;
    desc.height = 1.4f;
    desc.stepOffset = 0.3f;
    EXPECT_TRUE(desc.isValid());
    // Each case spoils a single field of a description that is valid otherwise. The step of 2.01
    // is just above the capsule's full height, 1.4 + 2 * 0.3 = 2.
    struct Case
    {
        const char* name;
        void (*spoil)(CapsuleControllerDesc&);
    } cases[] = {
        {"step above the capsule", [](CapsuleControllerDesc& d) { d.stepOffset = 2.01f; }},
        {"no material", [](CapsuleControllerDesc& d) { d.material = nullptr; }},
        {"zero contact offset", [](CapsuleControllerDesc& d) { d.contactOffset = 0; }},
        {"negative slope", [](CapsuleControllerDesc& d) { d.slopeLimit = -0.1f; }},
        {"volume growth below 1", [](CapsuleControllerDesc& d) { d.volumeGrowth = 0.9f; }},
        {"zero radius", [](CapsuleControllerDesc& d) { d.radius = 0; }},
        {"box shape", [](CapsuleControllerDesc& d) { d.type = kControllerBox; }},
    };
    for (const Case& c : cases)
    {
        // Works on a copy, so one case's damage does not reach the next and hide which check
        // refused it.
        CapsuleControllerDesc spoiled = desc;
        c.spoil(spoiled);
        EXPECT_FALSE(spoiled.isValid()) << c.name;
        EXPECT_EQ(nullptr, manager->createController(spoiled)) << c.name;
    }
    EXPECT_EQ(0u, manager->getNbControllers());

    Ground();
    Controller* controller = Make(Vector3f(0, 3, 0));
    ASSERT_NE(nullptr, controller);
    EXPECT_EQ(1u, manager->getNbControllers());
    ASSERT_EQ(1u, controller->getActor()->getNbShapes());
    EXPECT_TRUE(controller->getActor()->getRigidBodyFlags() & kRigidBodyKinematic);
    // Falling onto the ground: below, resting at the contact offset.
    EXPECT_EQ(kControllerCollisionDown, controller->move(Vector3f(0, -5, 0), 0.001f, 0.0f, ControllerFilters()));
    EXPECT_NEAR(kRestHeight, At(*controller).y, 3e-3f);
    EXPECT_NEAR(kRestHeight, controller->getActor()->getGlobalPose().p.y, 3e-3f);
    // Moves below the minimum distance are not carried out.
    EXPECT_EQ(0, controller->move(Vector3f(0.0005f, 0, 0), 0.001f, 0.5f, ControllerFilters()));
    EXPECT_NEAR(0.0f, At(*controller).x, 1e-6f);
    EXPECT_FLOAT_EQ(0.5f, controller->getLastElapsedTime());
    // Upwards into a ceiling, sideways into a wall; a trigger in the way is walked through.
    RigidStatic* trigger = physics->createRigidStatic(Pose(Vector3f(1.5f, 1, 0), kNoTurn));
    trigger->createShape(BoxGeometry(Vector3f(0.2f, 1, 2)), *defaultMaterial, kShapeTrigger | kShapeSceneQuery);
    scene->addActor(*trigger);
    StaticBox(Vector3f(0, 4, 0), Vector3f(2, 0.5f, 2));
    EXPECT_EQ(kControllerCollisionUp, controller->move(Vector3f(0, 5, 0), 0.001f, 0.0f, ControllerFilters()));
    // The ceiling's lower face is at 4 - 0.5 = 3.5. The capsule keeps the same offset from it as
    // from the ground, so the centre stops at 3.5 - 1.08 = 2.42.
    EXPECT_NEAR(3.5f - kRestHeight, At(*controller).y, 3e-3f);
    // Back down to the ground, so that the walk below ends with both the side and the down flag.
    controller->move(Vector3f(0, -5, 0), 0.001f, 0.0f, ControllerFilters());
    StaticBox(Vector3f(3, 1, 0), Vector3f(0.5f, 1, 2));
    const uint8_t flags = Walk(*controller, 60);
    EXPECT_TRUE(flags & kControllerCollisionSides);
    EXPECT_TRUE(flags & kControllerCollisionDown);
    // Sixty moves would reach x = 3, but the wall's face at 2.5 holds the centre at 2.5 - 0.38 =
    // 2.12. That lies beyond the trigger, which spans 1.3 to 1.7, so the trigger did not stop the
    // walk.
    EXPECT_NEAR(2.5f - kControllerRadius - kControllerSkin, At(*controller).x, 3e-3f);
    EXPECT_FALSE(controller->setPosition(ExtendedVec3(NAN, 0, 0)));
    ASSERT_TRUE(controller->setPosition(ExtendedVec3(-5, 2, 1)));
    // The actor follows setPosition at once; no step is run in between.
    EXPECT_NEAR(-5.0f, controller->getActor()->getGlobalPose().p.x, 1e-6f);
    ASSERT_TRUE(controller->setRadius(0.5f));
    CapsuleGeometry capsule;
    Shape* shape = nullptr;
    controller->getActor()->getShapes(&shape, 1);
    ASSERT_TRUE(shape->getCapsuleGeometry(capsule));
    EXPECT_FLOAT_EQ(0.5f, capsule.radius);
    EXPECT_FALSE(controller->setHeight(0));
}

TEST_F(ControllerFixture, SlopesAreClimbedUpToTheLimitAndStepsUpToTheStepOffset)
{
    // A 45-degree ramp whose foot is at x = 1.
    const float s = 0.70710677f;
    // The quaternion holds the sine and cosine of half the angle, 22.5 degrees, about z.
    const Quaternionf tilt(0, 0, 0.38268343f, 0.92387953f);
    struct Case
    {
        float slopeLimit;
        bool climbs;
    } ramps[] = {{50.0f, true}, {40.0f, false}};
    for (const Case& c : ramps)
    {
        Ground();
        // The centre is found from the foot at (1, 0): 5 units up the slope, the half length, then
        // 0.5 at right angles down into the box, the half thickness. The surface then has height x
        // - 1.
        RigidStatic* ramp = StaticBox(Vector3f(1 + 5 * s + 0.5f * s, 5 * s - 0.5f * s, 0), Vector3f(5, 0.5f, 2), tilt);
        Controller* controller = Make(Vector3f(-1, kRestHeight + 0.01f, 0), c.slopeLimit);
        ASSERT_NE(nullptr, controller);
        // Eighty moves of 0.05 ask for 4 units, enough to get well up the ramp. The limits of 50
        // and 40 degrees lie either side of its 45.
        Walk(*controller, 80);
        if (c.climbs)
        {
            EXPECT_GT(At(*controller).x, 2.5f) << c.slopeLimit;
            EXPECT_GT(At(*controller).y, kRestHeight + 1.5f) << c.slopeLimit;
        }
        else
        {
            EXPECT_LT(At(*controller).x, 1.2f) << c.slopeLimit;
            EXPECT_NEAR(kRestHeight, At(*controller).y, 0.01f) << c.slopeLimit;
        }
        // Controller and ramp both go before the next case, or the next controller would meet the
        // old ones.
        controller->release();
        ramp->release();
    }
    // Inside this test the name hides the fixture's Step method from here on.
    struct Step
    {
        float height;
        bool climbed;
    } steps[] = {{0.3f, true}, {0.35f, false}};
    for (const Step& step : steps)
    {
        // The block stands on y = 0 with its front face at 4 - 2.5 = 1.5. Heights of 0.3 and 0.35
        // lie at and just above the step offset set in Make, so the limit itself still counts as
        // climbable.
        RigidStatic* block = StaticBox(Vector3f(4, 0.5f * step.height, 0), Vector3f(2.5f, 0.5f * step.height, 2));
        Controller* controller = Make(Vector3f(-1, kRestHeight + 0.01f, 0));
        ASSERT_NE(nullptr, controller);
        const uint8_t flags = Walk(*controller, 60);
        if (step.climbed)
        {
            EXPECT_GT(At(*controller).x, 1.5f) << step.height;
            EXPECT_NEAR(kRestHeight + step.height, At(*controller).y, 5e-3f) << step.height;
            EXPECT_EQ(kControllerCollisionDown, flags) << step.height;
        }
        else
        {
            // Against the step's top edge, just below the grown capsule's lower sphere centre.
            const float reach = kControllerRadius + kControllerSkin;
            // At rest the lower sphere's centre is at 0.38 and the edge at 0.35, so they differ by
            // 0.03 in height. The grown radius of 0.38 then leaves sqrt(0.1444 - 0.0009) = 0.379
            // in x, and the centre stops at about 1.121.
            EXPECT_NEAR(1.5f - sqrtf(reach * reach - 0.03f * 0.03f), At(*controller).x, 5e-3f) << step.height;
            EXPECT_NEAR(kRestHeight, At(*controller).y, 5e-3f) << step.height;
        }
        controller->release();
        block->release();
    }
}

TEST_F(ControllerFixture, HitsAreReportedOncePerShapeAndControllersFilterEachOther)
{
    RigidStatic* ground = Ground();
    Shape* groundShape = nullptr;
    ground->getShapes(&groundShape, 1);
    // The walker is given this object's address. Later the log is emptied by assigning a new value
    // to it, which keeps the address valid.
    HitLog log;
    Controller* walker = Make(Vector3f(0, kRestHeight + 0.01f, 0), 45.0f, &log);
    Controller* other = Make(Vector3f(2, kRestHeight + 0.01f, 0));
    ASSERT_NE(nullptr, walker);
    ASSERT_NE(nullptr, other);
    // Walking into the other controller: one ground hit and one controller hit.
    walker->move(Vector3f(3, -0.05f, 0), 0.001f, 0.0f, ControllerFilters());
    // A move may meet the ground several times on its way, yet the shape is reported once.
    ASSERT_EQ(1u, log.shapes.size());
    EXPECT_EQ(groundShape, log.shapes[0]);
    EXPECT_NEAR(1.0f, log.normals[0].y, 1e-3f);
    ASSERT_EQ(1u, log.controllers.size());
    EXPECT_EQ(other, log.controllers[0]);
    // Each side adds radius and skin, 0.38, so the centres stop about 0.76 apart, at x = 1.24.
    EXPECT_NEAR(2.0f - 2 * (kControllerRadius + kControllerSkin), At(*walker).x, 0.1f);
    // A pair filter that refuses lets it pass; a query filter that refuses the ground lets it fall.
    log = HitLog();
    RefuseControllers refuse;
    ControllerFilters filters;
    filters.cctFilterCallback = &refuse;
    // Another 3 units from about 1.24 lead to 4.24, past the other controller at 2. Staying below
    // 3 would mean it had still blocked.
    walker->move(Vector3f(3, 0, 0), 0.001f, 0.0f, filters);
    EXPECT_TRUE(log.controllers.empty());
    EXPECT_GT(At(*walker).x, 3.0f);
    SkipShape skip;
    skip.skipped = groundShape;
    // Query filter and pair filter are set together here. With the ground passed over, the move
    // down by 1 meets nothing, reports no collision, and takes the centre from 1.08 to about 0.08.
    filters.filterCallback = &skip;
    EXPECT_EQ(0, walker->move(Vector3f(0, -1, 0), 0.001f, 0.0f, filters));
    EXPECT_LT(At(*walker).y, kRestHeight - 0.9f);
    // Releasing the manager releases what is left of its controllers with their actors.
    EXPECT_EQ(2u, scene->getNbActors(kActorTypeRigidDynamic));
    // The walker is left alive on purpose: the fixture releases the manager with one controller
    // still in it.
    other->release();
    EXPECT_EQ(1u, manager->getNbControllers());
    EXPECT_EQ(1u, scene->getNbActors(kActorTypeRigidDynamic));
}

// [SECTION] Height fields
TEST_F(KitFixture, HeightFieldsPlaceTheirSamplesOnTheGridAndAreShared)
{
    // 3 rows (x) by 4 columns (z); row 1, column 2 stands 2 high, the rest lies at 0.5.
    HeightFieldSample samples[12];
    for (HeightFieldSample& sample : samples)
        sample = HeightFieldSample{50, 0, 0};
    // Samples are stored row by row, so row 1, column 2 is at 1 * 4 + 2 = 6. The height scale of
    // 0.01 used below makes 200 into 2.0 and 50 into 0.5.
    samples[1 * 4 + 2].height = 200;
    HeightFieldDesc desc;
    desc.nbRows = 3;
    desc.nbColumns = 4;
    desc.samples.data = samples;
    desc.samples.stride = sizeof(HeightFieldSample);
    ASSERT_TRUE(desc.isValid());
    // Each case spoils one property of the valid description. Two sides of 1 << 16 multiply to
    // 2^32, which becomes 0 in 32 bits, so the size check must not be fooled by a wrapped product.
    struct Case
    {
        const char* name;
        void (*spoil)(HeightFieldDesc&);
    } cases[] = {
        {"one row", [](HeightFieldDesc& d) { d.nbRows = 1; }},
        {"no samples", [](HeightFieldDesc& d) { d.samples.data = nullptr; }},
        {"short stride", [](HeightFieldDesc& d) { d.samples.stride = 2; }},
        {"too many samples", [](HeightFieldDesc& d) { d.nbRows = d.nbColumns = 1u << 16; }},
        {"infinite thickness", [](HeightFieldDesc& d) { d.thickness = INFINITY; }},
    };
    for (const Case& c : cases)
    {
        HeightFieldDesc spoiled = desc;
        c.spoil(spoiled);
        EXPECT_FALSE(spoiled.isValid()) << c.name;
        EXPECT_EQ(nullptr, physics->createHeightField(spoiled)) << c.name;
    }
    HeightField* field = physics->createHeightField(desc);
    ASSERT_NE(nullptr, field);
    samples[0].height = 0;  // copied: later changes do not reach it
    EXPECT_EQ(50, field->getSample(0, 0).height);
    EXPECT_EQ(200, field->getSample(1, 2).height);
    EXPECT_EQ(3u, field->getNbRows());
    EXPECT_EQ(4u, field->getNbColumns());

    // The scales are for height, row and column in that order. With the actor at (10, 0, 20), rows
    // lie at x = 10, 12 and 14 and columns at z = 20 to 23.
    const HeightFieldGeometry geometry(field, 0, 0.01f, 2.0f, 1.0f);
    EXPECT_TRUE(IsValidGeometry(geometry));
    EXPECT_FALSE(IsValidGeometry(HeightFieldGeometry(field, 0, 0.0f, 2.0f, 1.0f)));
    EXPECT_FALSE(IsValidGeometry(HeightFieldGeometry(nullptr, 0, 0.01f, 2.0f, 1.0f)));
    RigidStatic* terrain = physics->createRigidStatic(Pose(Vector3f(10, 0, 20), kNoTurn));
    Shape* shape = terrain->createShape(geometry, *defaultMaterial);
    ASSERT_NE(nullptr, shape);
    scene->addActor(*terrain);
    // The shape holds the field after the caller lets it go.
    EXPECT_EQ(2u, field->getReferenceCount());
    field->release();
    // The reference that remains is the shape's, so the field is still readable here and the
    // raycasts below work on live samples.
    EXPECT_EQ(1u, field->getReferenceCount());

    // The peak is at x = 10 + 1 * 2 = 12, z = 20 + 2 * 1 = 22, which would come out elsewhere if
    // rows and columns were swapped. Half way towards it the surface is interpolated: (0.5 + 2) /
    // 2 = 1.25.
    struct Probe
    {
        float x, z, height;
    } probes[] = {
        {10.0f, 20.0f, 0.5f},   // row 0, column 0
        {12.0f, 22.0f, 2.0f},   // row 1, column 2: the peak
        {13.9f, 20.1f, 0.5f},   // by row 2, column 0, where the peak does not reach
        {11.0f, 22.0f, 1.25f},  // half way between rows 0 and 1 on column 2
    };
    const QueryFilterData filter(FilterData(), kQueryStatic | kQueryDynamic);
    for (const Probe& p : probes)
    {
        HitBuffer<RaycastHit> hit;
        ASSERT_TRUE(scene->raycast(Vector3f(p.x, 10, p.z), Vector3f(0, -1, 0), 20.0f, hit, kHitDefault, filter, nullptr))
            << p.x << ", " << p.z;
        EXPECT_EQ(shape, hit.block.shape);
        EXPECT_NEAR(p.height, hit.block.position.y, 1e-4f) << p.x << ", " << p.z;
    }
    HitBuffer<RaycastHit> miss;
    // x = 9.5 lies before row 0 at x = 10. The surface ends with its outermost samples and is not
    // continued past them.
    EXPECT_FALSE(scene->raycast(Vector3f(9.5f, 10, 20), Vector3f(0, -1, 0), 20.0f, miss, kHitDefault, filter, nullptr));
    // Bounds cover the grid from the lowest to the highest sample.
    const Bounds3 bounds = ShapeExt::getWorldBounds(*shape, *terrain, 1.0f);
    EXPECT_NEAR(10.0f, bounds.minimum.x, 1e-5f);
    EXPECT_NEAR(14.0f, bounds.maximum.x, 1e-5f);
    EXPECT_NEAR(23.0f, bounds.maximum.z, 1e-5f);
    EXPECT_NEAR(0.5f, bounds.minimum.y, 1e-5f);
    EXPECT_NEAR(2.0f, bounds.maximum.y, 1e-5f);
    // Sweeps meet it as they meet any surface: a sphere lands on the flat part.
    HitBuffer<SweepHit> landing;
    ASSERT_TRUE(scene->sweep(SphereGeometry(0.25f), Pose(Vector3f(10.2f, 5, 20.2f), kNoTurn), Vector3f(0, -1, 0), 10.0f, landing,
                             kHitDefault, filter, nullptr));
    // The four samples around this spot are at 0.5, so the ground is level there. The centre stops
    // one radius above it, at 0.75, after 4.25.
    EXPECT_NEAR(5.0f - 0.5f - 0.25f, landing.block.distance, 2e-3f);
    terrain->release();
}
}  // namespace physicskit_tests
