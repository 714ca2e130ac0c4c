// The seat plates and the table's seat operations: binding a seat model, the avatar callback,
// the slot value, the turn mark with the board's lights, the indicators, and the chat lines
// in and out (the outgoing one against the loopback game server).
#include "Game/Tests/GameTestSupport.h"

#include <string>
#include <vector>

#include "Game/Common/GameImage.h"
#include "Game/Common/GameRoot.h"
#include "Game/Common/PieceGroupSet.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Session/ResumeState.h"
#include "Game/Common/AmountFormat.h"
#include "Game/Games/Common/Mahjong/TileBoard.h"
#include "Game/Games/Common/Mahjong/SeatPlayer.h"
#include "Game/Games/Common/Mahjong/MahjongTable.h"
#include "Game/Games/Common/Mahjong/MahjongGame.h"
#include "Game/Games/Common/Mahjong/TableController.h"
#include "Game/Games/Common/Mahjong/SeatInfoView.h"
#include "Game/Games/Common/Mahjong/TableChatMenu.h"
#include "Game/Games/Common/Mahjong/TablePlugins.h"
#include "Game/Games/Common/TableTexts.h"
#include "Game/Games/Common/Mahjong/TableUiHub.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Common/TextLabel.h"
#include "Game/Common/AvatarCache.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Common/SeatUtil.h"
#include "Game/Games/Common/Mahjong/TileSeatBoard.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Pack/PackUtil.h"
#include "Game/Session/Tests/Support/LoopbackConnection.h"
#include "Game/Common/MahjongRoundState.h"
#include "Game/UI/ScrollingTextList.h"
#include "Managed/Api/Rendering/Material.h"
#include "Managed/Api/Rendering/Renderer.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/Api/Tests/FakeEngine/FakeForwarders.h"
#include "Managed/UI/Widgets/InputField.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace seat_plates_tests
{
    using namespace game_test;
    namespace texts = game::table_texts;
    using game::SeatInfoView;
    using game::SeatPlayer;

    // The text passes through c_str(), so the managed string ends at the first null character of
    // the input.
    Ref<System::String> S(const std::string& text) { return Ref<System::String>(QuoraxStringNew(text.c_str())); }
    // Gives the label's text as a std::string, so that an expectation compares characters and not
    // the identity of two managed string objects.
    std::string Text(Ref<MorvaEngine::UI::Text> label) { return Utf8(label->get_text()); }

    // A table whose hub and scene are plain fields that the fixture fills. The base class's seat
    // and chat operations reach them through the overridden getters, so the tests run the real
    // table code on objects they built themselves. Chat lines are collected instead of shown.
    class PlateTable final : public game::MahjongTable
    {
        QUORAX_CLASS(PlateTable, "", "SeatPlatesTestTable", game::MahjongTable)

    public:
        PlateTable() {}
        Ref<game::TableUiHub> GetHud() override { return hud; }
        Ref<game::TableScene> GetScene() override { return scene; }
        // The line is converted at once, so the tests can compare the whole log as a vector of
        // plain strings.
        void AddChatLine(Ref<System::String> line) override { lines.push_back(Utf8(line)); }

        std::vector<std::string> lines;
        Ref<game::TableUiHub> hud;
        Ref<game::TableScene> scene;

    protected:
        // The vector is a C++ member inside a managed object, so it is handed to EndMembers here,
        // before the base class finalizes the rest. The Ref members are not passed.
        void Finalize() override
        {
            game_test::EndMembers(lines);
            game::MahjongTable::Finalize();
        }
    };
}

// The registration stands at global scope and names the class in full, which is why the test
// namespace is closed before it and opened again after it.
QUORAX_REGISTER(seat_plates_tests::PlateTable, "GameTests.dll") { QUORAX_CONSTRUCTOR(); }

