// Game 1's rules object over a recording view: seats and card numbers, the table messages by
// length, the phases, what is sent, the hand layout and announcements, the settlement
// countdown and automatic play, in both variants where they differ.
#include "Game/Tests/GameTestSupport.h"

#include <algorithm>
#include <string>
#include <vector>

#include "Game/Common/CardItem.h"
#include "Game/Common/GameUtil.h"
#include "Game/Common/Records/TableGame1Records.h"
#include "Game/Common/Tests/Support/PanelProbe.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Games/CardGame1/ShedGameRules.h"
#include "Game/Games/CardGame1/Tests/Support/ShedDeals.h"
#include "Game/Common/Services/NoticeService.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/Pack/PackHead.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Room/RoomSession.h"
#include "Game/Session/Room/SessionController.h"
#include "Game/Session/SocketClient.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Tests/FakeEngine/CoroutineDriver.h"
#include "Managed/Api/Tests/FakeEngine/SettingsFakes.h"
#include "Managed/UI/Widgets/Selectable.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace shed_game_rules_tests
{
    // Shared log of view calls. RecordingView appends to it and SetUp empties it, and many tests
    // empty it again midway so that a later Has or equality check sees just the calls of the step
    // under test.
    std::vector<std::string> s_ViewCalls;
}

namespace shed_rules_test
{
    using quorax::Ref;
    using StringRef = quorax::Ref<System::String>;
    using shed_game_rules_tests::s_ViewCalls;

    // Every call of the rules into the view, as "Name args".
    class RecordingView : public System::Object
    {
        QUORAX_CLASS(RecordingView, "", "ShedRulesTestView", System::Object, game::IShedTableView)

    public:
        // The message tests count on this entry: it is logged even when the message text is empty
        // or can't be decoded, so it tells "a message came in" apart from "a message was applied".
        void OnMessageReceived() { Add("received"); }
        // std::to_string turns the bool into a number, so the entry reads "center 1" for visible
        // and "center 0" for hidden. Expectations have to use the digit, not the word.
        void SetCenterObjectVisible(bool visible) { Add("center " + std::to_string(visible)); }
        void SetSeatPanelsState(int32_t state) { Add("panels " + std::to_string(state)); }
        void SetSeatViewsState(int32_t state) { Add("seatviews " + std::to_string(state)); }
        void ResetPlayRow(int32_t row) { Add("resetrow " + std::to_string(row)); }
        // The third argument is left out of the entry. An entry such as "play 1 4" holds the index
        // and the card text, so a change in the dropped argument goes unnoticed by the tests.
        void ShowPlay(int32_t index, StringRef cards, StringRef) { Add("play " + std::to_string(index) + " " + quorax_test::Utf8(cards)); }
        void ShowSeatEffect(int32_t position, int32_t effect, int32_t variant)
        {
            Add("effect " + std::to_string(position) + " " + std::to_string(effect) + " " + std::to_string(variant));
        }
        void ShowPlayEffect(int32_t handType, int32_t index) { Add("playeffect " + std::to_string(handType) + " " + std::to_string(index)); }
        void PopIn(Ref<MorvaEngine::GameObject>) { Add("popin"); }
        void OnTableCleared() { Add("cleared"); }
        void OnRoundEnd() { Add("roundend"); }
        void ShowSettlementResult(int32_t mySeat) { Add("settlement " + std::to_string(mySeat)); }
        void CheckFirstSeatFlag() { Add("firstseat"); }
        void ClearSeatGridCell() { Add("gridcell"); }

    private:
        static void Add(const std::string& call) { s_ViewCalls.push_back(call); }
    };
}
QUORAX_REGISTER(shed_rules_test::RecordingView, "GameTests.dll") { QUORAX_CONSTRUCTOR(); }

namespace shed_game_rules_tests
{

using namespace game_test;
using game::CardItem;
using game::GameUtil;
using game::PlayerInfo;
using game::RequestApi;
using game::ShedAutoPlayNotice;
using game::ShedCardLogic;
using game::ShedCardSet;
using game::ShedGameRules;
using game::ShedPhase;
using game::ShedWire;
using Rules3 = game::ShedGameRules<3>;
using Rules2 = game::ShedGameRules<2>;

namespace
{
    using StringRef = Ref<System::String>;
    StringRef T(const std::string& text) { return Str(text.c_str()); }
    // Compares the whole entry, arguments included, and says nothing about order or how often the
    // call was made. Tests that care about those compare s_ViewCalls as a whole or count its
    // entries.
    bool Has(const std::string& call)
    {
        for (const std::string& c : s_ViewCalls)
            if (c == call)
                return true;
        return false;
    }

    template<class R>
    StringRef Encode(const R& record)
    {
        // Record to bytes to base64 text, the form OnTableMessage takes. The rules tell records
        // apart by their decoded length, so a record passed here with another size would be read
        // as something else.
        return ShedWire::EncodeBase64(GameUtil::StructToBytes(record));
    }

    // A card set from (value, owner) pairs; every other card record stays empty.
    ShedCardSet Cards(std::initializer_list<std::pair<int32_t, int32_t>> cards)
    {
        // Init has to run before the loop, which writes through the set's card array. The rank is
        // worked out from the value so that the two can't disagree: value 1 gets rank 14, and 3
        // and 16 both get rank 3.
        ShedCardSet set{};
        ShedCardSet::Init(set);
        int32_t i = 0;
        for (auto [value, owner] : cards)
        {
            // Records are filled from index 0 without gaps. That matters because the hand layout
            // stops at the first empty entry, so a card placed behind a gap would not be laid out.
            game::ShedCardRecord& c = set.cards->at(i++);
            c.value = value;
            c.rank = (uint8_t)ShedCardLogic::RankOf(value);
            c.owner = (uint8_t)owner;
        }
        return set;
    }

    // Log lines of the rules, caught by the sink that SetUp installs. It lives outside the fixture
    // because the sink's lambda captures nothing.
    std::vector<std::string> s_Lines;

