/*
 * Builds the table scene's cards, hands the scene's references to the rules object and carries out
 * what the rules and the player's clicks ask of the display. SetUp comes first: it decides whether
 * there is a table at all, makes the rules object, fills the card rows and starts two repeating
 * timers that drive the rules. BindRules relies on those rows and shares buttons, panels and card
 * grids with the rules, which then show and hide them directly. InitPanels starts the rules and
 * registers the view for messages and clicks, and TearDown takes back the callbacks, the timers
 * and the registration. The block at the end registers the class with its fields and methods by
 * name.
 */
#include "Game/Games/CardGame2/CardGame2View.h"

#include "Game/Common/AssetLoader.h"
#include "Game/Common/CardMesh.h"
#include "Game/Session/GameBase.h"
#include "Game/Common/GameUtil.h"
#include "Game/Common/HandCard.h"
#include "Game/Session/ItemList.h"
#include "Game/Common/ItemPanelBase.h"
#include "Game/Common/ListView.h"
#include "Game/Common/SettingsMenu.h"
#include "Game/Common/TableHelpers.h"
#include "Game/Common/UiItem.h"
#include "Game/Session/ResumeState.h"
#include "Game/Games/CardGame2/CardGame2Rules.h"
#include "Game/Games/CardGame2/CardGame2Texts.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Room/RoomRules.h"
#include "Game/Session/Room/RoomSession.h"
#include "Game/Session/Room/SessionController.h"
#include "Game/Session/SeatViewGroup.h"
#include "Managed/Api/Animation/Animator.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Core/Object.h"
#include "Managed/Api/Core/YieldInstruction.h"
#include "Managed/Api/Logging/Debug.h"
#include "Managed/Api/Rendering/Camera.h"
#include "Managed/Api/Rendering/Renderer.h"
#include "Managed/Api/Text/TextGenerator.h"
#include "Managed/UI/Widgets/Button.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/Iterator.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Platform/ClassLibrary/String.h"

namespace game::cardgame2
{
    using MorvaEngine::Debug;
    using MorvaEngine::Vector3;
    using System::String;

    namespace card_game2_view
    {
        CardGame2View::StringRef ViewText(const char* utf8) { return CardGame2View::StringRef(QuoraxStringNew(utf8)); }
        bool Alive(const Ref<MorvaEngine::Object>& object) { return MorvaEngine::Object::op_Implicit(object); }
        // A missing array counts as empty, so unset scene rows need no test of their own in the
        // loops.
        int32_t LengthOf(const Ref<System::Array>& array) { return array.Get() != nullptr ? array->get_Length() : 0; }

        // Does nothing for an object that is unset or destroyed, so callers can pass optional
        // scene references as they are.
        void SetShown(const Ref<MorvaEngine::GameObject>& object, bool shown)
        {
            if (Alive(object))
                object->SetActive(shown);
        }

        void SetShown(const Ref<MorvaEngine::Component>& component, bool shown)
        {
            if (Alive(component))
                component->get_gameObject()->SetActive(shown);
        }

        // The 1-based view position an item carries in its value text; 0 when it has none.
        int32_t ItemPosition(const Ref<UiItem>& item)
        {
            // The text "3" gives position 3. Callers compare the result with 1 before they use it
            // as an index.
            return CardGame2Rules::ParseNumberAt(item->stateText, 0);
        }

        Ref<PlayerInfo> MyPlayer() { return RequestApi::get_Instance()->get_MyPlayer(); }

        bool IsSeated()
        {
            // Without a session controller the player counts as not seated.
            Ref<SessionController> controller = SessionController::Instance;
            return controller.Get() != nullptr && controller->get_IsSeated();
        }

        // Every card object's HandCard, entry for entry.
        CardGame2Rules::HandCards HandCardsOf(const CardGame2View::ObjectArray& objects)
        {
            // A missing row gives an empty array. In a row that exists, each entry must already
            // hold an object, as CreateAllCards leaves it. The index is kept, so card i of the
            // rules is object i of the view.
            const int32_t n = LengthOf(objects);
            CardGame2Rules::HandCards cards = Array<Ref<HandCard>>::New(n);
            for (int32_t i = 0; i < n; ++i)
                cards->at(i) = objects->at(i)->GetComponent<HandCard>();
            return cards;
        }

        // The parameters are passed by value on purpose: the coroutine frame keeps its own copies,
        // while references could dangle once the caller has returned and the wait is still
        // running.
        Ref<System::Collections::IEnumerator> DelayedActionRoutine(Ref<CardGame2View> view, int32_t code, int32_t index, float delay)
        {
            co_yield New<MorvaEngine::WaitForSeconds>(delay);
            view->PerformDelayedAction(code, index);
        }
    }

