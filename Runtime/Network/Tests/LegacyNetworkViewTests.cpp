// Network views between managers over 127.0.0.1: a transform followed by the other peer, the
// initial state before any update, and the checks a receiver makes.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Platform/NetKit/NetKit.h"
#include "Runtime/Core/Managers/TimeManager.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Core/Startup/IAnimationStateNetworkProvider.h"
#include "Runtime/Core/Startup/IPhysics.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/Network/Legacy/BitstreamPacker.h"
#include "Runtime/Network/Legacy/NetworkManager.h"
#include "Runtime/Network/Legacy/NetworkView.h"
#include "Runtime/Network/Tests/NetworkManagerTest.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Serialize/TypeTree.h"
#include "Runtime/Objects/Transform/Transform.h"

namespace legacy_network_view_tests
{
// Each manager is in slot 13 while its own views are made and while it updates.
void Use(NetworkManager* manager) { SetGameManager(kNetworkManagerSlot, manager); }

// Leaves the manager in the slot on return, so after making objects for two managers the last one
// is current. The ID is set after creation; giving both peers' objects the same ID is what lets a
// state sent by one find its counterpart on the other.
GameObject* MakeViewObject(NetworkManager* manager, const NetworkViewID& id)
{
    Use(manager);
    GameObject* go = CreateGameObjectWithComponents("Viewed", "Transform", "NetworkView", nullptr);
    NetworkView* view = go->QueryComponent<NetworkView>();
    view->SetViewID(id);
    return go;
}

NetworkView& ViewOf(GameObject* go) { return *go->QueryComponent<NetworkView>(); }

// The tests also do work inside done, such as running an extra peer, so it may have side effects
// on every call and is more than a plain condition.
bool PumpAll(const std::vector<NetworkManager*>& managers, const std::function<bool()>& done)
{
    return NetworkManagerTest::PumpAll(managers, done);
}

class LegacyViews : public ::testing::Test
{
protected:
    NetworkManager* server = nullptr;
    NetworkManager* client = nullptr;
    // Shared by the objects of both peers. It is the ID that the expected log text prints as
    // "AllocatedID: 7".
    NetworkViewID id{0, 7, NetworkViewID::kAllocated};
    // Stays null when a time manager already existed, so TearDown deletes only what SetUp created.
    TimeManager* madeTime = nullptr;

