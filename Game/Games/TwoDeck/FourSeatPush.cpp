/*
 * Turns the start of a physics collision into a push along one of four fixed horizontal world
 * directions. The callback takes the current table's rules, converts the seat whose turn it is to
 * a view position, and passes that position with the tag and direction tables to the shared push
 * helper.
 */
#include "Game/Games/TwoDeck/FourSeatPush.h"

#include <iterator>

#include "Game/Common/PushHelperTexts.h"
#include "Game/Common/SeatPush.h"
#include "Game/Games/TwoDeck/TwoDeckRules.h"

namespace game::twodeck
{
    namespace
    {
        // World directions by view position (index 0 unused).
        const MorvaEngine::Vector3 kFourSeatDirections[] = { MorvaEngine::Vector3(0, 0, 0), MorvaEngine::Vector3(0, 0, -1),
                                                             MorvaEngine::Vector3(1, 0, 0), MorvaEngine::Vector3(0, 0, 1),
                                                             MorvaEngine::Vector3(-1, 0, 0) };
        // Positions index the table directly from 1 to 4, so it needs five entries; with one
        // fewer, position 4 would read past its end.
        static_assert(std::size(kFourSeatDirections) == FourSeatPush::kPositions + 1);
    }

    MorvaEngine::Vector3 FourSeatPush::Direction(int32_t position) { return kFourSeatDirections[position]; }

    void FourSeatPush::OnCollisionEnter(Ref<MorvaEngine::Collision> collision)
    {
        Ref<TwoDeckRules> table = TwoDeckRules::get_Current();
        if (table->record.recordType > kLastPushState)
            return;
        const int32_t active = table->SeatToView(table->record.turnSeat);
        seat_push::PushByTag(collision, active, push_helper_texts::kFourSeatTags, kFourSeatDirections, PushForce);
    }
}

QUORAX_REGISTER(game::twodeck::FourSeatPush, game::kGameImage)
{
    QUORAX_FIELD(PushForce);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Start, QUORAX_PRIVATE);
    QUORAX_METHOD(OnCollisionEnter, QUORAX_PRIVATE);
}
