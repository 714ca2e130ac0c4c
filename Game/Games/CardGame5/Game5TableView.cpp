/*
 * Connects the scene's objects with Game5Rules and carries events between them. Awake cuts the
 * scene's flat card lists into rows, creates the hand cards and hands all references to the rules;
 * Start then marks the view ready, resets the round and registers it for table messages. From
 * there on a repeating tick drives the rules, Update refreshes the seats each frame, and the rules
 * call back to show texts, effects and results. OnDestroy takes back the registrations and
 * releases the rules. The registration blocks at the end list the fields and methods by name.
 */
#include "Game/Games/CardGame5/Game5TableView.h"

#include "Game/Common/AssetLoader.h"
#include "Game/Common/CardMesh.h"
#include "Game/Common/GameUtil.h"
#include "Game/Session/ItemList.h"
#include "Game/Common/ItemPanelBase.h"
#include "Game/Common/ListView.h"
#include "Game/Common/SettingsMenu.h"
#include "Game/Common/TableHelpers.h"
#include "Game/Common/TableItem.h"
#include "Game/Common/UiItem.h"
#include "Game/Games/CardGame5/Game5Rules.h"
#include "Game/Games/CardGame5/Game5Texts.h"
#include "Game/Games/CardGame5/HandCard.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Common/TextLabel.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/Room/SessionController.h"
#include "Game/Session/SeatViewGroup.h"
#include "Managed/Api/Animation/Animator.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Core/Object.h"
#include "Managed/Api/Logging/Debug.h"
#include "Managed/Api/Rendering/Camera.h"
#include "Managed/Api/Rendering/Renderer.h"
#include "Managed/Api/Text/TextGenerator.h"
#include "Managed/UI/Widgets/InputField.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/Collections/Dictionary.h"
#include "Platform/ClassLibrary/Delegate.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Platform/ClassLibrary/String.h"

namespace game::cardgame5
{
    using System::String;
    using StringRef = Ref<String>;
    using MorvaEngine::Vector3;

    namespace game5_table_view
    {
        StringRef ViewText(const char* text) { return StringRef(QuoraxStringNew(text)); }

        // Uses the engine's own conversion to bool, not a plain pointer test, and is meant for
        // engine objects; the rules and other plain objects are tested with Get().
        bool ViewLive(const Ref<MorvaEngine::Object>& object) { return MorvaEngine::Object::op_Implicit(object); }

        // A missing object is passed over, so callers need no test of their own for optional scene
        // references.
        void ViewSetActive(const Ref<MorvaEngine::GameObject>& object, bool on)
        {
            if (ViewLive(object))
                object->SetActive(on);
        }

        // Without a session the answer is false, so the table then behaves as one outside a room.
        bool ViewIsSeated()
        {
            Ref<SessionController> session = SessionController::Instance;
            return ViewLive(session) && session->get_IsSeated();
        }

        // Gives 0 when there is no player yet, the same default that RefreshSeats uses for its
        // state.
        int32_t ViewMyState()
        {
            Ref<PlayerInfo> me = RequestApi::get_Instance()->get_MyPlayer();
            return me.Get() != nullptr ? me->State : 0;
        }
    }

    using namespace game5_table_view;

    Game5TableView::Game5TableView()
    {
        // The parameter names are hashed once here, so that later animator calls can use the
        // numbers.
        playAnimHash = MorvaEngine::Animator::StringToHash(ViewText(texts::kPlayAnimParameter));
        seatMarkerHash = MorvaEngine::Animator::StringToHash(ViewText(texts::kSeatMarkerParameter));
        // Has to exist before BindRules, which fills it by index and leaves null where a seat has
        // no marker.
        seatMarkerAnimators = Array<Ref<MorvaEngine::Animator>>::New(N::kSeats);
        cardDepth = N::kInitialDepth;
        stageCode = N::kStageCode;
    }

    Ref<Game5Rules> Game5TableView::Rules() { return Game5Rules::get_Current(); }

