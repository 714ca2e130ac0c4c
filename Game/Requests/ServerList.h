#pragma once
// [SECTION] ServerList: the servers the sign-in screen offers. First cut: its two fixed server
// entries (made on first use) and the chosen one, selected: 1-based, 0 while none was chosen.

#include "Game/GameImages.h"

namespace game
{
    class ServerList final : public System::Object
    {
        QUORAX_CLASS(ServerList, "", "ServerList", System::Object)

    public:
        static constexpr int32_t kEntryCount = 2;
        static constexpr const char* kEntries[kEntryCount] = { "main", "spare" };

        ServerList();
        static Ref<ServerList> get_Instance();

        Ref<Array<Ref<System::String>>> entries;
        static inline int32_t selected;

    private:
        static inline Ref<ServerList> s_Instance;
    };
}
