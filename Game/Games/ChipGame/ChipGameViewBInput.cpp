// ChipGameViewB's life cycle, per-frame work, chat and phrases, click actions and bound items
// (ChipGameViewB.h).
#include <iterator>

#include "Game/Common/CardMesh.h"
#include "Game/Common/GameRoot.h"
#include "Game/Common/GameUtil.h"
#include "Game/Common/ItemPanelBase.h"
#include "Game/Common/ListView.h"
#include "Game/Common/TableHelpers.h"
#include "Game/Common/ToggleItem.h"
#include "Game/Common/UiItem.h"
#include "Game/Common/effect_param/ParamNode.h"
#include "Game/Games/ChipGame/ChipGameRulesB.h"
#include "Game/Games/ChipGame/ChipGameTexts.h"
#include "Game/Games/ChipGame/ChipGameView.h"
#include "Game/Games/ChipGame/ChipGameViewB.h"
#include "Game/Games/ChipGame/ChipSceneSteps.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/Room/SessionController.h"
#include "Managed/Api/Animation/Animator.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Core/Object.h"
#include "Managed/Api/Input/Input.h"
#include "Managed/Api/Rendering/Renderer.h"
#include "Managed/UI/Widgets/InputField.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Collections/Dictionary.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Platform/ClassLibrary/String.h"

namespace game::chipgame
{
    using MorvaEngine::Vector3;
    using System::String;

    namespace chip_game_view_b_input
    {
        using namespace scene;

        // The values are indexes into texts::kClickNamesB: MakeKeyTable gives name i the value i,
        // so the order here must follow that array. A name inserted or moved in one place only
        // would send clicks to the wrong action.
        enum ClickB : int32_t
        {
            kBEffectTest, kBBid, kBOpen, kBBidOne, kBStakeLevel, kBSendChat, kBChatToggle, kBBack, kBDismiss, kBPrompt, kBChoice1,
            // Reserves nine consecutive values for the choices: kBChoice1 is 10, so kBChoice9 is
            // 18 and kBNewHand goes on at 19. OnClick tests the whole run as one range.
            kBChoice9 = kBChoice1 + 8, kBNewHand, kBSwitch, kBClosePhrases, kBScreenshot, kBPhrasesToggle, kBClosePhrasesLow, kBPhrase,
            kBShowLevel, kBChatSlide, kBCloseResult, kBRulesToggle, kBCloseRules, kBClickEndB
        };
        static_assert(kBClickEndB == ChipGameViewB::kClickCount, "one name per action");
        // Compares lengths only; two names in swapped order still compile.
        static_assert(std::size(texts::kClickNamesB) == ChipGameViewB::kClickCount);

        // Values are indexes into texts::kBindKeysB, in the same order. BindItem also does
        // arithmetic on them: name, extra text and score of a seat must stay three consecutive
        // rows, and the staker and change rows must each stay a run of five.
        enum BindKeyB : int32_t
        {
            kBSeatText, kBHideRoundOver, kBPhraseData, kBCodedData, kBPhraseDataB, kBPhraseIndex, kBName1, kBExtra1, kBScore1, kBLevel1, kBNumber1,
            kBName2, kBExtra2, kBScore2, kBName3, kBExtra3, kBScore3, kBName4, kBExtra4, kBScore4, kBName5, kBExtra5, kBScore5, kBSpareA, kBOwnStake,
            kBSeatStake, kBSpareB, kBStaker1, kBStaker5 = kBStaker1 + 4, kBChange1, kBChange5 = kBChange1 + 4, kBBindEndB
        };
        static_assert(kBBindEndB == ChipGameViewB::kBindCount, "one key text per row");
        static_assert(std::size(texts::kBindKeysB) == ChipGameViewB::kBindCount);
        // The first row of each seat state's name, extra text and score.
        constexpr int32_t kBNameRows[5] = { kBName1, kBName2, kBName3, kBName4, kBName5 };