namespace seat_plates_tests
{
    // Builds one complete table for each test: a controller, a hub, a scene with a tile board,
    // four plates and an empty seat panel. The index 0 to 3 means the same table position in the
    // plates, the lights and the seat panel, so a test seats a model at a slot and then looks at
    // the plate with that number. Position 0 is the bottom seat.
    class SeatPlatesTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            fake_engine::SpatialFakes::Get().Install();
            // Set before the first object is created and put back to null in TearDown, because it
            // belongs to the shared engine state and not to this fixture.
            Engine().transformClass = ClassOf<MorvaEngine::RectTransform>();
            api = game::RequestApi::get_Instance();
            // RequestApi is shared by the whole test program, so the player and the list found
            // here are kept and put back in TearDown.
            keptPlayer = api->myPlayer;
            keptPlayers = api->players;
            api->myPlayer = New<game::PlayerInfo>();
            // The own user id differs from the ids the tests seat or show (44, 45 and 70), so a
            // match there cannot come from the own player by accident.
            api->myPlayer->UserId = 321;
            api->myPlayer->Place = 1;
            api->players = New<game::RequestApi::PlayerList>();
            api->players->Add(api->myPlayer);
            // The player count is shared state that decides how server seats map to table seats.
            // Tests that need two players change it, and TearDown returns it to 4.
            game::SeatUtil::set_playerCount(4);

            table = AddScript<PlateTable>("Table");
            table->tableController = AddScript<game::TableController>("Controller");
            // The same constants build the expected chat lines below, so the tests hold the
            // composition of a line and not its wording.
            table->chatNamePrefix = S(texts::kChatNamePrefix);
            table->chatNameSuffix = S(texts::kChatNameSuffix);
            game::MahjongGame::SetCurrent(New<game::MahjongGame>());
            table->hud = AddScript<game::TableUiHub>("Hub");
            table->scene = AddScript<game::TableScene>("Scene");
            table->scene->board = AddScript<game::TileBoard>("Board");
            // The round carries the turn position that MarkTurn falls back on when it is called
            // with -1.
            table->scene->board->round = New<game::MahjongRoundState>();
            Ref<game::TileBoard> board = table->scene->board;
            // Two separate material objects, so a test can tell by identity alone whether a light
            // is normal or lit.
            board->lightNormal = New<MorvaEngine::Material>();
            board->lightLit = New<MorvaEngine::Material>();
            board->directionLights = Array<Ref<MorvaEngine::Renderer>>::New(4);
            for (int32_t i = 0; i < 4; ++i)
                board->directionLights->at(i) = AddScript<MorvaEngine::Renderer>("light");

            list = AddScript<game::SeatInfoList>("Plates");
            // The links run both ways: the plate list knows its table as owner, and the table
            // finds the list through the hub's seatViews. Both must be set before a seat operation
            // is called.
            list->owner = table;
            list->views = Array<Ref<SeatInfoView>>::New(4);
            for (int32_t i = 0; i < 4; ++i)
                list->views->at(i) = Plate();
            table->hud->seatViews = list;

