/*
 * Writes one seat's figures into its labels, and a tile code with its follower into two sprite
 * numbers. Bind stores the model and pushes its values through the setters once; nothing here
 * watches the model, so later changes show only through another Bind or a direct setter call.
 */
#include "Game/Games/Mahjong136/Ui/SeatInfoView.h"

#include "Game/Games/Mahjong108/AmountFormat.h"
#include "Game/Games/Mahjong136/SeatPlayer.h"
#include "Game/Games/Mahjong136/SpriteNumber.h"
#include "Game/Requests/SeatUtil.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Platform/ClassLibrary/String.h"

namespace game
{
    using MorvaEngine::Object;
    using System::String;

    namespace
    {
        Ref<String> ViewText(const char* text) { return Ref<String>(QuoraxStringNew(text)); }
    }

    void SeatInfoView::Bind(Ref<SeatPlayer> player)
    {
        model = player;
        // The model is already stored at this point, even if it is null or unseated and the plate
        // is hidden.
        if (player.Get() == nullptr || !player->IsSeated())
        {
            root->SetActive(false);
            return;
        }
        if (!root->get_activeSelf())
            root->SetActive(true);
        SetCoinText(player->GetScore());
        SetSlotValue(player->get_slotValue());
        SetHandScore(player->get_handScore());
    }

    void SeatInfoView::SetSlotValue(int32_t value)
    {
        // For example, 3 shows as "x3" and 0 as "-".
        slotValueLabel->set_text(value == 0 ? ViewText(kZeroSlotText) : String::Concat(ViewText(kSlotValuePrefix), System::ToString(value)));
    }

    void SeatInfoView::SetHandScore(int32_t value) { handScoreText->set_text(System::ToString(value)); }

    void SeatInfoView::SetCoinText(int32_t value)
    {
        // The coin label may be absent; the setters for the other labels use theirs without a
        // check.
        if (Object::op_Implicit(coinText))
            coinText->set_text(AmountFormat::ToShortText(value));
    }

    void SeatInfoView::SetExtraIconA(bool on) { extraIconA->set_enabled(on); }

    void WildTileDisplay::Show(int32_t code)
    {
        get_gameObject()->SetActive(code >= 0);
        numbers->at(0)->Show(code);
        // A negative code has no follower, so NextTileCode is not asked and the second number gets
        // the hidden code.
        numbers->at(1)->Show(code >= 0 ? SeatUtil::NextTileCode(code) : SpriteNumber::kHidden);
    }
}

QUORAX_REGISTER(game::SeatInfoView, game::kGameImage)
{
    QUORAX_FIELD(root);
    QUORAX_FIELD(extraIconA);
    QUORAX_FIELD(slotValueLabel);
    QUORAX_FIELD(coinText);
    QUORAX_FIELD(handScoreText);
    QUORAX_FIELD(model);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Bind);
    QUORAX_METHOD(SetSlotValue);
    QUORAX_METHOD(SetHandScore);
    QUORAX_METHOD(SetCoinText);
    QUORAX_METHOD(SetExtraIconA);
}

QUORAX_REGISTER(game::WildTileDisplay, game::kGameImage)
{
    QUORAX_FIELD(numbers);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Show);
}