        // Effect test values (action 0).
        constexpr int32_t kBTestCreate = 1, kBTestShowFirst = 2, kBTestShowLast = 6, kBTestHide = 7, kBTestPulse = 8, kBTestKind = 1;
        constexpr int32_t kBBidOneValue = 1;
        // The two resting places of the chat panel, 3.5 apart in y; kBChatSlide picks one by the
        // toggle's state.
        const Vector3 kBChatLow = { 34.2f, -24.9f, 0.0f };
        const Vector3 kBChatHigh = { 34.2f, -21.4f, 0.0f };
        const Vector3 kBPhraseShown = { 11.0f, -10.0f, 0.0f };
        // Start of the closing slide when the phrase toggle closes the panel. It lies 7 above the
        // shown position, from which the two close actions start.
        const Vector3 kBPhraseCloseFrom = { 11.0f, -3.0f, 0.0f };

        // Gives an empty reference for an absent or destroyed object, so the caller needs just one
        // Alive test on the result.
        Ref<MorvaEngine::UI::InputField> ChatFieldOf(const ObjectRef& object)
        {
            return Alive(object) ? object->GetComponent<MorvaEngine::UI::InputField>() : Ref<MorvaEngine::UI::InputField>();
        }

        // Maps each name to its position in the array. The names must be distinct, and n must not
        // exceed the array's length.
        template<class Table>
        Ref<Table> MakeKeyTable(const char* const* names, int32_t n)
        {
            Ref<Table> table = New<Table>(n);
            for (int32_t i = 0; i < n; ++i)
                table->Add(scene::Text(names[i]), i);
            return table;
        }
    }

    using namespace chip_game_view_b_input;
    using namespace scene;

    // [SECTION] Life cycle
    void ChipGameViewB::SetUp()
    {
        chatLines = New<Lines>();
        // A scene's stored view may carry the animator slots empty: they hold one per seat.
        if (seatEffectAnimators.Get() == nullptr || seatEffectAnimators->get_Length() != kSeats)
            seatEffectAnimators = Array<AnimatorRef>::New(kSeats);
        // There are four of these animators, not one per seat. An array that already has the right
        // length is kept with the references stored in it.
        if (seatAnimators.Get() == nullptr || seatAnimators->get_Length() != kSeatAnimators)
            seatAnimators = Array<AnimatorRef>::New(kSeatAnimators);
        LoadSeatGroup(SeatCount());
        // A scene file gives the flat grid (it holds no arrays of arrays); code gives the rows.
        if (seatItemRows.Get() != nullptr || seatItemGrid.Get() == nullptr)
            seatItemGrid = BuildGrid(seatItemRows, kSeats, kGridColumns);
        // A current rules object that already exists is kept and merely resumed. A new one has to
        // be made current before Resume, which reaches it through Rules(), and it alone is marked
        // as needing a restore.
        if (Rules().Get() == nullptr)
        {
            Ref<ChipGameRulesB> rules = New<ChipGameRulesB>();
            ChipGameRulesB::SetCurrent(rules);
            rules->needsRestore = true;
        }
        Rules()->Resume();
        // The timers find their methods by name, so the two constants must match TickSecond and
        // TickDeal exactly, and TearDown must cancel with the same names. The first tick comes
        // after 0.1 s and then one each second.
        InvokeRepeating(scene::Text(kTickMethod), kFirstTick, kTickRate);
        InvokeRepeating(scene::Text(kDealMethod), kFirstDeal, kDealRate);
    }

    // Runs on every enable, after SetUp has made sure that rules exist and before InitPanels,
    // whose Enter call needs the references handed over here. Enabling the view again simply
    // repeats the binding.
    void ChipGameViewB::BindRules()
    {
        if (Alive(clothRenderer))
            MaterialColorUtil::ApplySavedColor(clothRenderer);
        // An assignment, not an added listener: the class-wide callback has one receiver, the view
        // bound last.
        MaterialColorUtil::colorChanged = System::Action<MorvaEngine::Color>::Bind<&ChipGameViewB::OnColourChanged>(Ref<ChipGameViewB>(this));
        Ref<ChipGameRulesB> rules = Rules();
        rules->set_ChipView(Ref<ChipGameViewB>(this));
        // Comes after the view itself is set. A reference replaced in the view later does not
        // reach the rules until the next bind.
        HandOver(rules);
    }

