/*
 * Runs the scene side of the climbing card table and passes input, table messages and timer ticks
 * to the current CardGame4Rules. Awake makes the rules if there are none, starts the repeating
 * tick and, when the scene brings a card prefab and pool parent, builds the pool and binds the
 * rules to the scene's objects. Start brings the rules into play and takes table traffic and item
 * clicks as its last steps. From then on Update turns keys and touches into plays, while the rules
 * call back to change what is shown. OnDestroy takes the handlers off and releases the rules.
 */
#include "Game/Games/CardGame4/CardGame4View.h"

#include "Game/Common/AssetLoader.h"
#include "Game/Common/CardMesh.h"
#include "Game/Common/GameRoot.h"
#include "Game/Common/GameUtil.h"
#include "Game/Common/ItemPanelBase.h"
#include "Game/Session/ItemList.h"
#include "Game/Common/ListView.h"
#include "Game/Common/MessageBoxArgs.h"
#include "Game/Common/SettingsMenu.h"
#include "Game/Common/TableHelpers.h"
#include "Game/Common/UiItem.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Games/CardGame4/CardGame4HandCard.h"
#include "Game/Games/CardGame4/CardGame4Rules.h"
#include "Game/Games/CardGame4/CardGame4Texts.h"
#include "Game/Common/Services/NoticeService.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Common/TextLabel.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/Room/SessionController.h"
#include "Game/Session/SeatViewGroup.h"
#include "Managed/Api/Animation/Animator.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Core/Object.h"
#include "Managed/Api/Input/Input.h"
#include "Managed/Api/Physics/Physics.h"
#include "Managed/Api/Rendering/Camera.h"
#include "Managed/Api/Rendering/Renderer.h"
#include "Managed/Api/Text/TextGenerator.h"
#include "Managed/UI/Widgets/InputField.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/Delegate.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Platform/ClassLibrary/String.h"

#include <limits>

namespace game::cardgame4
{
    using System::String;
    using MorvaEngine::Vector3;
    namespace vt = view_texts;

    namespace card_game4_view
    {
        using StringRef = Ref<System::String>;
        StringRef ViewNum(int32_t value) { return System::ToString(value); }
        StringRef ViewFlag(bool value) { return value ? QUORAX_STR("true") : QUORAX_STR("false"); }
        // Gives "null" for a missing object, so a log line can name an object without checking it
        // first.
        StringRef ViewName(const Ref<MorvaEngine::GameObject>& object)
        {
            return MorvaEngine::Object::op_Implicit(object) ? object->get_name() : QUORAX_STR("null");
        }
        StringRef ViewText(const char* text) { return StringRef(QuoraxStringNew(text)); }
        void ViewShow(const Ref<MorvaEngine::GameObject>& object, bool active)
        {
            if (MorvaEngine::Object::op_Implicit(object))
                object->SetActive(active);
        }
        // Asks the engine instead of comparing the reference with null, so an object the engine
        // has destroyed counts as gone although a reference to it remains.
        bool ViewLive(const Ref<MorvaEngine::Object>& object) { return MorvaEngine::Object::op_Implicit(object); }
        bool ViewSeated()
        {
            Ref<SessionController> session = SessionController::Instance;
            return session.Get() != nullptr && session->get_IsSeated();
        }
        int32_t ViewMyState()
        {
            Ref<PlayerInfo> me = RequestApi::get_Instance()->get_MyPlayer();
            // 0 also stands for "no player record", so a caller can't tell the two apart from this
            // value.
            return me.Get() != nullptr ? me->State : 0;
        }
    }

    using namespace card_game4_view;

    // Turns the two animator parameter names into hashes once, so later animator calls can use the
    // numbers instead of looking up text.
    CardGame4View::CardGame4View()
        : throwCue1Done(false), throwCue2Done(false), throwAnimParam(MorvaEngine::Animator::StringToHash(ViewText(kThrowParameter))),
          seatEffectParam(MorvaEngine::Animator::StringToHash(ViewText(kSeatEffectParameter))), shownSeat(0)
    {
        // Only the space is made here; BindRules fills the entries, one for each throw animator,
        // so there may be no more than kSeats of those.
        seatEffectAnimators = Array<Ref<MorvaEngine::Animator>>::New(kSeats);
        cardDepth = kFirstCardDepth;
    }

