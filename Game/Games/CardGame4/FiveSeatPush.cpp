/*
 * Pushes an object after a collision in a direction that depends on whose turn it is. Start sets
 * the force; OnCollisionEnter then reads the current table's state, turns the seat to move into a
 * view position and hands the tag list, direction table and force to the shared push helper.
 */
#include "Game/Games/CardGame4/FiveSeatPush.h"

#include <iterator>

#include "Game/Common/PushHelperTexts.h"
#include "Game/Common/SeatPush.h"
#include "Game/Games/CardGame4/CardGame4Rules.h"

namespace game::cardgame4
{
    namespace
    {
        // World directions by view position (index 0 unused).
        const MorvaEngine::Vector3 kFiveSeatDirections[] = { MorvaEngine::Vector3(0, 0, 0),  MorvaEngine::Vector3(0, 0, -1),
                                                             MorvaEngine::Vector3(1, 0, 0),  MorvaEngine::Vector3(1, 0, 0),
                                                             MorvaEngine::Vector3(-1, 0, 0), MorvaEngine::Vector3(-1, 0, 0) };
        // One entry per position plus the unused index 0, so a change to kPositions without a
        // matching direction stops the build.
        static_assert(std::size(kFiveSeatDirections) == FiveSeatPush::kPositions + 1);
    }

    MorvaEngine::Vector3 FiveSeatPush::Direction(int32_t position) { return kFiveSeatDirections[position]; }

    void FiveSeatPush::OnCollisionEnter(Ref<MorvaEngine::Collision> collision)
    {
        Ref<CardGame4Rules> table = CardGame4Rules::get_Current();
        // The direction table is ordered by view position, so the state's seat number must be
        // converted first.
        const int32_t active = table->SeatToView(table->state.currentSeat);
        seat_push::PushByTag(collision, active, push_helper_texts::kFiveSeatTags, kFiveSeatDirections, PushForce);
    }
}

QUORAX_REGISTER(game::cardgame4::FiveSeatPush, game::kGameImage)
{
    QUORAX_FIELD(PushForce);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Start, QUORAX_PRIVATE);
    QUORAX_METHOD(OnCollisionEnter, QUORAX_PRIVATE);
}
