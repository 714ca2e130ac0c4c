#pragma once
// [SECTION] ServerList: the servers the sign-in screen offers, in static fields: the server
// entries (two fixed ones, made on first use) and the chosen one, selected: 1-based, 0 while
// none was chosen. GetBaseAddress is the chosen server's host: the default host for 0 (the
// platform host of the shell's settings when it names one), else prefix + entry + suffix; a
// choice beyond the list raises the index error.

#include "Game/GameImages.h"

namespace game
{
    class ServerList final : public System::Object
    {
        QUORAX_CLASS(ServerList, "", "ServerList", System::Object)

    public:
        using StringRef = Ref<System::String>;
        static constexpr int32_t kEntryCount = 2;
        static constexpr const char* kEntries[kEntryCount] = { "main", "spare" };
        static constexpr const char* kDefaultHost = "main.morva-games.net";
        static constexpr const char* kHostPrefix = "";
        static constexpr const char* kHostSuffix = ".morva-games.net";

        ServerList() {}
        static Ref<ServerList> get_Instance();
        static Ref<Array<StringRef>> get_Entries();
        static StringRef GetBaseAddress();

        static inline Ref<Array<StringRef>> entries;
        static inline int32_t selected;

    private:
        static inline Ref<ServerList> s_Instance;
    };
}