    // [SECTION] Life cycle
    void CardGame4View::Awake()
    {
        LevelLog::Info(String::Concat(ViewText(vt::kAwakeLog), System::ToString(get_PlayerCount())));
        LoadSeatGroup(get_PlayerCount());
        LoadSeatList(kSeatListNumber);
        if (Ref<SessionController> session = SessionController::Instance; session.Get() != nullptr)
        {
            // The handler is kept in a field because OnDestroy has to hand the same one back to
            // the session.
            m_RoomTimerHandler = System::Action<>::Bind<&CardGame4View::OnRoomTimer>(Ref<CardGame4View>(this));
            session->add_Code5025Callback(m_RoomTimerHandler);
        }
        chatLines = New<StringList>();
        // Rules that are already current are kept. This comes before the tick is started, since
        // Tick looks the rules up.
        if (CardGame4Rules::get_Current().Get() == nullptr)
            CardGame4Rules::SetCurrent(New<CardGame4Rules>());
        m_SeatedHandler = System::Action<>::Bind<&CardGame4View::OnSeatedChanged>(Ref<CardGame4View>(this));
        GameBase::add_SeatedStateChanged(m_SeatedHandler);
        // The first call comes after kFirstTick and the next ones kTickRate apart, until OnDestroy
        // cancels them by the same name.
        InvokeRepeating(ViewText(vt::kTickMethod), kFirstTick, kTickRate);
        if (CardGame4Rules::get_Current().Get() == nullptr)
            LevelLog::Error(ViewText(vt::kNoRules));
        // A table scene that brings its card prefab and pool parent is set up here, so Start
        // finds the pool made and the scene's objects bound (a loaded scene's empty pool
        // array counts as none).
        if ((cardPool.Get() == nullptr || cardPool->get_Length() == 0) && ViewLive(cardPrefab) && ViewLive(cardPoolParent))
        {
            // The order matters: the array must exist before CreateCardPool fills its slots, and
            // the cards must exist before BindRules collects their hand card components.
            AllocCardPool();
            CreateCardPool();
            BindRules();
        }
    }

    void CardGame4View::Start()
    {
        if (ViewLive(quickChatPanel))
        {
            quickChatPanel->SetActive(true);
            // The count comes from the array itself, so the list grows with kQuickTexts.
            const int32_t n = (int32_t)(sizeof(vt::kQuickTexts) / sizeof(vt::kQuickTexts[0]));
            Ref<Array<Ref<System::Object>>> phrases = Array<Ref<System::Object>>::New(n);
            for (int32_t i = 0; i < n; ++i)
                phrases->at(i) = ViewText(vt::kQuickTexts[i]);
            if (ViewLive(quickChatList))
                ListViewUtil::Fill(quickChatList, phrases, nullptr, 1);
            quickChatPanel->SetActive(false);
        }
        if (ViewLive(voiceButton))
            voiceButton->SetEnabled(true);
        // Falls back to the view's own transform, so throwRelay is set from here on even if the
        // scene names none.
        if (!ViewLive(throwRelay))
            throwRelay = get_gameObject()->GetComponent<MorvaEngine::Transform>();
        // The room screen learns whether this is a room's table (seated: its room view over the
        // table) before the rules read IsSeated; at any other table it closes. A controller
        // without its screen (no Root: not made from the room screen's prefab) has no view to show.
        if (Ref<SessionController> session = SessionController::Instance;
            MorvaEngine::Object::op_Implicit(session) && MorvaEngine::Object::op_Implicit(session->Root))
            session->PrepareForTable();
        // Used without a null check because Awake has made sure that rules are current.
        Ref<CardGame4Rules> rules = CardGame4Rules::get_Current();
        rules->viewReady = true;
        rules->OnBind();
        // Read after PrepareForTable, which can change it, and kept in a local so that the
        // avatars, the voice button and the labels below all follow one answer.
        const bool seated = ViewSeated();
        LevelLog::Error(String::Concat(ViewText(vt::kSeatedLog), ViewFlag(seated)));
        if (seatGroup.Get() != nullptr)
            seatGroup->SetHideAvatars(!seated);
        rules->settlementShown = false;
        rules->OnEnter();
        // The button was enabled above for both kinds of table; away from a room its whole object
        // is hidden instead.
        if (!seated && ViewLive(voiceButton))
            voiceButton->get_gameObject()->SetActive(false);
        if (seated && ViewLive(myStateMark))
            myStateMark->get_gameObject()->SetActive(ViewMyState() == kStateStandby);
        if (ViewLive(seatNumberLabel))
        {
            seatNumberLabel->get_gameObject()->SetActive(!seated);
            // The number is taken from the rules after OnBind and OnEnter have run.
            if (!seated)
                seatNumberLabel->set_text(String::Concat(ViewText(vt::kSeatLabelPrefix), System::ToString(rules->GetMySeatValue())));
        }
        if (ViewLive(settingsMenu))
            settingsMenu->SetLabelText(GameBase::GetRoomText(0));
        rules->StartTable();
        // Bound and started: the router's table traffic comes to this view from now on.
        RequestApi::get_Instance()->tableView = Ref<TableViewBase>(this);
        // The scene's items have no panel whose screen is this view: their clicks come
        // through the hub.
        if (Ref<GameEventHub> hub = GameEventHub::GetOrInstall())
            hub->add_ItemClicked(GameEventHub::ClickHandler::Bind<&CardGame4View::OnHubClick>(Ref<CardGame4View>(this)));
    }

