// Application's log and low-memory callbacks through the engine's log hook (the fake engine's
// SetLogCallbackDefined registers it over the core's log-callback list and calls
// CallLogCallback by name), scenes by name, asynchronous operations and asset bundles.
#include "Managed/Api/Tests/ApiTestSupport.h"

#include <atomic>
#include <thread>

#include "Managed/Api/ApiTexts.h"
#include "Managed/Api/Application/Application.h"
#include "Managed/Api/Assets/AssetBundle.h"
#include "Managed/Api/Rendering/Shader.h"
#include "Managed/Api/Scenes/SceneManager.h"
#include "Managed/Api/Tests/FakeEngine/FakeForwarders.h"
#include "Platform/ClassLibrary/Action.h"
#include "Runtime/Core/Threads/Thread.h"

namespace application_tests
{

using namespace api_test;
using namespace MorvaEngine;
using fake_engine::LogSink;
using fake_engine::Recorder;

namespace
{
    // A log handler's target: what it was given, and where it ran.
    class LogListener final : public System::Object
    {
        QUORAX_CLASS(LogListener, "", "LogListener", System::Object)

    public:
        // Runs on whichever thread delivers the entry and notes that thread. The second text is
        // not looked at.
        void OnLog(Ref<System::String> message, Ref<System::String>, MorvaEngine::LogType type)
        {
            calls.fetch_add(1);
            lastMessage = message;
            lastType = type;
            ranOnMainThread = Thread::CurrentThreadIsMainThread();
        }
        // Atomic because handlers can be called from several threads. The fields after it are
        // plain, so they are to be read once the logging has finished.
        std::atomic<int32_t> calls;
        Ref<System::String> lastMessage;
        MorvaEngine::LogType lastType;
        bool ranOnMainThread;
    };

    using Callback = Application::LogCallback;

