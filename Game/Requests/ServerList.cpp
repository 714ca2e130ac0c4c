#include "Game/Requests/ServerList.h"

namespace game
{
    ServerList::ServerList()
    {
        entries = Array<Ref<System::String>>::New(kEntryCount);
        for (int32_t i = 0; i < kEntryCount; ++i)
            entries->at(i) = Ref<System::String>(QuoraxStringNew(kEntries[i]));
    }

    Ref<ServerList> ServerList::get_Instance()
    {
        if (s_Instance.Get() == nullptr)
            s_Instance = New<ServerList>();
        return s_Instance;
    }
}

QUORAX_REGISTER(game::ServerList, game::kGameImage)
{
    QUORAX_FIELD(entries);
    QUORAX_FIELD(selected);
    QUORAX_FIELD(s_Instance, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_Instance);
}
