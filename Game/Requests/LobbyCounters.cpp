#include "Game/Requests/LobbyCounters.h"

#include "Platform/ClassLibrary/Collections/Dictionary.h"

namespace game
{
    LobbyCounters::LobbyCounters() { counts = New<System::Collections::Generic::Dictionary<int32_t, int32_t>>(); }

    int32_t LobbyCounters::Count(int32_t kind)
    {
        int32_t value = 0;
        counts->TryGetValue(kind, value);
        return value;
    }

    void LobbyCounters::SetCount(int32_t kind, int32_t value) { counts->set_Item(kind, value); }

    Ref<LobbyCounters> LobbyCounters::get_Shared()
    {
        if (shared.Get() == nullptr)
            shared = New<LobbyCounters>();
        return shared;
    }
}

QUORAX_REGISTER(game::LobbyCounters, game::kGameImage)
{
    QUORAX_FIELD(shared);
    QUORAX_FIELD(counts, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Count);
    QUORAX_METHOD(SetCount);
    QUORAX_METHOD(get_Shared);
}
