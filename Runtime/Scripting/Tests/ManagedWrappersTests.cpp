// Managed wrappers of engine objects: one per object, bound under the object-table lock,
// released when the engine object goes; the GC-handle holder; plain object creation.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Runtime/Scripting/Behaviour/ManagedBehaviour.h"
#include "Runtime/Scripting/ManagedWrappers.h"
#include "Runtime/Scripting/Tests/ScriptingTestSupport.h"

namespace managed_wrappers_tests
{

using namespace scripting_test;
using namespace quorax;

namespace
{
    // The manager scope is a member, so it outlives the test body: engine objects deleted at the
    // end of a test still go while the manager is up.
    class ManagedWrappers : public ::testing::Test
    {
    protected:
        void SetUp() override { m_Manager.Start(); }
        ManagedManagerScope m_Manager;
    };
}

TEST_F(ManagedWrappers, AnObjectGetsOneWrapperOfItsNearestManagedClass)
{
    // A null engine object is answered with null before a class is looked up for it.
    EXPECT_EQ(GetOrCreateManagedWrapper(nullptr), nullptr);

    ScriptingTestWidget* widget = CreateTestObject<ScriptingTestWidget>();
    ScriptingObjectPtr wrapper = GetOrCreateManagedWrapper(widget);
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(ScriptingObjectGetClass(wrapper), ManagedClassOf<ScriptingTestEngine::ScriptingTestWidget>());
    // The binding is checked in both directions: from the wrapper to the engine object by pointer
    // and by instance ID, and from the object to the wrapper by its strong handle.
    EXPECT_EQ(GetCachedNativePointer(wrapper), widget);
    EXPECT_EQ(ScriptingWrapperGetInstanceID(wrapper), widget->GetInstanceID());
    EXPECT_EQ(GetOrCreateManagedWrapper(widget), wrapper) << "the same managed object the second time";
    EXPECT_EQ(ScriptingWrapperForInstanceID(widget->GetInstanceID()), wrapper);
    EXPECT_EQ(widget->GetManagedWrapper().kind, ScriptingGCHandle::kStrong);
    EXPECT_EQ(widget->GetManagedWrapper().object, wrapper);

    // A type without a class of its own gets its base's; one without any gets none.
    ScriptingTestGadget* gadget = CreateTestObject<ScriptingTestGadget>();
    EXPECT_EQ(ScriptingObjectGetClass(GetOrCreateManagedWrapper(gadget)), ManagedClassOf<ScriptingTestEngine::ScriptingTestWidget>());
    ScriptingTestPlain* plain = CreateTestObject<ScriptingTestPlain>();
    EXPECT_EQ(GetOrCreateManagedWrapper(plain), nullptr);
    // Null must also leave no trace on the object. A handle held here would make a later call
    // believe that a wrapper exists.
    EXPECT_FALSE(plain->GetManagedWrapper().IsHeld());

    // Zero is also the ID that a wrapper reports once its object is destroyed, so looking it up
    // must not find a wrapper.
    EXPECT_EQ(ScriptingWrapperForInstanceID(0), nullptr);
    DeleteObjectInternal(widget);
    DeleteObjectInternal(gadget);
    DeleteObjectInternal(plain);
}

TEST_F(ManagedWrappers, AScriptComponentGetsNoWrapperHere)
{
    ManagedBehaviour* component = CreateTestObject<ManagedBehaviour>();
    // The type is asserted first, so the null below is the answer for a script component and not
    // the result of a failed creation.
    ASSERT_TRUE(component->Is<ManagedBehaviour>());
    EXPECT_EQ(GetOrCreateManagedWrapper(component), nullptr);
    DeleteObjectInternal(component);
}

TEST_F(ManagedWrappers, DestroyingTheEngineObjectClearsThePointerAndLetsTheWrapperGo)
{
    ScriptingTestWidget* widget = CreateTestObject<ScriptingTestWidget>();
    ScriptingObjectPtr wrapper = GetOrCreateManagedWrapper(widget);
    DeleteObjectInternal(widget);
    // The local still refers to the managed object, which outlives its engine object. Managed code
    // in the same position sees a null pointer and ID 0, not a dangling address.
    EXPECT_EQ(GetCachedNativePointer(wrapper), nullptr) << "a reference to a destroyed object";
    EXPECT_EQ(ScriptingWrapperGetInstanceID(wrapper), 0);

    // Without the engine object's strong handle nothing keeps the wrappers: a weak handle on
    // each is empty after a collection (made on a worker, so no frame here holds them).
    std::vector<QuoraxGCHandle> handles;
    for (int i = 0; i < quorax_test::kManyObjects; ++i)
    {
        handles.push_back(quorax_test::WeakOnWorker([] {
            ScriptingTestWidget* other = CreateTestObject<ScriptingTestWidget>();
            QuoraxObject* made = reinterpret_cast<QuoraxObject*>(GetOrCreateManagedWrapper(other));
            // The engine object is deleted before the wrapper is returned, so its strong handle
            // has already gone when the weak handle is made. The result must be copied into a
            // local first, as the widget can't be asked for it afterwards.
            DeleteObjectInternal(other);
            return made;
        }));
    }
    quorax_test::CollectAll();
    // The check allows a few survivors, which is why many objects are made: one wrapper kept by
    // chance doesn't fail the test.
    quorax_test::ExpectNearlyAllGone(handles);
    quorax_test::FreeAll(handles);
}

// The counterpart of the test above. The wrappers are made the same way on a worker, but the
// engine objects stay, so their strong handles are what keeps the wrappers through the collection.
TEST_F(ManagedWrappers, ALiveEngineObjectKeepsItsWrapper)
{
    std::vector<ScriptingTestWidget*> widgets;
    std::vector<QuoraxGCHandle> handles;
    for (int i = 0; i < quorax_test::kManyObjects; ++i)
    {
        // The worker's return value is the wrapper, so the engine object comes back through this
        // captured variable.
        ScriptingTestWidget* widget = nullptr;
        handles.push_back(quorax_test::WeakOnWorker([&] {
            widget = CreateTestObject<ScriptingTestWidget>();
            return reinterpret_cast<QuoraxObject*>(GetOrCreateManagedWrapper(widget));
        }));
        widgets.push_back(widget);
    }
    quorax_test::CollectAll();
    // The count is exact here: a strong handle is a guarantee, while an unreferenced object may
    // survive a collection by chance.
    EXPECT_EQ(quorax_test::CountAlive(handles), (int)handles.size());
    // The widgets are deleted only after the count, since deleting one releases the strong handle
    // under test.
    for (ScriptingTestWidget* widget : widgets)
        DeleteObjectInternal(widget);
    quorax_test::FreeAll(handles);
}

TEST_F(ManagedWrappers, EightThreadsRacingOnOneObjectLeaveOneWrapper)
{
    constexpr int kThreads = 8;
    ScriptingTestWidget* widget = CreateTestObject<ScriptingTestWidget>();
    // Strong handles: what the threads made must stay inspectable here.
    QuoraxGCHandle made[kThreads];
    QuoraxGCHandle used[kThreads];
    // A start gate: each thread adds one when its own wrapper is ready and spins until all eight
    // have done so. The binding calls then overlap as closely as they can, and allocation time
    // doesn't spread them out.
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        // The index is captured by value because the loop changes it. The rest is captured by
        // reference, which holds because the threads are joined before these locals go. Each
        // thread writes only its own slot of the two arrays, so these need no lock.
        threads.emplace_back([&, t] {
            // A native thread has to be attached to the runtime before it touches managed objects,
            // and detached before it ends.
            QuoraxThread* thread = QuoraxThreadAttach(QuoraxDomainGet());
            ScriptingObjectPtr own = ScriptingObjectNew(ManagedClassOf<ScriptingTestEngine::ScriptingTestWidget>());
            made[t] = QuoraxGCHandleNew(reinterpret_cast<QuoraxObject*>(own), false);
            ready.fetch_add(1);
            while (ready.load() < kThreads)
            {
            }
            // Half bind their own wrapper, half ask for the object's.
            ScriptingObjectPtr result = t % 2 == 0 ? ConnectScriptingWrapperToObject(own, widget) : GetOrCreateManagedWrapper(widget);
            // The result gets a strong handle before the thread detaches, so the main thread can
            // still compare it after the join.
            used[t] = QuoraxGCHandleNew(reinterpret_cast<QuoraxObject*>(result), false);
            QuoraxThreadDetach(thread);
        });
    }
    for (std::thread& thread : threads)
        thread.join();

