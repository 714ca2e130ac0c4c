// The script method cache: classification, the fixed rows and their checks, the message rows,
// sharing and freeing, the listeners, and the lookup of methods by run-time name.
#include <xxhash.h>

#include <string>
#include <vector>

#include "Platform/ClassLibrary/Collections/Interfaces.h"
#include "Runtime/Core/Startup/GlobalCallbacks.h"
#include "Runtime/Objects/BaseObjects/EngineMessage.h"
#include "Runtime/Scripting/ManagedScriptCache.h"
#include "Runtime/Scripting/Tests/ScriptingTestSupport.h"

namespace managed_script_cache_tests
{

using namespace scripting_test;
using quorax::Ref;

namespace CacheTest
{
    using namespace quorax;
    using Enumerator = Ref<System::Collections::IEnumerator>;

    // Plain is the base of Derived, Ordered and Inheriting, so a method added or removed here
    // changes their rows too. It declares no Awake on purpose: a test expects that row to stay
    // empty.
    class Plain : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(Plain, "CacheTest", "Plain", MorvaEngine::ManagedBehaviour)
    public:
        void Update() {}
        void Start() {}
        void OnCollisionEnter(Ref<System::Object>) {}
        void OnLevelWasLoaded(int32_t) {}
    };

    // Redeclares Update only. Start must stay inherited, because the lookup by name uses this
    // class to show that base classes are searched.
    class Derived : public Plain
    {
        QUORAX_CLASS(Derived, "CacheTest", "Derived", Plain)
    public:
        void Update() {}
    };

    // Carries its execution order.
    class Ordered : public Plain
    {
        QUORAX_CLASS(Ordered, "CacheTest", "Ordered", Plain)
    };

    // Declares nothing of its own, so whatever fills its rows has to come from Plain.
    class Inheriting : public Plain
    {
        QUORAX_CLASS(Inheriting, "CacheTest", "Inheriting", Plain)
    };

    // Nearly every method here breaks one rule and has its own expected report. The two exceptions
    // are the static Update, which is passed over silently, and Start, which is accepted as a
    // coroutine.
    class Faulty : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(Faulty, "CacheTest", "Faulty", MorvaEngine::ManagedBehaviour)
    public:
        static void Update() {}
        Enumerator Start() { return Enumerator(); }
        Enumerator Awake() { return Enumerator(); }
        void LateUpdate(int32_t) {}
        void OnRenderImage(Ref<System::Object>, Ref<System::Object>, int32_t) {}
        void OnCollisionEnter(int32_t) {}
        void OnApplicationQuit(bool) {}
        void OnTriggerEnter(Ref<System::Object>, int32_t) {}
    };

    // OnRenderImage has the right number of parameters but the wrong types, so it passes the count
    // check and reaches the type check. The valid OnDestroy shows that one rejected method does
    // not cost the class its others.
    class WrongTypes : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(WrongTypes, "CacheTest", "WrongTypes", MorvaEngine::ManagedBehaviour)
    public:
        void OnRenderImage(int32_t, int32_t) {}
        void OnDestroy() {}
    };

    // The engine assembly's remote-call attribute, as legacy networking declares it.
    class RPC final : public System::Attribute
    {
        QUORAX_CLASS(RPC, "MorvaEngine", "RPC", System::Attribute)
    };

    // Puts a marked method in a base class, so that a search which stopped at Remote itself would
    // miss it.
    class RemoteBase : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(RemoteBase, "CacheTest", "RemoteBase", MorvaEngine::ManagedBehaviour)

    public:
        void Sync() {}
    };

    // One method for each case: marked, unmarked, and marked but static. Only the first may reach
    // the hook.
    class Remote : public RemoteBase
    {
        QUORAX_CLASS(Remote, "CacheTest", "Remote", RemoteBase)

    public:
        void Ping() {}
        void Local() {}
        static void Announce() {}
    };

    class Asset : public MorvaEngine::ScriptableObject
    {
        QUORAX_CLASS(Asset, "CacheTest", "Asset", MorvaEngine::ScriptableObject)
    };
}

