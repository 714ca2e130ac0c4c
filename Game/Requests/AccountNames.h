#pragma once
// [SECTION] AccountNames: generated account names. Next cycles through kNames and adds the
// round number as a suffix ("guest1", "player1", "visitor1", "guest2", ...).

#include "Game/GameImages.h"

namespace game
{
    class AccountNames final : public System::Object
    {
        QUORAX_CLASS(AccountNames, "", "AccountNames", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        static constexpr const char* kNames[3] = { "guest", "player", "visitor" };

        static Ref<System::String> Next();
        static inline int32_t Count = 0;
    };
}
