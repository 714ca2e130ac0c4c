/*
 * Fills one seat's panel in two steps that share the player field: Bind looks up who sits at
 * seatIndex and stores the record, and Show paints from that record. Show can be called alone to
 * repaint, but it does no lookup, so a changed occupant appears after the next Bind or Refresh.
 */
#include "Game/Requests/SeatStatusView.h"

#include "Game/Session/GameBase.h"
#include "Game/Common/GameImage.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/Room/SessionController.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/UI/Widgets/Image.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    void SeatStatusView::Refresh(int32_t activeSeat)
    {
        Bind();
        Show(activeSeat);
    }

    int32_t SeatStatusView::Bind()
    {
        GameBase::get_Current();
        playerId = GameBase::GetPlayerIdAt(seatIndex);
        // An id of -1 means the seat is empty, and the record lookup is skipped.
        if (playerId == -1)
        {
            get_gameObject()->SetActive(false);
            return -1;
        }
        // The id is the record's user id (what GetPlayerIdAt answers).
        player = RequestApi::get_Instance()->FindPlayerByUserId(playerId);
        // Brings back a panel that an earlier Bind hid while the seat was empty.
        get_gameObject()->SetActive(true);
        return playerId;
    }

    void SeatStatusView::Show(int32_t activeSeat)
    {
        // No record was bound, so the controls keep what they show.
        if (player.Get() == nullptr)
            return;
        const int32_t state = player->State;
        stateMarker->SetActive(state == 3);
        // Narrows the marker above: state 3 with Flag 1 lights both, state 3 with Flag 0 lights
        // just stateMarker, and state 4 with Flag 1 lights neither.
        stateFlagMarker->SetActive(state == 3 && player->Flag == 1);
        activeMarker->SetActive(activeSeat == seatIndex);
        Ref<SessionController> controller = SessionController::Instance;
        // Room values take precedence, and the return below keeps the player's own coins and
        // nickname from overwriting them.
        if (controller.Get() != nullptr && controller->get_IsSeated())
        {
            nameLabel->set_text(SessionController::MemberNameAtSeat(seatIndex));
            // The cast gives null when the seat's picture is not a Sprite, and that null is what
            // the image receives.
            pictureImage->set_sprite(quorax::As<MorvaEngine::Sprite>(controller->AvatarAtSeat(seatIndex)));
            amountLabel->set_text(System::ToString(SessionController::TotalForSeat(seatIndex)));
            return;
        }
        amountLabel->set_text(System::ToString(player->get_Coins()));
        nameLabel->set_text(player->Nickname);
    }
}

QUORAX_REGISTER(game::SeatStatusView, game::kGameImage)
{
    QUORAX_FIELD(seatIndex);
    QUORAX_FIELD(playerId);
    QUORAX_FIELD(player);
    QUORAX_FIELD(amountLabel);
    QUORAX_FIELD(nameLabel);
    QUORAX_FIELD(stateMarker);
    QUORAX_FIELD(stateFlagMarker);
    QUORAX_FIELD(activeMarker);
    QUORAX_FIELD(pictureImage);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Refresh);
    QUORAX_METHOD(Bind);
    QUORAX_METHOD(Show);
}

QUORAX_REGISTER(game::TableMarker, game::kGameImage) { QUORAX_CONSTRUCTOR(); }

QUORAX_REGISTER(game::TableTuning, game::kGameImage)
{
    QUORAX_FIELD(count);
    QUORAX_FIELD(distance);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Begin);
    QUORAX_METHOD(End);
}

QUORAX_REGISTER(game::TableStateBehaviour, game::kGameImage) { QUORAX_CONSTRUCTOR(); }