QUORAX_REGISTER(CacheTest::Plain, "Game.dll")
{
    QUORAX_METHOD(Update);
    QUORAX_METHOD(Start);
    QUORAX_METHOD(OnCollisionEnter);
    QUORAX_METHOD(OnLevelWasLoaded);
}
QUORAX_REGISTER(CacheTest::Derived, "Game.dll")
{
    QUORAX_METHOD(Update);
}
// The order 55 is read back by the test that creates a cache with order 0.
QUORAX_REGISTER(CacheTest::Ordered, "Game.dll") { QUORAX_CLASS_ATTRIBUTE(MorvaEngine::DefaultExecutionOrder, 55); }
QUORAX_REGISTER(CacheTest::Inheriting, "Game.dll") {}
QUORAX_REGISTER(CacheTest::Faulty, "Game.dll")
{
    QUORAX_METHOD(Update);
    QUORAX_METHOD(Start);
    QUORAX_METHOD(Awake);
    QUORAX_METHOD(LateUpdate);
    QUORAX_METHOD(OnRenderImage);
    QUORAX_METHOD(OnCollisionEnter);
    QUORAX_METHOD(OnApplicationQuit);
    QUORAX_METHOD(OnTriggerEnter);
}
QUORAX_REGISTER(CacheTest::WrongTypes, "Game.dll")
{
    QUORAX_METHOD(OnRenderImage);
    QUORAX_METHOD(OnDestroy);
}
QUORAX_REGISTER(CacheTest::Asset, "Game.dll") {}
QUORAX_REGISTER(CacheTest::RPC, "MorvaEngine.dll") {}
QUORAX_REGISTER(CacheTest::RemoteBase, "Game.dll")
{
    // The mark is attached here and not at the declaration; without it Sync would be an ordinary
    // method to the cache.
    QUORAX_METHOD(Sync, QUORAX_ATTRIBUTE(CacheTest::RPC));
}
QUORAX_REGISTER(CacheTest::Remote, "Game.dll")
{
    QUORAX_METHOD(Ping, QUORAX_ATTRIBUTE(CacheTest::RPC));
    QUORAX_METHOD(Local);
    QUORAX_METHOD(Announce, QUORAX_ATTRIBUTE(CacheTest::RPC));
}

namespace
{
    // Gives the row of an engine message in a cache's methods. The fixed rows come first and the
    // messages follow by index, so a message with index 3 sits at kScriptMethodRowCount + 3. An
    // unknown name fails the running test and gives -1, which is no row.
    int MessageRow(const char* name)
    {
        for (EngineMessage* message : GetEngineMessages())
            if (strcmp(message->name, name) == 0)
                return kScriptMethodRowCount + message->index;
        ADD_FAILURE() << "no message " << name;
        return -1;
    }

    // Asks for exactly one match, so a report that is logged twice fails just as a missing one
    // does.
    bool Logged(const LogCapture& log, const std::string& text)
    {
        return log.Count(text) == 1;
    }

    // Gives each test a running manager, and with it the table of shared caches. The scope is a
    // member, so it is destroyed after TearDown: the held caches are released while the manager
    // still exists.
    class ManagedScriptCacheTest : public ::testing::Test
    {
    protected:
        void SetUp() override { m_Scope.Start(); }

        // A cache held by the test (and the manager's table) until the end of the test.
        ManagedScriptCache* Held(ScriptingClassPtr klass)
        {
            ManagedScriptCache* cache = GetOrCreateManagedScriptCache(klass, nullptr, 0);
            // GetOrCreateManagedScriptCache adds no reference for its caller, so the test takes
            // its own here. Holding the same class twice stores the pointer twice, and TearDown
            // then releases it twice, which keeps the count balanced.
            ManagedScriptCache::Retain(cache);
            m_Held.push_back(cache);
            return cache;
        }
        void TearDown() override
        {
            for (ManagedScriptCache* cache : m_Held)
                ManagedScriptCache::Release(cache);
        }

        ManagedManagerScope m_Scope;
        std::vector<ManagedScriptCache*> m_Held;
    };
}

