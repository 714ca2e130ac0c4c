// Remote-call arguments: a call arriving at a server for a script whose remote methods take
// every argument kind; the first byte picks the method and the mode bits, the rest is the
// call's data after the view ID and mode. A method runs only with every argument decoded, and
// no array it gets holds more bytes than the call carried.
#include <string>
#include <vector>

#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Math/Vector.h"
#include "Platform/NetKit/NetKit.h"
#include "Platform/Quorax/QuoraxApi.h"
#include "Platform/Quorax/QuoraxArray.h"
#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Network/Legacy/BitstreamPacker.h"
#include "Runtime/Network/Legacy/NetworkManager.h"
#include "Runtime/Network/Legacy/NetworkView.h"
#include "Runtime/Network/Tests/NetworkManagerTest.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Scripting/Behaviour/ManagedBehaviour.h"
#include "Runtime/Scripting/ManagedManager.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Tools/Fuzz/FuzzSupport.h"

namespace fuzz_legacy_net_arguments
{
using quorax::Ref;
// Argument bytes of the call in progress. Check runs inside the remote methods, which take only
// decoded arguments, so the limit reaches it through this global.
size_t g_CallBytes = 0;

namespace Types
{
    // The mark put on each of Target's methods where they are registered below.
    class RPC final : public System::Attribute
    {
        QUORAX_CLASS(RPC, "MorvaEngine", "RPC", System::Attribute)
    };
    struct NetworkPlayer
    {
        QUORAX_STRUCT(NetworkPlayer, "MorvaEngine", "NetworkPlayer")
        int32_t index;
    };
    // Nested in Types so that it does not clash with the engine's own NetworkViewID, which kViewID
    // below uses.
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

    // Passes a null array and measures any other in bytes, not elements: four int32_t are 16
    // bytes, so they fail if the call carried 15. The limit counts the data of all arguments
    // together, so it is an upper bound for any one array.
    template<class T>
    void Check(const Ref<quorax::Array<T>>& array)
    {
        if (array.Get() && (size_t)array->get_Length() * sizeof(T) > g_CallBytes)
            fuzz::Fail("an array larger than the call");
    }

    class Target : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(Target, "FuzzNet", "Target", MorvaEngine::ManagedBehaviour)
    public:
        // Only the string is tested, since the other arguments are plain values that cannot be
        // null.
        void Scalars(bool, int32_t, float, Ref<QuoraxString> text, NetworkPlayer, NetworkViewID, MorvaEngine::Vector3)
        {
            if (!text.Get())
                fuzz::Fail("a string argument missing");
        }
        void Arrays(Ref<quorax::Array<int32_t>> a, Ref<quorax::Array<uint8_t>> b, Ref<quorax::Array<MorvaEngine::Vector3>> c,
                    Ref<quorax::Array<NetworkViewID>> d, NetworkMessageInfo)
        {
            Check(a);
            Check(b);
            Check(c);
            Check(d);
        }
        // The array comes after two strings, so where its data starts depends on how much the
        // strings took up.
        void Texts(Ref<QuoraxString>, Ref<QuoraxString>, Ref<quorax::Array<float>> f) { Check(f); }
    };
}
}  // namespace fuzz_legacy_net_arguments

QUORAX_REGISTER(fuzz_legacy_net_arguments::Types::RPC, "MorvaEngine.dll") {}
QUORAX_REGISTER(fuzz_legacy_net_arguments::Types::NetworkPlayer, "MorvaEngine.dll") { QUORAX_FIELD(index); }
QUORAX_REGISTER(fuzz_legacy_net_arguments::Types::NetworkViewID, "MorvaEngine.dll")
{
    QUORAX_FIELD(levelPrefix);
    QUORAX_FIELD(id);
    QUORAX_FIELD(type);
}
QUORAX_REGISTER(fuzz_legacy_net_arguments::Types::NetworkMessageInfo, "MorvaEngine.dll")
{
    QUORAX_FIELD(timestamp);
    QUORAX_FIELD(sender);
    QUORAX_FIELD(viewID);
}
QUORAX_REGISTER(fuzz_legacy_net_arguments::Types::Target, "MorvaEngine.dll")
{
    using fuzz_legacy_net_arguments::Types::RPC;
    // These three names are the ones kMethods passes to ReceiveCall; a method renamed here must be
    // renamed there too.
    QUORAX_METHOD(Scalars, QUORAX_ATTRIBUTE(RPC));
    QUORAX_METHOD(Arrays, QUORAX_ATTRIBUTE(RPC));
    QUORAX_METHOD(Texts, QUORAX_ATTRIBUTE(RPC));
}

