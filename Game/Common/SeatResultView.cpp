/*
 * Shows, fills and hides one seat's result, and registers that view with two plain record classes.
 * ShowScore activates the view's own object and ShowTexts only the detail panel, so a caller that
 * wants both parts makes both calls, while Hide switches off both.
 */
#include "Game/Common/SeatResultView.h"

#include "Game/Common/TextLabel.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    void SeatResultView::Hide()
    {
        detailPanel->SetActive(false);
        get_gameObject()->SetActive(false);
    }

    void SeatResultView::ShowScore(int32_t score)
    {
        get_gameObject()->SetActive(true);
        // Zero counts as positive: 0 and 12 take element 0, -12 takes element 1. The text of -12
        // keeps its minus sign, so the negative set is asked for that character as well as the
        // digits.
        scoreLabel->spriteSet = scoreStyles->at(score >= 0 ? kPositiveStyle : kNegativeStyle);
        scoreLabel->SetText(System::ToString(score));
    }

    void SeatResultView::ShowTexts(StringRef first, StringRef second)
    {
        detailPanel->SetActive(true);
        firstText->set_text(first);
        secondText->set_text(second);
    }
}

QUORAX_REGISTER(game::SeatResultView, game::kGameImage)
{
    QUORAX_FIELD(scoreLabel);
    QUORAX_FIELD(scoreStyles);
    QUORAX_FIELD(detailPanel);
    QUORAX_FIELD(firstText);
    QUORAX_FIELD(secondText);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Hide);
    QUORAX_METHOD(ShowScore);
    QUORAX_METHOD(ShowTexts);
}

QUORAX_REGISTER(game::SeatScoreRecord, game::kGameImage)
{
    QUORAX_FIELD(total);
    QUORAX_FIELD(first);
    QUORAX_FIELD(second);
    QUORAX_FIELD(third);
    QUORAX_CONSTRUCTOR();
}

QUORAX_REGISTER(game::SeatResultRecord, game::kGameImage)
{
    QUORAX_FIELD(first);
    QUORAX_FIELD(second);
    QUORAX_FIELD(third);
    QUORAX_FIELD(fourth);
    QUORAX_FIELD(fifth);
    QUORAX_FIELD(flag);
    QUORAX_CONSTRUCTOR();
}