    // One fixture for both variants; S is the number of seats and sizes the player list and the
    // per-seat marks. Code here is compiled for two and for three seats, so it can use just what
    // both rules types have.
    template<int32_t S>
    class ShedRulesFixture : public GameTest
    {
    protected:
        using Rules = ShedGameRules<S>;
        void SetUp() override
        {
            // The base class goes first because the rest creates managed and engine objects. The
            // steps below then wipe the process-wide state an earlier test may have left before a
            // new rules object is made.
            GameTest::SetUp();
            fake_engine::SettingsFakes::Get().Install();  // random numbers
            s_ViewCalls.clear();
            s_Lines.clear();
            game::LevelLog::sink = game::LevelLogSink::Create([](int32_t, Ref<System::String> text) { s_Lines.push_back(Utf8(text)); });
            game::NoticeService::get_ShownTexts()->Clear();
            // With the connection closed, a send shows up as a notice text, which Sends() counts.
            // The texts are cleared first so that counting starts from a known point.
            game::SocketClient::get_Instance()->Close(false);
            api = RequestApi::get_Instance();
            api->players = New<RequestApi::PlayerList>();
            for (int32_t i = 0; i < S; ++i)
            {
                // Place is zero-based while the tests speak of seats from 1, so seat 1 has Place
                // 0, user 100 and 1000 coins, and seat 3 has Place 2, user 102 and 3000 coins. The
                // different balances show which player a settlement touched.
                Ref<PlayerInfo> p = New<PlayerInfo>();
                p->Place = i;
                p->UserId = 100 + i;
                p->Coins = 1000 * (i + 1);
                api->players->Add(p);
            }
            // Needs the filled player list, as it picks my record out of it.
            SetMySeat(1);
            api->pendingMessages->Clear();
            // Cleared before the rules are made, so that their constructor doesn't meet the
            // registration of an earlier test's object.
            game::GameBase::registrationCount = 0;
            game::GameBase::current = nullptr;
            rules = New<Rules>();
            game::GameBase::registrationCount = 0;  // the first object ever made registers one more
            // The fixture's rules start out as not current. Tests that need them current call
            // Register themselves.
            game::GameBase::current = nullptr;
            rules->set_TableView(New<shed_rules_test::RecordingView>());
            rules->handCards = Row("Hand");
            rules->playRow0 = Row("RowA");
            rules->playRow1 = Row("RowB");
            // An ordinary if, not if constexpr, so the assignment is compiled for two seats as
            // well and playRow2 has to exist in both rules types. With two seats it is left unset.
            if (S == 3)
                rules->playRow2 = Row("RowC");
            rules->turnControls = AddScript<MorvaEngine::UI::Selectable>("TurnControls")->get_gameObject();
            rules->passButton = Object("Pass");
            rules->playButton = Object("Play");
            rules->followButton = Object("Follow");
            rules->readyButton = Object("Ready");
            rules->winBanner = Object("Win");
            rules->loseBanner = Object("Lose");
            rules->settlementPanel = Object("Settlement");
            rules->set_StateObject(Object("AutoPlay"));
            rules->countdownLabel = AddScript<MorvaEngine::UI::Text>("Countdown");
            // Both mark arrays have one entry per seat, filled in the loop below with hidden
            // objects of their own, so a shown mark means the rules showed that very entry.
            rules->passMarks = Array<Ref<MorvaEngine::GameObject>>::New(S);
            rules->resultCountMarks = Array<Ref<MorvaEngine::GameObject>>::New(S);
            for (int32_t i = 0; i < S; ++i)
            {
                rules->passMarks->at(i) = Object("PassMark");
                rules->resultCountMarks->at(i) = Object("CountMark");
            }
        }
        void TearDown() override
        {
            // The static state is put back before the base class tears down the engine, since the
            // request object, the sink and the current game outlive the fixture.
            game::LevelLog::sink = nullptr;
            game::GameBase::registrationCount = 0;
            game::GameBase::current = nullptr;
            api->myPlayer = nullptr;
            api->players = New<RequestApi::PlayerList>();
            api->tableConfig = nullptr;
            api->currentTable = nullptr;
            api->pendingMessages->Clear();
            // rules is a static member, so it isn't released with the fixture. Without this the
            // object would hold its cards and buttons past the base teardown and into the next
            // test.
            rules = nullptr;
            GameTest::TearDown();
        }

        // Seat 0: a player record with no seat yet.
        void SetMySeat(int32_t seat)
        {
            // For a real seat my player is the list's own record, not a copy, so a balance changed
            // through the list is also mine. The fresh record for seat 0 is in no list, and its
            // Place becomes -1 below.
            api->myPlayer = seat >= 1 ? api->players->get_Item(seat - 1) : New<PlayerInfo>();
            api->myPlayer->Place = seat - 1;
        }
        // Hidden, as the scene has them before the first round.
        Ref<MorvaEngine::GameObject> Object(const char* name)
        {
            Ref<MorvaEngine::GameObject> go = Engine().CreateGameObject(name);
            go->SetActive(false);
            return go;
        }
        Ref<Array<Ref<CardItem>>> Row(const char* name)
        {
            // A full row of kHandSize separate card items, all hidden. ShownValues depends on this
            // start: a card counts as shown when the rules have switched its object on.
            Ref<Array<Ref<CardItem>>> row = Array<Ref<CardItem>>::New(game::ShedNumbers::kHandSize);
            for (int32_t i = 0; i < row->get_Length(); ++i)
            {
                row->at(i) = AddScript<CardItem>(name);
                row->at(i)->get_gameObject()->SetActive(false);
            }
            return row;
        }
        static bool Shown(const Ref<MorvaEngine::GameObject>& go) { return go->get_activeSelf(); }
        static std::vector<int32_t> ShownValues(const Ref<Array<Ref<CardItem>>>& row)
        {
            std::vector<int32_t> out;
            // Walks the slots in order, so the result is the row from left to right. Hidden slots
            // are skipped because they may still hold the value of an earlier, longer hand.
            for (int32_t i = 0; i < row->get_Length(); ++i)
                if (Shown(row->at(i)->get_gameObject()))
                    out.push_back(row->at(i)->Value);
            return out;
        }
        std::vector<float> HandX(int32_t count)
        {
            std::vector<float> out;
            // Reads the slots whether they are shown or not, so the caller has to ask for no more
            // than the hand holds, and at most kHandSize.
            for (int32_t i = 0; i < count; ++i)
                out.push_back(rules->handCards->at(i)->get_transform()->get_localPosition().x);
            return out;
        }
        // A play message of this variant: the rules' state with the changes, and the cards.
        template<class F>
        StringRef PlayMessage(const ShedCardSet& cards, F change)
        {
            // The state starts out empty, and a field the change leaves alone is sent as empty
            // too. A message that sets just turnSeat therefore carries phase 0, which one test
            // below relies on. The change runs last, after Init has set up the arrays it writes
            // to.
            typename Rules::Message m{};
            Rules::Message::Init(m);
            m.cardSet = cards;
            change(m.state);
            return Encode(m);
        }
        // Number of sends since SetUp, read off the notices shown while the connection is closed.
        // Tests compare it with an earlier reading rather than with a fixed number.
        size_t Sends() { return (size_t)game::NoticeService::get_ShownTexts()->get_Count(); }

        // Static, so the fixture's object doesn't own them: SetUp assigns both, and TearDown has
        // to empty what they leave behind.
        static inline Ref<RequestApi> api;
        static inline Ref<Rules> rules;
    };

    using ShedRules3Test = ShedRulesFixture<3>;
    using ShedRules2Test = ShedRulesFixture<2>;

    // [SECTION] Seats and card numbers
    TEST_F(ShedRules3Test, SeatsTurnAroundMySeatAndAnUnknownSeatGivesNoPosition)
    {
        // Position 1 is mine and the others follow in seat order, wrapping after the last. For my
        // seat 2 and seat 1 that is (1 - 2 + 3) % 3 + 1 = 3. Having no seat of my own, or asking
        // for seat 0 or 4, gives 0.
        struct Case
        {
            int32_t mySeat, seat, position;
        };
        for (const Case& c : { Case{ 1, 1, 1 }, Case{ 1, 3, 3 }, Case{ 2, 1, 3 }, Case{ 2, 2, 1 }, Case{ 2, 3, 2 }, Case{ 3, 1, 2 },
                               Case{ 3, 2, 3 }, Case{ 3, 3, 1 }, Case{ 0, 1, 0 }, Case{ 0, 3, 0 }, Case{ 2, 0, 0 }, Case{ 2, 4, 0 } })
        {
            SetMySeat(c.mySeat);
            EXPECT_EQ(rules->ToViewPosition(c.seat), c.position) << c.mySeat << " " << c.seat;
            // Position 0 stands for "no position" and several seats map to it, so the way back is
            // checked just for real positions.
            if (c.position > 0)
            {
                EXPECT_EQ(rules->FromViewPosition(c.position), c.seat);
            }
        }
        // The first seat wraps to the last one of the variant: 3 here, 2 in the two-seat rules
        // below. A seat outside the table, such as 4 or 0, gives 0 instead of wrapping.
        EXPECT_EQ(Rules3::PreviousSeat(1), 3);
        EXPECT_EQ(Rules3::PreviousSeat(2), 1);
        EXPECT_EQ(Rules3::PreviousSeat(3), 2);
        EXPECT_EQ(Rules3::PreviousSeat(4), 0);
        EXPECT_EQ(Rules2::PreviousSeat(1), 2);
        EXPECT_EQ(Rules2::PreviousSeat(2), 1);
        EXPECT_EQ(Rules2::PreviousSeat(0), 0);
    }

