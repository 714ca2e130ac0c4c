/*
 * Carries out what the rules object asks of the table view (pulses, seat effects, chat lines,
 * highlights) and passes the view's repeating ticks back to it. Apart from HandOver, methods that
 * need the rules fetch them through Rules() at the moment of use and skip that part when there are
 * none. Timed work runs from StartDelayedAction through a coroutine to PerformDelayedAction, which
 * judges the state as it is after the wait. Seat effects share two arrays indexed by view position
 * - 1: CreateSeatEffect must fill a slot before ShowSeatEffect can play it. The registration block
 * at the end lists the fields and methods that are reached by name.
 */
#include "Game/Games/ChipGame/ChipGameViewB.h"

#include "Game/Common/CardMesh.h"
#include "Game/Common/GameUtil.h"
#include "Game/Common/ListView.h"
#include "Game/Common/TableHelpers.h"
#include "Game/Common/UiItem.h"
#include "Game/Games/ChipGame/ChipGameRulesB.h"
#include "Game/Games/ChipGame/ChipGameTexts.h"
#include "Game/Games/ChipGame/ChipSceneSteps.h"
#include "Game/Session/SeatViewGroup.h"
#include "Managed/Api/Animation/Animator.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Core/YieldInstruction.h"
#include "Managed/Api/Rendering/Camera.h"
#include "Managed/UI/Widgets/Image.h"
#include "Managed/UI/Widgets/Scrollbar.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/Iterator.h"
#include "Platform/ClassLibrary/String.h"

namespace game::chipgame
{
    using System::String;

    namespace chip_game_view_b
    {
        using namespace scene;

        // The view is taken by value as a Ref, so the coroutine frame holds its own reference to
        // it during the wait. A reference or pointer parameter would not be kept alive by the
        // frame.
        Ref<System::Collections::IEnumerator> DelayedActionRoutineB(Ref<ChipGameViewB> view, int32_t code, int32_t index, float delay)
        {
            co_yield New<MorvaEngine::WaitForSeconds>(delay);
            view->PerformDelayedAction(code, index);
        }

        // A null array makes no pass, because the loop condition tests it before reading the
        // length. Empty or destroyed entries are skipped one by one, so a partly filled array
        // still scales the rest.
        void ScaleAll(const ChipGameViewB::ObjectArray& objects, float s)
        {
            for (int32_t i = 0; objects.Get() != nullptr && i < objects->get_Length(); ++i)
                if (Alive(objects->at(i)))
                    objects->at(i)->get_transform()->set_localScale(MorvaEngine::Vector3(s, s, s));
        }

        // The effect value of a hand-type kind: 1/2 up to 7, 3/4 for 8 and 9, 5/6 from 10.
        int32_t EffectValue(int32_t kind, bool second)
        {
            // Kind 9 is past the first threshold but below the second, so first is 3 and the
            // second value is 4. The thresholds are the ones EffectPrefabIndex uses; change both
            // functions together or a prefab gets values meant for another.
            const int32_t first = kind < ChipGameViewB::kSecondPrefabKind ? 1 : kind < ChipGameViewB::kThirdPrefabKind ? 3 : 5;
            return second ? first + 1 : first;
        }

    }

    using namespace chip_game_view_b;
    using namespace scene;

    // Both animator arrays start at full length with empty slots, so they can be indexed before
    // any animator is known. seatEffects is not made here; CreateSeatEffect makes it when needed.
    // The parameter name is hashed once, and ShowSeatEffect then sets the parameter by that hash.
    ChipGameViewB::ChipGameViewB()
        : pendingPage(false), pendingPageIndex(0), seatAnimators(Array<AnimatorRef>::New(kSeatAnimators)),
          seatEffectAnimators(Array<AnimatorRef>::New(kSeats)),
          effectAnimHash(MorvaEngine::Animator::StringToHash(scene::Text(kEffectParameter))), boundText(String::Empty()), boundPos(0),
          phrasePanelHiddenPos(kPhraseHiddenX, kPhraseHiddenY, 0.0f)
    {
    }