    // [SECTION] Life cycle
    void Game5TableView::Awake()
    {
        LoadSeatGroup(SeatCount());
        LoadTableItems(1);
        stageCode = N::kStageCode;
        if (Ref<SessionController> session = SessionController::Instance; ViewLive(session))
        {
            // The delegate is kept in a member so that OnDestroy can remove the very one that was
            // added.
            m_SessionHandler = System::Action<>::Bind<&Game5TableView::OnSessionClosed>(Ref<Game5TableView>(this));
            session->add_Closed(m_SessionHandler);
        }
        // Rules that already exist are kept and bound to this view instead of being replaced.
        if (Game5Rules::get_Current().Get() == nullptr)
            Game5Rules::SetCurrent(New<Game5Rules>());
        CutSceneRows();
        StartTable();
        // The method is given by name; OnDestroy cancels the repetition with the same text.
        InvokeRepeating(ViewText(texts::kTickMethod), N::kFirstTick, N::kTickRate);
    }

    // n becomes part of the asset's name, so 1 loads prefix, "1", suffix. If the prefab cannot be
    // loaded, the error is logged and tableItems stays as it was, which is why its users test it
    // for null.
    void Game5TableView::LoadTableItems(int32_t n)
    {
        StringRef name = String::Concat(ViewText(texts::kTableItemPrefix), System::ToString(n), ViewText(texts::kTableItemSuffix));
        Ref<MorvaEngine::GameObject> prefab = As<MorvaEngine::GameObject>(AssetLoader::Load(name, name, 3, true));
        if (prefab.Get() == nullptr)
            return MorvaEngine::Debug::LogError(ViewText(texts::kNoTableItemLog));
        Ref<MorvaEngine::GameObject> item = Cast<MorvaEngine::GameObject>(MorvaEngine::Object::Instantiate(prefab));
        if (ViewLive(tableItemParent))
            item->get_transform()->SetParent(tableItemParent->get_transform(), true);
        // Set after the parent, since the position is local: SetParent with true keeps the place
        // in the world, and this line then moves the item to the parent's origin.
        item->get_transform()->set_localPosition(Vector3(0.0f, 0.0f, 0.0f));
        tableItems = item->GetComponent<ItemList>();
        if (tableItems.Get() == nullptr)
            MorvaEngine::Debug::LogError(ViewText(texts::kNoTableItemLog));
    }

    // The scene holds the cells of all seats in one list, seat after seat. If kSeats were 4, a
    // list of 40 cells would give 10 columns, and cell 23 would land in row 2, column 3.
    void Game5TableView::CutSceneRows()
    {
        auto cut = [](const MeshRow& cells, Ref<Array<MeshRow>>& rows) {
            // Rows that are already cut are kept. A missing list, or one that does not divide
            // evenly among the seats, leaves the rows null, and BindRules then works with 0
            // columns.
            if (rows.Get() != nullptr || cells.Get() == nullptr || cells->get_Length() % N::kSeats != 0)
                return;
            const int32_t columns = cells->get_Length() / N::kSeats;
            rows = Array<MeshRow>::New(N::kSeats);
            for (int32_t s = 0; s < N::kSeats; ++s)
            {
                rows->at(s) = Array<Ref<CardMesh>>::New(columns);
                for (int32_t i = 0; i < columns; ++i)
                    rows->at(s)->at(i) = cells->at(s * columns + i);
            }
        };
        cut(playedSlotCells, playedSlotRows);
        cut(seatCardCells, seatCardRows);
    }

    // The hub reports clicks from outside this table as well, so only items below this view's
    // transform are passed on to OnClick.
    void Game5TableView::OnHubClick(Ref<UiItem> item, StringRef text)
    {
        (void)text;
        if (ViewLive(item) && item->get_transform()->IsChildOf(get_transform()))
            OnClick(item, nullptr);
    }