    void CardGame4View::OnHubClick(Ref<UiItem> item, StringRef text)
    {
        (void)text;
        // The hub reports clicks on items of other screens too, so only items below this view's
        // transform are passed to OnClick.
        if (ViewLive(item) && item->get_transform()->IsChildOf(get_transform()))
            OnClick(item, nullptr);
    }

    void CardGame4View::OnTableMessage(StringRef text)
    {
        // Rules() gives nothing when the current rules belong to another view, so a message that
        // arrives late for this table is dropped instead of reaching the next one.
        if (Ref<CardGame4Rules> rules = Rules(); rules.Get() != nullptr)
            rules->OnTableMessage(text);
    }

    void CardGame4View::OnCodedText(StringRef text, int32_t kind)
    {
        if (Ref<CardGame4Rules> rules = Rules(); rules.Get() != nullptr)
            rules->OnTableText(text, kind);
    }

    // Joins nickname, separator and typed words, with each separator taken out of the typed part:
    // "Player1" and "go: now" begin "Player1:go now". The nickname is used as it is, and typed
    // must not be null.
    StringRef CardGame4View::ChatText(StringRef nickname, StringRef typed)
    {
        StringRef separator = ViewText(vt::kChatSeparator);
        StringRef clean = typed->Replace(separator, String::Empty());
        return String::Concat(String::Concat(nickname, separator), clean, ViewText(vt::kChatSuffix));
    }

    // Sends the chat input, or shows the tip while the pause lasts, and then puts the input back
    // to its empty state.
    void CardGame4View::SendChat()
    {
        Ref<CardGame4Rules> rules = CardGame4Rules::get_Current();
        if (rules->chatCooldown > 0)
            ShowTip(ViewText(vt::kChatCooldownTip));
        else
        {
            Ref<PlayerInfo> me = RequestApi::get_Instance()->get_MyPlayer();
            SendRequest(ChatText(me.Get() != nullptr ? me->Nickname : String::Empty(), chatInput->get_text()), kChatMode);
            // Counted in rules ticks, not frames: CardGame4Rules::Tick takes one off each time.
            rules->chatCooldown = CardGame4Rules::kChatCooldown;
        }
        // Both branches come here, so words typed during the pause are removed as well and not
        // kept for a later try.
        chatInput->set_text(String::Empty());
        if (ViewLive(chatInputLabel))
            if (Ref<TextLabel> label = chatInputLabel->GetComponent<TextLabel>(); ViewLive(label))
                label->SetText(ViewText(vt::kChatInputHint));
        if (ViewLive(chatSentObject))
            chatSentObject->SetActive(true);
    }

    void CardGame4View::SendRequest(StringRef text, int32_t mode) { GameUtil::SendTableRequest(text, mode); }

    void CardGame4View::ShowTip(StringRef text) { NoticeService::get_Instance()->Show(text); }

    void CardGame4View::Update()
    {
        RefreshSeatUi();
        // The counter is 1-based and the variant 0-based: 3 plays variant 2, and 0 plays nothing.
        if (variantFlag && variantCounter >= 1)
            PlayVoiceVariant(variantCounter - 1, 1);
        // Enter on an empty input is ignored here, so it neither sends a blank line nor starts the
        // pause.
        if (MorvaEngine::Input::GetKeyDownInt(kReturnKey) || MorvaEngine::Input::GetKeyDownInt(kKeypadEnterKey))
            if (ViewLive(chatInput) && !String::IsNullOrEmpty(chatInput->get_text()))
                SendChat();
        Ref<CardGame4Rules> rules = CardGame4Rules::get_Current();
        // Plays on release of the button and only in my turn; the card touch below acts on the
        // press.
        if (MorvaEngine::Input::GetMouseButtonUp(kPlayButton) && rules->state.currentSeat == rules->MySeat())
            rules->PlaySelected();
        if (!MorvaEngine::Input::GetMouseButtonDown(kTouchButton))
            return;
        // The hand is drawn by the table's camera when the scene has one.
        Ref<GameRoot> root = GameRoot::get_Instance();
        Ref<MorvaEngine::Camera> camera = ViewLive(tableCamera) ? tableCamera : ViewLive(root) ? root->uiCamera : Ref<MorvaEngine::Camera>();
        if (!ViewLive(camera))
            return;
        MorvaEngine::RaycastHit hit{};
        // The ray has no length limit and reports the nearest collider in the default layers, so
        // an object in front of a card takes the touch.
        if (!MorvaEngine::Physics::Raycast(camera->ScreenPointToRay(MorvaEngine::Input::get_mousePosition()), hit,
                                           std::numeric_limits<float>::infinity(), MorvaEngine::Physics::DefaultRaycastLayers))
            return;
        Ref<MorvaEngine::Collider> collider = hit.get_collider();
        if (!ViewLive(collider))
            return;
        // Other colliders carry no hand card component and end here without effect.
        if (Ref<CardGame4HandCard> card = collider->get_gameObject()->GetComponent<CardGame4HandCard>(); ViewLive(card))
            OnCardTouched(card);
    }


