// The player's drain of native messages: lookup by name and path, the call of script
// components' methods, the console lines, and the conversion of message values to managed
// objects.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Host/HostPlatformQueues.h"
#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Player/PlayerLifecycle.h"
#include "Runtime/Objects/Player/PlayerLoop.h"
#include "Runtime/Objects/Player/PlayerLoopSlots.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Scripting/Behaviour/ManagedBehaviour.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Scripting/Tests/ScriptingTestSupport.h"

namespace native_messages_tests
{

namespace
{
    // One recorded method call. Equality covers all four fields, so a test compares whole lists at
    // once. The null flag is kept apart from the text so that an empty text and a null argument do
    // not compare equal.
    struct Call
    {
        std::string object, method, argument;
        bool null;
        bool operator==(const Call& o) const
        {
            return object == o.object && method == o.method && argument == o.argument && null == o.null;
        }
    };
    // Filled by Receiver::Record in the order the calls are made and emptied by SetUp. It needs no
    // lock: the producer threads only send, and the receivers run inside the drain on the test's
    // own thread.
    std::vector<Call> s_Calls;
}

namespace NoteTest
{
    using namespace quorax;

    // A script whose methods record the game object they ran on and their text argument.
    class Receiver : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(Receiver, "NoteTest", "Receiver", MorvaEngine::ManagedBehaviour)
    public:
        void OnNote(Ref<System::Object> value)
        {
            // Recording comes first, so the size is 1 only during the first call after SetUp. The
            // reply itself arrives at a larger size and is not answered, otherwise replies would
            // keep the drain going.
            Record("OnNote", value);
            // The first message is answered with another one.
            if (s_Reply && s_Calls.size() == 1)
                NativeSendMessage("Main", "OnNote", "reply");
        }
        void OnCount(Ref<System::Object> value) { Record("OnCount", value); }

        // Goes from the managed object to its native component through the cached pointer, because
        // the game object's name is known on the native side. Without a native component the name
        // is recorded as "?".
        void Record(const char* method, const Ref<System::Object>& value)
        {
            ScriptingObjectPtr argument = reinterpret_cast<ScriptingObjectPtr>(value.GetObject());
            auto* native = static_cast<::ManagedBehaviour*>(GetCachedNativePointer(reinterpret_cast<ScriptingObjectPtr>(this)));
            s_Calls.push_back({native != nullptr ? native->GetGameObject().GetName() : "?", method,
                               ScriptingStringToCore(reinterpret_cast<ScriptingStringPtr>(argument)).c_str(),
                               argument == nullptr});
        }

        static inline bool s_Reply = false;
    };
}

// A method is found by name only if it is listed here. OnMissing is not, which gives the ordering
// test its "does not have receiver" line.
QUORAX_REGISTER(NoteTest::Receiver, "Game.dll")
{
    QUORAX_METHOD(OnNote);
    QUORAX_METHOD(OnCount);
}

namespace
{
    using scripting_test::LogCapture;

    // Returns an empty string when the object has no class. The nesting test relies on this to end
    // its walk at a null element.
    std::string ClassName(ScriptingObjectPtr object)
    {
        ScriptingClassPtr klass = ScriptingObjectGetClass(object);
        return klass != nullptr ? ScriptingClassGetName(klass) : "";
    }

    class NativeMessages : public ::testing::Test
    {
    protected:
        // The bridge as the player has it after start-up. Made once per process: the
        // bridge's class caches outlive a clean-up, as they do in the player.
        static void SetUpTestSuite()
        {
            // The lambda runs on the first entry only, so a repeated run of the suite does not
            // fill the hooks again.
            static const bool started = [] {
                FillScriptingHooks();
                InitializeScriptingManager();
                return true;
            }();
            (void)started;
        }
        void SetUp() override
        {
            m_Manager.Start();
            // The queue is shared by the whole process, so messages left over from an earlier test
            // are dropped here.
            GetNativeMessageQueue().Clear();
            m_Main = CreateGameObjectWithComponents("Main", "Transform", nullptr);
            m_Arm = CreateGameObjectWithComponents("Arm", "Transform", nullptr);
            ASSERT_TRUE(m_Main != nullptr && m_Arm != nullptr);
            // Arm becomes a child of Main: its path is then /Main/Arm, and deactivating Main hides
            // it too.
            m_Arm->QueryTransform()->SetParent(m_Main->QueryTransform());
            s_Calls.clear();
            NoteTest::Receiver::s_Reply = false;
        }
        void TearDown() override
        {
            GetNativeMessageQueue().Clear();
            // The child goes first, so m_Arm is not used after its parent is gone.
            DestroyObjectImmediate(m_Arm);
            DestroyObjectImmediate(m_Main);
        }

