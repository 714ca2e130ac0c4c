#pragma once
// [SECTION] TableMessage: one table message of the landlord server, a JSON record whose
// members are the field names below. players, text and extra are carried as JSON values of
// their own (read back by the view from their text form): the seats' records, a '-'-separated
// text and a card list. next is the next prompt code or the landlord's seat, result the
// message's result or announcement kind, wild the round's wild weight, level the value
// buttons' level.

#include "Game/GameImages.h"

namespace game::landlord
{
    enum TableMessageType : int32_t
    {
        kBidMessage = 1001,
        kPlayMessage = 1002,
        kPassMessage = 1003,
        kRedealMessage = 1004,
        kDealMessage = 1006,
        kResumeMessage = 1008,
        kAnswerMessage = 1009,
    };

    class TableMessage : public System::Object
    {
        QUORAX_CLASS(TableMessage, "", "TableMessage", System::Object)

    public:
        TableMessage() {}

        int32_t seat;
        int32_t type;
        Ref<System::Object> players;
        Ref<System::Object> text;
        Ref<System::Object> extra;
        int32_t next;
        int32_t result;
        int16_t wild;
        int32_t level;
    };
}