    TEST_F(ShedRules2Test, TwoSeatsSwapWithMySeat)
    {
        SetMySeat(2);
        EXPECT_EQ(rules->ToViewPosition(1), 2);
        EXPECT_EQ(rules->ToViewPosition(2), 1);
        // Seat 3 exists in the other variant but not here, so it gets no position.
        EXPECT_EQ(rules->ToViewPosition(3), 0);
    }

    // A plain TEST without the fixture: the functions checked are static and need no table, view
    // or player list.
    TEST(ShedRulesNumbers, CardFacesSpritesAndLayoutArithmetic)
    {
        struct Case
        {
            int32_t value, mesh, sprite;
        };
        // For ordinary values the mesh index is the value less one and the sprite number the value
        // itself, as 13 gives 12 and 13. Value 10000 doesn't follow this and maps to 54 and 55,
        // right behind the numbers of value 54.
        for (const Case& c : { Case{ 54, 53, 54 }, Case{ 1, 0, 1 }, Case{ 10000, 54, 55 }, Case{ 53, 52, 53 }, Case{ 13, 12, 13 } })
        {
            EXPECT_EQ(Rules3::ToMeshIndex(c.value), c.mesh) << c.value;
            EXPECT_EQ(Rules3::ToSpriteNumber(c.value), c.sprite) << c.value;
        }
        // The start moves right by half a spacing for each card short of fifteen: one card gives
        // -280 + 30 * 14 / 2 = -70. Sixteen cards would come out at -295, so the result is held at
        // -280, the same as for fifteen.
        EXPECT_EQ(Rules3::CenterStart(-280, 30, 16, 16), -280);
        EXPECT_EQ(Rules3::CenterStart(-280, 30, 16, 15), -280);
        EXPECT_EQ(Rules3::CenterStart(-280, 30, 16, 1), -70);
        // Equal numbers give offset 1, and half of the difference is added, rounded up: 5 and 1
        // give 1 + 2 = 3, while 5 and 4 give 1 + 1 = 2.
        EXPECT_EQ(Rules3::SlotOffset(5, 5), 1);
        EXPECT_EQ(Rules3::SlotOffset(5, 1), 3);
        EXPECT_EQ(Rules3::SlotOffset(5, 4), 2);
    }

    // [SECTION] Life cycle
    TEST_F(ShedRules3Test, EnsureCurrentMakesVariantARulesOnlyWhenTheyAreNotCurrent)
    {
        // With nothing current, EnsureCurrent has to make a new object, which is why it must
        // differ from the fixture's rules.
        game::GameBase::current = nullptr;
        game::TableGame1ARules::EnsureCurrent();
        Ref<Rules3> made = Rules3::get_Instance();
        ASSERT_NE(made.Get(), nullptr);
        EXPECT_NE(made.Get(), rules.Get());
        game::TableGame1ARules::EnsureCurrent();
        EXPECT_EQ(Rules3::get_Instance().Get(), made.Get());  // current: nothing done
        Rules3::Register(rules);
        game::TableGame1ARules::EnsureCurrent();
        EXPECT_EQ(Rules3::get_Instance().Get(), rules.Get());
        // get_Instance finds nothing when the current game is of another variant, so EnsureCurrent
        // treats that like an empty table and puts new three-seat rules in place.
        game::GameBase::current = New<Rules2>();
        game::TableGame1ARules::EnsureCurrent();  // another variant's rules are replaced
        ASSERT_NE(Rules3::get_Instance().Get(), nullptr);
        EXPECT_NE(Rules3::get_Instance().Get(), rules.Get());
    }

    TEST_F(ShedRules3Test, TheTypeMadeOneObjectAndTheTableDataResetsUnlessResuming)
    {
        EXPECT_TRUE(Rules3::s_TypeReady);
        // Dropping the current game shows that get_Instance is a mere lookup: it returns null and
        // doesn't create an object on demand.
        game::GameBase::current = nullptr;
        EXPECT_EQ(Rules3::get_Instance().Get(), nullptr);  // never made again
        Rules3::Register(rules);
        EXPECT_EQ(Rules3::get_Instance().Get(), rules.Get());
        EXPECT_EQ(As<Rules2>(game::GameBase::get_Current()).Get(), nullptr);  // not the other variant's

        // The same marks are used for both resets. With a resume pending the reset clears
        // roundOver but keeps the 7 cards left; without one the counts go back to 0 and the arrays
        // again have their full lengths.
        rules->state.phase = (uint8_t)ShedPhase::Playing;
        rules->state.cardsLeft->at(0) = 7;
        rules->resumePending = true;
        rules->roundOver = true;
        rules->ResetTableData();
        EXPECT_FALSE(rules->roundOver);
        EXPECT_EQ(rules->state.cardsLeft->at(0), 7);
        rules->resumePending = false;
        rules->handLaidOut = true;
        rules->ResetTableData();
        EXPECT_EQ(rules->state.cardsLeft->at(0), 0);
        EXPECT_EQ(rules->state.cardsLeft->get_Length(), 3);
        EXPECT_EQ(rules->cardSet.cards->get_Length(), ShedCardSet::kCardCount);
        EXPECT_FALSE(rules->handLaidOut);
    }

    // [SECTION] Table messages
    TEST_F(ShedRules3Test, ANoticeClearsTheSeatsFlagsAndBadSeatsAreSkippedWithALog)
    {
        // Flags are indexed by seat less one, so index 1 belongs to seat 2, the notice's third
        // value.
        rules->state.seatFlags->at(1) = { 1, 1 };
        // The first two values are 1 here and the seat's flags still end up 0, so it is the
        // arrival of a notice for the seat that clears them, not its contents.
        ShedAutoPlayNotice notice{ 1, 1, 2, 2 };
        rules->OnTableMessage(Encode(notice));
        EXPECT_EQ(rules->state.seatFlags->at(1).autoPlay, 0);
        EXPECT_EQ(rules->state.seatFlags->at(1).autoPlayShown, 0);
        EXPECT_EQ(rules->lastNotice.seat, 2);
        // Seat 0 would be index -1 and seat 9 lies past a three-seat array. Both are turned down
        // before any flag is touched, which the still set flags of index 0 show, and the log says
        // so.
        for (int32_t seat : { 0, 9 })
        {
            s_Lines.clear();
            rules->state.seatFlags->at(0) = { 1, 1 };
            rules->OnTableMessage(Encode(ShedAutoPlayNotice{ 0, 0, seat, 2 }));
            EXPECT_EQ(rules->state.seatFlags->at(0).autoPlay, 1);
            ASSERT_FALSE(s_Lines.empty());
            EXPECT_NE(s_Lines[0].find("out of range"), std::string::npos) << s_Lines[0];
        }
    }

    TEST_F(ShedRules3Test, AnUnknownLengthStillAppliesThePhaseButEmptyOrBadTextStopsEarly)
    {
        {
            // The probe is made anew inside each block, before the message is handled, so that a
            // panel closed in an earlier case can't count for this one.
            PanelProbe probe;
            rules->state.cardsLeft->at(0) = 5;
            rules->OnTableMessage(T("AAAAAA=="));  // four bytes: no record
            EXPECT_EQ(rules->state.cardsLeft->at(0), 5);
            EXPECT_TRUE(Has("received"));
            EXPECT_TRUE(Has("cleared"));  // phase 0 shown
            EXPECT_TRUE(probe.Closed());
        }
        // Both texts give no bytes to work with, so handling ends right after the view is told of
        // the message: no phase is shown and the panel stays open.
        for (const char* text : { "", "not base64!" })
        {
            s_ViewCalls.clear();
            PanelProbe probe;
            rules->OnTableMessage(T(text));
            EXPECT_EQ(s_ViewCalls, std::vector<std::string>{ "received" }) << text;
            EXPECT_FALSE(probe.Closed()) << text;
        }
        // The other variant's state is logged as such.
        s_Lines.clear();
        // A zero-filled array is enough, because the length alone marks it as a two-seat state.
        // The three-seat rules log it as belonging to the other variant.
        rules->OnTableMessage(ShedWire::EncodeBase64(Array<uint8_t>::New(game::ShedSizes::StateSize(2))));
        ASSERT_FALSE(s_Lines.empty());
        EXPECT_NE(s_Lines[0].find("other variant"), std::string::npos);
    }

