// Remote calls of the legacy network layer: relaying and buffering at a server, the dispatch
// to script components with its argument decoding, removing buffered calls, network
// instantiation, the script-observed view kind and scene IDs on awake.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>
#include <string>
#include <vector>

#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Math/Vector.h"
#include "Platform/NetKit/NetKit.h"
#include "Platform/Quorax/QuoraxApi.h"
#include "Platform/Quorax/QuoraxArray.h"
#include "Platform/Quorax/Tests/QuoraxTestSupport.h"
#include "Runtime/Core/Managers/TimeManager.h"
#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Network/Legacy/BitstreamPacker.h"
#include "Runtime/Network/Legacy/NetworkManager.h"
#include "Runtime/Network/Legacy/NetworkRPC.h"
#include "Runtime/Network/Legacy/NetworkView.h"
#include "Runtime/Network/Tests/NetworkManagerTest.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Scripting/Behaviour/ManagedBehaviour.h"
#include "Runtime/Scripting/ScriptingApi.h"

namespace legacy_remote_call_tests
{
using quorax::Ref;

// The engine image's networking types as legacy networking expects them.
namespace RpcTypes
{
    // A marker without data. The registrations below attach it to the methods that a remote call
    // may reach.
    class RPC final : public System::Attribute
    {
        QUORAX_CLASS(RPC, "MorvaEngine", "RPC", System::Attribute)
    };
    struct NetworkPlayer
    {
        QUORAX_STRUCT(NetworkPlayer, "MorvaEngine", "NetworkPlayer")
        int32_t index;
    };
    struct NetworkViewID
    {
        QUORAX_STRUCT(NetworkViewID, "MorvaEngine", "NetworkViewID")
        uint32_t levelPrefix, id, type;
    };
    struct NetworkMessageInfo
    {
        QUORAX_STRUCT(NetworkMessageInfo, "MorvaEngine", "NetworkMessageInfo")
        double timestamp;
        NetworkPlayer sender;
        NetworkViewID viewID;
    };
    // The packer a script serialises through sits in the first field during the call.
    class BitStream final : public System::Object
    {
        QUORAX_CLASS(BitStream, "MorvaEngine", "BitStream", System::Object)
    public:
        void* m_Packer;
    };
}

std::vector<std::string>& Calls()
{
    // One list is shared by the scripts of all managers in the process, so its order shows who was
    // called first. Tests clear it before the part they check, since it outlives each of them.
    static std::vector<std::string> calls;
    return calls;
}

namespace RpcScripts
{
    using namespace quorax;
    // Records "<tag>:<call> <arguments>".
    class Receiver : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(Receiver, "RpcTest", "Receiver", MorvaEngine::ManagedBehaviour)
    public:
        // Stays 0 unless a test sets it. The loopback fixture gives each client its own number, so
        // that a record tells which manager's object was called.
        int32_t m_Tag = 0;
        void Hit(int32_t value, Ref<QuoraxString> text)
        {
            Calls().push_back(std::to_string(m_Tag) + ":Hit " + std::to_string(value) + " " +
                              quorax_test::Utf8(text));
        }
        void Pair(int32_t a, int32_t b) { Calls().push_back(std::to_string(m_Tag) + ":Pair " + std::to_string(a + b)); }
        void One(int32_t a) { Calls().push_back(std::to_string(m_Tag) + ":One " + std::to_string(a)); }
        void Info(RpcTypes::NetworkMessageInfo info)
        {
            // The timestamp is in seconds and is recorded in whole milliseconds, so 12.345 becomes
            // 12345.
            Calls().push_back(std::to_string(m_Tag) + ":Info " + std::to_string((int)(info.timestamp * 1000)) + " " +
                              std::to_string(info.sender.index) + " " + std::to_string(info.viewID.id));
        }
        // Takes one argument of each kind the decoder handles. Floats are cut to whole numbers and
        // the vector is recorded as the sum of its parts, so (1, 2, 3) shows as 6. Each array
        // element is followed by a comma, the last one too.
        void Values(bool flag, float f, MorvaEngine::Vector3 v, RpcTypes::NetworkPlayer p, RpcTypes::NetworkViewID id,
                    Ref<Array<int32_t>> numbers)
        {
            std::string text = std::to_string(m_Tag) + ":Values " + (flag ? "1 " : "0 ") + std::to_string((int)f) + " " +
                               std::to_string((int)(v.x + v.y + v.z)) + " " + std::to_string(p.index) + " " +
                               std::to_string(id.id) + " [";
            for (int32_t n : *numbers)
                text += std::to_string(n) + ",";
            Calls().push_back(text + "]");
        }
        // Registered without the RPC attribute, so a call by this name has to be refused. It still
        // records, so that a wrong dispatch would show.
        void Unmarked(int32_t) { Calls().push_back("Unmarked"); }
        // Called by the engine after an instantiation and not by name from a peer, which is why
        // it's registered without the attribute. The record has no tag, only the sender's player
        // index.
        void OnNetworkInstantiate(RpcTypes::NetworkMessageInfo info)
        {
            Calls().push_back("OnNetworkInstantiate " + std::to_string(info.sender.index));
        }
    };

    // Pair takes one int here: the second component of an object whose first fails.
    class Fallback : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(Fallback, "RpcTest", "Fallback", MorvaEngine::ManagedBehaviour)
    public:
        void Pair(int32_t a) { Calls().push_back("Fallback:Pair " + std::to_string(a)); }
        void One(int32_t a) { Calls().push_back("Fallback:One " + std::to_string(a)); }
    };

    // Serialises one int through the packer.
    class Serialized : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(Serialized, "RpcTest", "Serialized", MorvaEngine::ManagedBehaviour)
    public:
        int32_t m_Value = 0;
        void OnSerializeNetworkView(Ref<RpcTypes::BitStream> stream, RpcTypes::NetworkMessageInfo info)
        {
            // The field is an untyped pointer, so this cast holds only while the caller stores a
            // BitstreamPacker there.
            static_cast<BitstreamPacker*>(stream->m_Packer)->Serialize(m_Value);
            Calls().push_back("Serialize " + std::to_string(m_Value) + " view " + std::to_string(info.viewID.id));
        }
    };
}

}  // namespace legacy_remote_call_tests