    void SetUp() override
    {
        // The send rate runs on the time manager's real time.
        if (!GetTimeManagerIfExists())
        {
            madeTime = static_cast<TimeManager*>(Object::CreateInstanceOfType(
                ::TypeOf<TimeManager>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
            madeTime->Reset();
            SetGameManager(kTimeManagerSlot, madeTime);
        }
        // Both managers are made before the first assertion. A fatal failure in SetUp skips the
        // test body but still runs TearDown, which then has both pointers to destroy.
        server = NetworkManagerTest::MakeManager();
        client = NetworkManagerTest::MakeManager();
        ASSERT_TRUE(NetworkManagerTest::StartServer(*server, 4, 0));
        ASSERT_TRUE(NetworkManagerTest::StartClientPeer(*client));
        // The port is read back from the running server instead of being fixed here. This call
        // only begins the connection; the pump below carries it through until the client reports
        // kClient.
        client->ConnectToHost("127.0.0.1", server->GetPeer().GetLocalAddress().port, "");
        ASSERT_TRUE(PumpAll({server, client}, [&] { return client->GetPeerType() == kClient; }));
    }
    void TearDown() override
    {
        // Empty the slot first, so it does not point at a manager while that manager is being
        // destroyed. The time manager below is taken out of its slot before deletion for the same
        // reason.
        Use(nullptr);
        NetworkManagerTest::DestroyManager(client);
        NetworkManagerTest::DestroyManager(server);
        if (madeTime)
        {
            SetGameManager(kTimeManagerSlot, nullptr);
            DeleteObjectInternal(madeTime);
        }
    }
};

TEST_F(LegacyViews, TheStoredFormAndTheObservedDefault)
{
    GameObject* go = MakeViewObject(server, id);
    NetworkView& view = ViewOf(go);
    TypeTree tree;
    GenerateTypeTree(view, tree);
    // The sizes add up without padding: a PPtr is 4 + 8 = 12, and the view is 12 + 1 + 4 + 12 + 8
    // = 37. Adding, removing or reordering a stored field changes this text.
    EXPECT_EQ("NetworkView Base size=37 flags=0x8000\n"
              "  PPtr<GameObject> m_GameObject size=12 flags=0x41\n"
              "    int m_FileID size=4 flags=0x41\n"
              "    SInt64 m_PathID size=8 flags=0x41\n"
              "  UInt8 m_Enabled size=1 flags=0x4101\n"
              "  int m_StateSynchronization size=4 flags=0x0\n"
              "  PPtr<Component> m_Observed size=12 flags=0x0\n"
              "    int m_FileID size=4 flags=0x0\n"
              "    SInt64 m_PathID size=8 flags=0x0\n"
              "  NetworkViewID m_ViewID size=8 flags=0x0\n"
              "    unsigned int m_ID size=4 flags=0x0\n"
              "    unsigned int m_Type size=4 flags=0x0\n",
              std::string(DumpTypeTree(tree).c_str()));
    // A new view observes its own transform without being told to. The transform tests rely on
    // this and never call SetObserved.
    EXPECT_EQ(go->QueryTransform(), view.GetObserved());
    EXPECT_EQ(NetworkView::kSyncReliableDelta, view.GetStateSynchronization());
    DestroyObjectImmediate(go);
}

TEST_F(LegacyViews, ATransformFollowsOnTheOtherPeer)
{
    GameObject* mine = MakeViewObject(server, id);
    GameObject* theirs = MakeViewObject(client, id);
    Transform* source = mine->QueryTransform();
    Transform* copy = theirs->QueryTransform();
    source->SetLocalPosition(Vector3f(1, 2, 3));
    // The pump waits on x alone. Comparing floats exactly is fine here because small whole numbers
    // have an exact float form.
    ASSERT_TRUE(PumpAll({server, client}, [&] { return copy->GetLocalPosition().x == 1.0f; }));
    // The first state to arrive has to be an initial state, since a view refuses updates until it
    // has had one.
    EXPECT_TRUE(ViewOf(theirs).HasReceivedInitialState());
    source->SetLocalPosition(Vector3f(-4, 5, 6));
    ASSERT_TRUE(PumpAll({server, client}, [&] { return copy->GetLocalPosition().x == -4.0f; }));
    // Only x was waited for, so z shows that the rest of the position came with it, and the scale
    // below shows that a value nobody changed stays at 1.
    EXPECT_EQ(6.0f, copy->GetLocalPosition().z);
    EXPECT_EQ(1.0f, copy->GetLocalScale().y);
    // Pumping switches the slot between managers, so each object's own manager is put back before
    // the object is destroyed.
    Use(server);
    DestroyObjectImmediate(mine);
    Use(client);
    DestroyObjectImmediate(theirs);
}

// A kit peer joining late: the first state it gets is the initial state, updates follow.
TEST_F(LegacyViews, ALateJoinerGetsTheInitialStateBeforeAnyUpdate)
{
    GameObject* mine = MakeViewObject(server, id);
    // A bare peer instead of a third manager, so the test sees the raw packets and can record
    // message IDs in order of arrival.
    netkit::Peer late;
    ASSERT_TRUE(late.Startup(1, 0));
    late.Connect("127.0.0.1", server->GetPeer().GetLocalAddress().port, "", 0);
    std::vector<uint8_t> stateIds;
    bool joined = false;
    int moves = 0;
    // PumpAll is given only the two managers, so this callback also serves the late peer: it
    // drains its packets, answers the handshake and moves the object.
    PumpAll({server, client}, [&] {
        while (netkit::Packet* packet = late.Receive())
        {
            if (packet->data[0] == netkit::kIdConnectionRequestAccepted)
            {
                // No manager stands behind this peer to announce it, so the test sends the client
                // init message itself once the connection is accepted.
                const uint8_t init[] = {kNetIdClientInit, 0, 0, 0, 1};
                late.Send(init, sizeof(init), netkit::kHighPriority, netkit::kReliableOrdered, 0,
                          packet->systemAddress, false);
                joined = true;
            }
            // Byte 0 is the timestamp ID and bytes 1 to 8 hold the 64-bit time, so the real
            // message ID is at index 9. The length must exceed 9 for that byte to exist.
            if (packet->data[0] == netkit::kIdTimestamp && packet->length > 9)
                stateIds.push_back(packet->data[9]);
            late.DeallocatePacket(packet);
        }
        if (joined)
        {
            // Moving the object on every pass (x = 1, 2, 3 and so on) gives the server a fresh
            // change to send; an object at rest would give delta updates nothing to carry.
            Use(server);
            mine->QueryTransform()->SetLocalPosition(Vector3f((float)++moves, 0, 0));
        }
        // Three IDs are enough for one initial state and two updates. One pass can drain several
        // packets, so there may be more.
        return stateIds.size() >= 3;
    });
    // The result of PumpAll is not checked above, so this catches a pump that ended too early and
    // guards the access to stateIds[0].
    ASSERT_GE(stateIds.size(), 3u);
    EXPECT_EQ(kNetIdInitialState, stateIds[0]);
    for (size_t i = 1; i < stateIds.size(); ++i)
        EXPECT_EQ(kNetIdStateUpdate, stateIds[i]);
    Use(server);
    DestroyObjectImmediate(mine);
}

TEST_F(LegacyViews, ReceiversRefuseStatesTheyMustNotApply)
{
    GameObject* theirs = MakeViewObject(client, id);
    NetworkLogCapture log;
    netkit::BitStream message;
    // Builds only the header: timestamp ID, a zero time, message ID and view ID. No state data
    // follows, because each case is expected to be refused. The read pointer goes back to the
    // start, so the receiver reads from the timestamp ID on.
    auto compose = [&](uint8_t messageId, const NetworkViewID& viewID) {
        message.Reset();
        message.WriteU8(netkit::kIdTimestamp);
        message.WriteU64(0);
        message.WriteU8(messageId);
        WriteViewID(message, viewID);
        message.ResetReadPointer();
    };
    Use(client);
    // The view is new and has had no initial state, so an update has nothing to build on and is
    // dropped, even though it comes from the server.
    compose(kNetIdStateUpdate, id);
    NetworkView::ReceiveViewState(message, client->GetServerAddress());
    EXPECT_TRUE(log.Has("E: Received state update for view ID AllocatedID: 7 but no initial state has ever been sent. "
                        "Ignoring message.\n"));
    // An initial state this time, so the check above cannot be the one that refuses it. The sender
    // is registered as a player on the client, which shows that being a known player is not
    // enough: the client takes states only from its server.
    compose(kNetIdInitialState, id);
    netkit::SystemAddress stranger;
    netkit::SystemAddress::FromString("10.1.1.1", 9, stranger);
    NetworkPlayerRecord record;
    record.playerID = 9;
    record.address = stranger;
    NetworkManagerTest::AddPlayer(*client, record);
    NetworkView::ReceiveViewState(message, stranger);
    EXPECT_TRUE(log.Has("E: State update was received from someone else than the server. Packet was ignored. Sender "
                        "was 10.1.1.1:9"));
    // Now the sender is the server but the client owns the view, so the owner's state must not be
    // overwritten. The owner stays set for the rest of the test, which is why this case follows
    // the stranger's.
    ViewOf(theirs).SetOwnerAddress(client->GetPeer().GetLocalAddress());
    compose(kNetIdInitialState, id);
    NetworkView::ReceiveViewState(message, client->GetServerAddress());
    EXPECT_TRUE(log.Has("E: State update for an object this players owns has been received. Packet was ignored."));
    // Two initial states were refused by now, and neither may have marked the view as initialised;
    // otherwise later updates would be accepted without a base.
    EXPECT_FALSE(ViewOf(theirs).HasReceivedInitialState());
    // No view has ID 99, so the lookup fails and only the log shows that the message arrived.
    compose(kNetIdInitialState, NetworkViewID{0, 99, NetworkViewID::kAllocated});
    NetworkView::ReceiveViewState(message, client->GetServerAddress());
    EXPECT_TRUE(log.Has("E: Received state update for view id' AllocatedID: 99' but the NetworkView doesn't exist"));
    DestroyObjectImmediate(theirs);
}
// Keeps one state per rigidbody: what the sending side reads and the receiving side is given.
class BodyStatePhysics : public IPhysics
{
public:
    // The initializer saves the current interface before the body replaces it; the destructor puts
    // it back. An instance therefore has to live as long as the bodies that use it.
    BodyStatePhysics() : m_Previous(GetIPhysics()) { SetIPhysics(this); }
    ~BodyStatePhysics() override { SetIPhysics(m_Previous); }
    void SetBodyState(Rigidbody& body, const PhysicsBodyState& state) override { states[&body] = state; }
    // Indexing the map adds an entry for a body not seen before, so asking for an unknown body
    // does not fail.
    void GetBodyState(Rigidbody& body, PhysicsBodyState& state) override { state = states[&body]; }
    // From here on the overrides are neutral answers: no overlaps, zero vectors, false or null.
    // Only the two body state calls above matter to the test.
    void OverlapBox(const Vector3f&, const Vector3f&, const Quaternionf&, uint32_t, int, ColliderVisitor, void*) override {}
    bool DescribeCollider(Collider*, ColliderDescription&) override { return false; }
    void CollectColliders(GameObject&, bool, bool, dynamic_array<Collider*>&) override {}
    Vector3f GetBodyVelocity(Rigidbody&) override { return Vector3f(0, 0, 0); }
    Vector3f GetGravity() override { return Vector3f(0, 0, 0); }
    bool IsBodyKinematic(Rigidbody&) override { return false; }
    void SetCapsuleHeight(Collider&, float) override {}
    ScriptingObject* BuildCollision(const CollisionRecord&) override { return nullptr; }
    int32_t GetMaterialReference(Collider&) override { return 0; }
    int32_t GetMeshReference(Collider&) override { return 0; }
    void* CreateCollisionMesh(Mesh&, bool) override { return nullptr; }
    void ReleaseCollisionMesh(void*) override {}
    bool CookMeshToBytes(Mesh&, bool, bool, bool, dynamic_array<uint8_t>& bytes) override
    {
        // Clears the output as well as returning false, so a caller is not left with bytes from an
        // earlier use.
        bytes.clear();
        return false;
    }
    physicskit::HeightField* CreateHeightField(const physicskit::HeightFieldDesc&) override { return nullptr; }
    void* CreateMeshFromBakedData(int, const void*, uint32_t) override { return nullptr; }

    // Both peers run in one process, so keying by pointer keeps the sender's state apart from the
    // receiver's.
    std::map<Rigidbody*, PhysicsBodyState> states;

private:
    IPhysics* m_Previous;
};

TEST_F(LegacyViews, ARigidbodyFollowsOnTheOtherPeer)
{
    BodyStatePhysics physics;
    auto make = [&](NetworkManager* manager) {
        GameObject* go = MakeViewObject(manager, id);
        Morva::Component* body = AddComponentByName(*go, "Rigidbody");
        // Replaces the transform that the view observes by default; otherwise the body's state
        // would not be what is sent.
        ViewOf(go).SetObserved(body);
        // The pointer serves as a handle and map key. It is cast back to Morva::Component before
        // its game object is asked for at the end.
        return reinterpret_cast<Rigidbody*>(body);
    };
    Rigidbody* mine = make(server);
    Rigidbody* theirs = make(client);
    // The rotation has unit length (0.36 + 0.64 = 1), and the numbers in the vectors all differ,
    // so mixed-up fields or components would show.
    PhysicsBodyState state{Vector3f(1, 2, 3), Quaternionf(0, 0.6f, 0, 0.8f), Vector3f(4, 5, 6), Vector3f(7, 8, 9)};
    physics.states[mine] = state;
    // Waits for the last component of the last field, then compares the others.
    ASSERT_TRUE(PumpAll({server, client}, [&] { return physics.states[theirs].angularVelocity.z == 9.0f; }));
    const PhysicsBodyState& got = physics.states[theirs];
    EXPECT_EQ(state.position, got.position);
    EXPECT_EQ(state.velocity, got.velocity);
    EXPECT_EQ(0.6f, got.rotation.y);
    EXPECT_EQ(0.8f, got.rotation.w);
    physics.states[mine].position.x = -1;
    ASSERT_TRUE(PumpAll({server, client}, [&] { return physics.states[theirs].position.x == -1.0f; }));
    Use(server);
    DestroyObjectImmediate(&reinterpret_cast<Morva::Component*>(mine)->GetGameObject());
    Use(client);
    DestroyObjectImmediate(&reinterpret_cast<Morva::Component*>(theirs)->GetGameObject());
}
// Two states per animation: what the sending side writes and the receiving side is given.
class TwoStateProvider : public IAnimationStateNetworkProvider
{
public:
    TwoStateProvider() : m_Previous(GetIAnimationStateNetworkProvider()) { SetIAnimationStateNetworkProvider(this); }
    ~TwoStateProvider() override { SetIAnimationStateNetworkProvider(m_Previous); }
    // Matches the array length in states, which the loops below index up to the count they are
    // handed.
    int GetStateCount(Animation&) override { return 2; }
    void WriteStates(Animation& animation, AnimationStateNetworkRecord* records, int count) override
    {
        for (int i = 0; i < count; ++i)
            records[i] = states[&animation][i];
    }
    void ReadStates(Animation& animation, const AnimationStateNetworkRecord* records, int count) override
    {
        for (int i = 0; i < count; ++i)
            states[&animation][i] = records[i];
    }
    std::map<Animation*, std::array<AnimationStateNetworkRecord, 2>> states;

private:
    IAnimationStateNetworkProvider* m_Previous;
};

TEST_F(LegacyViews, AnimationStatesFollowOnTheOtherPeer)
{
    TwoStateProvider provider;
    auto make = [&](NetworkManager* manager) {
        GameObject* go = MakeViewObject(manager, id);
        Morva::Component* animation = AddComponentByName(*go, "Animation");
        ViewOf(go).SetObserved(animation);
        return reinterpret_cast<Animation*>(animation);
    };
    Animation* mine = make(server);
    Animation* theirs = make(client);
    // The record order is enabled, a field left empty, weight, time. The two records differ in
    // each value checked, so swapped records would be noticed.
    provider.states[mine] = {AnimationStateNetworkRecord{1, {}, 0.5f, 2.0f}, AnimationStateNetworkRecord{0, {}, 0.25f, 7.0f}};
    // The receiver starts from empty records, so the values found later must have come over the
    // network.
    provider.states[theirs] = {};
    ASSERT_TRUE(PumpAll({server, client}, [&] { return provider.states[theirs][1].time == 7.0f; }));
    EXPECT_EQ(1, provider.states[theirs][0].enabled);
    EXPECT_EQ(0.5f, provider.states[theirs][0].weight);
    EXPECT_EQ(2.0f, provider.states[theirs][0].time);
    EXPECT_EQ(0, provider.states[theirs][1].enabled);
    EXPECT_EQ(0.25f, provider.states[theirs][1].weight);
    // A change within the maximum delta (0.01) is not sent; a larger one is.
    provider.states[mine][0].time = 2.005f;
    // The first time moved by 0.005, under the limit, and this one by 1. Both change before the
    // next pump, so once 8 arrives the sender has already seen 2.005, and a receiver still at 2
    // proves that it was held back.
    provider.states[mine][1].time = 8.0f;
    ASSERT_TRUE(PumpAll({server, client}, [&] { return provider.states[theirs][1].time == 8.0f; }));
    EXPECT_EQ(2.0f, provider.states[theirs][0].time);
    Use(server);
    DestroyObjectImmediate(&reinterpret_cast<Morva::Component*>(mine)->GetGameObject());
    Use(client);
    DestroyObjectImmediate(&reinterpret_cast<Morva::Component*>(theirs)->GetGameObject());
}
}  // namespace legacy_network_view_tests
