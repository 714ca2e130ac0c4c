// The legacy network layer's test entry, log capture and event recorder.
#include "Runtime/Network/Tests/NetworkManagerTest.h"

#include "Runtime/Network/Legacy/ConnectionTester.h"

#include <stdarg.h>
#include <string.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Core/Objects/ObjectQueries.h"
#include "Runtime/Core/Startup/EngineCallbacks.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Objects/BaseObjects/ClassList.h"
#include "Runtime/Objects/BaseObjects/Component.h"
#include "Runtime/Objects/BaseObjects/EngineMessages.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/BaseObjects/MessageHandler.h"
#include "Runtime/Objects/BaseObjects/Object.h"
#include "Runtime/Objects/Transform/Transform.h"

// Receives the legacy network layer's connection events. Class ID 916310.
class NetworkEventReceiver : public Morva::Component
{
    MORVA_OBJECT_CLASS(NetworkEventReceiver, Morva::Component)
public:
    // Must equal the ID in the class row below.
    enum { kClassID = 916310 };
    NetworkEventReceiver(MemLabelIdentifier label, CreationMode mode) : Component(label, mode) {}
    static void InitializeClass();
    // One list for all receivers, created on first use. It outlives them, so NetworkEventLog has
    // to clear it between uses.
    static std::vector<std::string>& Received()
    {
        static std::vector<std::string> received;
        return received;
    }

protected:
    ~NetworkEventReceiver() override {}
};

// The row passes InitializeClass as a hook, which is how the message callbacks below get
// registered.
MORVA_ADD_CLASS_ROW_WITH_HOOKS(NetworkEventReceiver, "", 916310, 2, false, &NetworkEventReceiver::InitializeClass,
                               nullptr, nullptr);

void NetworkEventReceiver::InitializeClass()
{
    for (EngineMessage* message :
         {&EngineMessages::OnServerInitialized, &EngineMessages::OnPlayerConnected, &EngineMessages::OnConnectedToServer,
          &EngineMessages::OnPlayerDisconnected, &EngineMessages::OnDisconnectedFromServer,
          &EngineMessages::OnFailedToConnect, &EngineMessages::OnFailedToConnectToMasterServer,
          &EngineMessages::OnDisconnectedFromMasterServer, &EngineMessages::OnMasterServerEvent})
    {
        // One callback without captures serves all nine messages and finds out from the index
        // which one arrived.
        GetMessageHandler().RegisterMessageCallback(
            *::TypeOf<NetworkEventReceiver>(), *message,
            [](Object*, int index, MessageData& data) {
                const EngineMessage* received = GetEngineMessageByIndex(index);
                std::string text = received->name;
                // The integer is read only when the message declares a parameter. A parameter of 0
                // appends " 0" to the name; without one the name stands alone.
                if (received->HasParameter())
                    text += " " + std::to_string(data.GetData<int>());
                Received().push_back(text);
            },
            message->parameterType);
    }
}