    // Called from Update, so it brings the marks in line with my player's state on every frame.
    // Seated players have their own mark; the others use the standby mark and the stand hint.
    void CardGame4View::RefreshSeatUi()
    {
        if (seatGroup.Get() == nullptr)
            return;
        if (GetMyPlayer().Get() == nullptr)
            LevelLog::Info(ViewText(vt::kNoPlayer));
        // Without a player record this is 0, and the refresh still goes on after the log line.
        const int32_t state = ViewMyState();
        if (ViewSeated())
        {
            if (ViewLive(myStateMark))
                myStateMark->get_gameObject()->SetActive(state == kStateStandby);
        }
        else
        {
            if (!ViewLive(standbyMark))
                LevelLog::Error(ViewText(vt::kNoStandbyMark));
            else
                standbyMark->get_gameObject()->SetActive(state == kStateStandby);
            // Only hides the hint. A return to kStateWaiting does not show it again from here.
            if (ViewLive(standHint) && state != kStateWaiting)
                standHint->get_gameObject()->SetActive(false);
        }
        const int32_t mySeat = GameBase::GetMySeatValue();
        for (int32_t i = 0; i < seatGroup->get_Count(); ++i)
            seatGroup->ShowPlayer(mySeat, i);
    }

    void CardGame4View::Tick()
    {
        Ref<CardGame4Rules> rules = CardGame4Rules::get_Current();
        if (rules.Get() == nullptr)
        {
            // The tick goes on; the next one finds the rules once a table made them.
            LevelLog::Error(ViewText(vt::kNoRules));
            return;
        }
        // The view keeps no clock state of its own; the counters live in the rules, which look up
        // the view again on each tick.
        rules->Tick();
    }

    // Undoes what Awake and Start registered, so that the hub, the seated event, the session and
    // the router don't call a view that is gone.
    void CardGame4View::OnDestroy()
    {
        // Takes the present hub and doesn't use GetOrInstall, which could install a new one just
        // for the removal.
        if (Ref<GameEventHub> hub = As<GameEventHub>(UiEventHub::Current))
            hub->remove_ItemClicked(GameEventHub::ClickHandler::Bind<&CardGame4View::OnHubClick>(Ref<CardGame4View>(this)));
        if (m_SeatedHandler.Get() != nullptr)
            GameBase::remove_SeatedStateChanged(m_SeatedHandler);
        m_SeatedHandler = nullptr;
        if (m_RoomTimerHandler.Get() != nullptr && SessionController::Instance.Get() != nullptr)
            SessionController::Instance->remove_Code5025Callback(m_RoomTimerHandler);
        m_RoomTimerHandler = nullptr;
        CancelInvoke(ViewText(vt::kTickMethod));
        // Cleared only while it still points here: the next table's view may already have put
        // itself in, and must keep its traffic.
        if (Ref<RequestApi> api = RequestApi::get_Instance(); api->tableView.Get() == static_cast<TableViewBase*>(this))
            api->tableView = nullptr;
        if (Ref<CardGame4Rules> rules = CardGame4Rules::get_Current(); rules.Get() != nullptr)
            rules->Release();
    }

    void CardGame4View::LoadSeatList(int32_t number)
    {
        // The one name serves as both text arguments of the load below.
        StringRef name = String::Concat(ViewText(vt::kSeatListPrefix), System::ToString(number), ViewText(vt::kSeatListSuffix));
        Ref<MorvaEngine::GameObject> prefab = As<MorvaEngine::GameObject>(AssetLoader::Load(name, name, kSeatListAssetKind, true));
        if (prefab.Get() == nullptr)
        {
            LevelLog::Error(ViewText(vt::kNoSeatList));
            // seatList then stays as it was, normally null, which is why the methods that use it
            // test it first.
            return;
        }
        Ref<MorvaEngine::GameObject> clone = Cast<MorvaEngine::GameObject>(MorvaEngine::Object::Instantiate(prefab));
        // The parent is set with the world position kept, so the local position has to be zeroed
        // afterwards to put the list at the parent's origin. In the other order it would stay at
        // the world origin.
        if (ViewLive(seatListParent))
            clone->get_transform()->SetParent(seatListParent->get_transform(), true);
        clone->get_transform()->set_localPosition(Vector3(0.0f, 0.0f, 0.0f));
        seatList = clone->GetComponent<ItemList>();
        if (seatList.Get() == nullptr)
            LevelLog::Error(ViewText(vt::kNoSeatList));
    }