    void Game5TableView::RefreshInfoItems()
    {
        for (int32_t r = 0; infoItemRoots.Get() != nullptr && r < infoItemRoots->get_Length(); ++r)
        {
            // Runs on each tick, so hidden roots are skipped, and the false below leaves out
            // inactive items under the visible ones.
            if (!ViewLive(infoItemRoots->at(r)) || !infoItemRoots->at(r)->get_activeInHierarchy())
                continue;
            Ref<Array<Ref<UiItem>>> items = infoItemRoots->at(r)->GetComponentsInChildren<UiItem>(false);
            for (int32_t i = 0; items.Get() != nullptr && i < items->get_Length(); ++i)
                OnInfoItemRefresh(items->at(i));
        }
    }

    // BindRules comes last because it collects the HandCard component of each hand card, which
    // must have been created by then.
    void Game5TableView::StartTable()
    {
        AllocHandCards();
        CreateHandCards();
        BindRules();
    }

    void Game5TableView::Start()
    {
        if (ViewLive(phrasePanel))
        {
            // The panel is active while its list is filled and is hidden again afterwards, so it
            // is closed when play begins.
            phrasePanel->SetActive(true);
            Ref<Array<Ref<System::Object>>> phrases = Array<Ref<System::Object>>::New(texts::kPhraseCount);
            for (int32_t i = 0; i < texts::kPhraseCount; ++i)
                phrases->at(i) = ViewText(texts::kPhrases[i]);
            if (ViewLive(phraseList))
                ListViewUtil::Fill(phraseList, phrases, nullptr, 1);
            phrasePanel->SetActive(false);
        }
        if (ViewLive(voiceButton))
            voiceButton->SetEnabled(true);
        // If the scene names no relay, the view's own transform takes its place.
        if (!ViewLive(animationRelay))
            animationRelay = get_gameObject()->GetComponent<MorvaEngine::Transform>();
        if (ViewLive(tipHost))
            ShowTipIfEnabled();
        Ref<Game5Rules> rules = Rules();
        // Must be set before the reset below: while it is false, Game5Rules::ResetSeatViews
        // returns without touching the scene.
        rules->ViewReady = true;
        rules->OnTableReady();
        // ShowRoundResult reads this flag to decide whether the banner has to follow my line, so a
        // value from an earlier table must not remain.
        rules->GameResultShown = false;
        rules->ResetRound();
        const bool seated = ViewIsSeated();
        if (seatGroup.Get() != nullptr)
            seatGroup->SetHideAvatars(!seated);
        if (seated && ViewLive(seatedStateObject))
            seatedStateObject->get_gameObject()->SetActive(ViewMyState() == N::kStateSeated);
        if (!seated && ViewLive(voiceButton))
            voiceButton->get_gameObject()->SetActive(false);
        // The table number belongs to play outside a room; when seated in one, the text is hidden
        // and left unchanged.
        if (ViewLive(tableNumberText))
        {
            tableNumberText->get_gameObject()->SetActive(!seated);
            if (!seated)
                tableNumberText->set_text(String::Concat(ViewText(texts::kTableNumberPrefix), System::ToString(GameBase::GetMySeatValue())));
        }
        if (ViewLive(settingsMenu))
            settingsMenu->SetLabelText(rules->GetModeText());
        // Bound and started: the router's table messages come here from now on.
        RequestApi::get_Instance()->tableView = Ref<TableViewBase>(this);
        // m_HubBound prevents a second subscription, with which each click would be handled twice,
        // and tells OnDestroy whether there is one to remove.
        if (Ref<GameEventHub> hub = GameEventHub::GetOrInstall(); hub.Get() != nullptr && !m_HubBound)
        {
            hub->add_ItemClicked(GameEventHub::ClickHandler::Bind<&Game5TableView::OnHubClick>(Ref<Game5TableView>(this)));
            m_HubBound = true;
        }
    }

    // A message that arrives while there are no rules is dropped.
    void Game5TableView::OnTableMessage(StringRef text)
    {
        if (Ref<Game5Rules> rules = Rules(); rules.Get() != nullptr)
            rules->OnTableMessage(text);
    }