// klass is a function, not a value, so the class is looked up when the test runs and not when the
// parameters are built.
struct ClassificationCase
{
    // Becomes the last part of the test's name, so it must be unique and made of letters, digits
    // and underscores.
    const char* what;
    ScriptingClassPtr (*klass)();
    int scriptType;
};

class ScriptClassification : public ManagedScriptCacheTest, public ::testing::WithParamInterface<ClassificationCase> {};

TEST_P(ScriptClassification, ClassifiesTheClass)
{
    ManagedScriptCache* cache = Held(GetParam().klass());
    EXPECT_EQ(cache->scriptType, GetParam().scriptType);
    // Only these two kinds get method rows. The others, even a null class, still get a cache that
    // can be held and asked for its type, but its methods are empty.
    const bool usable = GetParam().scriptType == kScriptTypeManagedBehaviour || GetParam().scriptType == kScriptTypeScriptableObject;
    EXPECT_EQ(cache->methods.empty(), !usable);
}

// An interface counts as abstract. Box`1 is the metadata name of a generic class with one type
// parameter; it is looked up by that name in the image that also holds Game::Echo, which serves
// only to find the image.
INSTANTIATE_TEST_SUITE_P(
    Classes, ScriptClassification,
    ::testing::Values(ClassificationCase{ "behaviour", [] { return ManagedClassOf<CacheTest::Plain>(); }, kScriptTypeManagedBehaviour },
                      ClassificationCase{ "script_object", [] { return ManagedClassOf<CacheTest::Asset>(); }, kScriptTypeScriptableObject },
                      ClassificationCase{ "neither", [] { return ManagedClassOf<Game::Echo>(); }, kScriptTypeNotDerived },
                      ClassificationCase{ "abstract", [] { return ManagedClassOf<Game::Abstract>(); }, kScriptTypeAbstract },
                      ClassificationCase{ "interface", [] { return ManagedClassOf<System::Collections::IEnumerator>(); }, kScriptTypeAbstract },
                      ClassificationCase{ "generic",
                                          [] { return ScriptingClassFromImage(ScriptingClassGetImage(ManagedClassOf<Game::Echo>()), "Game", "Box`1"); },
                                          kScriptTypeGeneric },
                      ClassificationCase{ "no_class", [] { return ScriptingClassPtr(nullptr); }, kScriptTypeClassNotFound }),
    [](const ::testing::TestParamInfo<ClassificationCase>& info) { return std::string(info.param.what); });

namespace
{
    // The hook is a free function, so what it hears goes into a variable at namespace scope. That
    // outlives a test, which must therefore clear it first.
    std::vector<std::string> s_RemoteCalls;
    void RecordRemoteCall(const char* name, uint8_t) { s_RemoteCalls.push_back(name); }
}

TEST_F(ManagedScriptCacheTest, RemoteCallMethodsOfTheClassChainGoToTheNetworkingHook)
{
    s_RemoteCalls.clear();
    Held(ManagedClassOf<CacheTest::Plain>());
    EXPECT_TRUE(s_RemoteCalls.empty()) << "no hook installed";
    // The hook is called while a cache is being built, so it has to be in place before Remote's
    // cache is first asked for.
    NetworkRPCHook = &RecordRemoteCall;
    Held(ManagedClassOf<CacheTest::Remote>());
    // Taken out before the check, so that caches built by later tests do not reach the recorder.
    NetworkRPCHook = nullptr;
    // The class first, then its bases; static methods and unmarked ones are not remote calls.
    EXPECT_EQ((std::vector<std::string>{"Ping", "Sync"}), s_RemoteCalls);
}