    using namespace card_game2_view;

    // The partner's raise height and the second spread are the negatives of their counterparts, so
    // the two pairs mirror each other. The texts start out empty and not null.
    CardGame2View::CardGame2View()
        : noTable(false), animFirstMarkDone(false), animCardsShown(false),
          playAnimHash(MorvaEngine::Animator::StringToHash(Ref<System::String>(QuoraxStringNew(kPlayAnimParameter)))),
          raiseHeightMine(kRaiseHeight), raiseHeightPartner(-kRaiseHeight), pickSpread(kPickSpread), pickSpread2(-kPickSpread),
          cardSpacing(kCardSpacing), pickedRankMine(0), pickedRankPartner(0), pendingPage(false), pendingPageIndex(0),
          skipPlayAnimation(false), showSeat(0), showCardsText(String::Empty()), boundText(String::Empty()), boundPos(0)
    {
        cardDepth = kFirstCardDepth;
    }

    // [SECTION] Life cycle
    void CardGame2View::SetUp()
    {
        // Comes before everything else because the test for missing seat views further down looks
        // at what this call loaded.
        LoadSeatGroup(SeatCount());
        Ref<MorvaEngine::GameObject> prefab = As<MorvaEngine::GameObject>(AssetLoader::Load(ViewText(texts::kTablePrefab), nullptr, kAssetKindPrefab, false));
        // Without the prefab or its parent the set-up ends here, before the room callback, the
        // rules object, the cards and the timers.
        if (!Alive(prefab) || !Alive(prefabParent))
        {
            Debug::LogError(ViewText(texts::kNoTablePrefab));
            return;
        }
        Ref<MorvaEngine::GameObject> table = MorvaEngine::Object::Instantiate(prefab);
        // The parent is set before the local position, so the zero position is measured from the
        // new parent.
        table->get_transform()->SetParent(prefabParent->get_transform());
        table->get_transform()->set_localPosition(Vector3(0.0f, 0.0f, 0.0f));
        prefabComponent = table->GetComponent<ItemList>();
        // A missing seat group is logged but does not end the set-up; InitPanels and RefreshSeats
        // test for it themselves.
        if (seatGroup.Get() == nullptr)
            Debug::LogError(ViewText(texts::kNoSeatViews));
        // The room's state with its callback starts the room timer.
        if (Ref<SessionController> session = SessionController::Instance; Alive(session))
        {
            // The handler is kept in a field so that TearDown can remove the very same one.
            roomTimerHandler = System::Action<>::Bind<&CardGame2View::CheckRoomTimer>(Ref<CardGame2View>(this));
            session->add_Code5025Callback(roomTimerHandler);
        }
        // A missing player record means no table. With a record, a TableValue of 1 or more is
        // enough by itself, and a TableValue of 0 still counts as a table if the state is ready or
        // playing.
        Ref<PlayerInfo> me = MyPlayer();
        // A room's seat carries its room in TableValue; a table seated from the hall's level
        // rows carries none, but the record's state says the player sits (ready or playing).
        noTable = me.Get() == nullptr || (me->TableValue < 1 && me->State != kReadyStateCode && me->State != kPlayingStateCode);
        // A rules object that is already current is kept and not replaced, so its state survives a
        // new set-up of the view.
        if (!noTable && CardGame2Rules::get_Current().Get() == nullptr)
            CardGame2Rules::SetCurrent(New<CardGame2Rules>());
        // The order matters: CreateAllCards takes the number of cards from the length of each row,
        // so the rows have to be allocated first.
        AllocateCardRows();
        CreateAllCards();
        // The timers start even without a table; the two tick methods test noTable themselves and
        // do nothing then.
        InvokeRepeating(ViewText(kTickMethod), kFirstTick, kTickRate);
        InvokeRepeating(ViewText(kStepMethod), kFirstStep, kStepRate);
        Debug::LogError(ViewText(texts::kSetUpDone));
    }

    void CardGame2View::AllocateCardRows()
    {
        // The loop runs over the addresses of the fields, so each new array lands in the field
        // itself and not in a copy.
        for (ObjectArray* row : { &myHandObjects, &partnerHandObjects, &prevSeatHandObjects, &nextSeatHandObjects })
            *row = Array<ObjectRef>::New(kHandRowLength);
        for (ObjectArray* row : { &bonusCardObjects1, &bonusCardObjects2, &bonusCardObjects3, &bonusCardObjects4 })
            *row = Array<ObjectRef>::New(kBonusRowLength);
    }

