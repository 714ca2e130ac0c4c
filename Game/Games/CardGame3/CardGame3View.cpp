/*
 * Connects the scene's objects to CardGame3Rules, which keeps the table's state. OnStart hands the
 * scene references to the rules, starts them, replays waiting messages and only then starts two
 * repeating timers; from there, messages and ticks go from the view to the rules, and the rules
 * call back the view's round steps to show, hide or animate objects. Both sides hold the same
 * arrays, so either may switch the objects in them. Methods that need the rules or a scene object
 * check for it and skip that work when it is absent.
 */
#include "Game/Games/CardGame3/CardGame3View.h"

#include <iterator>

#include "Game/Common/AssetLoader.h"
#include "Game/Common/GameText.h"
#include "Game/Common/GameUtil.h"
#include "Game/Common/ItemPanelBase.h"
#include "Game/Common/ListView.h"
#include "Game/Session/SeatView.h"
#include "Game/Common/UiItem.h"
#include "Game/Games/CardGame3/CardGame3Rules.h"
#include "Game/Games/CardGame3/CardGame3Texts.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Common/TextLabel.h"
#include "Game/Requests/RequestApi.h"
#include "Game/UI/DialogTexts.h"
#include "Game/UI/PanelHost.h"
#include "Game/UI/TableMotion.h"
#include "Game/Session/SeatViewGroup.h"
#include "Managed/Api/Animation/Animator.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Core/YieldInstruction.h"
#include "Managed/Api/Logging/Debug.h"
#include "Managed/Api/Rendering/Material.h"
#include "Managed/Api/Rendering/Texture.h"
#include "Managed/UI/Core/Graphic.h"
#include "Managed/UI/Widgets/InputField.h"
#include "Managed/UI/Widgets/Scrollbar.h"
#include "Managed/UI/Widgets/Text.h"
#include "Managed/UI/Widgets/Toggle.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    namespace texts = cardgame3::texts;
    using cardgame3::CardGame3Rules;

    // Hashes the two animator parameter names once, so later calls can use the numbers. The arrays
    // made here are only defaults: InitLists checks their lengths again before the rules start.
    CardGame3View::CardGame3View()
        : resultSignAnims(Array<Ref<MorvaEngine::Animator>>::New(kPositionCount)), activeHand(0),
          handValues(Array<int32_t>::New(kPositionCount)),
          diceParamHash(MorvaEngine::Animator::StringToHash(game::Text(kDiceParameter))),
          signParamHash(MorvaEngine::Animator::StringToHash(game::Text(kSignParameter))),
          menuShowTo(11.2f, -37.8f, 0.0f), revealCounter(0), speakingTicks(0)
    {
    }

    namespace card_game3_view
    {
        // Gives null for a missing or dead object, so callers may store the result without a check
        // but must test it before playing anything.
        Ref<MorvaEngine::Animator> AnimatorOf(Ref<MorvaEngine::GameObject> object)
        {
            return MorvaEngine::Object::op_Implicit(object) ? object->GetComponent<MorvaEngine::Animator>() : nullptr;
        }

        // Uses the engine's own conversion instead of a plain pointer test, so an object the
        // engine counts as dead is skipped like a null one.
        void ShowIfLive(Ref<MorvaEngine::GameObject> object, bool visible)
        {
            if (MorvaEngine::Object::op_Implicit(object))
                object->SetActive(visible);
        }

        // Makes lookups in arrays of unequal length harmless to the caller: a null list, a
        // negative index or one at the length gives null. With four entries, index 3 is the last
        // that can return an object and 4 gives null.
        template<class T> Ref<T> EntryOf(Ref<Array<Ref<T>>> list, int32_t index)
        {
            return list.Get() != nullptr && index >= 0 && index < list->get_Length() ? list->at(index) : nullptr;
        }

        // A null array ends the loop before its first pass, and a dead entry doesn't stop the ones
        // after it.
        void ShowAll(CardGame3View::Objects objects, bool visible)
        {
            for (int32_t i = 0; objects.Get() != nullptr && i < objects->get_Length(); ++i)
                ShowIfLive(objects->at(i), visible);
        }
    }

    using namespace card_game3_view;

    // [SECTION] Life cycle
    void CardGame3View::OnStart()
    {
        // Published before anything else runs, so code reached from the steps below can already
        // find the view through the static instance.
        instance = Ref<CardGame3View>(this);
        LoadSeatGroup(kSeatViews);
        chatEntries = New<System::Collections::Generic::List<Ref<System::String>>>();
        CardGame3Rules::EnsureCurrent();
        // The base has no start hook of its own: the binding and the lists run here, both after
        // the rules exist and the binding before the rules' start.
        BindRules();
        OnViewStarted();
        InitLists();
        // The table messages that came before the table was bound.
        CardGame3Rules::get_Current()->ReplayQueued();
        // Started after the replay, so the first tick meets rules that are bound, started and
        // caught up. The methods are named by text, and OnDestroy must cancel the same two names.
        InvokeRepeating(game::Text(kTimerMethod), kFirstTimer, kTimerRate);
        InvokeRepeating(game::Text(kDealTickMethod), kFirstDealTick, kDealTickRate);
        if (seatGroup.Get() != nullptr)
            seatGroup->SetHideAvatars(true);
        // Lets the request side reach this table from now on; OnDestroy takes the reference back.
        RequestApi::get_Instance()->tableView = Ref<TableViewBase>(this);
        // GetOrInstall may create the hub here, whereas OnDestroy only looks at the current one,
        // so that tearing down never installs a new hub.
        if (Ref<GameEventHub> hub = GameEventHub::GetOrInstall())
            hub->add_ItemClicked(GameEventHub::ClickHandler::Bind<&CardGame3View::OnHubClick>(Ref<CardGame3View>(this)));
    }

    // Undoes OnStart's registrations. The static instance and the request side's reference are
    // cleared only if they still point to this view; otherwise destroying an old view after a new
    // one has started would cut off the new one.
    void CardGame3View::OnDestroy()
    {
        // No handler was stored, so an equal one is built from the same method and object; it has
        // to match the one added in OnStart to be found.
        if (Ref<GameEventHub> hub = As<GameEventHub>(UiEventHub::Current))
            hub->remove_ItemClicked(GameEventHub::ClickHandler::Bind<&CardGame3View::OnHubClick>(Ref<CardGame3View>(this)));
        CancelInvoke(game::Text(kTimerMethod));
        CancelInvoke(game::Text(kDealTickMethod));
        if (instance.Get() == this)
            instance = nullptr;
        if (Ref<RequestApi> api = RequestApi::get_Instance(); api->tableView.Get() == static_cast<TableViewBase*>(this))
            api->tableView = nullptr;
    }

    // Passes the text on undecoded; a message that arrives while no rules exist is dropped here.
    void CardGame3View::OnTableMessage(Ref<System::String> text)
    {
        if (Ref<CardGame3Rules> rules = CardGame3Rules::get_Current(); rules.Get() != nullptr)
            rules->OnTableMessage(text);
    }

    void CardGame3View::OnCodedText(Ref<System::String> text, int32_t kind)
    {
        if (Ref<CardGame3Rules> rules = CardGame3Rules::get_Current(); rules.Get() != nullptr)
            rules->OnTableText(text, kind);
    }

    // Ignores the requested count: the number of seats is however many SeatView components the
    // prefab holds. A failed load or instantiation returns early and leaves the present seatGroup
    // as it was.
    void CardGame3View::LoadSeatViews(int32_t count)
    {
        (void)count;
        Ref<MorvaEngine::GameObject> prefab = As<MorvaEngine::GameObject>(AssetLoader::Load(game::Text(texts::kSeatViewsAsset), nullptr, CardGame3Rules::kSpriteKind, false));
        if (prefab.Get() == nullptr)
            return;
        Ref<MorvaEngine::GameObject> group = As<MorvaEngine::GameObject>(MorvaEngine::Object::Instantiate(prefab));
        if (group.Get() == nullptr)
            return;
        group->get_transform()->SetParent(seatGroupParent);
        // Set after the parent, because a local position is measured from the parent and would
        // otherwise be taken against the old one.
        group->get_transform()->set_localPosition(MorvaEngine::Vector3(0.0f, 0.0f, 0.0f));
        // The argument true includes inactive children, so seats that are hidden in the prefab are
        // found as well.
        Ref<Array<Ref<SeatView>>> views = group->GetComponentsInChildren<SeatView>(true);
        if (views.Get() == nullptr || views->get_Length() == 0)
        {
            // Set to null so that the seat refreshes, which test seatGroup first, do nothing and
            // don't work on an empty group.
            seatGroup = nullptr;
            MorvaEngine::Debug::LogError(game::Text(texts::kNoSeatViewsLog));
            return;
        }
        seatGroup = New<SeatViewGroup>();
        seatGroup->Views = views;
    }

    void CardGame3View::InitLists()
    {
        Ref<CardGame3Rules> rules = CardGame3Rules::EnsureCurrent();
        // The side panel's shared list: the shared phrases, filled while the panel shows.
        if (MorvaEngine::Object::op_Implicit(sidePanel) && MorvaEngine::Object::op_Implicit(sharedList))
        {
            sidePanel->SetActive(true);
            // The entries are boxed numbers 0 to n-1, not the phrases themselves, so the list
            // items depend on the order of dialog_texts::kPhrases.
            Ref<Array<Ref<System::Object>>> phrases = Array<Ref<System::Object>>::New((int32_t)std::size(dialog_texts::kPhrases));
            for (int32_t i = 0; i < phrases->get_Length(); ++i)
                phrases->at(i) = quorax::Box(i);
            ListViewUtil::Fill(sharedList, phrases, nullptr, 0);
            sidePanel->SetActive(false);
        }
        if (MorvaEngine::Object::op_Implicit(nameList))
        {
            ShowIfLive(infoPanel, true);
            // Without a name table the array has length 0, so the copy loop doesn't run and the
            // list is filled with nothing.
            Ref<Array<Ref<System::Object>>> names = Array<Ref<System::Object>>::New(rules->nameTable.Get() != nullptr ? rules->nameTable->get_Length() : 0);
            for (int32_t i = 0; i < names->get_Length(); ++i)
                names->at(i) = rules->nameTable->at(i);
            ListViewUtil::Fill(nameList, names, nullptr, 0);
        }
        ShowIfLive(dropPanel, false);
        // Falls back to the view's own transform when the scene assigns no holder.
        if (!MorvaEngine::Object::op_Implicit(animatorHolder))
            animatorHolder = get_gameObject()->GetComponent<MorvaEngine::Transform>();
        // A scene stored with empty arrays replaces what the constructor made.
        if (resultSigns.Get() == nullptr || resultSigns->get_Length() < kPositionCount)
            resultSigns = Array<Ref<MorvaEngine::GameObject>>::New(kPositionCount);
        // A short array is replaced as a whole, not extended, so entries it held are not carried
        // over. A longer one is kept, since the position count is a minimum.
        if (resultSignAnims.Get() == nullptr || resultSignAnims->get_Length() < kPositionCount)
            resultSignAnims = Array<Ref<MorvaEngine::Animator>>::New(kPositionCount);
        if (handValues.Get() == nullptr || handValues->get_Length() < kPositionCount)
            handValues = Array<int32_t>::New(kPositionCount);
        // Last on purpose: the rules may call back into the view as soon as they start, and by now
        // the lists and arrays exist.
        rules->Start();
    }

    // Seat view 0 is the local player and view 1 the banker, whatever their seats at the table. A
    // missing record of mine is only logged: null is still passed to view 0, and the banker is
    // refreshed all the same.
    void CardGame3View::ShowSeatPlayers()
    {
        if (seatGroup.Get() == nullptr)
            return;
        Ref<PlayerInfo> me = GetMyPlayer();
        if (me.Get() == nullptr)
            MorvaEngine::Debug::Log(game::Text(texts::kNoMyPlayerLog));
        seatGroup->ShowRecordAt(0, me);
        seatGroup->ShowRecordAt(1, bankerPlayer);
    }

    void CardGame3View::RefreshSeats()
    {
        ShowSeatPlayers();
        // The counter is one-based with 0 for nobody, so 3 means seat 2. Without the test, 0 would
        // ask for seat -1.
        if (variantFlag && variantCounter > 0)
            SetSpeaking(variantCounter - 1, true);
    }

    // Called again and again while a seat speaks, and moves its icon by counting the calls. The
    // state is set first, even for a seat with no icon; a missing or dead icon then returns before
    // the count, so such calls don't use up speaking time.
    void CardGame3View::SetSpeaking(int32_t seat, bool on)
    {
        SetVariantState(seat, on);
        if (!on || seatIcons.Get() == nullptr || seat < 0 || seat >= seatIcons->get_Length())
            return;
        Ref<MorvaEngine::Material> icon = seatIcons->at(seat);
        if (!MorvaEngine::Object::op_Implicit(icon))
            return;
        // The increment comes before the remainder. If the step were 5, calls 1 to 4 would return
        // here and call 5 would draw. One counter serves all seats, so a change of speaker goes on
        // from the current count.
        if (++speakingTicks % kSpeakingStep != 0)
            return;
        // A seat without its frames keeps counting, so the speaking still ends on time.
        Ref<Array<Ref<MorvaEngine::Texture>>> frames;
        if (seatIconFrames.Get() != nullptr && seat < seatIconFrames->get_Length())
            frames = seatIconFrames->at(seat);
        // Keeps the present texture when the seat has no frames or fewer than the frame number
        // asks for.
        auto show = [&](int32_t frame) {
            if (frames.Get() != nullptr && frame < frames->get_Length())
                icon->set_texture(frames->at(frame));
        };
        show(speakingTicks % kSpeakingFrames);
        // Reached only on step calls, so speaking ends at the first multiple of the step that is
        // at or past kSpeakingEnd. The state and counter are then reset and the icon goes back to
        // frame 0.
        if (speakingTicks < kSpeakingEnd)
            return;
        SetVariantState(-1, false);
        speakingTicks = 0;
        show(0);
    }

    void CardGame3View::ResetLabels()
    {
        for (int32_t i = 0; clearableLabels.Get() != nullptr && i < clearableLabels->get_Length(); ++i)
            if (MorvaEngine::Object::op_Implicit(clearableLabels->at(i)))
                clearableLabels->at(i)->SetText(game::Text(texts::kClearedLabel));
    }

    // Stops only the table timer; the deal tick keeps running until OnDestroy cancels it.
    void CardGame3View::StopTimers() { CancelInvoke(game::Text(kTimerMethod)); }

    void CardGame3View::OnTimer()
    {
        // The rules tick before the items are bound, so the texts show the state after this tick,
        // not the one before. Items are bound even when no rules exist.
        if (Ref<CardGame3Rules> rules = CardGame3Rules::get_Current(); rules.Get() != nullptr)
            rules->TimerTick();
        // The scene's bound items follow the table once a tick.
        for (int32_t i = 0; boundItems.Get() != nullptr && i < boundItems->get_Length(); ++i)
            if (MorvaEngine::Object::op_Implicit(boundItems->at(i)))
                BindItemText(boundItems->at(i));
    }

    // Has its own timer, so dealing can run at a different rate from the table's clock.
    void CardGame3View::OnDealTick()
    {
        if (Ref<CardGame3Rules> rules = CardGame3Rules::get_Current(); rules.Get() != nullptr)
            rules->DealStep();
    }

    // Copies references once, from OnStart. Replacing a whole array in the view later isn't seen
    // by the rules, but a changed entry is, as both hold the same array. The rules must exist
    // before this call, hence EnsureCurrent.
    void CardGame3View::BindRules()
    {
        Ref<CardGame3Rules> r = CardGame3Rules::EnsureCurrent();
        r->set_View(Ref<System::Object>(this));
        r->handCards1 = handCards1, r->handCards2 = handCards2, r->handCards3 = handCards3, r->handCards4 = handCards4, r->handCards5 = handCards5;
        r->viewRefA = viewRefA, r->countdownViews = countdownViews, r->resetObjectA = resetObjectA, r->areaMarkers = areaMarkers;
        r->areaTotalLabels = areaTotalLabels, r->viewRefB = viewRefB, r->areaChipMarksA = areaChipMarksA, r->resultObjects = resultObjects;
        r->handPanels = handPanels, r->viewRefC = viewRefC, r->offerPanel = offerPanel, r->viewRefD = viewRefD, r->resultPanel = resultPanel;
        r->resetObjectC = resetObjectC, r->resetObjectD = resetObjectD, r->betAreaObjects = betAreaObjects, r->diceObjects = diceObjects;
        r->chipPrefab = chipPrefab, r->chipParent = chipParent, r->chipButtonParent = chipButtonParent;
        r->viewRefE = viewRefE, r->viewRefF = viewRefF, r->viewRefG = viewRefG, r->autoBetAmountField = autoBetAmountField;
        r->viewRefH = viewRefH, r->viewRefI = viewRefI, r->viewRefJ = viewRefJ, r->trendCells = trendCells;
        r->chipButtons = chipButtons, r->chipBar = chipBar, r->resultImages = resultImages;
        r->viewRefN = viewRefN, r->viewRefO = viewRefO, r->viewRefP = viewRefP, r->viewRefQ = viewRefQ, r->resetObjectE = resetObjectE;
        r->cardAnchorsClosed1 = cardAnchorsClosed1, r->cardAnchorsClosed2 = cardAnchorsClosed2, r->cardAnchorsClosed3 = cardAnchorsClosed3;
        r->cardAnchorsClosed4 = cardAnchorsClosed4, r->cardAnchorsClosed5 = cardAnchorsClosed5;
        r->cardAnchorsOpen1 = cardAnchorsOpen1, r->cardAnchorsOpen2 = cardAnchorsOpen2, r->cardAnchorsOpen3 = cardAnchorsOpen3;
        r->cardAnchorsOpen4 = cardAnchorsOpen4, r->cardAnchorsOpen5 = cardAnchorsOpen5;
        // Some names differ on the two sides: playerListPanel becomes viewRefS here, slidePanel
        // viewRefV and autoPlaySign viewRefX. Search for both names before changing one of them.
        r->dealFlyCard = dealFlyCard, r->viewRefL = viewRefL, r->viewRefR = viewRefR, r->resetObjectList = resetObjectList;
        r->viewRefS = playerListPanel, r->tabMarks = tabMarks, r->timedObjectA = timedObjectA, r->betErrorBanners = betErrorBanners;
        r->areaChipSlots = areaChipSlots, r->viewRefT = viewRefT, r->viewRefU = viewRefU, r->timedObjectB = timedObjectB;
        r->noticeLabel = noticeLabel, r->viewRefV = slidePanel, r->countdownPanelB = countdownPanelB, r->countdownDigitsB = countdownDigitsB;
        r->areaChipSlots2 = areaChipSlots2, r->areaChipMarksB = areaChipMarksB, r->viewRefW = viewRefW, r->viewRefX = autoPlaySign;
        r->autoPlayToggle = autoPlayToggle, r->autoBetToggle = autoBetToggle;
        diceStage1Anim = AnimatorOf(diceStage1);
        diceStage2Anim = AnimatorOf(diceStage2);
        diceStage3Anim = AnimatorOf(diceStage3);
        // The grid is copied cell by cell into the array the rules already own, not shared. A
        // short or null row leaves its remaining cells untouched: a second row of four objects
        // writes cells [1][0] to [1][3] and not [1][4].
        Objects rows[5] = { cardGridRow1, cardGridRow2, cardGridRow3, cardGridRow4, cardGridRow5 };
        for (int32_t row = 0; row < 5; ++row)
            for (int32_t column = 0; rows[row].Get() != nullptr && column < 5 && column < rows[row]->get_Length(); ++column)
                r->cardGrid->at(row)->at(column) = rows[row]->at(column);
        // Made to a fixed length, so hands without a peek object keep a null animator. The loop
        // follows the length of peekObjectsA; peekObjectsB may be shorter, because EntryOf gives
        // null for the missing ones.
        peekAnimsA = Array<Ref<MorvaEngine::Animator>>::New(kPeekHands);
        peekAnimsB = Array<Ref<MorvaEngine::Animator>>::New(kPeekHands);
        for (int32_t i = 0; peekObjectsA.Get() != nullptr && i < peekObjectsA->get_Length() && i < kPeekHands; ++i)
        {
            peekAnimsA->at(i) = AnimatorOf(peekObjectsA->at(i));
            peekAnimsB->at(i) = AnimatorOf(EntryOf(peekObjectsB, i));
        }
        // This pair lives in single fields outside the arrays, so code that loops over the arrays
        // must handle it separately, as HideRevealObjects does.
        peekAnimA5 = AnimatorOf(peekObjectA5);
        peekAnimB5 = AnimatorOf(peekObjectB5);
    }

    // Destroys the sign objects but keeps the array and its length. Each slot is set to null, so a
    // second call in the same round finds nothing left to destroy.
    void CardGame3View::ClearResultSigns()
    {
        for (int32_t i = 0; resultSigns.Get() != nullptr && i < resultSigns->get_Length(); ++i)
            if (MorvaEngine::Object::op_Implicit(resultSigns->at(i)))
            {
                MorvaEngine::Object::Destroy(resultSigns->at(i));
                resultSigns->at(i) = nullptr;
            }
    }

    // Does more than hide: the peek objects stay for the next round, while the result signs are
    // destroyed and have to be made anew.
    void CardGame3View::HideRevealObjects()
    {
        for (int32_t i = 0; peekObjectsA.Get() != nullptr && i < peekObjectsA->get_Length(); ++i)
        {
            ShowIfLive(peekObjectsA->at(i), false);
            ShowIfLive(EntryOf(peekObjectsB, i), false);
        }
        ShowIfLive(peekObjectA5, false);
        ShowIfLive(peekObjectB5, false);
        ClearResultSigns();
    }

    // The co_return makes this a coroutine that ends on its first step without waiting, for
    // callers that need an enumerator but no delay.
    Ref<System::Collections::IEnumerator> CardGame3View::WaitNone() { co_return; }

    // Sets the selection and its marks together; changing one alone would leave a mark lit that
    // doesn't match selectedTab.
    void CardGame3View::ResetTabs()
    {
        Ref<CardGame3Rules> rules = CardGame3Rules::get_Current();
        if (rules.Get() == nullptr)
            return;
        rules->selectedTab = 0;
        ShowAll(rules->tabMarks, false);
    }

    void CardGame3View::EmptyRulesHook()
    {
        if (Ref<CardGame3Rules> rules = CardGame3Rules::get_Current(); rules.Get() != nullptr)
            rules->EmptyHook();
    }

    // The unqualified kTableTexts is the view's count, the qualified one the array of captions.
    // Index 1 gives the second caption, while -1 or the count itself gives the empty string.
    Ref<System::String> CardGame3View::GetTableText(int32_t index)
    {
        return index >= 0 && index < kTableTexts ? game::Text(texts::kTableTexts[index]) : System::String::Empty();
    }

    // [SECTION] The round's steps the rules call
    void CardGame3View::ResetCountdown()
    {
        if (Ref<CardGame3Rules> rules = CardGame3Rules::get_Current(); rules.Get() != nullptr)
            rules->ResetCountdowns();
    }

    // The signs belong to the view and go even when no rules exist; the result objects are reached
    // through the rules' array.
    void CardGame3View::ResetHandResults()
    {
        ClearResultSigns();
        if (Ref<CardGame3Rules> rules = CardGame3Rules::get_Current(); rules.Get() != nullptr)
            ShowAll(rules->resultObjects, false);
    }

    void CardGame3View::ResetHandPanels()
    {
        if (Ref<CardGame3Rules> rules = CardGame3Rules::get_Current(); rules.Get() != nullptr)
            ShowAll(rules->handPanels, false);
    }

    // Uses the view's own references, not the rules' copies, so it also works when no rules exist.
    void CardGame3View::HideBettingPanels()
    {
        ShowIfLive(viewRefE, false);
        ShowIfLive(viewRefF, false);
        ShowIfLive(viewRefG, false);
    }

    void CardGame3View::ShowHandResult(int32_t hand, int32_t displayMode)
    {
        // A late joiner saw no reveal: its hands are finished here; the others are shown already.
        FinishHand(hand, displayMode == CardGame3Rules::kJoinedRunning);
    }

    // The banker-takes-all value isn't an area index, so it is tested before the lookup and picks
    // a mark of its own. An area outside the array finds no mark, and then no sound is played
    // either.
    void CardGame3View::ShowAreaWin(int32_t area)
    {
        ObjectRef mark = area == CardGame3Rules::kBankerTakesAll ? viewRefC : EntryOf(areaChipMarksB, area);
        if (!MorvaEngine::Object::op_Implicit(mark))
            return;
        mark->SetActive(true);
        PlayEffectSound();
    }

    void CardGame3View::SettlementCleanUp()
    {
        ShowIfLive(viewMarker, false);
        HideRevealObjects();
    }

    // Shows my result only; clearing the hands and marks is left to EndOfRound, a separate step in
    // spite of the similar name. Swapping the two would clear the hands before the result is
    // shown.
    void CardGame3View::RoundEnd()
    {
        if (Ref<CardGame3Rules> rules = CardGame3Rules::get_Current(); rules.Get() != nullptr)
            rules->ShowMyResult();
    }

    void CardGame3View::EndOfRound()
    {
        if (Ref<CardGame3Rules> rules = CardGame3Rules::get_Current(); rules.Get() != nullptr)
            rules->ClearHands();
        // Takes back whatever ShowAreaWin lit, in both of its cases, so no mark stays on into the
        // next round.
        ShowAll(areaChipMarksB, false);
        ShowIfLive(viewRefC, false);
    }

    // Shares markerObject with ShowBankerObject and differs only in the flag given to PlaceMarker,
    // so hiding through one also hides what the other showed. The marker is placed before it is
    // shown, so it doesn't appear at its old spot first.
    void CardGame3View::ShowDealerMarker(bool visible)
    {
        if (visible)
            PlaceMarker(false);
        ShowIfLive(markerObject, visible);
    }

    void CardGame3View::ShowBankerObject(bool visible)
    {
        if (visible)
            PlaceMarker(true);
        ShowIfLive(markerObject, visible);
    }

    // Only the first stage object decides: if it is live the staged animation starts, otherwise a
    // timed wait stands in for it.
    void CardGame3View::StartDiceAnimation()
    {
        if (MorvaEngine::Object::op_Implicit(diceStage1))
            PlayDiceStage(0);
        else
            StartCoroutine(RollWithoutStages());
    }

    // Waits about as long as a roll should take, then calls EndDiceStage2 directly, so a scene
    // without dice stages still gets past the roll.
    Ref<System::Collections::IEnumerator> CardGame3View::RollWithoutStages()
    {
        co_yield New<MorvaEngine::WaitForSeconds>(kDiceRollSeconds);
        EndDiceStage2();
    }

    // RevealActiveHand takes no argument and works on activeHand, so the counter has to be copied
    // first. The counter isn't advanced here.
    void CardGame3View::RevealNextHand()
    {
        activeHand = revealCounter;
        RevealActiveHand();
    }

    void CardGame3View::NoticeStep() { HidePlayerListPanel(); }

    void CardGame3View::ShowNoBetHint() { ShowIfLive(viewMarker, true); }

    // Refreshes the player records of both seat views, then sets the state of the one asked for;
    // without a seat group neither has an effect.
    void CardGame3View::RefreshSeatView(int32_t seatView, int32_t state)
    {
        ShowSeatPlayers();
        if (seatGroup.Get() != nullptr)
            seatGroup->SetStateAt(seatView, state);
    }

    namespace
    {
        // Lent to the UI's area pick objects and slot buttons, which name no game.
        struct CardGame3ViewHooks
        {
            // Runs during static initialization, before any view exists, so it only stores
            // callbacks. C++ fixes no order between the dynamic initializers of different files,
            // so the targets must be constant-initialized or a later one would overwrite these.
            CardGame3ViewHooks()
            {
                // The caller must pass a non-null target, as it is dereferenced before the
                // component is tested.
                PanelHost::pickTable.carriedBy = [](Ref<MorvaEngine::GameObject> target) {
                    return MorvaEngine::Object::op_Implicit(target->GetComponent<CardGame3View>());
                };
                PanelHost::pickTable.pick = [](int32_t number) { CardGame3View::OnPickAction(number); };
                // Looks up the view at each click and doesn't keep one, so the callback stays
                // valid when tables open and close; with no view a click does nothing.
                SlotNameButton::selectChip = [](int32_t slot) {
                    if (CardGame3View::instance.Get() != nullptr)
                        CardGame3View::instance->SelectChip(slot);
                };
            }
        } s_CardGame3ViewHooks;
    }
}

