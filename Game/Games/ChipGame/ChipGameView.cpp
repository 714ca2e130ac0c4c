#include "Game/Games/ChipGame/ChipGameView.h"

#include "Game/Common/CardMesh.h"
#include "Game/Common/GameUtil.h"
#include "Game/Common/UiItem.h"
#include "Game/Games/ChipGame/ChipGameRules.h"
#include "Game/UI/SeatViewGroup.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Core/YieldInstruction.h"
#include "Managed/Api/Math/Random.h"
#include "Managed/Api/Rendering/Camera.h"
#include "Managed/Api/Rendering/Renderer.h"
#include "Managed/UI/Widgets/Button.h"
#include "Managed/UI/Widgets/Image.h"
#include "Platform/ClassLibrary/Iterator.h"

namespace game::chipgame
{
    namespace chip_game_view
    {
        Ref<System::Collections::IEnumerator> PulseRoutine(Ref<ChipGameView> view, int32_t step, float delay)
        {
            co_yield New<MorvaEngine::WaitForSeconds>(delay);
            view->PulseStep(step);
        }
    }

    ChipGameView::ChipGameView() : boundPos(0), phrasePanelHiddenPos(kPhraseHiddenX, kPhraseHiddenY, 0.0f) {}

    Ref<ChipGameRules> ChipGameView::Rules() { return ChipGameRules::get_Instance(); }

    void ChipGameView::OnTableMessage(StringRef text)
    {
        if (Ref<ChipGameRules> rules = Rules(); rules.Get() != nullptr)
            rules->HandleMessage(text);
    }

    void ChipGameView::OnCodedText(StringRef text, int32_t kind)
    {
        if (Ref<ChipGameRules> rules = Rules(); rules.Get() != nullptr)
            rules->OnTextMessage(text, kind);
    }

    void ChipGameView::RestartRepeating(StringRef methodName, float firstDelay, float rate)
    {
        CancelInvoke(methodName);
        InvokeRepeating(methodName, firstDelay, rate);
    }

    void ChipGameView::ClearSeatGridCell() { get_SeatGrid()->at(kSeatGridRow)->at(kSeatGridColumn) = 0; }

    void ChipGameView::PlayAvatarAnim(bool excited)
    {
        const int32_t first = excited ? kExcitedAnimFirst : kCalmAnimFirst;
        const int32_t value = MorvaEngine::Random::Range(first, first + kAnimChoices);
        if (seatGroup.Get() != nullptr && seatGroup->get_Count() > 0)
            seatGroup->SetAnimInt(0, seatAnimHash, value);
    }

    void ChipGameView::PlayResultPulse()
    {
        GameUtil::HideAllPanels();
        for (int32_t step = 0; step < 4; ++step)
            StartCoroutine(chip_game_view::PulseRoutine(Ref<ChipGameView>(this), step, kPulseDelays[step]));
        GameUtil::HideAllPanels();
    }

    void ChipGameView::PulseStep(int32_t step)
    {
        if (step == kPulseApplyStep)
            if (Ref<ChipGameRules> rules = Rules(); rules.Get() != nullptr)
                rules->ApplyScores();
        const float s = kPulseScales[step];
        for (int32_t i = 0; pulseObjects.Get() != nullptr && i < pulseObjects->get_Length(); ++i)
            if (MorvaEngine::Object::op_Implicit(pulseObjects->at(i)))
                pulseObjects->at(i)->get_transform()->set_localScale(MorvaEngine::Vector3(s, s, s));
    }

    void ChipGameView::TickSecond()
    {
        if (Ref<ChipGameRules> rules = Rules(); rules.Get() != nullptr)
            rules->OnSecondTick();
    }

    void ChipGameView::TickDeal()
    {
        if (Ref<ChipGameRules> rules = Rules(); rules.Get() != nullptr)
            rules->DealStep();
    }

    void ChipGameView::HandOver(Ref<ChipGameRules> rules)
    {
        rules->cardsAtPos1 = cardsAtPos1;
        rules->cardsAtPos2 = cardsAtPos2;
        rules->cardsAtPos3 = cardsAtPos3;
        rules->cardsAtPos4 = cardsAtPos4;
        rules->cardsAtPos5 = cardsAtPos5;
        rules->readyButton = MorvaEngine::Object::op_Implicit(readyButtonRef) ? readyButtonRef->get_gameObject() : ObjectRef();
        rules->seatPlayerPanels = seatPlayerPanels;
        rules->roundOverPanel = roundOverPanel;
        rules->seatReadyMarks = seatReadyMarks;
        rules->seatStakeLabels = seatStakeLabels;
        rules->hintItem = hintItem;
        rules->chipPrefab = chipPrefab;
        rules->chipParent = chipParent;
        rules->flyingCards = flyingCards;
        rules->deckPoint = deckPoint;
        rules->stakeButtons = stakeButtons;
        rules->unreadRef = unreadRef;
        rules->seatAutoMarks = seatAutoMarks;
        rules->showcaseCards = showcaseCards;
        rules->seatCardCovers = seatCardCovers;
        rules->seatSettleMarks = seatSettleMarks;
        rules->seatAvatarImages = seatAvatarImages;
        rules->lookedMarks = lookedMarks;
        rules->lostMarks = lostMarks;
        rules->foldedMarks = foldedMarks;
        rules->handTypeMarks = handTypeMarks;
        rules->settleEffect = settleEffect;
        rules->showcasePanel = showcasePanel;
        rules->handTypeAnimators = handTypeAnimators;
        rules->compareButton = compareButton;
        rules->lookButton = lookButton;
        rules->foldButton = foldButton;
        rules->settleBanner = settleBanner;
        rules->compareChoosePanel = compareChoosePanel;
        rules->compareScene = compareScene;
        rules->compareTargetButtons = compareTargetButtons;
        rules->compareBanners = compareBanners;
        rules->showcaseHandType = showcaseHandType;
        rules->stakeLabel = stakeLabel;
        rules->limitLabel = limitLabel;
        rules->roundLabel = roundLabel;
    }
}

QUORAX_REGISTER(game::chipgame::ChipGameView, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_FIELD(readyButtonRef);
    QUORAX_FIELD(seatItemRows);
    QUORAX_FIELD(seatItemGrid);
    QUORAX_FIELD(countdownDigitRows);
    QUORAX_FIELD(seatCountdownDigits);
    QUORAX_FIELD(pulseObjects);
    QUORAX_FIELD(seatCameras);
    QUORAX_FIELD(boundText);
    QUORAX_FIELD(boundPos);
    QUORAX_METHOD(OnTableMessage);
    QUORAX_METHOD(OnCodedText);
    QUORAX_METHOD(RestartRepeating);
    QUORAX_METHOD(ClearSeatGridCell);
    QUORAX_METHOD(PlayAvatarAnim);
    QUORAX_METHOD(PlayResultPulse);
    QUORAX_METHOD(AddChatLine);
    QUORAX_METHOD(OnIndexedCall);
    QUORAX_METHOD(TickSecond);
    QUORAX_METHOD(TickDeal);
}
