/*
 * Runs one table of a card-shedding game for three or two seats: it takes the state from the
 * server's messages, draws it and sends the player's moves back. A message is decoded by its
 * length into `state` and `cardSet`, then ApplyPhase picks what to draw from `state.phase`. Raised
 * hand cards become text and then a histogram, which ShedCardLogic classifies; the result sits in
 * `state.myPlay` and drives the buttons. While `resumePending` is set, messages only fill the
 * state, and OnResume draws it later. OnSecondTick closes the settlement and resets the table for
 * the next round.
 */
#include "Game/Games/CardGame1/ShedGameRules.h"

#include <cstring>

#include "Game/Common/CardItem.h"
#include "Game/Common/CardMesh.h"
#include "Game/Common/AssetLoader.h"
#include "Game/UI/CardPicker.h"
#include "Game/Common/GameUi.h"
#include "Game/Common/TableHelpers.h"
#include "Game/Common/GameText.h"
#include "Game/Common/GameUtil.h"
#include "Game/Common/SeatData.h"
#include "Game/Common/UiItem.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Room/RoomSession.h"
#include "Game/Session/Room/SessionController.h"
#include "Game/Session/SocketClient.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Logging/Debug.h"
#include "Managed/Api/Math/Random.h"
#include "Managed/Api/Physics/Physics.h"
#include "Managed/Api/Rendering/Material.h"
#include "Managed/Api/Rendering/Renderer.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/Api/Rendering/Texture.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/Encoding.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    namespace shed_rules
    {
        using System::String;
        using StringRef = Ref<String>;
        using N = ShedNumbers;

        // Fixed texts: log lines and asset names of the installed game.
        constexpr const char* kNoSeatError = "Shed: my seat is not known";
        constexpr const char* kSeatSkipped = "Shed: seat out of range, skipped: ";
        constexpr const char* kOtherVariant = "Shed: a record of the other variant, length ";
        constexpr const char* kSeatedLog = "Shed: seated, player ";
        constexpr const char* kSettlementLog = "Shed: settlement shown ";
        constexpr const char* kTableClearedLog = "Shed: settlement hidden with the table";
        constexpr const char* kRoomStateLog = "Shed: room state ";
        constexpr const char* kRoomEndLog = "Shed: the room's last round; its result follows the room query";
        constexpr const char* kAllowedLog = "Shed: the raised cards may be played";
        constexpr const char* kControlName = "btn_play_state";
        constexpr const char* kCountdownUnit = "s";
        constexpr const char* kNoCardsText = "none";
        constexpr const char* kCardSpritePrefix = "card_";
        constexpr const char* kCardTexturePrefix = "tex_card_";
        constexpr const char* kCardTextureSuffix = "_t";
        constexpr int32_t kSpriteKind = 3;
        constexpr const char* kChatPrefix = "shed_chat_";
        constexpr const char* kChatInfix = "_phrase";
        constexpr const char* kChatSuffix = "_v";
        constexpr const char* kVoicePrefix = "shed_voice_";
        // ShowRoundResult plays both clips of a row, so a row must keep exactly two entries.
        constexpr const char* kWinClips[2] = { "shed_win", "shed_win_cheer" };
        constexpr const char* kLoseClips[2] = { "shed_lose", "shed_lose_sigh" };
        // The announcement's part per hand type 0..7 (1 and 2 carry the rank, see PlayClipName).
        constexpr const char* kTypeParts[8] = { "pass", "single_", "pair_", "triple_two", "bomb", "straight", "pair_run", "triple_run" };
        constexpr const char* kRankSuffix = "_r";
        constexpr const char* kTwoPart = "two";
        constexpr const char* kJokerSuffix = "_joker";

        StringRef Num(int32_t value) { return System::ToString(value); }
        StringRef Join(std::initializer_list<StringRef> parts)
        {
            Ref<Array<StringRef>> all = Array<StringRef>::New((int32_t)parts.size());
            int32_t i = 0;
            for (const StringRef& part : parts)
                all->at(i++) = part;
            return String::Concat(all);
        }
        // Objects are passed in without a test at the call: a reference that fails op_Implicit is
        // left alone, so a table that lacks some object simply does not show it.
        void Show(const Ref<MorvaEngine::GameObject>& object, bool on)
        {
            if (MorvaEngine::Object::op_Implicit(object))
                object->SetActive(on);
        }
        // The object's own flag is read, so a hidden parent does not matter here; a missing object
        // counts as hidden.
        bool Shown(const Ref<MorvaEngine::GameObject>& object)
        {
            return MorvaEngine::Object::op_Implicit(object) && object->get_activeSelf();
        }
        // An absent component gives an empty object reference, which Show ignores, so the result
        // can be passed straight on.
        template<class C>
        Ref<MorvaEngine::GameObject> ObjectOf(const Ref<C>& component)
        {
            return MorvaEngine::Object::op_Implicit(component) ? component->get_gameObject() : Ref<MorvaEngine::GameObject>();
        }
        // A row that was not bound counts as empty, so the loops over it do nothing.
        template<class C>
        int32_t LengthOf(const Ref<Array<C>>& row)
        {
            return row.Get() != nullptr ? row->get_Length() : 0;
        }
        // An index outside the row gives an empty reference. ClearTable and the label code can
        // therefore walk positions 1..S over rows that are shorter or not bound.
        template<class C>
        Ref<C> At(const Ref<Array<Ref<C>>>& row, int32_t index)
        {
            return index >= 0 && index < LengthOf(row) ? row->at(index) : Ref<C>();
        }
        void HideAll(const Ref<Array<Ref<CardItem>>>& row)
        {
            for (int32_t i = 0; i < LengthOf(row); ++i)
                Show(ObjectOf(row->at(i)), false);
        }
        void SetLabel(const Ref<MorvaEngine::UI::Text>& label, StringRef text)
        {
            if (MorvaEngine::Object::op_Implicit(label))
                label->set_text(text);
        }
        // Card text of a record field: ASCII up to the first 0.
        StringRef CutAtNul(const StringRef& text)
        {
            // An empty text in place of null lets callers split or compare the result without a
            // test of their own.
            if (text.Get() == nullptr)
                return String::Empty();
            // Example: "12/7" followed by zeros is cut to "12/7". A field whose first character is
            // 0 becomes the empty text, which ShowPlayingState and ShowPlayInRows take as a pass.
            const int32_t end = text->IndexOf(u'\0');
            return end < 0 ? text : text->Substring(0, end);
        }
        // The text must not be null: RaiseCards and RevealHands test it first, and PlayClipName
        // passes what CutAtNul returned.
        Ref<Array<StringRef>> SplitCards(const StringRef& text) { return text->Split(ShedCardLogic::kCardSeparator); }

        // A hand entry: a copy of a card record (value 0: empty).
        struct Entry
        {
            // Stays 0 in the places that no record filled; LayOutHand stops at the first such
            // entry.
            int32_t value = 0;
            int32_t rank = 0;
        };

        // Without a card picker: the flag, and the card stands kRaisedLift above the hand's
        // line (a hand card's own height is 0 in its slot) so that the player sees it.
        void SetLooseRaise(const Ref<CardItem>& card, bool raised)
        {
            card->IsRaised = raised;
            Ref<MorvaEngine::Transform> t = card->get_transform();
            const MorvaEngine::Vector3 p = t->get_localPosition();
            t->set_localPosition(MorvaEngine::Vector3(p.x, raised ? ShedNumbers::kRaisedLift : 0.0f, p.z));
        }
        // Through the table's card picker, which also lifts the card; without one, as above.
        void RaiseCard(const Ref<CardItem>& card)
        {
            if (Ref<CardPicker> picker = CardPicker::Current; MorvaEngine::Object::op_Implicit(picker))
                picker->Raise(card);
            else
                SetLooseRaise(card, true);
        }
        // Through the picker for the cards it lifted; every hand card too, since a table
        // without a picker raises by the flag and height alone (a flag left on would join the
        // next play).
        void LowerRaisedCards(const Ref<Array<Ref<CardItem>>>& hand)
        {
            const bool picked = MorvaEngine::Object::op_Implicit(CardPicker::Current);
            if (picked)
                CardPicker::Current->ResetSelection();
            for (int32_t i = 0; hand.Get() != nullptr && i < hand->get_Length(); ++i)
                if (MorvaEngine::Object::op_Implicit(hand->at(i)) && hand->at(i)->IsRaised)
                {
                    // With a picker only the flag is cleared here and the height is left to
                    // ResetSelection; without one SetLooseRaise also brings the card back to
                    // height 0.
                    if (picked)
                        hand->at(i)->IsRaised = false;
                    else
                        SetLooseRaise(hand->at(i), false);
                }
        }

        // A seat's cards still in hand (seat 0: none), in card-set order; the count gathered.
        int32_t GatherSeatCards(const ShedCardSet& set, int32_t seat, Entry (&entries)[ShedNumbers::kHandSize])
        {
            int32_t gathered = 0;
            // `seat > 0` keeps an unknown seat from matching records whose owner is 0. The bound
            // on `gathered` keeps a card set with too many records for one seat inside the array.
            // Records whose `used` is not 0 no longer belong to the hand.
            for (int32_t i = 0; seat > 0 && set.cards.Get() != nullptr && i < set.cards->get_Length() && gathered < N::kHandSize; ++i)
            {
                const ShedCardRecord& c = set.cards->at(i);
                if (c.owner == seat && c.used == 0)
                    entries[gathered++] = { c.value, c.rank };
            }
            return gathered;
        }
        // Highest rank first (an exchange sort: equal ranks may change places, as the hand shows them).
        void SortByRank(Entry (&entries)[ShedNumbers::kHandSize], int32_t count)
        {
            // Example: ranks 3, 16, 14 become 16, 3, 14 after the pass with l = 0, and 16, 14, 3
            // after the pass with l = 1.
            for (int32_t l = 0; l < count; ++l)
                for (int32_t m = l + 1; m < count; ++m)
                    if (entries[l].rank < entries[m].rank)
                        std::swap(entries[l], entries[m]);
        }

        Ref<PlayerInfo> PlayerOfSeat(int32_t seat)
        {
            // The first player whose Place matches wins. Null means no list or no match, and
            // ShowSettlement then leaves that entry's coins and name as they were.
            Ref<RequestApi::PlayerList> players = RequestApi::get_Instance()->get_Players();
            for (int32_t i = 0; players.Get() != nullptr && i < players->get_Count(); ++i)
                if (Ref<PlayerInfo> p = players->get_Item(i); p.Get() != nullptr && p->Place == seat)
                    return p;
            return nullptr;
        }
    }

    using namespace shed_rules;

    // [SECTION] Life cycle and access
    template<int32_t S>
    ShedGameRules<S>::ShedGameRules()
        : savedSeat(0), sortByCount(0), roundOver(false), settlementShown(false), resumePending(false), autoPlayMarkTick(0),
          layoutOption(1), handLaidOut(false), chatCooldown(0), countdownActive(0), countdownValue(0), resumeValue(0)
    {
        State::Init(state);
        std::memset(&lastNotice, 0, sizeof lastNotice);
        std::memset(static_cast<void*>(&seatTemplate), 0, sizeof seatTemplate);  // all zero: no default texts
        spareSeatValues = Array<int32_t>::New(3);
        roundTotals = Array<int32_t>::New(S);
        seatCountersA = Array<int32_t>::New(S);
        seatCountersB = Array<int32_t>::New(S);
        seatCoins = Array<int64_t>::New(S);
        seatNames = Array<StringRef>::New(S);
        Ref<Array<Ref<game::SeatData>>> data = get_SeatData();
        for (int32_t i = 0; i < data->get_Length(); ++i)
            data->at(i) = New<game::SeatData>();
        // Constructing any instance also runs the type's set-up. If no rules are current,
        // EnsureType makes and registers a second instance, whose own call returns at the flag, so
        // the nesting ends there.
        EnsureType();
    }

    // Does its work on the first call only. Later calls return at the flag even if the rules have
    // been unregistered since; EnsureCurrent covers that case.
    template<int32_t S>
    void ShedGameRules<S>::EnsureType()
    {
        if (s_TypeReady)
            return;
        s_TypeReady = true;  // before the constructor below, which comes back here
        if (get_Instance().Get() == nullptr)
            Register(New<ShedGameRules>());
    }

    // EnsureType registers at most once, so after Unregister it is the test here that puts a new
    // instance in place. When the other variant's rules are current, get_Instance gives null too,
    // and they are replaced.
    template<int32_t S>
    void ShedGameRules<S>::EnsureCurrent()
    {
        EnsureType();
        if (get_Instance().Get() == nullptr)
            Register(New<ShedGameRules>());
    }

    // Both seat counts share the one current slot of TableRulesBase. The cast gives null while the
    // slot is empty or holds another kind of rules, so callers have to test the result.
    template<int32_t S>
    Ref<ShedGameRules<S>> ShedGameRules<S>::get_Instance()
    {
        EnsureType();
        return As<ShedGameRules>(TableRulesBase::get_Current());
    }

    template<int32_t S>
    void ShedGameRules<S>::Register(Ref<ShedGameRules> rules)
    {
        TableRulesBase::SetCurrent(rules);
    }

    // The slot is emptied before the table is released, so nothing that runs during the release
    // finds these rules in it.
    template<int32_t S>
    void ShedGameRules<S>::Unregister()
    {
        TableRulesBase::SetCurrent(nullptr);
        GameBase::ReleaseTable();
    }

    // The cached view is used again only while it is still usable: an engine object must pass
    // op_Implicit, while a view that is no engine object (`live` is null) is taken as it is.
    // Otherwise the view is fetched anew.
    template<int32_t S>
    Ref<System::Object> ShedGameRules<S>::get_TableView()
    {
        Ref<MorvaEngine::Object> live = As<MorvaEngine::Object>(tableViewCache);
        if (tableViewCache.Get() != nullptr && (live.Get() == nullptr || MorvaEngine::Object::op_Implicit(live)))
            return tableViewCache;
        Ref<System::Object> view = get_View();
        // A view that does not implement IShedTableView is cached as null. View() then gives null,
        // callers skip their view calls, and the next access asks get_View again.
        tableViewCache = As<IShedTableView>(view).Get() != nullptr ? view : nullptr;
        return tableViewCache;
    }

    // The cache is dropped first, so the next read checks the new view's type before it is used.
    template<int32_t S>
    void ShedGameRules<S>::set_TableView(Ref<System::Object> view)
    {
        tableViewCache = nullptr;
        set_View(view);
    }

    template<int32_t S>
    Ref<IShedTableView> ShedGameRules<S>::View()
    {
        return As<IShedTableView>(get_TableView());
    }

    // Seats count from 1, and 0 means unknown. An unknown seat is refreshed once and read again; a
    // number outside 1..S is also turned into 0, so a result above 0 may index the seat arrays at
    // seat - 1.
    template<int32_t S>
    int32_t ShedGameRules<S>::GetMySeat()
    {
        int32_t seat = get_MySeatNumber();
        if (seat == 0)
        {
            RefreshMySeat();
            seat = get_MySeatNumber();
        }
        return seat >= 1 && seat <= S ? seat : 0;
    }

    // The log line does not stop anything: 0 is returned like any seat, and callers that go on
    // must cope with it.
    template<int32_t S>
    int32_t ShedGameRules<S>::MySeatOrLog()
    {
        const int32_t seat = GetMySeat();
        if (seat <= 0)
            LevelLog::Error(Text(kNoSeatError));
        return seat;
    }

    // Seat numbers taken from messages go through here before they index an array at seat - 1.
    // `what` names the place in the warning, so a bad record can be told from a bad turn or play.
    template<int32_t S>
    bool ShedGameRules<S>::SeatInRange(int32_t seat, const char* what)
    {
        if (seat >= 1 && seat <= S)
            return true;
        LevelLog::Warning(Join({ Text(kSeatSkipped), Text(what), Text(" "), Num(seat) }));
        return false;
    }

    template<int32_t S>
    bool ShedGameRules<S>::MyTurn()
    {
        const int32_t me = GetMySeat();
        // Without `me > 0` an unknown own seat (0) would equal a turn seat of 0, and the controls
        // would open while nobody is to move.
        return me > 0 && state.turnSeat == me;
    }

    // An unknown or bad seat holds 0 cards, so LayOutMyHand places nothing while the own seat is
    // unknown.
    template<int32_t S>
    int32_t ShedGameRules<S>::CardsLeft(int32_t seat)
    {
        return seat >= 1 && seat <= S ? state.cardsLeft->at(seat - 1) : 0;
    }

    template<int32_t S>
    void ShedGameRules<S>::ResetTableData()
    {
        roundOver = false;
        // A resumed table has already rebuilt its state from the early messages (see
        // OnTableReady), and clearing it here would lose the hand. Only in the Waiting phase is
        // there nothing worth keeping.
        if (resumePending && state.phase != (uint8_t)ShedPhase::Waiting)
            return;
        // Both records are decoded from zero-filled buffers of their full size, so the fields
        // start at zero and the nested arrays come from the same decoder that real messages use.
        state = GameUtil::BytesToStruct<State>(Array<uint8_t>::New(ShedSizes::StateSize(S)));
        cardSet = GameUtil::BytesToStruct<ShedCardSet>(Array<uint8_t>::New(records::LayoutOf<ShedCardSet>::kSize));
        // Lets SetCardFace work again until the next LayOutHand.
        handLaidOut = false;
    }

    template<int32_t S>
    void ShedGameRules<S>::OnTableReady()
    {
        if constexpr (!Variant::kTwoSeat)
        {
            SetLabelMode(Text(Variant::kLabelMode));
            Ref<Array<SeatState>> seats = get_SeatStates();
            for (int32_t i = 0; i < seats->get_Length(); ++i)
                seats->at(i) = seatTemplate;
        }
        else
        {
            Ref<RoomInfo> room = RoomSession::get_Instance()->CurrentRoom;
            // Each link of the chain may be missing, for instance at a table without a room; the
            // plain label mode is used then.
            const bool marked = room.Get() != nullptr && room->Rules.Get() != nullptr && room->Rules->RuleKey.Get() != nullptr &&
                                room->Rules->RuleKey->Contains(Text(Variant::kRuleMarker));
            SetLabelMode(Text(marked ? Variant::kLabelModeMarked : Variant::kLabelMode));
        }
        BindTable(Ref<GameBase>(this));
        // A resumed table rebuilds its state from the early messages before OnResume shows it;
        // a fresh one takes them after OnResume's table reset, which would clear their hand.
        if (resumePending)
            ReplayQueued();
    }

    template<int32_t S>
    void ShedGameRules<S>::OnSeated()
    {
        GameBase::RefreshSeatedState();
        const int32_t me = GameBase::GetMyPlayerId();
        LevelLog::Info(String::Concat(Text(kSeatedLog), Num(GameBase::GetPlayerNumber(me, N::kLoggedKind))));
        mySeatCache = GameBase::GetPlayerNumber(me, N::kSeatKind);
        myPlayerId = me;
        // Comes after the seat and the player id are stored, because the reset begins by looking
        // up the own seat.
        ResetRound();
        if (Ref<IShedTableView> view = View(); view.Get() != nullptr)
            view->ClearSeatGridCell();
    }

    // Leaving without a question is possible only while no round is running; in the other phases
    // the player gets the prompt first.
    template<int32_t S>
    void ShedGameRules<S>::OnExitClicked()
    {
        if (state.phase == (uint8_t)ShedPhase::Waiting)
            RequestLeave();
        else
            GameUtil::ShowPrompt();
    }

    // With three seats the player's own state number selects one of two exit codes, and any number
    // other than the second code counts as the first. With two seats the player goes back at once
    // unless somody in the list is in the leaving state.
    template<int32_t S>
    void ShedGameRules<S>::RequestLeave()
    {
        if constexpr (!Variant::kTwoSeat)
        {
            const int32_t stateCode = GameBase::GetPlayerNumber(GameBase::GetMyPlayerId(), N::kStateKind);
            GameBase::HandleExitCode(stateCode == N::kExitCodeSecond ? N::kExitCodeSecond : N::kExitCodeFirst);
        }
        else
        {
            Ref<RequestApi::PlayerList> players = RequestApi::get_Instance()->get_Players();
            // One player in the leaving state is enough to show the prompt in place of going back.
            for (int32_t i = 0; players.Get() != nullptr && i < players->get_Count(); ++i)
                if (Ref<PlayerInfo> p = players->get_Item(i); p.Get() != nullptr && p->State == N::kLeavingState)
                    return GameUtil::ShowPrompt();
            RequestApi::get_Instance()->GoBack();
        }
    }

    template<int32_t S>
    void ShedGameRules<S>::OnTableText(StringRef text, int32_t mode)
    {
        // Only mode 2 is handled here; the other modes go to the base class unchanged.
        if (mode != 2)
            return TableRulesBase::OnTableText(text, mode);
        Ref<Array<StringRef>> parts = text->Split(ShedCardLogic::kCardSeparator);
        if (parts->get_Length() < 2)
            return;
        // Example: the text "3/7" plays the clip "shed_chat_", the game key, then "/3_phrase7_v".
        // A second part that is no number is read as 0, and parts after the second are ignored.
        PlaySound(Join({ Text(kChatPrefix), GameKey(), Text("/"), parts->at(0), Text(kChatInfix), Num(GameUtil::ParseIntOr(parts->at(1), 0)),
                         Text(kChatSuffix) }));
    }

    // Works on the rows of played cards, not on the hand. Each row is reset through the view
    // afterwards, even when it has no cards bound, because physics may have moved its cards.
    template<int32_t S>
    void ShedGameRules<S>::SetCardsTouchable(bool enabled)
    {
        for (int32_t row = 1; row <= S; ++row)
        {
            CardRow cards = PlayRow(row);
            for (int32_t i = 0; i < LengthOf(cards); ++i)
            {
                Ref<CardItem> card = cards->at(i);
                if (!MorvaEngine::Object::op_Implicit(card))
                    continue;
                if (Ref<MorvaEngine::Collider> collider = card->GetComponent<MorvaEngine::Collider>(); MorvaEngine::Object::op_Implicit(collider))
                    collider->set_enabled(enabled);
                // The body is kinematic while the cards are not touchable, so physics does not
                // move them; the collider and the body have to change together.
                if (Ref<MorvaEngine::Rigidbody> body = card->GetComponent<MorvaEngine::Rigidbody>(); MorvaEngine::Object::op_Implicit(body))
                    body->set_isKinematic(!enabled);
            }
            if (Ref<IShedTableView> view = View(); view.Get() != nullptr)
                view->ResetPlayRow(row);
        }
    }

    // [SECTION] Seats and cards on the table
    template<int32_t S>
    int32_t ShedGameRules<S>::ToViewPosition(int32_t seat)
    {
        // Position 0 stands for "not on this screen": the own seat is unknown or the seat is out
        // of range. Callers test for it before they use position - 1 as an index.
        const int32_t me = GetMySeat();
        if (me == 0 || seat < 1 || seat > S)
            return 0;
        // Turns the table so that the own seat is position 1. Example with S = 3 and own seat 3:
        // seat 3 gives 0 % 3 + 1 = 1, seat 1 gives 1 % 3 + 1 = 2, seat 2 gives 2 % 3 + 1 = 3.
        // Adding S keeps the left side of the remainder from going negative.
        return ((seat - me + S) % S) + 1;
    }

    // The inverse of ToViewPosition, found by trying each seat, so the two cannot drift apart.
    // With S = 3 and own seat 3, position 2 gives seat 1.
    template<int32_t S>
    int32_t ShedGameRules<S>::FromViewPosition(int32_t position)
    {
        for (int32_t s = 1; s <= S; ++s)
            if (ToViewPosition(s) == position)
                return s;
        return 0;
    }

    // Seat 1 wraps round to the last seat: with S = 3 the seat before 1 is 3. A seat out of range
    // gives 0, which matches no real seat.
    template<int32_t S>
    int32_t ShedGameRules<S>::PreviousSeat(int32_t seat)
    {
        return seat >= 1 && seat <= S ? (seat == 1 ? S : seat - 1) : 0;
    }

    template<int32_t S>
    int32_t ShedGameRules<S>::ToMeshIndex(int32_t value)
    {
        if (value == N::kFaceDown)
            return N::kBackFace;
        // Mesh indices run from 0 to 53, one below the card value. 54 leaves remainder 0 and must
        // be mapped to 53 by hand; 55 wraps to index 0, the same face as 1.
        const int32_t m = value % ShedCardLogic::kBigJoker;
        return m == 0 ? ShedCardLogic::kSmallJoker : m - 1;
    }

    template<int32_t S>
    int32_t ShedGameRules<S>::ToSpriteNumber(int32_t value)
    {
        if (value == N::kFaceDown)
            return N::kBackSprite;
        // Sprite names count from 1, so the value itself is the number and only the remainder 0
        // needs replacing: 54 stays 54, and 55 becomes 1. Keep this in step with ToMeshIndex,
        // which is one lower.
        const int32_t m = value % ShedCardLogic::kBigJoker;
        return m == 0 ? ShedCardLogic::kBigJoker : m;
    }

    template<int32_t S>
    int32_t ShedGameRules<S>::CenterStart(int32_t start, int32_t spacing, int32_t maxCount, int32_t count)
    {
        // A full hand begins at the leftmost slot and needs no centring.
        if (count == maxCount)
            return start;
        // Takes the middle slot and steps back half the width of the cards. Example with start 0,
        // spacing 10, maxCount 5 and count 3: the middle is 10 * (6 / 2 - 1) = 20, minus 10 * 2 /
        // 2 = 10, so the cards stand at 10, 20 and 30. For an even maxCount the lower of the two
        // middle slots is the centre.
        return start + spacing * ((maxCount + maxCount % 2) / 2 - 1) - spacing * (count - 1) / 2;
    }

    template<int32_t S>
    int32_t ShedGameRules<S>::SlotOffset(int32_t count, int32_t index)
    {
        if (index == count)
            return 1;
        // Indices go in pairs, and each pair lies one step lower. Example with count 6: indices 1
        // and 2 give 3, 3 and 4 give 2, 5 gives 1, and 6 gives 1 through the test above. All
        // divisions are whole-number divisions.
        return (count + count % 2) / 2 + (index == 1 || index == 2 ? 0 : 1 - (index + index % 2) / 2);
    }

    // Rows are numbered by view position, so row 1 holds what the own seat played; callers must
    // not pass a seat number here.
    template<int32_t S>
    typename ShedGameRules<S>::CardRow ShedGameRules<S>::PlayRow(int32_t row)
    {
        return OfPosition(row - 1, playRow0, playRow1, playRow2);
    }

    template<int32_t S>
    void ShedGameRules<S>::ShowCardMesh(StringRef valueText, CardRef slot)
    {
        if (!MorvaEngine::Object::op_Implicit(slot))
            return;
        Show(slot->get_gameObject(), true);
        // The face changes only if the slot has a mesh. Text that is no number is read as 0 and
        // still yields a valid index.
        if (MorvaEngine::Object::op_Implicit(slot->Mesh))
            slot->Mesh->SetCard(ToMeshIndex(GameUtil::ParseIntOr(valueText, 0)));
    }

    template<int32_t S>
    void ShedGameRules<S>::SetCardItem(StringRef valueText, CardRef slot)
    {
        if (!MorvaEngine::Object::op_Implicit(slot))
            return;
        Show(slot->get_gameObject(), true);
        slot->Value = GameUtil::ParseIntOr(valueText, 0);
        // Only the value is known from the text, so the rank left by the slot's previous card is
        // cleared.
        slot->Rank = 0;
        slot->EmptyHook();
        slot->SetDisplayFlags(true, true, true);
    }

    template<int32_t S>
    void ShedGameRules<S>::ShowCardSprite(StringRef valueText, ObjectRef slot)
    {
        if (!MorvaEngine::Object::op_Implicit(slot))
            return;
        // The slot is shown before its sprite is set. The sprite name is the prefix and the
        // number: value 7 gives "card_7".
        Show(slot, true);
        StringRef name = Join({ Text(kCardSpritePrefix), Num(ToSpriteNumber(GameUtil::ParseIntOr(valueText, 0))) });
        GameUi::SetRendererSprite(slot->GetComponent<MorvaEngine::SpriteRenderer>(), name, false, nullptr, kSpriteKind);
    }

    template<int32_t S>
    void ShedGameRules<S>::ShowCardTexture(StringRef valueText, ObjectRef slot)
    {
        if (!MorvaEngine::Object::op_Implicit(slot))
            return;
        Show(slot, true);
        StringRef name = Join({ Text(kCardTexturePrefix), Num(ToSpriteNumber(GameUtil::ParseIntOr(valueText, 0))), Text(kCardTextureSuffix) });
        Ref<MorvaEngine::Texture> texture = As<MorvaEngine::Texture>(AssetLoader::Load(name, nullptr, kSpriteKind, false));
        Ref<MorvaEngine::Renderer> renderer = slot->GetComponent<MorvaEngine::Renderer>();
        // If the texture did not load or the slot has no renderer, the slot is already visible and
        // keeps the texture it had.
        if (MorvaEngine::Object::op_Implicit(renderer) && MorvaEngine::Object::op_Implicit(texture))
            renderer->get_material()->set_texture(texture);
    }

    // Unlike Show this makes no test, so the object has to exist.
    template<int32_t S>
    void ShedGameRules<S>::SetActive(ObjectRef object, bool on)
    {
        object->SetActive(on);
    }

    template<int32_t S>
    void ShedGameRules<S>::SplitDigits(int32_t value, int32_t& tens, int32_t& ones)
    {
        tens = value / 10;
        ones = value % 10;
    }

    template<int32_t S>
    void ShedGameRules<S>::SetPooledMaterial(int32_t index, Ref<MorvaEngine::Renderer> renderer)
    {
        MaterialPool::get_Instance()->SetMaterial(index, renderer);
    }

    template<int32_t S>
    bool ShedGameRules<S>::IsMaterialPooled(Ref<MorvaEngine::Object> object)
    {
        return MaterialPool::get_Instance()->IsMissing(object);
    }

    template<int32_t S>
    void ShedGameRules<S>::SetCardFace(ObjectRef object, int32_t value)
    {
        // Once LayOutHand has run, the hand's faces come from the card set, and a late call for a
        // single card must not draw over them. ResetTableData lifts the block.
        if (handLaidOut)
            return;
        SetObjectSprite(object, Join({ Text(kCardSpritePrefix), Num(ToSpriteNumber(value)) }), -1, true);
    }

    // [SECTION] Card operations on the table state
    template<int32_t S>
    StringRef ShedGameRules<S>::GetSeatHistogram(int32_t seat)
    {
        return State::SeatHistogram(state, seat);
    }

    template<int32_t S>
    StringRef ShedGameRules<S>::FindRun(int32_t seat, int32_t width, int32_t length, int32_t above)
    {
        return ShedCardLogic::FindRun(GetSeatHistogram(seat), width, length, above);
    }

    template<int32_t S>
    ShedLastPlay ShedGameRules<S>::LastPlay() const
    {
        return { state.lastPlay.cardCount, (int32_t)state.lastPlay.handType, state.lastPlay.keyRank };
    }

    template<int32_t S>
    ShedLastPlay ShedGameRules<S>::MyPlay() const
    {
        return { state.myPlay.cardCount, (int32_t)state.myPlay.handType, state.myPlay.keyRank };
    }

    template<int32_t S>
    StringRef ShedGameRules<S>::FindBeatingPlay(int32_t seat)
    {
        // Reads the play to beat from the state, so the answer holds only for the state as it is
        // now; an empty result means that the seat has to pass.
        return ShedCardLogic::FindBeatingPlay(GetSeatHistogram(seat), LastPlay(), Variant::kTwoSeat);
    }

    // Fills `state.myPlay` from a selection, and must run before IsPlayAllowed, which compares
    // that record and not its argument alone. The histogram and the text have to describe the same
    // cards: the type comes from one, the card count from the other.
    template<int32_t S>
    void ShedGameRules<S>::RecordMyPlay(StringRef histogram, StringRef cardsText)
    {
        const ShedHandType type = ShedCardLogic::ClassifyHand(histogram, Variant::kTwoSeat);
        state.myPlay.handType = (uint8_t)type;
        state.myPlay.cardCount = ShedCardLogic::CountParts(cardsText);
        state.myPlay.seat = state.turnSeat;
        // A selection that forms no hand has key rank -1, and the key rank recorded before is then
        // kept rather than overwritten with -1.
        if (const int32_t key = ShedCardLogic::KeyRankOf(type, histogram); key >= 0)
            state.myPlay.keyRank = key;
    }

    // Valid only after RecordMyPlay for the same histogram: the play and the seat whose hand is
    // looked up are both read from `state.myPlay`.
    template<int32_t S>
    bool ShedGameRules<S>::IsPlayAllowed(StringRef histogram)
    {
        return ShedCardLogic::IsPlayAllowed(histogram, MyPlay(), LastPlay(), GetSeatHistogram(state.myPlay.seat), Variant::kTwoSeat);
    }

    template<int32_t S>
    StringRef ShedGameRules<S>::HistogramToCards(int32_t seat, StringRef histogram)
    {
        // Example: a histogram with 2 at the digit of rank 5 gives "5/18" if the seat still holds
        // the cards 5 and 18, since 18 mod 13 is 5. Ranks come out in rising order and, within a
        // rank, cards in card-set order.
        std::u16string out;
        Ref<Array<ShedCardRecord>> cards = cardSet.cards;
        for (int32_t r = 1; histogram.Get() != nullptr && r <= histogram->get_Length() && cards.Get() != nullptr; ++r)
        {
            // A character below '0' gives a negative number and so takes no card. If the seat
            // holds fewer cards of the rank than the digit asks for, the text just has fewer
            // parts.
            int32_t n = ShedCardLogic::DigitValue(histogram->get_Chars(r - 1));
            for (int32_t i = 0; n > 0 && i < cards->get_Length(); ++i)
            {
                const ShedCardRecord& c = cards->at(i);
                if (c.used != 0 || c.owner != seat || c.rank != r)
                    continue;
                const std::string v = std::to_string(c.value);
                out.append(v.begin(), v.end());
                out.push_back(ShedCardLogic::kCardSeparator);
                --n;
            }
        }
        // Each value was written with a separator after it, so the last one is removed; an empty
        // result has none to remove.
        if (!out.empty())
            out.pop_back();
        return StringRef(QuoraxStringNewUTF16(out.data(), (int32_t)out.size()));
    }

    // The text follows the slots from left to right, so the same selection gives a different text
    // after the hand is sorted the other way. No raised card gives the empty text, and
    // PlayRaisedCards then sends nothing.
    template<int32_t S>
    StringRef ShedGameRules<S>::GetRaisedCardsText()
    {
        std::u16string out;
        for (int32_t i = 0; i < LengthOf(handCards); ++i)
        {
            Ref<CardItem> card = handCards->at(i);
            if (!MorvaEngine::Object::op_Implicit(card) || !card->get_IsRaised())
                continue;
            if (!out.empty())
                out.push_back(ShedCardLogic::kCardSeparator);
            const std::string v = std::to_string(card->Value);
            out.append(v.begin(), v.end());
        }
        return StringRef(QuoraxStringNewUTF16(out.data(), (int32_t)out.size()));
    }

    template<int32_t S>
    void ShedGameRules<S>::RaiseCards(StringRef cardsText)
    {
        if (String::IsNullOrEmpty(cardsText))
            return;
        Ref<Array<StringRef>> parts = SplitCards(cardsText);
        // Reads at most as many parts as a hand can hold.
        const int32_t count = parts->get_Length() < N::kHandSize ? parts->get_Length() : N::kHandSize;
        for (int32_t k = 0; k < count; ++k)
        {
            const int32_t value = GameUtil::ParseIntOr(parts->at(k), 0);
            for (int32_t i = 0; i < LengthOf(handCards); ++i)
            {
                Ref<CardItem> card = handCards->at(i);
                // Skipping raised cards makes a value that is listed twice raise two cards where
                // the hand has two, and the break keeps one part from raising more than one.
                if (!MorvaEngine::Object::op_Implicit(card) || card->Value != value || card->get_IsRaised())
                    continue;
                RaiseCard(card);
                break;
            }
        }
    }

    template<int32_t S>
    void ShedGameRules<S>::ToggleHandCard(Ref<CardItem> card)
    {
        // With a card picker on the table a click is the picker's business; toggling here as well
        // would change the same card twice.
        if (MorvaEngine::Object::op_Implicit(card) && !MorvaEngine::Object::op_Implicit(CardPicker::Current))
            SetLooseRaise(card, !card->IsRaised);
    }

    template<int32_t S>
    void ShedGameRules<S>::AutoSelect()
    {
        // Starts from an empty selection, otherwise cards the player had raised would be sent
        // along with the suggested ones.
        LowerRaisedCards(handCards);
        if (state.lastPlay.cardCount != 0)
        {
            // The play to beat has cards, so the seat is following. If neither a run, a set nor a
            // bomb beats it, the branch below sends an empty play, which is a pass.
            StringRef s = FindBeatingPlay(state.turnSeat);
            if (!String::IsNullOrEmpty(s) && !String::Equals(s, ShedCardLogic::EmptyHistogram()))
            {
                // The order matters: the histogram is turned into real cards, these are raised,
                // the play is recorded, and only then can IsPlayAllowed judge it.
                StringRef t = HistogramToCards(state.turnSeat, s);
                RaiseCards(t);
                RecordMyPlay(s, t);
                SetTurnControls(!IsPlayAllowed(s), true);
            }
            else
                SendPlay(String::Empty(), false);
            return;
        }
        // When leading there is nothing to beat, and the first slot is simply raised. The hand is
        // laid out from high to low or by count, so this is not the lowest card.
        Ref<CardItem> first = At(handCards, 0);
        if (MorvaEngine::Object::op_Implicit(first) && !first->get_IsRaised())
        {
            RaiseCard(first);
            SetTurnControls(true, true);
        }
    }

    // [SECTION] Hand layout and announcements
    template<int32_t S>
    void ShedGameRules<S>::LayOutHand(bool visible, int32_t startX, int32_t spacing, int32_t maxCount, int32_t count, int32_t sortMode)
    {
        // The slots take other cards: a raise would stay with the slot, not with its card.
        LowerRaisedCards(handCards);
        SetTurnControls(true, MyTurn());
        for (int32_t i = 0; i < LengthOf(handCards); ++i)
        {
            Ref<CardItem> card = handCards->at(i);
            if (!MorvaEngine::Object::op_Implicit(card))
                continue;
            // Slots are reused, so each is emptied first. Slots beyond the new hand size then keep
            // no value that RaiseCards could match.
            card->Value = 0;
            card->Rank = 0;
            card->EmptyHook();
            card->SelectionIndex = -1;
            // A card that was moved goes back to its home place before the new x is set, because
            // only x is written further down.
            if (card->Moved)
                card->get_transform()->set_position(MorvaEngine::Vector3(card->homeX, card->homeY, card->homeZ));
            Show(card->get_gameObject(), false);
        }
        Entry entries[N::kHandSize];
        const int32_t gathered = GatherSeatCards(cardSet, GetMySeat(), entries);
        if (sortMode == 0)
            SortByRank(entries, gathered);
        else
        {
            // Sorting by count puts the largest groups first and, among groups of one size, the
            // higher rank first. Ranks run from 3 to 19, where 19 is the big joker; an entry with
            // a rank outside that range is not taken over.
            constexpr int32_t kLow = 3, kHigh = 19;
            int32_t counts[kHigh + 1] = {};
            int32_t order[kHigh + 1];
            for (int32_t i = 0; i < gathered; ++i)
                if (entries[i].rank >= kLow && entries[i].rank <= kHigh)
                    ++counts[entries[i].rank];
            for (int32_t g = kLow; g <= kHigh; ++g)
                order[g] = g;
            // Example: three 5s, one 14 and one 9 give the order 5, 14, 9, followed by the ranks
            // with no cards from high to low. The later loop finds nothing for those.
            for (int32_t g = kLow; g <= kHigh; ++g)
                for (int32_t l = g + 1; l <= kHigh; ++l)
                {
                    const int32_t a = order[g], b = order[l];
                    if (counts[a] < counts[b] || (counts[a] == counts[b] && a < b))
                        std::swap(order[g], order[l]);
                }
            // Entries start with value 0, so if fewer cards are copied than gathered, the rest
            // still ends the layout loop.
            Entry sorted[N::kHandSize];
            int32_t n = 0;
            for (int32_t g = kLow; g <= kHigh; ++g)
                for (int32_t i = 0; i < gathered; ++i)
                    if (entries[i].rank == order[g])
                        sorted[n++] = entries[i];
            for (int32_t i = 0; i < N::kHandSize; ++i)
                entries[i] = sorted[i];
        }
        // `count` comes from the state, while the cards come from the card set. The centring
        // trusts the state, so if the two differ the row stands off centre but stays in its slots.
        int32_t x = CenterStart(startX, spacing, maxCount, count);
        for (int32_t l = 0; l < count && l < N::kHandSize && l < LengthOf(handCards); ++l)
        {
            // An entry with value 0 means that the gathered cards are used up, even if `count` is
            // larger.
            if (entries[l].value == 0)
                break;
            Ref<CardItem> card = handCards->at(l);
            // A missing slot is skipped without moving x on, so the next card closes the gap; the
            // card belonging to that slot is not shown.
            if (!MorvaEngine::Object::op_Implicit(card))
                continue;
            // With `visible` false the slots are filled and placed all the same but stay hidden.
            if (visible)
                Show(card->get_gameObject(), true);
            Ref<MorvaEngine::Transform> t = card->get_transform();
            const MorvaEngine::Vector3 p = t->get_localPosition();
            // y and z are kept, so the height belongs to the slot, which is why raised cards had
            // to be lowered at the start.
            t->set_localPosition(MorvaEngine::Vector3((float)x, p.y, p.z));
            card->Value = entries[l].value;
            card->Rank = entries[l].rank;
            // A hand card drawn by a card mesh shows its face; one without draws nothing.
            if (MorvaEngine::Object::op_Implicit(card->Mesh))
                card->Mesh->SetCard(ToMeshIndex(entries[l].value));
            card->EmptyHook();
            card->SetDisplayFlags(true, true, false);
            x += spacing;
        }
        handLaidOut = true;
    }

    template<int32_t S>
    void ShedGameRules<S>::ShowSeatCards(int32_t seat, CardRow slots)
    {
        Entry entries[N::kHandSize];
        const int32_t gathered = GatherSeatCards(cardSet, seat, entries);
        SortByRank(entries, gathered);
        // The slots are hidden first, so a seat with fewer cards than last time leaves no old ones
        // standing. Cards beyond the number of slots are not drawn.
        HideAll(slots);
        for (int32_t b = 0; b < gathered && b < LengthOf(slots); ++b)
            ShowCardMesh(Num(entries[b].value), slots->at(b));
    }

    template<int32_t S>
    void ShedGameRules<S>::ShowSeatCardSprites(int32_t seat, ObjectRow slots)
    {
        Entry entries[N::kHandSize];
        const int32_t gathered = GatherSeatCards(cardSet, seat, entries);
        SortByRank(entries, gathered);
        for (int32_t i = 0; i < LengthOf(slots); ++i)
            Show(slots->at(i), false);
        for (int32_t b = 0; b < gathered && b < LengthOf(slots); ++b)
            ShowCardSprite(Num(entries[b].value), slots->at(b));
    }

    template<int32_t S>
    void ShedGameRules<S>::ShowOpponentCounts()
    {
        for (int32_t s = 1; s <= S; ++s)
        {
            const int32_t q = ToViewPosition(s);
            // Position 1 is the own hand and needs no label, and position 0 is unknown. A count
            // above a full hand cannot be right and leaves the label as it was.
            if (q < 2 || CardsLeft(s) > N::kHandSize)
                continue;
            // The label row begins with position 2, hence q - 2: the next player's label is at
            // index 0.
            TextRef label = At(cardsLeftLabels, q - 2);
            SetLabel(label, Num(CardsLeft(s)));
            Show(ObjectOf(label), true);
        }
    }

    template<int32_t S>
    void ShedGameRules<S>::RevealHands(int32_t turnSeat)
    {
        if (Ref<IShedTableView> view = View(); view.Get() != nullptr)
            view->SetCenterObjectVisible(true);
        ShowOpponentCounts();
        if (turnSeat < 1 || turnSeat > S)
            return;
        for (int32_t s = 1; s <= S; ++s)
        {
            // With three seats exactly one seat is left. Example: with the turn at seat 1, seats 1
            // and 3 are passed over and only seat 2's cards are shown.
            if (s == turnSeat || s == PreviousSeat(turnSeat))
                continue;
            // A seat without cards on the table has either an empty text or the word in
            // kNoCardsText, and both leave its row alone.
            StringRef t = State::SeatCardText(state, s);
            if (String::IsNullOrEmpty(t) || String::Equals(t, Text(kNoCardsText)))
                continue;
            CardRow row = PlayRow(ToViewPosition(s));
            Ref<Array<StringRef>> parts = SplitCards(t);
            for (int32_t b = 0; b < parts->get_Length() && b < LengthOf(row); ++b)
                ShowCardMesh(parts->at(b), row->at(b));
        }
    }

    template<int32_t S>
    void ShedGameRules<S>::ShowRoundResult(int32_t winnerSeat, bool show)
    {
        if (!show)
            return;
        // The winner is the seat that ran out of cards, so with three seats the two others both
        // see the losing banner.
        const bool won = winnerSeat == GetMySeat();
        Show(won ? winBanner : loseBanner, true);
        const char* const* clips = won ? kWinClips : kLoseClips;
        PlaySound(Text(clips[0]));
        PlaySound(Text(clips[1]));
        for (int32_t s = 1; s <= S; ++s)
        {
            const int32_t q = ToViewPosition(s);
            // The winner has nothing left to count. The own seat is not left out: a player who
            // lost sees a mark at position 1 as well.
            if (s == winnerSeat || q == 0 || CardsLeft(s) < 1)
                continue;
            Show(At(resultCountMarks, q - 1), true);
            if (Ref<UiItem> label = At(resultCountLabels, q - 1); label.Get() != nullptr)
                GameUtil::SetItemVisual(label, String::Empty(), Num(CardsLeft(s)), false, nullptr);
        }
    }

    template<int32_t S>
    int32_t ShedGameRules<S>::HighlightSeat(int32_t seat, int32_t kind)
    {
        const int32_t q = ToViewPosition(seat);
        // Only the pass kind has an effect here; for any other kind the method just returns the
        // position.
        if (kind == N::kHighlightPass && q > 0)
        {
            ObjectRef mark = At(passMarks, q - 1);
            if (MorvaEngine::Object::op_Implicit(mark))
            {
                // The mark is shrunk to a tenth before PopIn receives it, so it does not start at
                // the size the last pass left it with.
                mark->get_transform()->set_localScale(MorvaEngine::Vector3(0.1f, 0.1f, 0.1f));
                if (Ref<IShedTableView> view = View(); view.Get() != nullptr)
                    view->PopIn(mark);
            }
        }
        return q;
    }

    template<int32_t S>
    StringRef ShedGameRules<S>::PlayClipName()
    {
        // Before the first play the record names no seat, and the player whose turn it is stands
        // in for it.
        const int32_t seat = state.myPlay.seat == 0 ? state.turnSeat : state.myPlay.seat;
        const int32_t q = ToViewPosition(seat);
        if (q == 0)
            return String::Empty();
        // The text is cut first, since zeros after the last card would otherwise end up in the
        // part that is parsed.
        StringRef t = CutAtNul(state.myPlay.cardsText);
        StringRef voice;
        if constexpr (!Variant::kTwoSeat)
            voice = Num(get_SeatStates()->at(q - 1).voiceKind);
        else
            voice = Join({ Num(GameBase::GetPlayerNumber(GameBase::GetPlayerIdAt(q - 1), N::kVoiceKind)), Text("/") });
        StringRef part;
        const int32_t type = state.myPlay.handType;
        Ref<Array<StringRef>> cards = SplitCards(t);
        // The first card stands for the whole play, which is enough for singles and pairs; the
        // other types do not use the rank. Example: "14/27" is a pair of rank 14, as both values
        // leave 1 when divided by 13.
        const int32_t rank = ShedCardLogic::RankOf(GameUtil::ParseIntOr(cards->get_Length() > 0 ? cards->at(0) : t, 0));
        constexpr int32_t kTwoRank = 16, kSmallJokerRank = 18;
        switch (type)
        {
            case 0: part = Text(kTypeParts[0]); break;
            case 1:
            case 2:
                // Rank 18 or 19 is a joker: a single gives "/16_joker" or "/17_joker", and a pair
                // has no clip, so the part stays null. Rank 16 gives "single_two" or "pair_two",
                // and rank 14 gives "pair_14_r" for a pair.
                if (rank >= kSmallJokerRank)
                    part = type == 1 ? Join({ Text("/"), Num(rank - 2), Text(kJokerSuffix) }) : StringRef();
                else if (rank == kTwoRank)
                    part = Join({ Text(kTypeParts[type]), Text(kTwoPart) });
                else if (rank >= 3 && rank <= ShedCardLogic::kAceRank)
                    part = Join({ Text(kTypeParts[type]), Num(rank), Text(kRankSuffix) });
                break;
            case 3:
            case 4:
            case 5:
            case 6:
            case 7: part = Text(kTypeParts[type]); break;
            case (int32_t)ShedHandType::ThreeAces:
                // Three aces have no clip of their own and borrow the bomb's; at a three-seat
                // table the type gets no clip.
                if (Variant::kTwoSeat)
                    part = Text(kTypeParts[(int32_t)ShedHandType::Bomb]);
                break;
            default: break;
        }
        // A null part means that there is no announcement for this play. The whole name must then
        // be empty, or AnnouncePlay would ask for a clip made of the prefix alone.
        if (part.Get() == nullptr)
            return String::Empty();
        return Join({ Text(kVoicePrefix), GameKey(), Text("/"), voice, part });
    }

    // Writes to the state: a record without a seat gets the turn seat. ShowPlayingState therefore
    // reads the seat before it calls this, or a fresh deal would look like a play already made.
    template<int32_t S>
    void ShedGameRules<S>::AnnouncePlay()
    {
        Ref<IShedTableView> view = View();
        if (state.turnSeat == 0 || view.Get() == nullptr)
            return;
        if (state.myPlay.seat == 0)
            state.myPlay.seat = state.turnSeat;
        const int32_t q = ToViewPosition(state.myPlay.seat);
        view->ShowPlayEffect(state.myPlay.handType, q - 1);
        if (StringRef clip = PlayClipName(); !String::IsNullOrEmpty(clip))
            PlaySound(clip);
    }

    // [SECTION] Table messages, phases and turn flow
    template<int32_t S>
    void ShedGameRules<S>::HandleQueuedMessage(Ref<ReceivedMessage> message)
    {
        if (message.Get() != nullptr)
            OnTableMessage(message->Body);
    }

    template<int32_t S>
    void ShedGameRules<S>::ReplaceState(ShedBytes bytes)
    {
        state = GameUtil::BytesToStruct<State>(bytes);
    }

    template<int32_t S>
    void ShedGameRules<S>::ReplaceCards(ShedBytes bytes)
    {
        cardSet = GameUtil::BytesToStruct<ShedCardSet>(bytes);
    }

    // The kind of record is known only by its length in bytes, so the record sizes must all
    // differ. A length that matches nothing changes no data, yet the phase is still applied to the
    // state as it was.
    template<int32_t S>
    void ShedGameRules<S>::OnTableMessage(StringRef text)
    {
        if (Ref<IShedTableView> view = View(); view.Get() != nullptr)
            view->OnMessageReceived();
        ShedBytes bytes = ShedWire::DecodeBase64(text);
        const int32_t length = bytes->get_Length();
        // An empty record carries nothing, and the table is left as it is, without even the phase
        // being applied again.
        if (length == 0)
            return;
        // The other seat count, used only to tell a record of the wrong variant from an unknown
        // one in the log. A third variant would need more than this choice.
        constexpr int32_t kOther = S == 3 ? 2 : 3;
        if (length == records::LayoutOf<ShedAutoPlayNotice>::kSize)
        {
            // The seat comes from outside and is checked before it indexes the flags; a bad one
            // leaves them untouched.
            lastNotice = GameUtil::BytesToStruct<ShedAutoPlayNotice>(bytes);
            if (SeatInRange(lastNotice.seat, "notice"))
            {
                ShedSeatFlags& flags = state.seatFlags->at(lastNotice.seat - 1);
                flags.autoPlay = 0;
                flags.autoPlayShown = 0;
            }
        }
        else if (length == records::LayoutOf<ShedCardSet>::kSize)
            ReplaceCards(bytes);
        else if (length == ShedSizes::StateSize(S))
            ReplaceState(bytes);
        else if (length == ShedSizes::MessageSize(S))
        {
            // A full message replaces the state and the card set together, so the counts and the
            // cards fit each other when the phase is drawn.
            Message message = GameUtil::BytesToStruct<Message>(bytes);
            state = message.state;
            cardSet = message.cardSet;
            if (state.phase < (uint8_t)ShedPhase::RoundOver)
            {
                if (state.phase != (uint8_t)ShedPhase::Waiting)
                    Show(passButton, true);
                if (SeatInRange(state.turnSeat, "turn"))
                {
                    const int32_t position = ToViewPosition(state.turnSeat);
                    Ref<PlayerInfo> me = RequestApi::get_Instance()->get_MyPlayer();
                    const int32_t place = me.Get() != nullptr ? me->Place : 0;
                    // Turns a view position into a place counted from 0. Example with S = 3,
                    // position 2 and own place 2: (1 + 2 + 3) % 3 = 0. The second "+ S) % S" keeps
                    // the result within 0..S - 1 even if the first remainder is negative.
                    RequestApi::get_Instance()->MarkPlayerAtSeat(((position - 1 + place + S) % S + S) % S);
                }
            }
            else
            {
                Show(turnControls, false);
                Show(playButton, false);
                Show(passButton, false);
                HideFollowButton();
            }
        }
        else if (length == ShedSizes::StateSize(kOther) || length == ShedSizes::MessageSize(kOther))
            LevelLog::Warning(String::Concat(Text(kOtherVariant), Num(length)));
        // During a resume the record is only stored. Several may arrive in a row, and OnResume
        // draws just the last state.
        if (!resumePending)
            ApplyPhase();
        GameBase::HidePanels(nullptr);
    }

    // Draws whatever phase the state is in and can be called again for the same phase. Phases
    // without a case leave the table as it is.
    template<int32_t S>
    void ShedGameRules<S>::ApplyPhase()
    {
        switch ((ShedPhase)state.phase)
        {
            case ShedPhase::Waiting: ResetRound(); break;
            case ShedPhase::Dealt: ShowDealtHands(); break;
            case ShedPhase::Playing:
                savedSeat = mySeatValue;
                ShowPlayingState();
                break;
            case ShedPhase::RoundOver: ShowRoundOver(); break;
            default: break;
        }
    }

    template<int32_t S>
    void ShedGameRules<S>::ResetRound()
    {
        // Called for the refresh and the log line; the result is not needed, as the table can be
        // cleared without a seat.
        MySeatOrLog();
        ResetForRound();
        ClearTable();
        countdownActive = 0;
        roundOver = false;
        settlementShown = false;
    }

    template<int32_t S>
    void ShedGameRules<S>::HideFollowButton()
    {
        if constexpr (Variant::kTwoSeat)
            Show(followButton, false);
    }

    // Hides all that a round can leave on the table. The objects come first and the view calls
    // last, so that a table without a view is still cleared.
    template<int32_t S>
    void ShedGameRules<S>::ClearTable()
    {
        if constexpr (Variant::kTwoSeat)
            RequestApi::get_Instance()->MarkPlayerAtSeat(N::kNoSeat);
        HideAll(handCards);
        for (int32_t row = 1; row <= S; ++row)
            HideAll(PlayRow(row));
        for (int32_t q = 1; q <= S; ++q)
        {
            Show(At(passMarks, q - 1), false);
            Show(At(resultCountMarks, q - 1), false);
        }
        for (int32_t i = 0; i < LengthOf(cardsLeftLabels); ++i)
            Show(ObjectOf(cardsLeftLabels->at(i)), false);
        Show(readyButton, false);
        Show(turnControls, false);
        Show(passButton, false);
        Show(playButton, false);
        HideFollowButton();
        Show(winBanner, false);
        Show(loseBanner, false);
        Ref<IShedTableView> view = View();
        if constexpr (!Variant::kTwoSeat)
        {
            // The panel must be looked at before it is hidden; afterwards the test would fail and
            // the seat views would not be switched back.
            if (Shown(settlementPanel) && view.Get() != nullptr)
                view->SetSeatViewsState(1);
            Show(settlementPanel, false);
            LevelLog::Info(Text(kTableClearedLog));
        }
        else
            Show(settlementPanel, false);
        Show(settlementExtraA, false);
        Show(settlementExtraB, false);
        if (view.Get() == nullptr)
            return;
        view->SetSeatPanelsState(0);
        view->SetCenterObjectVisible(false);
        view->OnTableCleared();
    }

    // Lays out the own hand from the current state and card set, in the order chosen by
    // `sortByCount`. Any raised cards are lowered by this, so it must not be called while the
    // player is choosing unless that is wanted.
    template<int32_t S>
    void ShedGameRules<S>::LayOutMyHand()
    {
        const int32_t me = GetMySeat();
        LayOutHand(true, N::kHandStartX, N::kHandSpacing, N::kHandSize, CardsLeft(me), sortByCount);
    }

    // Gives the player at `position` the variant's turn value and the others -1, so the old turn
    // holder is cleared in the same loop. Position 0 matches nobody and clears all.
    template<int32_t S>
    void ShedGameRules<S>::GiveTurnValue(int32_t position)
    {
        Ref<RequestApi> api = RequestApi::get_Instance();
        if (api->get_MyPlayer().Get() == nullptr)
            return;
        for (int32_t q = 1; q <= S; ++q)
            api->SetPlayerValueAtView(q - 1, q == position ? Variant::kTurnValue : -1, S);
    }

    template<int32_t S>
    void ShedGameRules<S>::ShowDealtHands()
    {
        // Logs an unknown seat; the code below still runs, lays out an empty hand and opens no
        // controls, because the turn's position is 0 then.
        MySeatOrLog();
        LayOutMyHand();
        const int32_t p = ToViewPosition(state.turnSeat);
        if (p == 1)
        {
            Show(turnControls, true);
            Show(passButton, true);
            Show(playButton, true);
        }
        else
        {
            Show(turnControls, false);
            Show(playButton, false);
        }
        HideFollowButton();
        if (Ref<IShedTableView> view = View(); view.Get() != nullptr)
            view->SetCenterObjectVisible(true);
        ShowOpponentCounts();
        GiveTurnValue(p);
    }

    // `h` is the view position of the seat that played, `t` its cards with the empty text for a
    // pass, and `draw` a random number that only chooses between two pass effects.
    template<int32_t S>
    void ShedGameRules<S>::ShowPlayInRows(int32_t h, StringRef t, int32_t draw)
    {
        Ref<IShedTableView> view = View();
        // That player moves next, so the cards of their previous play are cleared along with the
        // row being filled. With S = 3, row 3 is followed by row 1.
        const int32_t other = h == S ? 1 : h + 1;  // the row of the position after it
        HideAll(PlayRow(h));
        HideAll(PlayRow(other));
        const int32_t index = h - 1;
        if (view.Get() == nullptr)
            return;
        if (!String::IsNullOrEmpty(t))
            view->ShowPlay(index, t, Text(kPlayMarker));
        else
            view->ShowSeatEffect(index + 1, N::kPassEffect, draw < N::kPassDrawSplit ? N::kPassVariantLow : N::kPassVariantHigh);
        if (!roundOver)
            return;
        // At the round's end the other opponents' rows show what they hold.
        for (int32_t q = 2; q <= S; ++q)
        {
            // Row h keeps the last play, and row 1 is left out by the loop's start, as the own
            // cards are visible in the hand.
            if (q == h)
                continue;
            view->ResetPlayRow(q);
            RevealInRow(q);
        }
    }

    // The position has to be turned into a seat first, because the card set knows owners by seat
    // while the rows go by position.
    template<int32_t S>
    void ShedGameRules<S>::RevealInRow(int32_t position)
    {
        const int32_t seat = FromViewPosition(position);
        if (seat > 0)
            ShowSeatCards(seat, PlayRow(position));
    }

    // Judges the raised cards and sets the controls to match. Without raised cards and without
    // `recordAlways` the record in `state.myPlay` is left alone, which matters because it may
    // still hold the last play from the server.
    template<int32_t S>
    void ShedGameRules<S>::EvaluateRaisedCards(bool recordAlways)
    {
        StringRef text = GetRaisedCardsText();
        StringRef histogram = ShedCardLogic::BuildHistogram(text);
        bool mark = true;
        if (recordAlways || !String::Equals(histogram, ShedCardLogic::EmptyHistogram()))
        {
            RecordMyPlay(histogram, text);
            // RecordMyPlay has to come before this line, as the judgement reads the record it
            // writes.
            mark = !IsPlayAllowed(histogram);
            if (recordAlways && !mark)
                LevelLog::Info(Text(kAllowedLog));
        }
        SetTurnControls(mark, true);
    }

    // The extra button makes sense only when there is a play to beat; a player who leads does not
    // see it.
    template<int32_t S>
    void ShedGameRules<S>::ShowFollowIfFollowing()
    {
        if constexpr (Variant::kTwoSeat)
            Show(followButton, state.lastPlay.cardCount > 0);
    }

    // Draws the table after each play: counts, the end of the round, the last play, the own hand,
    // the sound, and last the controls. The steps share `roundOver`, which changes what the later
    // ones do, so it must be settled before the play is drawn.
    template<int32_t S>
    void ShedGameRules<S>::ShowPlayingState()
    {
        const int32_t me = GetMySeat();
        Show(turnControls, false);
        // Restores the sign of automatic play from the state. It has to happen before the controls
        // are chosen, because a visible sign keeps them closed.
        if (me > 0 && state.seatFlags->at(me - 1).autoPlayShown == 1)
            Show(get_StateObject(), true);
        ShowOpponentCounts();
        int32_t emptySeat = 0;
        // The first seat without cards has won. The round is ended here from the counts alone,
        // before any message with the RoundOver phase arrives.
        for (int32_t k = 1; k <= S; ++k)
            if (state.cardsLeft->at(k - 1) == 0)
            {
                emptySeat = k;
                break;
            }
        if (emptySeat > 0)
        {
            // Both are set before the hand is laid out again. LayOutHand calls SetTurnControls,
            // which returns at once while `roundOver` is set; otherwise it could put the phase
            // back to Playing.
            roundOver = true;
            state.phase = (uint8_t)ShedPhase::RoundOver;
            Show(get_StateObject(), false);
            Show(turnControls, false);
            Show(passButton, false);
            if (Ref<IShedTableView> view = View(); view.Get() != nullptr)
                view->OnRoundEnd();
            ShowRoundResult(emptySeat, true);
        }
        const int32_t draw = MorvaEngine::Random::Range(1, 100);
        // Taken before AnnouncePlay, which fills in a missing seat. 0 means that nobody has played
        // yet.
        const int32_t last = state.myPlay.seat;
        if (last > 0 && SeatInRange(last, "play"))
        {
            const int32_t h = ToViewPosition(last);
            // A play without cards is a pass: the seat's mark pops up in place of the card sound.
            StringRef t = CutAtNul(state.myPlay.cardsText);
            if (String::IsNullOrEmpty(t))
                HighlightSeat(last, N::kHighlightPass);
            else
                PlayCueSound(N::kPlayCue);
            if (h > 0)
                ShowPlayInRows(h, t, draw);
        }
        // The own hand is drawn again only if it changed through an own play, before the first
        // play, or on a resume. After an opponent's play it is left alone, so cards the player has
        // already raised stay up.
        if (last > 0 && last == me)
        {
            LowerRaisedCards(handCards);
            LayOutMyHand();
        }
        else if (last == 0 || resumePending)
            LayOutMyHand();
        AnnouncePlay();
        if (roundOver)
        {
            Show(turnControls, false);
            Show(passButton, false);
            Show(playButton, false);
            return;
        }
        if (emptySeat > 0)
            return;
        Ref<CardItem> first = At(handCards, 0);
        // A hidden first card means that the hand is not on the table, for instance after
        // ClearTable, so it is laid out again in rank order.
        if (MorvaEngine::Object::op_Implicit(first) && !first->get_gameObject()->get_activeSelf())
        {
            sortByCount = 0;
            LayOutMyHand();
        }
        const int32_t p = ToViewPosition(state.turnSeat);
        // While the sign of automatic play is visible the player gets no controls, even on their
        // own turn.
        const bool indicator = Shown(get_StateObject());
        if (p == 1 && !indicator)
        {
            Show(turnControls, true);
            Show(passButton, true);
            Show(playButton, true);
            ShowFollowIfFollowing();
            // Cards raised during the opponents' turns are judged against the new play at once,
            // without waiting for the next click.
            if (MyTurn())
                EvaluateRaisedCards(false);
        }
        else
        {
            Show(turnControls, false);
            Show(playButton, false);
            HideFollowButton();
        }
        GiveTurnValue(p);
    }

    // `mark` is the negated answer of IsPlayAllowed where cards were judged; LayOutHand passes
    // true because it has just lowered the whole selection. `setPlaying` also writes the phase, so
    // pass true only when a turn is really running.
    template<int32_t S>
    void ShedGameRules<S>::SetTurnControls(bool mark, bool setPlaying)
    {
        // After the round's end neither the controls nor the phase may change any more.
        if (roundOver)
            return;
        const bool controls = MorvaEngine::Object::op_Implicit(turnControls);
        if (controls && mark)
            SetSeatReady(turnControls, mark, 1, true);
        if (MorvaEngine::Object::op_Implicit(turnButton))
            SetControlState(turnButton, Text(kControlName), -1, 1);
        if (controls && !mark)
            SetSeatReady(turnControls, mark, 0, true);
        // The controls were set up above, but they are for the player to move; for anyone else
        // they are hidden again.
        if (!MyTurn())
            Show(turnControls, false);
        if (setPlaying)
            state.phase = (uint8_t)ShedPhase::Playing;
    }

    // Builds the message without touching the table's own state. The type, key rank and card count
    // in it are those of the last RecordMyPlay or PlayRaisedCards call, so these have to run
    // first.
    template<int32_t S>
    typename ShedGameRules<S>::Message ShedGameRules<S>::BuildPlayMessage(StringRef cardsText, bool withCards)
    {
        Message message{};
        Message::Init(message);
        // A copy: the message's arrays are its own, so the state keeps what it had.
        message.state = GameUtil::BytesToStruct<State>(GameUtil::StructToBytes(state));
        message.cardSet = cardSet;
        const int32_t me = GetMySeat();
        message.state.myPlay.seat = me;
        // A full hand means that this seat has not played yet, so the phase may still be Dealt and
        // is moved on in the copy.
        if (CardsLeft(me) == N::kHandSize)
            message.state.phase = (uint8_t)ShedPhase::Playing;
        if (withCards && !String::IsNullOrEmpty(cardsText))
            message.state.myPlay.cardsText = cardsText;
        else
        {
            // A pass is a record with seat 0 and an empty text; the `withCards` flag and an empty
            // text both lead here.
            message.state.myPlay.seat = 0;
            message.state.myPlay.cardsText = String::Empty();
        }
        return message;
    }

    // Sends a play, or a pass if `withCards` is false or the text is empty. The cards stay in the
    // hand, as only the message built here is changed.
    template<int32_t S>
    void ShedGameRules<S>::SendPlay(StringRef cardsText, bool withCards)
    {
        GameBase::SendStruct(BuildPlayMessage(cardsText, withCards));
    }

    template<int32_t S>
    void ShedGameRules<S>::PlayRaisedCards()
    {
        StringRef text = GetRaisedCardsText();
        if (String::IsNullOrEmpty(text))
            return;
        // Set before SendPlay, which copies the state into the message; set afterwards, the count
        // would miss it.
        state.myPlay.cardCount = ShedCardLogic::CountParts(text);
        SendPlay(text, true);
    }

    // Draws a resumed table from the state gathered so far, or hands a fresh one the messages that
    // waited. The two ways exclude each other, and `resumePending` stays set until the drawing is
    // done.
    template<int32_t S>
    void ShedGameRules<S>::OnResume()
    {
        OnRoomStateChanged(N::kRoomStateFull);
        // Kept in a local because the flag is cleared before the last test; without it a resumed
        // table would replay its messages twice.
        const bool resumed = resumePending;
        if (resumePending)
        {
            const auto phase = (ShedPhase)state.phase;
            if (phase == ShedPhase::Dealt || phase == ShedPhase::Playing)
            {
                state.phase = (uint8_t)ShedPhase::Playing;
                if (state.myPlay.seat == 0)
                    state.myPlay.seat = state.turnSeat;
                // StopAutoPlay judges the raised cards and may overwrite the record of the last
                // play, which ApplyPhase still has to draw. It is saved here and put back after
                // each such call.
                const ShedPlayRecord kept = state.myPlay;
                StopAutoPlay();
                state.myPlay = kept;
                if constexpr (!Variant::kTwoSeat)
                    RevealHands(state.turnSeat);
                else
                {
                    StopAutoPlay();
                    state.myPlay = kept;
                    if (Ref<IShedTableView> view = View(); view.Get() != nullptr)
                        view->SetCenterObjectVisible(true);
                }
            }
            else if (state.phase >= (uint8_t)ShedPhase::RoundOver)
            {
                ClearTable();
                // Set after ClearTable and before ApplyPhase, so that nothing drawn from here on
                // opens the controls of a finished round.
                roundOver = true;
                if constexpr (Variant::kTwoSeat)
                    resumeValue = GameBase::GetPlayerNumber(GameBase::GetMyPlayerId(), N::kResumeKind);
            }
            // Runs while `resumePending` is still true: ShowPlayingState lays out the hand on a
            // resume even if another seat played last.
            ApplyPhase();
            resumePending = false;
        }
        RefreshMySeat();
        if (!resumed)
            ReplayQueued();
    }

    // Clears the table when the room changes between rounds. A visible settlement panel, or a
    // round that is over but not yet settled, is left alone, so the result is not wiped before the
    // player sees it.
    template<int32_t S>
    void ShedGameRules<S>::OnRoomStateChanged(int32_t code)
    {
        if constexpr (!Variant::kTwoSeat)
            LevelLog::Info(String::Concat(Text(kRoomStateLog), Num(code)));
        if (Shown(settlementPanel))
            return;
        if (!settlementShown)
        {
            if (state.phase > (uint8_t)ShedPhase::Closing)
                state.phase = (uint8_t)ShedPhase::Dealt;
            // The settlement is still to come in these phases, and its state must stay as it is.
            if (state.phase == (uint8_t)ShedPhase::RoundOver || state.phase == (uint8_t)ShedPhase::Closing)
                return;
            if (code > 1)
            {
                // Codes 0 and 1 change nothing; from 2 on the table is cleared.
                ClearTable();
                ResetForRound();
                if (!Variant::kTwoSeat && code == N::kRoomStateFull)
                    for (int32_t i = 0; i < S; ++i)
                        seatCountersB->at(i) = 0;
            }
            return;
        }
        if (code >= 3 && state.phase >= (uint8_t)ShedPhase::RoundOver)
            if (Ref<IShedTableView> view = View(); view.Get() != nullptr)
                view->CheckFirstSeatFlag();
    }

    // [SECTION] Settlement, second tick and automatic play
    template<int32_t S>
    void ShedGameRules<S>::ShowRoundOver()
    {
        // The settlement places seats around the own one, so an unknown seat is refreshed before
        // anything is shown.
        if (mySeatValue < 1)
            RefreshMySeat();
        if (Ref<IShedTableView> view = View(); view.Get() != nullptr)
        {
            view->SetCenterObjectVisible(false);
            view->SetSeatViewsState(0);
        }
        ShowSettlement(true);
        OnRoundOver();
    }

    template<int32_t S>
    void ShedGameRules<S>::ShowSettlement(bool show)
    {
        // Tested before the panel is hidden, and only when it was really open, so hiding twice
        // does not switch the seat views again.
        if (Shown(settlementPanel) && !show)
            if (Ref<IShedTableView> view = View(); view.Get() != nullptr)
                view->SetSeatViewsState(1);
        Show(settlementPanel, show);
        LevelLog::Info(String::Concat(Text(kSettlementLog), show ? Text("on") : Text("off")));
        // Hiding ends here: the scores were applied when the panel was shown and must not be
        // applied a second time.
        if (!show)
            return;
        Ref<Array<SeatState>> seats = get_SeatStates();
        for (int32_t i = 0; i < S; ++i)
        {
            ApplySeatScore(i + 1, state.scoreDelta->at(i), N::kScoreKind);
            roundTotals->at(i) = seats->at(i).score + state.scoreDelta->at(i);
            Ref<PlayerInfo> player = Variant::kTwoSeat ? PlayerOfSeat(i) : RequestApi::get_Instance()->GetPlayerAtView(i, S, true);
            if (player.Get() == nullptr)
                continue;
            seatCoins->at(i) = player->get_Coins();
            seatNames->at(i) = GameBase::GetPlayerText(player->UserId, 0);
        }
        Show(winBanner, false);
        Show(loseBanner, false);
        // These three start the countdown in OnSecondTick, which needs both the flag and
        // `countdownActive` before it counts.
        settlementShown = true;
        countdownActive = 1;
        countdownValue = N::kCountdownStart;
        if (Ref<IShedTableView> view = View(); view.Get() != nullptr)
            view->ShowSettlementResult(FromViewPosition(1));
    }

    // A negative player id means an empty seat, which has no score. The score is applied first,
    // and with three seats the displayed number is then read back from the player, so the display
    // shows the new amount.
    template<int32_t S>
    void ShedGameRules<S>::ApplySeatScore(int32_t seat, int32_t delta, int32_t kind)
    {
        const int32_t pid = GameBase::GetPlayerIdAt(seat - 1);
        if (pid < 0)
            return;
        GameBase::ApplyScore(seat - 1, kind, delta);
        if constexpr (!Variant::kTwoSeat)
        {
            const int32_t q = ToViewPosition(seat);
            if (q >= 1)
                get_SeatStates()->at(q - 1).score = GameBase::GetPlayerNumber(pid, N::kCoinsKind);
        }
    }

    // Puts the totals kept at the settlement back into the seat display. Entry 1 is the own
    // position and takes the player's current number in place of the kept total. Two-seat tables
    // have no such display to restore.
    template<int32_t S>
    void ShedGameRules<S>::RestoreSeatScore(int32_t seat)
    {
        if constexpr (!Variant::kTwoSeat)
        {
            if (seat < 1 || seat > S)
                return;
            Ref<Array<SeatState>> seats = get_SeatStates();
            seats->at(seat - 1).score = roundTotals->at(seat - 1);
            if (seat == 1)
                seats->at(0).score = GameBase::GetPlayerNumber(GameBase::GetMyPlayerId(), N::kCoinsKind);
        }
        else
            (void)seat;
    }

    // Expects to be called once a second. It drives three separate counters: the marks during
    // play, the chat pause and the settlement countdown.
    template<int32_t S>
    void ShedGameRules<S>::OnSecondTick()
    {
        if (state.phase == (uint8_t)ShedPhase::Playing)
        {
            // The marks come on every (kMarkTickLast + 1)th tick. If the constant were 4, four
            // ticks would count up from 0 and the fifth would show the marks and start again.
            if (autoPlayMarkTick < N::kMarkTickLast)
                ++autoPlayMarkTick;
            else
            {
                autoPlayMarkTick = 0;
                ShowAutoPlayMarks();
            }
        }
        if (chatCooldown > 0)
            --chatCooldown;
        // ResetRound clears both values, so the countdown ends with the round it belongs to.
        if (!settlementShown || countdownActive < 1)
            return;
        if (countdownValue < N::kCountdownEnd)
        {
            // The label is written before the value moves on, so the first tick shows the full
            // remaining time.
            SetLabel(countdownLabel, String::Concat(Num(N::kCountdownShown - countdownValue), Text(kCountdownUnit)));
            ++countdownValue;
            return;
        }
        if constexpr (!Variant::kTwoSeat)
            RestoreSeatScore(1);
        else if (Ref<IShedTableView> view = View(); view.Get() != nullptr)
            view->SetSeatPanelsState(0);
        ShowSettlement(false);
        // Clears the table and hides the ready button, which is why the button can be shown only
        // after this call.
        ResetRound();
        // StartRoomEnd stands last in the test because it starts a timer: it must not run for a
        // player who is no longer seated. The ready button appears only if another round can
        // follow.
        if (SessionController::Instance.Get() != nullptr && SessionController::Instance->get_IsSeated() && !StartRoomEnd())
            Show(readyButton, true);
    }

    // After a room's last round no hand follows: the room-end timer queries the room, and its
    // reply opens the room's result with each member's total.
    template<int32_t S>
    bool ShedGameRules<S>::StartRoomEnd()
    {
        // The caller has already tested that the session exists.
        Ref<SessionController> session = SessionController::Instance;
        Ref<RoomInfo> room = RoomSession::get_Instance()->CurrentRoom;
        if (room.Get() == nullptr || room->Rules.Get() == nullptr)
            return false;  // seated at a table of no room: the next hand follows
        Ref<GameEntry> entry = RequestApi::get_Instance()->currentEntry;
        // A missing entry is passed on as game id 0. If the timer does not start, the room has not
        // ended and the caller offers the next round.
        if (!SessionController::TryStartRoomTimer(Ref<MorvaEngine::ManagedBehaviour>(session), entry.Get() != nullptr ? entry->GameId : 0))
            return false;
        LevelLog::Info(Text(kRoomEndLog));
        return true;
    }

    template<int32_t S>
    void ShedGameRules<S>::ShowAutoPlayMarks()
    {
        Ref<IShedTableView> view = View();
        if (view.Get() == nullptr)
            return;
        for (int32_t s = 1; s <= S; ++s)
        {
            // The seat to move gets the turn effect with 1, the others the waiting effect with 0,
            // so moving the turn also corrects the mark of the seat that had it.
            const bool turn = s == state.turnSeat;
            view->ShowSeatEffect(ToViewPosition(s), turn ? N::kTurnEffect : N::kWaitEffect, turn ? 1 : 0);
        }
    }

    template<int32_t S>
    ShedAutoPlayNotice ShedGameRules<S>::MakeNotice(bool on)
    {
        // All four fields are written here, as the record is sent as raw bytes. `seat` is 0 if the
        // own seat is unknown.
        ShedAutoPlayNotice notice;
        notice.on = on ? 1 : 0;
        notice.onShown = notice.on;
        notice.seat = GetMySeat();
        notice.phase = state.phase;
        return notice;
    }

    template<int32_t S>
    void ShedGameRules<S>::StartAutoPlay()
    {
        // A visible sign means that automatic play is already on, so a second click sends no
        // second notice.
        if (state.phase != (uint8_t)ShedPhase::Playing || Shown(get_StateObject()))
            return;
        SwitchAutoPlay(MySeatOrLog(), true);
    }

    // Sets the flags, the sign and the notice together, so that the table and the message agree.
    // The flags need a known seat, as they are indexed at me - 1.
    template<int32_t S>
    void ShedGameRules<S>::SwitchAutoPlay(int32_t me, bool on)
    {
        if (me > 0)
        {
            state.seatFlags->at(me - 1).autoPlay = on ? 1 : 0;
            state.seatFlags->at(me - 1).autoPlayShown = on ? 1 : 0;
        }
        Show(get_StateObject(), on);
        GameBase::SendStruct(MakeNotice(on));
    }

    // Hands control back to the player. The notice goes out even if automatic play was not on,
    // which OnResume relies on to leave the mode. On the own turn the buttons are rebuilt as well,
    // and this can overwrite `state.myPlay`.
    template<int32_t S>
    void ShedGameRules<S>::StopAutoPlay()
    {
        const int32_t me = GetMySeat();
        SwitchAutoPlay(me, false);
        if (MyTurn() && CardsLeft(me) > 0)
        {
            const bool following = state.lastPlay.cardCount != 0;
            // When following, a play is possible only if some cards beat the last one; when
            // leading, any card in the hand will do.
            const bool canPlay = following ? !String::IsNullOrEmpty(FindBeatingPlay(me)) : ShedCardLogic::CardCount(GetSeatHistogram(me)) > 0;
            if (canPlay)
                SetTurnControls(true, true);
            else
                Show(turnControls, false);
            Show(playButton, canPlay);
            if constexpr (Variant::kTwoSeat)
                Show(followButton, following);
            // Comes last, since it replaces the marking set above with one that fits the cards now
            // raised.
            EvaluateRaisedCards(Variant::kTwoSeat);
            return;
        }
        Show(turnControls, false);
        Show(playButton, false);
        HideFollowButton();
    }

    template<int32_t S>
    QUORAX_DESCRIBE(ShedGameRules<S>)
    {
        // Members are listed by their identifiers, so renaming or removing one has to be done here
        // too.
        QUORAX_FIELD(tableViewCache);
        QUORAX_FIELD(handCards);
        QUORAX_FIELD(playRow0);
        QUORAX_FIELD(playRow1);
        QUORAX_FIELD(playRow2);
        QUORAX_FIELD(cardsLeftLabels);
        QUORAX_FIELD(turnControls);
        QUORAX_FIELD(turnButton);
        QUORAX_FIELD(passButton);
        QUORAX_FIELD(followButton);
        QUORAX_FIELD(playButton);
        QUORAX_FIELD(readyButton);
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
        QUORAX_FIELD(auxObject);
        QUORAX_FIELD(state);
        QUORAX_FIELD(cardSet);
        QUORAX_FIELD(lastNotice);
        QUORAX_FIELD(savedSeat);
        QUORAX_FIELD(sortByCount);
        QUORAX_FIELD(roundOver);
        QUORAX_FIELD(settlementShown);
        QUORAX_FIELD(resumePending);
        QUORAX_FIELD(autoPlayMarkTick);
        QUORAX_FIELD(spareSeatValues);
        QUORAX_FIELD(layoutOption);
        QUORAX_FIELD(handLaidOut);
        QUORAX_FIELD(chatCooldown);
        QUORAX_FIELD(roundTotals);
        QUORAX_FIELD(seatCountersA);
        QUORAX_FIELD(seatCountersB);
        QUORAX_FIELD(seatCoins);
        QUORAX_FIELD(seatNames);
        QUORAX_FIELD(seatTemplate);
        QUORAX_FIELD(countdownActive);
        QUORAX_FIELD(countdownValue);
        QUORAX_FIELD(resumeValue);
        QUORAX_FIELD(s_TypeReady);
        QUORAX_CONSTRUCTOR();
        QUORAX_METHOD(get_Instance);
        QUORAX_METHOD(EnsureCurrent);
        QUORAX_METHOD(Register);
        QUORAX_METHOD(Unregister);
        QUORAX_METHOD(ResetTableData);
        QUORAX_METHOD(OnTableReady);
        QUORAX_METHOD(OnSeated);
        QUORAX_METHOD(OnExitClicked);
        QUORAX_METHOD(OnTableMessage);
        QUORAX_METHOD(OnSecondTick);
        QUORAX_METHOD(OnResume);
        QUORAX_METHOD(OnRoomStateChanged);
        QUORAX_METHOD(AutoSelect);
        QUORAX_METHOD(ToggleHandCard);
        QUORAX_METHOD(PlayRaisedCards);
        QUORAX_METHOD(SendPlay);
        QUORAX_METHOD(StartAutoPlay);
        QUORAX_METHOD(StopAutoPlay);
        QUORAX_METHOD(SetCardsTouchable);
    }

    // The method bodies are in this source file, so other files can use only the seat counts
    // instantiated here. A new count needs a line here and a registration below.
    template class ShedGameRules<3>;
    template class ShedGameRules<2>;
}

QUORAX_REGISTER(game::IShedTableView, game::kGameImage) {}
FIXED_REGISTER_INSTANCE(game::ShedGameRules<3>, game::kGameImage);
FIXED_REGISTER_INSTANCE(game::ShedGameRules<2>, game::kGameImage);