// The kinds are written as plain numbers, so renumbering the constants fails here even if all code
// using their names still builds. The text for -7 leaves out the class name it is given.
TEST(ScriptTypeMessage, TextsOfTheKinds)
{
    EXPECT_EQ(GetScriptTypeMessage(0, "A"), "");
    EXPECT_EQ(GetScriptTypeMessage(1, "A"), "");
    EXPECT_EQ(GetScriptTypeMessage(-3, "A"), "");
    EXPECT_EQ(GetScriptTypeMessage(-1, "A"), "The class named 'A' is not yet initialized!");
    EXPECT_EQ(GetScriptTypeMessage(-2, "A"), "The class named 'A' is not derived from ManagedBehaviour or ScriptableObject!");
    EXPECT_EQ(GetScriptTypeMessage(-4, "A"), "The class named 'A' is abstract. The script class can't be abstract!");
    EXPECT_EQ(GetScriptTypeMessage(-6, ""), "The class named 'Unknown' is generic. Generic ManagedBehaviours are not supported!");
    EXPECT_EQ(GetScriptTypeMessage(-7, "A"), "The referenced script on this Behaviour is missing!");
}

TEST_F(ManagedScriptCacheTest, PlainMethodsFillTheirRows)
{
    ManagedScriptCache* cache = Held(ManagedClassOf<CacheTest::Plain>());
    // The table has its full size whatever the class declares: a method the class lacks is an
    // empty row, not a missing one.
    ASSERT_EQ(cache->methods.size(), kScriptMethodRowCount + GetEngineMessages().size());
    EXPECT_STREQ(ScriptingMethodGetName(cache->GetMethod(kScriptMethodUpdate)), "Update");
    EXPECT_TRUE(cache->GetMethod(kScriptMethodStart));
    // A plain Start fills both this row and the one above. A Start that returns an enumerator
    // fills only this one, as the test with Faulty shows.
    EXPECT_TRUE(cache->GetMethod(kScriptMethodCoroutineStart));
    EXPECT_FALSE(cache->GetMethod(kScriptMethodAwake));
    EXPECT_TRUE(cache->GetMethod(MessageRow("OnCollisionEnter"))) << "a System.Object parameter takes any message value";
    EXPECT_EQ(cache->methods[kScriptMethodUpdate].flags, 0);
}

// Derived's Update row must name Derived as the declaring class, while Inheriting's must hold the
// very method that Plain's row holds.
TEST_F(ManagedScriptCacheTest, TheNearestDeclarationWins)
{
    ManagedScriptCache* base = Held(ManagedClassOf<CacheTest::Plain>());
    ManagedScriptCache* derived = Held(ManagedClassOf<CacheTest::Derived>());
    ManagedScriptCache* inheriting = Held(ManagedClassOf<CacheTest::Inheriting>());
    EXPECT_EQ(ScriptingMethodGetClass(derived->GetMethod(kScriptMethodUpdate)), ManagedClassOf<CacheTest::Derived>());
    EXPECT_EQ(inheriting->GetMethod(kScriptMethodUpdate), base->GetMethod(kScriptMethodUpdate));
}

TEST_F(ManagedScriptCacheTest, WrongSignaturesAreReportedOnceAndLeftOut)
{
    // The reports are written while the cache is built, so the capture has to begin before the
    // class is first asked for.
    LogCapture log;
    ManagedScriptCache* cache = Held(ManagedClassOf<CacheTest::Faulty>());
    EXPECT_FALSE(cache->GetMethod(kScriptMethodUpdate)) << "static methods are not script methods";
    EXPECT_FALSE(cache->GetMethod(kScriptMethodStart)) << "a coroutine Start is not called as a plain one";
    EXPECT_TRUE(cache->GetMethod(kScriptMethodCoroutineStart));
    EXPECT_FALSE(cache->GetMethod(kScriptMethodAwake));
    EXPECT_FALSE(cache->GetMethod(kScriptMethodLateUpdate));
    EXPECT_FALSE(cache->GetMethod(kScriptMethodOnRenderImage));
    EXPECT_FALSE(cache->GetMethod(MessageRow("OnCollisionEnter")));
    EXPECT_FALSE(cache->GetMethod(MessageRow("OnApplicationQuit")));
    EXPECT_FALSE(cache->GetMethod(MessageRow("OnTriggerEnter")));

    // Reports on fixed rows name the class in brackets; reports on message rows do not. The texts
    // are matched as they stand, line breaks included.
    const std::vector<std::string> reports = {
        "Script error (Faulty): Awake() can not be a coroutine.",
        "Script error (Faulty): LateUpdate() can not take parameters.",
        "Script error (Faulty): OnRenderImage.\nThe function must have exactly 2 parameters.\nThe function will be ignored.",
        "Script error: OnCollisionEnter\nThis message parameter has to be of type: Collision\nThe message will be ignored.",
        "Script error: OnApplicationQuit\nThe message may not have any parameters.\nThe message will be ignored.",
        "Script error: OnTriggerEnter\nThe message must have 0 or 1 parameters.\nThe message will be ignored.",
    };
    for (const std::string& report : reports)
        EXPECT_TRUE(Logged(log, report)) << report;
    // The static Update is left out without a word. A report on it in the form used for Awake
    // would contain "): Update(", so no entry may have that text.
    for (const auto& entry : log.entries)
        EXPECT_EQ(entry.message.find("): Update("), std::string::npos) << entry.message;

    // Shared: asking again builds nothing and reports nothing.
    const size_t before = log.entries.size();
    EXPECT_EQ(GetOrCreateManagedScriptCache(ManagedClassOf<CacheTest::Faulty>(), nullptr, 0), cache);
    EXPECT_EQ(log.entries.size(), before);
}