// The registrations stand at global scope with full names, so the test namespace is closed above
// them and opened again below.
QUORAX_REGISTER(legacy_remote_call_tests::RpcTypes::RPC, "MorvaEngine.dll") {}
QUORAX_REGISTER(legacy_remote_call_tests::RpcTypes::NetworkPlayer, "MorvaEngine.dll") { QUORAX_FIELD(index); }
QUORAX_REGISTER(legacy_remote_call_tests::RpcTypes::NetworkViewID, "MorvaEngine.dll")
{
    QUORAX_FIELD(levelPrefix);
    QUORAX_FIELD(id);
    QUORAX_FIELD(type);
}
QUORAX_REGISTER(legacy_remote_call_tests::RpcTypes::NetworkMessageInfo, "MorvaEngine.dll")
{
    QUORAX_FIELD(timestamp);
    QUORAX_FIELD(sender);
    QUORAX_FIELD(viewID);
}
QUORAX_REGISTER(legacy_remote_call_tests::RpcTypes::BitStream, "MorvaEngine.dll") { QUORAX_FIELD(m_Packer); }
// The attribute is what separates the callable methods from the last two. Adding it to Unmarked
// would break the test that expects the refusal, and leaving it off another method would make
// calls to that one fail.
QUORAX_REGISTER(legacy_remote_call_tests::RpcScripts::Receiver, "MorvaEngine.dll")
{
    using legacy_remote_call_tests::RpcTypes::RPC;
    QUORAX_FIELD(m_Tag);
    QUORAX_METHOD(Hit, QUORAX_ATTRIBUTE(RPC));
    QUORAX_METHOD(Pair, QUORAX_ATTRIBUTE(RPC));
    QUORAX_METHOD(One, QUORAX_ATTRIBUTE(RPC));
    QUORAX_METHOD(Info, QUORAX_ATTRIBUTE(RPC));
    QUORAX_METHOD(Values, QUORAX_ATTRIBUTE(RPC));
    QUORAX_METHOD(Unmarked);
    QUORAX_METHOD(OnNetworkInstantiate);
}
QUORAX_REGISTER(legacy_remote_call_tests::RpcScripts::Fallback, "MorvaEngine.dll")
{
    using legacy_remote_call_tests::RpcTypes::RPC;
    QUORAX_METHOD(Pair, QUORAX_ATTRIBUTE(RPC));
    QUORAX_METHOD(One, QUORAX_ATTRIBUTE(RPC));
}
QUORAX_REGISTER(legacy_remote_call_tests::RpcScripts::Serialized, "MorvaEngine.dll")
{
    QUORAX_FIELD(m_Value);
    QUORAX_METHOD(OnSerializeNetworkView);
}

namespace legacy_remote_call_tests
{
template<class T>
ScriptingClassPtr ClassOf()
{
    // The two pointer types name the same class object, so only the type changes here. The const
    // has to go because the scripting API takes a plain pointer.
    return reinterpret_cast<ScriptingClassPtr>(const_cast<QuoraxClass*>(quorax::ClassOf<T>()));
}

// Views made afterwards belong to the manager in this slot, so it has to be set before their
// objects are created. Passing null empties the slot.
void Use(NetworkManager* manager) { SetGameManager(kNetworkManagerSlot, manager); }

// Call data: the packed view ID, the 3 mode bits, then what fill writes.
netkit::BitStream CallData(const NetworkViewID& viewID, uint8_t mode, const std::function<void(netkit::BitStream&)>& fill)
{
    netkit::BitStream data;
    WriteViewID(data, viewID);
    // The mode's three bits are moved to the top of the byte, where WriteBits takes them from:
    // mode 5 (101) becomes 0xA0. A mode above 7 would lose its upper bits.
    uint8_t bits = (uint8_t)(mode << 5);
    data.WriteBits(&bits, 3);
    // Without a fill function the call carries no arguments, as the Info test needs.
    if (fill)
        fill(data);
    return data;
}

// Writes the arguments in the order in which Receiver.Hit takes them.
void IntAndText(netkit::BitStream& data, int32_t value, const char* text)
{
    data.WriteI32(value);
    data.WriteCompressedString(text);
}

netkit::SystemAddress Address(uint16_t port)
{
    netkit::SystemAddress address;
    netkit::SystemAddress::FromString("127.0.0.1", port, address);
    return address;
}

// A server manager (slot 13) with two fake players and one view (allocated ID 7) whose game
// object carries the scripts given.
class RemoteCalls : public ::testing::Test
{
protected:
    NetworkManager* server = nullptr;
    GameObject* object = nullptr;
    NetworkViewID viewID{0, 7, NetworkViewID::kAllocated};
    // These are only addresses in the player list, with no connection behind them. A send to
    // either is refused and logged, and the tests read that log line as proof that the server
    // tried to send.
    netkit::SystemAddress first = Address(40001), second = Address(40002);

