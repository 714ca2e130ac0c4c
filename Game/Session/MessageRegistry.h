#pragma once
// [SECTION] MessageRegistry: its type initialiser makes one object of every message record
// class (with its parameterless constructor), of the headers and of the lobby's player
// record, and keeps them; nothing reads them. It fixes that every record can be made with
// no arguments, as the JSON reader makes them.

#include "Game/GameImages.h"

namespace game
{
    class MessageRegistry final : public System::Object
    {
        QUORAX_CLASS(MessageRegistry, "", "MessageRegistry", System::Object)
        QUORAX_CCTOR(MessageRegistry)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        static Ref<Array<Ref<System::Object>>> get_Records();  // in list order, then the headers and PlayerInfo

    private:
        static inline Ref<Array<Ref<System::Object>>> s_Records;
    };
}
