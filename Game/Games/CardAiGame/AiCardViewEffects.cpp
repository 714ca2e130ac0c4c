// AiCardGameView's effects: hand effects, the role icon pop, the result banner, the deal end
// and the delayed actions that hide them again (AiCardGameView.h).
#include "Game/Session/GameBase.h"
#include "Game/Common/GameSound.h"
#include "Game/Common/GameUtil.h"
#include "Game/Session/ItemList.h"
#include "Game/Common/Tween.h"
#include "Game/Common/UiItem.h"
#include "Game/Games/CardAiGame/AiCardGameRules.h"
#include "Game/Games/CardAiGame/AiCardGameView.h"

#include "Game/Session/GameBase.h"
#include "Game/Games/CardAiGame/AiCardRulesParts.h"
#include "Game/Games/CardAiGame/AiCardTexts.h"
#include "Game/Common/TextLabel.h"
#include "Game/Session/SeatViewGroup.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Core/Object.h"
#include "Managed/Api/Core/YieldInstruction.h"
#include "Platform/ClassLibrary/Collections/Hashtable.h"
#include "Platform/ClassLibrary/Iterator.h"
#include "Platform/ClassLibrary/String.h"

namespace game::aicard
{
    using System::String;
    using MorvaEngine::Vector3;
    namespace vt = view_texts;

    namespace ai_card_view_effects
    {

        // These values are the hand types themselves, as PlayHandSound passes them on. The two
        // status values must stay next to each other, because their difference is the index into
        // kStatusSprites.
        enum HandEffect : int32_t
        {
            kEffect4 = 4,
            kEffect5 = 5,
            kStatusA = 6,
            kStatusB = 7,
            kBanner8 = 8,
            kBanner13 = 13,
            kBanner14 = 14,
        };
        // The seat pop's tween settings.
        constexpr int32_t kTweenOptions[3] = { 5, 1, 1 };
        // The pop and the shrink follow one another, so a role icon is on show for about 0.01 + 1
        // + 1 + 1 = 3.01 units of tween time.
        constexpr float kPopTime = 1.0f, kPopDelay = 0.01f, kShrinkTime = 1.0f, kShrinkDelay = 1.0f;
        constexpr int32_t kTweenEase = 17, kTweenLoop = 0;
        constexpr int32_t kLostVariantKind = 2, kWonVariantKind = 1;
        // A lost deal draws animation 5 or 6 for the seat group, a won one 7 or 8.
        constexpr int32_t kLostAnimFrom = 5, kWonAnimFrom = 7;  // and the next value
        constexpr int32_t kVariantCount = 1, kVariantPick = 3;
    }

    using namespace ai_card_view_effects;

    // Replaces the effect of the previous play with that of this one. The status marks stay until
    // the next call or the deal end, while the effects for types 4 and 5 and the banner are hidden
    // by a delayed action. viewIndex counts from 0.
    void AiCardGameView::ShowHandEffect(int32_t handType, int32_t viewIndex)
    {
        for (int32_t i = 0; handEffectObjects.Get() != nullptr && i < handEffectObjects->get_Length(); ++i)
            parts::SetActiveIfLive(handEffectObjects->at(i), false);
        switch (handType)
        {
            case kEffect4:
            case kEffect5:
                parts::SetActiveIfLive(handType == kEffect4 ? handEffect4 : handEffect5, true);
                PlayViewSound(game::Text(vt::kHandEffectSound));
                // The delay kind has to match the object switched on above, or that object would
                // stay visible.
                StartCoroutine(DelayedAction(kEffectSeconds, (int32_t)(handType == kEffect4 ? AiCardDelay::HideHandEffect4 : AiCardDelay::HideHandEffect5), 0));
                break;
            case kStatusA:
            case kStatusB:
                // The sprite is set before the object is switched on, so the old image does not
                // appear first.
                ShowItemVisual(seatStatusItems->at(viewIndex)->GetComponent<UiItem>(), game::Text(vt::kStatusSprites[handType - kStatusA]), nullptr);
                handEffectObjects->at(viewIndex)->SetActive(true);
                break;
            case kBanner8:
            case kBanner13:
            case kBanner14:
                parts::SetActiveIfLive(bannerEffect, true);
                StartCoroutine(DelayedAction(kEffectSeconds, (int32_t)AiCardDelay::HideBanner, 0));
                break;
            default:
                break;
        }
    }

