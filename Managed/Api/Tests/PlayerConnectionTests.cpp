// The player connection's entry points as the engine calls them: connections, messages to
// subscriptions by GUID, the error without one, and the instance's creation.
#include "Managed/Api/Tests/ApiTestSupport.h"

#include "Managed/Api/Networking/PlayerConnection.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/InternalCallTable.h"
#include "Platform/ClassLibrary/Format.h"

namespace player_connection_tests
{

using namespace api_test;
using namespace MorvaEngine;
using namespace MorvaEngine::Networking::PlayerConnection;
using fake_engine::LogSink;
using fake_engine::Recorder;

namespace
{
    // The engine call that creates the instance. It is the key both for the object the recorder
    // hands out and for counting creations.
    constexpr const char* kCreate = "MorvaEngine.ScriptableObject::CreateInstanceFromType(System.Type)";
    constexpr const char* kGuid = "0f8fad5b-d9cb-469f-a165-70867728950e";

    // What each listener received, in order, kept by its number (test memory holds no
    // managed references).
    struct Received
    {
        std::vector<std::string> calls;
        std::vector<int32_t> players;
    };
    // Static, so it outlives a test; SetUp empties it before the next one. Listener numbers index
    // it directly and must stay from 0 to 3.
    Received s_Received[4];

    class Listener final : public System::Object
    {
        QUORAX_CLASS(Listener, "", "PlayerConnectionListener", System::Object)

    public:
        explicit Listener(int32_t number) { m_Number = number; }
        void OnMessage(Ref<MessageArgs> args)
        {
            // A missing array is logged as "null", which keeps it apart from an empty array,
            // logged as "".
            Log().calls.push_back(args->data.Get() == nullptr ? "null" : std::string(args->data->begin(), args->data->end()));
            Log().players.push_back(args->playerId);
        }
        void OnConnection(int32_t playerId) { Log().players.push_back(playerId); }
        Received& Log() { return s_Received[m_Number]; }

    private:
        int32_t m_Number;
    };