TEST_F(ManagedScriptCacheTest, ParameterTypesOfAFixedRowAreChecked)
{
    LogCapture log;
    ManagedScriptCache* cache = Held(ManagedClassOf<CacheTest::WrongTypes>());
    EXPECT_FALSE(cache->GetMethod(kScriptMethodOnRenderImage));
    EXPECT_TRUE(cache->GetMethod(kScriptMethodOnDestroy));
    // This text has no space before the bracket, unlike the reports on Faulty, and is matched that
    // way.
    EXPECT_TRUE(Logged(log, "Script error(WrongTypes): OnRenderImage.\nThe function parameters have to be of type: RenderTexture and "
                            "RenderTexture.\nThe function will be ignored."));
}

// A warning does not empty the row. It is logged only when the cache is built, so Plain must not
// be in the table yet when the capture starts; the releases at the end of each test see to that.
TEST_F(ManagedScriptCacheTest, ADeprecatedMessageWarnsAndIsKept)
{
    LogCapture log;
    ManagedScriptCache* cache = Held(ManagedClassOf<CacheTest::Plain>());
    EXPECT_TRUE(cache->GetMethod(MessageRow("OnLevelWasLoaded")));
    EXPECT_TRUE(Logged(log, "OnLevelWasLoaded was found on Plain\nThis message has been deprecated and will be removed in a later version of "
                            "Morva.\nAdd a delegate to SceneManager.sceneLoaded instead to get notifications after scene loading has completed"));
}

TEST_F(ManagedScriptCacheTest, SharedByClassAndFreedWithTheLastHolder)
{
    ScriptingManager& manager = *GetManagedManagerIfExists();
    const ScriptingClassPtr klass = ManagedClassOf<CacheTest::Asset>();
    ManagedScriptCache* first = GetOrCreateManagedScriptCache(klass, nullptr, 0);
    ManagedScriptCache::Retain(first);
    ManagedScriptCache* second = GetOrCreateManagedScriptCache(klass, nullptr, 7);
    ManagedScriptCache::Retain(second);
    ASSERT_EQ(first, second);
    EXPECT_EQ(first->executionOrder, 7) << "a non-zero order replaces the cache's";
    // One reference belongs to the table and one to each of the two Retain calls.
    EXPECT_EQ(first->referenceCount, 3);
    EXPECT_EQ(manager.FindScriptCache(klass), first);

    // The count goes from 3 to 2, the table and one holder, so the class can still be found.
    ManagedScriptCache::Release(first);
    EXPECT_EQ(manager.FindScriptCache(klass), second) << "one holder is left";
    // The count falls to 1, which is the table's own reference, and that makes the table give it
    // up as well. Neither pointer may be used after this.
    ManagedScriptCache::Release(second);
    EXPECT_EQ(manager.FindScriptCache(klass), nullptr) << "the table lets go with the last holder";
    // A new cache is built for the class now.
    ManagedScriptCache* again = Held(klass);
    // The table's reference and the one taken by Held.
    EXPECT_EQ(again->referenceCount, 2);
}