    TEST_F(ShedRules3Test, APlayMessageShowsPassAndMarksTheTurnPlayerUntilTheRoundIsOver)
    {
        SetMySeat(2);
        rules->resumePending = true;  // the phase display is not under test here
        rules->OnTableMessage(PlayMessage(Cards({}), [](auto& s) {
            s.phase = (uint8_t)ShedPhase::Dealt;
            s.turnSeat = 3;
        }));
        EXPECT_TRUE(Shown(rules->passButton));
        EXPECT_EQ(rules->state.turnSeat, 3);
        // All three players are checked, as marking the turn seat also means that the others are
        // not marked.
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_EQ(api->players->get_Item(i)->IsCurrentSeat, i == 2) << i;

        // Hidden by hand first, because it was left shown by the previous message and the check
        // below is to see whether this one shows it.
        rules->passButton->SetActive(false);
        rules->OnTableMessage(PlayMessage(Cards({}), [](auto& s) { s.turnSeat = 1; }));
        EXPECT_FALSE(Shown(rules->passButton));  // phase 0 shows no pass
        EXPECT_TRUE(api->players->get_Item(0)->IsCurrentSeat);

        // Both buttons are switched on so that the checks below prove that the message hid them.
        rules->passButton->SetActive(true);
        rules->playButton->SetActive(true);
        rules->OnTableMessage(PlayMessage(Cards({}), [](auto& s) {
            s.phase = (uint8_t)ShedPhase::RoundOver;
            s.turnSeat = 2;
        }));
        EXPECT_FALSE(Shown(rules->passButton));
        EXPECT_FALSE(Shown(rules->playButton));
        // The message names seat 2, yet the mark stays at seat 1 from the message before: once the
        // round is over the turn is no longer passed on to the players.
        EXPECT_TRUE(api->players->get_Item(0)->IsCurrentSeat);  // not marked again
    }

    TEST_F(ShedRules3Test, MessagesQueuedBeforeTheTableIsReadyAreHandledInOrderOnce)
    {
        // A resumed table takes them when it binds, before the resume shows them; a fresh one
        // after the resume's table reset.
        for (bool resuming : { true, false })
        {
            s_ViewCalls.clear();
            // The two messages write different values to the same card entry. Ending at 9 shows
            // that they were handled in the order they came, the later one last.
            for (int32_t n : { 3, 9 })
            {
                ShedCardSet cards = Cards({ { n, 1 } });
                api->pendingMessages->Add(New<game::ReceivedMessage>(New<game::MsgHead>(5004), Encode(cards)));
            }
            rules->resumePending = resuming;
            rules->OnTableReady();
            EXPECT_EQ(api->get_CurrentTable().Get(), rules.Get());
            // The queue is empty after binding in both cases, although a fresh table has handled
            // nothing yet. Its messages are held back until OnResume, so the queue's length
            // doesn't tell whether they were applied.
            EXPECT_EQ(api->pendingMessages->get_Count(), 0);
            EXPECT_EQ(std::count(s_ViewCalls.begin(), s_ViewCalls.end(), "received"), resuming ? 2 : 0) << resuming;
            rules->OnResume();
            EXPECT_EQ(rules->cardSet.cards->at(0).value, 9) << resuming;
            // Still two in total for the resumed table, so OnResume doesn't handle the same
            // messages a second time.
            EXPECT_EQ(std::count(s_ViewCalls.begin(), s_ViewCalls.end(), "received"), 2) << resuming;
        }
    }

    TEST_F(ShedRules3Test, AnEarlyDealOfAFreshTableStaysLaidOutThroughTheResume)
    {
        // Four of the five cards are mine; value 5 belongs to seat 2 and must not turn up in the
        // hand. The count in cardsLeft for my seat agrees with that.
        ShedCardSet cards = Cards({ { 3, 1 }, { 16, 1 }, { 5, 2 }, { 13, 1 }, { 1, 1 } });
        StringRef deal = PlayMessage(cards, [](auto& s) {
            s.phase = (uint8_t)ShedPhase::Dealt;
            s.turnSeat = 1;
            s.cardsLeft->at(0) = 4;
            s.cardsLeft->at(1) = 16;
            s.cardsLeft->at(2) = 17;
        });
        api->pendingMessages->Add(New<game::ReceivedMessage>(New<game::MsgHead>(5004), deal));
        rules->OnTableReady();
        // Resuming a fresh table resets its data, so the early deal has to be applied after the
        // reset. The other way round the hand would be emptied again and the checks below would
        // find no cards.
        rules->OnResume();
        EXPECT_TRUE(rules->handLaidOut);
        EXPECT_EQ(ShownValues(rules->handCards).size(), 4u);
        EXPECT_TRUE(Shown(rules->playButton));
    }

    // [SECTION] Phases
    TEST_F(ShedRules3Test, TheDealtPhaseLaysOutMyHandAndShowsTheControlsOnMyTurn)
    {
        ShedCardSet cards = Cards({ { 3, 1 }, { 16, 1 }, { 5, 2 }, { 13, 1 }, { 1, 1 } });
        rules->OnTableMessage(PlayMessage(cards, [](auto& s) {
            s.phase = (uint8_t)ShedPhase::Dealt;
            s.turnSeat = 1;
            s.cardsLeft->at(0) = 4;
            s.cardsLeft->at(1) = 16;
            s.cardsLeft->at(2) = 17;
        }));
        // Highest rank first: 1 counts as 14 and so comes before 13, and of the two cards of rank
        // 3 the value 3 comes before 16. The card of seat 2 is left out.
        EXPECT_EQ(ShownValues(rules->handCards), (std::vector<int32_t>{ 1, 13, 3, 16 }));  // A, K, 3, 3 by rank
        // Four cards are eleven short of fifteen, so the first sits at -280 + 30 * 11 / 2 = -115,
        // and each next one 30 further right.
        EXPECT_EQ(HandX(4), (std::vector<float>{ -115, -85, -55, -25 }));
        EXPECT_TRUE(rules->handLaidOut);
        EXPECT_TRUE(Shown(rules->turnControls));
        EXPECT_TRUE(Shown(rules->passButton));
        EXPECT_TRUE(Shown(rules->playButton));
        EXPECT_TRUE(Has("center 1"));
        EXPECT_EQ(rules->handCards->at(0)->Rank, 14);
        EXPECT_TRUE(rules->handCards->at(0)->DisplayA && !rules->handCards->at(0)->DisplayC);

        // The same hand with the turn at seat 2. The controls were shown by the first message, so
        // finding them hidden means that this message took them away.
        rules->OnTableMessage(PlayMessage(cards, [](auto& s) {
            s.phase = (uint8_t)ShedPhase::Dealt;
            s.turnSeat = 2;
            s.cardsLeft->at(0) = 4;
        }));
        EXPECT_FALSE(Shown(rules->turnControls));
        EXPECT_FALSE(Shown(rules->playButton));
    }

