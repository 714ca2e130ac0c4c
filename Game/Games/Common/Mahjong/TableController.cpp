/*
 * Attaches the table view and links it to the sound player, and computes per-seat score figures
 * from numbers filled in elsewhere.
 */
#include "Game/Games/Common/Mahjong/TableController.h"

#include "Game/Games/Common/Mahjong/MahjongTable.h"
#include "Game/Common/SeatUtil.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    void TableController::Awake()
    {
        AttachView(tableType.Get() != nullptr ? tableType : TypeOf<MahjongTable>());
        // Must follow AttachView, which supplies the screen. A configured type that is not a
        // MahjongTable leaves the sound player's table null.
        sound->table = As<MahjongTable>(screen);
    }

    void TableController::PlayVoice(int32_t category, int32_t slot, Ref<System::String> name) { sound->PlaySeatVoice(category, slot, name); }

    int32_t SeatNumbers::SeatFactor(int32_t seat)
    {
        // With x and y both 2, seat 2 gets tuning6.
        if (seat == x)
            return SeatUtil::get_tuning6();
        if (seat == y)
            return SeatUtil::get_tuning7();
        return 0;
    }

    // With four players and v of 30, 10, 0, 20 the sum is 60, so index 0 gives 120 - 60 = 60 and
    // index 2 gives -60. The results add up to zero when v has one entry per player.
    int32_t SeatNumbers::NetAmount(int32_t index)
    {
        int32_t sum = 0;
        for (int32_t i = 0; i < v->get_Length(); ++i)
            sum += v->at(i);
        return v->at(index) * SeatUtil::get_playerCount() - sum;
    }
}

QUORAX_REGISTER(game::TableController, game::kGameImage)
{
    QUORAX_FIELD(sound);
    QUORAX_FIELD(tableType);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Awake, QUORAX_PRIVATE);
    QUORAX_METHOD(PlayVoice);
    QUORAX_METHOD(HookA);
    QUORAX_METHOD(HookB);
    QUORAX_METHOD(HookC);
    QUORAX_METHOD(TakesObject);
}

QUORAX_REGISTER(game::DoneFlag, game::kGameImage)
{
    QUORAX_FIELD(done);
    QUORAX_CONSTRUCTOR();
}

QUORAX_REGISTER(game::SeatNumbers, game::kGameImage)
{
    QUORAX_FIELD(x);
    QUORAX_FIELD(y);
    QUORAX_FIELD(v);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(SeatFactor);
    QUORAX_METHOD(NetAmount);
}