    // Gives the index into effectPrefabs: kind 7 gives 0, kinds 8 and 9 give 1, kind 10 and above
    // give 2. The array therefore needs at least three entries. There is no lower bound, so zero
    // and negative kinds also give 0.
    int32_t ChipGameViewB::EffectPrefabIndex(int32_t kind)
    {
        return kind < kSecondPrefabKind ? 0 : kind < kThirdPrefabKind ? 1 : 2;
    }

    Ref<ChipGameRulesB> ChipGameViewB::Rules() { return ChipGameRulesB::get_Current(); }

    // [SECTION] What the rules ask of the view
    void ChipGameViewB::RestartRepeating(StringRef methodName, float firstDelay, float rate)
    {
        // Cancelling first leaves one schedule per method. Without it the old repetition would go
        // on beside the new one and the method would run at both rates.
        CancelInvoke(methodName);
        InvokeRepeating(methodName, firstDelay, rate);
    }

    // The row and column are fixed and not checked here, so the seat grid must already be built to
    // at least that size.
    void ChipGameViewB::ClearSeatGridCell() { get_SeatGrid()->at(kSeatGridRow)->at(kSeatGridColumn) = 0; }

    void ChipGameViewB::PlayResultPulse()
    {
        GameUtil::HideAllPanels();
        // All four waits start in this same call, so kPulseDelays holds offsets from now, not gaps
        // between steps. Adding step to kPulse1 relies on the four pulse codes being consecutive.
        for (int32_t step = 0; step < 4; ++step)
            StartDelayedAction(kPulse1 + step, 0, kPulseDelays[step]);
        GameUtil::HideAllPanels();
    }

    void ChipGameViewB::AddChatLine(StringRef text)
    {
        // The list is made with the first line, so a view that never gets chat holds none.
        if (chatLines.Get() == nullptr)
            chatLines = New<Lines>();
        chatLines->Add(text);
        // A long session keeps only the latest lines: the list is refilled whole on every line.
        if (chatLines->get_Count() > kChatLogLines)
            chatLines->RemoveRange(0, chatLines->get_Count() - kChatLogLines);
        // The line is already stored at this point, so lines that arrive while no list is present
        // still appear at the next refill.
        if (Alive(chatLogList))
        {
            Ref<Array<Ref<System::Object>>> lines = Array<Ref<System::Object>>::New(chatLines->get_Count());
            for (int32_t i = 0; i < lines->get_Length(); ++i)
                lines->at(i) = chatLines->get_Item(i);
            ListViewUtil::Fill(chatLogList, lines, nullptr, 0);
        }
        if (Alive(chatLogScroll))
            if (Ref<MorvaEngine::UI::Scrollbar> bar = chatLogScroll->GetComponent<MorvaEngine::UI::Scrollbar>(); Alive(bar))
                bar->set_value(0.0f);
    }

    // Started by name as a repeating call, so it can fire while no rules object is current; the
    // tick is then dropped, not queued.
    void ChipGameViewB::TickSecond()
    {
        if (Ref<ChipGameRulesB> rules = Rules(); rules.Get() != nullptr)
            rules->OnSecondTick();
    }

    // Runs one deal step per call, so the speed of dealing is set by the rate last given to
    // RestartRepeating for this method.
    void ChipGameViewB::TickDeal()
    {
        if (Ref<ChipGameRulesB> rules = Rules(); rules.Get() != nullptr)
            rules->DealStep();
    }