    void ChipGameViewB::InitPanels()
    {
        // The panel is active just while its list is filled; afterwards it stays hidden until
        // kBPhrasesToggle slides it in.
        Show(phrasePanel, true);
        ChipGameView::FillPhrases(phraseList);
        Show(phrasePanel, false);
        if (seatEffects.Get() == nullptr || seatEffects->get_Length() != kSeats)  // a stored scene may hold it empty
            seatEffects = Array<ObjectRef>::New(kSeats);
        // The room screen learns whether this is a room's table (seated: its room view over the
        // table) before the rules read IsSeated; at any other table it closes. A controller
        // without its screen (no Root: not made from the room screen's prefab) has no view to show.
        if (Ref<SessionController> session = SessionController::Instance;
            MorvaEngine::Object::op_Implicit(session) && MorvaEngine::Object::op_Implicit(session->Root))
        {
            session->PrepareForTable();
            // Kept in a field so that TearDown can remove the very same handler. A null field
            // tells TearDown that nothing was added.
            roomTimerHandler = System::Action<>::Bind<&ChipGameViewB::StartRoomTimer>(Ref<ChipGameViewB>(this));
            session->add_Code5025Callback(roomTimerHandler);
        }
        // Needs the view and the references from BindRules. It precedes the tableView assignment,
        // so messages routed through that reference reach this view after the rules have entered.
        Rules()->Enter();
        RequestApi::get_Instance()->tableView = Ref<TableViewBase>(this);  // the table messages come to this view
        // The router refreshes the seat plates only through the view it knows: the players
        // seated before now (the set-up's seat display ran before the rules had this view).
        RefreshSeat(-1);
        // The scene's buttons have no panel whose screen is this view: their clicks come
        // through the hub.
        if (Ref<GameEventHub> hub = GameEventHub::GetOrInstall())
            hub->add_ItemClicked(GameEventHub::ClickHandler::Bind<&ChipGameViewB::OnHubClick>(Ref<ChipGameViewB>(this)));
    }

    // Narrows the hub's clicks to items under this view's own transform, so that items of other
    // screens do not run table actions. The hub's text is dropped: OnClick reads its arguments
    // from the item.
    void ChipGameViewB::OnHubClick(Ref<UiItem> item, StringRef text)
    {
        (void)text;
        // A view destroyed without its teardown may still be listed by the hub.
        if (Alive(Ref<ChipGameViewB>(this)) && Alive(item) && item->get_transform()->IsChildOf(get_transform()))
            OnClick(item, nullptr);
    }

    void ChipGameViewB::StartRoomTimer()
    {
        // Without a current entry the timer is requested with game id 0.
        Ref<GameEntry> entry = RequestApi::get_Instance()->currentEntry;
        SessionController::TryStartRoomTimer(Ref<MorvaEngine::ManagedBehaviour>(this), entry.Get() != nullptr ? entry->GameId : 0);
    }

    // Undoes what SetUp and InitPanels registered. Each step tests its own target, because a view
    // can be destroyed before InitPanels has run, or after the session, hub or rules are gone.
    void ChipGameViewB::TearDown()
    {
        if (Ref<SessionController> session = SessionController::Instance; MorvaEngine::Object::op_Implicit(session) && roomTimerHandler.Get() != nullptr)
            session->remove_Code5025Callback(roomTimerHandler);
        roomTimerHandler = nullptr;
        // Looks at the current hub instead of GetOrInstall, so that tearing down does not install
        // a new one. The handler is bound afresh, which relies on delegates being equal when
        // target and method are equal.
        if (Ref<GameEventHub> hub = As<GameEventHub>(UiEventHub::Current))
            hub->remove_ItemClicked(GameEventHub::ClickHandler::Bind<&ChipGameViewB::OnHubClick>(Ref<ChipGameViewB>(this)));
        CancelInvoke(scene::Text(kTickMethod));
        CancelInvoke(scene::Text(kDealMethod));
        // Clears the reference only while it still points here; a newer view that has already
        // registered keeps receiving messages.
        if (Ref<RequestApi> api = RequestApi::get_Instance(); api->tableView.Get() == static_cast<TableViewBase*>(this))
            api->tableView = nullptr;
        if (Ref<ChipGameRulesB> rules = Rules(); rules.Get() != nullptr)
            rules->Release();
    }

    void ChipGameViewB::OnTableMessage(StringRef text)
    {
        // A message that arrives while there is no rules object is dropped.
        if (Ref<ChipGameRulesB> rules = Rules(); rules.Get() != nullptr)
            rules->HandleMessage(text);
    }

    void ChipGameViewB::OnCodedText(StringRef text, int32_t kind)
    {
        if (Ref<ChipGameRulesB> rules = Rules(); rules.Get() != nullptr)
            rules->OnTextMessage(text, kind);
    }