    bool CardGame4View::TryStartRoomTimer()
    {
        Ref<SessionController> session = SessionController::Instance;
        Ref<GameEntry> entry = RequestApi::get_Instance()->currentEntry;
        // Without a session the answer is false; without a current entry the game id passed on is
        // 0.
        return session.Get() != nullptr && SessionController::TryStartRoomTimer(session, entry.Get() != nullptr ? entry->GameId : 0);
    }

    void CardGame4View::ShowMyRecordWhenStanding()
    {
        if (!ViewSeated() && seatList.Get() != nullptr)
            seatList->SetItemData(0, RequestApi::get_Instance()->get_MyPlayer());
    }

    void CardGame4View::CheckFirstSeatItem()
    {
        if (seatList.Get() == nullptr || seatList->get_Count() == 0)
            return;
        // The game goes on only when the first item exists and is visible; an empty list does
        // nothing.
        if (Ref<SeatView> first = seatList->items->at(0); ViewLive(first) && first->get_Visible())
            ContinueGame();
    }

    // [SECTION] The card pool
    CardGame4View::Objects CardGame4View::AllocCardPool() { return cardPool = Array<ObjectRef>::New(kPoolCards); }

    // Needs the array from AllocCardPool, because it makes one card for each slot and takes their
    // number from the array's length.
    void CardGame4View::CreateCardPool()
    {
        LevelLog::Info(ViewText(vt::kPoolLog));
        for (int32_t i = 0; i < cardPool->get_Length(); ++i)
            CreatePoolCard(0, i, kPoolStep, cardPoolParent, 1, cardPool->at(i), 0.0f);
    }

    // Makes one card, stores its starting position on it and leaves it hidden until it is needed.
    // CreateCard has to put the new object into slot, which is a reference into the pool array;
    // the lines after it rely on that.
    void CardGame4View::CreatePoolCard(int32_t a, int32_t b, int32_t c, Ref<MorvaEngine::Transform> parent, int32_t, ObjectRef& slot, float y)
    {
        const Vector3 home = CreateCard(a, b, c, parent, y, slot);
        if (Ref<CardGame4HandCard> card = slot->GetComponent<CardGame4HandCard>(); ViewLive(card))
            card->homePosition = home;
        slot->SetActive(false);
    }

    // Gives the rules the scene's objects and records the starting poses that later animations
    // return to. The arrays are shared by reference, so after one of these fields is replaced in
    // the view, the rules keep the old array until this runs again.
    Ref<CardGame4Rules> CardGame4View::BindRules()
    {
        Ref<CardGame4Rules> rules = CardGame4Rules::get_Current();
        if (rules.Get() == nullptr)
        {
            rules = New<CardGame4Rules>();
            CardGame4Rules::SetCurrent(rules);
        }
        if (ViewLive(tableCloth))
            MaterialColorUtil::ApplySavedColor(tableCloth->GetComponent<MorvaEngine::Renderer>());
        // Assigned, not added: the latest bound table replaces any earlier listener for the
        // colour.
        MaterialColorUtil::colorChanged = System::Action<MorvaEngine::Color>::Bind<&CardGame4View::OnClothColourChanged>(Ref<CardGame4View>(this));
        rules->set_StateObject(autoPlayOverlay);
        rules->set_View(Ref<System::Object>(this));
        rules->rankBadges = rankBadges;
        rules->cardsLeftLabels = cardsLeftLabels;
        rules->cardsLeftAlerts = cardsLeftAlerts;
        rules->readyMarks = readyMarks;
        rules->playButtons = playButtons;
        rules->passMarks = passMarks;
        rules->waitingObject = readyPanel;  // the panel between deals, hidden by the round reset
        const int32_t pooled = cardPool.Get() != nullptr ? cardPool->get_Length() : 0;
        // Has the same indexes as the pool. A slot without a live card leaves a null entry, which
        // PlaySelected skips with its Live test.
        rules->handCards = Array<Ref<CardGame4HandCard>>::New(pooled);
        for (int32_t i = 0; i < pooled; ++i)
            if (ViewLive(cardPool->at(i)))
                rules->handCards->at(i) = cardPool->at(i)->GetComponent<CardGame4HandCard>();
        rules->autoPlayMark = ViewLive(myStateMark) ? myStateMark->get_gameObject() : ObjectRef();
        rules->seatLabel = seatNumberLabel;
        throwHomePos = Array<Vector3>::New(kSeats);
        throwHomeEuler = Array<Vector3>::New(kSeats);
        // Index j means the same seat in throwAnimators, seatEffectObjects and the arrays filled
        // here, so the scene must list them in one order and with an effect object for each throw
        // animator. The poses must be read before a throw moves the objects.
        for (int32_t j = 0; throwAnimators.Get() != nullptr && j < throwAnimators->get_Length(); ++j)
        {
            Ref<MorvaEngine::Transform> t = throwAnimators->at(j)->get_transform();
            throwHomePos->at(j) = t->get_localPosition();
            throwHomeEuler->at(j) = t->get_localEulerAngles();
            seatEffectAnimators->at(j) = seatEffectObjects->at(j)->GetComponent<MorvaEngine::Animator>();
        }
        rules->seatFrames = seatFrames;
        rules->effectIcons = effectIcons;
        BindPlaySlots(rules);
        rules->resultPanel = resultPanel;
        return rules;
    }