    class ApplicationTest : public ApiTest
    {
    protected:
        // Makes a new delegate at each call. Two delegates for the same listener and method are
        // equal, so one made later can remove one added earlier.
        static Ref<Callback> HandlerOf(Ref<LogListener> listener) { return Callback::Bind<&LogListener::OnLog>(listener); }
        // The any-thread handlers, as CallLogCallback would invoke them.
        static int32_t SubscribedCount()
        {
            // The handler list is a private static, so it is reached by its name through the
            // runtime. A rename of that field has to be repeated here.
            const QuoraxClass* klass = ClassOf<Application>();
            const QuoraxField* field = QuoraxClassGetFieldFromName(klass, "s_LogCallbackHandlerAnyThread");
            Ref<Callback> handlers = Ref<Callback>(*static_cast<Callback**>(QuoraxFieldGetStaticAddress(field)));
            // A delegate list that has become empty is null, which is why null counts as 0.
            // Otherwise the invocation list holds one item for each subscription, repeated ones
            // included.
            return handlers.Get() == nullptr ? 0 : handlers->GetInvocationList()->get_Length();
        }
    };
}

QUORAX_REGISTER(LogListener, "Assembly-CSharp.dll")
{
    QUORAX_METHOD(OnLog);
}

// Adding does not look for duplicates: the same handler added twice gives two calls for one entry.
TEST_F(ApplicationTest, AHandlerAddedTwiceRunsTwicePerEntry)
{
    LogSink sink;
    Ref<LogListener> listener = New<LogListener>();
    Ref<Callback> handler = HandlerOf(listener);
    Application::add_logMessageAnyThread(handler);
    Application::add_logMessageAnyThread(handler);
    Debug::Log(QUORAX_STR("dealt"));
    EXPECT_EQ(2, listener->calls.load());
    EXPECT_EQ("dealt", Utf8(listener->lastMessage));
    EXPECT_EQ(MorvaEngine::LogType::Log, listener->lastType);
    // Each removal takes out one subscription, so two adds need two removals before the count is
    // back at 0.
    Application::remove_logMessageAnyThread(handler);
    Application::remove_logMessageAnyThread(handler);
    EXPECT_EQ(0, SubscribedCount());
}

// An entry logged on the main thread is offered to both kinds of handler. With just the any-thread
// one subscribed, it must arrive once and not a second time through the main-thread path.
TEST_F(ApplicationTest, AMainThreadEntryReachesTheAnyThreadHandlerOnce)
{
    LogSink sink;
    Ref<LogListener> listener = New<LogListener>();
    Ref<Callback> handler = HandlerOf(listener);
    Application::add_logMessageAnyThread(handler);
    Debug::LogError(QUORAX_STR("lost"));
    EXPECT_EQ(1, listener->calls.load());
    EXPECT_TRUE(listener->ranOnMainThread);
    auto call = Recorder().Last(fake_engine::kCallLogCallbackRecord);
    // The record is optional, so it is checked before its arguments are read.
    ASSERT_TRUE(call.has_value());
    EXPECT_EQ("0, true", call->args) << "an error, from the main thread";
    Application::remove_logMessageAnyThread(handler);
}

// Follows one handler through its life: subscribing asks the engine for log callbacks, a
// main-thread warning arrives, a worker's entry does not, and nothing arrives after removal.
TEST_F(ApplicationTest, TheMainThreadHandlerTakesMainThreadEntriesUntilRemoved)
{
    LogSink sink;
    Ref<LogListener> listener = New<LogListener>();
    Ref<Callback> handler = HandlerOf(listener);
    // Taken before subscribing, so the check below measures the one request made by the add.
    const size_t asked = Recorder().Count("MorvaEngine.Application::SetLogCallbackDefined(System.Boolean)");
    Application::add_logMessageReceived(handler);
    EXPECT_EQ(asked + 1, Recorder().Count("MorvaEngine.Application::SetLogCallbackDefined(System.Boolean)"));
    Debug::LogWarning(QUORAX_STR("seen"));
    EXPECT_EQ(1, listener->calls.load());
    EXPECT_EQ("seen", Utf8(listener->lastMessage));
    EXPECT_EQ(MorvaEngine::LogType::Warning, listener->lastType);

    // An entry from another thread skips it.
    RunAttached([] { Debug::Log(QUORAX_STR("elsewhere")); });
    // Still 1 from the warning above, so the worker's entry was not counted.
    EXPECT_EQ(1, listener->calls.load());

    Application::remove_logMessageReceived(handler);
    Debug::Log(QUORAX_STR("gone"));
    EXPECT_EQ(1, listener->calls.load());
}

// Separates asking for the hook from registering it. Two adds make two requests, but the fake
// engine registers once, and removing the handlers neither asks again nor takes the hook away.
TEST_F(ApplicationTest, TheHookIsRegisteredOnceAndStaysAfterTheLastHandlerLeaves)
{
    LogSink sink;
    const int32_t registrations = fake_engine::LogHookRegistrations();
    Ref<LogListener> first = New<LogListener>();
    Ref<LogListener> second = New<LogListener>();
    Application::add_logMessageAnyThread(HandlerOf(first));
    Application::add_logMessageAnyThread(HandlerOf(second));
    EXPECT_EQ(2u, Recorder().Count("MorvaEngine.Application::SetLogCallbackDefined(System.Boolean)")) << "each add asks";
    EXPECT_EQ(registrations + 1, fake_engine::LogHookRegistrations()) << "the engine registers its hook once";

    // These are new delegates, equal to the ones added but not the same objects.
    Application::remove_logMessageAnyThread(HandlerOf(first));
    Application::remove_logMessageAnyThread(HandlerOf(second));
    EXPECT_EQ(2u, Recorder().Count("MorvaEngine.Application::SetLogCallbackDefined(System.Boolean)")) << "removing does not ask";
    EXPECT_TRUE(fake_engine::LogHookRegistered());
    const size_t delivered = Recorder().Count(fake_engine::kCallLogCallbackRecord);
    Debug::Log(QUORAX_STR("nobody listens"));
    // Delivery goes on with no handler left, so the managed side has to cope with null handler
    // lists.
    EXPECT_EQ(delivered + 1, Recorder().Count(fake_engine::kCallLogCallbackRecord)) << "entries still reach managed code";
    EXPECT_EQ(0, first->calls.load());
    EXPECT_EQ(0, second->calls.load());
}

// Two threads each add 200 handlers at the same time. If an add read the list, combined it and
// stored it without guarding against the other thread, one store could overwrite the other and the
// total would fall below 400.
TEST_F(ApplicationTest, TwoThreadsSubscribingAtOnceAreBothKept)
{
    constexpr int32_t kPerThread = 200;
    Ref<LogListener> listener = New<LogListener>();
    Ref<Array<Ref<Callback>>> handlers = Array<Ref<Callback>>::New(2 * kPerThread);
    // The delegates are made beforehand, so the threads spend their loops on subscribing and meet
    // more often.
    for (int32_t i = 0; i < 2 * kPerThread; ++i)
        handlers->at(i) = HandlerOf(listener);
    // Keeps the array alive and gives the threads a way to reach it without sharing a reference
    // from this stack.
    QuoraxGCHandle shared = QuoraxGCHandleNew(handlers.GetObject(), false);
    std::atomic<int> ready{ 0 };
    // Takes the index to start from: 0 covers handlers 0 to 199, and 200 covers 200 to 399.
    auto subscribe = [&](int32_t first) {
        // A thread has to be attached to the runtime before it touches managed objects, and
        // detached when it is done with them.
        QuoraxThread* thread = QuoraxThreadAttach(QuoraxDomainGet());
        {
            // Held in an inner scope so that the reference has ended before the stack is scrubbed
            // and the thread detached.
            Ref<Array<Ref<Callback>>> mine = Ref<Array<Ref<Callback>>>::FromObject(QuoraxGCHandleGetTarget(shared));
            ready.fetch_add(1);
            // Each thread waits until both have checked in, so neither gets a head start.
            while (ready.load() < 2)
            {
            }
            for (int32_t i = first; i < first + kPerThread; ++i)
                Application::add_logMessageAnyThread(mine->at(i));
        }
        ScrubStack();
        QuoraxThreadDetach(thread);
    };
    std::thread a(subscribe, 0), b(subscribe, kPerThread);
    a.join();
    b.join();
    // Freed after both joins, since each thread looks up the array through this handle.
    QuoraxGCHandleFree(shared);
    EXPECT_EQ(2 * kPerThread, SubscribedCount()) << "no subscription was lost";
    {
        LogSink sink;
        Debug::Log(QUORAX_STR("once"));
    }
    // One entry runs the whole list, and the handlers share one listener, so its count reaches
    // 400.
    EXPECT_EQ(2 * kPerThread, listener->calls.load());
    for (int32_t i = 0; i < 2 * kPerThread; ++i)
        Application::remove_logMessageAnyThread(handlers->at(i));
    EXPECT_EQ(0, SubscribedCount());
}

// The handler runs on the worker that logged and is not passed over to the main thread.
TEST_F(ApplicationTest, AWarningOnAWorkerReachesTheHandlerOnThatThread)
{
    LogSink sink;
    Ref<LogListener> listener = New<LogListener>();
    Ref<Callback> handler = HandlerOf(listener);
    Application::add_logMessageAnyThread(handler);
    RunAttached([] { Debug::LogWarning(QUORAX_STR("w")); });
    EXPECT_EQ(1, listener->calls.load());
    EXPECT_EQ("w", Utf8(listener->lastMessage));
    EXPECT_EQ(MorvaEngine::LogType::Warning, listener->lastType);
    EXPECT_FALSE(listener->ranOnMainThread);
    auto call = Recorder().Last(fake_engine::kCallLogCallbackRecord);
    ASSERT_TRUE(call.has_value());
    EXPECT_EQ("2, false", call->args) << "a warning, not from the main thread";
    // The recorder's own note of the calling thread, checked apart from the flag that was passed
    // as an argument.
    EXPECT_FALSE(call->mainThread);
    Application::remove_logMessageAnyThread(handler);
}

// Handlers run in the order they were added, so the one that throws has to be subscribed first for
// the second to be skipped.
TEST_F(ApplicationTest, AThrowingHandlerEndsTheEntryAndTheEngineGoesOn)
{
    LogSink sink;
    Ref<LogListener> listener = New<LogListener>();
    // Needs no listener object, as the lambda captures nothing.
    Ref<Callback> thrower = Callback::Create([](Ref<System::String>, Ref<System::String>, MorvaEngine::LogType) {
        Throw(New<System::InvalidOperationException>(QUORAX_STR("handler failed")));
    });
    Ref<Callback> after = HandlerOf(listener);
    Application::add_logMessageAnyThread(thrower);
    Application::add_logMessageAnyThread(after);
    const int32_t exceptions = fake_engine::LogHookExceptions();
    Debug::Log(QUORAX_STR("boom"));
    // The exception ends up in the fake engine's hook, which counts it; the log call itself
    // returns normally and the test goes on.
    EXPECT_EQ(exceptions + 1, fake_engine::LogHookExceptions());
    EXPECT_EQ(0, listener->calls.load()) << "the handlers after the one that threw do not run";
    Application::remove_logMessageAnyThread(thrower);
    Application::remove_logMessageAnyThread(after);
}

// The wrong delegate is passed under the type Ref<Callback>, since C++ would refuse it otherwise.
// The exception has to come before anything is stored, which the empty list shows.
TEST_F(ApplicationTest, SubscribingAnotherDelegateTypeRaisesAndChangesNothing)
{
    Ref<System::Action<>> other = System::Action<>::Create([] {});
    Raised<System::InvalidCastException>([&] { Application::add_logMessageAnyThread(Ref<Callback>::FromObject(other.GetObject())); });
    EXPECT_EQ(0, SubscribedCount());
}

// Calls the managed entry points directly, without the engine's hook. The last argument says
// whether the entry comes from the main thread, and the any-thread handler has to take both
// values.
TEST_F(ApplicationTest, CallLogCallbackHandsOffMainThreadEntriesToTheAnyThreadHandlerOnly)
{
    EXPECT_NO_THROW(Application::CallLowMemory()) << "no low-memory callback: nothing runs";
    Ref<LogListener> listener = New<LogListener>();
    Ref<Callback> handler = HandlerOf(listener);
    Application::add_logMessageAnyThread(handler);
    Application::CallLogCallback(QUORAX_STR("m"), QUORAX_STR(""), MorvaEngine::LogType::Assert, false);
    Application::CallLogCallback(QUORAX_STR("n"), QUORAX_STR(""), MorvaEngine::LogType::Exception, true);
    EXPECT_EQ(2, listener->calls.load()) << "the main-thread handler is null, the any-thread one takes both";
    EXPECT_EQ(MorvaEngine::LogType::Exception, listener->lastType);
    Application::remove_logMessageAnyThread(handler);
}

// [SECTION] Scenes by name
TEST_F(ApplicationTest, LoadSceneAdditiveAsyncAsksForAnAdditiveLoadByName)
{
    // The call takes both a name and an index; a load by name passes -1 for the index. The third
    // argument is true for an additive load and false for a single one.
    const char* call = "MorvaEngine.SceneManagement.SceneManager::LoadSceneAsyncNameIndexInternal(System.String,System.Int32,System.Boolean,"
                       "System.Boolean)";
    Ref<AsyncOperation> operation = Ref<AsyncOperation>::FromObject(fake_engine::NewOperation(ClassOf<AsyncOperation>()));
    Recorder().SetObjectResult(call, operation.GetObject());
    // The operation returned by the engine comes back as the same object.
    EXPECT_TRUE(ReferenceEquals(operation, Application::LoadSceneAdditiveAsync(QUORAX_STR("Hall"))));
    EXPECT_EQ("\"Hall\", -1, true, false", Recorder().Last(call)->args);
    SceneManagement::SceneManager::LoadSceneAsync(QUORAX_STR("Hall"), SceneManagement::LoadSceneMode::Single);
    EXPECT_EQ("\"Hall\", -1, false, false", Recorder().Last(call)->args);
}

// The first unload finds the scene and returns true. The same call made again then fails, because
// the scene is no longer loaded, and the engine's ArgumentException reaches the caller unchanged.
TEST_F(ApplicationTest, UnloadSceneUnloadsAtOnceAndLetsTheEngineErrorThrough)
{
    fake_engine::Forwarders().loadedScenes = { "Hall" };
    EXPECT_TRUE(Application::UnloadScene(QUORAX_STR("Hall")));
    // The -1 again stands for a scene given by name, and true asks for the unload to happen at
    // once.
    EXPECT_EQ("\"Hall\", -1, true",
              Recorder()
                  .Last("MorvaEngine.SceneManagement.SceneManager::UnloadSceneNameIndexInternal(System.String,System.Int32,System.Boolean,"
                        "System.Boolean&)")
                  ->args);
    EXPECT_EQ("Scene to unload is invalid", RaisedMessage<System::ArgumentException>([] { Application::UnloadScene(QUORAX_STR("Hall")); }));
}

// [SECTION] Asynchronous operations
TEST_F(ApplicationTest, AnOperationReadsAndWritesItsNativeOperation)
{
    Ref<AsyncOperation> operation = Ref<AsyncOperation>::FromObject(fake_engine::NewOperation(ClassOf<AsyncOperation>()));
    fake_engine::NativeOperation* native = fake_engine::NativeOperationOf(operation.GetObject());
    native->isDone = true;
    native->progress = 0.9f;
    EXPECT_TRUE(operation->get_isDone());
    EXPECT_EQ(0.9f, operation->get_progress());
    operation->set_priority(3);
    operation->set_allowSceneActivation(true);
    EXPECT_EQ(3, native->priority);
    EXPECT_TRUE(operation->get_allowSceneActivation());
}

TEST_F(ApplicationTest, FinalisersReleaseOperationsOnTheFinaliserThread)
{
    // Totals for the whole run, so the test compares against the values it found at the start.
    fake_engine::PoolCounts& counts = fake_engine::AsyncOperationCounts();
    const int32_t released = counts.released.load();
    const int32_t onMain = counts.releasedOnMainThread.load();
    std::vector<QuoraxGCHandle> handles;
    for (int i = 0; i < kManyObjects; ++i)
        handles.push_back(WeakOnWorker([] { return fake_engine::NewOperation(ClassOf<AssetBundleRequest>()); }));
    CollectAll();
    ExpectNearlyAllGone(handles);
    FreeAll(handles);
    // A collecting runtime must have released at least half of the objects; one that does not
    // collect must have released none.
    if (Collects())
        EXPECT_GE(counts.released.load() - released, kManyObjects / 2);
    else
        EXPECT_EQ(released, counts.released.load());
    EXPECT_EQ(onMain, counts.releasedOnMainThread.load()) << "never on the main thread";
}

// [SECTION] Asset bundles
TEST_F(ApplicationTest, TheShortLoadsPassNoChecksumAndNoOffset)
{
    Ref<AssetBundleCreateRequest> request =
        Ref<AssetBundleCreateRequest>::FromObject(fake_engine::NewOperation(ClassOf<AssetBundleCreateRequest>()));
    const char* fromFile = "MorvaEngine.AssetBundle::LoadFromFileAsync(System.String,System.UInt32,System.UInt64)";
    const char* fromMemory = "MorvaEngine.AssetBundle::LoadFromMemoryAsync(System.Byte[],System.UInt32)";
    Recorder().SetObjectResult(fromFile, request.GetObject());
    EXPECT_TRUE(ReferenceEquals(request, AssetBundle::LoadFromFileAsync(QUORAX_STR("tables.bundle"))));
    EXPECT_EQ("\"tables.bundle\", 0, 0", Recorder().Last(fromFile)->args);
    AssetBundle::LoadFromFileAsync(QUORAX_STR("tables.bundle"), 77, 4096);
    EXPECT_EQ("\"tables.bundle\", 77, 4096", Recorder().Last(fromFile)->args);
    AssetBundle::LoadFromMemoryAsync(Array<uint8_t>::New(4));
    EXPECT_EQ("<Byte[]>, 0", Recorder().Last(fromMemory)->args);
    // A null array is not checked on the managed side; it goes to the engine as it is, along with
    // the checksum.
    AssetBundle::LoadFromMemoryAsync(nullptr, 9);
    EXPECT_EQ("null, 9", Recorder().Last(fromMemory)->args);
}

namespace
{
    // One way of loading an asset, as a row for the shared test: the engine call it ends in, and
    // its forms with and without a type.
    struct AssetLoad
    {
        const char* call;
        void (*load)(Ref<AssetBundle> bundle, Ref<System::String> name, Ref<System::Type> type);
        // The form without a type, which is expected to ask for MorvaEngine.Object.
        void (*loadAsObject)(Ref<AssetBundle> bundle, Ref<System::String> name);
    };

