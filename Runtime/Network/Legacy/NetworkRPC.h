#pragma once
// [SECTION] Remote calls of the legacy network layer: script methods carrying the managed
// attribute "RPC" called across peers by name through a network view. Call names reach the
// kit through the scripting bridge's hook (RegisterCallName); an arriving call is relayed by
// a server (forwarded to the other players, kept in the RPC buffer for later joiners when
// buffered) and offered to the script components of the view's game object. Network
// instantiation ("__RPCNetworkInstantiate") and destruction ("__RPCNetworkDestroy") are
// calls of their own. The manager's side is in NetworkManager.h; this file holds the wire
// layouts, the buffer entry and the script side.
//
// Call data: [packed view ID][3 mode bits][target flag, mode 3 only][uint32 target player,
// flag 1 only][arguments]. Mode bits 0-1: RPCMode; bit 2: buffered.
//
// Arguments, one per method parameter in order (plain reads, network byte order): bool 1 bit;
// int, float, NetworkPlayer 32 bits; NetworkViewID packed; Vector3 / Quaternion 3 / 4 floats;
// string: the kit's compressed string (at most 4095 bytes); NetworkMessageInfo: nothing (the
// call's info); a one-dimensional array of bool, byte, int, float, NetworkPlayer,
// NetworkViewID, Vector3 or Quaternion: int32 count, then count elements as they lie in
// memory. Counts and lengths are checked against the bits left before anything is made.
//
// The managed value types keep these layouts (NetworkRPCValueLayouts below). Main thread.

#include <stddef.h>
#include <stdint.h>

#include <string>

#include "Platform/NetKit/NetKit.h"
#include "Runtime/Network/Legacy/NetworkViewID.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class GameObject;
class ManagedBehaviour;

enum RPCMode : uint8_t
{
    kRPCServer = 0,  // the server only, not forwarded
    kRPCOthers = 1,  // forwarded by a server to every other player
    kRPCAll = 2,     // as 1 (the two differ only when sending)
    kRPCTarget = 3,  // one player
    kRPCModeMask = 3,
    kRPCBuffered = 4,
    kRPCModeBits = 3,
    kRPCInstantiateMode = kRPCAll | kRPCBuffered,
};

// The managed MorvaEngine.NetworkMessageInfo: what a called method learns of its call.
struct NetworkMessageInfo
{
    double timestamp = -1;  // seconds of the sender's clock
    int32_t sender = -1;    // the sender's player ID (MorvaEngine.NetworkPlayer)
    NetworkViewID viewID;
};
static_assert(sizeof(NetworkMessageInfo) == 24, "the managed NetworkMessageInfo layout");
static_assert(sizeof(NetworkViewID) == 12, "the managed NetworkViewID layout");

// One call the server keeps for players who join later.
struct BufferedRPC
{
    std::string name;
    NetworkViewID viewID;
    int32_t senderPlayerID = -1;
    int32_t group = 0;
    netkit::BitStream data;  // the whole call data
};

// The scripting bridge's hook (any thread: caches may be built while loading): keeps the name;
// every manager binds the names to its peer's call receiver on the main thread, at its
// construction and at the start of each frame update.
void RegisterCallName(const char* name, uint8_t flags);
size_t GetRegisteredCallNameCount();
// Installs RegisterCallName as the bridge's hook (the network module's start) or removes it.
void InstallNetworkCallHook(bool install);
// Every call name registered so far.
void ForEachRegisteredCallName(void (*visit)(const char* name, void* user), void* user);

// Offers the call to the script components of the game object in component order until one
// takes it; data's read position is anywhere, arguments start at argumentsBit.
void DispatchCallToScripts(GameObject& gameObject, const char* name, netkit::BitStream& data, uint32_t argumentsBit,
                           const NetworkMessageInfo& info);
// Decodes one argument per parameter from data and invokes method on the script's instance;
// false when the parameters did not match (logged), the call raised (logged) or nothing ran.
bool InvokeCallMethod(ManagedBehaviour& script, ScriptingMethod method, netkit::BitStream& data,
                      const NetworkMessageInfo& info);
