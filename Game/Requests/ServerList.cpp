/*
 * Turns the chosen server number into a host name. The choice and the entries live in static
 * fields, so GetBaseAddress needs no instance, and whichever method first needs the entries builds
 * them.
 */
#include "Game/Requests/ServerList.h"

#include <string>

#include "Game/Requests/PlatformNatives.h"

namespace game
{
    Ref<ServerList> ServerList::get_Instance()
    {
        if (s_Instance.Get() == nullptr)
            s_Instance = New<ServerList>();
        // Builds the list here too, so code that reads the entries field directly after this call
        // finds it filled.
        get_Entries();
        return s_Instance;
    }

    Ref<Array<ServerList::StringRef>> ServerList::get_Entries()
    {
        if (entries.Get() == nullptr)
        {
            entries = Array<StringRef>::New(kEntryCount);
            for (int32_t i = 0; i < kEntryCount; ++i)
                entries->at(i) = StringRef(QuoraxStringNew(kEntries[i]));
        }
        return entries;
    }

    ServerList::StringRef ServerList::GetBaseAddress()
    {
        // With no choice made, the entries are not consulted at all.
        if (selected == 0)
        {
            // The platform of the shell's settings stands in for the built-in default.
            const std::string platform = PlatformHost();
            return StringRef(QuoraxStringNew(platform.empty() ? kDefaultHost : platform.c_str()));
        }
        // Choice 2 reads index 1, "spare"; choice 3 would read index 2, past the two entries.
        Ref<Array<StringRef>> list = get_Entries();
        // selected counts from 1, like the sign-in screen's toggles; the array checks the index.
        return System::String::Concat(StringRef(QuoraxStringNew(kHostPrefix)), list->at(selected - 1), StringRef(QuoraxStringNew(kHostSuffix)));
    }
}

QUORAX_REGISTER(game::ServerList, game::kGameImage)
{
    QUORAX_FIELD(entries);
    QUORAX_FIELD(selected);
    QUORAX_FIELD(s_Instance, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_Instance);
    QUORAX_METHOD(get_Entries);
    QUORAX_METHOD(GetBaseAddress);
}