    // The index is ignored: a change to one seat refreshes them all.
    void Game5TableView::RefreshSeat(int32_t) { RefreshSeats(); }

    // Hands the scene's references to the rules and records the rest positions of the played
    // cards. It expects the rows to be cut and the hand cards to be created.
    void Game5TableView::BindRules()
    {
        Ref<Game5Rules> rules = Rules();
        if (ViewLive(tableMaterialObject))
            MaterialColorUtil::ApplySavedColor(tableMaterialObject->GetComponent<MorvaEngine::Renderer>());
        rules->set_StateObject(autoPlayOverlay);
        rules->SetView(Ref<System::Object>(this));
        // The first row sets the width for all seats; with no rows it is 0 and the grids below
        // stay empty.
        const int32_t columns = playedSlotRows.Get() != nullptr && playedSlotRows->get_Length() > 0 ? playedSlotRows->at(0)->get_Length() : 0;
        rules->SlotGrid = Array<MeshRow>::New(N::kSeats);
        rules->ResultHideObjects = resultHideObjects;
        rules->SeatAnchors = seatAnchors;
        rules->RulesObjects = rulesObjects;
        // The meaning of the entries depends on their position, so they are taken only from a list
        // of exactly the expected length; otherwise the rules keep what they had.
        if (rulesObjects.Get() != nullptr && rulesObjects->get_Length() == N::kRulesObjects)
        {
            rules->TableObject = rulesObjects->at(0);
            rules->ActionBar = rulesObjects->at(1);
        }
        rules->SeatedStateObject = ViewLive(seatedStateObject) ? seatedStateObject->get_gameObject() : ObjectRef();
        rules->TableNumberText = tableNumberText;
        rules->SeatMarkers = seatMarkerObjects;
        // From here to the camera, a reference missing in the scene does not overwrite the one the
        // rules already hold.
        if (finishPictures.Get() != nullptr)
            rules->FinishPictures = finishPictures;
        if (seatLabels.Get() != nullptr)
            rules->SeatLabels = seatLabels;
        if (ViewLive(countdownLabel))
            rules->CountdownLabel = countdownLabel;
        if (ViewLive(tableCamera))
            rules->TableCamera = tableCamera;
        const int32_t handCount = handCards.Get() != nullptr ? handCards->get_Length() : 0;
        rules->HandCards = Array<Ref<HandCard>>::New(handCount);
        for (int32_t i = 0; i < handCount; ++i)
            rules->HandCards->at(i) = handCards->at(i)->GetComponent<HandCard>();
        // Records where each animation object rests before anything moves it. The loop ends at the
        // shorter of the object list and kSeats, so seats without an object keep a zero position.
        playAnimHome = Array<Vector3>::New(N::kSeats);
        for (int32_t i = 0; playAnimObjects.Get() != nullptr && i < playAnimObjects->get_Length() && i < N::kSeats; ++i)
        {
            playAnimHome->at(i) = playAnimObjects->at(i)->get_transform()->get_localPosition();
            if (seatMarkerObjects.Get() != nullptr && i < seatMarkerObjects->get_Length())
                seatMarkerAnimators->at(i) = seatMarkerObjects->at(i)->GetComponent<MorvaEngine::Animator>();
        }
        playedSlotHome = Array<Vectors>::New(N::kSeats);
        playedSlotAngles = Array<Vectors>::New(N::kSeats);
        for (int32_t s = 0; s < N::kSeats; ++s)
        {
            MeshRow row = playedSlotRows.Get() != nullptr && s < playedSlotRows->get_Length() ? playedSlotRows->at(s) : MeshRow();
            // Each seat gets a row of full width even if its own cells are missing. Such entries
            // stay null, which is why the rules test each slot before using it.
            rules->SlotGrid->at(s) = Array<Ref<CardMesh>>::New(columns);
            playedSlotHome->at(s) = Array<Vector3>::New(columns);
            playedSlotAngles->at(s) = Array<Vector3>::New(columns);
            for (int32_t i = 0; row.Get() != nullptr && i < row->get_Length() && i < columns; ++i)
            {
                Ref<MorvaEngine::Transform> t = row->at(i)->get_transform();
                rules->SlotGrid->at(s)->at(i) = row->at(i);
                playedSlotAngles->at(s)->at(i) = t->get_localEulerAngles();
                // Each column is recorded a little higher than the one before it: column 3 gets 3
                // * kSlotRise on top of its scene position. The card itself is not moved here.
                playedSlotHome->at(s)->at(i) = t->get_localPosition() + Vector3(0.0f, N::kSlotRise * (float)i, 0.0f);
            }
        }
    }