    void ChipGameViewB::Update()
    {
        // The stored index is 1-based with 0 for none, the call takes a 0-based one: 3 opens page
        // 2. The flag is not cleared here, so the call repeats each frame until something else
        // clears it or the index.
        if (pendingPage && pendingPageIndex > 0)
            OpenDeferredPage(pendingPageIndex - 1, true);
        // Either enter key sends, once per press. With an empty input field SendChat returns at
        // once, so a stray press changes nothing.
        if (MorvaEngine::Input::GetKeyDownInt(kKeypadEnterKey) || MorvaEngine::Input::GetKeyDownInt(kReturnKey))
            SendChat();
    }

    // [SECTION] Further operations
    void ChipGameViewB::CloseColourPanel() { Show(colourPanel, false); }

    // The ready button comes last, so that it follows readyAllowed as it stands after the reset to
    // waiting.
    void ChipGameViewB::RefreshTable()
    {
        Ref<ChipGameRulesB> rules = Rules();
        rules->ShowRoundOverPanel(false);
        rules->ResetToWaiting();
        Show(rules->readyButton, rules->readyAllowed);
    }

    void ChipGameViewB::ResetTickCounter() { Rules()->tickCounter = 0; }

    ChipGameViewB::StringRef ChipGameViewB::GetTabText(int32_t index)
    {
        // An index outside the table, negative ones included, gives the empty text instead of a
        // read past the array.
        return index >= 0 && index < (int32_t)std::size(texts::kTabTexts) ? scene::Text(texts::kTabTexts[index]) : String::Empty();
    }

    void ChipGameViewB::QuickMoveUp(ObjectRef object) { QuickMove(object, 11.0f, -13.2f, 0.0f); }

    void ChipGameViewB::OnBack()
    {
        Ref<ChipGameRulesB> rules = Rules();
        // A round that is over but whose phase has not yet gone back to waiting does not count as
        // running.
        const bool running = rules->table.state.phase != ChipGameRulesB::kPhaseWaiting && !rules->roundOver;
        // ShowLeaveBoxes decides whether the flow goes on here; when it returns false, the rules
        // are not told to leave.
        if (ChipGameView::ShowLeaveBoxes(running))
            rules->LeaveOrAuto();
    }

    // [SECTION] Chat and phrases
    void ChipGameViewB::SendChat()
    {
        Ref<MorvaEngine::UI::InputField> field = ChatFieldOf(chatInput);
        if (!Alive(field) || String::IsNullOrEmpty(field->get_text()))
            return;
        Ref<ChipGameRulesB> rules = Rules();
        // Chat and phrases share this countdown: after either one is sent it stands at 15, and
        // both are refused while it is 1 or more.
        if (rules->viewCountdown >= 1)
            AddChatLine(scene::Text(texts::kChatWaitText));
        else if (StringRef text = ChipGameView::ComposeChat(*rules, field->get_text()); text.Get() != nullptr)
        {
            GameUtil::SendTableRequest(text, kChatKind);
            // Set only when a text was really sent. If ComposeChat gives null, nothing goes out
            // and no cooldown starts.
            rules->viewCountdown = kChatCooldown;
        }
        // Runs for refused texts as well: the typed text is discarded, and the chat panel opens so
        // that the wait line can be seen.
        field->set_text(String::Empty());
        // Keeps the button's toggle in step with the panel. Otherwise the next click on it would
        // flip to "on" and show a panel that is already open.
        SetToggle(chatButton, true);
        Show(chatPanel, true);
    }

    // The phrase number is the item's stateText, which BindItem wrote when the phrase row was
    // bound. The request gets it as text, while ShowPhrase gets it as a number.
    void ChipGameViewB::SendPhrase(Ref<UiItem> item)
    {
        Ref<ChipGameRulesB> rules = Rules();
        if (rules->viewCountdown >= 1)
            AddChatLine(scene::Text(texts::kChatWaitText));
        else
        {
            StringRef number = item->stateText.Get() != nullptr ? item->stateText : String::Empty();
            // An empty text is caught before the parse and counts as phrase 0.
            const int32_t phrase = String::IsNullOrEmpty(number) ? 0 : System::Parse<int32_t>(number);
            GameUtil::SendTableRequest(ChipGameView::ComposePhrase(*rules, number), kPhraseKind);
            ShowPhrase(phrase);
            rules->viewCountdown = kChatCooldown;
        }
        // Only a visible phrase panel is closed and replaced by the chat. It disappears at once,
        // without the slide that the close actions use.
        if (IsShown(phrasePanel))
        {
            SetToggle(phraseButton, false);
            phrasePanel->SetActive(false);
            SetToggle(chatButton, true);
            Show(chatPanel, true);
        }
    }

