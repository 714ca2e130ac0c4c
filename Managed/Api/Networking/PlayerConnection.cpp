#include "Managed/Api/Networking/PlayerConnection.h"

#include <string.h>

#include "Managed/Api/ApiTexts.h"
#include "Managed/Api/Core/Serialization.h"
#include "Managed/Api/Logging/Debug.h"

namespace MorvaEngine::Networking::PlayerConnection
{
    MessageSubscription::MessageSubscription() { messageCallback = New<MessageEvent>(); }

    System::Guid MessageSubscription::get_MessageTypeId() { return System::Guid::Parse(messageTypeId); }

    PlayerConnectionEvents::PlayerConnectionEvents()
    {
        subscriptions = New<System::Collections::Generic::List<Ref<MessageSubscription>>>();
        connectionEvent = New<ConnectionEvent>();
        disconnectionEvent = New<ConnectionEvent>();
    }

    void PlayerConnectionEvents::InvokeMessageIdSubscribers(System::Guid messageId, Ref<Array<uint8_t>> data, int32_t playerId)
    {
        bool any = false;
        for (int32_t i = 0; i < subscriptions->get_Count() && !any; ++i)
            any = subscriptions->get_Item(i)->get_MessageTypeId() == messageId;
        if (!any)
        {
            Debug::LogError(System::String::Concat(ApiTexts::NoMessageSubscriber(), messageId.ToString()));
            return;
        }
        Ref<MessageArgs> args = New<MessageArgs>();
        args->playerId = playerId;
        args->data = data;
        for (int32_t i = 0; i < subscriptions->get_Count(); ++i)
        {
            Ref<MessageSubscription> subscription = subscriptions->get_Item(i);
            if (subscription->get_MessageTypeId() == messageId)
                subscription->messageCallback->Invoke(args);
        }
    }

    PlayerConnection::PlayerConnection()
    {
        events = New<PlayerConnectionEvents>();
        connectedPlayers = New<System::Collections::Generic::List<int32_t>>();
    }

    Ref<PlayerConnection> PlayerConnection::GetInstance()
    {
        if (Object::CompareObjects(s_Instance, nullptr))
        {
            s_Instance = ScriptableObject::CreateInstance<PlayerConnection>();
            s_Instance->set_hideFlags(HideFlags::HideAndDontSave);
        }
        return s_Instance;
    }

    void PlayerConnection::ConnectedCallbackInternal(int32_t playerId)
    {
        GetInstance()->connectedPlayers->Add(playerId);
        GetInstance()->events->connectionEvent->Invoke(playerId);
    }

    void PlayerConnection::DisconnectedCallback(int32_t playerId) { GetInstance()->events->disconnectionEvent->Invoke(playerId); }

    void PlayerConnection::MessageCallbackInternal(System::IntPtr data, uint64_t size, uint64_t playerId, Ref<System::String> messageId)
    {
        Ref<Array<uint8_t>> bytes;
        if (size != 0)
        {
            // A count beyond int64 is the runtime's overflow, as is an array longer than it makes.
            if (size > (uint64_t)INT64_MAX || size > (uint64_t)INT32_MAX)
                Throw(New<System::OverflowException>());
            bytes = Array<uint8_t>::New((int32_t)size);
            memcpy(bytes->data(), data.m_value, (size_t)size);
        }
        const System::Guid id = System::Guid::Parse(messageId);
        GetInstance()->events->InvokeMessageIdSubscribers(id, bytes, (int32_t)playerId);
    }
}

namespace MPC = MorvaEngine::Networking::PlayerConnection;

QUORAX_REGISTER(MPC::MessageArgs, MorvaEngine::kImage)
{
    QUORAX_FIELD(playerId);
    QUORAX_FIELD(data);
    QUORAX_CONSTRUCTOR();
}

QUORAX_REGISTER(MPC::ConnectionEvent, MorvaEngine::kImage)
{
    QUORAX_SERIALIZABLE();
    QUORAX_CONSTRUCTOR();
}

QUORAX_REGISTER(MPC::MessageEvent, MorvaEngine::kImage)
{
    QUORAX_SERIALIZABLE();
    QUORAX_CONSTRUCTOR();
}

QUORAX_REGISTER(MPC::MessageSubscription, MorvaEngine::kImage)
{
    QUORAX_SERIALIZABLE();
    QUORAX_FIELD(messageTypeId, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
    QUORAX_FIELD(subscriberCount);
    QUORAX_FIELD(messageCallback);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_MessageTypeId);
}

QUORAX_REGISTER(MPC::PlayerConnectionEvents, MorvaEngine::kImage)
{
    QUORAX_SERIALIZABLE();
    QUORAX_FIELD(subscriptions);
    QUORAX_FIELD(connectionEvent);
    QUORAX_FIELD(disconnectionEvent);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(InvokeMessageIdSubscribers);
}

QUORAX_REGISTER(MPC::PlayerConnection, MorvaEngine::kImage)
{
    QUORAX_FIELD(events, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
    QUORAX_FIELD(connectedPlayers, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
    QUORAX_FIELD(s_Instance, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(GetInstance, QUORAX_PRIVATE);
    QUORAX_METHOD(get_events);
    QUORAX_METHOD(get_connectedPlayers);
    QUORAX_METHOD(ConnectedCallbackInternal, QUORAX_PRIVATE);
    QUORAX_METHOD(DisconnectedCallback, QUORAX_PRIVATE);
    QUORAX_METHOD(MessageCallbackInternal, QUORAX_PRIVATE);
}
