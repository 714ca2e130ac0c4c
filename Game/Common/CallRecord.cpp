/*
 * Keeps a process-wide list of call texts that Add extends, Count searches and Clear empties.
 */
#include "Game/Common/CallRecord.h"

#include "Platform/ClassLibrary/Collections/List.h"

namespace game
{
    void CallRecord::Add(Ref<System::String> call) { get_Calls()->Add(call); }

    // Hands out the live list, not a copy: a caller holding it sees later Adds, and Clear empties
    // it in place.
    Ref<CallRecord::TextList> CallRecord::get_Calls()
    {
        if (s_Calls.Get() == nullptr)
            s_Calls = New<TextList>();
        return s_Calls;
    }

    // Compares whole texts, so a differing argument inside the text is a different call.
    int32_t CallRecord::Count(Ref<System::String> call)
    {
        int32_t n = 0;
        Ref<TextList> calls = get_Calls();
        for (int32_t i = 0; i < calls->get_Count(); ++i)
            n += System::String::op_Equality(calls->get_Item(i), call) ? 1 : 0;
        return n;
    }

    void CallRecord::Clear() { get_Calls()->Clear(); }
}

QUORAX_REGISTER(game::CallRecord, game::kGameImage)
{
    QUORAX_FIELD(s_Calls, QUORAX_PRIVATE);
    QUORAX_METHOD(Add);
    QUORAX_METHOD(get_Calls);
    QUORAX_METHOD(Count);
    QUORAX_METHOD(Clear);
}