    // Joins the application fixture to the parameter, so each row runs with a freshly installed
    // fake engine.
    class AssetLoadTest : public ApplicationTest, public ::testing::WithParamInterface<AssetLoad>
    {
    };

    // The three loads promise the same checks in the same order. A further kind of load needs just
    // one more row here.
    const AssetLoad kAssetLoads[] = {
        { "MorvaEngine.AssetBundle::LoadAsset_Internal(System.String,System.Type)",
          [](Ref<AssetBundle> b, Ref<System::String> n, Ref<System::Type> t) { b->LoadAsset(n, t); },
          [](Ref<AssetBundle> b, Ref<System::String> n) { b->LoadAsset(n); } },
        { "MorvaEngine.AssetBundle::LoadAssetAsync_Internal(System.String,System.Type)",
          [](Ref<AssetBundle> b, Ref<System::String> n, Ref<System::Type> t) { b->LoadAssetAsync(n, t); },
          [](Ref<AssetBundle> b, Ref<System::String> n) { b->LoadAssetAsync(n); } },
        { "MorvaEngine.AssetBundle::LoadAssetWithSubAssets_Internal(System.String,System.Type)",
          [](Ref<AssetBundle> b, Ref<System::String> n, Ref<System::Type> t) { b->LoadAssetWithSubAssets(n, t); },
          [](Ref<AssetBundle> b, Ref<System::String> n) { b->LoadAssetWithSubAssets(n); } },
    };
}

// The order of the checks shows because later arguments are wrong as well: a null name with a null
// type reports the name, an empty name with a null type reports the emptiness, and the type is
// reported once the name is good.
TEST_P(AssetLoadTest, ChecksNameThenEmptinessThenTypeBeforeTheEngine)
{
    const AssetLoad& load = GetParam();
    Ref<AssetBundle> bundle = Ref<AssetBundle>::FromObject(fake_engine::NewEngineObject(ClassOf<AssetBundle>(), "tables"));
    Ref<System::Type> type = TypeOf<Texture>();
    EXPECT_EQ(Utf8(ApiTexts::AssetNameNull()),
              RaisedMessage<System::NullReferenceException>([&] { load.load(bundle, nullptr, nullptr); }));
    EXPECT_EQ(Utf8(ApiTexts::AssetNameEmpty()), RaisedMessage<System::ArgumentException>([&] { load.load(bundle, QUORAX_STR(""), nullptr); }));
    EXPECT_EQ(Utf8(ApiTexts::AssetTypeNull()),
              RaisedMessage<System::NullReferenceException>([&] { load.load(bundle, QUORAX_STR("chips"), nullptr); }));
    // Counted before the good calls below, so a single engine call made by a failed check would
    // show.
    EXPECT_EQ(0u, Recorder().Count(load.call)) << "no check reaches the engine";

    load.load(bundle, QUORAX_STR("chips"), type);
    EXPECT_EQ("<AssetBundle>, \"chips\", typeof(MorvaEngine.Texture)", Recorder().Last(load.call)->args);
    // Leaving out the type has to record the same bundle and name, with the base object type
    // filled in.
    load.loadAsObject(bundle, QUORAX_STR("chips"));
    EXPECT_EQ("<AssetBundle>, \"chips\", typeof(MorvaEngine.Object)", Recorder().Last(load.call)->args);
}

// Makes one test for each row of the table, so a failure names the load it belongs to by its
// index.
INSTANTIATE_TEST_SUITE_P(Loads, AssetLoadTest, ::testing::ValuesIn(kAssetLoads));

}  // namespace application_tests
