#pragma once
// [SECTION] ClubService: the club feature's service. First cut: SendLogin, the club's sign-in
// on the game server (70008: the table record's club id and 64-bit value, then the platform
// bridge's location record), which the bridge sends for a pending club game, and EnterClubs,
// the club entry request (70027, no body) the hall sends; the club lists, members and
// messages come with the club feature's issue.

#include "Game/GameImages.h"

namespace game
{
    class ClubTableRecord;

    class ClubService final : public System::Object
    {
        QUORAX_CLASS(ClubService, "", "ClubService", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        static constexpr int32_t kEnterClubsId = 70027;
        static void SendLogin(Ref<ClubTableRecord> table);
        static void EnterClubs();
    };
}
