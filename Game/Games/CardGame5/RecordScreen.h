#pragma once
// [SECTION] RecordScreen: the record screen of card table game 5. First cut: the instance
// (made on first use) and the message handler for ids 80001 to 80007, which records
// "RecordScreen.OnMessage(<id>)", and its empty hook (the back
// navigation calls it on leaving the record screen).

#include "Game/GameImages.h"

namespace game
{
    class MsgHead;

    class RecordScreen final : public System::Object
    {
        QUORAX_CLASS(RecordScreen, "", "RecordScreen", System::Object)

    public:
        static Ref<RecordScreen> get_Instance();
        void OnMessage(Ref<MsgHead> header, Ref<System::String> body);
        void EmptyHook() {}

    private:
        static inline Ref<RecordScreen> s_Instance;
    };
}
