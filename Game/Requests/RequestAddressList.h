#pragma once
// [SECTION] RequestAddressList: the two request addresses, handed out in turn. Next answers
// address + kSeparator + ServerList::GetBaseAddress and moves on; after the last one it
// starts over, counts the finished round, shows kAllFailed in a message box and answers "".
// One instance, made on first use. Main thread only.

#include "Game/GameImages.h"

namespace game
{
    class RequestAddressList final : public System::Object
    {
        QUORAX_CLASS(RequestAddressList, "", "RequestAddressList", System::Object)

    public:
        using StringRef = Ref<System::String>;
        static constexpr int32_t kAddressCount = 2;
        static constexpr const char* kAddresses[kAddressCount] = { "http://api", "http://api2" };
        static constexpr const char* kSeparator = ".";
        static constexpr const char* kAllFailed = "No server answers. Please check the network and try again.";

        RequestAddressList();
        static Ref<RequestAddressList> get_Instance();
        StringRef Next();

        Ref<Array<StringRef>> addresses;
        int32_t index;
        int32_t rounds;

        static inline Ref<RequestAddressList> instance;
    };
}