    TEST_F(ShedRules3Test, HandsOfSixteenAndFifteenStartAtTheLeftAndOneCardSitsInTheMiddle)
    {
        std::vector<std::pair<int32_t, int32_t>> all;
        for (int32_t v = 1; v <= 16; ++v)
            all.push_back({ v, 1 });
        struct Case
        {
            int32_t count;
            float first;
        };
        // The hands get smaller on the same row, so each case also checks that slots used by the
        // hand before are hidden again: after sixteen cards, fifteen must leave one slot dark.
        for (const Case& c : { Case{ 16, -280 }, Case{ 15, -280 }, Case{ 1, -70 } })
        {
            ShedCardSet set{};
            ShedCardSet::Init(set);
            for (int32_t i = 0; i < c.count; ++i)
            {
                set.cards->at(i).value = all[(size_t)i].first;
                set.cards->at(i).rank = (uint8_t)ShedCardLogic::RankOf(all[(size_t)i].first);
                set.cards->at(i).owner = 1;
            }
            rules->cardSet = set;
            // The arguments after the flag are the leftmost x, the spacing, the slots of the row,
            // the number of cards and the order: 0 sorts by rank, 1 by group size.
            rules->LayOutHand(true, -280, 30, 16, c.count, 0);
            EXPECT_EQ(HandX(1)[0], c.first) << c.count;
            EXPECT_EQ(ShownValues(rules->handCards).size(), (size_t)c.count);
        }
        // Fewer cards than asked: the layout stops at the first empty entry.
        rules->cardSet = Cards({ { 7, 1 } });
        rules->handLaidOut = false;
        // Three cards are asked for while the set holds one. The hand still counts as laid out,
        // with just that card shown.
        rules->LayOutHand(true, -280, 30, 16, 3, 0);
        EXPECT_EQ(ShownValues(rules->handCards), std::vector<int32_t>{ 7 });
        EXPECT_TRUE(rules->handLaidOut);
    }

    TEST_F(ShedRules3Test, SortingByCountPutsTheLargestGroupsFirst)
    {
        // 3, 3, 3, 9, 9, K as values 3, 16, 29, 9, 22, 13.
        rules->cardSet = Cards({ { 13, 1 }, { 9, 1 }, { 3, 1 }, { 22, 1 }, { 16, 1 }, { 29, 1 } });
        // Values thirteen apart share a rank, so 3, 16 and 29 form a group of three and 9 and 22 a
        // pair. The single king goes last although its rank is the highest.
        rules->LayOutHand(true, -280, 30, 16, 6, 1);
        std::vector<int32_t> ranks;
        for (int32_t i = 0; i < 6; ++i)
            ranks.push_back(rules->handCards->at(i)->Rank);
        EXPECT_EQ(ranks, (std::vector<int32_t>{ 3, 3, 3, 9, 9, 13 }));
        // Back to order 0 on the same card set: ranks fall from 13 to 3 and group size no longer
        // counts.
        rules->LayOutHand(true, -280, 30, 16, 6, 0);
        ranks.clear();
        for (int32_t i = 0; i < 6; ++i)
            ranks.push_back(rules->handCards->at(i)->Rank);
        EXPECT_EQ(ranks, (std::vector<int32_t>{ 13, 9, 9, 3, 3, 3 }));
    }

    TEST_F(ShedRules3Test, ThePlayingPhaseShowsAPassAndTheFirstEmptySeatWins)
    {
        ShedCardSet cards = Cards({ { 3, 1 }, { 4, 2 }, { 5, 3 } });
        rules->OnTableMessage(PlayMessage(cards, [](auto& s) {
            s.phase = (uint8_t)ShedPhase::Playing;
            s.turnSeat = 3;
            // A play seat without any card text is how a pass arrives.
            s.myPlay.seat = 2;  // passed
            s.cardsLeft->at(0) = 1;
            s.cardsLeft->at(1) = 1;
            s.cardsLeft->at(2) = 1;
        }));
        EXPECT_TRUE(Has("popin"));
        // The last number is chosen at random from the variants of the pass effect, so either one
        // is accepted.
        EXPECT_TRUE(Has("effect 2 4 4") || Has("effect 2 4 30"));
        EXPECT_FALSE(rules->roundOver);
        EXPECT_FALSE(Shown(rules->turnControls));  // not my turn

        s_ViewCalls.clear();
        rules->OnTableMessage(PlayMessage(cards, [](auto& s) {
            s.phase = (uint8_t)ShedPhase::Playing;
            s.turnSeat = 1;
            s.myPlay.seat = 2;
            s.myPlay.cardsText = T("4");
            s.myPlay.handType = 1;
            s.cardsLeft->at(0) = 1;
            s.cardsLeft->at(1) = 0;
            s.cardsLeft->at(2) = 0;
        }));
        EXPECT_TRUE(rules->roundOver);
        // The message says Playing; the rules move the state on to RoundOver by themselves once
        // they find an empty hand.
        EXPECT_EQ(rules->state.phase, (uint8_t)ShedPhase::RoundOver);
        EXPECT_TRUE(Shown(rules->loseBanner));
        EXPECT_FALSE(Shown(rules->winBanner));
        EXPECT_TRUE(Has("roundend"));
        // The view's index is zero-based: seat 2 is at position 2 and is shown as play 1.
        EXPECT_TRUE(Has("play 1 4"));
        EXPECT_TRUE(Shown(rules->resultCountMarks->at(0)));   // me, one card left
        EXPECT_FALSE(Shown(rules->resultCountMarks->at(1)));  // the winner
        EXPECT_FALSE(Shown(rules->resultCountMarks->at(2)));  // no cards either
        EXPECT_TRUE(Has("resetrow 3"));  // the hand of position 3 revealed
        EXPECT_FALSE(Shown(rules->turnControls));
    }

    TEST_F(ShedRules3Test, RevealingWithTurnSeatOneShowsOnlySeatTwo)
    {
        // The card texts of all seats lie in one byte array, each starting at a multiple of the
        // stride: seat 2 begins at index stride. A text has to fit in its stride or it would run
        // into the next seat's.
        const int32_t stride = game::ShedTableState<3>::kCardTextStride;
        for (int32_t seat = 1; seat <= 3; ++seat)
        {
            const std::string text = std::to_string(seat) + "/" + std::to_string(seat + 20);
            // Only the characters are written; the bytes behind them are still those of the fresh
            // state.
            for (size_t k = 0; k < text.size(); ++k)
                rules->state.seatCardTexts->at((seat - 1) * stride + (int32_t)k) = (uint8_t)text[k];
        }
        rules->RevealHands(1);
        EXPECT_TRUE(ShownValues(rules->playRow0).empty());
        // The text of seat 2 is "2/22", so two cards appear. The other two seats have texts as
        // well, and their rows have to stay empty.
        EXPECT_EQ(ShownValues(rules->playRow1).size(), 2u);
        EXPECT_TRUE(ShownValues(rules->playRow2).empty());
        EXPECT_TRUE(Has("center 1"));
    }

    TEST_F(ShedRules3Test, AnnouncementsNameTheRankAndAPairOfJokersSaysNothing)
    {
        rules->state.turnSeat = 1;
        // Index 0 is position 1, which is seat 1 here, the seat that plays in all the cases below.
        // Its voice set has to appear in the clip name.
        rules->get_SeatStates()->at(0).voiceKind = 2;
        struct Case
        {
            const char* cards;
            int32_t type;
            bool announced;
        };
        // The pair 53 and 54 has type 2 just like 5 and 18, but gives an empty clip name, so type
        // alone doesn't decide. The single 54 is announced, and the three cards of type 9 are not.
        for (const Case& c : { Case{ "53/54", 2, false }, Case{ "5/18", 2, true }, Case{ "54", 1, true }, Case{ "3/4/5/6/7", 5, true },
                               Case{ "1/14/27", 9, false } })
        {
            rules->state.myPlay.seat = 1;
            rules->state.myPlay.cardsText = T(c.cards);
            rules->state.myPlay.handType = (uint8_t)c.type;
            const std::string clip = Utf8(rules->PlayClipName());
            EXPECT_EQ(!clip.empty(), c.announced) << c.cards << " " << clip;
            if (c.announced)
            {
                EXPECT_NE(clip.find("/2"), std::string::npos) << clip;  // the seat's voice set
            }
        }
    }