    void CardGame2View::CreateAllCards()
    {
        // Row and parent are held as pointers to the view's fields, so the objects created through
        // this table end up in those fields.
        struct RowSpec
        {
            ObjectArray* row;
            TransformRef* parent;
            int32_t spacing;
        };
        const RowSpec rows[] = {
            { &myHandObjects, &myHandParent, kMySpacing },           { &partnerHandObjects, &partnerHandParent, kMySpacing },
            { &prevSeatHandObjects, &prevSeatHandParent, kSideSpacing }, { &nextSeatHandObjects, &nextSeatHandParent, kSideSpacing },
            { &bonusCardObjects1, &bonusCardParent1, kSideSpacing },   { &bonusCardObjects2, &bonusCardParent2, kSideSpacing },
            { &bonusCardObjects3, &bonusCardParent3, kSideSpacing },   { &bonusCardObjects4, &bonusCardParent4, kSideSpacing },
        };
        // The card's index within its row is passed on with the row's spacing: hands of my team
        // use kMySpacing, the side hands and the bonus rows kSideSpacing.
        for (const RowSpec& spec : rows)
            for (int32_t i = 0; i < (*spec.row)->get_Length(); ++i)
                CreateCardObject(0, i, spec.spacing, *spec.parent, (*spec.row)->at(i), 0.0f);
    }

    // CreateCard fills the row's entry through the reference and returns the card's place. That
    // place is stored as the card's home position, and the card then stays hidden until it is
    // needed.
    void CardGame2View::CreateCardObject(int32_t offset, int32_t index, int32_t spacing, TransformRef parent, ObjectRef& entry, float height)
    {
        const Vector3 home = CreateCard(offset, index, spacing, parent, height, entry);
        entry->GetComponent<HandCard>()->homePosition = home;
        entry->SetActive(false);
    }

    // Needs a current rules object and filled card rows, so it has to run after SetUp. The rules
    // receive references to the same objects the view holds, which is why a button hidden in the
    // rules' tick disappears on the table.
    void CardGame2View::BindRules()
    {
        Ref<CardGame2Rules> rules = CardGame2Rules::get_Current();
        // Handed over as a plain object; the rules get it back with its type through
        // get_TypedView.
        rules->SetView(Ref<System::Object>(this));
        if (Alive(clothRenderer))
            MaterialColorUtil::ApplySavedColor(clothRenderer);
        // This is an assignment and not an added handler, so a handler set earlier is replaced and
        // just this view follows the colour.
        MaterialColorUtil::colorChanged = System::Action<MorvaEngine::Color>::Bind<&CardGame2View::OnColourChanged>(Ref<CardGame2View>(this));
        rules->myHandCards = HandCardsOf(myHandObjects);
        rules->partnerHandCards = HandCardsOf(partnerHandObjects);
        rules->prevSeatHandCards = HandCardsOf(prevSeatHandObjects);
        rules->nextSeatHandCards = HandCardsOf(nextSeatHandObjects);
        rules->bonusCardsPos1 = HandCardsOf(bonusCardObjects1);
        rules->bonusCardsPos2 = HandCardsOf(bonusCardObjects2);
        rules->bonusCardsPos3 = HandCardsOf(bonusCardObjects3);
        rules->bonusCardsPos4 = HandCardsOf(bonusCardObjects4);

        const MeshRow slotRows[kSeatCount] = { playSlots1, playSlots2, playSlots3, playSlots4 };
        // The first row sets the number of columns for all seats. The grid is stored flat, with
        // column j of row r at r * n + j: with 10 columns, row 2 and column 3 are entry 23.
        const int32_t n = LengthOf(playSlots1);
        rules->playedColumns = n;
        rules->playedCardGrid = Array<Ref<CardMesh>>::New(kSeatCount * n);
        playedHomePos = Array<Vector3>::New(kSeatCount * n);
        playedHomeEuler = Array<Vector3>::New(kSeatCount * n);
        for (int32_t r = 0; r < kSeatCount; ++r)
        {
            // A row longer than the first is cut to its length: the grid has n columns.
            const int32_t length = LengthOf(slotRows[r]) < n ? LengthOf(slotRows[r]) : n;
            for (int32_t j = 0; j < length; ++j)
                rules->playedCardGrid->at(r * n + j) = slotRows[r]->at(j);
        }

        // Records the local position and angles of the seat animators as they stand when the view
        // is bound. Animators beyond the seat count are ignored.
        seatAnimHomePos = Array<Vector3>::New(kSeatCount);
        seatAnimHomeEuler = Array<Vector3>::New(kSeatCount);
        for (int32_t i = 0; i < LengthOf(seatAnimators) && i < kSeatCount; ++i)
        {
            TransformRef t = seatAnimators->at(i)->get_transform();
            seatAnimHomePos->at(i) = t->get_localPosition();
            seatAnimHomeEuler->at(i) = t->get_localEulerAngles();
        }

        // Taken from playButtonRef. The view has a separate field named playButton, and the same
        // holds for the partner's play button below, so the two names must not be swapped.
        rules->playButton = playButtonRef;
        rules->blockingPanel = blockingPanel;
        rules->passButton = passButton;
        rules->hintLabel1 = hintLabel1;
        rules->hintLabel2 = hintLabel2;
        rules->optionButtonsA = optionButtonsA;
        rules->optionButtonsB = optionButtonsB;
        rules->teamButtonA = teamButtonA;
        rules->teamButtonB = teamButtonB;
        rules->teamButtonC = teamButtonC;
        rules->panelA = panelA;
        rules->panelB = panelB;
        rules->panelC = panelC;
        rules->panelD = panelD;
        rules->badgePanel = badgePanel;
        rules->openHandMarks = openHandMarks;
        rules->finishBadges = finishBadges;
        rules->extraSeatMarks = extraSeatMarks;
        rules->resultObject = resultObject;
        rules->seatTimers = seatTimers;
        rules->seatBadges = seatBadges;
        rules->cardsLeftLabels = cardsLeftLabels;
        rules->countdownLabel = countdownLabel;
        rules->partnerPlayButton = partnerPlayButtonRef;
        rules->partnerPassButton = partnerPassButton;
        rules->readyPanel = readyPanel;
        rules->seatedObjects = seatedObjects;
        rules->spareRef = spareRef;
        rules->dealCards = dealCards;

        // Runs after the grid is filled, because it reads the slots from there. Empty entries,
        // left by rows shorter than the first, are skipped.
        for (int32_t r = 0; r < kSeatCount; ++r)
            for (int32_t j = 0; j < n; ++j)
            {
                Ref<CardMesh> slot = rules->playedCardGrid->at(r * n + j);
                if (slot.Get() == nullptr)
                    continue;
                TransformRef t = slot->get_transform();
                playedHomeEuler->at(r * n + j) = t->get_localEulerAngles();
                // Each column's home lies one kSlotLift higher than the one before: column 0 keeps
                // its scene position, column 3 gets three lifts. The slot itself is not moved
                // here; just its home is stored.
                playedHomePos->at(r * n + j) = t->get_localPosition() + Vector3(0.0f, kSlotLift * (float)j, 0.0f);
            }
    }