    void CardGame4View::OnClothColourChanged(MorvaEngine::Color colour)
    {
        // The check also covers a colour change that arrives after the cloth is gone.
        if (ViewLive(tableCloth))
            MaterialColorUtil::SetColor(tableCloth->GetComponent<MorvaEngine::Renderer>(), colour);
    }

    // Copies the five scene rows into the rules' grid and records each slot's pose. All rows are
    // checked before anything is replaced, so a failure leaves the old grid whole and not half
    // new.
    void CardGame4View::BindPlaySlots(const Ref<CardGame4Rules>& rules)
    {
        const MeshRow rows[kSeats] = { playSlotsSeat0, playSlotsSeat1, playSlotsSeat2, playSlotsSeat3, playSlotsSeat4 };
        // A missing row 0 counts as 0 columns and so fails the length check below.
        const int32_t columns = rows[0].Get() != nullptr ? rows[0]->get_Length() : 0;
        // A bad scene shows here rather than at the first long play: the old grid stays.
        if (columns < kRowColumns)
        {
            LevelLog::Error(String::Concat(ViewText(vt::kShortSlotGrid), ViewNum(columns)));
            return;
        }
        for (int32_t r = 1; r < kSeats; ++r)
            if (rows[r].Get() == nullptr || rows[r]->get_Length() != columns)
            {
                LevelLog::Error(String::Concat(ViewText(vt::kUnevenSlotGrid), ViewNum(r)));
                return;
            }
        rules->playedCardSlots = Array<MeshRow>::New(kSeats);
        playSlotEuler = Array<Vectors>::New(kSeats);
        playSlotPos = Array<Vectors>::New(kSeats);
        for (int32_t r = 0; r < kSeats; ++r)
        {
            rules->playedCardSlots->at(r) = Array<Ref<CardMesh>>::New(columns);
            playSlotEuler->at(r) = Array<Vector3>::New(columns);
            playSlotPos->at(r) = Array<Vector3>::New(columns);
            for (int32_t k = 0; k < columns; ++k)
            {
                Ref<CardMesh> slot = rows[r]->at(k);
                rules->playedCardSlots->at(r)->at(k) = slot;
                Ref<MorvaEngine::Transform> t = slot->get_transform();
                playSlotEuler->at(r)->at(k) = t->get_localEulerAngles();
                // Only the recorded position is raised, by one step per column, so later cards lie
                // above earlier ones. With a rise of 0.01, slot 5 is recorded 0.05 higher; the
                // slot itself is not moved here.
                playSlotPos->at(r)->at(k) = t->get_localPosition() + Vector3(0.0f, (float)k * kSlotRise, 0.0f);
            }
        }
    }

    // Gives the current rules only if they are bound to this view, and an empty reference
    // otherwise. Callers must test the result.
    Ref<CardGame4Rules> CardGame4View::Rules()
    {
        Ref<CardGame4Rules> rules = CardGame4Rules::get_Current();
        return rules.Get() != nullptr && rules->get_View().Get() == this ? rules : Ref<CardGame4Rules>();
    }

    // [SECTION] What the rules call
    void CardGame4View::SetSeatHighlight(int32_t viewPosition, int32_t kind, int32_t value) { PlaySeatVariant(viewPosition, kind, value); }

    void CardGame4View::ShowFinished()
    {
        // One seat is left playing: the round can be settled early.
        if (ViewLive(settleButton))
            settleButton->get_gameObject()->SetActive(true);
    }

    // The rules' Tick calls this when the countdown has reached its limit, to clear the result of
    // the last round from the table.
    void CardGame4View::CountdownEnd()
    {
        ViewShow(settlePanel, false);
        ViewShow(winMark, false);
        ViewShow(loseMark, false);
        ClearDealResult();
    }

    void CardGame4View::EnableVoiceButton()
    {
        // Changes the enabled state only; an object that Start has made inactive is not activated
        // here.
        if (ViewLive(voiceButton))
            voiceButton->SetEnabled(true);
    }

