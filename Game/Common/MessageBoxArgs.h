#pragma once
// [SECTION] MessageBoxArgs: what a message-box request hands to its panel; GameUi fills the
// MessageBoxPanel from it. ownerData is the screen of the item that asked (its answer goes
// there); element 0 of arguments may choose the default button and receives the answer.

#include "Game/GameImages.h"

namespace game
{
    class MessageBoxArgs final : public System::Object
    {
        QUORAX_CLASS(MessageBoxArgs, "", "MessageBoxArgs", System::Object)

    public:
        MessageBoxArgs() : mode(0), countdown(0) {}
        Ref<System::String> title;
        Ref<System::String> text;
        Ref<Array<Ref<System::Object>>> arguments;
        int32_t mode;
        int32_t countdown;
        Ref<System::String> boxId;
        Ref<System::Object> ownerData;
    };
}