    // The race is over, so this call returns the wrapper already bound and makes no new one.
    ScriptingObjectPtr winner = GetOrCreateManagedWrapper(widget);
    ASSERT_NE(winner, nullptr);
    for (int t = 0; t < kThreads; ++t)
    {
        EXPECT_EQ(reinterpret_cast<ScriptingObjectPtr>(QuoraxGCHandleGetTarget(used[t])), winner) << "thread " << t;
        ScriptingObjectPtr own = reinterpret_cast<ScriptingObjectPtr>(QuoraxGCHandleGetTarget(made[t]));
        // At most one thread's own wrapper can win. If thread 2 binds first, the winner is made[2]
        // and the other seven must be unbound. If thread 3 is first, the winner is a wrapper made
        // inside the call, and all eight must be unbound.
        if (own != winner)
        {
            EXPECT_EQ(GetCachedNativePointer(own), nullptr) << "a losing wrapper stands for nothing";
        }
        // Strong handles keep their targets alive until they are freed, so both are freed for each
        // thread, winner or not.
        QuoraxGCHandleFree(made[t]);
        QuoraxGCHandleFree(used[t]);
    }
    EXPECT_EQ(GetCachedNativePointer(winner), widget);
    DeleteObjectInternal(widget);
}

TEST_F(ManagedWrappers, ConnectingToAnObjectWithAWrapperKeepsTheFirst)
{
    ScriptingTestWidget* widget = CreateTestObject<ScriptingTestWidget>();
    ScriptingObjectPtr first = CreateManagedWrapper(ManagedClassOf<ScriptingTestEngine::ScriptingTestWidget>(), widget);
    ScriptingObjectPtr second = ScriptingObjectNew(ManagedClassOf<ScriptingTestEngine::ScriptingTestWidget>());
    // The call returns the wrapper that counts, which needn't be the one passed in. A caller has
    // to go on with the result, as the second object stays unbound.
    EXPECT_EQ(ConnectScriptingWrapperToObject(second, widget), first);
    EXPECT_EQ(GetCachedNativePointer(second), nullptr);
    // A null wrapper gives null even though the widget already has one: this call doesn't stand in
    // for a look-up.
    EXPECT_EQ(ConnectScriptingWrapperToObject(nullptr, widget), nullptr);
    DeleteObjectInternal(widget);
}

