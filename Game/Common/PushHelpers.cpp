/*
 * Pushes a tagged body along a fixed world axis when it hits the object during the matching seat's
 * turn. Each collision handler gets the current table's rules, turns the acting seat into a view
 * position and hands it to one shared template with its own tags, directions and force. The two
 * helpers differ in the table they read, and only the four-seat one also stops by record type.
 */
#include "Game/Common/PushHelpers.h"
#include "Game/Common/GameText.h"
#include "Game/Common/PushHelperTexts.h"

#include "Game/Games/CardGame4/CardGame4Rules.h"
#include "Game/Games/TwoDeck/TwoDeckRules.h"
#include "Managed/Api/Physics/Physics.h"

namespace game
{
    using MorvaEngine::Vector3;
    namespace push_texts = push_helper_texts;

    namespace
    {
        // World directions by view position (index 0 unused).
        const Vector3 kFourSeatDirections[] = { Vector3(0, 0, 0), Vector3(0, 0, -1), Vector3(1, 0, 0), Vector3(0, 0, 1), Vector3(-1, 0, 0) };
        // Five positions share three directions: 2 and 3 both push along +x, 4 and 5 along -x. The
        // same tag can therefore differ between tables: PushSeat3 pushes along +z with four seats
        // and +x with five.
        const Vector3 kFiveSeatDirections[] = { Vector3(0, 0, 0),  Vector3(0, 0, -1), Vector3(1, 0, 0),
                                                Vector3(1, 0, 0),  Vector3(-1, 0, 0), Vector3(-1, 0, 0) };
        // Ties each table to its position count plus the unused entry 0, so changing one without
        // the other fails to compile.
        static_assert(std::size(kFourSeatDirections) == FourSeatPush::kPositions + 1);
        static_assert(std::size(kFiveSeatDirections) == FiveSeatPush::kPositions + 1);

        // The push of the tag's position when it is the active one.
        template<size_t N>
        void SeatPushByTag(Ref<MorvaEngine::Collision> collision, int32_t active, const char* const (&tags)[N], const Vector3* directions, float force)
        {
            Ref<System::String> tag = collision->get_gameObject()->get_tag();
            for (int32_t k = 1; k <= (int32_t)N; ++k)
            {
                // Tags count from 0 and directions from 1: for position 2 the tag is tags[1] and
                // the direction directions[2], so a force of 100 gives (100, 0, 0). An active
                // position outside 1 to N pushes nothing. A tagged body must carry a Rigidbody, as
                // the result is used directly.
                if (active == k && System::String::op_Equality(tag, game::Text(tags[k - 1])))
                    collision->get_gameObject()->GetComponent<MorvaEngine::Rigidbody>()->AddForce(directions[k] * force);
            }
        }
    }

    // The position is not range-checked; 0 gives the zero vector.
    Vector3 FourSeatPush::Direction(int32_t position) { return kFourSeatDirections[position]; }
    Vector3 FiveSeatPush::Direction(int32_t position) { return kFiveSeatDirections[position]; }

    void FourSeatPush::OnCollisionEnter(Ref<MorvaEngine::Collision> collision)
    {
        Ref<twodeck::TwoDeckRules> table = twodeck::TwoDeckRules::get_Current();
        if (table->record.recordType > kLastPushState)
            return;
        // The tags follow view positions, not seat numbers, so the seat is converted first.
        const int32_t active = table->SeatToView(table->record.turnSeat);
        SeatPushByTag(collision, active, push_texts::kFourSeatTags, kFourSeatDirections, PushForce);
    }

    void FiveSeatPush::OnCollisionEnter(Ref<MorvaEngine::Collision> collision)
    {
        Ref<cardgame4::CardGame4Rules> table = cardgame4::CardGame4Rules::get_Current();
        const int32_t active = table->SeatToView(table->state.currentSeat);
        SeatPushByTag(collision, active, push_texts::kFiveSeatTags, kFiveSeatDirections, PushForce);
    }
}

QUORAX_REGISTER(game::FourSeatPush, game::kGameImage)
{
    // Start overwrites this field, so a different force has to be set after Start has run.
    QUORAX_FIELD(PushForce);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Start, QUORAX_PRIVATE);
    QUORAX_METHOD(OnCollisionEnter, QUORAX_PRIVATE);
}
QUORAX_REGISTER(game::FiveSeatPush, game::kGameImage)
{
    QUORAX_FIELD(PushForce);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Start, QUORAX_PRIVATE);
    QUORAX_METHOD(OnCollisionEnter, QUORAX_PRIVATE);
}