namespace
{
    // Keeps the listener's number beside the cache, so one comparison checks the order of the
    // calls and what was passed.
    std::vector<std::pair<int, ManagedScriptCache*>> s_Announced;
    void FirstListener(ManagedScriptCache* cache) { s_Announced.emplace_back(1, cache); }
    void SecondListener(ManagedScriptCache* cache) { s_Announced.emplace_back(2, cache); }
}

TEST_F(ManagedScriptCacheTest, NewCachesAreAnnouncedToTheListenersInOrder)
{
    s_Announced.clear();
    GetGlobalCallbacks().scriptCacheCreated.Register(&FirstListener);
    GetGlobalCallbacks().scriptCacheCreated.Register(&SecondListener);
    ManagedScriptCache* cache = Held(ManagedClassOf<CacheTest::Inheriting>());
    // The second request finds the cache in the table and announces nothing, which is why two
    // entries are expected and not four.
    Held(ManagedClassOf<CacheTest::Inheriting>());
    // The callbacks are global, so listeners left registered would go on recording in later tests.
    GetGlobalCallbacks().scriptCacheCreated.Unregister(&FirstListener);
    GetGlobalCallbacks().scriptCacheCreated.Unregister(&SecondListener);
    const std::vector<std::pair<int, ManagedScriptCache*>> expected = { { 1, cache }, { 2, cache } };
    EXPECT_EQ(s_Announced, expected);
}

TEST_F(ManagedScriptCacheTest, OrderZeroAsksTheHelperAndAGivenOrderIsKept)
{
    // Calls the creating function directly, because GetOrCreateManagedScriptCache would share one
    // cache between the two requests for Ordered.
    ManagedScriptCache* given = CreateManagedScriptCache(ManagedClassOf<CacheTest::Ordered>(), nullptr, -40);
    EXPECT_EQ(given->executionOrder, -40) << "not the class's own order";
    ManagedScriptCache* asked = CreateManagedScriptCache(ManagedClassOf<CacheTest::Ordered>(), nullptr, 0);
    EXPECT_EQ(asked->executionOrder, 55);
    // Neither Derived nor its base Plain carries an order, so the answer stays 0.
    ManagedScriptCache* unordered = CreateManagedScriptCache(ManagedClassOf<CacheTest::Derived>(), nullptr, 0);
    EXPECT_EQ(unordered->executionOrder, 0);
    // These caches were never retained, so a single Release gives up the reference that creation
    // left on each.
    ManagedScriptCache::Release(unordered);
    ManagedScriptCache::Release(given);
    ManagedScriptCache::Release(asked);
}

TEST(ScriptMethodTable, RowsCanBeRegistered)
{
    EXPECT_STREQ(GetScriptMethodName(kScriptMethodOnAudioFilterRead), "OnAudioFilterRead");
    // The row may already hold the animation module's name when that module is linked.
    RegisterScriptMethod(kScriptMethodOnStateEnter, nullptr, "OnStateProbe");
    // A later registration replaces the row's name, and a null name empties the row again.
    EXPECT_STREQ(GetScriptMethodName(kScriptMethodOnStateEnter), "OnStateProbe");
    RegisterScriptMethod(kScriptMethodOnStateEnter, nullptr, nullptr);
    EXPECT_EQ(GetScriptMethodName(kScriptMethodOnStateEnter), nullptr);
    // kScriptMethodRowCount is one past the last fixed row. A name registered there cannot be read
    // back; asking for it gives null.
    RegisterScriptMethod(kScriptMethodRowCount, nullptr, "Outside");
    EXPECT_EQ(GetScriptMethodName(kScriptMethodRowCount), nullptr);
}