    // [SECTION] Seat effects and animators
    void ChipGameViewB::CreateSeatEffect(int32_t viewPosition, int32_t kind)
    {
        if (seatEffects.Get() == nullptr || seatEffects->get_Length() != kSeats)  // a stored scene may hold it empty
            seatEffects = Array<ObjectRef>::New(kSeats);
        // The range test stands before the array access and guards it through short-circuit
        // evaluation. Positions are 1-based, so position 1 uses slot 0 and position 5 uses slot 4.
        if (viewPosition < 1 || viewPosition > kSeats || Alive(seatEffects->at(viewPosition - 1)))
            return;
        const ObjectRef prefab = effectPrefabs->at(EffectPrefabIndex(kind));
        const TransformRef anchor = effectAnchors->at(viewPosition - 1);
        ObjectRef effect = MorvaEngine::Object::Instantiate(prefab);
        if (!Alive(effect))
            return;  // the engine made no copy
        // Parenting with false keeps the copy's local values, so the prefab's own offset and scale
        // would still apply. The next two lines override them: the effect sits exactly on the
        // anchor, at local scale 1.
        effect->get_transform()->SetParent(anchor, false);
        effect->get_transform()->set_position(anchor->get_position());
        effect->get_transform()->set_localScale(MorvaEngine::Vector3(1.0f, 1.0f, 1.0f));
        seatEffects->at(viewPosition - 1) = effect;
        seatEffectAnimators->at(viewPosition - 1) = effect->GetComponent<MorvaEngine::Animator>();
    }

    // Plays the effect that CreateSeatEffect made for the seat and does nothing if there is none.
    // The kind chooses the hand-type animation on the child object as well as the animator value;
    // second picks the higher value of the pair.
    void ChipGameViewB::ShowSeatEffect(int32_t viewPosition, int32_t kind, bool second)
    {
        if (viewPosition < 1 || viewPosition > kSeats || seatEffects.Get() == nullptr || !Alive(seatEffects->at(viewPosition - 1)))
            return;
        ObjectRef effect = seatEffects->at(viewPosition - 1);
        if (Ref<MorvaEngine::Transform> child = effect->get_transform()->Find(scene::Text(kEffectChildPath)); Alive(child))
            if (Ref<ChipGameRulesB> rules = Rules(); rules.Get() != nullptr)
                rules->PlayHandTypeAnim(child->get_gameObject(), kind);
        // This is a reference into the array, so an animator found again below is also stored for
        // the next call.
        AnimatorRef& animator = seatEffectAnimators->at(viewPosition - 1);
        if (!Alive(animator))
            animator = effect->GetComponent<MorvaEngine::Animator>();
        effect->SetActive(false);
        effect->SetActive(true);  // restarts its animator
        // Set even when no animator was found, so animTarget can be empty after this call.
        animTarget = animator;
        // The value is written after the object has been switched off and on, so it reaches the
        // restarted animator. Set before the restart, it could be lost with the animator's old
        // state.
        if (Alive(animator))
            animator->SetInteger(effectAnimHash, EffectValue(kind, second));
    }

    // The slots keep their references. The other effect methods test them with Alive and not for
    // null, which is how a destroyed effect counts as absent and its seat can get a new one.
    void ChipGameViewB::DestroySeatEffects()
    {
        for (int32_t i = 0; seatEffects.Get() != nullptr && i < seatEffects->get_Length(); ++i)
            if (Alive(seatEffects->at(i)))
                MorvaEngine::Object::Destroy(seatEffects->at(i));
    }

    // The index is 0-based here, while SetAnimTarget takes a 1-based one: AnimProgress(0) and
    // SetAnimTarget(1) use the same animator. Neither checks the range. The time read is that of
    // the animator's layer 0.
    float ChipGameViewB::AnimProgress(int32_t index)
    {
        return seatAnimators->at(index)->GetCurrentAnimatorStateInfo(0).get_normalizedTime();
    }

    void ChipGameViewB::SetAnimTarget(int32_t index) { animTarget = seatAnimators->at(index - 1); }

    // n is 1-based: with n = 2 the item at index 1 gets the selected sprite and the others the
    // normal one. An n that matches no item, such as 0, clears the highlight from the whole row.
    void ChipGameViewB::HighlightChoice(int32_t n)
    {
        for (int32_t i = 0; choiceItems.Get() != nullptr && i < choiceItems->get_Length(); ++i)
        {
            Ref<UiItem> item = Alive(choiceItems->at(i)) ? choiceItems->at(i)->GetComponent<UiItem>() : Ref<UiItem>();
            if (Alive(item))
                GameUtil::SetItemVisual(item, scene::Text(i == n - 1 ? texts::kChoiceSelectedSprite : texts::kChoiceNormalSprite), nullptr, false, nullptr);
        }
    }