    // Called by Update on each frame, so it has to cope with a player who is not known yet.
    void Game5TableView::RefreshSeats()
    {
        if (seatGroup.Get() == nullptr)
            return;
        Ref<PlayerInfo> me = GetMyPlayer();
        if (me.Get() == nullptr)
            MorvaEngine::Debug::Log(ViewText(texts::kNoMyPlayerLog));
        // Without a player the seats are still drawn, with -1 as my place.
        const int32_t mySeat = me.Get() != nullptr ? me->Place : -1;
        for (int32_t i = 0; i < seatGroup->get_Count(); ++i)
            seatGroup->ShowPlayer(mySeat, i);
        const int32_t state = me.Get() != nullptr ? me->State : 0;
        // A table in a room uses just the seated-state object; the ready and wait objects below
        // belong to play outside a room.
        if (ViewIsSeated())
        {
            if (ViewLive(seatedStateObject))
                seatedStateObject->get_gameObject()->SetActive(state == N::kStateSeated);
            return;
        }
        if (!ViewLive(readyStateObject))
            MorvaEngine::Debug::LogError(ViewText(texts::kNoReadyObjectLog));
        ViewSetActive(readyStateObject, state == N::kStateSeated);
        if (ViewLive(waitStateObject))
            waitStateObject->get_gameObject()->SetActive(state == N::kStateWaiting);
    }

    void Game5TableView::Update()
    {
        RefreshSeats();
        // Steps the variant down by one per frame while the flag is set: a counter of 3 asks for
        // state 2. At 0 no further call is made from here.
        if (variantFlag && variantCounter > 0)
            SetVariantState(variantCounter - 1, true);
        // A text that is not empty stands for a play whose animation still has to be followed;
        // otherwise the check is left out.
        if (!String::IsNullOrEmpty(playText))
            CheckPlayAnimation();
        HandleInput();
    }

    // Undoes what Awake and Start set up. Each step tests its partner first, because the session,
    // the hub or the rules may already be gone.
    void Game5TableView::OnDestroy()
    {
        if (Ref<SessionController> session = SessionController::Instance; ViewLive(session) && m_SessionHandler.Get() != nullptr)
            session->remove_Closed(m_SessionHandler);
        m_SessionHandler = nullptr;
        // Looks at the current hub and does not call GetOrInstall, which could set up a new one
        // during teardown.
        if (Ref<GameEventHub> hub = As<GameEventHub>(UiEventHub::Current); m_HubBound && hub.Get() != nullptr)
            hub->remove_ItemClicked(GameEventHub::ClickHandler::Bind<&Game5TableView::OnHubClick>(Ref<Game5TableView>(this)));
        m_HubBound = false;
        CancelInvoke(ViewText(texts::kTickMethod));
        // Cleared only if it still points here; a view that registered later keeps its entry.
        if (Ref<RequestApi> api = RequestApi::get_Instance(); api->tableView.Get() == static_cast<TableViewBase*>(this))
            api->tableView = nullptr;
        // Released last, when the tick is cancelled and no table message is routed here any more,
        // so neither can reach released rules.
        if (Ref<Game5Rules> rules = Rules(); rules.Get() != nullptr)
            rules->Release();
    }