    TEST_F(ShedRules3Test, ResumingShowsThePlayingTableOnceAndAFinishedRoundIsCleared)
    {
        const size_t before = Sends();
        rules->resumePending = true;
        // With a resume pending the message is stored but not shown. It names no play seat, which
        // is what lets OnResume fill it in from the turn seat.
        rules->OnTableMessage(PlayMessage(Cards({ { 3, 1 }, { 4, 1 } }), [](auto& s) {
            s.phase = (uint8_t)ShedPhase::Dealt;
            s.turnSeat = 2;
            s.cardsLeft->at(0) = 2;
            s.cardsLeft->at(1) = 5;
            s.cardsLeft->at(2) = 5;
        }));
        EXPECT_FALSE(rules->handLaidOut);  // nothing shown while resuming
        rules->OnResume();
        EXPECT_FALSE(rules->resumePending);
        // The message said Dealt; resuming turns it into Playing, so the table comes back in the
        // middle of a round.
        EXPECT_EQ(rules->state.phase, (uint8_t)ShedPhase::Playing);
        EXPECT_EQ(rules->state.myPlay.seat, 2);  // the turn seat stands in for the last player
        EXPECT_EQ(Sends(), before + 1);          // automatic play switched off once
        EXPECT_EQ(ShownValues(rules->handCards).size(), 2u);

        // A second resume, now onto a finished round: it sets roundOver and clears the table
        // instead of laying out a hand.
        rules->resumePending = true;
        rules->state.phase = (uint8_t)ShedPhase::RoundOver;
        rules->OnResume();
        EXPECT_TRUE(rules->roundOver);
        EXPECT_TRUE(Has("cleared"));
    }

    TEST_F(ShedRules3Test, ARoomStateClearsTheTableOutsideTheRoundsEnd)
    {
        // Any number but 0 will do: it serves to show whether the counters were reset.
        rules->seatCountersB->at(1) = 4;
        rules->state.phase = (uint8_t)ShedPhase::RoundOver;
        rules->OnRoomStateChanged(100);
        EXPECT_EQ(rules->seatCountersB->at(1), 4);  // round over: left alone
        // A phase value the tests use nowhere else, to stand for anything other than RoundOver.
        // The table is then cleared and put back to Dealt.
        rules->state.phase = 9;
        rules->OnRoomStateChanged(100);
        EXPECT_EQ(rules->state.phase, (uint8_t)ShedPhase::Dealt);
        EXPECT_EQ(rules->seatCountersB->at(1), 0);
        EXPECT_TRUE(Has("cleared"));
        s_ViewCalls.clear();
        // While the settlement is on display the room state must not clear the table beneath it.
        // The exact comparison below allows the first seat check and no other call.
        rules->settlementShown = true;
        rules->state.phase = (uint8_t)ShedPhase::RoundOver;
        rules->OnRoomStateChanged(3);
        EXPECT_EQ(s_ViewCalls, std::vector<std::string>{ "firstseat" });
    }

    TEST_F(ShedRules3Test, StoppingAutoPlayOnMyTurnOffersWhatICanPlay)
    {
        const std::string hand = Utf8(ShedCardLogic::BuildHistogram(T("3/4")));
        for (size_t k = 0; k < hand.size(); ++k)
            rules->state.seatHistograms->at((int32_t)k) = (uint8_t)hand[k];
        rules->state.turnSeat = 1;
        rules->state.cardsLeft->at(0) = 2;
        rules->state.lastPlay.cardCount = 1;
        rules->state.lastPlay.handType = 1;
        rules->state.lastPlay.keyRank = 14;  // nothing of 3 and 4 beats an ace
        // Shown beforehand, so that the next check proves that StopAutoPlay took it away for want
        // of a playable card.
        rules->playButton->SetActive(true);
        rules->StopAutoPlay();
        EXPECT_FALSE(Shown(rules->playButton));
        EXPECT_TRUE(Shown(rules->turnControls));  // passing stays possible
        // Hidden again so that the second call has to bring the controls back itself.
        rules->turnControls->SetActive(false);
        rules->state.lastPlay.keyRank = 3;  // the 4 beats a 3
        rules->StopAutoPlay();
        EXPECT_TRUE(Shown(rules->playButton));
        EXPECT_TRUE(Shown(rules->turnControls));
    }

    TEST_F(ShedRules3Test, TheSettlementWritesTheBalanceAtTheSeatsViewPosition)
    {
        api->tableConfig = New<game::TableConfig>();
        api->tableConfig->levelRecords = Array<Ref<game::LevelRecord>>::New(1);
        api->tableConfig->levelRecords->at(0) = New<game::LevelRecord>();
        SetMySeat(2);
        // Two indexes are in play: the balance goes to the player list by seat, index 0, while the
        // score on display goes to the view position, index 2. Seat 1 has 1000 coins, so both
        // become 1005.
        rules->ApplySeatScore(1, 5, 0);  // seat 1 sits at position 3
        EXPECT_EQ(api->players->get_Item(0)->Coins, 1005);
        EXPECT_EQ(rules->get_SeatStates()->at(2).score, 1005);
        EXPECT_EQ(rules->get_SeatStates()->at(0).score, 0);
        rules->ApplySeatScore(9, 5, 0);  // no such player: nothing
        EXPECT_EQ(api->players->get_Item(2)->Coins, 3000);
    }

    // [SECTION] Sending
    TEST_F(ShedRules3Test, APassAndAPlayCarryTheWholeStateBack)
    {
        // Unrelated fields get values of their own so that the way through the bytes and back can
        // show that none is dropped. The receiver is sent the full state, not just the play.
        rules->state.infoByte = 7;
        rules->state.tail->at(3) = 9;
        rules->state.extra32 = 1234;
        rules->state.cardsLeft->at(0) = 16;
        rules->state.myPlay.cardsText = T("9");
        rules->cardSet = Cards({ { 5, 1 } });
        rules->cardSet.cards->at(0).b5 = 77;

        // With the flag false the text is not used: the message has play seat 0 and no cards,
        // whatever is passed in.
        auto pass = rules->BuildPlayMessage(T("ignored"), false);
        Ref<Array<uint8_t>> bytes = GameUtil::StructToBytes(pass);
        EXPECT_EQ(bytes->get_Length(), 1304);
        EXPECT_EQ(pass.state.myPlay.seat, 0);
        EXPECT_EQ(Utf8(pass.state.myPlay.cardsText), "");
        // The state built in SetUp has phase 0, so Playing was set while the pass was built. The
        // play further down, with 3 cards left, keeps the phase as it is.
        EXPECT_EQ(pass.state.phase, (uint8_t)ShedPhase::Playing);  // 16 cards untouched
        auto back = GameUtil::BytesToStruct<game::ShedPlayMessage<3>>(bytes);
        EXPECT_EQ(back.state.infoByte, 7);
        EXPECT_EQ(back.state.tail->at(3), 9);
        EXPECT_EQ(back.state.extra32, 1234);
        EXPECT_EQ(back.cardSet.cards->at(0).b5, 77);
        EXPECT_EQ(Utf8(rules->state.myPlay.cardsText), "9");  // the table state is left alone

        // Raised cards go in hand order.
        rules->cardSet = Cards({ { 3, 1 }, { 8, 1 }, { 1, 1 } });
        rules->LayOutHand(true, -280, 30, 16, 3, 0);
        // The card set lists 3, 8, 1 but the hand is laid out as 1, 8, 3. Slots 0 and 2 are
        // raised, so the text reads "1/3" in hand order and not "3/1".
        rules->handCards->at(0)->IsRaised = true;  // the ace
        rules->handCards->at(2)->IsRaised = true;  // the 3
        EXPECT_EQ(Utf8(rules->GetRaisedCardsText()), "1/3");
        rules->state.cardsLeft->at(0) = 3;
        auto play = rules->BuildPlayMessage(rules->GetRaisedCardsText(), true);
        EXPECT_EQ(play.state.myPlay.seat, 1);
        EXPECT_EQ(Utf8(play.state.myPlay.cardsText), "1/3");
        EXPECT_EQ(play.state.phase, rules->state.phase);
        // The size doesn't grow with the text: one card or two, the record has the same 1304
        // bytes. The rules depend on fixed sizes to recognise a record by length.
        EXPECT_EQ(GameUtil::StructToBytes(rules->BuildPlayMessage(T("1"), true))->get_Length(), 1304);
    }