    // The phrase list and InitView are done in any case. Everything after the noTable test needs
    // the rules object, which SetUp creates only for a table.
    void CardGame2View::InitPanels()
    {
        Debug::Log(ViewText(texts::kStartTrace));
        FillPhrases();
        InitView();
        if (noTable)
            return;
        // If the scene names no holder, the view's own transform takes its place.
        if (animTargetHolder.Get() == nullptr)
            animTargetHolder = get_transform();
        Ref<CardGame2Rules> rules = CardGame2Rules::get_Current();
        // Set before Bind and OnTableEnter, so both already find the table marked as changed.
        rules->tableDirty = true;
        rules->Bind();
        rules->OnTableEnter();
        const bool seated = IsSeated();
        if (seatGroup.Get() != nullptr)
            seatGroup->SetHideAvatars(!seated);
        Debug::Log(ViewText(texts::kSeatsTrace));
        Ref<PlayerInfo> me = MyPlayer();
        // For a player who is not seated the ready button is left as it is; RefreshSeats shows the
        // two state marks to such a player instead.
        if (seated)
            SetShown(readyButtonRef, me.Get() != nullptr && me->State == kReadyStateCode);
        if (Alive(seatValueLabel))
        {
            // The seat value matters just to a player who is not seated, so the label is hidden
            // for the others and its text is not set.
            seatValueLabel->get_gameObject()->SetActive(!seated);
            if (!seated)
                seatValueLabel->set_text(String::Concat(ViewText(texts::kSeatValuePrefix), System::ToString(GameBase::GetMySeatValue())));
        }
        if (Alive(sharedMenu))
            sharedMenu->SetLabelText(rules->get_MenuLabel());
        rules->StartTable();
        // Makes this view the one that requests refer to. It happens after StartTable, when the
        // rules are bound and running.
        RequestApi::get_Instance()->tableView = Ref<TableViewBase>(this);
        if (Ref<GameEventHub> hub = GameEventHub::GetOrInstall())
            hub->add_ItemClicked(GameEventHub::ClickHandler::Bind<&CardGame2View::OnHubClick>(Ref<CardGame2View>(this)));
    }