    void Game5TableView::OnTick()
    {
        // The rules go first, so the info items are refreshed from the state after this tick.
        if (Ref<Game5Rules> rules = Rules(); rules.Get() != nullptr)
            rules->Tick();
        RefreshInfoItems();
    }

    // [SECTION] What the rules call
    void Game5TableView::ShowSeatText(int32_t seatIndex, StringRef text)
    {
        GameUtil::SetItemVisual(seatTextStacks->at(seatIndex), String::Empty(), text, false, StringRef());
    }

    // Closes the result as soon as the table item's flag is set. With no items loaded, or an empty
    // list, nothing happens.
    void Game5TableView::FinishIfItemReady()
    {
        if (tableItems.Get() == nullptr || tableItems->get_Count() == 0)
            return;
        Ref<TableItem> item = tableItems->GetComponent<TableItem>();
        if (ViewLive(item) && item->get_Flag())
            CloseResult();
    }

    // Unlike ShowSeatText, this takes the view position counted from 1, as RefreshPlayPhase passes
    // it.
    void Game5TableView::SetSeatState(int32_t viewPosition, int32_t kind, int32_t variant)
    {
        PlaySeatVariant(viewPosition, kind, variant);
    }

    void Game5TableView::CloseResult() { ResetForNextDeal(); }

    // RefreshPlayPhase calls this on each refresh in which all but one player are out, so it can
    // come more than once per round.
    void Game5TableView::OnRoundEnd() { ShowGameResult(); }

    void Game5TableView::ShowSeatRecordText(StringRef text)
    {
        if (!ViewLive(resultLabel))
            return;
        // The text component is looked up below the label object, so the label may be a container;
        // if none is found, the text is dropped.
        if (Ref<MorvaEngine::UI::Text> label = resultLabel->GetComponentInChildren<MorvaEngine::UI::Text>(); ViewLive(label))
            label->set_text(text);
    }

    void Game5TableView::HideExtraPanel() { ViewSetActive(extraPanel, false); }

    void Game5TableView::ShowMyInfoItem()
    {
        // Puts my player into entry 0 of the items; in a room the items are left alone.
        if (!ViewIsSeated() && tableItems.Get() != nullptr)
            tableItems->SetItemData(0, RequestApi::get_Instance()->get_MyPlayer());
    }

    // Starts nothing without a session. If no game entry is chosen, the timer is asked for with
    // game id 0.
    void Game5TableView::TryStartRoomTimer()
    {
        Ref<SessionController> session = SessionController::Instance;
        Ref<GameEntry> entry = RequestApi::get_Instance()->currentEntry;
        if (ViewLive(session))
            SessionController::TryStartRoomTimer(session, entry.Get() != nullptr ? entry->GameId : 0);
    }
}