    // [SECTION] Clicks
    Ref<ChipGameViewB::KeyTable> ChipGameViewB::ClickTable()
    {
        // Built on the first click and then shared by all views of this class; there is no lock
        // because this runs on the main thread only.
        if (clickTable.Get() == nullptr)
            clickTable = MakeKeyTable<KeyTable>(texts::kClickNamesB, kClickCount);
        return clickTable;
    }

    void ChipGameViewB::OnClick(Ref<UiItem> item, StringRef argument)
    {
        TableViewBase::OnClick(item, argument);
        // The base has handled the click by now. A negative result means the name is not in this
        // view's table, and nothing more happens.
        const int32_t action = scene::ActionOf(item, ClickTable());
        if (action < 0)
            return;
        Ref<ChipGameRulesB> rules = Rules();
        // False when the item carries no usable argument; the cases that need one then do nothing,
        // and their panel stays open.
        auto firstArg = [&](int32_t& n) { return scene::FirstArg(item, n); };
        // Puts the panel at a fixed start before the slide to its hidden position, so the movement
        // looks the same wherever the panel was.
        auto closePhrases = [&](Vector3 from) {
            Place(phrasePanel, from);
            MoveToShow(phrasePanel, phrasePanelHiddenPos.x, phrasePanelHiddenPos.y, phrasePanelHiddenPos.z);
        };
        auto beginDelayed = [] {
            if (Ref<GameRoot> root = GameRoot::get_Instance(); Alive(root))
                root->BeginDelayedAction();
        };
        int32_t n = 0;
        // The nine choices share one action, and which of them was clicked is not passed on. An
        // item whose index is -1 sends nothing.
        if (action >= kBChoice1 && action <= kBChoice9)
        {
            if (item->index != -1)
                rules->SendTable();
            return;
        }
        switch (action)
        {
            case kBEffectTest:
                if (!firstArg(n))
                    break;
                // The argument selects the test: 1 creates an effect at each of the five
                // positions, 2 to 6 show one position (4 shows position 3), 7 hides the panels,
                // and 8 hides them and plays the pulse.
                if (n == kBTestCreate)
                    for (int32_t p = 1; p <= kSeats; ++p)
                        CreateSeatEffect(p, kBTestKind);
                else if (n >= kBTestShowFirst && n <= kBTestShowLast)
                    ShowSeatEffect(n - 1, kBTestKind, true);
                else if (n == kBTestHide || n == kBTestPulse)
                {
                    GameUtil::HideAllPanels();
                    // The argument test sits in the loop condition, so value 7 runs no step. Value
                    // 8 schedules codes 25 to 28 after 0.5, 0.55, 0.6 and 0.65 s, which relies on
                    // the four pulse codes being consecutive.
                    for (int32_t step = 0; n == kBTestPulse && step < 4; ++step)
                        StartDelayedAction(kPulse1 + step, 0, kTestPulseDelays[step]);
                }
                break;
            case kBBid:
                if (firstArg(n))
                {
                    // Hidden before the bid goes out, which takes the buttons away from a second
                    // click.
                    rules->HideActionPanel(ChipGameRulesB::kControlBid);
                    rules->SendBid(n);
                }
                break;
            case kBOpen:
                rules->HideActionPanel(ChipGameRulesB::kControlOpen);
                rules->SendShow();
                break;
            case kBBidOne:
                rules->HideActionPanel(ChipGameRulesB::kControlBid);
                rules->SendBid(kBBidOneValue);
                break;
            case kBStakeLevel:
                if (firstArg(n))
                {
                    rules->HideActionPanel(ChipGameRulesB::kControlStake);
                    // The cast keeps the low eight bits, so the argument must lie in 0 to 255; 256
                    // would arrive as 0.
                    rules->OnStakeButton((uint8_t)n);
                }
                break;
            case kBSendChat: SendChat(); break;
            case kBChatToggle: Show(chatPanel, Flip(item)); break;
            case kBBack:
                beginDelayed();
                OnBack();
                break;
            case kBDismiss:
                rules->OnActionButton();
                // The clicked item hides itself after the rules have been told.
                item->get_gameObject()->SetActive(false);
                break;
            case kBPrompt:
                beginDelayed();
                GameUtil::ShowPromptWithIndicator();
                break;
            case kBNewHand: RefreshTable(); break;
            case kBSwitch:
                // An item without a ToggleItem is ignored.
                if (Ref<ToggleItem> toggle = item->GetComponent<ToggleItem>(); Alive(toggle))
                    toggle->SetState(!toggle->get_IsOn());
                break;
            case kBClosePhrases:
            case kBClosePhrasesLow: closePhrases(kBPhraseShown); break;
            case kBScreenshot: GameUtil::SaveScreenshot(); break;
            case kBPhrasesToggle:
                // The panel's visibility, not a toggle state, decides the direction. Opening first
                // places the panel at the hidden position, so that the slide starts from there.
                if (!IsShown(phrasePanel))
                {
                    Place(phrasePanel, phrasePanelHiddenPos);
                    MoveToShow2(phrasePanel, kBPhraseShown.x, kBPhraseShown.y, kBPhraseShown.z);
                }
                else
                    closePhrases(kBPhraseCloseFrom);
                break;
            case kBPhrase: SendPhrase(item); break;
            case kBShowLevel: ShowLevel(rules->viewLevel); break;
            case kBChatSlide: Place(chatPanel, Flip(item) ? kBChatLow : kBChatHigh); break;
            case kBCloseResult: rules->HideRoundOverPanel(); break;
            case kBRulesToggle: Show(rulesPanel, Flip(item)); break;
            case kBCloseRules:
                // Switches the tab button off together with the panel; left on, its next click
                // would only flip it off and the rules would stay hidden.
                SetToggle(ruleTabButton, false);
                Show(rulesPanel, false);
                break;
            default: break;
        }
    }