// Brings the manager up by hand: create, reset to defaults, then awake. The caller hands it back
// to DestroyManager.
NetworkManager* NetworkManagerTest::MakeManager()
{
    NetworkManager* manager = static_cast<NetworkManager*>(Object::CreateInstanceOfType(
        ::TypeOf<NetworkManager>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    manager->Reset();
    manager->AwakeAfterLoad(0);
    return manager;
}

void NetworkManagerTest::DestroyManager(NetworkManager* manager)
{
    DeleteObjectInternal(manager);
}

// Sets up the server state directly on the manager's members. The password must not be null, since
// its length is taken with strlen.
bool NetworkManagerTest::StartServer(NetworkManager& manager, uint32_t maxConnections, uint16_t port,
                                     const char* password)
{
    // Nothing else on the manager has been set yet, so a failed start leaves its role and
    // allocator as they were.
    if (!manager.m_Peer->Startup(maxConnections, port))
        return false;
    manager.m_Peer->SetMaximumIncomingConnections(maxConnections);
    manager.m_Peer->SetIncomingPassword(password, (uint32_t)strlen(password));
    manager.m_MaxConnections = (int32_t)maxConnections;
    manager.m_PeerType = kServer;
    manager.m_PlayerID = 0;
    // The batches requested below depend on m_MinimumViewIDs, so SetMinimumViewIDs has to be
    // called before the server starts to affect them.
    manager.m_Allocator.Reset(NetworkViewIDAllocator::kDefaultBatchSize, manager.m_MinimumViewIDs, 0, 0);
    for (uint32_t i = 0; i < manager.m_Allocator.GetInitialBatchCount(); ++i)
        manager.m_Allocator.NewBatchFor(0);
    // All 32 groups may send.
    manager.m_SendGroupMask = 0xFFFFFFFFu;
    MessageData data;
    data.SetData(0, ::TypeOf<int>());
    // Sent last, when the role, player ID and view ID batches are in place for any receiver that
    // looks at them.
    SendMessageToAllGameObjects(EngineMessages::OnServerInitialized, data);
    return true;
}

bool NetworkManagerTest::StartClientPeer(NetworkManager& manager)
{
    return manager.m_Peer->Startup(1, 0);
}

// Feeds a hand-made packet straight to the manager, without a network. The packet points into the
// caller's bytes, which are valid only for this call.
void NetworkManagerTest::Dispatch(NetworkManager& manager, const std::vector<uint8_t>& bytes,
                                  const netkit::SystemAddress& from)
{
    netkit::Packet packet;
    packet.systemAddress = from;
    packet.length = (uint32_t)bytes.size();
    packet.data = const_cast<uint8_t*>(bytes.data());
    uint8_t id = bytes.empty() ? 0 : bytes[0];
    // A timestamped packet carries its real ID behind nine bytes of prefix. With 10 bytes, index 9
    // exists and is used; with 9 the timestamp ID stays.
    if (id == netkit::kIdTimestamp && bytes.size() > 9)
        id = bytes[9];
    manager.DispatchPacket(packet, id);
}

// Runs the managers in turn until done() holds or the limit passes. The condition is checked after
// a full round, so every manager has had its update.
bool NetworkManagerTest::PumpAll(const std::vector<NetworkManager*>& managers, const std::function<bool()>& done,
                                 uint32_t limitMs)
{
    uint32_t start = netkit::GetTimeMs();
    // The difference is compared rather than an end time, which stays correct when the unsigned
    // clock wraps.
    while (netkit::GetTimeMs() - start < limitMs)
    {
        for (NetworkManager* manager : managers)
        {
            // The managers share a single global slot, so each is made current before its update.
            // The last one in the list stays there afterwards.
            SetGameManager(kNetworkManagerSlot, manager);
            manager->NetworkFrameUpdate();
        }
        if (done())
            return true;
        netkit::SleepMs(2);
    }
    // One more check, since the limit may run out during the sleep. With a limit of 0 this is the
    // only check and nothing is pumped.
    return done();
}

void NetworkManagerTest::StartConnectionTest(NetworkManager& manager, const netkit::SystemAddress& tester, int32_t mode)
{
    // Releases the tester of an earlier run; deleting null on the first run is harmless.
    delete manager.m_ConnectionTester;
    manager.m_ConnectionTesterAddress = tester;
    manager.m_ConnectionTester = new ConnectionTester(tester);
    manager.m_ConnectionTester->Start(mode);
}

void NetworkManagerTest::SetMinimumViewIDs(NetworkManager& manager, int32_t minimum)
{
    manager.m_MinimumViewIDs = minimum;
    // The batch size and player ID are passed back in, so only the minimum changes.
    manager.m_Allocator.Reset(manager.m_Allocator.GetBatchSize(), minimum, 0, manager.m_PlayerID);
}

namespace network_manager_test
{
bool QuietConsole(int, const char*, va_list) { return false; }

// A plain function, so the capture arrives through self. Log type 0 gets the prefix "E: " and
// every other type "L: ", warnings included.
void RecordLine(void* self, const core::string& message, const core::string&, int logType, bool)
{
    static_cast<NetworkLogCapture*>(self)->lines.push_back(std::string(logType == 0 ? "E: " : "L: ") +
                                                           message.c_str());
}
}  // namespace network_manager_test

NetworkLogCapture::NetworkLogCapture()
{
    // The callback keeps this address, so the capture must stay where it was built until its
    // destructor unregisters it.
    GetEngineCallbacks().logCallbacks.Register(nullptr, &network_manager_test::RecordLine, this);
    SetPrintfConsoleHook(&network_manager_test::QuietConsole);
}

NetworkLogCapture::~NetworkLogCapture()
{
    // The hook is set to none, not to an earlier one, so captures should not overlap.
    SetPrintfConsoleHook(nullptr);
    GetEngineCallbacks().logCallbacks.Unregister(&network_manager_test::RecordLine, this);
}

// Compares whole lines, prefix included: the text without "E: " or "L: " does not match.
bool NetworkLogCapture::Has(const std::string& line) const
{
    for (const std::string& l : lines)
        if (l == line)
            return true;
    return false;
}

NetworkEventLog::NetworkEventLog()
{
    m_GameObject = static_cast<GameObject*>(
        Object::CreateInstanceOfType(::TypeOf<GameObject>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    m_GameObject->Reset();
    m_GameObject->SetName("NetworkEvents");
    Transform* transform = static_cast<Transform*>(
        Object::CreateInstanceOfType(::TypeOf<Transform>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    transform->Reset();
    // The transform goes in before the receiver, so that it is the object's first component.
    m_GameObject->InsertTransformFirst(*transform);
    AddComponentUnchecked(*m_GameObject, ::TypeOf<NetworkEventReceiver>());
    // Activated only once both components are attached.
    m_GameObject->Activate();
    // The list is shared, so events left from an earlier log are dropped here.
    Clear();
}

NetworkEventLog::~NetworkEventLog()
{
    DestroyObjectImmediate(m_GameObject);
    // Cleared after the object is destroyed, so anything recorded during its destruction goes too.
    Clear();
}

// Refers to the shared list itself, so a later Clear also empties what the caller holds; copy it
// to keep the events.
const std::vector<std::string>& NetworkEventLog::Events() const { return NetworkEventReceiver::Received(); }

void NetworkEventLog::Clear() { NetworkEventReceiver::Received().clear(); }