    // Shows one of three panels: the special one, the winning one or the losing one. The special
    // result comes first and returns early, so the ordinary panels stay untouched.
    void AiCardGameView::ShowResultBanner(bool special, bool userIsLandlord, bool landlordWon)
    {
        if (special)
        {
            // Both images go by the landlord's result alone; the user's own role is not looked at
            // here.
            ShowItemVisual(specialResultImageA, game::Text(landlordWon ? vt::kLandlordWon : vt::kLandlordLost), nullptr);
            ShowItemVisual(specialResultImageB, game::Text(landlordWon ? vt::kSpecialWon : vt::kSpecialLost), nullptr);
            parts::SetActiveIfLive(specialResultPanel, true);
            return PlayViewSound(game::Text(vt::kSpecialSound));
        }
        // The user's side won: the landlord's win, or a farmer's when the landlord lost.
        const bool won = userIsLandlord == landlordWon;
        // The sprite depends on the user's role as well as the result: a farmer whose landlord
        // lost gets kOtherWon, on the winning panel.
        const char* sprite = userIsLandlord ? (won ? vt::kLandlordWon : vt::kLandlordLost) : (won ? vt::kOtherWon : vt::kOtherLost);
        ShowItemVisual(won ? winPanelImage : losePanelImage, game::Text(sprite), nullptr);
        parts::SetActiveIfLive(won ? winPanel : losePanel, true);
        PlayViewSound(game::Text(won ? texts::kWinSound : texts::kLoseSound));
    }

    // Starts a chain of three steps: the icon grows to five times its size, ShrinkSeatEffect
    // brings it back to normal, and HideObjectOf switches it off. Each step names the next one as
    // the tween's completion call.
    void AiCardGameView::PlaySeatEffect(ObjectRef roleIcon)
    {
        if (!parts::Live(roleIcon))
            return;
        // The previous pop ended by switching this icon off, so it has to be switched on again for
        // a new one.
        if (!roleIcon->get_activeSelf())
            roleIcon->SetActive(true);
        Ref<System::Collections::Hashtable> table = New<System::Collections::Hashtable>();
        table->set_Item(game::Text(Tween::kScale), quorax::Box(Vector3(5.0f, 5.0f, 5.0f)));
        table->set_Item(game::Text(Tween::kTime), quorax::Box(kPopTime));
        table->set_Item(game::Text(Tween::kDelay), quorax::Box(kPopDelay));
        table->set_Item(game::Text(Tween::kEase), quorax::Box((Tween::EaseKind)kTweenEase));
        table->set_Item(game::Text(Tween::kLoop), quorax::Box((Tween::LoopKind)kTweenLoop));
        table->set_Item(game::Text(Tween::kComplete), game::Text(vt::kShrinkMethod));
        // The icon travels along as the argument, because ShrinkSeatEffect keeps no record of
        // which seat popped.
        table->set_Item(game::Text(Tween::kCompleteArgument), roleIcon);
        // The completion call goes to the view's own object, where the named method lives, and not
        // to the icon.
        table->set_Item(game::Text(Tween::kCompleteTarget), get_gameObject());
        Tween::ScaleTo(roleIcon, table);
    }

    // The second step of the pop, called by name when the growing ends. The icon may have been
    // destroyed in the meantime, so it is tested again.
    void AiCardGameView::ShrinkSeatEffect(ObjectRef object)
    {
        if (!parts::Live(object))
            return;
        Ref<System::Collections::Hashtable> table = New<System::Collections::Hashtable>();
        table->set_Item(game::Text(Tween::kScale), quorax::Box(Vector3(1.0f, 1.0f, 1.0f)));
        table->set_Item(game::Text(Tween::kTime), quorax::Box(kShrinkTime));
        table->set_Item(game::Text(Tween::kDelay), quorax::Box(kShrinkDelay));
        table->set_Item(game::Text(Tween::kEase), quorax::Box((Tween::EaseKind)kTweenEase));
        table->set_Item(game::Text(Tween::kLoop), quorax::Box((Tween::LoopKind)kTweenLoop));
        table->set_Item(game::Text(Tween::kComplete), game::Text(vt::kHideMethod));
        // The transform is passed here instead of the object, because HideObjectOf takes a
        // component.
        table->set_Item(game::Text(Tween::kCompleteArgument), object->get_transform());
        table->set_Item(game::Text(Tween::kCompleteTarget), get_gameObject());
        Tween::ScaleTo(object, table);
    }

    // The last step of the pop. The scale is back at 1 by now, so the icon is ready for its next
    // use.
    void AiCardGameView::HideObjectOf(ComponentRef component)
    {
        if (parts::Live(component))
            component->get_gameObject()->SetActive(false);
    }

