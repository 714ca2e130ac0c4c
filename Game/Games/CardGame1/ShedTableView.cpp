/*
 * Drives the scene of a three-seat or two-seat card table and passes the player's input to the
 * rules object, which holds the round's state. Awake loads the seat objects and links the scene's
 * rows, buttons and labels to the rules; Start replays the state and then registers the view for
 * table messages. A play enters through ShowPlay, which lays the cards out at once or starts a
 * throw that Update follows through WatchThrow. Clicks come from the event hub, and OnClick maps
 * the item's name to an action. FillLabel does the same for label texts, keyed by the item's
 * action name.
 */
#include "Game/Games/CardGame1/ShedTableView.h"

#include <algorithm>
#include <iterator>

#include "Game/Common/AssetLoader.h"
#include "Game/Common/CardItem.h"
#include "Game/UI/CardPicker.h"
#include "Game/Common/CardRegistry.h"
#include "Game/Session/GameBase.h"
#include "Game/Common/GameRoot.h"
#include "Game/Common/Services/AppTexts.h"
#include "Game/Common/GameSound.h"
#include "Game/Common/GameText.h"
#include "Game/Common/GameUtil.h"
#include "Game/Session/ItemList.h"
#include "Game/Common/ListView.h"
#include "Game/Common/TableHelpers.h"
#include "Game/Common/Records/FixedLayout.h"
#include "Game/Session/SeatView.h"
#include "Game/Common/SettingsMenu.h"
#include "Game/Common/Tween.h"
#include "Game/Common/ItemPanelBase.h"
#include "Game/Common/UiItem.h"
#include "Game/Common/effect_param/ParamNode.h"
#include "Game/Common/Services/NoticeService.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/Room/SessionController.h"
#include "Game/UI/DialogTexts.h"
#include "Game/Common/PanelRegistry.h"
#include "Game/Session/SeatViewGroup.h"
#include "Managed/Api/Animation/Animator.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Core/Object.h"
#include "Managed/Api/Core/YieldInstruction.h"
#include "Managed/Api/Input/Input.h"
#include "Managed/Api/Logging/Debug.h"
#include "Managed/Api/Math/Geometry.h"
#include "Managed/Api/Math/Random.h"
#include "Managed/Api/Rendering/Camera.h"
#include "Managed/Api/Rendering/Renderer.h"
#include "Managed/Api/UI/Canvas.h"
#include "Managed/UI/Core/GraphicRaycaster.h"
#include "Managed/UI/EventSystems/EventData.h"
#include "Managed/UI/EventSystems/EventSystem.h"
#include "Managed/UI/Widgets/InputField.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/Collections/Dictionary.h"
#include "Platform/ClassLibrary/Convert.h"
#include "Platform/ClassLibrary/Collections/Hashtable.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/Iterator.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    namespace shed_table_view
    {
        using MorvaEngine::Vector3;
        using StringRef = Ref<System::String>;

        const Vector3 kPopInScale = { 1.0f, 1.0f, 1.0f };
        const Vector3 kPopOutScale = { 0.1f, 0.1f, 0.1f };
        constexpr float kPopTime = 1.0f;
        constexpr float kPopDelay = 0.01f;
        // The hidden place of the phrase panel. The three-seat table reads it through
        // panelHiddenPosition, the two-seat table directly in PhraseHidden.
        const Vector3 kPanelHidden = { 11.0f, -38.1f, 0.0f };
        const Vector3 kShowBPosition = { 11.0f, -3.0f, 0.0f };  // also the phrase panel shown
        const Vector3 kPhraseClosing = { 11.0f, -10.0f, 0.0f };  // where a closed phrase panel starts its slide
        const Vector3 kChatRaised = { 34.2f, -24.9f, 0.0f };
        const Vector3 kChatLowered = { 34.2f, -21.4f, 0.0f };
        const Vector3 kQuickHidden = { 11.0f, -8.0f, 0.0f };
        constexpr float kShowBTime = 0.3f;
        constexpr int32_t kGridRowThreeSeats = 2, kGridRowTwoSeats = 1, kGridColumn = 3;

        // The label keys, in case order; the two-seat table is the first ten and its own 13.
        constexpr const char* kLabelKeys3[32] = {
            "lbl_name_top",  "lbl_param_a",   "lbl_param_coded", "lbl_param_b",  "lbl_param_icon", "lbl_name",     "lbl_text1",
            "lbl_coins",     "lbl_level",     "lbl_none",        "lbl_seat",     "lbl_delta_1",    "lbl_delta_s1", "lbl_delta_s2",
            "lbl_delta_s3",  "lbl_value_f1",  "lbl_value_f2",    "lbl_value_f3", "lbl_value_d1",   "lbl_value_d2", "lbl_value_d3",
            "lbl_left_1",    "lbl_left_2",    "lbl_left_3",      "lbl_icon_1",   "lbl_icon_2",     "lbl_icon_3",   "lbl_result_1",
            "lbl_result_2",  "lbl_result_3",  "lbl_seat_coins",  "lbl_seat_name",
        };
        // An entry's index is its case number in FillLabel, so inserting a key shifts every later
        // case. Here lbl_delta_s1 is 11 while the three-seat table has it at 12, which is why
        // FillLabel treats the two-seat numbers from 11 on separately.
        constexpr const char* kLabelKeys2[23] = {
            "lbl_name_top",  "lbl_param_a",   "lbl_param_coded", "lbl_param_b",  "lbl_param_icon", "lbl_name",     "lbl_text1",
            "lbl_coins",     "lbl_level",     "lbl_none",        "lbl_seat",     "lbl_delta_s1",   "lbl_delta_s2", "lbl_value_f1",
            "lbl_value_f2",  "lbl_value_d1",  "lbl_value_d2",    "lbl_icon_1",   "lbl_icon_2",     "lbl_result_1", "lbl_result_2",
            "lbl_seat_coins", "lbl_seat_name",
        };
        constexpr const char* kPlusPrefix = "+";
        constexpr const char* kFixedNameText = "--";
        constexpr const char* kLevelPrefix = "Lv.";
        constexpr const char* kSeatPrefix3 = "Seat ";
        constexpr const char* kSeatPrefix2 = "Table ";
        constexpr const char* kDeltaPrefix = "Score ";
        constexpr const char* kCardsLeftText = "出牌中";
        constexpr const char* kNoCardsText = "出完";
        constexpr const char* kWinSprite = "icon_win";
        constexpr const char* kLoseSprite = "icon_lose";
        constexpr const char* kWinIcon = "result_win";
        constexpr const char* kLoseIcon = "result_lose";

        // The click case texts, in each variant's case order.
        constexpr ShedClick kClicks3[24] = {
            ShedClick::Chat, ShedClick::ChatPanel, ShedClick::LayoutOption, ShedClick::ChatHeight, ShedClick::VoicePanel, ShedClick::Exit,
            ShedClick::ChangeTable, ShedClick::LeaveBack, ShedClick::Play, ShedClick::Sort, ShedClick::Hint, ShedClick::Pass,
            ShedClick::ContinueRestore, ShedClick::Continue, ShedClick::HandCard, ShedClick::PhraseSwitch, ShedClick::PhraseClose,
            ShedClick::PhraseCloseQuiet, ShedClick::Phrase, ShedClick::AutoPlayOff, ShedClick::AutoPlayOn, ShedClick::Leave,
            ShedClick::PromptIndicator, ShedClick::Screenshot,
        };
        // Entry i must be the action for the text ShedClickKeys::kTwo[i]: ClickCases stores i
        // under that text and ClickOf reads this table with it. Both variants need exactly 24
        // entries, because ClickCases loops to 24 for either one.
        constexpr ShedClick kClicks2[24] = {
            ShedClick::Chat, ShedClick::ChatPanel, ShedClick::LayoutOption, ShedClick::ChatHeight, ShedClick::Exit, ShedClick::ChangeTable,
            ShedClick::LeaveBack, ShedClick::Play, ShedClick::Sort, ShedClick::Hint, ShedClick::Pass, ShedClick::ContinueRestore,
            ShedClick::Continue, ShedClick::HandCard, ShedClick::PhraseSwitch, ShedClick::PhraseClose, ShedClick::PhraseCloseQuiet,
            ShedClick::Phrase, ShedClick::AutoPlayOff, ShedClick::AutoPlayOn, ShedClick::Leave, ShedClick::SidePanel, ShedClick::VoicePanel,
            ShedClick::VoiceReset,
        };
        constexpr char16_t kCasePartSeparator = u'/';

        // The thrower placements of the throw animations' events, per placement and position:
        // whether it moves, in world space, the offset and (two seats, placement 2) an Euler turn.
        struct ThrowerMove
        {
            // With world set the offset is added to the world position, otherwise to the local
            // position. The turn is in degrees about y and is added to the current local angles; 0
            // means no turn.
            bool moves, world;
            float dx, dy, dz;
            float ey = 0.0f;
        };
        // The values are the row numbers of the two tables below, and their parity has a meaning:
        // the placements at 0, 2, 4 and 6 start from the home pose, the b placements at 1, 3 and 5
        // continue from where the previous one left the thrower. A new placement has to keep that
        // alternation.
        enum ThrowerPlacement { kPlace1, kPlace1b, kPlace2, kPlace2b, kPlace3, kPlace3b, kPlace4, kPlacements };
        constexpr ThrowerMove kStay = { false, false, 0, 0, 0 };
        // Rows are placements, columns are view positions 0 to 2. Offsets add up within a pair: at
        // position 0 kPlace3 moves by (1.0026, -0.52) in x and z and kPlace3b by (-1.0026, 0.52),
        // which brings the thrower back to its start.
        constexpr ThrowerMove kThrowerMoves3[kPlacements][3] = {
            { { true, false, 0.56f, 0, -0.21f }, { true, false, -1.21f, 0, -3.15f }, { true, false, 1.42f, 0, -1.2633f } },
            { kStay, { true, false, 1.68f, 0, 1.88f }, { true, false, -2.5f, 0, -0.636f } },
            { { true, false, 0.657f, -0.317f, 0.847f }, { true, false, -2.43f, 0, -2.7f }, { true, false, 2.18f, 0, -0.7133f } },
            { kStay, { true, true, 2.5f, 0, 1.3f }, { true, true, -2.55f, 0, -0.606f } },
            { { true, true, 1.0026f, 0, -0.52f }, { true, true, -1.16f, 0, -0.45f }, kStay },
            { { true, true, -1.0026f, 0, 0.52f }, { true, true, 1.16f, 0, 0.45f }, { true, true, -1.47f, 0, 0 } },
            { { true, false, 4.03f, 0, -1.52f }, { true, false, -0.4f, 0, 1.6f }, { true, false, 0.4f, 0, -3.77f } },
        };
        // The same rows with two columns, one for each view position of the two-seat table.
        // Position 1 of kPlace2 is the single entry with a turn, 3.734 degrees.
        constexpr ThrowerMove kThrowerMoves2[kPlacements][2] = {
            { { true, false, 0.56f, 0, -0.21f }, { true, false, 1.58f, 0, -0.28f } },
            { kStay, { true, false, 1.68f, 0, 1.88f } },
            { { true, false, 0.657f, -0.317f, 0.847f }, { true, false, 2.17f, -4.32f, -4.15f, 3.734f } },
            { kStay, { true, false, 2.39f, 0.92f, 1.84f } },
            { { true, true, 1.0026f, 0, -0.52f }, { true, true, 1.47f, 0, 0 } },
            { { true, true, -1.0026f, 0, 0.52f }, { true, true, 1.16f, 0, 0.45f } },
            { { true, false, 4.03f, 0, -1.52f }, { true, false, -3.13f, 0, 2.43f } },
        };
        // Relies on the enum order: kPlace2 is 2 and starts, kPlace2b is 3 and continues.
        constexpr bool IsStartPlacement(int32_t placement) { return placement % 2 == 0; }

        StringRef T(const char* text) { return Text(text); }

        // A reference that is null or no longer stands for a live object is skipped, so callers
        // can pass scene fields that a table leaves unassigned.
        void SetActive(const Ref<MorvaEngine::GameObject>& object, bool on)
        {
            if (MorvaEngine::Object::op_Implicit(object))
                object->SetActive(on);
        }

        // A null array counts as empty, so loops bounded by this do nothing for a row the scene
        // does not supply.
        template<class Row>
        int32_t LengthOf(const Row& row)
        {
            return row.Get() != nullptr ? row->get_Length() : 0;
        }

        // A tween's argument table: the target value under key, the time, the short delay, the
        // ease and loop every helper of the view uses, and the named completion on owner.
        Ref<System::Collections::Hashtable> TweenArgs(const char* key, Vector3 value, float time, const char* completion,
                                                     Ref<MorvaEngine::GameObject> target, Ref<MorvaEngine::GameObject> owner)
        {
            Ref<System::Collections::Hashtable> table = New<System::Collections::Hashtable>();
            // The caller chooses the key, so one helper serves both the scale tweens and the
            // position tween.
            table->set_Item(T(key), quorax::Box(value));
            table->set_Item(T(Tween::kTime), quorax::Box(time));
            table->set_Item(T(Tween::kDelay), quorax::Box(kPopDelay));
            table->set_Item(T(Tween::kEase), quorax::Box(Tween::EaseKind::ExpoIn));
            table->set_Item(T(Tween::kLoop), quorax::Box(Tween::LoopKind::None));
            // The completion travels as text. The compiler cannot tell when no method of that name
            // exists, so a renamed completion method has to be matched here by its constant.
            table->set_Item(T(Tween::kComplete), T(completion));
            table->set_Item(T(Tween::kCompleteArgument), target);
            table->set_Item(T(Tween::kCompleteTarget), owner);
            return table;
        }

        // The result may be null; the uses in this code test it before reading a field.
        Ref<PlayerInfo> MyPlayer() { return RequestApi::get_Instance()->myPlayer; }
    }

    using namespace shed_table_view;

    template<int32_t S>
    ShedTableView<S>::ShedTableView()
    {
        // The parameter's hash is computed once, because each throw sets the animator parameter at
        // its start and again at its end.
        throwStyleHash = MorvaEngine::Animator::StringToHash(T(kThrowStyleParameter));
        // The two-seat table leaves this at zero and does not read it for the phrase panel;
        // PhraseHidden gives it kPanelHidden instead, so both variants hide the panel at the same
        // place.
        panelHiddenPosition = S == 3 ? kPanelHidden : Vector3(0.0f, 0.0f, 0.0f);
        labelPosition = 0;
        playPosition = 0;
    }

    // [SECTION] Lifecycle
    template<int32_t S>
    void ShedTableView<S>::Awake()
    {
        if constexpr (Variant::kTwoSeat)
            MorvaEngine::Debug::LogError(System::String::Concat(T(kSeatCountLog), System::ToString(SeatCount())));
        // The seat group is loaded ahead of the panels because LoadSeatPanels ends by reporting a
        // seatGroup that is still null.
        LoadSeatGroup(SeatCount());
        LoadSeatPanels(1);
        // The static reference through which ApplyTableColour and QuickHide find the view; neither
        // of them uses a view of its own.
        current = Ref<ShedTableView>(this);
        if constexpr (Variant::kTwoSeat)
            chatHistory = New<System::Collections::Generic::List<StringRef>>();
        // An existing rules object is kept and linked to the new view. Only one created here is
        // marked as having a resume pending.
        if (Rules::get_Instance().Get() == nullptr)
        {
            Ref<Rules> rules = New<Rules>();
            Rules::Register(rules);
            rules->resumePending = true;
        }
        // Linking comes before the reset, so that the reset runs on rules that already hold this
        // view's cards and controls.
        LinkRules();
        RulesObject()->ResetTableData();
        // The three-seat table hides the avatars in every case, the two-seat table only while the
        // player is not seated in a room.
        if (seatGroup.Get() != nullptr)
            seatGroup->SetHideAvatars(S == 3 ? true : !IsSeated());
        // The tick is scheduled by method name, and OnDestroy cancels it with the same constant.
        InvokeRepeating(T(kTickMethod), N::kFirstTick, N::kTickRate);
    }

    // Gives the rules the references of the scene objects and records the resting poses of cards
    // and throwers. The rules keep their own references, so a field of the view that is replaced
    // later must be handed over again. It must run while the rows still stand where the scene
    // placed them, as those poses are what ResetPlayRow and ResetThrowers return to.
    template<int32_t S>
    void ShedTableView<S>::LinkRules()
    {
        Ref<Rules> rules = RulesObject();
        rules->set_TableView(Ref<System::Object>(this));
        if (MorvaEngine::Object::op_Implicit(tableCloth))
            MaterialColorUtil::ApplySavedColor(tableCloth);
        // The callback is a static function that looks the view up when a colour arrives, so it is
        // not tied to this instance. The assignment replaces the earlier callback.
        MaterialColorUtil::colorChanged = System::Action<MorvaEngine::Color>::Create(&ShedTableView::ApplyTableColour);
        // Cleared before the loop so that the registry ends up with this table's hand cards and
        // none from an earlier table.
        CardRegistry::Clear();
        rules->handCards = Array<CardRef>::New(LengthOf(handCards));
        for (int32_t i = 0; i < LengthOf(handCards); ++i)
        {
            // Each hand object needs a CardItem component: the result is used without a check two
            // lines on. The typed array is built in hand order, so a card's Index is its place in
            // both arrays.
            CardRef card = handCards->at(i)->template GetComponent<CardItem>();
            rules->handCards->at(i) = card;
            card->Index = i;
            CardRegistry::Add(card);
        }
        rules->playRow0 = playRow0;
        rules->playRow1 = playRow1;
        rules->playRow2 = playRow2;
        rules->cardsLeftLabels = cardsLeftLabels;
        rules->readyButton = readyButton;
        rules->turnControls = turnControls;
        rules->turnButton = turnButton;
        rules->passButton = passButton;
        rules->followButton = followButton;
        rules->playButton = playButton;
        rules->settlementPanel = settlementPanel;
        rules->extraPanel = extraPanel;
        rules->winBanner = winBanner;
        rules->loseBanner = loseBanner;
        rules->resultCountLabels = resultCountLabels;
        rules->resultCountMarks = resultCountMarks;
        rules->settlementExtraA = settlementExtraA;
        rules->settlementExtraB = settlementExtraB;
        rules->countdownLabel = countdownLabel;
        // The rules have one passMarks slot for both variants. The three-seat scene has marks of
        // its own, while the two-seat scene uses its result icons for them, set further down.
        if constexpr (!Variant::kTwoSeat)
            rules->passMarks = passMarks;
        rules->set_StateObject(stateObject);
        rules->auxObject = auxObject;
        if constexpr (Variant::kTwoSeat)
            rules->passMarks = resultIcons;
        // Runs parallel to throwers: entry i is the animator of thrower i, and view positions
        // index both.
        throwerAnimators = Array<Ref<MorvaEngine::Animator>>::New(LengthOf(throwers));
        for (int32_t i = 0; i < LengthOf(throwers); ++i)
            throwerAnimators->at(i) = throwers->at(i)->template GetComponent<MorvaEngine::Animator>();
        // Rows are numbered from 1 here, unlike view positions. PlayRow is asked for the rows
        // handed over above, so this loop has to follow those assignments.
        for (int32_t row = 1; row <= S; ++row)
        {
            CardRow slots = rules->PlayRow(row);
            const int32_t count = LengthOf(slots);
            RowHomePositions(row) = Array<Vector3>::New(count);
            RowHomeAngles(row) = Array<Vector3>::New(count);
            for (int32_t i = 0; i < count; ++i)
            {
                // Local pose, because LayOutPlayedCards builds a card's starting place in the
                // row's own space.
                Ref<MorvaEngine::Transform> t = slots->at(i)->get_transform();
                RowHomePositions(row)->at(i) = t->get_localPosition();
                RowHomeAngles(row)->at(i) = t->get_localEulerAngles();
            }
        }
        // Sized by seats but filled only as far as there are throwers; a table with fewer throwers
        // keeps default entries at the end, which ResetThrowers does not reach as it also stops at
        // the animator count.
        throwerHomePositions = Array<Vector3>::New(S);
        throwerHomeAngles = Array<Vector3>::New(S);
        for (int32_t i = 0; i < S && i < LengthOf(throwerAnimators); ++i)
        {
            Ref<MorvaEngine::Transform> t = throwerAnimators->at(i)->get_transform();
            throwerHomePositions->at(i) = t->get_localPosition();
            throwerHomeAngles->at(i) = t->get_localEulerAngles();
        }
    }

    // Runs after Awake, when the rules are linked. The order matters: the room screen is prepared
    // before IsSeated is asked, the panels are set to their first state before the rules resume,
    // and the view is registered with the request object last.
    template<int32_t S>
    void ShedTableView<S>::Start()
    {
        if (Ref<GameEventHub> hub = GameEventHub::GetOrInstall())
            hub->add_ItemClicked(GameEventHub::ClickHandler::Bind<&ShedTableView<S>::OnHubClick>(Ref<ShedTableView<S>>(this)));
        // The room screen learns whether this is a room's table (seated: its room view over the
        // table) before the table reads IsSeated; at any other table it closes. A controller
        // without its screen (no Root: not made from the room screen's prefab) has no view to show.
        if (Ref<SessionController> session = SessionController::Instance;
            MorvaEngine::Object::op_Implicit(session) && MorvaEngine::Object::op_Implicit(session->Root))
            session->PrepareForTable();
        dragActive = false;
        // The pointer data is tied to the event system that is current at this moment.
        pointerData = New<MorvaEngine::EventSystems::PointerEventData>(MorvaEngine::EventSystems::EventSystem::get_current());
        // The raycaster is taken only from a UI root that carries a canvas. A canvas without a
        // raycaster is logged; a missing root or canvas passes silently and leaves uiRaycaster as
        // it was.
        Ref<GameRoot> root = GameRoot::get_Instance();
        if (MorvaEngine::Object::op_Implicit(root) && MorvaEngine::Object::op_Implicit(root->uiRoot) &&
            MorvaEngine::Object::op_Implicit(root->uiRoot->template GetComponent<MorvaEngine::Canvas>()))
        {
            uiRaycaster = root->uiRoot->template GetComponent<MorvaEngine::UI::GraphicRaycaster>();
            if (!MorvaEngine::Object::op_Implicit(uiRaycaster))
                MorvaEngine::Debug::LogError(T(kNoRaycasterLog));
        }
        dragTime = 0.0f;
        // The phrase list fills while its panel is shown.
        if (MorvaEngine::Object::op_Implicit(phraseList))
        {
            // The panel has to be active during the fill and is hidden again right after it,
            // within the same call.
            SetActive(phrasePanel, true);
            Ref<Array<Ref<System::Object>>> phrases = Array<Ref<System::Object>>::New(std::size(dialog_texts::kPhrases));
            // The list items carry the index into kPhrases as a boxed number, not the phrase
            // itself.
            for (int32_t i = 0; i < phrases->get_Length(); ++i)
                phrases->at(i) = quorax::Box(i);
            ListViewUtil::Fill(phraseList, phrases, Ref<MorvaEngine::GameObject>(), 0);
            SetActive(phrasePanel, false);
        }
        if (seatGroup.Get() != nullptr)
            seatGroup->ForEachSetState(1);
        Ref<Rules> rules = RulesObject();
        // Ready comes before OnResume below: the rules first learn that the scene stands, then
        // replay what they hold onto it.
        rules->OnTableReady();
        SetSeatPanelsState(0);
        if constexpr (Variant::kTwoSeat)
        {
            // Only a seated player gets the ready button here, and only in the ready state.
            // RefreshSeats applies the same rule again on every frame.
            if (IsSeated())
            {
                Ref<PlayerInfo> me = MyPlayer();
                SetActive(readyButton, me.Get() != nullptr && me->State == kReadyState);
            }
        }
        if (MorvaEngine::Object::op_Implicit(seatValueLabel))
        {
            // The seat value belongs to tables outside a room, so a seated player does not see the
            // label and its text is not built.
            const bool seated = IsSeated();
            seatValueLabel->get_gameObject()->SetActive(!seated);
            if (!seated)
                seatValueLabel->set_text(System::String::Concat(T(kSeatValuePrefix), System::ToString(GameBase::GetMySeatValue())));
        }
        if (MorvaEngine::Object::op_Implicit(sharedMenu))
            sharedMenu->SetLabelText(rules->labelMode);
        rules->OnResume();
        // Bound and replayed: the router's table messages come here from now on.
        RequestApi::get_Instance()->tableView = Ref<TableViewBase>(this);
    }

    // Static target of the colour callback. The view is looked up at call time, and a colour that
    // arrives while there is no live view or no cloth is dropped.
    template<int32_t S>
    void ShedTableView<S>::ApplyTableColour(MorvaEngine::Color colour)
    {
        Ref<ShedTableView> view = current;
        if (MorvaEngine::Object::op_Implicit(view) && MorvaEngine::Object::op_Implicit(view->tableCloth))
            MaterialColorUtil::SetColor(view->tableCloth, colour);
    }

    template<int32_t S>
    void ShedTableView<S>::OnTableMessage(StringRef text)
    {
        RulesObject()->OnTableMessage(text);
    }

    // The seat argument is ignored and all seats are refreshed, so callers may pass any number;
    // CheckFirstSeatFlag passes -1.
    template<int32_t S>
    void ShedTableView<S>::RefreshSeat(int32_t)
    {
        RefreshSeats();
    }

    // Per-frame work in a fixed order: seats and buttons, the running variant and throw, then
    // input. The turn is tested once at the top, so a play sent by mouse button 1 does not change
    // which later branches run in this frame.
    template<int32_t S>
    void ShedTableView<S>::Update()
    {
        RefreshSeats();
        Ref<Rules> rules = RulesObject();
        // Both sides are server seats, not view positions.
        const bool myTurn = rules->GetMySeat() == rules->state.turnSeat;
        // ShowSettlementResult passes this flag and counter to PickRandomVariant; while the flag
        // is set and the counter is above 0, each frame hands the counter less one to
        // SetVariantState.
        if (variantFlag && variantCounter > 0)
            SetVariantState(variantCounter - 1, true);
        // Style 0 means that no throw is running. ShowPlay sets a style from 1 to kStyles and
        // WatchThrow returns it to 0 at the end.
        if (throwStyle >= 1 && throwStyle <= N::kStyles)
            WatchThrow(throwStyle);
        if (MorvaEngine::Input::GetMouseButtonUp(1) && myTurn)
            rules->PlayRaisedCards();
        // Only the two-seat table sends chat with the Return and keypad Enter keys.
        if (S == 2 && (MorvaEngine::Input::GetKeyDownInt(kReturnKey) || MorvaEngine::Input::GetKeyDownInt(kKeypadEnterKey)))
            SendChat();
        // A press on a hand card raises or lowers it where no card picker does (the flat
        // table); the release below judges the raised cards as after a pick.
        if (MorvaEngine::Input::GetMouseButtonDown(0) && myTurn && !MorvaEngine::Object::op_Implicit(CardPicker::Current) &&
            !PanelRegistry::IsPointerOverUi())
            rules->ToggleHandCard(HandCardUnderPointer());
        if (MorvaEngine::Input::GetMouseButtonUp(0) && myTurn)
        {
            // Raised cards become text, the text a histogram, and both are stored as my play
            // before the controls are set. This happens on each release during my turn, also when
            // no card was hit, so the controls always follow the cards that are raised now.
            // ClickHandCard takes the same steps.
            StringRef cards = rules->GetRaisedCardsText();
            StringRef histogram = ShedCardLogic::BuildHistogram(cards);
            rules->RecordMyPlay(histogram, cards);
            rules->SetTurnControls(!rules->IsPlayAllowed(histogram), true);
        }
    }

    template<int32_t S>
    void ShedTableView<S>::OnSecondTick()
    {
        RulesObject()->OnSecondTick();
    }

    // Undoes the registrations of Awake and Start: the hub handler, the repeating tick, the table
    // view entry and the rules.
    template<int32_t S>
    void ShedTableView<S>::OnDestroy()
    {
        // Takes the hub that exists now instead of GetOrInstall, so that tearing down does not
        // install a new one. The handler must be bound exactly as in Start to be recognised.
        if (Ref<GameEventHub> hub = As<GameEventHub>(UiEventHub::Current))
            hub->remove_ItemClicked(GameEventHub::ClickHandler::Bind<&ShedTableView<S>::OnHubClick>(Ref<ShedTableView<S>>(this)));
        CancelInvoke(T(kTickMethod));
        Ref<RequestApi> api = RequestApi::get_Instance();
        // Cleared only while it still points here. A newer table may already have registered its
        // own view, and that entry must survive the end of the old one.
        if (api->tableView.Get() == static_cast<TableViewBase*>(this))
            api->tableView = nullptr;
        Ref<TableRulesBase> rules = TableRulesBase::get_Current();
        if (rules.Get() != nullptr)
            rules->Release();
    }

    // Coroutine behind StartDelay. The type is a plain number so that the method can be registered
    // with the engine, and it is turned back into the enum after the wait.
    template<int32_t S>
    Ref<System::Collections::IEnumerator> ShedTableView<S>::DelayedAction(int32_t type, int32_t index, float seconds)
    {
        // The coroutine holds its own reference to the view, because it goes on after the wait
        // when the call that started it has long returned.
        Ref<ShedTableView> self(this);
        co_yield New<MorvaEngine::WaitForSeconds>(seconds);
        self->RunDelayedAction(static_cast<ShedDelay>(type), index);
    }

    template<int32_t S>
    void ShedTableView<S>::RunDelayedAction(ShedDelay type, int32_t index)
    {
        // The phase is read after the wait, not when the delay was started. If the round has ended
        // meanwhile and the phase is 0, the seat panel is not shown and the scores are not
        // restored; the hiding actions run in any phase.
        const bool playing = RulesObject()->state.phase != 0;
        switch (type)
        {
            case ShedDelay::ShowSeatPanel:
                if (playing && seatPanels.Get() != nullptr)
                    seatPanels->SetItemActive(index, true);
                break;
            case ShedDelay::RestoreScores:
                // Seats count from 1 here, so S is included.
                if (playing)
                    for (int32_t seat = 1; seat <= S; ++seat)
                        RulesObject()->RestoreSeatScore(seat);
                break;
            case ShedDelay::HideReserved: SetActive(singleEntryObject, false); break;
            case ShedDelay::HideEffect7: SetActive(typeEffect7, false); break;
            case ShedDelay::HideEffect4: SetActive(typeEffect4, false); break;
            default: break;  // the two waits and any other type only wait
        }
    }

    // Each call starts a coroutine of its own, and they run side by side: the settlement starts
    // delays of 2, 3 and 3.5 seconds together.
    template<int32_t S>
    void ShedTableView<S>::StartDelay(ShedDelay type, int32_t index, float seconds)
    {
        StartCoroutine(DelayedAction(static_cast<int32_t>(type), index, seconds));
    }

    // [SECTION] Seats, panels and small operations
    template<int32_t S>
    bool ShedTableView<S>::IsSeated()
    {
        // Without a live session controller the player counts as not seated, which is the normal
        // case for a table outside a room.
        Ref<SessionController> session = SessionController::Instance;
        return MorvaEngine::Object::op_Implicit(session) && session->get_IsSeated();
    }

    // seatPanels stays null when its prefab could not be loaded or has no ItemList, so the methods
    // that use it test it first.
    template<int32_t S>
    void ShedTableView<S>::SetSeatPanelsState(int32_t state)
    {
        if (seatPanels.Get() != nullptr)
            seatPanels->ForEachSetState(state);
    }

    template<int32_t S>
    void ShedTableView<S>::SetSeatViewsState(int32_t state)
    {
        if (seatGroup.Get() != nullptr)
            seatGroup->ForEachSetState(state);
    }

    template<int32_t S>
    void ShedTableView<S>::ClearSeatGridCell()
    {
        // Clears row 2, column 3 of the grid with three seats and row 1, column 3 with two. The
        // grid must already have those cells.
        get_SeatGrid()->at(S == 3 ? kGridRowThreeSeats : kGridRowTwoSeats)->at(kGridColumn) = 0;
    }

    template<int32_t S>
    void ShedTableView<S>::SetCenterObjectVisible(bool on)
    {
        SetActive(centerObject, on);
    }

    // Looks only at the first seat view, but a state other than 0 there refreshes every seat. An
    // empty or missing group does nothing.
    template<int32_t S>
    void ShedTableView<S>::CheckFirstSeatFlag()
    {
        Ref<SeatView> first = seatGroup.Get() != nullptr && seatGroup->get_Count() > 0 ? seatGroup->Views->at(0) : Ref<SeatView>();
        if (first.Get() != nullptr && first->state != 0)
            RefreshSeat(-1);
    }

    template<int32_t S>
    void ShedTableView<S>::HideEffectSlots()
    {
        // The three-seat table hides at most the first three slots and leaves any further ones
        // alone: of five slots, 3 and 4 keep their state. The two-seat table hides them all.
        const int32_t count = S == 3 ? std::min(3, LengthOf(effectSlots)) : LengthOf(effectSlots);
        for (int32_t i = 0; i < count; ++i)
            SetActive(effectSlots->at(i), false);
    }

    template<int32_t S>
    void ShedTableView<S>::ShowSeatEffect(int32_t position, int32_t effect, int32_t variant)
    {
        PlaySeatVariant(position, effect, variant);
    }

    // Brings the buttons and seat views in line with the player records. It runs every frame, so
    // it sets each button to its state instead of toggling it. Without a record of my own the
    // state counts as 0 and my seat as -1.
    template<int32_t S>
    void ShedTableView<S>::RefreshSeats()
    {
        // The three-seat table does nothing without its seat group. The two-seat table still
        // updates the buttons and stops only before the seat views.
        if (S == 3 && seatGroup.Get() == nullptr)
            return;
        Ref<PlayerInfo> me = GetMyPlayer();
        if (S == 3 && me.Get() == nullptr)
            MorvaEngine::Debug::Log(T(kNoMyPlayerLog));
        const int32_t state = me.Get() != nullptr ? me->State : 0;
        // A seated player has the ready button. Outside a room the two join buttons share the
        // place: B for the ready state, A for the join state, and neither in any other state.
        if (IsSeated())
            SetActive(readyButton, state == kReadyState);
        else
        {
            if (!MorvaEngine::Object::op_Implicit(joinButtonB))
                MorvaEngine::Debug::LogError(T(kNoJoinButtonLog));
            SetActive(joinButtonB, state == kReadyState);
            SetActive(joinButtonA, state == kJoinState);
        }
        if (seatGroup.Get() == nullptr)
            return;
        if (S == 2 && me.Get() == nullptr)
            MorvaEngine::Debug::Log(T(kNoMyPlayerLog));
        // ShowPlayer gets my place along with each view index, so the views can be turned around
        // my own seat; -1 stands for no place.
        const int32_t mySeat = me.Get() != nullptr ? me->Place : -1;
        for (int32_t i = 0; i < seatGroup->get_Count(); ++i)
            seatGroup->ShowPlayer(mySeat, i);
    }

    // Does nothing for a seated player or without panels, so callers need not test for either.
    template<int32_t S>
    void ShedTableView<S>::FillSeatPanels()
    {
        if (IsSeated() || seatPanels.Get() == nullptr)
            return;
        Ref<RequestApi> api = RequestApi::get_Instance();
        Ref<PlayerInfo> me = GetMyPlayer();
        const int32_t mySeat = me.Get() != nullptr ? me->Place : -1;
        const int32_t count = seatPanels->get_Count();
        for (int32_t i = 0; i < count; ++i)
        {
            // The two variants go opposite ways. With three seats the loop runs over the player
            // list and ToViewIndex finds the panel for each entry; with two it runs over the
            // panels and asks for the player at that view.
            if constexpr (S == 3)
            {
                // A place beyond the end of the list, or a missing list, still sets its panel,
                // with a null record, so the panel does not keep an earlier player.
                Ref<PlayerInfo> record = api->players.Get() != nullptr && i < api->players->get_Count() ? api->players->get_Item(i) : Ref<PlayerInfo>();
                seatPanels->SetItemData(SeatViewGroup::ToViewIndex(i, 0, mySeat, count), record);
            }
            else
                seatPanels->SetItemData(i, api->GetPlayerAtView(i, S, true));
        }
    }

    // Loads the panel prefab whose name is made from the number and puts an instance under the
    // anchor. An asset that is missing or is no game object leaves seatPanels untouched.
    template<int32_t S>
    void ShedTableView<S>::LoadSeatPanels(int32_t number)
    {
        StringRef name = System::String::Format(T(kSeatPanelFormat), quorax::Box(number));
        Ref<MorvaEngine::GameObject> prefab = As<MorvaEngine::GameObject>(AssetLoader::Load(name, name, 3, true));
        if (prefab.Get() != nullptr)
        {
            Ref<MorvaEngine::GameObject> panels = Cast<MorvaEngine::GameObject>(MorvaEngine::Object::Instantiate(prefab));
            // The parent is set without keeping the world pose, and the local position is zeroed
            // afterwards, so the panels sit exactly on the anchor. Without an anchor they stay at
            // the origin.
            if (MorvaEngine::Object::op_Implicit(seatPanelAnchor))
                panels->get_transform()->SetParent(seatPanelAnchor->get_transform(), false);
            panels->get_transform()->set_localPosition(Vector3(0.0f, 0.0f, 0.0f));
            seatPanels = panels->template GetComponent<ItemList>();
        }
        if (seatGroup.Get() == nullptr)
            MorvaEngine::Debug::LogError(T(kNoSeatViewsLog));
    }

    // Clears the table for the next round: panels back to state 0, settlement closed, then the
    // rules' round reset. The ready button is set last, after the reset.
    template<int32_t S>
    void ShedTableView<S>::RestartRound()
    {
        Ref<Rules> rules = RulesObject();
        SetSeatPanelsState(0);
        rules->ShowSettlement(false);
        rules->ResetRound();
        // Only the three-seat table in a room shows the button here. The other cases leave it to
        // RefreshSeats.
        if (S == 3 && IsSeated())
            SetActive(rules->readyButton, true);
    }

    template<int32_t S>
    void ShedTableView<S>::AllocHandCards()
    {
        handCards = Array<ObjectRef>::New(N::kHandCards);
    }

    // Fills the hand with newly made cards, all inactive. An array that exists already is reused
    // and must have at least kHandCards places, since the loop does not look at its length.
    template<int32_t S>
    void ShedTableView<S>::CreateHandCards()
    {
        if (handCards.Get() == nullptr)
            AllocHandCards();
        for (int32_t i = 0; i < N::kHandCards; ++i)
        {
            ObjectRef card;
            SpawnHandCard(0, i, N::kHandSpacing, handParent, true, card, 0.0f);
            handCards->at(i) = card;
            lastHandCardName = card->get_name();
            // Hidden only after the spawn has placed the card and recorded its home position.
            card->SetActive(false);
        }
    }

    template<int32_t S>
    void ShedTableView<S>::SpawnHandCard(int32_t start, int32_t index, int32_t spacing, Ref<MorvaEngine::Transform> parent, bool,
                                         ObjectRef& card, float height)
    {
        card = Cast<MorvaEngine::GameObject>(MorvaEngine::Object::Instantiate(cardPrefab));
        // Each spawned card lies one step lower in z than the one before, so overlapping cards
        // have distinct depths. Below the floor the count starts again at the default depth; the
        // value is stored before use so that the next card goes on from it.
        float depth = get_CardDepth() - N::kDepthStep;
        if (depth < N::kDepthFloor)
            depth = DefaultCardDepth();
        set_CardDepth(depth);
        Ref<MorvaEngine::Transform> t = card->get_transform();
        t->SetParent(parent, false);
        t->set_localScale(Vector3(N::kHandScale, N::kHandScale, 1.0f));
        // With start 0 and a spacing of 20, card 3 lands at x = 60.
        t->set_localPosition(Vector3((float)(start + spacing * index), height, depth));
        Ref<CardItem> item = card->template GetComponent<CardItem>();
        if (item.Get() != nullptr)
        {
            // The home is a world position, so it is read only after the parent, scale and local
            // position are set.
            const Vector3 home = t->get_position();
            item->homeX = home.x;
            item->homeY = home.y;
            item->homeZ = home.z;
        }
    }

    template<int32_t S>
    Ref<System::String> ShedTableView<S>::GetStyleText(int32_t index)
    {
        // Indices outside 0 to 3 give an empty text and never reach the array.
        return index >= 0 && index < 4 ? T(kStyleTexts[index]) : System::String::Empty();
    }

    // [SECTION] Throws and played cards
    template<int32_t S>
    typename ShedTableView<S>::CardRow ShedTableView<S>::RulesPlayRow(int32_t position)
    {
        // View positions count from 0 and the rules' rows from 1, so position 2 is row 3.
        return RulesObject()->PlayRow(position + 1);
    }

    template<int32_t S>
    typename ShedTableView<S>::CardRow ShedTableView<S>::HeldRow(int32_t position)
    {
        return Rules::OfPosition(position, heldRow0, heldRow1, heldRow2);
    }

    template<int32_t S>
    typename ShedTableView<S>::ObjectRow ShedTableView<S>::ThrowMarks(int32_t position)
    {
        return Rules::OfPosition(position, throwMarks0, throwMarks1, throwMarks2);
    }

    // Returns a reference to the field itself, because LinkRules assigns new arrays through it.
    // Row numbers start at 1, and any number other than 1 or 2 means the third row.
    template<int32_t S>
    typename ShedTableView<S>::Vectors& ShedTableView<S>::RowHomePositions(int32_t row)
    {
        return row == 1 ? rowHomePositions0 : row == 2 ? rowHomePositions1 : rowHomePositions2;
    }

    template<int32_t S>
    typename ShedTableView<S>::Vectors& ShedTableView<S>::RowHomeAngles(int32_t row)
    {
        return row == 1 ? rowHomeAngles0 : row == 2 ? rowHomeAngles1 : rowHomeAngles2;
    }

    // Finds the slot for card k so that a short play sits around the middle of the first eight
    // slots. One card goes to slot 3, two to 3 and 4, three to 2 to 4, five to 1 to 5 and eight to
    // 0 to 7. For five cards d is 5 - (5 + 1) / 2 = 2, so card 0 gets slot 1. From kFullRow cards
    // on, card k simply takes slot k.
    template<int32_t S>
    int32_t ShedTableView<S>::PlaySlot(int32_t count, int32_t k)
    {
        if (count >= N::kFullRow)
            return k;
        const int32_t d = count == 8 ? 1 : count <= 2 ? 4 : 5 - (count + count % 2) / 2;
        return k + d - 1;
    }

    // Difference of the two halved counts plus one, with odd counts rounded up: a = 7 and b = 3
    // give 4 - 2 + 1 = 3. For b of 1 or 2 the half is 1 and cancels the added one, so a = 7 gives
    // 4.
    template<int32_t S>
    int32_t ShedTableView<S>::SlotShift(int32_t a, int32_t b)
    {
        if (a == b)
            return 1;
        if (b == 1 || b == 2)
            return (a + a % 2) / 2;
        return (a + a % 2) / 2 - (b + b % 2) / 2 + 1;
    }

    // Entry point for a play at a view position, 0 being my own. It stores the text and the
    // position for the later steps, since WatchThrow, ShowHeldCards and LayOutPlayedCards take no
    // play of their own. Positions outside 0 to 2 are ignored and leave the running throw as it
    // is.
    template<int32_t S>
    void ShedTableView<S>::ShowPlay(int32_t position, StringRef cardText, StringRef playKind)
    {
        if (position < 0 || position > 2)
            return;
        // All throwers are hidden first, and the style is zeroed below, so a throw still running
        // for an earlier play stops being followed.
        for (int32_t i = 0; i < LengthOf(throwers); ++i)
            SetActive(throwers->at(i), false);
        playText = cardText;
        playPosition = position;
        throwStyle = 0;
        // In the top-down view, or while the rules have stepFlag set, there is no throw: the cards
        // appear on the table at once.
        if (RulesObject()->stepFlag || topDownCamera)
        {
            LayOutPlayedCards();
            return;
        }
        if (position < LengthOf(throwers))
            SetActive(throwers->at(position), true);
        // Without the play marker the thrower is visible but no throw starts: the style stays 0,
        // and no cards are laid out from here.
        if (playKind.Get() == nullptr || !System::String::op_Equality(playKind, T(Rules::kPlayMarker)))
            return;
        // Styles run from 1 to kStyles, and the last one is meant for small plays. A play of more
        // than kStyleMaxCards cards that draws it draws again among the others, with the upper
        // bound lowered by one.
        int32_t style = MorvaEngine::Random::Range(1, N::kStyles + 1);
        if (style == N::kStyles && cardText.Get() != nullptr && cardText->Split(ShedCardLogic::kCardSeparator)->get_Length() > N::kStyleMaxCards)
            style = MorvaEngine::Random::Range(1, N::kStyles);
        if (position < LengthOf(throwerAnimators))
            throwerAnimators->at(position)->SetInteger(throwStyleHash, style);
        // From here on Update calls WatchThrow on every frame.
        throwStyle = style;
        // A new throw: its cues have not been seen (the placement events clear them again).
        throwCueSeen = false;
        cardsLaidOut = false;
        int32_t flag = 0;
        // The flag picks one of the player's two throw marks. Three seats read it from the rules'
        // seat states, two seats from the player record at that view; if neither has an entry it
        // stays 0.
        if constexpr (S == 3)
        {
            Ref<Array<SeatState>> seats = RulesObject()->get_SeatStates();
            if (seats.Get() != nullptr && position < seats->get_Length())
                flag = seats->at(position).voiceKind;
        }
        else
        {
            Ref<PlayerInfo> player = RequestApi::get_Instance()->GetPlayerAtView(position, S, true);
            if (player.Get() != nullptr)
                flag = GameBase::GetPlayerNumber(player->UserId, ShedNumbers::kVoiceKind);
        }
        ShowThrowMark(position, flag, true);
    }

    // Follows the thrower's animation by polling and runs through three frame windows: cards
    // appear in the hand, cards leave the hand for the table, the throw ends. Between the windows
    // nothing happens. It relies on ShowPlay having set the text, position and style together.
    template<int32_t S>
    void ShedTableView<S>::WatchThrow(int32_t style)
    {
        if (System::String::IsNullOrEmpty(playText) || style < 1 || style > N::kStyles)
            return;
        if (playPosition >= LengthOf(throwerAnimators))
            return;
        // Styles start at 1, the table of watches at 0.
        const ShedThrowWatch& w = kWatches[style - 1];
        Ref<MorvaEngine::Animator> animator = throwerAnimators->at(playPosition);
        // Turns the animation's progress into a frame number of this style: a progress of 0.5 in a
        // clip of 60 frames is frame 30. The cast drops the fraction.
        const int32_t frame = (int32_t)(animator->GetCurrentAnimatorStateInfo(0).get_normalizedTime() * (float)w.frameCount);
        if (frame >= w.firstFrom && frame <= w.firstTo)
        {
            // The windows are ranges, since a rendered frame may step over any single animation
            // frame. The flag keeps the step to one run although several frames fall into the
            // window.
            if (!throwCueSeen)
            {
                throwCueSeen = true;
                ShowHeldCards(true);
            }
        }
        else if (frame >= w.releaseFrom && frame <= w.releaseTo)
        {
            // The flag is set before the work, and the end branch below tests the same flag, so
            // the cards are laid out once per throw.
            if (!cardsLaidOut)
            {
                cardsLaidOut = true;
                // The held copies go in the same frame in which the table cards appear, so the
                // play is not seen twice.
                ShowHeldCards(false);
                LayOutPlayedCards();
            }
        }
        else if (frame >= w.endFrom)
        {
            // The last window has no upper end, so even a long frame that jumps far ahead is
            // caught. The animator parameter returns to 0, and the zero style stops Update from
            // calling this again.
            animator->SetInteger(throwStyleHash, 0);
            SetActive(throwers->at(playPosition), false);
            throwStyle = 0;
            // If the release window was stepped over as a whole, the cards would be missing from
            // the table; this lays them out at the end instead.
            if (!cardsLaidOut)
            {
                cardsLaidOut = true;
                LayOutPlayedCards();
            }
        }
    }

    // Shows the play's cards in the thrower's hand or, with show false, hides all of them. Hiding
    // takes the same loop with a count of 0. A play of three cards in a row of five shows the
    // first three and hides the other two; cards beyond the row's length are not shown.
    template<int32_t S>
    void ShedTableView<S>::ShowHeldCards(bool show)
    {
        CardRow held = HeldRow(playPosition);
        if (held.Get() == nullptr)
            return;
        Ref<Array<StringRef>> values = show && playText.Get() != nullptr ? playText->Split(ShedCardLogic::kCardSeparator) : Ref<Array<StringRef>>();
        const int32_t count = values.Get() != nullptr ? values->get_Length() : 0;
        for (int32_t j = 0; j < held->get_Length(); ++j)
        {
            if (j < count)
                RulesObject()->ShowCardMesh(values->at(j), held->at(j));
            else
                held->at(j)->get_gameObject()->SetActive(false);
        }
    }

    // Puts the stored play on the table: each card gets its mesh, a slightly random place near its
    // slot and a short slide. The row goes back to its home pose first, also when the text turns
    // out to be empty.
    template<int32_t S>
    void ShedTableView<S>::LayOutPlayedCards()
    {
        ResetPlayRow(playPosition + 1);
        CardRow row = RulesPlayRow(playPosition);
        if (row.Get() == nullptr || System::String::IsNullOrEmpty(playText))
            return;
        Ref<Array<StringRef>> values = playText->Split(ShedCardLogic::kCardSeparator);
        const int32_t count = values->get_Length();
        Ref<Rules> rules = RulesObject();
        // Which axis the jitter and the slide take: z for my position (and the two-seat
        // opponent), x for the others; the slide goes away from the player.
        const bool onZ = playPosition == 0 || (S == 2 && playPosition == 1);
        const float slide = playPosition == 2 ? -N::kSlide : playPosition == 0 ? -N::kSlide : N::kSlide;
        for (int32_t k = 0; k < count; ++k)
        {
            const int32_t slot = PlaySlot(count, k);
            // A slot outside the row drops that card and goes on with the next.
            if (slot < 0 || slot >= row->get_Length())
                continue;
            CardRef card = row->at(slot);
            rules->ShowCardMesh(values->at(k), card);
            // A random whole number times a small scale, drawn per card, so the cards do not lie
            // in a perfect line.
            const float jitter = (float)MorvaEngine::Random::Range(N::kJitterLow, N::kJitterHigh) * N::kJitterScale;
            Ref<MorvaEngine::Transform> t = card->get_transform();
            // Starts from the recorded home and not from the current position; otherwise jitter
            // and slide would add up from play to play.
            Vector3 local = RowHomePositions(playPosition + 1)->at(slot);
            // Each card lies one step higher than the one before, so card k covers card k - 1
            // where they overlap.
            local.y = N::kPlayedHeight + N::kPlayedStep * (float)k;
            (onZ ? local.z : local.x) += jitter;
            t->set_localPosition(local);
            // Read after the local position is set: the card begins at its jittered place and the
            // tween carries it to this world position plus the slide.
            Vector3 world = t->get_position();
            (onZ ? world.z : world.x) += slide;
            Tween::MoveToPosition(card->get_gameObject(), world, N::kSlideTime);
        }
    }

    // Puts every thrower back to the pose recorded in LinkRules. PlaceThrowers only adds offsets,
    // so without this return they would drift further with each throw.
    template<int32_t S>
    void ShedTableView<S>::ResetThrowers()
    {
        for (int32_t i = 0; i < LengthOf(throwerAnimators) && i < LengthOf(throwerHomePositions); ++i)
        {
            Ref<MorvaEngine::Transform> t = throwerAnimators->at(i)->get_transform();
            t->set_localPosition(throwerHomePositions->at(i));
            t->set_localEulerAngles(throwerHomeAngles->at(i));
        }
    }

    // Applies one placement to the thrower of the current play. A start placement first brings all
    // throwers home, whereas a b placement adds its offset to wherever the thrower stands now.
    template<int32_t S>
    void ShedTableView<S>::PlaceThrowers(int32_t placement)
    {
        if (placement < 0 || placement >= kPlacements)
            return;
        if (IsStartPlacement(placement))
        {
            // The cue flags are cleared here as well as in ShowPlay, so the windows of WatchThrow
            // count afresh from the start of the placement.
            throwCueSeen = false;
            cardsLaidOut = false;
            ResetThrowers();
        }
        // The reset above has already happened when this returns, so the throwers are home even if
        // the position has no thrower.
        if (playPosition < 0 || playPosition >= S || playPosition >= LengthOf(throwerAnimators))
            return;
        // The columns of the tables are view positions; the guard above has already limited the
        // position to fewer than S.
        const ThrowerMove& move = S == 3 ? kThrowerMoves3[placement][playPosition] : kThrowerMoves2[placement][playPosition % 2];
        if (!move.moves)
            return;
        Ref<MorvaEngine::Transform> t = throwerAnimators->at(playPosition)->get_transform();
        const Vector3 delta(move.dx, move.dy, move.dz);
        if (move.world)
            t->set_position(t->get_position() + delta);
        else
            t->set_localPosition(t->get_localPosition() + delta);
        if (move.ey != 0.0f)
            t->set_localEulerAngles(t->get_localEulerAngles() + Vector3(0.0f, move.ey, 0.0f));
    }

    // With show set exactly one of the two marks is on: the first for flag 0, the second for any
    // other flag. With show false both go off. A row with fewer than two marks is left alone.
    template<int32_t S>
    void ShedTableView<S>::ShowThrowMark(int32_t position, int32_t flag, bool show)
    {
        ObjectRow marks = ThrowMarks(position);
        if (LengthOf(marks) < 2)
            return;
        SetActive(marks->at(0), show && flag == 0);
        SetActive(marks->at(1), show && flag != 0);
    }

    // Returns a row, numbered from 1, to its recorded poses. ShowPlay accepts position 2 at either
    // table, so a two-seat table can ask for row 3 here; the range test turns that into no action.
    template<int32_t S>
    void ShedTableView<S>::ResetPlayRow(int32_t row)
    {
        if (row < 1 || row > S)
            return;
        CardRow slots = RulesObject()->PlayRow(row);
        Vectors positions = RowHomePositions(row);
        Vectors angles = RowHomeAngles(row);
        if (slots.Get() == nullptr || positions.Get() == nullptr)
            return;
        // Stops at the shorter of the two arrays. The angles have the same length as the positions
        // because LinkRules makes both from one count.
        for (int32_t i = 0; i < slots->get_Length() && i < positions->get_Length(); ++i)
        {
            Ref<MorvaEngine::Transform> t = slots->at(i)->get_transform();
            t->set_localPosition(positions->at(i));
            t->set_localEulerAngles(angles->at(i));
        }
    }

    // [SECTION] Camera, effects and the settlement
    // The table is a flat view under a fixed camera: the switch between the top-down and the
    // angled view changes the seat panels' form and the places the scene gives for each view;
    // the camera and the effects stay where the scene put them (no view of the flat table
    // lies elsewhere).
    template<int32_t S>
    void ShedTableView<S>::ToggleCameraView()
    {
        topDownCamera = !topDownCamera;
        // The seat views take their compact form exactly while the top-down view is on. ShowPlay
        // reads the same flag and then skips the throw.
        if (seatGroup.Get() != nullptr)
            seatGroup->SetCompactAll(topDownCamera);
        TransformRow targets = topDownCamera ? cameraTargetsTop : cameraTargetsAngled;
        if constexpr (S == 3)
        {
            // Only the first two movers are placed, and each needs a target with the same index.
            // The two-seat table has no movers in this step and moves its centre object to the
            // first target instead.
            for (int32_t i = 0; i < 2 && i < LengthOf(cameraMovers) && i < LengthOf(targets); ++i)
                cameraMovers->at(i)->get_transform()->set_position(targets->at(i)->get_position());
        }
        else if (LengthOf(targets) > 0 && MorvaEngine::Object::op_Implicit(centerObject))
            centerObject->get_transform()->set_position(targets->at(0)->get_position());
    }

    template<int32_t S>
    void ShedTableView<S>::ShowPlayEffect(int32_t kind, int32_t position)
    {
        // Unlike HideEffectSlots this clears every slot at both tables, so at most the slot of the
        // new effect is on afterwards. A kind that matches no branch below does only this.
        for (int32_t i = 0; i < LengthOf(effectSlots); ++i)
            SetActive(effectSlots->at(i), false);
        // The second pass number counts only at the two-seat table; with three seats it falls
        // through to the other branches.
        if (kind == N::kEffectPass || (S == 2 && kind == N::kEffectPassTwoSeat))
        {
            SetActive(typeEffect4, true);
            Ref<GameSound> sound = GameSound::get_Instance();
            if (sound.Get() != nullptr)
                sound->Play(T(kPassSound), 1, 1.0f);
            // The effect switches itself off through the delayed action, in any phase of the
            // round.
            StartDelay(ShedDelay::HideEffect4, 0, N::kEffectSeconds);
        }
        else if (kind == N::kEffectFirstSprite || kind == N::kEffectSecondSprite)
        {
            // Label and slot at one index belong together, so the position must exist in both
            // arrays before either is touched. These two effects have no delay and stay until the
            // slots are next hidden.
            if (position < 0 || position >= LengthOf(effectLabels) || position >= LengthOf(effectSlots))
                return;
            GameUtil::SetItemVisual(effectLabels->at(position), T(kind == N::kEffectFirstSprite ? kEffectSpriteA : kEffectSpriteB), StringRef(), false,
                                    StringRef());
            SetActive(effectSlots->at(position), true);
        }
        else if (kind == N::kEffectSeven)
        {
            SetActive(typeEffect7, true);
            StartDelay(ShedDelay::HideEffect7, 0, N::kEffectSeconds);
        }
    }

    // Shows the outcome for one position, counted from 1, unlike the positions of ShowPlay. It
    // clears the table's centre, panels and banners first, then picks sound, extra object and seat
    // animation by the sign of the score change.
    template<int32_t S>
    void ShedTableView<S>::ShowSettlementResult(int32_t position)
    {
        Ref<RequestApi> api = RequestApi::get_Instance();
        if (api.Get() == nullptr)
            return;
        if constexpr (S == 2)
            api->MarkPlayerAtSeat(-1);
        SetActive(centerObject, false);
        if (seatPanels.Get() != nullptr)
        {
            if constexpr (S == 3)
                seatPanels->ShowAll(false);
            else
                seatPanels->SetItemActive(0, false);
        }
        SetActive(winBanner, false);
        SetActive(loseBanner, false);
        SetSeatPanelsState(N::kSettlementSeatsState);
        Ref<Rules> rules = RulesObject();
        const int32_t index = position - 1;
        const ShedInts& deltas = rules->state.scoreDelta;
        // A missing or too short score array gives 0. The test below is for less than 0, so a
        // change of 0 is shown as a win.
        const int32_t value = deltas.Get() != nullptr && index >= 0 && index < deltas->get_Length() ? deltas->at(index) : 0;
        Ref<GameSound> sound = GameSound::get_Instance();
        const int32_t subKind = value < 0 ? kVariantLost : kVariantWon;
        if (value < 0)
        {
            if (sound.Get() != nullptr)
                sound->Play(T(kLoseSound), 1, 1.0f);
            SetActive(settlementExtraB, true);
            if (seatGroup.Get() != nullptr)
                seatGroup->SetAnimInt(0, seatAnimHash, MorvaEngine::Random::Range(kRandomLoseLow, kRandomLoseHigh));
        }
        else
        {
            if (sound.Get() != nullptr)
                sound->Play(T(kWinSound), 1, 1.0f);
            SetActive(settlementExtraA, true);
            // After two seconds panel 0 appears again, provided the round's phase is not 0 by
            // then. The two other delays only wait and change nothing.
            StartDelay(ShedDelay::ShowSeatPanel, 0, 2.0f);
            StartDelay(ShedDelay::WaitA, 0, 3.0f);
            StartDelay(ShedDelay::WaitB, 0, 3.5f);
            if (seatGroup.Get() != nullptr)
                seatGroup->SetAnimInt(0, seatAnimHash, MorvaEngine::Random::Range(kRandomWinLow, kRandomWinHigh));
        }
        // Stays -1 unless the pick below chooses one, and then the panel keeps its animation.
        int32_t variant = -1;
        GameUtil::PickRandomVariant(1, kVariantKind, variantFlag, variantCounter, variant, 0, subKind);
        if (variant >= 0 && seatPanels.Get() != nullptr)
            seatPanels->SetAnimInt(0, seatAnimHash, variant);
        HideEffectSlots();
    }

    // Activates the object if needed and scales it to full size. What happens afterwards is up to
    // the completion method named in the argument table, called on this view's object.
    template<int32_t S>
    void ShedTableView<S>::PopIn(ObjectRef target)
    {
        if (!target->get_activeSelf())
            target->SetActive(true);
        Tween::ScaleTo(target, TweenArgs(Tween::kScale, kPopInScale, kPopTime, kPopInDone, target, get_gameObject()));
    }

    // Shrinks the object to a tenth of its size. It is not deactivated here, so any hiding has to
    // come from the named completion.
    template<int32_t S>
    void ShedTableView<S>::PopOut(ObjectRef target)
    {
        Tween::ScaleTo(target, TweenArgs(Tween::kScale, kPopOutScale, kPopTime, kPopOutDone, target, get_gameObject()));
    }

    template<int32_t S>
    void ShedTableView<S>::QuickHide(ObjectRef target)
    {
        // The move goes through the current view and not through this one; without a current view
        // nothing moves.
        if (current.Get() != nullptr)
            current->QuickMove(target, kQuickHidden.x, kQuickHidden.y, kQuickHidden.z);
    }

    template<int32_t S>
    void ShedTableView<S>::MoveToShowB(ObjectRef target)
    {
        if (!target->get_activeSelf())
            target->SetActive(true);
        Tween::MoveTo(target, TweenArgs(Tween::kPosition, kShowBPosition, kShowBTime, kShowBDone, target, get_gameObject()));
    }

    // [SECTION] Clicks
    template<int32_t S>
    Ref<typename ShedTableView<S>::CaseTable> ShedTableView<S>::ClickCases()
    {
        // Built at the first click and kept. The numbers stored are positions in the key table,
        // which ClickOf turns into actions.
        if (clickCases.Get() != nullptr)
            return clickCases;
        clickCases = New<CaseTable>();
        for (int32_t i = 0; i < 24; ++i)
            clickCases->Add(T(S == 3 ? ShedClickKeys::kThree[i] : ShedClickKeys::kTwo[i]), i);
        return clickCases;
    }

    // The number must be between 0 and 23. ClickCases hands out no others, so OnClick passes on
    // only numbers it found there.
    template<int32_t S>
    ShedClick ShedTableView<S>::ClickOf(int32_t caseNumber)
    {
        return S == 3 ? kClicks3[caseNumber] : kClicks2[caseNumber];
    }

    // The sprite shown on a switch is its stored state: a switch showing the off sprite has its
    // panel closed, so a click opens it. A null item counts as not off.
    template<int32_t S>
    bool ShedTableView<S>::ShowsOff(Ref<UiItem> item)
    {
        return item.Get() != nullptr && System::String::op_Equality(item->spriteName, T(kSwitchOffSprite));
    }

    template<int32_t S>
    void ShedTableView<S>::SetSprite(Ref<UiItem> item, bool on)
    {
        if (MorvaEngine::Object::op_Implicit(item))
            GameUtil::SetItemVisual(item, T(on ? kSwitchOnSprite : kSwitchOffSprite), StringRef(), false, StringRef());
    }

    template<int32_t S>
    void ShedTableView<S>::OnCameraButton(Ref<UiItem> item)
    {
        ToggleCameraView();
        SetStateSprite(item);
    }

    // Sends the typed line to the table unless the cooldown still runs. In both cases the field is
    // emptied and the chat panel opened, so a refused line has to be typed again; an empty field
    // does neither.
    template<int32_t S>
    void ShedTableView<S>::SendChat()
    {
        if (!MorvaEngine::Object::op_Implicit(chatInput))
            return;
        StringRef typed = chatInput->get_text();
        if (System::String::IsNullOrEmpty(typed))
            return;
        Ref<Rules> rules = RulesObject();
        if (rules->chatCooldown < 1)
        {
            // A typed separator would let the text pass for another player's name part.
            StringRef separator = T(app_texts::kCodedSeparator);
            StringRef clean = typed->Replace(separator, System::String::Empty());
            Ref<PlayerInfo> me = MyPlayer();
            // The message is nickname, separator, text and suffix in that order. The receiver
            // tells name and text apart by the separator, so there must be exactly one between
            // them.
            Ref<Array<StringRef>> parts = Array<StringRef>::New(4);
            parts->at(0) = me.Get() != nullptr ? me->Nickname : System::String::Empty();
            parts->at(1) = separator;
            parts->at(2) = clean;
            parts->at(3) = T(kChatSuffix);
            GameUtil::SendTableRequest(System::String::Concat(parts), 0);
            // Shared with SendPhrase: a sent line also holds back the next phrase, and the other
            // way round.
            rules->chatCooldown = kChatCooldown;
        }
        else
            NoticeService::get_Instance()->Show(T(kChatWaitNotice));
        chatInput->set_text(System::String::Empty());
        SetSprite(chatButton, true);
        SetActive(chatPanel, true);
    }

    // Sends a phrase as voice kind, separator, phrase, separator and nickname, under request type
    // 2 where typed chat uses 0. The clicked item carries the phrase in its sprite name. During
    // the cooldown nothing is sent and no notice appears, but the panel closes all the same.
    template<int32_t S>
    void ShedTableView<S>::SendPhrase(Ref<UiItem> item)
    {
        Ref<Rules> rules = RulesObject();
        if (rules->chatCooldown < 1)
        {
            Ref<PlayerInfo> me = MyPlayer();
            StringRef separator = T(app_texts::kCodedSeparator);
            Ref<Array<StringRef>> parts = Array<StringRef>::New(5);
            parts->at(0) = System::ToString(me.Get() != nullptr ? GameBase::GetPlayerNumber(me->UserId, ShedNumbers::kVoiceKind) : 0);
            parts->at(1) = separator;
            parts->at(2) = item->spriteName;
            parts->at(3) = separator;
            parts->at(4) = me.Get() != nullptr ? me->Nickname : System::String::Empty();
            GameUtil::SendTableRequest(System::String::Concat(parts), 2);
            rules->chatCooldown = kChatCooldown;
        }
        if (MorvaEngine::Object::op_Implicit(phrasePanel) && phrasePanel->get_activeSelf())
        {
            SetSprite(menuButton, false);
            phrasePanel->SetActive(false);
        }
    }

    // Finds the hand card drawn under the pointer, or null when there is none, no camera or no
    // hand. Inactive cards are passed over.
    template<int32_t S>
    Ref<CardItem> ShedTableView<S>::HandCardUnderPointer()
    {
        // A card's mesh is the unit square about its centre, scaled by its transform.
        constexpr float kHalfCard = 0.5f;
        Ref<Rules> rules = RulesObject();
        if (!MorvaEngine::Object::op_Implicit(tableCamera) || rules->handCards.Get() == nullptr)
            return nullptr;
        const Vector3 pointer = MorvaEngine::Input::get_mousePosition();
        // The z given here does not affect the hit, as only x and y are compared in the card's own
        // space.
        const Vector3 world = tableCamera->ScreenToWorldPoint(Vector3(pointer.x, pointer.y, 0.0f));
        // Later cards lie over earlier ones.
        for (int32_t i = rules->handCards->get_Length() - 1; i >= 0; --i)
        {
            CardRef card = rules->handCards->at(i);
            if (!MorvaEngine::Object::op_Implicit(card) || !card->get_gameObject()->get_activeInHierarchy())
                continue;
            // In the card's space its scale is already divided out, so one half is the edge for a
            // card of any size: x = 0.4 is a hit, x = 0.6 a miss.
            const Vector3 local = card->get_transform()->InverseTransformPoint(world);
            if (local.x >= -kHalfCard && local.x <= kHalfCard && local.y >= -kHalfCard && local.y <= kHalfCard)
                return card;
        }
        return nullptr;
    }

    template<int32_t S>
    void ShedTableView<S>::ClickHandCard(Ref<UiItem>)
    {
        // A press that lasted kDragIgnored or longer as a drag is not a click, and the cards stay
        // as the drag left them.
        if (dragActive && dragTime >= kDragIgnored)
            return;
        Ref<Rules> rules = RulesObject();
        if (rules->GetMySeat() != rules->state.turnSeat)
            return;
        StringRef cards = rules->GetRaisedCardsText();
        StringRef histogram = ShedCardLogic::BuildHistogram(cards);
        rules->RecordMyPlay(histogram, cards);
        rules->SetTurnControls(!rules->IsPlayAllowed(histogram), true);
    }

    template<int32_t S>
    void ShedTableView<S>::OnHubClick(Ref<UiItem> item, Ref<System::String> text)
    {
        // The hub reports clicks on items anywhere, so only those below this view in the hierarchy
        // are passed on.
        if (MorvaEngine::Object::op_Implicit(item) && item->get_transform()->IsChildOf(get_transform()))
            OnClick(item, text);
    }

    // Runs the action of a clicked item, chosen by the item's object name. The base class sees
    // every click first, also those this table does not know; unknown names then end without
    // effect.
    template<int32_t S>
    void ShedTableView<S>::OnClick(Ref<UiItem> item, StringRef argument)
    {
        TableViewBase::OnClick(item, argument);
        if (!MorvaEngine::Object::op_Implicit(item))
            return;
        Ref<Rules> rules = RulesObject();
        // My server seat, counted from 1; the sort case below subtracts 1 to index the state
        // arrays.
        const int32_t index = rules->GetMySeat();
        StringRef name = item->get_gameObject()->get_name();
        // Only the part before the first slash selects the case, so several items such as name/1
        // and name/2 can share one action.
        StringRef caseText = name->Split(kCasePartSeparator)->at(0);
        int32_t number = -1;
        if (!ClickCases()->TryGetValue(caseText, number))
            return;
        const bool playing = rules->state.phase != 0;
        switch (ClickOf(number))
        {
            case ShedClick::Chat: SendChat(); break;
            case ShedClick::ChatPanel:
            {
                const bool open = ShowsOff(item);
                SetSprite(item, open);
                SetActive(chatPanel, open);
                break;
            }
            case ShedClick::VoicePanel:
            {
                const bool open = ShowsOff(item);
                SetSprite(item, open);
                SetActive(voicePanel, open);
                break;
            }
            case ShedClick::VoiceReset:
                SetSprite(item, false);
                SetActive(voicePanel, false);
                break;
            case ShedClick::LayoutOption: NumberAction(rules->layoutOption); break;
            case ShedClick::Exit:
                rules->OnExitClicked();
                // The button hides itself, so the exit cannot be clicked twice in a row.
                item->get_gameObject()->SetActive(false);
                break;
            case ShedClick::ChangeTable: RequestApi::get_Instance()->QuickJoin(); break;
            case ShedClick::Leave:
            case ShedClick::LeaveBack:
            {
                Ref<GameRoot> root = GameRoot::get_Instance();
                if (MorvaEngine::Object::op_Implicit(root))
                    root->BeginDelayedAction();
                // During a round the player gets a prompt instead of leaving. Otherwise LeaveBack
                // goes back at the two-seat table, and every other combination sends a leave
                // request through the rules.
                if (playing)
                    GameUtil::ShowPrompt();
                else if (S == 2 && ClickOf(number) == ShedClick::LeaveBack)
                    RequestApi::get_Instance()->GoBack();
                else
                    rules->RequestLeave();
                break;
            }
            case ShedClick::Play: rules->PlayRaisedCards(); break;
            case ShedClick::Sort:
            {
                // Each click flips between the two orders, and the hand is laid out again with the
                // new one.
                rules->sortByCount = rules->sortByCount == 0 ? 1 : 0;
                const int32_t left = index >= 1 && index <= S ? rules->state.cardsLeft->at(index - 1) : 0;
                rules->LayOutHand(true, ShedNumbers::kHandStartX, ShedNumbers::kHandSpacing, ShedNumbers::kHandSize, left, rules->sortByCount);
                break;
            }
            case ShedClick::Hint: rules->AutoSelect(); break;
            // A pass travels as a play without cards.
            case ShedClick::Pass: rules->SendPlay(System::String::Empty(), false); break;
            case ShedClick::ContinueRestore:
                if constexpr (S == 2)
                    MorvaEngine::Debug::LogError(System::String::Concat(T("ShedTableView: continue "), System::ToString(rules->savedSeat)));
                rules->ShowSettlement(false);
                rules->ResetRound();
                if (S == 3 && IsSeated())
                    SetActive(rules->readyButton, true);
                // Comes after the round reset, so the restored score of seat 1 is not wiped by it.
                // This line is what sets this case apart from Continue.
                rules->RestoreSeatScore(1);
                break;
            case ShedClick::Continue:
                rules->ShowSettlement(false);
                rules->ResetRound();
                if (S == 3 && IsSeated())
                    SetActive(rules->readyButton, true);
                break;
            case ShedClick::HandCard: ClickHandCard(item); break;
            case ShedClick::Phrase: SendPhrase(item); break;
            case ShedClick::AutoPlayOff: rules->StopAutoPlay(); break;
            case ShedClick::AutoPlayOn: rules->StartAutoPlay(); break;
            case ShedClick::PromptIndicator: GameUtil::ShowPromptWithIndicator(); break;
            case ShedClick::SidePanel:
            {
                const bool open = ShowsOff(item);
                SetActive(sidePanel, open);
                SetSprite(item, open);
                break;
            }
            case ShedClick::ChatHeight:
            {
                const bool raise = ShowsOff(item);
                SetSprite(item, raise);
                if (MorvaEngine::Object::op_Implicit(chatPanel))
                    chatPanel->get_transform()->set_position(raise ? kChatRaised : kChatLowered);
                break;
            }
            case ShedClick::PhraseSwitch:
            {
                const Vector3 hidden = PhraseHidden();
                // The panel is first put at the starting point of its slide and then moved. A
                // click during an unfinished slide therefore starts from a defined place, not from
                // wherever the panel happens to be.
                if (phrasePanel->get_activeSelf())
                {
                    phrasePanel->get_transform()->set_position(kShowBPosition);
                    MoveToShow(phrasePanel, hidden.x, hidden.y, hidden.z);
                }
                else
                {
                    phrasePanel->get_transform()->set_position(hidden);
                    MoveToShow2(phrasePanel, kShowBPosition.x, kShowBPosition.y, kShowBPosition.z);
                }
                break;
            }
            case ShedClick::PhraseClose:
            case ShedClick::PhraseCloseQuiet:
            {
                const Vector3 hidden = PhraseHidden();
                // Closing starts at y = -10, below the shown place at y = -3, so the slide to the
                // hidden place at y = -38.1 is shorter than the one of the switch.
                phrasePanel->get_transform()->set_position(kPhraseClosing);
                MoveToShow(phrasePanel, hidden.x, hidden.y, hidden.z);
                // The quiet close leaves the menu button's sprite as it is.
                if (ClickOf(number) == ShedClick::PhraseClose)
                    SetSprite(menuButton, false);
                break;
            }
            case ShedClick::Screenshot: GameUtil::SaveScreenshot(); break;
            default: break;
        }
    }

    template<int32_t S>
    MorvaEngine::Vector3 ShedTableView<S>::PhraseHidden() const
    {
        return S == 3 ? panelHiddenPosition : kPanelHidden;
    }

    // [SECTION] Labels
    template<int32_t S>
    Ref<System::String> ShedTableView<S>::Signed(int32_t value)
    {
        // 5 becomes "+5", while 0 stays "0" and -3 stays "-3".
        return value > 0 ? System::String::Concat(T(kPlusPrefix), System::ToString(value)) : System::ToString(value);
    }

    template<int32_t S>
    Ref<typename ShedTableView<S>::CaseTable> ShedTableView<S>::LabelCases()
    {
        // Built on first use like the click table; the stored number is the key's index, which is
        // the case number in FillLabel.
        if (labelCases.Get() != nullptr)
            return labelCases;
        labelCases = New<CaseTable>();
        if constexpr (S == 3)
            for (int32_t i = 0; i < 32; ++i)
                labelCases->Add(T(kLabelKeys3[i]), i);
        else
            for (int32_t i = 0; i < 23; ++i)
                labelCases->Add(T(kLabelKeys2[i]), i);
        return labelCases;
    }

    // Sets an item's text and, unless keepLabelText is set, also stores it in labelText, which the
    // engine can read as a field. The name and parameter labels leave the stored text alone.
    template<int32_t S>
    void ShedTableView<S>::SetLabel(Ref<UiItem> item, StringRef text, bool keepLabelText)
    {
        GameUtil::SetItemVisual(item, System::String::Empty(), text, false, StringRef());
        if (!keepLabelText)
            labelText = text;
    }

    // Fills one label from the rules' state or my player record, chosen by the item's action name.
    // Items without a known key get only the base update. Labels numbered by view position are
    // mapped to server seats first, because the state arrays are in seat order.
    template<int32_t S>
    void ShedTableView<S>::FillLabel(Ref<UiItem> item)
    {
        UpdateItem(item);
        StringRef key = item.Get() != nullptr ? item->actionName : StringRef();
        int32_t which = -1;
        if (key.Get() == nullptr || !LabelCases()->TryGetValue(key, which))
            return;
        Ref<Rules> rules = RulesObject();
        Ref<PlayerInfo> me = MyPlayer();
        // View positions count from 1, array indices from 0: if view position 1 is server seat 3,
        // the index is 2.
        auto pos = [&](int32_t k) { return rules->FromViewPosition(k) - 1; };
        // A missing array or an index outside it reads as 0, so labels can be filled before a
        // state has arrived.
        auto at = [](const ShedInts& values, int32_t index) { return values.Get() != nullptr && index >= 0 && index < values->get_Length() ? values->at(index) : 0; };
        auto param = [&]() -> StringRef {
            Ref<System::Object> v = item->valueHolder.Get() != nullptr ? item->valueHolder->GetValue() : Ref<System::Object>();
            return As<System::String>(v);
        };
        // These labels need a first parameter that converts to a number.
        auto paramIndex = [&]() { return System::Convert::ToInt32(item->parameters->at(0)); };
        auto result = [&](int32_t k, bool withIcon) {
            labelPosition = pos(k);
            const bool lost = at(rules->state.scoreDelta, labelPosition) < 0;
            GameUtil::SetItemVisual(item, T(lost ? kLoseSprite : kWinSprite), StringRef(), false, StringRef());
            // The icons are indexed by view position k - 1, not by the seat index that the score
            // uses. The third and fourth result labels of a trio set only their own sprite,
            // without touching the icons.
            if (withIcon && k - 1 < LengthOf(resultIcons))
                rules->SetControlState(resultIcons->at(k - 1), T(lost ? kLoseIcon : kWinIcon), -1, 1);
        };
        auto signedAt = [&](const ShedInts& values, int32_t k) {
            labelPosition = pos(k);
            SetLabel(item, Signed(at(values, labelPosition)), false);
        };
        // The two-seat cases past 9 map onto the three-seat ones they repeat.
        if constexpr (S == 2)
        {
            // Cases 11 to 20 are finished here and return. 21 and 22 take the number of their
            // three-seat twin and go on to the switch below, as do 0 to 10, which mean the same at
            // both tables.
            switch (which)
            {
                case 11: case 12: signedAt(rules->state.scoreDelta, which - 10); return;
                case 13: case 14: signedAt(rules->state.seatValuesF, which - 12); return;
                case 15: case 16: signedAt(rules->state.seatValuesD, which - 14); return;
                case 17: case 18:
                case 19: case 20:
                {
                    // 17 and 19 give view position 1, 18 and 20 give 2. Only the first pair also
                    // sets the result icon.
                    const int32_t k = which <= 18 ? which - 16 : which - 18;
                    labelPosition = pos(k);
                    const bool lost = at(rules->state.scoreDelta, labelPosition) < 0;
                    // At this table the text follows from the sign of the score change, not from
                    // the number of cards left as in cases 21 to 23 of the other.
                    labelText = T(lost ? kCardsLeftText : kNoCardsText);
                    if (which <= 18 && k - 1 < LengthOf(resultIcons))
                        rules->SetControlState(resultIcons->at(k - 1), T(lost ? kLoseIcon : kWinIcon), -1, 1);
                    SetLabel(item, labelText, false);
                    return;
                }
                case 21: which = 30; break;
                case 22: which = 31; break;
                default: break;
            }
        }
        switch (which)
        {
            case 0:
                // My nickname appears here only in the top-down view; the angled view shows the
                // fixed text.
                SetLabel(item, topDownCamera && me.Get() != nullptr ? me->Nickname : T(kFixedNameText), true);
                break;
            case 1: case 3: case 2: case 4:
            {
                StringRef value = param();
                if (value.Get() == nullptr)
                    break;
                // The four parameter labels share this code. 1 and 3 store the name's index and
                // show the value, 2 only shows the formatted value, and 4 only stores the index.
                if (which != 2)
                    item->stateText = System::ToString(GameUtil::IndexOfName(value));
                if (which == 2)
                    SetLabel(item, GameUtil::FormatCodedText(value), true);
                else if (which != 4)
                    SetLabel(item, value, true);
                break;
            }
            case 5: SetLabel(item, me.Get() != nullptr ? me->Nickname : System::String::Empty(), false); break;
            case 6: SetLabel(item, me.Get() != nullptr ? GameBase::GetPlayerText(me->UserId, 1) : System::String::Empty(), false); break;
            case 7: SetLabel(item, System::ToString(me.Get() != nullptr ? me->get_Coins() : 0), false); break;
            case 8: SetLabel(item, System::String::Concat(T(kLevelPrefix), System::ToString(me.Get() != nullptr ? me->GetLevel() : 0)), false); break;
            case 9: break;
            case 10:
                SetLabel(item, System::String::Concat(T(S == 3 ? kSeatPrefix3 : kSeatPrefix2), System::ToString(rules->savedSeat)), false);
                break;
            case 11:
                labelPosition = pos(1);
                SetLabel(item, System::String::Concat(T(kDeltaPrefix), System::ToString(at(rules->state.scoreDelta, labelPosition))), false);
                break;
            // The subtraction gives the view position: 12 is 1, 13 is 2, 14 is 3. The trios below
            // work alike.
            case 12: case 13: case 14: signedAt(rules->state.scoreDelta, which - 11); break;
            case 15: case 16: case 17: signedAt(rules->state.seatValuesF, which - 14); break;
            case 18: case 19: case 20: signedAt(rules->state.seatValuesD, which - 17); break;
            case 21: case 22: case 23:
                labelPosition = pos(which - 20);
                SetLabel(item, T(at(rules->state.cardsLeft, labelPosition) != 0 ? kCardsLeftText : kNoCardsText), false);
                break;
            case 24: case 25: case 26: result(which - 23, true); break;
            case 27: case 28: case 29: result(which - 26, false); break;
            case 30:
            {
                const int32_t index = paramIndex();
                // The index comes from the item's parameter and is not range-checked, so it must
                // exist in seatCoins; the same holds for seatNames in the next case.
                SetLabel(item, System::ToString(rules->seatCoins->at(index)), false);
                break;
            }
            case 31:
            {
                const int32_t index = paramIndex();
                SetLabel(item, rules->seatNames->at(index), false);
                break;
            }
            default: break;
        }
    }

    // One description serves both seat counts, so three-seat fields such as playRow2 and
    // throwMarks2 are registered for the two-seat table as well. The code that uses such rows
    // tests for null or length.
    template<int32_t S>
    QUORAX_DESCRIBE(ShedTableView<S>)
    {
        QUORAX_FIELD(handCards);
        QUORAX_FIELD(playRow0);
        QUORAX_FIELD(playRow1);
        QUORAX_FIELD(playRow2);
        QUORAX_FIELD(heldRow0);
        QUORAX_FIELD(heldRow1);
        QUORAX_FIELD(heldRow2);
        QUORAX_FIELD(handParent);
        QUORAX_FIELD(cardsLeftLabels);
        QUORAX_FIELD(readyButton);
        QUORAX_FIELD(joinButtonA);
        QUORAX_FIELD(joinButtonB);
        QUORAX_FIELD(turnControls);
        QUORAX_FIELD(turnButton);
        QUORAX_FIELD(passButton);
        QUORAX_FIELD(followButton);
        QUORAX_FIELD(playButton);
        QUORAX_FIELD(settlementPanel);
        QUORAX_FIELD(extraPanel);
        QUORAX_FIELD(winBanner);
        QUORAX_FIELD(loseBanner);
        QUORAX_FIELD(resultCountLabels);
        QUORAX_FIELD(resultCountMarks);
        QUORAX_FIELD(settlementExtraA);
        QUORAX_FIELD(settlementExtraB);
        QUORAX_FIELD(countdownLabel);
        QUORAX_FIELD(passMarks);
        QUORAX_FIELD(stateObject);
        QUORAX_FIELD(effectSlots);
        QUORAX_FIELD(effectLabels);
        QUORAX_FIELD(tableCamera);
        QUORAX_FIELD(throwers);
        QUORAX_FIELD(resultIcons);
        QUORAX_FIELD(centerObject);
        QUORAX_FIELD(throwMarks0);
        QUORAX_FIELD(throwMarks1);
        QUORAX_FIELD(throwMarks2);
        QUORAX_FIELD(typeEffect7);
        QUORAX_FIELD(typeEffect4);
        QUORAX_FIELD(auxObject);
        QUORAX_FIELD(cameraTargetsTop);
        QUORAX_FIELD(cameraTargetsAngled);
        QUORAX_FIELD(cameraMovers);
        QUORAX_FIELD(seatPanelAnchor);
        QUORAX_FIELD(chatInput);
        QUORAX_FIELD(chatPanel);
        QUORAX_FIELD(chatButton);
        QUORAX_FIELD(voicePanel);
        QUORAX_FIELD(phrasePanel);
        QUORAX_FIELD(menuButton);
        QUORAX_FIELD(tableCloth);
        QUORAX_FIELD(seatValueLabel);
        QUORAX_FIELD(labelText);
        QUORAX_FIELD(labelPosition);
        QUORAX_CONSTRUCTOR();
        QUORAX_METHOD(Awake);
        QUORAX_METHOD(Start);
        QUORAX_METHOD(Update);
        QUORAX_METHOD(OnDestroy);
        QUORAX_METHOD(OnSecondTick);
        QUORAX_METHOD(DelayedAction);
        QUORAX_METHOD(ShowPlay);
        QUORAX_METHOD(WatchThrow1);
        QUORAX_METHOD(WatchThrow2);
        QUORAX_METHOD(WatchThrow3);
        QUORAX_METHOD(WatchThrow4);
        QUORAX_METHOD(PlaceThrowers1);
        QUORAX_METHOD(PlaceThrowers1b);
        QUORAX_METHOD(PlaceThrowers2);
        QUORAX_METHOD(PlaceThrowers2b);
        QUORAX_METHOD(PlaceThrowers3);
        QUORAX_METHOD(PlaceThrowers3b);
        QUORAX_METHOD(PlaceThrowers4);
        QUORAX_METHOD(ResetPlayRow);
        QUORAX_METHOD(CreateHandCards);
        QUORAX_METHOD(FillSeatPanels);
        QUORAX_METHOD(RestartRound);
        QUORAX_METHOD(ToggleCameraView);
        QUORAX_METHOD(ShowPlayEffect);
        QUORAX_METHOD(ShowSettlementResult);
        QUORAX_METHOD(PopIn);
        QUORAX_METHOD(PopOut);
        QUORAX_METHOD(MoveToShowB);
        QUORAX_METHOD(QuickHide);
        QUORAX_METHOD(BadgeScale);
        QUORAX_METHOD(HideObject);
        QUORAX_METHOD(HideGameObject);
        QUORAX_METHOD(FillLabel);
        QUORAX_METHOD(OnClick);
        QUORAX_METHOD(OnCameraButton);
    }

    // The member bodies live in this source file, so other files can link only against the seat
    // counts instantiated here. A further count would need its line here, a registration below and
    // a variant in the code that tests S.
    template class ShedTableView<3>;
    template class ShedTableView<2>;
}

// Each instantiation is a class of its own and is registered separately.
FIXED_REGISTER_INSTANCE(game::ShedTableView<3>, game::kGameImage);
FIXED_REGISTER_INSTANCE(game::ShedTableView<2>, game::kGameImage);
