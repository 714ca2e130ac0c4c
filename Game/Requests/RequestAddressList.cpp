/*
 * Walks a fixed list of address prefixes, one per call, joining each to the server list's base
 * address.
 */
#include "Game/Requests/RequestAddressList.h"

#include "Game/Common/GameUi.h"
#include "Game/Requests/ServerList.h"

namespace game
{
    RequestAddressList::RequestAddressList() : index(0), rounds(0)
    {
        addresses = Array<StringRef>::New(kAddressCount);
        for (int32_t i = 0; i < kAddressCount; ++i)
            addresses->at(i) = StringRef(QuoraxStringNew(kAddresses[i]));
    }

    Ref<RequestAddressList> RequestAddressList::get_Instance()
    {
        if (instance.Get() == nullptr)
            instance = New<RequestAddressList>();
        return instance;
    }

    // With two addresses the calls answer the first, the second, then an empty text while rounds
    // becomes 1; the fourth call answers the first again.
    RequestAddressList::StringRef RequestAddressList::Next()
    {
        if (index >= addresses->get_Length())
        {
            index = 0;
            ++rounds;
            GameUi::ShowMessageBox(StringRef(), StringRef(), StringRef(QuoraxStringNew(kAllFailed)), 0, 0, nullptr);
            return System::String::Empty();
        }
        // The index moves on at once, so the next call passes to the next address whether or not
        // this one answered.
        StringRef address = addresses->at(index++);
        return System::String::Concat(address, StringRef(QuoraxStringNew(kSeparator)), ServerList::GetBaseAddress());
    }
}

QUORAX_REGISTER(game::RequestAddressList, game::kGameImage)
{
    QUORAX_FIELD(addresses);
    QUORAX_FIELD(index);
    QUORAX_FIELD(rounds);
    QUORAX_FIELD(instance);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_Instance);
    QUORAX_METHOD(Next);
}