    void SetUp() override
    {
        Calls().clear();
        server = NetworkManagerTest::MakeManager();
        // The manager goes into the slot before the target object is made, so that the object's
        // view is found in this server.
        Use(server);
        ASSERT_TRUE(NetworkManagerTest::StartServer(*server, 4, 0));
        NetworkPlayerRecord record;
        record.playerID = 1;
        record.address = first;
        NetworkManagerTest::AddPlayer(*server, record);
        record.playerID = 2;
        record.address = second;
        NetworkManagerTest::AddPlayer(*server, record);
        object = CreateGameObjectWithComponents("Target", "Transform", "NetworkView", nullptr);
        object->QueryComponent<NetworkView>()->SetViewID(viewID);
    }
    void TearDown() override
    {
        // The object goes first, while its manager is still alive and in the slot. The slot is
        // emptied before the manager is destroyed, so it doesn't point at a deleted one.
        DestroyObjectImmediate(object);
        Use(nullptr);
        NetworkManagerTest::DestroyManager(server);
    }
    ManagedBehaviour* AddScript(GameObject& gameObject, ScriptingClassPtr klass)
    {
        return static_cast<ManagedBehaviour*>(AddComponent(gameObject, ::TypeOf<ManagedBehaviour>(), klass));
    }
    // Hands a call straight to the server as if it had arrived from the given address, with no
    // network between. The stream is taken by value, so reading it leaves the caller's own
    // untouched. The time is in milliseconds.
    void Receive(const char* name, netkit::BitStream data, const netkit::SystemAddress& from, uint64_t time = 0)
    {
        server->ReceiveCall(name, data, from, time);
    }
};

TEST_F(RemoteCalls, ModesDecideForwardingBufferingAndLocalDispatch)
{
    AddScript(*object, ClassOf<RpcScripts::Receiver>());
    struct Case
    {
        uint8_t mode;
        bool forwarded;
        bool buffered;
    };
    // The value 4 asks for buffering, and 1 or 2 in the lower bits asks for forwarding. So 5 and 6
    // do both, 4 only buffers and 0 does neither. Mode 3, the targeted call, has a test of its
    // own.
    for (Case c : {Case{0, false, false}, Case{1, true, false}, Case{2, true, false}, Case{5, true, true},
                   Case{6, true, true}, Case{4, false, true}})
    {
        SCOPED_TRACE(c.mode);
        Calls().clear();
        // Player -1, the empty view ID and a mask with all 32 group bits match everything. Each
        // case then starts with an empty buffer, and the expected size is 0 or 1 instead of a
        // running total.
        server->RemoveBufferedCalls(-1, NetworkViewID(), 0xFFFFFFFFu);
        NetworkLogCapture log;
        Receive("Hit", CallData(viewID, c.mode, [](netkit::BitStream& d) { IntAndText(d, 5, "go"); }), first);
        EXPECT_EQ(std::vector<std::string>{"0:Hit 5 go"}, Calls()) << "dispatched locally in every mode";
        // The only other player is not connected at the kit: a forward shows as a refused send.
        EXPECT_EQ(c.forwarded, log.Has("E: Couldn't send RPC function 'Hit'\n"));
        // This has to be an ASSERT, because the lines below read element 0.
        ASSERT_EQ(c.buffered ? 1u : 0u, server->GetRPCBuffer().size());
        if (c.buffered)
        {
            EXPECT_EQ(1, server->GetRPCBuffer()[0].senderPlayerID);
            EXPECT_EQ(viewID, server->GetRPCBuffer()[0].viewID);
        }
    }
}

TEST_F(RemoteCalls, TheFirstScriptTakesTheCallAndAFailedOneHandsItOn)
{
    // The order of these two lines matters, since scripts are tried in the order they were added.
    // With Fallback first, the call to One would be recorded as "Fallback:One 3".
    AddScript(*object, ClassOf<RpcScripts::Receiver>());
    AddScript(*object, ClassOf<RpcScripts::Fallback>());
    NetworkLogCapture log;
    Receive("One", CallData(viewID, 0, [](netkit::BitStream& d) { d.WriteI32(3); }), first);
    EXPECT_EQ(std::vector<std::string>{"0:One 3"}, Calls());
    Calls().clear();
    // Receiver.Pair wants two ints; Fallback.Pair reads the one there is from the start.
    Receive("Pair", CallData(viewID, 0, [](netkit::BitStream& d) { d.WriteI32(9); }), first);
    EXPECT_EQ(std::vector<std::string>{"Fallback:Pair 9"}, Calls());
    // The mismatch of the first script is logged even though the second one then takes the call.
    EXPECT_TRUE(log.Has("E: Failed to invoke arriving RPC method because the parameters didn't match the function "
                        "declaration. 'Pair' of 'Receiver'."));
}

TEST_F(RemoteCalls, ArgumentsDecodeOrFailTheWholeCall)
{
    AddScript(*object, ClassOf<RpcScripts::Receiver>());
    const std::string mismatch = "E: Failed to invoke arriving RPC method because the parameters didn't match the "
                                 "function declaration. 'Values' of 'Receiver'.";
    // Makes a fill function for the arguments of Receiver.Values. The count is what the array
    // claims to hold and stored is how many elements really follow, so the two can be made to
    // disagree. The values are captured by copy because the inner function is used after this one
    // has returned.
    auto values = [](int32_t count, int32_t stored) {
        return [=](netkit::BitStream& d) {
            d.WriteBit(true);
            d.WriteFloat(2.0f);
            for (float f : {1.0f, 2.0f, 3.0f})
                d.WriteFloat(f);
            d.WriteI32(4);
            WriteViewID(d, NetworkViewID{0, 99, NetworkViewID::kAllocated});
            d.WriteI32(count);
            for (int32_t i = 0; i < stored; ++i)
                d.WriteBytes(&i, 4);  // raw, as in memory
        };
    };
    struct Case
    {
        const char* what;
        std::function<void(netkit::BitStream&)> fill;
        const char* call;  // null: the mismatch line, no call
    };
    // The large counts probe the size check. In 32 bits, 0x80000000 elements of 4 bytes multiply
    // to 0, which would seem to fit any data, and 0x7FFFFFFF elements wrap to 0xFFFFFFFC. As a
    // signed number, 2^31 is negative, like -1. The case "one element short" claims 4 elements and
    // brings 3.
    const Case cases[] = {
        {"every kind", values(3, 3), "0:Values 1 2 6 4 99 [0,1,2,]"},
        {"empty array", values(0, 0), "0:Values 1 2 6 4 99 []"},
        {"negative count", values(-1, 3), nullptr},
        {"count beyond the data", values(0x7FFFFFFF, 3), nullptr},
        {"count of 2^31", values((int32_t)0x80000000u, 3), nullptr},
        {"one element short", values(4, 3), nullptr},
        {"truncated before the array", [](netkit::BitStream& d) { d.WriteBit(true); d.WriteFloat(1); }, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Calls().clear();
        NetworkLogCapture log;
        Receive("Values", CallData(viewID, 0, c.fill), first);
        if (c.call)
            EXPECT_EQ(std::vector<std::string>{c.call}, Calls());
        else
        {
            // Both checks are needed: a failed decode must not run the method with part of its
            // arguments, and it must be reported.
            EXPECT_TRUE(Calls().empty());
            EXPECT_TRUE(log.Has(mismatch));
        }
    }
    Calls().clear();
    NetworkLogCapture log;
    Receive("Hit", CallData(viewID, 0, [](netkit::BitStream& d) { d.WriteI32(1); }), first);
    EXPECT_TRUE(Calls().empty()) << "an int followed by nothing";
    EXPECT_TRUE(log.Has("E: Failed to invoke arriving RPC method because the parameters didn't match the function "
                        "declaration. 'Hit' of 'Receiver'."));
    // After the int, the 5000 is read as the length of the text, and no characters follow it. Only
    // the missing call is checked, because the log already holds the mismatch line from the call
    // before.
    Receive("Hit", CallData(viewID, 0, [](netkit::BitStream& d) { d.WriteI32(1); d.WriteU16(5000); }), first);
    EXPECT_TRUE(Calls().empty()) << "a string longer than the limit";
}

TEST_F(RemoteCalls, TheInfoCarriesTheSendersTimeAndPlayer)
{
    AddScript(*object, ClassOf<RpcScripts::Receiver>());
    // The 12345 ms given here reach the script as 12.345 s and are recorded as 12345 again. The 2
    // is the ID of the player at the second address and the 7 is the view's ID. The call has no
    // arguments of its own, as the info is supplied by the receiver.
    Receive("Info", CallData(viewID, 0, nullptr), second, 12345);
    EXPECT_EQ(std::vector<std::string>{"0:Info 12345 2 7"}, Calls());
}

TEST_F(RemoteCalls, RefusedCallsLogTheirLine)
{
    AddScript(*object, ClassOf<RpcScripts::Receiver>());
    // One of the expected lines is an "L:" line and not an error, so the level is raised before
    // the cases run.
    server->SetDebugLevel(kNetworkInformational);
    struct Case
    {
        const char* what;
        const char* name;
        NetworkViewID view;
        netkit::SystemAddress from;
        std::string line;
    };
    // Each case breaks one condition and keeps the rest valid. View 8 doesn't exist beside the
    // fixture's view 7, and port 40009 belongs to neither player. The other two name a method
    // without the attribute and a method that no script has.
    const Case cases[] = {
        {"no view", "Hit", NetworkViewID{0, 8, 0}, first,
         "E: Could't invoke RPC function 'Hit' because the networkView 'AllocatedID: 8' doesn't exist"},
        {"unknown sender", "Hit", viewID, Address(40009),
         "L: RPC Hit is ignored since the group of the network view is disabled."},
        {"no attribute", "Unmarked", viewID, first,
         "E: RPC call failed because the function 'Unmarked' in 'Receiver' does not have the RPC attribute. You need to "
         "add the RPC attribute in front of the function declaration"},
        {"no method", "Missing", viewID, first,
         "E: RPC call failed because the function 'Missing' does not exist in any script attached to'Target'"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Calls().clear();
        NetworkLogCapture log;
        Receive(c.name, CallData(c.view, 0, [](netkit::BitStream& d) { d.WriteI32(1); }), c.from);
        EXPECT_TRUE(Calls().empty());
        EXPECT_TRUE(log.Has(c.line));
    }
}

TEST_F(RemoteCalls, ATargetedCallIsRelayedWithItsFlagClearedAndNotDispatched)
{
    AddScript(*object, ClassOf<RpcScripts::Receiver>());
    // Player 2 is not connected at the kit: the relay shows as a refused send.
    NetworkLogCapture log;
    // After mode 3 comes a flag bit, then the 32-bit ID of the target player if the flag is set,
    // and only then the arguments. Here the target is player 2 and the argument is 6.
    Receive("One", CallData(viewID, 3, [](netkit::BitStream& d) { d.WriteBit(true); d.WriteU32(2); d.WriteI32(6); }),
            first);
    EXPECT_TRUE(Calls().empty()) << "not dispatched on the server";
    EXPECT_TRUE(log.Has("E: Couldn't relay RPC call 'One'")) << "sent on to player 2";
    // Player 9 isn't in the list. The target ID alone decides this, so no argument is written
    // after it.
    Receive("One", CallData(viewID, 3, [](netkit::BitStream& d) { d.WriteBit(true); d.WriteU32(9); }), first);
    EXPECT_TRUE(log.Has("E: Couldn't relay RPC call 'One' because the player 9 is not connected"));
    // With the flag 0 the call is for whoever receives it.
    Receive("One", CallData(viewID, 3, [](netkit::BitStream& d) { d.WriteBit(false); d.WriteI32(6); }), first);
    EXPECT_EQ(std::vector<std::string>{"0:One 6"}, Calls());
}

TEST_F(RemoteCalls, RemovingBufferedCallsByPlayerViewAndGroup)
{
    AddScript(*object, ClassOf<RpcScripts::Receiver>());
    // Puts an entry straight into the buffer without going through a received call, so player,
    // view and group can be chosen freely.
    auto add = [&](int32_t player, NetworkViewID view, int32_t group) {
        server->AddBufferedCall("One", player, view, group, CallData(view, 5, nullptr));
    };
    add(1, viewID, 0);
    add(2, viewID, 0);
    add(1, NetworkViewID{0, 9, 0}, 0);
    add(1, viewID, 3);
    // An entry goes only if player, view and group all match, and the mask has one bit for each
    // group. Of the four entries just the first matches: the second has another player, the third
    // another view and the fourth group 3. The rest keep their order, which the indices below rely
    // on.
    server->RemoveBufferedCalls(1, viewID, 1u << 0);
    ASSERT_EQ(3u, server->GetRPCBuffer().size());
    EXPECT_EQ(2, server->GetRPCBuffer()[0].senderPlayerID);
    EXPECT_EQ(9u, server->GetRPCBuffer()[1].viewID.id);
    EXPECT_EQ(3, server->GetRPCBuffer()[2].group);

    // Message 130 from a client: player -1 and the all-zero view ID match everything in group 3.
    netkit::BitStream message;
    message.WriteU8(kNetIdRemoveRPCs);
    message.WriteI32(-1);
    WriteViewID(message, NetworkViewID());
    message.WriteU32(1u << 3);
    NetworkManagerTest::Dispatch(*server, std::vector<uint8_t>(message.GetData(), message.GetData() + message.GetNumberOfBytesUsed()),
                                 first);
    // Mask 1 << 3 takes out the one entry of group 3 and leaves the two of group 0.
    ASSERT_EQ(2u, server->GetRPCBuffer().size());
    NetworkLogCapture log;
    // Two bytes after the message number are too few for the player ID, so the message is reported
    // as unhandled.
    NetworkManagerTest::Dispatch(*server, {kNetIdRemoveRPCs, 0, 0}, first);
    EXPECT_TRUE(log.Has("E: Unhandled message 130 from 127.0.0.1:40001"));
    server->Disconnect(0, false);
    EXPECT_TRUE(server->GetRPCBuffer().empty()) << "a disconnect empties the buffer";
}

TEST_F(RemoteCalls, AnInstantiationWithTooFewIDsLogsAndStillAwakesTheClone)
{
    // A prefab of three views: the root's, a child's and a grandchild's.
    GameObject* prefab = CreateGameObjectWithComponents("Prefab", "Transform", "NetworkView", nullptr);
    AddScript(*prefab, ClassOf<RpcScripts::Receiver>());
    GameObject* child = CreateGameObjectWithComponents("Child", "Transform", "NetworkView", nullptr);
    GameObject* grandchild = CreateGameObjectWithComponents("Grandchild", "Transform", "NetworkView", nullptr);
    // The views sit on three levels, so the clone needs an ID for the root, for its child and for
    // the child's child.
    child->QueryTransform()->SetParent(prefab->QueryTransform());
    grandchild->QueryTransform()->SetParent(child->QueryTransform());
    GUID guid;
    guid.data[0] = 1;
    guid.data[3] = 4;
    // The receiver finds the prefab by its GUID in this map. Without the entry the call would end
    // like the one with the unknown GUID further down.
    server->GetAssetToPrefab()[guid] = PPtr<GameObject>(prefab);
    NetworkLogCapture log;
    server->SendViewIDBatch(first);  // batch 2 (IDs 100 to 149) belongs to player 1

    // Builds the data of an instantiation: group, the four GUID words, the component index,
    // position, rotation, then the count of view IDs and the IDs. It always brings two IDs, 100
    // and 101, one fewer than the prefab has views.
    auto call = [](const GUID& asset, uint8_t component) {
        netkit::BitStream data;
        data.WriteI32(0);  // group
        for (uint32_t word : asset.data)
            data.WriteU32(word);
        data.WriteU8(component);
        for (float f : {1.0f, 2.0f, 3.0f})
            data.WriteFloat(f);
        for (float f : {0.0f, 0.0f, 0.0f, 1.0f})
            data.WriteFloat(f);
        data.WriteI32(2);
        WriteViewID(data, NetworkViewID{0, 100, 0});
        WriteViewID(data, NetworkViewID{0, 101, 0});
        return data;
    };
    netkit::BitStream data = call(guid, 255);
    Calls().clear();
    // The shortage is logged, yet the clone is kept: the two IDs are given out and the callback
    // runs. Only the prefab's root carries a Receiver, so there is one record, with player 1 as
    // the sender.
    server->OnNetworkInstantiate(data, first, 500);
    EXPECT_TRUE(log.Has("E: Network.Instantiate received non-matching number of view id's as contained in prefab"));
    EXPECT_EQ(std::vector<std::string>{"OnNetworkInstantiate 1"}, Calls()) << "the clone awoke";
    NetworkView* clone = server->FindViewByID(NetworkViewID{0, 100, 0});
    ASSERT_NE(nullptr, clone);
    // The view must belong to a new object and not to the prefab itself, which would also answer
    // to a lookup if the ID had been written into it.
    EXPECT_NE(prefab, &clone->GetGameObject());
    EXPECT_EQ(Vector3f(1, 2, 3), clone->GetGameObject().QueryTransform()->GetPosition());
    EXPECT_EQ(first, clone->GetOwnerAddress()) << "batch 1 belongs to player 1";
    ASSERT_NE(nullptr, server->FindViewByID(NetworkViewID{0, 101, 0}));
    EXPECT_EQ(1u, server->GetRPCBuffer().size()) << "kept for later players";
    EXPECT_TRUE(log.Has("E: Couldn't send RPC function '__RPCNetworkInstantiate'\n")) << "forwarded";

    // The first call passed 255 as the component index and made the clone. An index of 9 is looked
    // up among the prefab's components and is beyond them.
    netkit::BitStream outOfBounds = call(guid, 9);
    server->OnNetworkInstantiate(outOfBounds, first, 0);
    EXPECT_TRUE(log.Has("E: Network.Instantiate component index is out of bounds."));
    GUID missing = guid;
    missing.data[0] = 2;
    netkit::BitStream unknown = call(missing, 255);
    server->OnNetworkInstantiate(unknown, first, 0);
    EXPECT_TRUE(log.Has("E: Network.Instantiate on the receiving client failed because the asset couldn't be found in "
                        "the project"));
    // A view-ID count the data cannot hold is refused before anything is made.
    netkit::BitStream huge;
    huge.WriteI32(0);
    for (uint32_t word : guid.data)
        huge.WriteU32(word);
    huge.WriteU8(255);
    // Seven zeros fill the places of the position (3) and the rotation (4), so the parser gets as
    // far as the count.
    for (int i = 0; i < 7; ++i)
        huge.WriteFloat(0);
    huge.WriteI32(0x7FFFFFFF);
    server->OnNetworkInstantiate(huge, first, 0);
    EXPECT_TRUE(log.Has("E: Unhandled message 11 from 127.0.0.1:40001"));
    // The one entry is still that of the first call. The calls with the bad index, the unknown
    // asset and the impossible count have added nothing.
    EXPECT_EQ(1u, server->GetRPCBuffer().size()) << "refused instantiations are not relayed";
    // TearDown destroys only the fixture's own object, so the clone and the prefab have to go
    // here, while the server still exists.
    DestroyObjectImmediate(&clone->GetGameObject());
    DestroyObjectImmediate(prefab);
}

TEST_F(RemoteCalls, ADestroyOfAMissingViewLogsAndStillReachesTheOthers)
{
    // No view has ID 33. The server still passes the destroy on, because other players may have
    // the view even if it doesn't, and the refused send to player 2 shows that it tried.
    netkit::BitStream data;
    WriteViewID(data, NetworkViewID{0, 33, 0});
    NetworkLogCapture log;
    server->OnNetworkDestroy(data, first);
    EXPECT_TRUE(log.Has("E: Couldn't perform remote Network.Destroy because the network view 'AllocatedID: 33' could "
                        "not be located."));
    EXPECT_TRUE(log.Has("E: Couldn't send RPC function '__RPCNetworkDestroy'\n"));
}

TEST_F(RemoteCalls, AScriptObservedViewSendsWhatItsScriptPacks)
{
    ManagedBehaviour* script = AddScript(*object, ClassOf<RpcScripts::Serialized>());
    NetworkView& view = *object->QueryComponent<NetworkView>();
    view.SetObserved(script);
    view.SetStateSynchronization(NetworkView::kSyncUnreliable);
    // The value is set in the script instance behind the behaviour, which is the object whose
    // callback packs it.
    reinterpret_cast<RpcScripts::Serialized*>(script->GetInstance())->m_Value = 41;
    netkit::SystemAddress nobody = Address(40003);
    NetworkLogCapture log;
    // The address passed belongs to neither player, and both players get a state. The script is
    // asked once for each of them, hence two equal records.
    view.SendViewState(nobody, true);
    EXPECT_EQ((std::vector<std::string>{"Serialize 41 view 7", "Serialize 41 view 7"}), Calls())
        << "initial states to the two players";
    EXPECT_FALSE(log.Has("E: Network View synchronization of  ManagedBehaviour is not supported. Pack the state "
                         "manually from a script."));
}

// The world always plays in the player, so views keep the scene IDs they were stored with; a
// load (awake mode bit 0) gives them the manager's level prefix.
TEST_F(RemoteCalls, LoadedSceneViewsTakeTheLevelPrefix)
{
    NetworkManagerTest::SetLevelPrefix(*server, 3);
    struct Case
    {
        NetworkViewID stored;
        int mode;
        uint32_t prefix;
    };
    // Only a view with a scene ID that awakes from a load takes the prefix 3. The same ID without
    // the load bit keeps 0, and so does an allocated ID even with the bit set. The number 5 stays
    // as it was in all three cases.
    for (Case c : {Case{{0, 5, NetworkViewID::kScene}, 1, 3}, Case{{0, 5, NetworkViewID::kScene}, 0, 0},
                   Case{{0, 5, NetworkViewID::kAllocated}, 1, 0}})
    {
        GameObject* go = CreateGameObjectWithComponents("Scene", "Transform", "NetworkView", nullptr);
        NetworkView* view = go->QueryComponent<NetworkView>();
        view->SetViewID(c.stored);
        view->AwakeAfterLoad(c.mode);
        EXPECT_EQ(c.prefix, view->GetViewID().levelPrefix);
        EXPECT_EQ(5u, view->GetViewID().id);
        // Each case stores the ID number 5 again, so the object is destroyed before the next one
        // is made.
        DestroyObjectImmediate(go);
    }
}
// Over 127.0.0.1: a buffered call from one client reaches a client that joins later, and a
// targeted call reaches its player only.
class RemoteCallsOverLoopback : public ::testing::Test
{
protected:
    NetworkManager* server = nullptr;
    std::vector<NetworkManager*> clients;
    std::vector<GameObject*> objects;
    NetworkViewID viewID{0, 7, NetworkViewID::kAllocated};
    // Set only if the fixture had to make the time manager itself. TearDown then removes it, and
    // leaves one that was there before alone.
    TimeManager* madeTime = nullptr;

    void SetUp() override
    {
        Calls().clear();
        if (!GetTimeManagerIfExists())
        {
            madeTime = static_cast<TimeManager*>(Object::CreateInstanceOfType(
                ::TypeOf<TimeManager>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
            madeTime->Reset();
            SetGameManager(kTimeManagerSlot, madeTime);
        }
        server = NetworkManagerTest::MakeManager();
        ASSERT_TRUE(NetworkManagerTest::StartServer(*server, 4, 0));
        AddViewObject(server, 0);
    }
    // View objects are destroyed while their managers still exist, then the slot is emptied, then
    // the clients and the server go. The time manager comes last, after the managers that ran with
    // it.
    void TearDown() override
    {
        for (GameObject* go : objects)
            DestroyObjectImmediate(go);
        Use(nullptr);
        for (NetworkManager* client : clients)
            NetworkManagerTest::DestroyManager(client);
        NetworkManagerTest::DestroyManager(server);
        if (madeTime)
        {
            SetGameManager(kTimeManagerSlot, nullptr);
            DeleteObjectInternal(madeTime);
        }
    }
    // The view object of a manager; its Receiver records under tag. Making the script binds
    // the Receiver's call names to the manager (the scripting bridge's hook).
    void AddViewObject(NetworkManager* manager, int32_t tag)
    {
        // The slot is switched first so that the new view belongs to this manager. It isn't
        // switched back, so after a call the slot holds the manager passed in.
        Use(manager);
        GameObject* go = CreateGameObjectWithComponents("Target", "Transform", "NetworkView", nullptr);
        go->QueryComponent<NetworkView>()->SetViewID(viewID);
        auto* script =
            static_cast<ManagedBehaviour*>(AddComponent(*go, ::TypeOf<ManagedBehaviour>(), ClassOf<RpcScripts::Receiver>()));
        reinterpret_cast<RpcScripts::Receiver*>(script->GetInstance())->m_Tag = tag;
        RegisterCallName("Hit", 0);
        objects.push_back(go);
    }
    NetworkManager* Join(int32_t tag)
    {
        NetworkManager* client = NetworkManagerTest::MakeManager();
        // The client is listed before anything can fail, so TearDown destroys it in any case.
        clients.push_back(client);
        EXPECT_TRUE(NetworkManagerTest::StartClientPeer(*client));
        // The view object is made before connecting. Buffered calls are replayed to a player that
        // joins, and they need the view and its Receiver to be there already.
        AddViewObject(client, tag);
        client->ConnectToHost("127.0.0.1", server->GetPeer().GetLocalAddress().port, "");
        // The server and the earlier clients are pumped along with the new one, since the
        // connection needs the server to answer and the others must stay served.
        std::vector<NetworkManager*> all = clients;
        all.push_back(server);
        EXPECT_TRUE(NetworkManagerTest::PumpAll(all, [&] { return client->GetPeerType() == kClient; }));
        return client;
    }
    bool Called(const std::string& call) const
    {
        // Compares the whole record, tag included, so "2:Hit 8 late" isn't satisfied by the same
        // call at another manager.
        return std::find(Calls().begin(), Calls().end(), call) != Calls().end();
    }
};

TEST_F(RemoteCallsOverLoopback, ABufferedCallIsReplayedToALaterJoiner)
{
    NetworkManager* first = Join(1);
    netkit::BitStream data = CallData(viewID, kRPCOthers | kRPCBuffered, [](netkit::BitStream& d) { IntAndText(d, 8, "late"); });
    const uint64_t stamp = 4000;
    ASSERT_TRUE(first->GetPeer().CallRemote("Hit", data, netkit::kHighPriority, netkit::kReliableOrdered, 0,
                                            first->GetServerAddress(), false, &stamp));
    // The second client joins only after the call is in the buffer. Otherwise it could get the
    // call as a normal forward, and the replay would go untested.
    ASSERT_TRUE(NetworkManagerTest::PumpAll({server, first}, [&] { return server->GetRPCBuffer().size() == 1; }));
    EXPECT_TRUE(Called("0:Hit 8 late"));
    EXPECT_FALSE(Called("1:Hit 8 late")) << "never back to its sender";

    // Made after the first client has joined, so the log holds only the events of the second join.
    NetworkEventLog events;
    NetworkManager* second = Join(2);
    ASSERT_TRUE(NetworkManagerTest::PumpAll({server, first, second}, [&] { return Called("2:Hit 8 late"); }));
    // The full list is compared, so a second delivery to any of the three managers would fail
    // here.
    EXPECT_EQ((std::vector<std::string>{"0:Hit 8 late", "2:Hit 8 late"}), Calls());
    EXPECT_EQ(1, std::count(events.Events().begin(), events.Events().end(), "OnPlayerConnected 2"));
}

TEST_F(RemoteCallsOverLoopback, ANameRegisteredOnAnotherThreadIsBoundAtTheNextFrame)
{
    std::thread loader([] { RegisterCallName("FromLoader", 0); });  // as a cache built while loading
    // The thread has ended before the first check, so a name that isn't bound yet is really
    // waiting for the frame and not for the thread.
    loader.join();
    EXPECT_FALSE(server->GetPeer().IsRemoteCallRegistered("FromLoader")) << "never bound off the main thread";
    SetGameManager(kNetworkManagerSlot, server);
    server->NetworkFrameUpdate();
    EXPECT_TRUE(server->GetPeer().IsRemoteCallRegistered("FromLoader"));
    NetworkManager* later = NetworkManagerTest::MakeManager();
    EXPECT_TRUE(later->GetPeer().IsRemoteCallRegistered("FromLoader")) << "a manager made later binds it at once";
    NetworkManagerTest::DestroyManager(later);
}

TEST_F(RemoteCallsOverLoopback, ATargetedCallReachesOnlyItsPlayer)
{
    NetworkManager* first = Join(1);
    NetworkManager* second = Join(2);
    netkit::BitStream data = CallData(viewID, kRPCTarget, [&](netkit::BitStream& d) {
        d.WriteBit(true);
        d.WriteU32((uint32_t)second->GetPlayerID());
        IntAndText(d, 3, "you");
    });
    // The call goes to the server, although it's meant for the second client, and the server
    // relays it.
    ASSERT_TRUE(first->GetPeer().CallRemote("Hit", data, netkit::kHighPriority, netkit::kReliableOrdered, 0,
                                            first->GetServerAddress(), false));
    ASSERT_TRUE(NetworkManagerTest::PumpAll({server, first, second}, [&] { return Called("2:Hit 3 you"); }));
    // There is no record with tag 0 or 1, so neither the server nor the sender ran the call.
    EXPECT_EQ(std::vector<std::string>{"2:Hit 3 you"}, Calls());
}

// [SECTION] A scripted game: one server and two clients over 127.0.0.1 on a virtual clock.
// The first client joins and instantiates a prefab whose transform it moves for 5 s while a
// buffered call goes to the server; the second client joins after 2 s and gets the
// instantiation and the call from the buffer, then the states; the first client leaves and
// the server disconnects. Every packet each peer's manager handled is kept, in order, as the
// fixture Tests/Fixtures/LegacyScriptedGame.frames (MORVA_WRITE_FIXTURES=1 writes it again).
namespace scripted_game
{
constexpr uint32_t kStartMs = 1000000;
constexpr uint32_t kFrameMs = 20;
// The only clock of the game. Frame alone moves it on, and the two functions below read it, one in
// milliseconds for the network kit and one in seconds for the engine, so the two can't drift
// apart.
uint32_t g_NowMs = kStartMs;
uint32_t KitNow() { return g_NowMs; }
double EngineNow() { return g_NowMs / 1000.0; }

// Two digits are written for each byte, with a leading zero where needed, so 0x0b becomes "0b" and
// the bytes can be told apart in the kept file.
std::string Hex(const netkit::Packet& packet)
{
    std::string text;
    char pair[4];
    for (uint32_t i = 0; i < packet.length; ++i)
    {
        snprintf(pair, sizeof(pair), "%02x", packet.data[i]);
        text += pair;
    }
    return text;
}

// Holds one run of the game. An ASSERT that fails in Play leaves it at once, so the members start
// as null and the destructor undoes whatever has been made by then.
struct Game
{
    NetworkManager* server = nullptr;
    NetworkManager* first = nullptr;
    NetworkManager* second = nullptr;
    GameObject* prefab = nullptr;
    GUID guid;
    // One line for each packet: milliseconds since the start, the peer's name and the bytes in
    // hex, such as "20 server 0b...".
    std::vector<std::string> frames;
    std::vector<GameObject*> made;

    // One frame: the clock moves on, then each peer's manager handles what it received (kept)
    // and runs its frame update.
    void Frame()
    {
        // The clock moves before the packets are read, so the first frame is stamped 20 and not 0.
        g_NowMs += kFrameMs;
        // The order server, first, second is fixed, because it decides the order of the kept
        // lines. Changing it would no longer match the fixture. A peer that hasn't joined yet is
        // null and is skipped.
        for (auto [manager, name] : {std::pair{server, "server"}, std::pair{first, "first"}, std::pair{second, "second"}})
        {
            if (!manager)
                continue;
            // Handlers and new objects use the manager in this slot, so it must name the peer
            // whose packets are handled next.
            SetGameManager(kNetworkManagerSlot, manager);
            while (netkit::Packet* packet = manager->GetPeer().Receive())
            {
                // The packet is kept before it is handled and then given back to the same peer it
                // came from.
                frames.push_back(std::to_string(g_NowMs - kStartMs) + " " + name + " " + Hex(*packet));
                manager->HandlePacket(*packet);
                manager->GetPeer().DeallocatePacket(packet);
            }
            manager->NetworkFrameUpdate();
        }
    }
    bool FramesUntil(const std::function<bool()>& done, int limit = 200)
    {
        // The condition is tested before each frame, so nothing is played if it already holds. The
        // limit of 200 frames is 4 s on the virtual clock.
        for (int i = 0; i < limit && !done(); ++i)
            Frame();
        return done();
    }
    NetworkManager* Join()
    {
        NetworkManager* client = NetworkManagerTest::MakeManager();
        // Each peer has a map of its own, so the client needs this entry to make the clone when
        // the instantiation arrives.
        client->GetAssetToPrefab()[guid] = PPtr<GameObject>(prefab);
        EXPECT_TRUE(NetworkManagerTest::StartClientPeer(*client));
        // Only starts the connection, which is completed by later frames. That lets the second
        // client join while the first one keeps moving its object.
        client->ConnectToHost("127.0.0.1", server->GetPeer().GetLocalAddress().port, "");
        return client;
    }
    NetworkView* CloneIn(NetworkManager* manager, const NetworkViewID& id)
    {
        // Leaves the slot at the manager asked for. The result is null as long as the clone hasn't
        // arrived there.
        SetGameManager(kNetworkManagerSlot, manager);
        NetworkView* view = manager->FindViewByID(id);
        // Each clone is noted once, however often it is looked up. The destructor destroys only
        // the noted ones, so a new clone has to be looked up through this method at least once.
        if (view && std::find(made.begin(), made.end(), &view->GetGameObject()) == made.end())
            made.push_back(&view->GetGameObject());
        return view;
    }

    void Play()
    {
        NetworkLogCapture log;  // the clones are looked up before they exist
        // Both clocks are replaced before any manager is made, and the time is set back to the
        // start. Otherwise the second run would begin where the first one ended and its packets
        // would differ.
        netkit::SetTimeSourceForTests(&KitNow);
        TimeManager::SetRealTimeFunction(&EngineNow);
        g_NowMs = kStartMs;
        Calls().clear();
        SetGameManager(kNetworkManagerSlot, nullptr);  // the prefab's view belongs to no manager
        prefab = CreateGameObjectWithComponents("Mover", "Transform", "NetworkView", nullptr);
        AddComponent(*prefab, ::TypeOf<ManagedBehaviour>(), ClassOf<RpcScripts::Receiver>());
        guid.data[0] = 0x4d6f7665;
        // Registered before the managers exist, since a manager binds the known names when it is
        // made.
        RegisterCallName("Hit", 0);

        server = NetworkManagerTest::MakeManager();
        server->GetAssetToPrefab()[guid] = PPtr<GameObject>(prefab);
        ASSERT_TRUE(NetworkManagerTest::StartServer(*server, 4, 0));
        first = Join();
        ASSERT_TRUE(FramesUntil([&] { return first->GetPeerType() == kClient; }));

        // The first client instantiates with an ID of its own batch: here, then at the server.
        const NetworkViewID id{0, first->GetAllocator().GetOwnBatches().at(0) * first->GetAllocator().GetBatchSize(),
                               NetworkViewID::kAllocated};
        netkit::BitStream instantiate;
        instantiate.WriteI32(0);
        for (uint32_t word : guid.data)
            instantiate.WriteU32(word);
        instantiate.WriteU8(255);
        for (float f : {0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f})
            instantiate.WriteFloat(f);
        // The prefab has a single view, so one ID is enough here.
        instantiate.WriteI32(1);
        WriteViewID(instantiate, id);
        SetGameManager(kNetworkManagerSlot, first);
        // The local call reads from a copy, so that the original can still be sent from its
        // beginning.
        netkit::BitStream local = instantiate;
        // The server's address is given as the sender, which is why the client's own instantiation
        // is recorded with player 0.
        first->OnNetworkInstantiate(local, first->GetServerAddress(), g_NowMs);
        const uint64_t stamp = g_NowMs;
        ASSERT_TRUE(first->GetPeer().CallRemote("__RPCNetworkInstantiate", instantiate, netkit::kHighPriority,
                                                netkit::kReliableOrdered, 0, first->GetServerAddress(), false, &stamp));
        Transform* moving = CloneIn(first, id)->GetGameObject().QueryTransform();
        // The call below goes out only once the server has its clone, so that there is a view to
        // receive it.
        ASSERT_TRUE(FramesUntil([&] { return CloneIn(server, id) != nullptr; }));

        netkit::BitStream hit = CallData(id, kRPCOthers | kRPCBuffered, [](netkit::BitStream& d) { IntAndText(d, 3, "buffered"); });
        ASSERT_TRUE(first->GetPeer().CallRemote("Hit", hit, netkit::kHighPriority, netkit::kReliableOrdered, 0,
                                                first->GetServerAddress(), false, &stamp));
        // 5000 / 20 gives 250 frames.
        constexpr int kMoveFrames = 5000 / kFrameMs;
        for (int i = 0; i < kMoveFrames; ++i)
        {
            // The object moves 0.01 a frame, from x = 0.01 to x = 2.5 in the last one.
            moving->SetLocalPosition(Vector3f(0.01f * (float)(i + 1), 1.0f, 0.0f));
            // True at i = 100, which is 2 s into the movement. The clone and the call already
            // exist by then, so the second client can only get them from the buffer.
            if (i == 2000 / kFrameMs)
                second = Join();
            Frame();
        }
        // The null check comes first, as the clone may not have arrived yet. The object no longer
        // moves, so the positions can become exactly equal once the last state is in.
        ASSERT_TRUE(FramesUntil([&] { return CloneIn(second, id) != nullptr &&
                                             CloneIn(second, id)->GetGameObject().QueryTransform()->GetLocalPosition() ==
                                                 moving->GetLocalPosition(); }));
        EXPECT_EQ(moving->GetLocalPosition(), CloneIn(server, id)->GetGameObject().QueryTransform()->GetLocalPosition());
        // The first client's own instantiation, the server's (from player 1) with the call, then
        // the second client's from the buffer, in order.
        EXPECT_EQ((std::vector<std::string>{"OnNetworkInstantiate 0", "OnNetworkInstantiate 1", "0:Hit 3 buffered",
                                            "OnNetworkInstantiate 0", "0:Hit 3 buffered"}),
                  Calls());

        // Made only now, so that the events of connecting aren't in the lists below.
        NetworkEventLog events;
        SetGameManager(kNetworkManagerSlot, first);
        first->Disconnect(0, true);
        // The server has noticed the leaving client when only the second player is left.
        ASSERT_TRUE(FramesUntil([&] { return server->GetPlayers().size() == 1; }));
        EXPECT_EQ((std::vector<std::string>{"OnDisconnectedFromServer 19", "OnPlayerDisconnected 1"}), events.Events())
            << "the first client's own, then the server's";
        events.Clear();
        SetGameManager(kNetworkManagerSlot, server);
        server->Disconnect(0, true);
        ASSERT_TRUE(FramesUntil([&] { return second->GetPeerType() == kDisconnected; }));
        EXPECT_EQ((std::vector<std::string>{"OnDisconnectedFromServer 19", "OnDisconnectedFromServer 19"}), events.Events())
            << "the server's own, then the second client's";
    }

    // The objects go first, while their managers exist, and the slot is emptied before the
    // managers are deleted. The real clocks come back last, so the managers end under the clock
    // they ran with. If they weren't restored, later tests would see time standing still.
    ~Game()
    {
        for (GameObject* go : made)
            DestroyObjectImmediate(go);
        if (prefab)
            DestroyObjectImmediate(prefab);
        SetGameManager(kNetworkManagerSlot, nullptr);
        for (NetworkManager* manager : {second, first, server})
            if (manager)
                NetworkManagerTest::DestroyManager(manager);
        netkit::SetTimeSourceForTests(nullptr);
        TimeManager::SetRealTimeFunction(nullptr);
    }
};
}  // namespace scripted_game

TEST(LegacyScriptedGame, PlaysTheSameFramesEveryTime)
{
    TimeManager* madeTime = nullptr;
    if (!GetTimeManagerIfExists())
    {
        madeTime = static_cast<TimeManager*>(
            Object::CreateInstanceOfType(::TypeOf<TimeManager>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        madeTime->Reset();
        SetGameManager(kTimeManagerSlot, madeTime);
    }
    std::vector<std::string> played[2];
    for (std::vector<std::string>& frames : played)
    {
        // The game lives for one pass only, so its destructor has cleaned up before the second run
        // begins. The frames are copied out before that.
        scripted_game::Game game;
        game.Play();
        frames = game.frames;
    }
    // The two runs are compared first, so a game that isn't repeatable can be told from one that
    // has merely changed against the kept file.
    EXPECT_EQ(played[0], played[1]) << "deterministic";
    std::string text;
    for (const std::string& line : played[0])
        text += line + "\n";
    const std::string path = std::string(NETWORK_FIXTURE_DIR) + "/LegacyScriptedGame.frames";
    // Only the value "1" writes the file. The stream is a temporary, so it is closed at the end of
    // this statement and the lines below read the complete new text. A writing run therefore
    // compares the file with itself.
    if (const char* write = std::getenv("MORVA_WRITE_FIXTURES"); write != nullptr && std::string(write) == "1")
        std::ofstream(path) << text;
    std::ifstream kept(path);
    std::stringstream expected;
    // If the file can't be opened, the expected text stays empty and the comparison fails.
    expected << kept.rdbuf();
    EXPECT_EQ(expected.str(), text) << "the kept frames (" << path << ")";
    if (madeTime)
    {
        // The slot is emptied before the time manager is deleted, and only if this test made it.
        SetGameManager(kTimeManagerSlot, nullptr);
        DeleteObjectInternal(madeTime);
    }
}
}  // namespace legacy_remote_call_tests