TEST(MethodByNameCache, MissesAreRememberedToo)
{
    // Empties the cache first, so that lookups made by earlier tests cannot answer these and upset
    // the count of queries.
    ClearMethodByNameCache();
    const ScriptingClassPtr klass = ManagedClassOf<CacheTest::Derived>();
    const uint64_t before = GetMethodByNameCacheMetadataQueries();
    EXPECT_FALSE(FindMethodByNameCached(klass, "NoSuchMethod"));
    EXPECT_FALSE(FindMethodByNameCached(klass, "NoSuchMethod"));
    // Two lookups of a missing name cost one query: the first miss is stored and answers the
    // second.
    EXPECT_EQ(GetMethodByNameCacheMetadataQueries(), before + 1);
    const ScriptingMethod start = FindMethodByNameCached(klass, "Start");
    EXPECT_STREQ(ScriptingMethodGetName(start), "Start") << "base classes are searched";
    EXPECT_EQ(FindMethodByNameCached(klass, "Start"), start);
    // Finding Start in the base class adds one query, not one for each class searched, and
    // repeating the lookup adds none.
    EXPECT_EQ(GetMethodByNameCacheMetadataQueries(), before + 2);
    ClearMethodByNameCache();
    FindMethodByNameCached(klass, "Start");
    // Clearing drops the stored answers but not the counter, which therefore goes on from before +
    // 2.
    EXPECT_EQ(GetMethodByNameCacheMetadataQueries(), before + 3) << "emptied, the lookup asks again";
}

TEST(MethodByNameCache, TheNameHashIsXXH32WithTheLookupSeed)
{
    // 16 is the length of the name without its terminating zero. The check with seed 0 below makes
    // sure that the seed really takes part.
    EXPECT_EQ(HashScriptMethodName("OnAnimationEvent"), XXH32("OnAnimationEvent", 16, 0x8f37154b));
    EXPECT_NE(HashScriptMethodName("OnAnimationEvent"), XXH32("OnAnimationEvent", 16, 0));
}

TEST(ManagedScriptCacheHolders, WithoutATableTheHoldersShareTheCreationsReference)
{
    // Takes the manager out of its slot so that no table can hold a reference, and remembers it so
    // that the slot can be restored.
    GameManager* saved = GetGameManagerIfExists(kManagedManagerSlot);
    SetGameManager(kManagedManagerSlot, nullptr);
    ManagedScriptCache* cache = CreateManagedScriptCache(nullptr, nullptr, 1);
    // Creation leaves a count of 1. With no table to own that reference, the first Retain takes it
    // over and the count stays at 1; the second raises it to 2.
    ManagedScriptCache::Retain(cache);
    ManagedScriptCache::Retain(cache);
    EXPECT_EQ(cache->referenceCount, 2) << "the first holder took the creation's reference";
    ManagedScriptCache::Release(cache);
    EXPECT_EQ(cache->referenceCount, 1) << "the second holder still has it";
    ManagedScriptCache::Release(cache);
    // Put back only after the last Release, so the whole life of the cache passes without a table.
    SetGameManager(kManagedManagerSlot, saved);
}

TEST(ManagedScriptCacheHolders, HoldersOutliveTheTable)
{
    // Declared outside the block because the pointer is used after the manager has gone.
    ManagedScriptCache* cache = nullptr;
    {
        ManagedManagerScope scope;
        scope.Start();
        cache = GetOrCreateManagedScriptCache(ManagedClassOf<CacheTest::Plain>(), nullptr, 0);
        ManagedScriptCache::Retain(cache);
        ManagedScriptCache::Retain(cache);
        EXPECT_EQ(cache->referenceCount, 3);
    }
    // Leaving the block destroys the scope, and the count goes from 3 to 2. The cache can still be
    // read because both holders keep it alive; the second Release below gives up the last
    // reference.
    EXPECT_EQ(cache->referenceCount, 2) << "the table's reference went with the manager";
    ManagedScriptCache::Release(cache);
    EXPECT_EQ(cache->referenceCount, 1);
    ManagedScriptCache::Release(cache);
}

}  // namespace managed_script_cache_tests