        // A failed ASSERT in a helper returns from the helper only; the calling test goes on after
        // it.
        void AddReceiver(GameObject& gameObject)
        {
            ASSERT_NE(AddComponent(gameObject, ::TypeOf<ManagedBehaviour>(),
                                   scripting_test::ManagedClassOf<NoteTest::Receiver>()),
                      nullptr);
        }

        scripting_test::ManagedManagerScope m_Manager;
        GameObject* m_Main = nullptr;
        GameObject* m_Arm = nullptr;
    };
}

// The queue holds one, x, two, y when the drain starts. The reply is sent while "one" is being
// delivered and so lands behind y, which gives the call order one, two, reply.
TEST_F(NativeMessages, MessagesArriveInOrderAndAReceiversReplyLaterInTheSameDrain)
{
    AddReceiver(*m_Main);
    NoteTest::Receiver::s_Reply = true;
    LogCapture log;
    NativeSendMessage("Main", "OnNote", "one");
    NativeSendMessage("Nobody", "OnNote", "x");
    NativeSendMessage("Main", "OnNote", "two");
    NativeSendMessage("Main", "OnMissing", "y");
    DeliverNativeMessages();

    EXPECT_EQ(s_Calls, (std::vector<Call>{{"Main", "OnNote", "one", false},
                                          {"Main", "OnNote", "two", false},
                                          {"Main", "OnNote", "reply", false}}));
    // An unknown object and an unknown method each cost one console line and do not stop the
    // messages behind them.
    EXPECT_EQ(log.console, (std::vector<std::string>{
                             "SendMessage: object Nobody not found!\n",
                             "SendMessage: object Main does not have receiver for function OnMissing!\n"}));
    EXPECT_EQ(GetNativeMessageQueue().GetCount(), 0u);
}

TEST_F(NativeMessages, PathsEmptyTextsAndInactiveObjects)
{
    AddReceiver(*m_Arm);
    LogCapture log;
    NativeSendMessage("/Main/Arm", "OnNote", "");
    // A leading slash makes the first name a root object. Arm has a parent, so /Arm fails although
    // an object of that name exists.
    NativeSendMessage("/Arm", "OnNote", "not a root");
    DeliverNativeMessages();
    EXPECT_EQ(s_Calls, (std::vector<Call>{{"Arm", "OnNote", "", false}})) << "an empty text is a string, not null";
    EXPECT_EQ(log.console, std::vector<std::string>{"SendMessage: object /Arm not found!\n"});

    // Arm is not switched off itself but is inactive through its parent, and the lookup then
    // reports it as not found.
    m_Main->Deactivate(kDeactivateNormal);
    NativeSendMessage("Main/Arm", "OnNote", "hidden");
    DeliverNativeMessages();
    EXPECT_EQ(log.console.back(), "SendMessage: object Main/Arm not found!\n");
    EXPECT_EQ(s_Calls.size(), 1u);
    m_Main->Activate();
}

TEST_F(NativeMessages, ValuesConvertToManagedObjects)
{
    NativeMessageValue none;
    EXPECT_EQ(NativeMessageValue::ToScripting(none), nullptr);

    NativeMessageValue number;
    number.kind = NativeMessageValue::kInt;
    number.intValue = -42;
    ScriptingObjectPtr boxed = NativeMessageValue::ToScripting(number);
    ASSERT_EQ(ClassName(boxed), "Int32");
    // The unboxed address is read through a plain cast, so the class name has to be asserted
    // first.
    EXPECT_EQ(*static_cast<int32_t*>(ScriptingObjectUnboxAddress(boxed)), -42);

    NativeMessageValue real;
    real.kind = NativeMessageValue::kFloat;
    real.floatValue = 1.5f;
    boxed = NativeMessageValue::ToScripting(real);
    ASSERT_EQ(ClassName(boxed), "Single");
    EXPECT_EQ(*static_cast<float*>(ScriptingObjectUnboxAddress(boxed)), 1.5f);

    NativeMessageValue array;
    array.kind = NativeMessageValue::kArray;
    // Three items but only two are filled: the last keeps its default kind, converts to null and
    // still counts in the length.
    array.SetItemCount(3);
    array.items[0] = number;
    array.items[1].kind = NativeMessageValue::kString;
    // The two escaped bytes are one character in UTF-8, so the text must survive the way to a
    // managed string and back byte for byte.
    array.items[1].text = NativeText("h\xC3\xA9llo");
    ScriptingArrayPtr converted = reinterpret_cast<ScriptingArrayPtr>(NativeMessageValue::ToScripting(array));
    ASSERT_EQ(ScriptingArrayLength(converted), 3);
    EXPECT_EQ(ClassName(ScriptingArrayGetElement(converted, 0)), "Int32");
    EXPECT_EQ(ScriptingStringToCore(reinterpret_cast<ScriptingStringPtr>(ScriptingArrayGetElement(converted, 1))),
              core::string("h\xC3\xA9llo"));
    EXPECT_EQ(ScriptingArrayGetElement(converted, 2), nullptr);
}

