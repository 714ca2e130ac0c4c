#pragma once
// [SECTION] MessageTypeRegistry: its type initialiser makes one object of every message record
// class of the declarative list (with its parameterless constructor), of the headers, of the
// lobby's player record and of the other classes the JSON mapping and the records lean on
// (the mapping's token, the game's growable list, a plain object), and keeps them; nothing
// reads them. It fixes that every record can be made with no arguments, as the JSON reader
// makes them; the list comes from the records' own list, so it cannot drift from it.

#include "Game/GameImages.h"

namespace game
{
    class MessageTypeRegistry final : public System::Object
    {
        QUORAX_CLASS(MessageTypeRegistry, "", "MessageTypeRegistry", System::Object)
        QUORAX_CCTOR(MessageTypeRegistry)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        static constexpr int32_t kFurtherObjects = 6;  // PackHead, MsgHead, PlayerInfo, JsonToken, GrowableList, object
        // In list order, then the further objects in that order.
        static Ref<Array<Ref<System::Object>>> get_Records();

    private:
        static inline Ref<Array<Ref<System::Object>>> s_Records;
    };
}