// Registers the view's fields and methods with the runtime under their C++ names. The timers name
// their methods by text, so renaming OnTimer or OnDealTick means changing this table and the
// matching name constant together.
QUORAX_REGISTER(game::CardGame3View, game::kGameImage)
{
    QUORAX_FIELD(handCards1);
    QUORAX_FIELD(handCards2);
    QUORAX_FIELD(handCards3);
    QUORAX_FIELD(handCards4);
    QUORAX_FIELD(handCards5);
    QUORAX_FIELD(viewRefA);
    QUORAX_FIELD(countdownViews);
    QUORAX_FIELD(resetObjectA);
    QUORAX_FIELD(areaMarkers);
    QUORAX_FIELD(areaTotalLabels);
    // Not handed to the rules: OnTimer goes through these itself on each table tick.
    QUORAX_FIELD(boundItems);
    QUORAX_FIELD(viewRefB);
    QUORAX_FIELD(areaChipMarksA);
    QUORAX_FIELD(resultObjects);
    QUORAX_FIELD(handPanels);
    // Used from two sides: the rules get it in BindRules, and the view lights it for
    // banker-takes-all.
    QUORAX_FIELD(viewRefC);
    QUORAX_FIELD(offerPanel);
    QUORAX_FIELD(viewRefD);
    QUORAX_FIELD(resultPanel);
    QUORAX_FIELD(resetObjectC);
    QUORAX_FIELD(resetObjectD);
    QUORAX_FIELD(betAreaObjects);
    QUORAX_FIELD(diceObjects);
    QUORAX_FIELD(chipPrefab);
    QUORAX_FIELD(chipParent);
    QUORAX_FIELD(chipButtonParent);
    QUORAX_FIELD(viewRefE);
    QUORAX_FIELD(viewRefF);
    QUORAX_FIELD(viewRefG);
    QUORAX_FIELD(autoBetAmountField);
    QUORAX_FIELD(viewRefH);
    QUORAX_FIELD(viewRefI);
    QUORAX_FIELD(viewRefJ);
    QUORAX_FIELD(trendCells);
    QUORAX_FIELD(chipButtons);
    QUORAX_FIELD(chipBar);
    QUORAX_FIELD(resultImages);
    QUORAX_FIELD(viewRefN);
    QUORAX_FIELD(viewRefO);
    QUORAX_FIELD(viewRefP);
    QUORAX_FIELD(viewRefQ);
    QUORAX_FIELD(resetObjectE);
    QUORAX_FIELD(cardAnchorsClosed1);
    QUORAX_FIELD(cardAnchorsClosed2);
    QUORAX_FIELD(cardAnchorsClosed3);
    QUORAX_FIELD(cardAnchorsClosed4);
    QUORAX_FIELD(cardAnchorsClosed5);
    QUORAX_FIELD(cardAnchorsOpen1);
    QUORAX_FIELD(cardAnchorsOpen2);
    QUORAX_FIELD(cardAnchorsOpen3);
    QUORAX_FIELD(cardAnchorsOpen4);
    QUORAX_FIELD(cardAnchorsOpen5);
    QUORAX_FIELD(dealFlyCard);
    QUORAX_FIELD(viewRefL);
    QUORAX_FIELD(viewRefR);
    QUORAX_FIELD(resetObjectList);
    QUORAX_FIELD(playerListPanel);
    QUORAX_FIELD(tabMarks);
    QUORAX_FIELD(timedObjectA);
    QUORAX_FIELD(betErrorBanners);
    QUORAX_FIELD(areaChipSlots);
    QUORAX_FIELD(viewRefT);
    QUORAX_FIELD(viewRefU);
    QUORAX_FIELD(timedObjectB);
    QUORAX_FIELD(noticeLabel);
    QUORAX_FIELD(slidePanel);
    QUORAX_FIELD(countdownPanelB);
    QUORAX_FIELD(countdownDigitsB);
    QUORAX_FIELD(areaChipSlots2);
    QUORAX_FIELD(areaChipMarksB);
    QUORAX_FIELD(viewRefW);
    QUORAX_FIELD(autoPlaySign);
    QUORAX_FIELD(autoPlayToggle);
    QUORAX_FIELD(autoBetToggle);
    QUORAX_FIELD(cardGridRow1);
    QUORAX_FIELD(cardGridRow2);
    QUORAX_FIELD(cardGridRow3);
    QUORAX_FIELD(cardGridRow4);
    QUORAX_FIELD(cardGridRow5);
    QUORAX_FIELD(diceStage1);
    QUORAX_FIELD(diceStage2);
    QUORAX_FIELD(diceStage3);
    // This and the next two are overwritten by BindRules from the stage objects, so a value stored
    // in the scene doesn't last.
    QUORAX_FIELD(diceStage1Anim);
    QUORAX_FIELD(diceStage2Anim);
    QUORAX_FIELD(diceStage3Anim);
    QUORAX_FIELD(peekObjectsA);
    QUORAX_FIELD(peekObjectsB);
    QUORAX_FIELD(peekObjectA5);
    QUORAX_FIELD(peekObjectB5);
    // Both arrays are made anew in BindRules, whatever the scene held.
    QUORAX_FIELD(peekAnimsA);
    QUORAX_FIELD(peekAnimsB);
    QUORAX_FIELD(peekAnimA5);
    QUORAX_FIELD(peekAnimB5);
    QUORAX_FIELD(resultSignPrefabs);
    QUORAX_FIELD(resultSignAnchors);
    QUORAX_FIELD(resultSigns);
    QUORAX_FIELD(resultSignAnims);
    QUORAX_FIELD(faceCards1);
    QUORAX_FIELD(faceCards2);
    QUORAX_FIELD(faceCards3);
    QUORAX_FIELD(faceCards4);
    QUORAX_FIELD(faceCards5);
    QUORAX_FIELD(peekCards1);
    QUORAX_FIELD(peekCards2);
    QUORAX_FIELD(peekCards3);
    QUORAX_FIELD(peekCards4);
    QUORAX_FIELD(peekCards5);
    QUORAX_FIELD(activeHand);
    QUORAX_FIELD(handValues);
    QUORAX_FIELD(diceParamHash);
    QUORAX_FIELD(signParamHash);
    QUORAX_FIELD(lastBoundText);
    QUORAX_FIELD(markerSpotA);
    QUORAX_FIELD(markerSpotB);
    // One object for two roles, dealer marker and banker marker, so it can stand at only one of
    // its places at a time.
    QUORAX_FIELD(markerObject);
    QUORAX_FIELD(dropPanel);
    QUORAX_FIELD(playerList);
    QUORAX_FIELD(nameList);
    QUORAX_FIELD(chatList);
    QUORAX_FIELD(chatScroll);
    QUORAX_FIELD(switchPanel);
    QUORAX_FIELD(autoPlayMarks);
    QUORAX_FIELD(seatRequestPanel);
    QUORAX_FIELD(tabButtons);
    QUORAX_FIELD(clearableLabels);
    QUORAX_FIELD(optionPanel);
    QUORAX_FIELD(optionItem);
    QUORAX_FIELD(infoPanel);
    QUORAX_FIELD(slideInTo);
    QUORAX_FIELD(slideSettleTo);
    QUORAX_FIELD(slideOutTo);
    QUORAX_FIELD(autoPlayShowTo);
    QUORAX_FIELD(autoPlaySettleTo);
    QUORAX_FIELD(autoPlayHideTo);
    QUORAX_FIELD(menuShowTo);
    QUORAX_FIELD(popScaleTarget);
    QUORAX_FIELD(bankerPlayer);
    // Switched on by ShowNoBetHint and off by SettlementCleanUp; if the clean-up were skipped, the
    // hint would stay on screen.
    QUORAX_FIELD(viewMarker);
    QUORAX_FIELD(cardMaterial);
    QUORAX_FIELD(layoutRef1);
    QUORAX_FIELD(layoutRef2);
    QUORAX_FIELD(layoutRef3);
    QUORAX_FIELD(layoutRef4);
    QUORAX_FIELD(layoutRef5);
    QUORAX_FIELD(revealCounter);
    // Indexed by seat together with seatIconFrames, which may be shorter: a seat beyond it keeps
    // its texture.
    QUORAX_FIELD(seatIcons);
    QUORAX_FIELD(seatIconFrames);
    QUORAX_FIELD(speakingTicks);
    QUORAX_FIELD(animatorHolder);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Start);
    QUORAX_METHOD(OnStart);
    QUORAX_METHOD(OnTableMessage);
    QUORAX_METHOD(OnCodedText);
    QUORAX_METHOD(OnDestroy);
    QUORAX_METHOD(LoadSeatViews);
    QUORAX_METHOD(InitLists);
    QUORAX_METHOD(BindRules);
    QUORAX_METHOD(ShowSeatPlayers);
    QUORAX_METHOD(RefreshSeats);
    QUORAX_METHOD(SetSpeaking);
    QUORAX_METHOD(ResetLabels);
    QUORAX_METHOD(StopTimers);
    // Registered for the repeating timer, which finds it by name; StopTimers and OnDestroy both
    // cancel it.
    QUORAX_METHOD(OnTimer);
    QUORAX_METHOD(OnDealTick);
    QUORAX_METHOD(ClearResultSigns);
    QUORAX_METHOD(HideRevealObjects);
    QUORAX_METHOD(WaitNone);
    QUORAX_METHOD(ResetTabs);
    QUORAX_METHOD(EmptyRulesHook);
    QUORAX_METHOD(GetTableText);
    QUORAX_METHOD(ResetCountdown);
    QUORAX_METHOD(ResetHandResults);
    QUORAX_METHOD(ResetHandPanels);
    QUORAX_METHOD(HideBettingPanels);
    QUORAX_METHOD(ShowHandResult);
    QUORAX_METHOD(ShowAreaWin);
    QUORAX_METHOD(SettlementCleanUp);
    QUORAX_METHOD(RoundEnd);
    QUORAX_METHOD(EndOfRound);
    QUORAX_METHOD(ShowDealerMarker);
    QUORAX_METHOD(ShowBankerObject);
    QUORAX_METHOD(OnHubClick);
    QUORAX_METHOD(StartDiceAnimation);
    QUORAX_METHOD(RollWithoutStages);
    QUORAX_METHOD(AfterFourthPass);
    QUORAX_METHOD(RevealNextHand);
    QUORAX_METHOD(NoticeStep);
    QUORAX_METHOD(ShowNoBetHint);
    QUORAX_METHOD(RefreshSeatView);
    QUORAX_METHOD(OnClick);
    QUORAX_METHOD(BindItemText);
    QUORAX_METHOD(OnPickAction);
    QUORAX_METHOD(RevealActiveHand);
    QUORAX_METHOD(RevealHand);
    QUORAX_METHOD(ShowHandFaces);
    QUORAX_METHOD(ShowFifthCard);
    QUORAX_METHOD(ResetHandCards);
    QUORAX_METHOD(ShowResultSign);
    QUORAX_METHOD(SetSignAnimation);
    QUORAX_METHOD(FinishHand);
    QUORAX_METHOD(PollRevealA);
    QUORAX_METHOD(PollRevealB);
    QUORAX_METHOD(PollRevealEndA);
    QUORAX_METHOD(PollRevealEndB);
    QUORAX_METHOD(PollDiceStage1);
    QUORAX_METHOD(PollDiceStage2);
    QUORAX_METHOD(PollDiceStage3);
    QUORAX_METHOD(PlayDiceStage);
    QUORAX_METHOD(EndDiceStage2);
    QUORAX_METHOD(PlayDiceIntro);
    QUORAX_METHOD(SignHook);
    QUORAX_METHOD(ZoomOut);
    QUORAX_METHOD(ZoomBack);
    QUORAX_METHOD(PopIn);
    QUORAX_METHOD(PopSettle);
    QUORAX_METHOD(PopOut);
    QUORAX_METHOD(SlideIn);
    QUORAX_METHOD(SlideSettle);
    QUORAX_METHOD(SlideOut);
    QUORAX_METHOD(DropIn);
    QUORAX_METHOD(DropSettle);
    QUORAX_METHOD(DropPanelIn);
    QUORAX_METHOD(AutoPlayIn);
    QUORAX_METHOD(AutoPlaySettle);
    QUORAX_METHOD(AutoPlayOut);
    QUORAX_METHOD(QuickPlace);
    QUORAX_METHOD(HideObject);
    QUORAX_METHOD(HideObjectB);
    QUORAX_METHOD(HideObjectC);
    QUORAX_METHOD(ShowObject);
    QUORAX_METHOD(HideGameObject);
    QUORAX_METHOD(ZoomBackDone);
    QUORAX_METHOD(AutoPlayOutDone);
    QUORAX_METHOD(ShowPlayerListPanel);
    QUORAX_METHOD(HidePlayerListPanel);
    QUORAX_METHOD(FillPlayerList);
    QUORAX_METHOD(OpenPanel);
    QUORAX_METHOD(ClosePanel);
    QUORAX_METHOD(PlaceMarker);
    QUORAX_METHOD(AddChatEntry);
    QUORAX_METHOD(AddChatLine);
    QUORAX_METHOD(AddCodedLine);
    QUORAX_METHOD(Announce);
    QUORAX_METHOD(HighlightTab);
    QUORAX_METHOD(SelectChip);
    QUORAX_METHOD(BetOnArea);
    QUORAX_METHOD(PlayEffectSound);
    QUORAX_METHOD(LoadAssetObject);
    QUORAX_METHOD(LogSidePanel);
    QUORAX_METHOD(LogDropPanel);
    QUORAX_METHOD(DealHook);
}