    // Index 0 in the seat group is the own seat. An empty group is left alone, as there would be
    // no entry to set.
    void ChipGameViewB::ResetOwnAvatar()
    {
        if (seatGroup.Get() != nullptr && seatGroup->get_Count() > 0)
            seatGroup->SetAnimInt(0, seatAnimHash, 0);
    }

    void ChipGameViewB::ResetSeatAnims()
    {
        // The base reset runs first, so the own avatar's value is the last one written.
        TableViewBase::ResetSeatAnims();
        ResetOwnAvatar();
    }

    // Asks for a new display only while the first item of the grid is shown; a hidden own seat
    // stays as it is.
    void ChipGameViewB::RefreshOwnSeat()
    {
        if (seatItemGrid.Get() != nullptr && seatItemGrid->get_Length() > 0 && IsShown(seatItemGrid->at(0)))
            if (Ref<ChipGameRulesB> rules = Rules(); rules.Get() != nullptr)
                rules->ShowSeatDisplay();
    }

    void ChipGameViewB::AdvancePhase1()
    {
        if (Ref<ChipGameRulesB> rules = Rules(); rules.Get() != nullptr)
            rules->AdvanceFromPhase1();
    }

    // [SECTION] Delayed actions
    Ref<System::Collections::IEnumerator> ChipGameViewB::MakeDelayedAction(int32_t code, int32_t index, float delay)
    {
        return DelayedActionRoutineB(Ref<ChipGameViewB>(this), code, index, delay);
    }

    void ChipGameViewB::StartDelayedAction(int32_t code, int32_t index, float delay) { StartCoroutine(MakeDelayedAction(code, index, delay)); }

    // Runs after the wait, when the round may have moved on or the rules may be gone, so each case
    // tests again what it needs. index matters to kShowListed alone; the other codes ignore it.
    void ChipGameViewB::PerformDelayedAction(int32_t code, int32_t index)
    {
        Ref<ChipGameRulesB> rules = Rules();
        switch (code)
        {
            case kShowListed:
                // The phase test stops a late action from showing an object of a finished round
                // once the table is waiting again. The index is tested because delayedShowList may
                // have changed during the wait.
                if (rules.Get() != nullptr && rules->table.state.phase != ChipGameRulesB::kPhaseWaiting && delayedShowList.Get() != nullptr &&
                    index >= 0 && index < delayedShowList->get_Length())
                    Show(delayedShowList->at(index), true);
                return;
            case kHideDelayed: Show(delayedHideObject, false); return;
            case kPulse1:
            case kPulse2:
            case kPulseApply:
            case kPulse4:
                if (rules.Get() != nullptr)
                {
                    // Each of the four pulse steps refreshes the seat results, but the scores are
                    // applied in one of them only. Calling ApplyScores for the other codes too
                    // would apply it four times per pulse.
                    rules->ShowSeatResults();
                    if (code == kPulseApply)
                        rules->ApplyScores();
                }
                // The offset from kPulse1 picks the scale, so the pulse codes must stay
                // consecutive and in the order of kPulseScales. The scaling runs even without a
                // rules object.
                ScaleAll(pulseObjects, kPulseScales[code - kPulse1]);
                return;
            case kShowOpen:
                // The pending mark is set before the button appears, so the rules already hold it
                // when the button can be used.
                if (rules.Get() != nullptr)
                    rules->showPending = 1;
                Show(ObjectOf(showButton), true);
                return;
            case kShowBidB3:
                if (rules.Get() != nullptr)
                    rules->bidPending = 1;
                Show(bidPanelB3, true);
                return;
            default: return;
        }
    }