TEST_F(ManagedWrappers, InstantiatingRunsTheConstructor)
{
    ScriptingTestWidget* widget = CreateTestObject<ScriptingTestWidget>();
    // The counter is static and may hold constructions from other tests, so only the difference is
    // compared.
    const int32_t before = Game::Constructed::s_Constructions;
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr wrapper = InstantiateManagedWrapper(ManagedClassOf<Game::Constructed>(), widget, exception);
    EXPECT_NE(wrapper, nullptr);
    EXPECT_EQ(exception, nullptr);
    EXPECT_EQ(Game::Constructed::s_Constructions, before + 1);
    DeleteObjectInternal(widget);

    ScriptingTestWidget* other = CreateTestObject<ScriptingTestWidget>();
    // A throwing constructor still yields a wrapper, with the exception beside it. Callers must
    // look at the exception, since a non-null result alone doesn't mean that construction
    // finished.
    wrapper = InstantiateManagedWrapper(ManagedClassOf<Game::ThrowingConstructed>(), other, exception);
    EXPECT_NE(wrapper, nullptr);
    ASSERT_NE(exception, nullptr);
    EXPECT_STREQ(ScriptingClassGetName(ScriptingObjectGetClass(exception)), "InvalidOperationException");
    DeleteObjectInternal(other);
}