    TEST_F(ShedRules2Test, TheTwoSeatMessageHasItsOwnSize)
    {
        // 128 bytes fewer than the three-seat message, so the length also tells the two variants
        // apart.
        EXPECT_EQ(GameUtil::StructToBytes(rules->BuildPlayMessage(T(""), false))->get_Length(), 1176);
    }

    TEST_F(ShedRules3Test, TheHintRaisesTheCardsThatBeatTheLastPlay)
    {
        rules->cardSet = Cards({ { 3, 1 }, { 1, 1 }, { 2, 1 }, { 53, 1 } });
        rules->LayOutHand(true, -280, 30, 16, 4, 0);
        const std::string hand = Utf8(ShedCardLogic::BuildHistogram(T("3/1/2/53")));
        for (size_t k = 0; k < hand.size(); ++k)
            rules->state.seatHistograms->at((int32_t)k) = (uint8_t)hand[k];
        rules->state.turnSeat = 1;
        rules->state.lastPlay.cardCount = 1;
        rules->state.lastPlay.handType = 1;
        rules->state.lastPlay.keyRank = 14;  // an ace: the two beats it
        // Value 2 has rank 16 and beats the ace's 14. Card 53 stands higher still in the hand, and
        // the hint keeps it back by taking the lower card that is enough.
        EXPECT_EQ(Utf8(rules->HistogramToCards(1, rules->FindBeatingPlay(1))), "2");
        // Cards left raised from before (no card picker at this table) are lowered first.
        for (int32_t i = 0; i < 4; ++i)
            rules->handCards->at(i)->IsRaised = true;
        rules->AutoSelect();
        EXPECT_EQ(Utf8(rules->GetRaisedCardsText()), "2");
        // AutoSelect also writes the chosen play into the state: 16 is the rank of the raised 2.
        EXPECT_EQ(rules->state.myPlay.keyRank, 16);
        EXPECT_TRUE(rules->IsPlayAllowed(ShedCardLogic::BuildHistogram(T("2"))));
        // Leading: the first card of the hand. A hand laid out again takes every raise down (its
        // slots may take other cards).
        rules->LayOutHand(true, -280, 30, 16, 4, 0);
        EXPECT_EQ(Utf8(rules->GetRaisedCardsText()), "");
        rules->state.lastPlay.cardCount = 0;
        rules->AutoSelect();
        EXPECT_EQ(Utf8(rules->GetRaisedCardsText()), "53");
        // Adds to the cards already raised rather than replacing them, and passes over 99, which
        // isn't in the hand. The result is again in hand order, so 53 comes before 3.
        rules->RaiseCards(T("3/99"));
        EXPECT_EQ(Utf8(rules->GetRaisedCardsText()), "53/3");
    }

    // [SECTION] Settlement and automatic play
    TEST_F(ShedRules3Test, TheSettlementCountsDownFromTenAndClosesOnTheTenthTick)
    {
        api->tableConfig = New<game::TableConfig>();
        api->tableConfig->levelRecords = Array<Ref<game::LevelRecord>>::New(1);
        api->tableConfig->levelRecords->at(0) = New<game::LevelRecord>();
        // Set by the test and taken back at its end, because TearDown doesn't touch it.
        game::SessionController::Instance = AddScript<game::SessionController>("Session");
        game::SessionController::Instance->set_IsSeated(true);
        rules->state.scoreDelta->at(0) = 50;
        rules->state.scoreDelta->at(1) = -30;
        rules->state.phase = (uint8_t)ShedPhase::RoundOver;
        rules->ApplyPhase();
        EXPECT_TRUE(Shown(rules->settlementPanel));
        EXPECT_TRUE(Has("settlement 1"));
        EXPECT_EQ(api->players->get_Item(0)->Coins, 1050);
        EXPECT_EQ(api->players->get_Item(1)->Coins, 1970);
        EXPECT_EQ(rules->get_SeatStates()->at(0).score, 1050);
        EXPECT_EQ(rules->seatCoins->at(1), 1970);
        std::vector<std::string> labels;
        // A tick writes the label and then counts down, so the first shows "10s" and the ninth
        // "2s". The tenth closes the panel, and the label doesn't get to "1s" before that.
        for (int32_t tick = 0; tick < 9; ++tick)
        {
            rules->OnSecondTick();
            labels.push_back(Utf8(rules->countdownLabel->get_text()));
        }
        EXPECT_EQ(labels.front(), "10s");
        EXPECT_EQ(labels.back(), "2s");
        EXPECT_TRUE(Shown(rules->settlementPanel));
        rules->OnSecondTick();
        EXPECT_FALSE(Shown(rules->settlementPanel));
        EXPECT_FALSE(rules->settlementShown);
        EXPECT_EQ(rules->countdownActive, 0);
        EXPECT_TRUE(Shown(rules->readyButton));
        game::SessionController::Instance = nullptr;
    }

    // At a room's table the settlement's end offers the next hand until the room's last
    // round; after it the room-end timer starts and the query's reply is to open the room's
    // result as a record.
    TEST_F(ShedRules3Test, AfterARoomsLastRoundTheSettlementsEndStartsTheRoomEndInsteadOfTheReadyButton)
    {
        // The ready button and the room-end timer exclude each other: 1 or 2 finished rounds of 3
        // offer the next hand, and 3 of 3 starts the timer.
        struct Case
        {
            int32_t finished;
            int32_t total;
            bool ready;
            bool roomEnd;
        } const cases[] = {{1, 3, true, false}, {2, 3, true, false}, {3, 3, false, true}};
        api->tableConfig = New<game::TableConfig>();
        api->tableConfig->levelRecords = Array<Ref<game::LevelRecord>>::New(1);
        api->tableConfig->levelRecords->at(0) = New<game::LevelRecord>();
        // The room-end timer is a coroutine: counted as it starts (its query is the session's).
        static int timers;
        // Counts the start and returns null, so the coroutine's body isn't run.
        fake_engine::CoroutineHooks::SetStart([](QuoraxObject*, QuoraxObject*) -> QuoraxObject* {
            ++timers;
            return nullptr;
        });
        for (const Case& c : cases)
        {
            timers = 0;
            Ref<game::SessionController> session = AddScript<game::SessionController>("Session");
            game::SessionController::Instance = session;
            session->set_IsSeated(true);
            session->SetOpenedFromRecord(false);
            Ref<game::RoomInfo> room = New<game::RoomInfo>();
            room->Rules = New<game::RoomRule>();
            room->Rules->TotalRounds = c.total;
            room->FinishedRounds = c.finished;
            game::RoomSession::get_Instance()->CurrentRoom = room;
            rules->state.phase = (uint8_t)ShedPhase::RoundOver;
            rules->ApplyPhase();
            // Ten ticks are what the settlement needs to close; with fewer, neither the button nor
            // the timer would be due yet.
            for (int32_t tick = 0; tick < 10; ++tick)
                rules->OnSecondTick();
            EXPECT_FALSE(rules->settlementShown) << c.finished;
            EXPECT_EQ(Shown(rules->readyButton), c.ready) << c.finished;
            EXPECT_EQ(timers, c.roomEnd ? 1 : 0) << c.finished;
            // The next case uses the same rules object, so a button left shown would pass for its
            // result.
            rules->readyButton->SetActive(false);
        }
        fake_engine::CoroutineHooks::SetStart(nullptr);
        game::RoomSession::get_Instance()->CurrentRoom = nullptr;
        game::SessionController::Instance = nullptr;
    }