namespace fuzz_legacy_net_arguments
{
// Made once at start-up and shared by every input, so whatever a call leaves in it is still there
// for the next.
NetworkManager* g_Manager = nullptr;
netkit::SystemAddress g_Sender;
// Set on the target's view and written at the head of every call; the two must agree for a call to
// find the script.
const NetworkViewID kViewID{0, 5, NetworkViewID::kAllocated};
}

extern "C" int LLVMFuzzerInitialize(int*, char*** argv)
{
    using namespace fuzz_legacy_net_arguments;
    fuzz::StartEngine(fuzz::kStartObjectModel, (*argv)[0]);
    QuoraxInit("QUORAX Root Domain");
    RegisterAllInternalCalls();
    FillScriptingHooks();
    InitializeScriptingManager();
    ManagedManager* scripting = static_cast<ManagedManager*>(
        Object::CreateInstanceOfType(TypeOf<ManagedManager>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    // The same assembly name the types above are registered under, added before the manager wakes.
    scripting->GetAssemblyNames().push_back(core::string("MorvaEngine.dll"));
    scripting->AwakeAfterLoad(3);

    g_Manager = NetworkManagerTest::MakeManager();
    SetGameManager(kNetworkManagerSlot, g_Manager);
    NetworkManagerTest::SetPeerType(*g_Manager, kServer);
    netkit::SystemAddress::FromString("127.0.0.1", 30002, g_Sender);
    // A player at g_Sender's address, so that the calls come from someone the server knows.
    NetworkPlayerRecord record;
    record.playerID = 1;
    record.address = g_Sender;
    NetworkManagerTest::AddPlayer(*g_Manager, record);
    GameObject* target = CreateGameObjectWithComponents("Target", "Transform", "NetworkView", nullptr);
    target->QueryComponent<NetworkView>()->SetViewID(kViewID);
    AddComponent(*target, ::TypeOf<ManagedBehaviour>(),
                 reinterpret_cast<ScriptingClassPtr>(const_cast<QuoraxClass*>(quorax::ClassOf<Types::Target>())));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace fuzz_legacy_net_arguments;
    // The first byte picks the method and mode, so an empty input has nothing to run.
    if (size < 1)
        return 0;
    static const char* const kMethods[] = {"Scalars", "Arrays", "Texts"};
    // Two bits give 0 to 3, and 3 wraps round to "Scalars".
    const char* method = kMethods[(data[0] & 3) % 3];
    netkit::BitStream call;
    WriteViewID(call, kViewID);
    // Moves bits 2 to 4 of the first byte to the top three bits; the cast drops the higher ones.
    // For 0x1D the method index is 1 ("Arrays"), and 0x1D >> 2 is 7, which becomes 0xE0 before the
    // next line clears the bits under the mode mask.
    uint8_t mode = (uint8_t)((data[0] >> 2) << 5);  // no forwarding: the peer has no socket
    mode &= (uint8_t)~(kRPCModeMask << 5);
    call.WriteBits(&mode, kRPCModeBits);
    call.WriteBytes(data + 1, (uint32_t)(size - 1));
    // Must be set before ReceiveCall, or Check would measure against the previous input's size.
    // The selector byte is not counted.
    g_CallBytes = size - 1;
    g_Manager->ReceiveCall(method, call, g_Sender, 0);
    // The manager outlives this input, so buffered calls would otherwise pile up from one input to
    // the next.
    g_Manager->RemoveBufferedCalls(-1, NetworkViewID(), 0xFFFFFFFFu);
    return 0;
}