    void CardGame2View::FillPhrases()
    {
        SetShown(phrasePanel, true);  // the list lays out only while its panel is active
        if (Alive(phraseList))
        {
            Ref<Array<StringRef>> names = GameUtil::get_Names();
            const int32_t n = LengthOf(names);
            // The list takes plain objects, so the names are copied into an object array of the
            // same length and order.
            Ref<Array<Ref<System::Object>>> phrases = Array<Ref<System::Object>>::New(n);
            for (int32_t i = 0; i < n; ++i)
                phrases->at(i) = names->at(i);
            ListViewUtil::Fill(phraseList, phrases, nullptr, kPhraseRebuild);
        }
        // Hidden again even if there was no list to fill, so the panel never stays open after the
        // start.
        SetShown(phrasePanel, false);
    }

    void CardGame2View::OnTableMessage(StringRef text)
    {
        // Without a table there may be no rules object, and the message is dropped.
        if (noTable)
            return;
        if (Ref<CardGame2Rules> rules = CardGame2Rules::get_Current(); rules.Get() != nullptr)
            rules->HandleRecord(text);
    }

    void CardGame2View::RefreshSeats()
    {
        if (seatGroup.Get() == nullptr)
            return;
        Ref<PlayerInfo> me = MyPlayer();
        // My own record is needed for the state marks and for my place, so without it nothing is
        // refreshed.
        if (me.Get() == nullptr)
        {
            Debug::Log(ViewText(texts::kNoMyPlayer));
            return;
        }
        if (IsSeated())
            SetShown(readyButtonRef, me->State == kReadyStateCode);
        else
        {
            // The missing mark is just reported; SetShown below copes with an unset reference.
            if (!Alive(stateTwoMark))
                Debug::LogError(ViewText(texts::kNoStateMark));
            SetShown(stateTwoMark, me->State == kReadyStateCode);
            SetShown(stateOneMark, me->State == kMarkStateCode);
        }
        // Seat indexes are 0-based here, and each call also gets my own place, so the group can
        // relate the seat to mine.
        for (int32_t s = 0; s < seatGroup->get_Count(); ++s)
            seatGroup->ShowPlayer(me->Place, s);
    }

    // Takes back what SetUp and InitPanels registered. Each part tests for its own object, so it
    // also works after a set-up that ended early.
    void CardGame2View::TearDown()
    {
        // Uses the hub that is current and does not install one, as GetOrInstall in InitPanels may
        // do. A hub of another type gives null and is left alone.
        if (Ref<GameEventHub> hub = As<GameEventHub>(UiEventHub::Current))
            hub->remove_ItemClicked(GameEventHub::ClickHandler::Bind<&CardGame2View::OnHubClick>(Ref<CardGame2View>(this)));
        if (Ref<SessionController> session = SessionController::Instance; Alive(session) && roomTimerHandler.Get() != nullptr)
            session->remove_Code5025Callback(roomTimerHandler);
        roomTimerHandler = nullptr;
        CancelInvoke(ViewText(kTickMethod));
        CancelInvoke(ViewText(kStepMethod));
        // Cleared just if it still points to this view; if another view has registered in the
        // meantime, its entry stays.
        if (Ref<RequestApi> api = RequestApi::get_Instance(); api->tableView.Get() == static_cast<TableViewBase*>(this))
            api->tableView = nullptr;
        if (Ref<CardGame2Rules> rules = CardGame2Rules::get_Current(); rules.Get() != nullptr)
            rules->Release();
    }

    // [SECTION] What the rules ask of the view
    void CardGame2View::SetDeckCardsVisible(bool visible)
    {
        // Showing the cards leaves the count badge alone, while hiding them hides the badge too.
        // Code that shows the cards without the badge has to hide it separately, as the rules'
        // tick does.
        for (int32_t i = 0; i < LengthOf(deckCards); ++i)
            if (Alive(deckCards->at(i)))
                deckCards->at(i)->get_gameObject()->SetActive(visible);
        if (!visible)
            SetShown(deckCountBadge, false);
    }

    void CardGame2View::ShowDeckCountBadge(int32_t n)
    {
        // A count of 7 shows "x7"; 0 and negative counts hide the badge, so "x0" does not appear.
        if (n <= 0)
        {
            SetShown(deckCountBadge, false);
            return;
        }
        SetShown(deckCountBadge, true);
        Ref<UiItem> item = deckCountBadge->GetComponentInChildren<UiItem>(true);
        if (item.Get() != nullptr)
            GameUtil::SetItemVisual(item, String::Empty(), String::Concat(ViewText(texts::kDeckBadgePrefix), System::ToString(n)), false, StringRef());
    }