    // Copies one way and overwrites what the rules held, including with empty references. A field
    // that is set on the view later does not reach the rules until this runs again. The rules
    // object must not be null.
    void ChipGameViewB::HandOver(Ref<ChipGameRulesB> rules)
    {
        rules->cardsAtPos1 = cardsAtPos1;
        rules->cardsAtPos2 = cardsAtPos2;
        rules->cardsAtPos3 = cardsAtPos3;
        rules->cardsAtPos4 = cardsAtPos4;
        rules->cardsAtPos5 = cardsAtPos5;
        // The one reference that changes form: the view holds a component, the rules take its game
        // object.
        rules->readyButton = ObjectOf(readyButtonRef);
        rules->seatPlayerPanels = seatPlayerPanels;
        rules->roundOverPanel = roundOverPanel;
        rules->seatReadyMarks = seatReadyMarks;
        rules->seatStakeMarks = seatStakeMarks;
        rules->chipPrefab = chipPrefab;
        rules->chipParent = chipParent;
        rules->flyingCards = flyingCards;
        rules->deckPoint = deckPoint;
        rules->tableText = tableText;
        rules->stakeButtons = stakeButtons;
        rules->stakePanel = stakePanel;
        rules->stakePanelB2 = stakePanelB2;
        rules->bidPanel = bidPanel;
        rules->showButton = showButton;
        rules->bankerMarks = bankerMarks;
        rules->bidPanelB3 = bidPanelB3;
        rules->bidLabels = bidLabels;
        rules->timerObject = timerObject;
        rules->seatAutoMarks = seatAutoMarks;
        rules->seatWaitMarks = seatWaitMarks;
        rules->seatResultMarks = seatResultMarks;
        rules->groupedSlots1 = groupedSlots1;
        rules->groupedSlots2 = groupedSlots2;
        rules->groupedSlots3 = groupedSlots3;
        rules->groupedSlots4 = groupedSlots4;
        rules->groupedSlots5 = groupedSlots5;
        rules->plainSlots1 = plainSlots1;
        rules->plainSlots2 = plainSlots2;
        rules->plainSlots3 = plainSlots3;
        rules->plainSlots4 = plainSlots4;
        rules->plainSlots5 = plainSlots5;
        rules->seatAvatarImages = seatAvatarImages;
    }
}