    TEST_F(ShedRules3Test, TheAutoPlayMarksComeEverySixthSecondOfPlay)
    {
        rules->state.phase = (uint8_t)ShedPhase::Playing;
        rules->state.turnSeat = 2;
        std::vector<int> marked;
        for (int tick = 1; tick <= 12; ++tick)
        {
            // Emptied before each tick, so a tick is noted just when it made calls itself. After
            // the loop the log holds the calls of the twelfth tick, and those are what the two Has
            // checks look at.
            s_ViewCalls.clear();
            rules->OnSecondTick();
            if (!s_ViewCalls.empty())
                marked.push_back(tick);
        }
        EXPECT_EQ(marked, (std::vector<int>{ 6, 12 }));
        EXPECT_TRUE(Has("effect 2 4 1"));  // the turn seat highlighted
        EXPECT_TRUE(Has("effect 1 2 0"));
        // Checks two things at once: eight ticks pass the sixth, where marks would be due in play,
        // yet Dealt gives none; and the cooldown runs down from 2, stops at 0 and doesn't go
        // below.
        rules->chatCooldown = 2;
        rules->state.phase = (uint8_t)ShedPhase::Dealt;
        s_ViewCalls.clear();
        for (int tick = 0; tick < 8; ++tick)
            rules->OnSecondTick();
        EXPECT_TRUE(s_ViewCalls.empty());
        EXPECT_EQ(rules->chatCooldown, 0);
    }

    TEST_F(ShedRules3Test, AutoPlayStartsOnlyInThePlayingPhaseAndStoppingAlwaysSends)
    {
        const size_t before = Sends();
        rules->state.phase = (uint8_t)ShedPhase::Dealt;
        rules->StartAutoPlay();
        EXPECT_EQ(Sends(), before);
        EXPECT_FALSE(Shown(rules->get_StateObject()));
        rules->state.phase = (uint8_t)ShedPhase::Playing;
        // An active state object means that automatic play is already on. Starting it again then
        // sends nothing and leaves the seat's flags alone.
        rules->get_StateObject()->SetActive(true);
        rules->StartAutoPlay();
        EXPECT_EQ(Sends(), before);
        EXPECT_EQ(rules->state.seatFlags->at(0).autoPlay, 0);

        rules->get_StateObject()->SetActive(false);
        rules->StartAutoPlay();
        EXPECT_EQ(Sends(), before + 1);
        EXPECT_TRUE(Shown(rules->get_StateObject()));
        EXPECT_EQ(rules->state.seatFlags->at(0).autoPlayShown, 1);

        // Stopping is not tied to the turn. It sends its notice and hides the state object even
        // when another seat is to play.
        rules->state.turnSeat = 2;  // not my turn: still sent
        rules->StopAutoPlay();
        EXPECT_EQ(Sends(), before + 2);
        EXPECT_FALSE(Shown(rules->get_StateObject()));
        ShedAutoPlayNotice off = rules->MakeNotice(false);
        EXPECT_EQ(off.on, 0);
        EXPECT_EQ(off.onShown, 0);
        EXPECT_EQ(off.seat, 1);
        EXPECT_EQ(off.phase, (uint8_t)ShedPhase::Playing);
        EXPECT_EQ(GameUtil::StructToBytes(off)->get_Length(), 16);
    }

    // [SECTION] The kept table scripts against the rules
    // The server's tables fed in order; at each client step the record the rules build (the
    // named cards raised in the hand as laid out) is the script's expected one, byte for byte.
    template<int32_t S>
    void ReplayDeal(const Ref<ShedGameRules<S>>& rules, const shed_deals::Deal& deal)
    {
        // The script pairs up with the deal's steps: scripts.at(0) opens the table, expected.at(i)
        // is the record due at step i, and scripts.at(i + 1) is what comes back after it.
        const loopback::TableScript script = shed_deals::DealScript<S>(deal).Build();
        // Mine won or lost as the deltas say, shown once the hand is empty.
        Ref<MorvaEngine::GameObject> banner = deal.deltas[0] >= 0 ? rules->winBanner : rules->loseBanner;
        bool bannerShown = false;
        auto feed = [&](const loopback::Script& step) {
            // Up to the round's end: the waiting table after the last pause comes once the
            // settlement is over.
            size_t end = step.steps.size();
            // When the last step but one is a pause, that pause and the step behind it are cut
            // off. With five steps and a pause at index 3, steps 0 to 2 are fed.
            if (end >= 2 && step.steps[end - 2].kind == loopback::Step::Kind::Pause)
                end -= 2;
            for (size_t k = 0; k < end; ++k)
                for (const loopback::FrameSpec& frame : step.steps[k].frames)
                    if (frame.msgId == shed_deals::kTableMessage)
                    {
                        rules->OnTableMessage(T(frame.body));
                        // Looked at after each message and remembered, because a later message may
                        // hide the banner again before the deal is through.
                        bannerShown = bannerShown || (rules->roundOver && banner->get_activeSelf());
                    }
        };
        feed(script.scripts.at(0));
        for (size_t i = 0; i < deal.steps.size(); ++i)
        {
            const shed_deals::ClientStep& step = deal.steps[i];
            std::string sent;
            if (step.act == shed_deals::Act::Play)
            {
                // Ends the replay at once when it fails: with the turn elsewhere, all later
                // records would differ as well and hide the first cause.
                ASSERT_EQ(rules->state.turnSeat, shed_deals::kMySeat) << i;
                const std::vector<int32_t> named = shed_deals::DealScript<S>::Values(step.cards);
                for (int32_t c = 0; c < rules->handCards->get_Length(); ++c)
                {
                    Ref<CardItem> card = rules->handCards->at(c);
                    // Every slot is assigned, so cards raised at an earlier step come down here.
                    // The active check keeps out hidden slots, which may still hold the value of a
                    // card already played.
                    card->IsRaised = card->get_gameObject()->get_activeSelf() && std::count(named.begin(), named.end(), card->Value) > 0;
                }
                StringRef text = rules->GetRaisedCardsText();
                EXPECT_EQ(Utf8(text), step.cards) << i;
                // Has to come before BuildPlayMessage, which carries the table state along: the
                // play recorded here is part of the record being compared.
                rules->RecordMyPlay(ShedCardLogic::BuildHistogram(text), text);  // the hand-card click's re-evaluation
                sent = Utf8(Encode(rules->BuildPlayMessage(text, true)));
            }
            else if (step.act == shed_deals::Act::Pass)
                sent = Utf8(Encode(rules->BuildPlayMessage(System::String::Empty(), false)));
            else
                sent = Utf8(Encode(rules->MakeNotice(step.act == shed_deals::Act::AutoOn)));
            // Compares the base64 texts, so one differing byte anywhere in the record makes it
            // fail, the fields not touched by this step included.
            EXPECT_EQ(sent, script.expected.at(i).body) << deal.file << " step " << i;
            feed(script.scripts.at(i + 1));
        }
        EXPECT_TRUE(rules->roundOver);
        EXPECT_EQ(rules->state.phase, (uint8_t)ShedPhase::RoundOver);
        EXPECT_TRUE(bannerShown);
        EXPECT_TRUE(rules->settlementPanel->get_activeSelf());
    }

    TEST_F(ShedRules3Test, TheThreeSeatScriptsRecordsAreWhatTheRulesSend)
    {
        // Relies on SetUp having put me at seat 1 and on the script being dealt for that same
        // seat.
        ReplayDeal<3>(rules, shed_deals::ThreeSeatDeal());
    }

    TEST_F(ShedRules2Test, TheTwoSeatScriptsRecordsAreWhatTheRulesSend)
    {
        ReplayDeal<2>(rules, shed_deals::TwoSeatDeal());
    }
}

}