TEST_F(NativeMessages, NestingDeeperThanTenConvertsToNull)
{
    // Eleven levels of arrays around an integer.
    NativeMessageValue value;
    value.kind = NativeMessageValue::kInt;
    // Builds from the inside out: each pass puts the value so far into a new array of one item.
    for (int level = 0; level < 11; ++level)
    {
        NativeMessageValue outer;
        outer.kind = NativeMessageValue::kArray;
        outer.SetItemCount(1);
        outer.items[0] = value;
        value = outer;
    }
    ScriptingObjectPtr object = NativeMessageValue::ToScripting(value);
    // Depth 1 is the outermost array and each step enters element 0. The tenth array is reached at
    // depth 10, its null element at depth 11. Without the limit the integer would turn up at depth
    // 12; the bound of 20 only keeps the loop finite.
    int depth = 1;
    while (ClassName(object) != "" && ClassName(object) != "Int32" && depth < 20)
    {
        object = ScriptingArrayGetElement(reinterpret_cast<ScriptingArrayPtr>(object), 0);
        ++depth;
    }
    EXPECT_EQ(object, nullptr) << "the tenth level's element is null";
    EXPECT_EQ(depth, 11);

    // The counter is back at zero: a flat value converts again.
    NativeMessageValue flat;
    flat.kind = NativeMessageValue::kInt;
    EXPECT_EQ(ClassName(NativeMessageValue::ToScripting(flat)), "Int32");
}

TEST_F(NativeMessages, ProducersOnFourThreadsDuringDrainsLoseNothing)
{
    AddReceiver(*m_Main);
    LogCapture log;
    const int kThreads = 4, kPerThread = 250;
    std::atomic<int> running{kThreads};
    std::vector<std::thread> producers;
    // The index is captured by value because the loop changes it while the threads run. The
    // counter is captured by reference and outlives the threads, which are joined below.
    for (int t = 0; t < kThreads; ++t)
        producers.emplace_back([t, &running] {
            for (int i = 0; i < kPerThread; ++i)
                NativeSendMessage("Main", "OnCount", (std::to_string(t) + ":" + std::to_string(i)).c_str());
            // Counted down after the last send, so the drain loop cannot end while this thread
            // still has messages to send.
            running.fetch_sub(1);
        });
    while (running.load() != 0)
        DeliverNativeMessages();
    for (std::thread& producer : producers)
        producer.join();
    // Picks up messages that were queued after the loop's last drain had finished.
    DeliverNativeMessages();

    ASSERT_EQ(s_Calls.size(), (size_t)(kThreads * kPerThread));
    // The next number expected from each thread. Threads may interleave freely, but each one's own
    // messages must stay in order: "2:17" is valid only when next[2] is 17.
    std::vector<int> next(kThreads, 0);
    for (const Call& call : s_Calls)
    {
        const size_t colon = call.argument.find(':');
        const int t = std::stoi(call.argument.substr(0, colon));
        ASSERT_EQ(std::stoi(call.argument.substr(colon + 1)), next[t]) << "thread " << t;
        ++next[t];
    }
    EXPECT_TRUE(log.console.empty());
}

TEST_F(NativeMessages, AMessageFromAWorkerThreadArrivesInTheNextFramesSlot)
{
    GameObject* instance = CreateGameObjectWithComponents("G_instance", "Transform", nullptr);
    ASSERT_NE(instance, nullptr);
    AddReceiver(*instance);
    RegisterCorePlayerLoopSlots();
    // The slot's function is taken out and called directly, so the test runs this one step and not
    // a whole frame.
    PlayerLoopFunction drain = GetPlayerLoopSlots().slots[84];
    ASSERT_NE(drain, nullptr);

    std::thread worker([] { NativeSendMessage("G_instance", "OnNote", "hi"); });
    // After the join the message is surely queued, so an empty call list shows that sending alone
    // delivers nothing.
    worker.join();
    EXPECT_TRUE(s_Calls.empty()) << "nothing arrives outside the frame";
    drain();
    EXPECT_EQ(s_Calls, (std::vector<Call>{{"G_instance", "OnNote", "hi", false}}));

    UnregisterCorePlayerLoopSlots();
    DestroyObjectImmediate(instance);
}

}  // namespace native_messages_tests