            // All four seats start as null, which means nobody is seated. A test fills just the
            // slots it needs through Seated.
            panels = New<game::TileSeatBoard>();
            panels->seats = Array<Ref<SeatPlayer>>::New(4);
            table->seatPanels = panels;
        }
        // Undoes the shared state first and calls the base class last, the reverse of SetUp. The
        // table and its plates need no step of their own here.
        void TearDown() override
        {
            game::MahjongGame::SetCurrent(nullptr);
            game::SeatUtil::set_playerCount(4);
            api->myPlayer = keptPlayer;
            api->players = keptPlayers;
            fake_engine::SpatialFakes::Get().Reset();
            Engine().transformClass = nullptr;
            GameTest::TearDown();
        }

        Ref<MorvaEngine::UI::Text> Label(const char* name) { return AddScript<MorvaEngine::UI::Text>(name); }

        // Fills the plate's text, icon, avatar and bubble fields, so binding and the indicators
        // have something to write to. Text objects serve for the icons too, because those fields
        // take a Behaviour and the tests look only at whether it is enabled or its object active.
        Ref<SeatInfoView> Plate()
        {
            Ref<SeatInfoView> view = AddScript<SeatInfoView>("Plate");
            view->root = Engine().CreateGameObject("PlateRoot");
            view->nameText = Label("name");
            view->coinText = Label("coins");
            view->handScoreText = Label("handScore");
            view->roomText = Label("room");
            view->slotValueLabel = AddScript<game::TextLabel>("slot");
            view->markAIcon = AddScript<MorvaEngine::UI::Text>("markA");
            view->markBIcon = AddScript<MorvaEngine::UI::Text>("markB");
            view->markCIcon = AddScript<MorvaEngine::UI::Text>("markC");
            view->extraIconB = AddScript<MorvaEngine::UI::Text>("extraB");
            view->dimmer = AddScript<MorvaEngine::UI::Text>("dimmer");
            view->statusIcon = Engine().CreateGameObject("status");
            view->extraObject = AddScript<MorvaEngine::UI::Text>("extraObject");
            view->avatar = AddScript<game::GameImage>("avatar");
            view->bubble = Engine().CreateGameObject("bubble");
            // The tip component must sit on the bubble object itself, because Bubble() finds it
            // with GetComponent on that object.
            Ref<game::TipBubble> tip = AddScriptTo<game::TipBubble>(view->bubble);
            tip->Label = AddScript<MorvaEngine::UI::Text>("bubbleText");
            tip->Background = AddScript<MorvaEngine::UI::Text>("bubbleBack");
            return view;
        }

        // Puts a model into the panel by writing its fields directly. The model is made without a
        // seat board, and the setters that announce changes are not used. A model already in the
        // slot is replaced, and the slot must be 0 to 3 as it indexes the array.
        Ref<SeatPlayer> Seated(int32_t slot, int32_t playerId, const char* name)
        {
            Ref<SeatPlayer> p = New<SeatPlayer>();
            p->slot = slot;
            p->playerId = playerId;
            p->nickname = S(name);
            panels->seats->at(slot) = p;
            return p;
        }

        // The position is the plate's index, the same number as the slot of the seated model. For
        // slot 2 this gives the bubble of views[2].
        Ref<game::TipBubble> Bubble(int32_t position) { return list->views->at(position)->bubble->GetComponent<game::TipBubble>(); }

        Ref<game::RequestApi> api;
        Ref<game::PlayerInfo> keptPlayer;
        Ref<game::RequestApi::PlayerList> keptPlayers;
        Ref<PlateTable> table;
        Ref<game::SeatInfoList> list;
        Ref<game::TileSeatBoard> panels;
    };

    TEST_F(SeatPlatesTest, BindingDrawsASeatedModelAndAnUnseatedOneHidesThePlateKeepingItsTexts)
    {
        // Plate 1 is used for a model with slot 1, so view and model agree as they would on a
        // table.
        Ref<SeatInfoView> view = list->views->at(1);
        Ref<SeatPlayer> p = Seated(1, 44, "ann");
        p->coins = 1200;
        p->handScore = -3;
        p->slotValue = 5;
        p->markA = true;
        p->statusFlag = true;
        // The plate is hidden first, so the check that it is active proves that Bind showed it.
        view->root->SetActive(false);
        view->Bind(p);
        EXPECT_TRUE(view->root->get_activeSelf());
        EXPECT_EQ(Text(view->nameText), "ann");
        // The expected text comes from the same formatter, so this checks that the coins pass
        // through it and leaves the format itself to other tests.
        EXPECT_EQ(Text(view->coinText), Utf8(game::AmountFormat::ToShortText(1200)));
        EXPECT_EQ(Text(view->handScoreText), "-3");
        EXPECT_EQ(Utf8(view->slotValueLabel->get_Tag()), std::string(texts::kSlotPrefix) + "5");
        EXPECT_TRUE(view->markAIcon->get_enabled());
        // markB was never set on the model, so its icon must be switched off. Bind writes both
        // states and not just the marks that are on.
        EXPECT_FALSE(view->markBIcon->get_enabled());
        EXPECT_TRUE(view->statusIcon->get_activeSelf());

        // This model has a nickname but no player id. The id decides whether the plate is shown,
        // so the name alone must not bring it up.
        Ref<SeatPlayer> empty = New<SeatPlayer>();
        empty->slot = 1;
        empty->nickname = S("bob");
        view->Bind(empty);
        EXPECT_FALSE(view->root->get_activeSelf());
        // The name is still the earlier one: for an unseated model Bind hides the root and leaves
        // the labels as they were.
        EXPECT_EQ(Text(view->nameText), "ann");
        // Shown again by hand, as otherwise the null model would meet a plate that is already
        // hidden and the check would prove nothing.
        view->root->SetActive(true);
        view->Bind(nullptr);
        EXPECT_FALSE(view->root->get_activeSelf());

        // Zero has a text of its own and is not written as the prefix followed by 0.
        view->SetSlotValue(0);
        EXPECT_EQ(Utf8(view->slotValueLabel->get_Tag()), texts::kSlotZeroText);
    }

    TEST_F(SeatPlatesTest, OnlyTheShownUsersAvatarCallbackChangesThePicture)
    {
        Ref<SeatInfoView> view = list->views->at(0);
        // The plate shows user 44. The callback compares the loaded id with this field, because by
        // the time a picture arrives the plate may already show somebody else.
        view->shownUserId = 44;
        Ref<game::PlayerInfo> record = New<game::PlayerInfo>();
        record->UserId = 44;
        api->players->Add(record);
        Ref<game::AvatarCache> keptCache = game::AvatarCache::get_Instance();
        // A fresh cache keeps pictures loaded by other tests out of this one. It is a shared
        // instance, so the earlier one is put back at the end; the checks between are EXPECTs,
        // which do not leave the test early.
        game::AvatarCache::set_Instance(New<game::AvatarCache>());
        Ref<MorvaEngine::Sprite> before = Ref<MorvaEngine::Sprite>::FromObject(fake_engine::NewEngineObject(ClassOf<MorvaEngine::Sprite>(), "before"));
        view->avatar->set_sprite(before);
        // User 45 is not the one shown, so the sprite must remain the very same object.
        view->OnAvatarLoaded(45);
        EXPECT_EQ(view->avatar->get_sprite().Get(), before.Get());
        view->OnAvatarLoaded(44);
        EXPECT_NE(view->avatar->get_sprite().Get(), before.Get());  // the cache's picture, not the old one
        game::AvatarCache::set_Instance(keptCache);
    }

    TEST_F(SeatPlatesTest, MarkTurnLightsTheSeatAndMarksItsPlateAndMinusOneTakesTheRoundsTurn)
    {
        Ref<game::TileBoard> board = table->scene->board;
        // With -1 in the round there is no turn to fall back on, which the second call below
        // depends on.
        table->scene->board->round->set_TurnPosition(-1);
        table->MarkTurn(2);
        EXPECT_EQ(table->shownTurnPosition, 2);
        EXPECT_TRUE(board->clockWarnArmed);
        for (int32_t i = 0; i < 4; ++i)
        {
            // The whole loop is checked and not just position 2, so a mark left on another seat
            // would be noticed.
            EXPECT_EQ(list->views->at(i)->extraObject->get_gameObject()->get_activeSelf(), i == 2) << i;
            EXPECT_EQ(board->directionLights->at(i)->get_material().Get(), (i == 2 ? board->lightLit : board->lightNormal).Get()) << i;
        }
        // An argument of -1 asks for the round's own turn. That is also -1 here, so no seat is
        // left marked and the four lights return to the normal material.
        table->MarkTurn(-1);
        EXPECT_EQ(table->shownTurnPosition, -1);
        for (int32_t i = 0; i < 4; ++i)
        {
            EXPECT_FALSE(list->views->at(i)->extraObject->get_gameObject()->get_activeSelf()) << i;
            EXPECT_EQ(board->directionLights->at(i)->get_material().Get(), board->lightNormal.Get()) << i;
        }
        // Now the round holds 3, so the same call with -1 resolves to position 3 and stores that
        // number, not the -1 it was given.
        table->scene->board->round->set_TurnPosition(3);
        table->MarkTurn(-1);
        EXPECT_EQ(table->shownTurnPosition, 3);
        // DimTurnView takes no position. It works on the turn shown last, so the MarkTurn call
        // above must come first for plate 3 to be the dimmed one.
        table->DimTurnView();
        EXPECT_TRUE(list->views->at(3)->dimmer->get_enabled());
    }

    TEST_F(SeatPlatesTest, IndicatorsSwitchTheirIconAndKindOneAtTheBottomAlsoTheQuickBar)
    {
        // The quick bar is found through the hub's plugin list, so it has to be added there before
        // an indicator is set.
        Ref<game::TableQuickBar> bar = AddScript<game::TableQuickBar>("QuickBar");
        bar->quickRoot = Engine().CreateGameObject("quickRoot");
        table->hud->plugins = New<game::TableUiHub::PluginList>();
        table->hud->plugins->Add(bar);
        Ref<SeatInfoView> bottom = list->views->at(0);
        table->SetSeatIndicator(0, game::MahjongTable::kIndicatorB, false);
        EXPECT_FALSE(bar->quickRoot->get_activeSelf());
        EXPECT_FALSE(bottom->extraIconB->get_enabled());
        table->SetSeatIndicator(0, game::MahjongTable::kIndicatorB, true);
        EXPECT_TRUE(bar->quickRoot->get_activeSelf());
        table->SetSeatIndicator(1, game::MahjongTable::kIndicatorB, false);
        EXPECT_TRUE(bar->quickRoot->get_activeSelf());  // only the bottom seat's switches the bar
        EXPECT_FALSE(list->views->at(1)->extraIconB->get_enabled());

        // A pointer to member lets one loop cover three icons. The kinds 6, 7 and 8 belong to
        // markA, markB and markC, the same numbers the seat model announces for those marks.
        struct Case { int32_t kind; Ref<MorvaEngine::Behaviour> SeatInfoView::*icon; };
        for (const Case& c : { Case{ 6, &SeatInfoView::markAIcon }, Case{ 7, &SeatInfoView::markBIcon }, Case{ 8, &SeatInfoView::markCIcon } })
        {
            // Off comes before on, so both results must come from the call and neither from the
            // state the icon had when it was made.
            table->SetSeatIndicator(2, c.kind, false);
            EXPECT_FALSE(((*list->views->at(2)).*c.icon)->get_enabled()) << c.kind;
            table->SetSeatIndicator(2, c.kind, true);
            EXPECT_TRUE(((*list->views->at(2)).*c.icon)->get_enabled()) << c.kind;
        }
        // The status indicator is a game object and not a Behaviour, so its active state is
        // checked instead of enabled.
        table->SetSeatIndicator(3, game::MahjongTable::kIndicatorStatus, false);
        EXPECT_FALSE(list->views->at(3)->statusIcon->get_activeSelf());
        table->SetSeatIndicator(3, 3, false);  // no such indicator: nothing changes
        table->SetSeatIndicator(7, game::MahjongTable::kIndicatorMarkA, true);  // no such plate
    }

    // Adds a chat menu to the hub and a known phrase list to the seat fixture, for the tests that
    // read incoming lines and send outgoing ones.
    class SeatChatTest : public SeatPlatesTest
    {
    protected:
        void SetUp() override
        {
            // The base set-up must run first, because the lines after it use the table and its
            // hub.
            SeatPlatesTest::SetUp();
            chat = AddScript<game::TableChatMenu>("Chat");
            table->hud->plugins = New<game::TableUiHub::PluginList>();
            table->hud->plugins->Add(chat);
            // The phrase lists are shared by the program, so the earlier ones are kept and
            // restored before the base class tears down.
            keptLists = game::SeatUtil::get_nameLists();
            // One list with two phrases: index 0 is "hello all" and index 1 is "hurry up". A
            // phrase number of 1 is therefore the last valid one.
            Ref<Array<Ref<game::SeatUtil::Texts>>> lists = Array<Ref<game::SeatUtil::Texts>>::New(1);
            lists->at(0) = Array<Ref<System::String>>::New(2);
            lists->at(0)->at(0) = S("hello all");
            lists->at(0)->at(1) = S("hurry up");
            game::SeatUtil::set_nameLists(lists);
        }
        void TearDown() override
        {
            game::SeatUtil::set_nameLists(keptLists);
            SeatPlatesTest::TearDown();
        }
        Ref<Array<Ref<game::SeatUtil::Texts>>> keptLists;
        Ref<game::TableChatMenu> chat;
    };

    // An incoming line has the form text#kind/seat/name. Kind 0 carries the text itself and kind 2
    // carries the index of a phrase. A line is shown only if its parts can be read and a player
    // sits at the resulting position; otherwise neither the log nor a bubble changes.
    TEST_F(SeatChatTest, IncomingLinesAsATableOfCases)
    {
        struct Case
        {
            const char* text;
            // The player count in force when the line arrives. With 2 the server numbers its seats
            // 0 and 1, which are table seats 0 and 2.
            int32_t players;
            // The own table seat, from which the others are seen. Seat 3 seen from seat 1 and seat
            // 2 seen from seat 0 both lie two places away, so both use bubble 2.
            int32_t mySeat;
            const char* line;  // the chat log's line, null: none
            int32_t position;  // the bubble shown, -1: none
            const char* bubble;
        };
        const std::string prefix = std::string(texts::kChatNamePrefix) + "ann" + texts::kChatNameSuffix;
        // The cases hold pointers into these strings, so they must stay unchanged and outlive the
        // array.
        const std::string hi = prefix + "hi", phrase = prefix + "hurry up";
        const Case cases[] = {
            { "hi#0/2/ann", 4, 0, hi.c_str(), 2, "hi" },
            { "hi#0/2", 4, 0, nullptr, -1, nullptr },             // two parts
            { "1#2/2/ann", 4, 0, phrase.c_str(), 2, "hurry up" },  // a phrase by its index
            { "5#2/2/ann", 4, 0, nullptr, -1, nullptr },          // beyond the phrase list
            { "hi#x/2/ann", 4, 0, nullptr, -1, nullptr },         // an unreadable kind
            { "hi#1/2/ann", 4, 0, nullptr, -1, nullptr },         // a kind without a line
            { "hi/2/ann", 4, 0, nullptr, -1, nullptr },           // no kind
            { "hi#0/7/ann", 4, 0, nullptr, -1, nullptr },         // no such seat
            { "hi#0/x/ann", 4, 0, nullptr, -1, nullptr },
            { "hi#0/1/ann", 4, 0, nullptr, -1, nullptr },         // nobody seated there
            { "hi#0/1/ann", 2, 0, hi.c_str(), 2, "hi" },          // server seat 1 is table seat 2
            { "hi#0/3/ann", 4, 1, hi.c_str(), 2, "hi" },          // seen from seat 1
        };
        for (const Case& c : cases)
        {
            // The count and the own seat must be set before the line is shown, since both go into
            // turning the server seat into a position.
            game::SeatUtil::set_playerCount(c.players);
            table->mySeat = c.mySeat;
            table->lines.clear();
            // All cases run on one table, so seats and bubbles are cleared each time. The comma
            // operator puts both steps into the one loop statement.
            for (int32_t i = 0; i < 4; ++i)
                panels->seats->at(i) = nullptr, Bubble(i)->Visible = false;
            // Slot 2 is the single occupied seat in each case, so a line that resolves to another
            // position finds nobody there.
            Seated(2, 70, "ann");
            std::vector<std::string> errors;
            // The sink keeps a reference to the local vector, so it is removed right after the
            // call, before the vector goes out of scope.
            game::LevelLog::sink = game::LevelLogSink::Create([&errors](int32_t, Ref<System::String> text) { errors.push_back(Utf8(text)); });
            table->ShowChatLine(S(c.text), 0);
            game::LevelLog::sink = nullptr;
            // A null line in the table stands for an empty log, so a rejected message must add
            // nothing at all.
            EXPECT_EQ(table->lines, c.line ? std::vector<std::string>{ c.line } : std::vector<std::string>{}) << c.text;
            for (int32_t i = 0; i < 4; ++i)
                EXPECT_EQ(Bubble(i)->Visible, i == c.position) << c.text << " at " << i;
            if (c.position >= 0)
            {
                EXPECT_EQ(Text(Bubble(c.position)->Label), c.bubble) << c.text;
                EXPECT_FLOAT_EQ(Bubble(c.position)->Duration, 2.5f) << c.text;
            }
            // The check for an empty vector comes first, so errors[0] is read only when something
            // was logged.
            const bool logged = !errors.empty() && errors[0].find(texts::kChatKindLog) != std::string::npos;
            // Of all the rejected lines, only the one with the kind "x" reports the unreadable
            // kind. The others are dropped without this message.
            EXPECT_EQ(logged, std::string(c.text) == "hi#x/2/ann") << c.text;
        }
    }

    TEST_F(SeatChatTest, AnOutgoingLineCannotForgeItsFrameAndGoesOutAsTableRequestTwo)
    {
        // The root is a shared instance that an earlier test may have made already. It is created
        // only when there is none.
        Ref<game::GameRoot> root = game::GameRoot::get_Instance();
        if (root.Get() == nullptr)
        {
            root = AddScript<game::GameRoot>("Root");
            game::GameRoot::SetInstanceForTests(root);
        }
        LoopbackConnection connection(root);
        api->gameId = 12;
        ASSERT_TRUE(connection.Connect());
        chat->inputField = AddScript<MorvaEngine::UI::InputField>("input");
        // On a two-player table, table seat 2 goes out as server seat 1. That is the 1 between the
        // slashes in both expected lines.
        game::SeatUtil::set_playerCount(2);
        table->mySeat = 2;
        // The text contains both separators of the frame. They are replaced by spaces, giving "a b
        // c#0/1/"; sent as they are, the receiver would split the line in the wrong places.
        table->SendChatText(S("a/b#c"));
        // A phrase goes out as its index with kind 2, so "1" becomes "1#2/1/" and the receiver
        // looks the words up in its own list.
        table->SendChatPhrase(S("1"));
        std::vector<loopback::Frame> frames = connection.FramesOf(125030, 2, 3000);
        // Reset before the ASSERT lines, because a failed ASSERT leaves the test at once and the
        // id would stay set in the shared api.
        api->gameId = 0;
        EXPECT_FALSE(chat->inputField->get_gameObject()->get_activeSelf());
        ASSERT_EQ(frames.size(), 2u);
        // In the order of the two sends. Nothing follows the last slash: the sender's name is left
        // empty in an outgoing line.
        const std::string expected[] = { "a b c#0/1/", "1#2/1/" };
        for (size_t i = 0; i < 2; ++i)
        {
            Ref<game::ReqG5030> body = game::PackUtil::FromJson<game::ReqG5030>(S(frames[i].body));
            // Must hold before the fields are read, as a body that cannot be parsed would
            // otherwise be dereferenced as null.
            ASSERT_NE(body.Get(), nullptr) << frames[i].body;
            EXPECT_EQ(body->Int1, 2);
            EXPECT_EQ(Utf8(As<System::String>(body->Ref1)), expected[i]);
        }
    }

    TEST_F(SeatPlatesTest, SeatMarkersTakeTheMaterialOfEachSeatsRelativeSeat)
    {
        Ref<game::TileBoard> board = table->scene->board;
        board->seatMarkers = Array<Ref<MorvaEngine::Renderer>>::New(4);
        // One separate material for each relative seat. The array is indexed by the relative seat,
        // while the markers are indexed by the seat itself.
        board->seatMarkerMaterials = Array<Ref<MorvaEngine::Material>>::New(4);
        for (int32_t i = 0; i < 4; ++i)
        {
            board->seatMarkers->at(i) = AddScript<MorvaEngine::Renderer>("marker");
            board->seatMarkerMaterials->at(i) = New<MorvaEngine::Material>();
        }
        board->SetSeatMarkers(1);
        for (int32_t i = 0; i < 4; ++i)
        {
            // Seen from seat 1, seats 0, 1, 2 and 3 give 1, 0, 3 and 2. Adding 4 keeps the
            // remainder from going negative: for seat 3, 1 - 3 is -2 and becomes 2.
            const int32_t relative = (1 - i + 4) % 4;
            EXPECT_EQ(board->get_Seats()->at(i)->relativeSeat, relative) << i;
            EXPECT_EQ(board->seatMarkers->at(i)->get_material().Get(), board->seatMarkerMaterials->at(relative).Get()) << i;
        }
    }
}