    // Turns the table into the deal-end display: play objects and result panels go off, the
    // landlord marks are copied, the close countdown is set, and the won or lost side is shown. It
    // reads roundScores, so the rules must have booked the result first.
    void AiCardGameView::ShowDealEnd()
    {
        Ref<AiCardGameRules> rules = Rules();
        for (int32_t i = 0; playPhaseObjects.Get() != nullptr && i < playPhaseObjects->get_Length(); ++i)
            playPhaseObjects->at(i)->get_gameObject()->SetActive(false);
        if (seatItemList.Get() != nullptr)
            seatItemList->ShowAll(false);
        parts::SetActiveIfLive(autoPlayOverlay, false);
        parts::SetActiveIfLive(specialResultPanel, false);
        parts::SetActiveIfLive(winPanel, false);
        parts::SetActiveIfLive(losePanel, false);
        for (int32_t j = 0; handEffectObjects.Get() != nullptr && j < handEffectObjects->get_Length(); ++j)
        {
            parts::SetActiveIfLive(handEffectObjects->at(j), false);
            // Copies each mark's on or off state from the play display to the deal-end display.
            // The lengths are checked separately, because this loop runs over the effect objects
            // and not over the marks.
            if (dealEndLandlordMarks.Get() != nullptr && j < dealEndLandlordMarks->get_Length() && landlordMarks.Get() != nullptr && j < landlordMarks->get_Length())
                parts::SetActiveIfLive(dealEndLandlordMarks->at(j), landlordMarks->at(j)->get_gameObject()->get_activeSelf());
        }
        if (seatItemList.Get() != nullptr)
            seatItemList->ForEachSetState(1);
        // The countdown lives in the rules object; the view just gives it its starting value and,
        // below, the label to write to.
        rules->closeCountdown = AiCardGameRules::kCloseCountdown;
        parts::SetActiveIfLive(readyPanel, true);
        if (seatGroup.Get() != nullptr)
            seatGroup->ForEachSetState(0);
        const bool landlord = rules->MySeat() == rules->state.header.landlordSeat;
        int32_t variant = -1;
        // Entry 0 is the user. A score of 0 counts as lost, the same split OnMatchEnd uses for its
        // sound.
        if (rules->roundScores->at(0) <= 0)
        {
            ShowItemVisual(lostBadgeImage, game::Text(landlord ? vt::kLandlordLost : vt::kOtherLost), nullptr);
            rules->closeCountdownLabel = closeLabelLost;
            parts::SetActiveIfLive(lostObject, true);
            parts::SetActiveIfLive(wonObject, false);
            // Fills variant, which starts at -1, for the seat item's animation in the next step.
            GameUtil::PickRandomVariant(kVariantCount, kVariantPick, variantFlag, variantCounter, variant, 0, kLostVariantKind);
            if (seatItemList.Get() != nullptr)
                seatItemList->SetAnimInt(0, seatAnimHash, variant);
            if (seatGroup.Get() != nullptr)
                seatGroup->SetAnimInt(0, seatAnimHash, DrawRange(kLostAnimFrom, kLostAnimFrom + 2));
        }
        else
        {
            rules->closeCountdownLabel = closeLabelWon;
            parts::SetActiveIfLive(wonObject, true);
            ShowItemVisual(wonBadgeImage, game::Text(landlord ? vt::kLandlordWon : vt::kOtherWon), nullptr);
            parts::SetActiveIfLive(lostObject, false);
            // The list was hidden above, and after a win seat item 0 comes back once the effect
            // time has passed. A lost deal starts no such action.
            StartCoroutine(DelayedAction(kEffectSeconds, (int32_t)AiCardDelay::ShowSeatItem, 0));
            if (seatGroup.Get() != nullptr)
                seatGroup->SetAnimInt(0, seatAnimHash, DrawRange(kWonAnimFrom, kWonAnimFrom + 2));
            GameUtil::PickRandomVariant(kVariantCount, kVariantPick, variantFlag, variantCounter, variant, 0, kWonVariantKind);
            if (seatItemList.Get() != nullptr)
                seatItemList->SetAnimInt(0, seatAnimHash, variant);
        }
        GameUtil::HideAllPanels();
        // Comes last, since ContinueGame takes down the display that was just built.
        if (closeAfterDealEnd)
            ContinueGame();
    }

    // Called by the rules at the match end. The countdown starts because ShowDealEnd sets
    // closeCountdown.
    void AiCardGameView::StartCountdown() { ShowDealEnd(); }

