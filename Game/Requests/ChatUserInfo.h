#pragma once
// [SECTION] ChatUserInfo: the private chat's 70031 reply, one other user's name and picture
// record. The request layer reads it from the reply (AppEvents.Reply70031) and the private
// chat centre keeps it, so it sits with the reader, below the chat centre.

#include "Game/GameImages.h"
#include "Game/Session/Pack/PackRecords.h"

namespace game
{
    class ChatUserInfo final : public ChatUserRecord
    {
        QUORAX_CLASS(ChatUserInfo, "", "ChatUserInfo", ChatUserRecord)

    public:
        ChatUserInfo() {}
    };
}
