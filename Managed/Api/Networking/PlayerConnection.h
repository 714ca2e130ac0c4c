#pragma once
// [SECTION] The managed end of the player connection (namespace
// MorvaEngine.Networking.PlayerConnection): the engine calls PlayerConnection's three static
// entry points by name when a peer connects, disconnects or sends a message, and they become
// persistent-event invocations. The instance is a hidden script object made on first use
// (and again after it was destroyed).
//   - A message goes to every subscription whose type GUID equals the message's, in list
//     order, with one MessageArgs (the peer id and a copy of the bytes; null for an empty
//     message). Without one the error "No subscriber ... <GUID>" is logged.
//   - A size beyond int64 raises OverflowException, a malformed GUID text FormatException:
//     both reach the engine's call, which logs them.
//   - A disconnection leaves the peer in connectedPlayers.
// Main thread only.

#include "Managed/Api/Core/Object.h"
#include "Managed/Api/Events/MorvaEvent.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/Guid.h"

namespace MorvaEngine::Networking::PlayerConnection
{
    class MessageArgs final : public System::Object
    {
        QUORAX_CLASS(MessageArgs, "MorvaEngine.Networking.PlayerConnection", "MessageArgs", System::Object)

    public:
        int32_t playerId;
        Ref<Array<uint8_t>> data;  // null for an empty message
    };

    // A persistent event with the peer id.
    class ConnectionEvent final : public Events::MorvaEvent<int32_t>
    {
        QUORAX_CLASS(ConnectionEvent, "MorvaEngine.Networking.PlayerConnection", "ConnectionEvent", Events::MorvaEvent<int32_t>)

    public:
        ConnectionEvent() { RefreshEventTypeName(); }
    };

    // A persistent event with the message's arguments.
    class MessageEvent final : public Events::MorvaEvent<Ref<MessageArgs>>
    {
        QUORAX_CLASS(MessageEvent, "MorvaEngine.Networking.PlayerConnection", "MessageEvent", Events::MorvaEvent<Ref<MessageArgs>>)

    public:
        MessageEvent() { RefreshEventTypeName(); }
    };

    class MessageSubscription final : public System::Object
    {
        QUORAX_CLASS(MessageSubscription, "MorvaEngine.Networking.PlayerConnection", "MessageSubscription", System::Object)

    public:
        MessageSubscription();
        // messageTypeId parsed at every read (FormatException when malformed).
        System::Guid get_MessageTypeId();

        Ref<System::String> messageTypeId;  // the message type as GUID text
        int32_t subscriberCount;
        Ref<MessageEvent> messageCallback;
    };

    class PlayerConnectionEvents final : public System::Object
    {
        QUORAX_CLASS(PlayerConnectionEvents, "MorvaEngine.Networking.PlayerConnection", "PlayerConnectionEvents", System::Object)

    public:
        PlayerConnectionEvents();

        // Raises messageCallback of every subscription of the type, in list order; logs the
        // error naming the GUID when there is none.
        void InvokeMessageIdSubscribers(System::Guid messageId, Ref<Array<uint8_t>> data, int32_t playerId);

        Ref<System::Collections::Generic::List<Ref<MessageSubscription>>> subscriptions;
        Ref<ConnectionEvent> connectionEvent;
        Ref<ConnectionEvent> disconnectionEvent;
    };

    class PlayerConnection final : public ScriptableObject
    {
        QUORAX_CLASS(PlayerConnection, "MorvaEngine.Networking.PlayerConnection", "PlayerConnection", ScriptableObject)

    public:
        PlayerConnection();

        // The instance; made (CreateInstance, hide flags 61) when it counts as null.
        static Ref<PlayerConnection> GetInstance();

        Ref<PlayerConnectionEvents> get_events() const { return events; }
        Ref<System::Collections::Generic::List<int32_t>> get_connectedPlayers() const { return connectedPlayers; }

        // [SECTION] Called by the engine on the main thread
        static void ConnectedCallbackInternal(int32_t playerId);
        static void DisconnectedCallback(int32_t playerId);
        // data: the native bytes; size: their count; playerId: the sender; messageId: the GUID text.
        static void MessageCallbackInternal(System::IntPtr data, uint64_t size, uint64_t playerId, Ref<System::String> messageId);

    private:
        Ref<PlayerConnectionEvents> events;
        Ref<System::Collections::Generic::List<int32_t>> connectedPlayers;
        static inline Ref<PlayerConnection> s_Instance;
    };
}