    // Takes back what ShowDealEnd put up: both result objects and the landlord marks go off, the
    // seat items return, and the countdown gets its first label again.
    void AiCardGameView::CloseDealEndDisplay()
    {
        parts::SetActiveIfLive(wonObject, false);
        parts::SetActiveIfLive(lostObject, false);
        for (int32_t i = 0; dealEndLandlordMarks.Get() != nullptr && i < dealEndLandlordMarks->get_Length(); ++i)
            parts::SetActiveIfLive(dealEndLandlordMarks->at(i), false);
        if (seatItemList.Get() != nullptr)
            seatItemList->ShowAll(true);
        if (Ref<AiCardGameRules> rules = Rules(); rules.Get() != nullptr)
            rules->closeCountdownLabel = closeLabelStart;
        ResetSeatAnimations();
    }

    void AiCardGameView::ContinueGame()
    {
        Ref<AiCardGameRules> rules = Rules();
        // Read before ResetDeal, so the reset cannot change the answer. The table is asked for
        // again only after a finished match.
        const bool ended = rules->matchOver;
        CloseDealEndDisplay();
        ResetDeal();
        if (ended)
            GameBase::SendTableQuery();
    }

    // Only builds the routine. The wait begins when the caller hands it to StartCoroutine, and
    // index matters just to the kinds that use it.
    AiCardGameView::IteratorRef AiCardGameView::DelayedAction(float delay, int32_t kind, int32_t index)
    {
        return New<DelayedActionRoutine>(delay, kind, index, Ref<AiCardGameView>(this));
    }

    // Runs when the wait is over, so it looks at the state of that moment and not at the state
    // when the delay began. An unknown kind does nothing.
    void AiCardGameView::RunDelayedAction(AiCardDelay kind, int32_t index)
    {
        switch (kind)
        {
            case AiCardDelay::ShowSeatItem:
                // The next deal may already be waiting to start when the delay ends; the seat item
                // is then left alone.
                if (Rules()->state.header.phase != AiCardGameRules::kWaiting && seatItemList.Get() != nullptr)
                    seatItemList->SetItemActive(index, true);
                break;
            case AiCardDelay::HideTimedObject: parts::SetActiveIfLive(timedHideObject, false); break;
            case AiCardDelay::HideBanner: parts::SetActiveIfLive(bannerEffect, false); break;
            case AiCardDelay::HideHandEffect4: parts::SetActiveIfLive(handEffect4, false); break;
            case AiCardDelay::HideHandEffect5: parts::SetActiveIfLive(handEffect5, false); break;
            default: break;
        }
    }

    void AiCardGameView::PlayViewSound(StringRef name) { GameSound::get_Instance()->Play(name, GameSound::kEffectsChannel, 1.0f); }

    // [SECTION] DelayedActionRoutine
    DelayedActionRoutine::DelayedActionRoutine(float delay_, int32_t kind_, int32_t index_, Ref<AiCardGameView> view_)
        : delay(delay_), kind(kind_), index(index_), view(view_), disposing(false), state(kStart)
    {
    }

    // Works as a two-step iterator. The first call offers the wait and returns true, the second
    // runs the action and returns false, and later calls just return false.
    bool DelayedActionRoutine::MoveNext()
    {
        if (state == kStart)
        {
            current = New<MorvaEngine::WaitForSeconds>(delay);
            if (!disposing)
                state = kWaiting;
            return true;
        }
        if (state == kWaiting)
        {
            // Marked as done before the action runs, so the action cannot be run a second time
            // through this routine, even if it throws.
            state = kDone;
            view->RunDelayedAction((AiCardDelay)kind, index);
        }
        return false;
    }

    // The routine cannot be rewound; a repeated delay needs a new one from DelayedAction.
    void DelayedActionRoutine::Reset() { Throw(New<System::NotSupportedException>()); }

    // Moves straight to the done state, so a routine disposed during its wait does not run its
    // action any more.
    void DelayedActionRoutine::Dispose()
    {
        disposing = true;
        state = kDone;
    }
}

// Lists the members for the runtime by name, so a field or method added to the class, or renamed
// there, has to be changed here too.
QUORAX_REGISTER(game::aicard::DelayedActionRoutine, game::kGameImage)
{
    QUORAX_FIELD(delay);
    QUORAX_FIELD(kind);
    QUORAX_FIELD(index);
    QUORAX_FIELD(view);
    QUORAX_FIELD(current);
    QUORAX_FIELD(disposing);
    QUORAX_FIELD(state);
    QUORAX_METHOD(MoveNext);
    QUORAX_METHOD(get_Current);
    QUORAX_METHOD(Reset);
    QUORAX_METHOD(Dispose);
}
