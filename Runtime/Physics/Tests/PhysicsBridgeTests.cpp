// The bridge to the physics kit: kit messages into the log, kit memory, cooked-byte
// streams, the step's task on the job system, the controller manager beside the scene, the
// module's height fields, and a start-up that cannot load the kit.

#include <gtest/gtest.h>

#include <string>

#include "Platform/PhysicsKit/PhysicsKitTest.h"
#include "Runtime/Core/Jobs/Jobs.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/Objects/Player/PlayerLoopSlots.h"
#include "Runtime/Physics/Tests/PhysicsTestSupport.h"

using physicstest::PhysicsFixture;

namespace
{
    // One kit error code with the number of plain and error entries it should leave in the log.
    // Both numbers can be nonzero, since one message may be logged twice.
    struct KitMessageCase
    {
        int code;
        int logs;      // plain log entries
        int errors;
    };

    class ErrorStreamTest : public PhysicsFixture, public ::testing::WithParamInterface<KitMessageCase>
    {
    };
}

TEST_P(ErrorStreamTest, KitMessagesReachTheLogByCode)
{
    const KitMessageCase c = GetParam();
    serializetest::LogCapture log;
    // The file name and line go in as well, but the message compared below consists of the prefix
    // and the kit's text alone.
    GetPhysicsErrorStream().reportError(c.code, "kit says", "kit.cpp", 12);
    int logs = 0, errors = 0;
    for (const auto& e : log.entries)
    {
        EXPECT_EQ("[Physics.PhysX] kit says", e.message);
        logs += e.logType == kLogTypeLog;
        errors += e.logType == kLogTypeError;
    }
    EXPECT_EQ(c.logs, logs);
    EXPECT_EQ(c.errors, errors);
}

// The two warning codes leave no entry at all. Debug info appears once as a plain entry and once
// as an error, and the two invalid-use codes give one error each.
INSTANTIATE_TEST_SUITE_P(Codes, ErrorStreamTest,
                         ::testing::Values(KitMessageCase{physicskit::kErrorDebugWarning, 0, 0},
                                           KitMessageCase{physicskit::kErrorPerfWarning, 0, 0},
                                           KitMessageCase{physicskit::kErrorDebugInfo, 1, 1},
                                           KitMessageCase{physicskit::kErrorInvalidParameter, 0, 1},
                                           KitMessageCase{physicskit::kErrorInvalidOperation, 0, 1}));

TEST_F(PhysicsFixture, LongKitMessagesAreCutAndTheSwitchSilencesThem)
{
    serializetest::LogCapture log;
    const std::string text(20000, 'x');
    GetPhysicsErrorStream().reportError(physicskit::kErrorInvalidOperation, text.c_str(), "kit.cpp", 1);
    ASSERT_EQ(1u, log.entries.size());
    // The limit covers the whole entry: the prefix with its space takes 16 characters, which
    // leaves 10223 of the 20000 x's.
    EXPECT_EQ(10239u, log.entries[0].message.size());
    EXPECT_EQ(0u, log.entries[0].message.find("[Physics.PhysX] xxx"));

    log.Clear();
    manager->SetReportKitMessages(false);
    GetPhysicsErrorStream().reportError(physicskit::kErrorInvalidOperation, "quiet", "kit.cpp", 1);
    EXPECT_TRUE(log.entries.empty());
    // Switched on again at the end, so the silence does not reach beyond this test.
    manager->SetReportKitMessages(true);
}

TEST(NovodexAllocator, HandsOut16ByteAlignedPhysicsMemory)
{
    NovodexAllocator& allocator = GetNovodexAllocator();
    // Sizes 1 and 15 are smaller than the alignment itself, so a block aligned merely to its own
    // size would fail the check of the low four address bits.
    for (size_t size : {1u, 15u, 48u, 4096u})
    {
        void* block = allocator.allocate(size, "test", __FILE__, __LINE__);
        ASSERT_NE(nullptr, block);
        EXPECT_EQ(0u, (uintptr_t)block & 15u) << size;
        allocator.deallocate(block);
    }
    // Releasing null has to be harmless, as it is with free.
    allocator.deallocate(nullptr);
}

