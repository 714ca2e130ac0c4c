#pragma once
// [SECTION] The message header: PackHead (the message assembly's) and MsgHead (the game's
// subclass, made for every request and the heartbeat). Its JSON members are its fields in
// this order; default values (0, false, null) are left out of the JSON.
//   MsgId    game id * 10000 + code, or a fixed id (30006 the heartbeat)
//   UserId   the sender's user id
//   Version  the protocol version; every sender writes 9
//   Args     small integer arguments, or null
//   Texts    texts of a reply, or null
//   Session  the session text of the request API
//   Flag     false; nobody sets or reads it
//   ClientKind  the client's kind as text ("2" from a client with the platform bridge), or null
//   Objects  object arguments of a service request, or null

#include "Game/GameImages.h"

namespace game
{
    class PackHead : public System::Object
    {
        QUORAX_CLASS(PackHead, "", "PackHead", System::Object)

    public:
        PackHead() { Flag = false; }

        int32_t MsgId;
        int32_t UserId;
        int32_t Version;
        Ref<Array<int32_t>> Args;
        Ref<Array<Ref<System::String>>> Texts;
        Ref<System::String> Session;
        bool Flag;
        Ref<System::String> ClientKind;
        Ref<Array<Ref<System::Object>>> Objects;
    };

    class MsgHead : public PackHead
    {
        QUORAX_CLASS(MsgHead, "", "MsgHead", PackHead)

    public:
        MsgHead() {}
        explicit MsgHead(int32_t msgId) { MsgId = msgId; }
    };
}