    class PlayerConnectionTest : public ApiTest
    {
    protected:
        // The base set-up has to come first, as New and the recorder are used after it. The result
        // must be in place before the first GetInstance, which asks the engine for the object.
        void SetUp() override
        {
            ApiTest::SetUp();
            for (Received& r : s_Received)
                r = Received();
            // The engine makes the script object; the recorder hands a bound one out.
            Recorder().SetObjectResult(kCreate, New<PlayerConnection>().GetObject());
        }
        void TearDown() override
        {
            Recorder().Reset();
            ApiTest::TearDown();
        }
        // The size is passed apart from the bytes, so a test can announce a length that differs
        // from the buffer's. The buffer only has to last for the call.
        static void Message(const std::string& bytes, uint64_t size, uint64_t player, const char* guid)
        {
            PlayerConnection::MessageCallbackInternal(System::IntPtr{ const_cast<char*>(bytes.data()) }, size, player, Str(guid));
        }
        // Adds the subscription straight to the instance's list and makes the instance if there is
        // none yet. The GUID stays as the test spelled it.
        Ref<MessageSubscription> Subscribe(const char* guid, Ref<Listener> listener)
        {
            Ref<MessageSubscription> s = New<MessageSubscription>();
            s->messageTypeId = Str(guid);  // as a subscription's data holds it: parsed at every match
            s->messageCallback->AddListener(Events::MorvaAction<Ref<MessageArgs>>::Bind<&Listener::OnMessage>(listener));
            PlayerConnection::GetInstance()->get_events()->subscriptions->Add(s);
            return s;
        }
    };
}

TEST_F(PlayerConnectionTest, GetInstanceMakesOneHiddenInstance)
{
    Ref<PlayerConnection> instance = PlayerConnection::GetInstance();
    ASSERT_TRUE(instance.Get() != nullptr);
    EXPECT_EQ(Recorder().Count(kCreate), 1u);
    ASSERT_TRUE(Recorder().Last("MorvaEngine.Object::set_hideFlags(MorvaEngine.HideFlags)").has_value());
    EXPECT_EQ(Recorder().Last("MorvaEngine.Object::set_hideFlags(MorvaEngine.HideFlags)")->args, "<PlayerConnection>, 61");
    // A second call returns the same object and the creation count stays at 1, so the instance is
    // kept and not asked for again.
    EXPECT_EQ(PlayerConnection::GetInstance().Get(), instance.Get());
    EXPECT_EQ(Recorder().Count(kCreate), 1u);
    EXPECT_EQ(instance->get_events()->subscriptions->get_Count(), 0);
    // Once its engine object is gone, the next call makes a new one.
    Engine().Destroy(instance);
    Recorder().SetObjectResult(kCreate, New<PlayerConnection>().GetObject());
    // The old object is still referenced here, so the new one can't have taken its address and the
    // comparison is reliable.
    EXPECT_NE(PlayerConnection::GetInstance().Get(), instance.Get());
    EXPECT_EQ(Recorder().Count(kCreate), 2u);
}

TEST_F(PlayerConnectionTest, ConnectionsAreRecordedAndRaised)
{
    Ref<Listener> connected = New<Listener>(0), disconnected = New<Listener>(1);
    Ref<PlayerConnectionEvents> events = PlayerConnection::GetInstance()->get_events();
    events->connectionEvent->AddListener(Events::MorvaAction<int32_t>::Bind<&Listener::OnConnection>(connected));
    events->disconnectionEvent->AddListener(Events::MorvaAction<int32_t>::Bind<&Listener::OnConnection>(disconnected));
    // Connections and disconnections go to separate events: the first listener sees 7 and 9, the
    // second just 7. Player 7 stays in connectedPlayers after leaving, so that list tells who has
    // connected, not who is connected now.
    PlayerConnection::ConnectedCallbackInternal(7);
    PlayerConnection::ConnectedCallbackInternal(9);
    PlayerConnection::DisconnectedCallback(7);
    EXPECT_EQ(connected->Log().players, (std::vector<int32_t>{ 7, 9 }));
    EXPECT_EQ(disconnected->Log().players, (std::vector<int32_t>{ 7 }));
    Ref<System::Collections::Generic::List<int32_t>> players = PlayerConnection::GetInstance()->get_connectedPlayers();
    ASSERT_EQ(players->get_Count(), 2);  // a disconnection leaves the list alone
    EXPECT_EQ(players->get_Item(0), 7);
    EXPECT_EQ(players->get_Item(1), 9);
}

TEST_F(PlayerConnectionTest, MessagesReachTheSubscriptionsOfTheirType)
{
    Ref<Listener> first = New<Listener>(0), second = New<Listener>(1), other = New<Listener>(2);
    Subscribe(kGuid, first);
    Subscribe("00000000-0000-0000-0000-000000000001", other);
    // Braces and capitals make another string but the same GUID. This subscription must get the
    // same messages as the first, so matching has to compare parsed values and not text.
    Subscribe("{0F8FAD5B-D9CB-469F-A165-70867728950E}", second);  // the same type written otherwise
    const std::string bytes = "abc";
    Message(bytes, 3, 4, kGuid);
    // The buffer still holds "abc", but the size of 0 decides: the listener gets a null array,
    // logged as "null".
    Message(bytes, 0, 5, kGuid);  // an empty message has no array
    EXPECT_EQ(first->Log().calls, (std::vector<std::string>{ "abc", "null" }));
    EXPECT_EQ(first->Log().players, (std::vector<int32_t>{ 4, 5 }));
    EXPECT_EQ(second->Log().calls, first->Log().calls);
    EXPECT_TRUE(other->Log().calls.empty());
}

TEST_F(PlayerConnectionTest, AMessageNobodySubscribedToIsLoggedWithItsGuid)
{
    // The sink has to exist before the message is sent in order to catch its log entry.
    LogSink sink;
    // Sent in capitals but expected in lower case in the log, so the logged text is written from
    // the parsed GUID and not copied from the argument.
    Message("x", 1, 1, "0F8FAD5B-D9CB-469F-A165-70867728950E");
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_EQ(sink.entries[0].message, std::string("No subscriber for the player connection message ") + kGuid);
    EXPECT_EQ(sink.entries[0].mode, kLogModeScriptingError);
}

TEST_F(PlayerConnectionTest, MalformedCallsRaiseToTheEngine)
{
    Raised<System::FormatException>([] { Message("", 0, 1, "not a guid"); });
    // This size is 2^63, one more than the largest signed 64-bit value, 9223372036854775807. The
    // buffer is empty, so the overflow must be raised before a byte of it is read.
    Raised<System::OverflowException>([] { Message("", 0x8000000000000000ull, 1, kGuid); });
    // The engine logs what reaches its call and goes on.
    QuoraxObject* exception = nullptr;
    int32_t player = 3;
    void* arguments[] = { &player };
    const QuoraxClass* klass = ClassOf<PlayerConnection>();
    // The callback is static, hence the null object, and its integer goes in by address. An
    // exception would come back through the last argument and not be thrown.
    QuoraxRuntimeInvoke(QuoraxClassGetMethodFromName(klass, "ConnectedCallbackInternal", 1), nullptr, arguments, &exception);
    EXPECT_EQ(exception, nullptr);
    // Player 3 is the first entry, so the two calls that raised before left nothing in the list.
    EXPECT_EQ(PlayerConnection::GetInstance()->get_connectedPlayers()->get_Item(0), 3);
}

namespace
{
    const api_test::InternalCallRow kPlayerConnectionRows[] = {
        { "MorvaEngine.Networking.PlayerConnection.PlayerConnection.GetInstance()",
          [] {
              // The steps depend on their order. A result is set so that GetInstance can return an
              // object to destroy. The replacement is made before the reset, so that calls from
              // making it are not on record. The reset also drops the result, which is therefore
              // set again before the measured call.
              Recorder().SetObjectResult(kCreate, New<PlayerConnection>().GetObject());
              FakeEngine::Get().Destroy(PlayerConnection::GetInstance());  // the next call makes one
              Ref<PlayerConnection> next = New<PlayerConnection>();
              Recorder().Reset();
              Recorder().SetObjectResult(kCreate, next.GetObject());
              PlayerConnection::GetInstance();
          } },
    };
    api_test::InternalCallBlock s_PlayerConnectionBlock(kPlayerConnectionRows);
}

QUORAX_REGISTER_TYPE(Listener, "Assembly-CSharp.dll");

}  // namespace player_connection_tests