TEST(MemoryStream, AWriteThatDoesNotFitGrowsTheBuffer)
{
    MemoryStream stream(nullptr, 10, kMemPhysics);
    const uint8_t bytes[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    // Ten bytes exactly fill the ten the stream was made with, and the buffer is still expected to
    // grow, by 4096: 10 + 4096 = 4106.
    EXPECT_EQ(10u, stream.write(bytes, 10));
    EXPECT_EQ(4106u, stream.GetCapacity());
    EXPECT_EQ(10u, stream.GetWrittenLength());
    // Larger than 4096: the capacity grows by twice the write.
    uint8_t big[5000] = {};
    // Here 10 + 5000 = 5010 bytes exceed 4106, so the capacity rises by 2 * 5000 to 14106, while
    // the written length counts just the real data.
    stream.write(big, 5000);
    EXPECT_EQ(4106u + 10000u, stream.GetCapacity());
    EXPECT_EQ(5010u, stream.GetWrittenLength());
}

TEST(MemoryStream, AGrownStreamReadsOnlyWhatWasWritten)
{
    MemoryStream stream(nullptr, 4, kMemPhysics);
    const uint8_t bytes[6] = {1, 2, 3, 4, 5, 6};
    stream.write(bytes, 6);
    uint8_t out[64];
    // The buffer is now far larger than its contents, so a read has to stop at the written length
    // of 6. Stopping at the capacity would hand out bytes nobody wrote.
    EXPECT_EQ(6u, stream.read(out, 64));
    EXPECT_EQ(0, memcmp(out, bytes, 6));
    EXPECT_EQ(0u, stream.read(out, 64));
}

TEST(MemoryStream, AReadOverCookedBytesStopsAtTheirEnd)
{
    uint8_t cooked[100];
    for (int i = 0; i < 100; ++i)
        cooked[i] = (uint8_t)i;
    // Given a buffer, the stream reads in place and does not own it, so the array must outlive the
    // stream. All 100 bytes count as readable although nothing was written through the stream.
    MemoryStream stream(cooked, 100, kMemPhysics);
    EXPECT_FALSE(stream.OwnsBuffer());
    uint8_t skip[90];
    ASSERT_EQ(90u, stream.read(skip, 90));
    uint8_t out[20] = {};
    // After 90 bytes, 10 remain. The read returns that shorter count and not an error, and the
    // values 90 to 99 show that it went on from the right place.
    EXPECT_EQ(10u, stream.read(out, 20));
    EXPECT_EQ(90, out[0]);
    EXPECT_EQ(99, out[9]);
    EXPECT_EQ(100u, stream.GetReadPosition());
}

TEST_F(PhysicsFixture, TheStepRunsAsAJobAndTheMainThreadWaitsForItsCompletion)
{
    // The job system may already be running, so it is started here just when no queue exists.
    if (GetJobQueue() == nullptr)
        InitializeJobSystem(2);
    ASSERT_NE(nullptr, GetJobQueue());
    GameObject* ball = Make("ball", {"SphereCollider", "Rigidbody"}, nullptr, Vector3f(0, 10, 0));
    Step(5);
    // The completion task is done by the time Step returns, so the ball's new position can be read
    // on the main thread straight away.
    EXPECT_TRUE(GetPhysicsCompletionTask().IsDone());
    EXPECT_LT(T(ball).GetPosition().y, 10.0f);
    EXPECT_GE(GetPhysicsKitState().getWorkerCount(), 2u);
}

TEST_F(PhysicsFixture, TheControllerManagerComesAndGoesWithTheScene)
{
    PhysicsKitState& kit = GetPhysicsKitState();
    ASSERT_NE(nullptr, kit.controllerManager);
    EXPECT_EQ(kit.scene, &kit.controllerManager->getScene());
    // An unloaded scene with nothing left in it is made anew, with a manager of its own.
    ASSERT_EQ(0u, kit.scene->getNbActors(physicskit::kActorTypeRigidStatic | physicskit::kActorTypeRigidDynamic));
    PhysicsManager::OnSceneUnloaded(0);
    // kit refers to the shared state, so these lines read the new pointers. A scene or manager
    // pointer copied before the unload would no longer be valid.
    ASSERT_NE(nullptr, kit.controllerManager);
    EXPECT_EQ(kit.scene, &kit.controllerManager->getScene());
    EXPECT_EQ(0u, kit.controllerManager->getNbControllers());
}

TEST_F(PhysicsFixture, TheModuleMakesHeightFieldsTheCallerOwns)
{
    // Samples run row by row, so with two columns the sample at row 1, column 0 is number 1 * 2 +
    // 0 = 2, the one with height 30.
    physicskit::HeightFieldSample samples[4] = {{10, 0, 0}, {20, 0, 0}, {30, 0, 0}, {40, 0, 0}};
    physicskit::HeightFieldDesc desc;
    desc.nbRows = 2;
    desc.nbColumns = 2;
    desc.samples.data = samples;
    desc.samples.stride = sizeof(samples[0]);
    desc.thickness = -1.0f;
    desc.convexEdgeThreshold = 4.0f;
    physicskit::HeightField* field = GetIPhysics()->CreateHeightField(desc);
    ASSERT_NE(nullptr, field);
    EXPECT_EQ(30, field->getSample(1, 0).height);
    // A single reference means the module keeps none for itself, and the caller's release frees
    // the field.
    EXPECT_EQ(1u, field->getReferenceCount());
    field->release();
    // One column leaves no cell between samples, so there is no surface and the module returns
    // null.
    desc.nbColumns = 1;
    EXPECT_EQ(nullptr, GetIPhysics()->CreateHeightField(desc));
}

TEST(PhysicsKitStartup, WithoutAFoundationLogsCouldNotLoadAndSkipsTheKit)
{
    // The kit has to be taken down first so that start-up can be run under failure. Shutdown also
    // withdraws the raycast interface and empties the step's slot in the player loop.
    PhysicsKitShutdown();
    EXPECT_EQ(nullptr, GetIRaycast());
    EXPECT_EQ(nullptr, GetPlayerLoopSlots().slots[41]);
    {
        serializetest::LogCapture log;
        // Makes the next creation of a foundation fail, once. Start-up then logs a single line and
        // leaves physics and scene null.
        physicskit::KitFailNext(physicskit::kFailFoundation, 1);
        PhysicsKitStartup();
        EXPECT_EQ(1, log.Count("Couldn't load physics"));
        EXPECT_EQ(nullptr, GetPhysicsKitState().physics);
        EXPECT_EQ(nullptr, GetPhysicsKitState().scene);
        // Later operations skip the kit.
        GameObject* go = CreateGameObjectWithComponents("no kit", "Transform", "BoxCollider", "Rigidbody", nullptr);
        EXPECT_EQ(nullptr, go->QueryComponent<Collider>()->GetShape());
        EXPECT_EQ(nullptr, go->QueryComponent<Rigidbody>()->GetActor());
        DestroyObjectImmediate(go);
        PhysicsKitShutdown();

        log.Clear();
        // Now the foundation succeeds and the stage after it fails. The log line is the same, but
        // the foundation already exists, and the shutdown below has to cope with this half-started
        // state.
        physicskit::KitFailNext(physicskit::kFailPhysics, 1);
        PhysicsKitStartup();
        EXPECT_EQ(1, log.Count("Couldn't load physics"));
        EXPECT_NE(nullptr, GetPhysicsKitState().foundation);
        PhysicsKitShutdown();
    }
    // Clears the failure settings and starts the kit again, because tests that run afterwards in
    // the same process expect it to be up.
    physicskit::KitResetFailures();
    PhysicsKitStartup();
    EXPECT_NE(nullptr, GetPhysicsKitState().scene);
    EXPECT_NE(nullptr, GetIRaycast());
    EXPECT_EQ(&PhysicsFixedStep, GetPlayerLoopSlots().slots[41]);
}