    // [SECTION] Timers, panels, the round reset and leaving
    void CardGame2View::TickSecond()
    {
        if (noTable)
            return;
        // The rules object is looked up on each tick and not kept, so a tick that comes when none
        // is current does nothing.
        if (Ref<CardGame2Rules> rules = CardGame2Rules::get_Current(); rules.Get() != nullptr)
            rules->Tick();
    }

    void CardGame2View::TickStep()
    {
        if (noTable)
            return;
        if (Ref<CardGame2Rules> rules = CardGame2Rules::get_Current(); rules.Get() != nullptr)
            rules->RevealBottomStep();
    }

    void CardGame2View::CheckRoomTimer()
    {
        // Without a current entry the game id passed on is 0.
        Ref<GameEntry> entry = RequestApi::get_Instance()->currentEntry;
        SessionController::TryStartRoomTimer(Ref<MorvaEngine::ManagedBehaviour>(this), entry.Get() != nullptr ? entry->GameId : 0);
    }

    // The item gives a view position, but the bonus texts are ordered by seat and the panels by
    // position. The position is therefore turned into a seat for the text and used unchanged for
    // the panel.
    void CardGame2View::ShowBonusPanel(Ref<UiItem> item)
    {
        if (!Alive(item))
            return;
        const int32_t p = ItemPosition(item);
        Ref<CardGame2Rules> rules = CardGame2Rules::get_Current();
        const int32_t s = rules->SeatAtViewPosition(p);
        if (s < 1 || p < 1 || p > LengthOf(bonusPanels))
            return;
        StringRef text = rules->bonusTexts->at(s - 1);
        // A seat without a bonus text opens no panel, and a panel that is already open stays as it
        // is.
        if (String::IsNullOrEmpty(text))
            return;
        ObjectRef panel = bonusPanels->at(p - 1);
        panel->SetActive(true);
        if (Ref<MorvaEngine::UI::Text> label = panel->GetComponentInChildren<MorvaEngine::UI::Text>(true); label.Get() != nullptr)
            label->set_text(text);
        GameUtil::HideAllPanels();
    }

    // Needs just the position and not the seat, so a panel can be closed without asking the rules.
    void CardGame2View::HideBonusPanel(Ref<UiItem> item)
    {
        if (!Alive(item))
            return;
        const int32_t p = ItemPosition(item);
        if (p >= 1 && p <= LengthOf(bonusPanels))
            SetShown(bonusPanels->at(p - 1), false);
    }

    void CardGame2View::ResetRound()
    {
        Ref<CardGame2Rules> rules = CardGame2Rules::get_Current();
        rules->state.phase = 0;
        // The whole record is replaced and then initialised. The two steps belong together,
        // because the rules' tick indexes the arrays in the record directly.
        rules->state = CardGame2StateRecord{};
        CardGame2StateRecord::Init(rules->state);
        // These buttons and panels reflect the state that was just cleared, so they are hidden
        // along with it.
        for (const ComponentRef& c : { teamButtonA, teamButtonB, teamButtonC, panelA, panelB, panelC, panelD })
            SetShown(c, false);
        get_SeatGrid()->at(3)->at(3) = 0;
    }

    // Goes through the cases in order, and the first match decides: playback, no current table, a
    // player who is not seated, a room that has not begun, a room with all rounds done, and last a
    // room still running.
    void CardGame2View::CheckLeave()
    {
        Ref<RequestApi> api = RequestApi::get_Instance();
        if (ResumeState::get_Instance()->isPlayback)
        {
            api->ChangeScene(1, -1);
            return;
        }
        Ref<CardGame2Rules> rules = CardGame2Rules::get_Current();
        if (api->get_CurrentTable().Get() == nullptr)
        {
            rules->RequestLeave();
            return;
        }
        if (!IsSeated())
        {
            // A player who is not seated can leave right away in phase 0; in any other phase there
            // is just a notice that the game is running.
            if (rules->state.phase != 0)
                GameUtil::ShowMessageBox(ViewText(texts::kBoxRunning), ViewText(texts::kBoxTitle), ViewText(texts::kInProgressText), kBoxMode, -1, nullptr);
            else
                rules->RequestLeave();
            return;
        }
        Ref<RoomInfo> room = RoomSession::get_Instance()->CurrentRoom;
        const bool expired = SessionController::IsRoomExpired();
        // A room counts as not begun when no round is finished, it has not expired and RoomValueA
        // is 0. The player is then asked to confirm before leaving.
        if (room->FinishedRounds == 0 && !expired && room->RoomValueA == 0)
        {
            // The question about closing the room goes to the owner, and just while RoomValueB is
            // 0; everyone else is asked about leaving.
            const bool host = room->RoomValueB == 0 && room->OwnerId == api->get_UserId();
            GameUtil::ShowMessageBox(ViewText(texts::kBoxLeave), ViewText(texts::kBoxTitle), ViewText(host ? texts::kHostLeaveText : texts::kGuestLeaveText),
                                     kBoxMode, -1, Array<Ref<MorvaEngine::Object>>::New(0));
            return;
        }
        // With 8 of 8 rounds finished the click has no effect here and no box opens; with 3 of 8
        // the notice below appears.
        if (room->Rules.Get() != nullptr && room->FinishedRounds == room->Rules->TotalRounds)
            return;
        GameUtil::ShowMessageBox(ViewText(texts::kBoxRunning), ViewText(texts::kBoxTitle), ViewText(texts::kRoomRunningText), kBoxMode, -1, nullptr);
    }