// Repeating calls name their method by text, so TickSecond and TickDeal must stay listed under the
// exact names passed to RestartRepeating. A new scene reference for the rules needs both an entry
// here and a line in HandOver.
QUORAX_REGISTER(game::chipgame::ChipGameViewB, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_FIELD(readyButtonRef);
    QUORAX_FIELD(seatItemRows);
    QUORAX_FIELD(seatItemGrid);
    QUORAX_FIELD(seatAnimators);
    QUORAX_FIELD(pulseObjects);
    QUORAX_FIELD(seatEffects);
    QUORAX_FIELD(seatEffectAnimators);
    QUORAX_FIELD(effectAnimHash);
    QUORAX_FIELD(boundText);
    QUORAX_FIELD(boundPos);
    QUORAX_METHOD(RestartRepeating);
    QUORAX_METHOD(ClearSeatGridCell);
    QUORAX_METHOD(PlayResultPulse);
    QUORAX_METHOD(AddChatLine);
    QUORAX_METHOD(OnIndexedCall);
    QUORAX_METHOD(TickSecond);
    QUORAX_METHOD(TickDeal);
    QUORAX_METHOD(CreateSeatEffect);
    QUORAX_METHOD(ShowSeatEffect);
    QUORAX_METHOD(DestroySeatEffects);
    QUORAX_METHOD(GetAnimProgress0);
    QUORAX_METHOD(GetAnimProgress1);
    QUORAX_METHOD(GetAnimProgress2);
    QUORAX_METHOD(GetAnimProgress3);
    QUORAX_METHOD(SetAnimTarget);
    QUORAX_METHOD(HighlightChoice);
    QUORAX_METHOD(ResetOwnAvatar);
    QUORAX_METHOD(ResetSeatAnims);
    QUORAX_METHOD(RefreshOwnSeat);
    QUORAX_METHOD(AdvancePhase1);
    QUORAX_METHOD(MakeDelayedAction);
    QUORAX_METHOD(Awake);
    QUORAX_METHOD(OnEnable);
    QUORAX_METHOD(Start);
    QUORAX_METHOD(OnDestroy);
    QUORAX_METHOD(SetUp);
    QUORAX_METHOD(BindRules);
    QUORAX_METHOD(InitPanels);
    QUORAX_METHOD(Update);
    QUORAX_METHOD(TearDown);
    QUORAX_METHOD(OnColourChanged);
    QUORAX_METHOD(OnTableMessage);
    QUORAX_METHOD(OnCodedText);
    QUORAX_METHOD(CloseColourPanel);
    QUORAX_METHOD(RefreshTable);
    QUORAX_METHOD(ScheduleFlag1);
    QUORAX_METHOD(ScheduleFlag2);
    QUORAX_METHOD(ResetTickCounter);
    QUORAX_METHOD(GetTabText);
    QUORAX_METHOD(QuickMoveUp);
    QUORAX_METHOD(OnBack);
    QUORAX_METHOD(OnClick);
    QUORAX_METHOD(OnHubClick);
    QUORAX_METHOD(BindItem);
    QUORAX_FIELD(pendingPage);
    QUORAX_FIELD(pendingPageIndex);
    // The scene's objects the view hands to the rules, set by a scene file.
    QUORAX_FIELD(cardsAtPos1);
    QUORAX_FIELD(cardsAtPos2);
    QUORAX_FIELD(cardsAtPos3);
    QUORAX_FIELD(cardsAtPos4);
    QUORAX_FIELD(cardsAtPos5);
    QUORAX_FIELD(seatPlayerPanels);
    QUORAX_FIELD(roundOverPanel);
    QUORAX_FIELD(seatReadyMarks);
    QUORAX_FIELD(seatStakeMarks);
    QUORAX_FIELD(chipPrefab);
    QUORAX_FIELD(chipParent);
    QUORAX_FIELD(flyingCards);
    QUORAX_FIELD(deckPoint);
    QUORAX_FIELD(tableText);
    QUORAX_FIELD(stakeButtons);
    QUORAX_FIELD(stakePanel);
    QUORAX_FIELD(stakePanelB2);
    QUORAX_FIELD(bidPanel);
    QUORAX_FIELD(showButton);
    QUORAX_FIELD(bankerMarks);
    QUORAX_FIELD(bidPanelB3);
    QUORAX_FIELD(bidLabels);
    QUORAX_FIELD(timerObject);
    QUORAX_FIELD(seatAutoMarks);
    QUORAX_FIELD(seatWaitMarks);
    QUORAX_FIELD(seatResultMarks);
    QUORAX_FIELD(groupedSlots1);
    QUORAX_FIELD(groupedSlots2);
    QUORAX_FIELD(groupedSlots3);
    QUORAX_FIELD(groupedSlots4);
    QUORAX_FIELD(groupedSlots5);
    QUORAX_FIELD(plainSlots1);
    QUORAX_FIELD(plainSlots2);
    QUORAX_FIELD(plainSlots3);
    QUORAX_FIELD(plainSlots4);
    QUORAX_FIELD(plainSlots5);
    QUORAX_FIELD(seatAvatarImages);
    // From here on the fields are not part of HandOver; they stay with the view, as effectAnchors
    // and effectPrefabs do for CreateSeatEffect.
    QUORAX_FIELD(timerDigits);
    QUORAX_FIELD(effectAnchors);
    QUORAX_FIELD(effectPrefabs);
    QUORAX_FIELD(optionObjects);
    QUORAX_FIELD(resultTexts);
    QUORAX_FIELD(seatCameras);
    QUORAX_FIELD(chatPanel);
    QUORAX_FIELD(chatInput);
    QUORAX_FIELD(phrasePanel);
    QUORAX_FIELD(phraseButton);
    QUORAX_FIELD(chatButton);
}
