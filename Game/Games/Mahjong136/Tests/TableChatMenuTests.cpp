// The table's chat and menu plug-in: typed chat refused when empty or holding a forbidden
// substring, the phrase panel's toggle, the request-12 item, the info item with the board's
// record, the table's static notice, and the hint file across starts.
#include "Game/Tests/GameTestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Game/Common/UiItem.h"
#include "Game/Common/effect_param/ParamNode.h"
#include "Game/Games/Common/Mahjong/TileBoard.h"
#include "Game/Games/Common/Mahjong/MahjongTable.h"
#include "Game/Common/Services/NoticeService.h"
#include "Game/Games/Common/Mahjong/TableChatMenu.h"
#include "Game/Games/Common/TableTexts.h"
#include "Game/Common/SeatUtil.h"
#include "Game/Common/MahjongRoundState.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/UI/Widgets/InputField.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace table_chat_menu_tests
{
    using namespace game_test;
    namespace texts = game::table_texts;
    using game::ChatHint;
    using game::TableChatMenu;

    // Drives the chat and menu plug-in by clicking items whose names select the action, and reads
    // the effect from the shown notices, the recorded requests, the active flags of objects or the
    // hint file. The fixture makes the table first, then the hub that is initialised with it, then
    // the panel that points to the hub. MenuTable stands in for the real table and keeps each sent
    // action as plain numbers. Tests that depend on the hint file or on the static notice call
    // Start and OnDestroy themselves, because those two calls load the hint setting and tie the
    // panel to the notice or release it.
    Ref<System::String> S(const std::string& text) { return Ref<System::String>(QuoraxStringNew(text.c_str())); }

    class MenuTable final : public game::MahjongTable
    {
        QUORAX_CLASS(MenuTable, "", "TableChatMenuTestTable", game::MahjongTable)

    public:
        MenuTable() {}
        // The values are copied: the vector's storage is not scanned by the collector, so a
        // reference kept there would not keep the array alive.
        void SendAction(Ref<Array<int32_t>> action) override
        {
            std::vector<int32_t> values;
            for (int32_t i = 0; i < action->get_Length(); ++i)
                values.push_back(action->at(i));
            sent.push_back(values);
        }
        void AddChatLine(Ref<System::String> line) override { (void)line; }
        Ref<game::TableScene> GetScene() override { return scene; }

        std::vector<std::vector<int32_t>> sent;
        Ref<game::TableScene> scene;

    protected:
        void Finalize() override
        {
            // The vector keeps its storage outside the collected heap, so it is ended here, before
            // the base finalizer runs.
            game_test::EndMembers(sent);
            game::MahjongTable::Finalize();
        }
    };

    // A hint element that counts its extra part's hides.
    class CountingHint final : public ChatHint
    {
        QUORAX_CLASS(CountingHint, "", "TableChatMenuTestHint", ChatHint)

    public:
        CountingHint() {}
        // The base Hide is not called, so counting is the only effect and the object's active flag
        // stays as it was.
        void Hide() override { ++hides; }
        int32_t hides = 0;
    };
}

QUORAX_REGISTER(table_chat_menu_tests::MenuTable, "GameTests.dll") { QUORAX_CONSTRUCTOR(); }
QUORAX_REGISTER(table_chat_menu_tests::CountingHint, "GameTests.dll") { QUORAX_CONSTRUCTOR(); }