    // [SECTION] Bound items
    Ref<ChipGameViewB::KeyTable> ChipGameViewB::BindTable()
    {
        if (bindTable.Get() == nullptr)
            bindTable = MakeKeyTable<KeyTable>(texts::kBindKeysB, kBindCount);
        return bindTable;
    }

    // Fills an item from the rules' current data, choosing the source by its key's row. Where a
    // seat, stake or text is missing, the row returns without touching the item, which keeps what
    // it showed before.
    void ChipGameViewB::BindItem(Ref<UiItem> item)
    {
        UpdateItem(item);  // the base sees every element first
        StringRef key = item->actionName;
        int32_t row = -1;
        if (key.Get() == nullptr || !BindTable()->TryGetValue(key, row))
            return;
        Ref<ChipGameRulesB> rules = Rules();
        // Also remembers the text in boundText. The change rows at the end do not go through here
        // and leave that field alone.
        auto show = [&](StringRef text) {
            boundText = text;
            GameUtil::SetItemVisual(item, nullptr, text, false, nullptr);
        };
        auto firstArg = [&](int32_t& n) { return scene::FirstArg(item, n); };
        auto dataText = [&] { return scene::BoundData(item); };
        Ref<Array<SeatState>> states = rules->get_SeatStates();
        // Takes a 0-based index and gives null when the array is absent or too short, or when the
        // seat has no nickname, so callers need a single null test.
        auto state = [&](int32_t i) -> SeatState* {
            if (states.Get() == nullptr || states->get_Length() < i + 1 || states->at(i).nickname.Get() == nullptr)
                return nullptr;
            return &states->at(i);
        };
        // The seat entry of a 1-based seat; none for seat 0 (a position without a seat).
        auto entry = [&](int32_t seat) -> ChipBSeatEntry* {
            return seat >= 1 && seat <= ChipGameRulesB::kSeats ? &rules->table.seats->at(seat - 1) : nullptr;
        };
        // A missing seat counts as stake 0, so the callers' test for a positive stake covers both
        // cases.
        auto stakeOf = [](const ChipBSeatEntry* e) { return e != nullptr ? e->numbers->at(ChipBSeatEntry::kStake) : 0; };
        int32_t n = 0;
        switch (row)
        {
            case kBSeatText:
                // The argument is a view position, while the texts are stored by seat: a position
                // that maps to seat 3 reads entry 2. A result below 1 means no seat.
                if (firstArg(n))
                    if (const int32_t s = rules->ViewToSeat(n); s >= 1)
                        show(rules->seatTexts->at(s - 1));
                return;
            case kBHideRoundOver: rules->HideRoundOverPanel(); return;
            case kBPhraseData:
            case kBPhraseDataB:
            case kBPhraseIndex:
            {
                StringRef text = dataText();
                if (text.Get() == nullptr)
                    return;
                // Stores the phrase's index as text in the item, where SendPhrase later reads it;
                // the item must therefore be bound before it is clicked. kBPhraseIndex stores the
                // index without showing the name.
                item->stateText = System::ToString(GameUtil::IndexOfName(text));
                if (row != kBPhraseIndex)
                    show(text);
                return;
            }
            case kBCodedData:
                if (StringRef text = dataText(); text.Get() != nullptr)
                    show(GameUtil::FormatCodedText(text));
                return;
            // Level and number have rows for the first seat state only.
            case kBLevel1:
                if (SeatState* s = state(0); s != nullptr)
                    show(String::Concat(scene::Text(texts::kLevelPrefix), System::ToString(s->level)));
                return;
            case kBNumber1:
                if (SeatState* s = state(0); s != nullptr)
                    show(System::ToString(s->numberC));
                return;
            case kBSpareA:
            // These two keys do nothing but must keep their rows: removing one would shift the
            // later values against the key texts.
            case kBSpareB: return;
            case kBOwnStake:
                // A stake of 0 is not written as "0"; the item is left as it is.
                if (const int32_t stake = stakeOf(entry(rules->OwnSeat())); stake > 0)
                    show(System::ToString(stake));
                return;
            case kBSeatStake:
                if (firstArg(n))
                    if (const int32_t stake = stakeOf(entry(rules->ViewToSeat(n))); stake > 0)
                        show(System::ToString(stake));
                return;
            default: break;
        }
        // Finds the seat whose three rows contain this one. Row 12 falls in the block starting at
        // 11, so i is 1 and the part is 1: the extra text of the second state. States are read by
        // i directly, without the ViewToSeat mapping that table entries need.
        for (int32_t i = 0; i < kSeats; ++i)
            if (row >= kBNameRows[i] && row < kBNameRows[i] + 3)
            {
                SeatState* s = state(i);
                if (s == nullptr)
                    return;
                // Part 0 is the name, 1 the extra text and 2 the score. The score comes from
                // seatScores once the options are loaded, before that from the seat state.
                const int32_t part = row - kBNameRows[i];
                if (part == 0)
                    show(rules->DecodeText(s->nickname));
                else if (part == 1)
                    show(rules->DecodeText(s->extraText));
                else
                    show(System::ToString(rules->optionsLoaded ? rules->seatScores->at(i) : s->score));
                return;
            }
        if (row >= kBStaker1 && row <= kBStaker5)
        {
            // Two numberings meet here: the name is read by view position, the table entry by
            // seat. For row 29, k is 3 and the name comes from state 2; if position 3 maps to seat
            // 5, boundPos becomes 4 and the entry is the fifth.
            const int32_t k = row - kBStaker1 + 1;
            SeatState* s = state(k - 1);
            if (s == nullptr)
                return;
            // A position without a seat gives 0 from ViewToSeat, so boundPos is -1 and entry(0)
            // yields null, which the next test handles.
            boundPos = rules->ViewToSeat(k) - 1;
            const ChipBSeatEntry* e = entry(boundPos + 1);
            // The name appears once the seat has a positive stake or its kNoWait mark is set.
            if (e != nullptr && (stakeOf(e) > 0 || e->marks->at(ChipBSeatEntry::kNoWait) != 0))
                show(rules->DecodeText(s->nickname));
            return;
        }
        if (row >= kBChange1 && row <= kBChange5)
        {
            boundPos = rules->ViewToSeat(row - kBChange1 + 1) - 1;
            // Unlike the stakes, a change of 0 or below is written too.
            if (ChipBSeatEntry* e = entry(boundPos + 1); e != nullptr)
                GameUtil::SetLabelText(item, System::ToString(e->numbers->at(ChipBSeatEntry::kScoreChange)));
        }
    }
}