    // SlideIn and SnapTo share the x value 11 and the z value 0 and differ in height, -49.7 here
    // against -5.8 there, and in the helper that moves the object.
    void CardGame2View::SlideIn(ObjectRef object) { MoveToShow(object, 11.0f, -49.7f, 0.0f); }

    void CardGame2View::SnapTo(ObjectRef object) { QuickMove(object, 11.0f, -5.8f, 0.0f); }

    void CardGame2View::HideColourPanel() { SetShown(colourPanel, false); }

    // Just builds the routine and returns it. The routine holds a reference to this view, and the
    // action itself runs after the delay.
    Ref<System::Collections::IEnumerator> CardGame2View::MakeDelayedAction(int32_t code, int32_t index, float delay)
    {
        return DelayedActionRoutine(Ref<CardGame2View>(this), code, index, delay);
    }
}

// Rows that are filled at run time, such as the hand and bonus card objects, are not listed here,
// since SetUp creates them anew.
QUORAX_REGISTER(game::cardgame2::CardGame2View, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    // The scene references: stored with the table scene.
    QUORAX_FIELD(tableCamera);
    QUORAX_FIELD(colourPanel);
    QUORAX_FIELD(clothRenderer);
    QUORAX_FIELD(animTargetHolder);
    QUORAX_FIELD(phrasePanel);
    QUORAX_FIELD(phraseList);
    QUORAX_FIELD(readyButtonRef);
    QUORAX_FIELD(stateOneMark);
    QUORAX_FIELD(stateTwoMark);
    QUORAX_FIELD(seatValueLabel);
    QUORAX_FIELD(playSlots1);
    QUORAX_FIELD(playSlots2);
    QUORAX_FIELD(playSlots3);
    QUORAX_FIELD(playSlots4);
    QUORAX_FIELD(deckCards);
    QUORAX_FIELD(myHandParent);
    QUORAX_FIELD(partnerHandParent);
    QUORAX_FIELD(prevSeatHandParent);
    QUORAX_FIELD(nextSeatHandParent);
    QUORAX_FIELD(bonusCardParent1);
    QUORAX_FIELD(bonusCardParent2);
    QUORAX_FIELD(bonusCardParent3);
    QUORAX_FIELD(bonusCardParent4);
    QUORAX_FIELD(playButton);
    QUORAX_FIELD(partnerPlayButton);
    QUORAX_FIELD(chatButton);
    QUORAX_FIELD(comboEffects1);
    QUORAX_FIELD(comboEffects2);
    QUORAX_FIELD(comboEffects34);
    QUORAX_FIELD(seatAnimators);
    QUORAX_FIELD(revealRow1);
    QUORAX_FIELD(revealRow2);
    QUORAX_FIELD(revealRow3);
    QUORAX_FIELD(revealRow4);
    QUORAX_FIELD(bonusPanels);
    QUORAX_FIELD(deckCountBadge);
    QUORAX_FIELD(deckRoot);
    QUORAX_FIELD(seatDealAnchors);
    QUORAX_FIELD(prefabParent);
    QUORAX_FIELD(cardsLeftBacks);
    QUORAX_FIELD(autoPlayOverlay);
    QUORAX_FIELD(callPanel1);
    QUORAX_FIELD(callPanel2);
    QUORAX_FIELD(resultObjectA);
    QUORAX_FIELD(resultObjectB);
    QUORAX_FIELD(bonusMarkers);
    QUORAX_FIELD(pointsMarkers);
    QUORAX_FIELD(counterMark);
    QUORAX_FIELD(bigWinObject);
    QUORAX_FIELD(seatResultAnimObjects);
    QUORAX_FIELD(bonusShowObjects);
    QUORAX_FIELD(takeBackObject);
    QUORAX_FIELD(seatResultLines);
    QUORAX_FIELD(chatInput);
    QUORAX_FIELD(chatPanel);
    QUORAX_FIELD(delayedHideObject);
    QUORAX_FIELD(phraseButton);
    QUORAX_FIELD(phraseCloseItem);
    QUORAX_FIELD(togglePanel);
    QUORAX_FIELD(togglePanelButton);
    QUORAX_FIELD(chatScrollRoot);
    QUORAX_FIELD(cardsLeftLabels);
    QUORAX_FIELD(extraSeatMarks);
    // Registered in addition to playButton above. This is the one BindRules passes to the rules.
    QUORAX_FIELD(playButtonRef);
    QUORAX_FIELD(blockingPanel);
    QUORAX_FIELD(passButton);
    QUORAX_FIELD(hintLabel1);
    QUORAX_FIELD(hintLabel2);
    QUORAX_FIELD(optionButtonsA);
    QUORAX_FIELD(optionButtonsB);
    QUORAX_FIELD(teamButtonA);
    QUORAX_FIELD(teamButtonB);
    QUORAX_FIELD(teamButtonC);
    QUORAX_FIELD(panelA);
    QUORAX_FIELD(panelB);
    QUORAX_FIELD(panelC);
    QUORAX_FIELD(panelD);
    QUORAX_FIELD(badgePanel);
    QUORAX_FIELD(openHandMarks);
    QUORAX_FIELD(finishBadges);
    QUORAX_FIELD(resultObject);
    QUORAX_FIELD(seatTimers);
    QUORAX_FIELD(seatBadges);
    QUORAX_FIELD(countdownLabel);
    QUORAX_FIELD(partnerPlayButtonRef);
    QUORAX_FIELD(partnerPassButton);
    QUORAX_FIELD(readyPanel);
    QUORAX_FIELD(dealCards);
    QUORAX_FIELD(seatedObjects);
    QUORAX_FIELD(teamButtonCObject);
    // From here on the fields are plain values that get their start in the constructor, not
    // references to scene objects.
    QUORAX_FIELD(noTable);
    QUORAX_FIELD(playAnimHash);
    QUORAX_FIELD(raiseHeightMine);
    QUORAX_FIELD(raiseHeightPartner);
    QUORAX_FIELD(pickSpread);
    QUORAX_FIELD(pickSpread2);
    QUORAX_FIELD(cardSpacing);
    QUORAX_FIELD(skipPlayAnimation);
    // The repeating timers are started and cancelled by method name as text, so renaming a tick
    // method means changing its entry here and its name constant together.
    QUORAX_METHOD(Awake);
    QUORAX_METHOD(OnEnable);
    QUORAX_METHOD(Start);
    QUORAX_METHOD(OnDestroy);
    QUORAX_METHOD(SetUp);
    QUORAX_METHOD(BindRules);
    QUORAX_METHOD(InitPanels);
    QUORAX_METHOD(Update);
    QUORAX_METHOD(TearDown);
    QUORAX_METHOD(TickSecond);
    QUORAX_METHOD(TickStep);
    QUORAX_METHOD(CheckRoomTimer);
    QUORAX_METHOD(FillPhrases);
    QUORAX_METHOD(OnColourChanged);
    QUORAX_METHOD(ShowBonusPanel);
    QUORAX_METHOD(HideBonusPanel);
    QUORAX_METHOD(ResetRound);
    QUORAX_METHOD(CheckLeave);
    QUORAX_METHOD(CheckLeave2);
    QUORAX_METHOD(SlideIn);
    QUORAX_METHOD(SnapTo);
    QUORAX_METHOD(HideColourPanel);
    QUORAX_METHOD(ShowPlayedCards);
    QUORAX_METHOD(PollSeatAnimation);
    QUORAX_METHOD(SetRevealRowVisible);
    QUORAX_METHOD(PlaceSeatAnimator);
    QUORAX_METHOD(LayOutShownCards);
    QUORAX_METHOD(PlaceDeckCards);
    QUORAX_METHOD(DealDeckCards);
    QUORAX_METHOD(MoveCardToA);
    QUORAX_METHOD(MoveCardToB);
    QUORAX_METHOD(OnCardMovedA);
    QUORAX_METHOD(OnCardMovedB);
    QUORAX_METHOD(OnClick);
    QUORAX_METHOD(OnHubClick);
    QUORAX_METHOD(BindItem);
}