namespace table_chat_menu_tests
{
    class TableChatMenuTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            // The list of shown texts is static and outlives a test; without this, Notices would
            // also return texts from earlier ones.
            game::NoticeService::get_ShownTexts()->Clear();
            // mkdtemp writes the final name over the X characters and returns the same buffer, so
            // this must be a writable array. The assignment to folder copies the name before the
            // array goes out of scope.
            char pattern[] = "/tmp/morva-chat-menu-XXXXXX";
            folder = mkdtemp(pattern);
            // The data path is faked before any panel exists, so that the panel looks for its hint
            // file in this test's own folder.
            fake_engine::Recorder().SetObjectResult("MorvaEngine.Application::get_persistentDataPath()", S(folder).Get());
            table = AddScript<MenuTable>("Table");
            hub = AddScript<game::TableUiHub>("Hub");
            hub->Init(table);
            panel = NewPanel();
        }
        void TearDown() override
        {
            // The player count is static. One test sets it to 2, so it is put back to 4 here for
            // the tests that follow.
            game::SeatUtil::set_playerCount(4);
            std::error_code ignored;
            // The overload with an error code reports a failed removal there instead of throwing,
            // so the base TearDown still runs.
            std::filesystem::remove_all(folder, ignored);
            GameTest::TearDown();
        }
        Ref<TableChatMenu> NewPanel()
        {
            Ref<TableChatMenu> p = AddScript<TableChatMenu>("Chat");
            p->hub = hub;
            p->inputField = AddScript<MorvaEngine::UI::InputField>("Input");
            p->phrasePanel = Engine().CreateGameObject("Phrases");
            p->hintRoot = Engine().CreateGameObject("Hint");
            // Two hint components sit on the same object: the hint itself and its extra part.
            // FirstHint takes the component at index 0, and its game object is hintRoot.
            AddScriptTo<ChatHint>(p->hintRoot);
            AddScriptTo<ChatHint>(p->hintRoot);
            return p;
        }
        // The item's name decides what a click does. The value holder is attached only when data
        // is given; the clicks in these tests need none.
        Ref<game::UiItem> Item(const char* name, Ref<System::Object> data = nullptr)
        {
            Ref<game::UiItem> item = AddScript<game::UiItem>(name);
            if (data.Get() != nullptr)
            {
                item->valueHolder = AddScriptTo<game::ParamNode>(item->get_gameObject());
                item->valueHolder->value = data;
            }
            return item;
        }
        std::vector<std::string> Notices()
        {
            std::vector<std::string> out;
            for (const Ref<System::String>& t : *game::NoticeService::get_ShownTexts())
                out.push_back(Utf8(t));
            return out;
        }
        // Folder and file name are joined without a separator, so kHintFile has to begin with one
        // for the file to land inside the temporary folder.
        std::string HintPath() { return folder + texts::kHintFile; }
        // The temporary stream is closed at the end of the statement, so the content is on disk
        // before a panel reads it.
        void WriteHint(const std::string& content) { std::ofstream(HintPath()) << content; }
        std::string ReadHint()
        {
            // A missing file gives an empty string, because the stream does not open and the
            // iterators meet at once.
            std::ifstream in(HintPath());
            return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        Ref<MorvaEngine::GameObject> FirstHint() { return panel->hintRoot->GetComponents<ChatHint>()->at(0)->get_gameObject(); }

        std::string folder;
        Ref<MenuTable> table;
        Ref<game::TableUiHub> hub;
        Ref<TableChatMenu> panel;
    };

    TEST_F(TableChatMenuTest, TypedChatIsRefusedWhenEmptyOrHoldingAForbiddenPartAnywhere)
    {
        panel->set_InputEnabled(true);
        panel->phrasePanel->SetActive(true);
        struct Case { const char* text; const char* notice; };
        // The forbidden part stands between other letters, so only a substring search finds it.
        // The string is a named local because the case below keeps a bare pointer into it.
        const std::string inside = std::string("see") + texts::kChatForbidden[0] + "s";
        for (const Case& c : { Case{ "", texts::kChatEmptyNotice }, Case{ inside.c_str(), texts::kChatRefusedNotice } })
        {
            game::NoticeService::get_ShownTexts()->Clear();
            panel->inputField->set_text(S(c.text));
            // True means that the item was recognised, not that a text was sent: it comes back for
            // both refused texts, while an unknown name gives false.
            EXPECT_TRUE(panel->OnItemClick(Item(texts::kChatMenuNames[TableChatMenu::kSend])));
            EXPECT_EQ(Notices(), std::vector<std::string>{ c.notice }) << c.text;
            EXPECT_EQ(Utf8(panel->inputField->get_text()), c.text);  // nothing was sent: the text stays
            EXPECT_TRUE(panel->phrasePanel->get_activeSelf());
        }
        // Input not allowed: the send item does nothing at all.
        game::NoticeService::get_ShownTexts()->Clear();
        panel->set_InputEnabled(false);
        EXPECT_FALSE(panel->inputField->get_gameObject()->get_activeSelf());
        // The same empty text brought a notice above. Here it must bring none, which shows that
        // the input check comes before the check of the text.
        panel->inputField->set_text(S(""));
        panel->SendTypedChat();
        EXPECT_TRUE(Notices().empty());
    }

    TEST_F(TableChatMenuTest, ThePhrasePanelTogglesAndRequestTwelveCarriesTheScaledViewSeat)
    {
        Ref<game::UiItem> phrases = Item(texts::kChatMenuNames[TableChatMenu::kPhrases]);
        panel->phrasePanel->SetActive(false);
        panel->OnItemClick(phrases);
        EXPECT_TRUE(panel->phrasePanel->get_activeSelf());
        panel->OnItemClick(phrases);
        EXPECT_FALSE(panel->phrasePanel->get_activeSelf());
        // Opens the panel once more, so that the close item has an open panel to close.
        panel->OnItemClick(phrases);
        panel->OnItemClick(Item(texts::kChatMenuNames[TableChatMenu::kClosePhrases]));
        EXPECT_FALSE(panel->phrasePanel->get_activeSelf());

        // With two players, seat 2 is scaled before it is sent: the request reads 12, 1, 1 and
        // holds no 2.
        game::SeatUtil::set_playerCount(2);
        table->viewSeat = 2;
        EXPECT_TRUE(panel->OnItemClick(Item(texts::kChatMenuNames[TableChatMenu::kRequest12])));
        ASSERT_EQ(table->sent.size(), 1u);
        EXPECT_EQ(table->sent[0], (std::vector<int32_t>{ 12, 1, 1 }));

        table->panelSwitch = true;
        panel->OnItemClick(Item(texts::kChatMenuNames[TableChatMenu::kPanelSwitch]));
        EXPECT_FALSE(table->panelSwitch);
        EXPECT_FALSE(panel->OnItemClick(Item("somethingElse")));
    }

    TEST_F(TableChatMenuTest, TheHintFileAcrossStarts)
    {
        // No file: the hint stays off and no file is made.
        panel->Start();
        EXPECT_FALSE(panel->hintEnabled);
        EXPECT_FALSE(std::filesystem::exists(HintPath()));
        // A started panel is tied to the table's static notice, so each one is ended before the
        // next takes its place.
        panel->OnDestroy();

        // An unexpected value is rewritten with the on value.
        WriteHint(std::string(texts::kHintKey) + "=maybe\n");
        panel = NewPanel();
        panel->Start();
        EXPECT_TRUE(panel->hintEnabled);
        EXPECT_EQ(ReadHint(), std::string(texts::kHintKey) + "=" + texts::kHintOn + "\n");
        // Switched off by hand, so that only ShowHint can explain the active flag afterwards.
        FirstHint()->SetActive(false);
        panel->ShowHint();
        EXPECT_TRUE(FirstHint()->get_activeSelf());

        // Hint done: the off value is stored and a later start shows no hint.
        panel->OnItemClick(Item(texts::kChatMenuNames[TableChatMenu::kHintDone]));
        EXPECT_FALSE(panel->hintEnabled);
        EXPECT_FALSE(FirstHint()->get_activeSelf());
        EXPECT_EQ(ReadHint(), std::string(texts::kHintKey) + "=" + texts::kHintOff + "\n");
        panel->OnDestroy();
        panel = NewPanel();
        panel->Start();
        EXPECT_FALSE(panel->hintEnabled);
        // The same starting point as in the enabled case above, but now ShowHint must leave the
        // object off because the stored value is off.
        FirstHint()->SetActive(false);
        panel->ShowHint();
        EXPECT_FALSE(FirstHint()->get_activeSelf());
        panel->OnDestroy();
    }

    TEST_F(TableChatMenuTest, TheInfoItemShowsTheInfoPanelWithTheBoardsFirstCode)
    {
        Ref<game::TableInfoPanel> info = AddScript<game::TableInfoPanel>("Info");
        info->text = AddScript<MorvaEngine::UI::Text>("InfoText");
        info->get_gameObject()->SetActive(false);
        panel->infoPanel = info;
        table->scene = AddScript<game::TableScene>("Scene");
        table->scene->board = AddScript<game::TileBoard>("Board");
        table->scene->board->round = New<game::MahjongRoundState>();
        // The entries are 42, 7 and 0, so the text 42 can only come from index 0 and not from a
        // later entry or a joined list.
        Ref<Array<int32_t>> codes = Array<int32_t>::New(3);
        codes->at(0) = 42;
        codes->at(1) = 7;
        table->scene->board->round->set_Codes(codes);
        Ref<game::UiItem> item = Item(texts::kChatMenuNames[TableChatMenu::kInfo]);
        EXPECT_TRUE(panel->OnItemClick(item));
        EXPECT_TRUE(info->get_gameObject()->get_activeSelf());
        EXPECT_EQ(Utf8(info->text->get_text()), "42");
        // A round without codes shows an empty text.
        table->scene->board->round->set_Codes(nullptr);
        // The text still holds 42 from the first click, so the empty result shows that this click
        // wrote it anew.
        EXPECT_TRUE(panel->OnItemClick(item));
        EXPECT_EQ(Utf8(info->text->get_text()), "");
    }

    TEST_F(TableChatMenuTest, TheTablesStaticNoticeHidesTheHintsExtraPartWhileThePanelIsStarted)
    {
        // The new root replaces the one from NewPanel before Start. The plain hint is added first,
        // which puts the counting one in the place of the extra part.
        panel->hintRoot = Engine().CreateGameObject("CountedHint");
        AddScriptTo<ChatHint>(panel->hintRoot);
        Ref<CountingHint> extra = AddScriptTo<CountingHint>(panel->hintRoot);
        // Raised once before Start: no handler of this panel is bound yet, so the count must stay
        // at 0.
        game::MahjongTable::TableNotice.Invoke();
        EXPECT_EQ(extra->hides, 0);
        panel->Start();
        game::MahjongTable::TableNotice.Invoke();
        EXPECT_EQ(extra->hides, 1);
        panel->OnDestroy();
        game::MahjongTable::TableNotice.Invoke();
        EXPECT_EQ(extra->hides, 1);
        // The notice converts to false once no handler is left. This also catches a panel of an
        // earlier test that was never released from it.
        EXPECT_FALSE(static_cast<bool>(game::MahjongTable::TableNotice));
    }
}