    // Clears the table by hiding objects, not destroying them, so the same slots serve the next
    // round. It can run on a scene that lacks some of them, as each is tested first.
    void CardGame4View::ResetTable()
    {
        ViewShow(winMark, false);
        ViewShow(loseMark, false);
        if (ViewLive(drawCard))
            drawCard->get_gameObject()->SetActive(false);
        if (ViewLive(settleButton))
            settleButton->get_gameObject()->SetActive(false);
        // A slot without a shown row is skipped, and the other rows are still cleared.
        for (int32_t slot = 0; slot < kSeats; ++slot)
            if (MeshRow row = ShownRow(slot); row.Get() != nullptr)
                for (int32_t k = 0; k < row->get_Length(); ++k)
                    if (ViewLive(row->at(k)))
                        row->at(k)->get_gameObject()->SetActive(false);
    }

    // Puts both seat displays into the idle state, which also ends a highlight that
    // ShowSettleHighlight has set.
    void CardGame4View::SetIdle()
    {
        if (seatGroup.Get() != nullptr)
            seatGroup->ForEachSetState(kIdleSeatState);
        if (ViewLive(seatList))
            seatList->ForEachSetState(kIdleSeatState);
    }

    // The index is a view position as SeatToView gives it, not a seat number.
    void CardGame4View::ShowSettleHighlight(int32_t viewIndex, bool shown)
    {
        if (seatGroup.Get() != nullptr)
            seatGroup->SetStateAt(viewIndex, shown ? kHighlightSeatState : kIdleSeatState);
    }

    void CardGame4View::ShowResultObject(int32_t viewIndex, bool shown)
    {
        // A table scene without the seat list prefab shows its result without the seat items.
        if (ViewLive(seatList))
            seatList->SetItemActive(viewIndex, shown);
    }

    void CardGame4View::HideResultObjects()
    {
        // The test stands in the loop condition, so a scene without the list makes no pass at all.
        for (int32_t j = 0; ViewLive(seatList) && j < seatList->get_Count(); ++j)
            seatList->SetItemActive(j, false);
    }
}