TEST(ScriptingGCHandleHolder, AcquireAndRelease)
{
    ScriptingObjectPtr object = ScriptingObjectNew(ManagedClassOf<Game::Echo>());
    struct Case
    {
        const char* label;
        ScriptingObjectPtr target;
        int kind;
        bool held;
        int32_t storedKind;
        // Only a strong handle may keep the raw pointer beside it. A weak target can be collected,
        // so a stored pointer could outlive it; the weak case must resolve through the handle.
        bool keepsPointer;
    };
    const Case kCases[] = {
        {"null", nullptr, ScriptingGCHandle::kStrong, false, ScriptingGCHandle::kNone, false},
        {"weak", object, ScriptingGCHandle::kWeak, true, ScriptingGCHandle::kWeak, false},
        {"strong", object, ScriptingGCHandle::kStrong, true, ScriptingGCHandle::kStrong, true},
        {"any other kind is strong", object, 0, true, ScriptingGCHandle::kStrong, true},
    };
    for (const Case& c : kCases)
    {
        ScriptingGCHandle holder;
        // Any kind but weak is stored as strong: the last case passes 0 and must read back
        // kStrong. A null target takes no handle, whatever the kind.
        const ScriptingGCHandleValue handle = holder.Acquire(c.target, c.kind);
        EXPECT_EQ(holder.IsHeld(), c.held) << c.label;
        EXPECT_EQ(handle, holder.handle) << c.label;
        EXPECT_EQ(holder.kind, c.storedKind) << c.label;
        EXPECT_EQ(holder.object, c.keepsPointer ? object : nullptr) << c.label;
        // Resolving gives the target in both forms, although the pointer field checked above is
        // null for the weak case.
        EXPECT_EQ(holder.Resolve(), c.target) << c.label;
        EXPECT_EQ(ScriptingGCHandleGetTarget(holder.handle), c.target) << c.label;
        // This also runs for the null case, where nothing is held: releasing an empty holder
        // leaves it empty.
        holder.Release();
        EXPECT_EQ(holder.handle, kScriptingGCHandleNone) << c.label;
        EXPECT_EQ(holder.kind, ScriptingGCHandle::kNone) << c.label;
        EXPECT_EQ(holder.object, nullptr) << c.label;
        EXPECT_EQ(holder.Resolve(), nullptr) << c.label;
    }
    EXPECT_EQ(ScriptingGCHandleGetTarget(kScriptingGCHandleNone), nullptr);
}

TEST(ScriptingGCHandleHolder, ATrackedReferenceWrapperPointsAtItsHolder)
{
    ScriptingGCHandle holder;
    ScriptingObjectPtr first = GetOrCreateTrackedReferenceWrapper(holder, ManagedClassOf<Game::Echo>());
    ASSERT_NE(first, nullptr);
    // The wrapper stores the holder's address, not an engine object's, so the holder must stay in
    // place for as long as the wrapper is used.
    EXPECT_EQ(GetCachedNativePointer(first), &holder);
    EXPECT_EQ(holder.kind, ScriptingGCHandle::kStrong);
    EXPECT_EQ(GetOrCreateTrackedReferenceWrapper(holder, ManagedClassOf<Game::Echo>()), first);
    holder.Release();
    // After the release the holder has forgotten its wrapper, so the same call makes another one
    // and takes a new strong handle. That is why a second release follows.
    EXPECT_NE(GetOrCreateTrackedReferenceWrapper(holder, ManagedClassOf<Game::Echo>()), first);
    holder.Release();
}

TEST(ScriptingObjectNew, AbstractClassesAndConstructorsThatThrowAreLogged)
{
    ManagedManagerScope manager;
    manager.Start();  // the exception texts come from the engine's helper
    LogCapture log;
    // An abstract class can't be instantiated: the caller gets null and the log gets one entry,
    // with no exception raised here.
    EXPECT_EQ(ScriptingObjectNew(ManagedClassOf<Game::Abstract>()), nullptr);
    EXPECT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(ScriptingObjectNewOrNull(nullptr), nullptr);
    EXPECT_EQ(log.entries.size(), 1u) << "a null class is no error";

    // Creation only allocates, so even a class whose constructor throws gives an object. The
    // exception appears when the constructor is run below, and there it goes to the log.
    ScriptingObjectPtr thrower = ScriptingObjectNew(ManagedClassOf<Game::ThrowingConstructed>());
    ASSERT_NE(thrower, nullptr) << "no constructor ran";
    ScriptingObjectConstructLogged(thrower);
    EXPECT_EQ(log.entries.size(), 2u);
    EXPECT_EQ(log.entries.back().logType, kLogTypeException);
    // A null object is skipped without a log entry, so the result of a failed creation can be
    // passed straight on.
    ScriptingObjectConstructLogged(nullptr);
    EXPECT_EQ(log.entries.size(), 2u);

    const int32_t before = Game::Constructed::s_Constructions;
    ScriptingObjectPtr constructed = ScriptingObjectNew(ManagedClassOf<Game::Constructed>());
    // The count is unchanged after creation and goes up by one after the explicit call, which
    // shows that allocation and construction are separate steps.
    EXPECT_EQ(Game::Constructed::s_Constructions, before);
    ScriptingExceptionPtr exception = nullptr;
    EXPECT_TRUE(ScriptingObjectInvokeDefaultConstructor(constructed, exception));
    EXPECT_EQ(Game::Constructed::s_Constructions, before + 1);
}

}  // namespace managed_wrappers_tests