// The names here are the ones by which the class's members can be found at run time.
// InvokeRepeating in Awake takes its method by name, so renaming the tick method means changing
// texts::kTickMethod as well.
QUORAX_REGISTER(game::cardgame5::Game5TableView, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_FIELD(viewMode);
    QUORAX_FIELD(playSeat);
    QUORAX_FIELD(playText);
    QUORAX_FIELD(handCards);
    QUORAX_FIELD(stageCode);
    // The scene's references.
    QUORAX_FIELD(chatLogPanel);
    QUORAX_FIELD(delayHideObject);
    QUORAX_FIELD(readyStateObject);
    QUORAX_FIELD(extraPanel);
    QUORAX_FIELD(chatInput);
    QUORAX_FIELD(phrasePanel);
    QUORAX_FIELD(autoPlayOverlay);
    QUORAX_FIELD(drawCard);
    QUORAX_FIELD(winBanner);
    QUORAX_FIELD(loseBanner);
    QUORAX_FIELD(resultHideObjects);
    QUORAX_FIELD(seatAnchors);
    QUORAX_FIELD(rulesObjects);
    QUORAX_FIELD(handCardParent);
    QUORAX_FIELD(tableCamera);
    QUORAX_FIELD(playAnimObjects);
    QUORAX_FIELD(resultPanel);
    QUORAX_FIELD(resultLabel);
    QUORAX_FIELD(handCardPrefab);
    QUORAX_FIELD(seatMarkerObjects);
    QUORAX_FIELD(gradeEffects1);
    QUORAX_FIELD(gradeEffects2);
    QUORAX_FIELD(gradeEffects3);
    QUORAX_FIELD(gradeEffects4);
    QUORAX_FIELD(chatToggleItem);
    QUORAX_FIELD(phraseToggleItem);
    QUORAX_FIELD(extraToggleItem);
    QUORAX_FIELD(extraToggleTarget);
    QUORAX_FIELD(seatFlags);
    QUORAX_FIELD(seatAnchorsTop);
    QUORAX_FIELD(seatAnchorsTilt);
    QUORAX_FIELD(seatInfoAnchors);
    QUORAX_FIELD(seatInfoTop);
    QUORAX_FIELD(seatInfoTilt);
    QUORAX_FIELD(seatTextStacks);
    QUORAX_FIELD(confirmButton);
    QUORAX_FIELD(tableItemParent);
    QUORAX_FIELD(playedSlotCells);
    QUORAX_FIELD(seatCardCells);
    QUORAX_FIELD(finishPictures);
    QUORAX_FIELD(seatLabels);
    QUORAX_FIELD(countdownLabel);
    QUORAX_FIELD(infoItemRoots);
    QUORAX_METHOD(Awake);
    QUORAX_METHOD(Start);
    QUORAX_METHOD(Update);
    QUORAX_METHOD(OnDestroy);
    QUORAX_METHOD(OnTick);
    QUORAX_METHOD(OnSessionClosed);
    QUORAX_METHOD(OnHubClick);
    QUORAX_METHOD(LoadTableItems);
    QUORAX_METHOD(BindRules);
    QUORAX_METHOD(RefreshSeats);
    QUORAX_METHOD(ShowSeatText);
    QUORAX_METHOD(FinishIfItemReady);
    QUORAX_METHOD(SetSeatState);
    QUORAX_METHOD(CloseResult);
    QUORAX_METHOD(ShowSeatRecordText);
    QUORAX_METHOD(ShowPlay);
    QUORAX_METHOD(CheckPlayAnimation);
    QUORAX_METHOD(LayoutPlayedCards);
    QUORAX_METHOD(PlaySeatAnim);
    QUORAX_METHOD(OnClick);
    QUORAX_METHOD(OnHandCardClicked);
    QUORAX_METHOD(OnConfirmAnswered);
    QUORAX_METHOD(OnViewToggleClicked);
    QUORAX_METHOD(OnSlideInDone);
    QUORAX_METHOD(OnSlideOutDone);
    QUORAX_METHOD(LeaveTable);
    QUORAX_METHOD(GoBack);
    QUORAX_METHOD(ShowGameResult);
    QUORAX_METHOD(ShowResultBanner);
    QUORAX_METHOD(ResetForNextDeal);
    QUORAX_METHOD(FirstPlayerDraw);
    QUORAX_METHOD(EndFirstPlayerDraw);
    QUORAX_METHOD(CountdownLater);
    QUORAX_METHOD(SendStateLater);
    QUORAX_METHOD(DelayedAction);
    QUORAX_METHOD(FormatSigned);
    QUORAX_METHOD(OnInfoItemRefresh);
}

// BindRules fetches this type with GetComponent from each hand card object, so it is registered as
// a type of its own beside the view.
QUORAX_REGISTER(game::cardgame5::HandCard, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_FIELD(cardId);
    QUORAX_FIELD(faceValue);
    QUORAX_FIELD(selected);
    QUORAX_FIELD(groupIndex);
    QUORAX_FIELD(level);
    QUORAX_FIELD(homePosition);
    QUORAX_FIELD(label);
}