// Registers the view's constructor, fields and methods under their C++ names. Renaming a member
// here therefore changes the name that lookups by text must use.
QUORAX_REGISTER(game::cardgame4::CardGame4View, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_FIELD(drawCard);
    QUORAX_FIELD(shownCardsSeat0);
    QUORAX_FIELD(shownCardsSeat1);
    QUORAX_FIELD(shownCardsSeat2);
    QUORAX_FIELD(shownCardsSeat3);
    QUORAX_FIELD(shownCardsSeat4);
    QUORAX_FIELD(winMark);
    QUORAX_FIELD(loseMark);
    // BindPlaySlots takes the column count from this row and holds the other four to it.
    QUORAX_FIELD(playSlotsSeat0);
    QUORAX_FIELD(playSlotsSeat1);
    QUORAX_FIELD(playSlotsSeat2);
    QUORAX_FIELD(playSlotsSeat3);
    QUORAX_FIELD(playSlotsSeat4);
    QUORAX_FIELD(cardsLeftLabels);
    QUORAX_FIELD(cardsLeftAlerts);
    QUORAX_FIELD(readyMarks);
    QUORAX_FIELD(playButtons);
    QUORAX_FIELD(passMarks);
    QUORAX_FIELD(readyPanel);
    QUORAX_FIELD(rankBadges);
    QUORAX_FIELD(cardPoolParent);
    QUORAX_FIELD(tableCamera);
    QUORAX_FIELD(seatFrames);
    QUORAX_FIELD(effectIcons);
    QUORAX_FIELD(throwHomePos);
    QUORAX_FIELD(throwHomeEuler);
    QUORAX_FIELD(settlePanel);
    QUORAX_FIELD(countdownLabel);
    QUORAX_FIELD(resultPanel);
    QUORAX_FIELD(settleButton);
    QUORAX_FIELD(seatListParent);
    QUORAX_FIELD(seatList);
    QUORAX_FIELD(cardPool);
    QUORAX_FIELD(throwCue1Done);
    QUORAX_FIELD(throwCue2Done);
    QUORAX_FIELD(throwAnimParam);
    QUORAX_FIELD(throwAnimators);
    QUORAX_FIELD(playSlotPos);
    QUORAX_FIELD(playSlotEuler);
    QUORAX_FIELD(seatEffectParam);
    QUORAX_FIELD(seatEffectObjects);
    // Made by the constructor and filled by BindRules, unlike seatEffectObjects, which BindRules
    // only reads.
    QUORAX_FIELD(seatEffectAnimators);
    QUORAX_FIELD(handEffects1);
    QUORAX_FIELD(handEffects2);
    QUORAX_FIELD(handEffects3);
    QUORAX_FIELD(handEffects4);
    QUORAX_FIELD(chatScroll);
    QUORAX_FIELD(sidePanelButton);
    QUORAX_FIELD(chatInputLabel);
    QUORAX_FIELD(quickChatButton);
    QUORAX_FIELD(quickChatOpener);
    QUORAX_FIELD(seatStateMarks);
    QUORAX_FIELD(cameraMovable2);
    QUORAX_FIELD(topAnchors1);
    QUORAX_FIELD(topAnchors2);
    QUORAX_FIELD(angledAnchors1);
    QUORAX_FIELD(angledAnchors2);
    QUORAX_FIELD(voiceButton);
    QUORAX_FIELD(drawCardHome);
    QUORAX_FIELD(chatSentObject);
    QUORAX_FIELD(settingsMenu);
    QUORAX_FIELD(myStateMark);
    QUORAX_FIELD(standHint);
    QUORAX_FIELD(standbyMark);
    QUORAX_FIELD(seatNumberLabel);
    QUORAX_FIELD(basePopup);
    QUORAX_FIELD(tableCloth);
    QUORAX_FIELD(throwRelay);
    QUORAX_FIELD(chatInput);
    QUORAX_FIELD(quickChatList);
    QUORAX_FIELD(chatList);
    QUORAX_FIELD(quickChatPanel);
    QUORAX_FIELD(autoPlayOverlay);
    QUORAX_FIELD(shownSeat);
    QUORAX_FIELD(shownCardsText);
    QUORAX_FIELD(statusObject);
    QUORAX_FIELD(settlementObject);
    QUORAX_METHOD(Awake);
    QUORAX_METHOD(Start);
    QUORAX_METHOD(Update);
    // Must stay spelled like kTickMethod, the text that InvokeRepeating is given.
    QUORAX_METHOD(Tick);
    QUORAX_METHOD(OnDestroy);
    QUORAX_METHOD(RefreshSeatUi);
    QUORAX_METHOD(LoadSeatList);
    QUORAX_METHOD(TryStartRoomTimer);
    QUORAX_METHOD(OnRoomTimer);
    QUORAX_METHOD(OnSeatedChanged);
    QUORAX_METHOD(ShowMyRecordWhenStanding);
    QUORAX_METHOD(CheckFirstSeatItem);
    QUORAX_METHOD(EmptyHook);
    QUORAX_METHOD(EmptyHook2);
    QUORAX_METHOD(get_SeatCount);
    QUORAX_METHOD(get_PlayerCount);
    QUORAX_METHOD(BindRules);
    QUORAX_METHOD(OnHubClick);
    QUORAX_METHOD(AllocCardPool);
    QUORAX_METHOD(CreateCardPool);
    QUORAX_METHOD(get_CardDepthStart);
    QUORAX_METHOD(get_CardScale);
    QUORAX_METHOD(SetSeatHighlight);
    QUORAX_METHOD(PlayHand);
    QUORAX_METHOD(PopIn);
    QUORAX_METHOD(PlaySeatEffect);
    QUORAX_METHOD(ShowFinished);
    QUORAX_METHOD(RulesRefreshLater);
    QUORAX_METHOD(DealerDraw);
    QUORAX_METHOD(CountdownLater);
    QUORAX_METHOD(StartRulesRefreshLater);
    QUORAX_METHOD(StartDealerDraw);
    QUORAX_METHOD(StartCountdownLater);
    // Must keep the same spelling as kDrawDoneMethod.
    QUORAX_METHOD(DealerDrawDone);
    QUORAX_METHOD(ShowDealResult);
    QUORAX_METHOD(ClearDealResult);
    QUORAX_METHOD(ResetSeatListAnims);
    QUORAX_METHOD(TrackThrowAnimation);
    QUORAX_METHOD(PlaceThrowAnimators);
    QUORAX_METHOD(get_SeatEffectsMissing);
    QUORAX_METHOD(CountdownEnd);
    QUORAX_METHOD(EnableVoiceButton);
    QUORAX_METHOD(OnClothColourChanged);
    QUORAX_METHOD(ShowSeatStateMarks);
    QUORAX_METHOD(ToggleCameraLayout);
    QUORAX_METHOD(ShrinkOut);
    QUORAX_METHOD(SlideIn);
    QUORAX_METHOD(SnapPanel);
    QUORAX_METHOD(ShowPanel);
    QUORAX_METHOD(HideObject2);
    QUORAX_METHOD(AddChatLine);
    QUORAX_METHOD(AddChatLine2);
    QUORAX_METHOD(JoinTexts);
    QUORAX_METHOD(ShowStandHint);
    QUORAX_METHOD(HidePopup);
    QUORAX_METHOD(LogObjectPosition);
    QUORAX_METHOD(OnClick);
    QUORAX_METHOD(Leave);
    QUORAX_METHOD(OnBack);
    QUORAX_METHOD(OnMessageBoxAnswer);
    QUORAX_METHOD(OnToggleLayout);
    QUORAX_METHOD(RefreshItem);
    QUORAX_METHOD(OnTableMessage);
    QUORAX_METHOD(OnCodedText);
    QUORAX_METHOD(SignedText);
}
