// The two UI test screens: the 100 generated cards and their table texts, the clicks that show
// and fill the panels and lists, the box answers they log, the lucky number a refill shows,
// the pairs and rows, the first pair's selection and the kind names.
#include "Game/Tests/GameTestSupport.h"

#include <set>

#include "Game/Common/GameText.h"
#include "Game/Common/ListView.h"
#include "Game/Common/TableHelpers.h"
#include "Game/Common/MessageBoxArgs.h"
#include "Game/Lobby/UiTestScreen1.h"
#include "Game/UI/UiTestScreen2.h"
#include "Game/Common/Tests/Support/TestHost.h"
#include "Game/Common/UiItem.h"
#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Common/baseFun/DataTableFormat.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Common/effect_param/ParamNode.h"
#include "Game/Common/Services/NoticeService.h"
#include "Game/Lobby/Hall/HallController.h"
#include "Game/UI/ClientUi.h"
#include "Game/Tests/RecordingHost.h"
#include "Game/Common/DataTables.h"
#include "Game/Common/PanelRegistry.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/SettingsFakes.h"
#include "Managed/Api/Tests/FakeEngine/SpatialFakes.h"
#include "Managed/UI/Widgets/Image.h"
#include "Managed/UI/Widgets/Text.h"
#include "Managed/UI/Widgets/Toggle.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Tools/DataTableBuilder/DataTableBuilder.h"

namespace ui_test_screens_tests
{
    using namespace game_test;
    using game::CardListTestController;
    using game::CardListTestScreen;
    using game::ListEntry;
    using game::ListTestController;
    using game::ListTestScreen;
    using game::ListView;
    using game::CatalogItem;
    using game::UiItem;
    using MorvaEngine::GameObject;

    constexpr const char* kIntDraw = "MorvaEngine.Random::RandomRangeInt(System.Int32,System.Int32)";
    std::vector<std::pair<int32_t, std::string>> s_Lines;

    class UiTestScreensTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            fake_engine::SpatialFakes::Get().Install();
            fake_engine::SettingsFakes::Get().Install();  // the engine's random numbers
            game::BaseFun::coroutineRunner = nullptr;  // fills set the entries only
            s_Lines.clear();
            game::LevelLog::sink = game::LevelLogSink::Create([](int32_t level, Ref<System::String> text) {
                s_Lines.emplace_back(level, quorax_test::Utf8(text));
            });
        }
        void TearDown() override
        {
            game::NoticeService::set_Instance(nullptr);
            Engine().transformClass = nullptr;
            game::LevelLog::sink = nullptr;
            fake_engine::SettingsFakes::Get().Reset();
            fake_engine::SpatialFakes::Get().Reset();
            GameTest::TearDown();
        }
        Ref<ListView> NewList(const char* name)
        {
            Ref<ListView> list = AddScript<ListView>(name);
            list->content = Engine().CreateGameObject("Content", list->get_gameObject());
            return list;
        }
        // An item named name whose holder carries data, with a label (and an image when asked:
        // an item with an image shows sprites, one without texts).
        Ref<UiItem> Item(const char* name, Ref<System::Object> data, bool withImage = false)
        {
            Ref<UiItem> item = AddScript<UiItem>(name);
            item->label = AddScriptTo<MorvaEngine::UI::Text>(Engine().CreateGameObject("Label", item->get_gameObject()));
            item->label->set_text(QUORAX_STR("unchanged"));
            if (withImage)
                item->image = AddScriptTo<MorvaEngine::UI::Image>(Engine().CreateGameObject("Image", item->get_gameObject()));
            item->valueHolder = AddScriptTo<game::ParamNode>(item->get_gameObject());
            item->valueHolder->value = data;
            return item;
        }
        std::string Label(Ref<UiItem> item) { return Utf8(item->label->get_text()); }
        // A live notice service with its timed bar, which the timed clicks reach.
        Ref<game::NoticeBar> PlaceNoticeBar()
        {
            Engine().transformClass = ClassOf<MorvaEngine::RectTransform>();
            Ref<game::NoticeService> notices = AddScript<game::NoticeService>("Notices");
            notices->Awake();
            notices->bar = AddScript<game::NoticeBar>("Bar");
            notices->bar->text = AddScript<MorvaEngine::UI::Text>("BarText");
            notices->bar->get_gameObject()->SetActive(false);
            return notices->bar;
        }
        void ExpectTimedNotice(Ref<game::NoticeBar> bar, const char* text, float seconds)
        {
            EXPECT_TRUE(bar->get_gameObject()->get_activeSelf());
            EXPECT_EQ(Utf8(bar->text->get_text()), text);
            EXPECT_EQ(bar->duration, seconds);
        }
        static int32_t Count(Ref<ListView> list) { return list->items ? list->items->get_Count() : 0; }
        static Ref<System::Object> DataAt(Ref<ListView> list, int32_t i) { return Cast<ListEntry>(list->items->get_Item(i))->data; }
    };

    // [SECTION] The card screen
    class CardListTestScreenTest : public UiTestScreensTest
    {
    protected:
        void SetUp() override
        {
            UiTestScreensTest::SetUp();
            Ref<CardListTestController> controller = AddScript<CardListTestController>("CardTest");
            controller->listA = NewList("ListA");
            controller->listB = NewList("ListB");
            controller->boundList = NewList("Bound");
            controller->panelA = Engine().CreateGameObject("PanelA");
            controller->panelB = Engine().CreateGameObject("PanelB");
            controller->Awake();
            screen = Cast<CardListTestScreen>(controller->screen);
            this->controller = controller;
        }
        void TearDown() override
        {
            screen = nullptr;
            controller = nullptr;
            UiTestScreensTest::TearDown();
        }
        void PutCardTable(TestHost& host)
        {
            using namespace data_table_builder;
            DataTable t;
            t.columns.push_back({ data_table::kInt32, true });
            t.columns.push_back({ data_table::kText });
            for (int32_t c = 2; c <= CatalogItem::kNumberColumn; ++c)
                t.columns.push_back({ data_table::kInt32 });
            for (int32_t card = 0; card < CardListTestScreen::kCardValues; ++card)
            {
                std::vector<Cell> row = { int64_t(card + CatalogItem::kRowBase), "card " + std::to_string(card) };
                for (int32_t c = 2; c <= CatalogItem::kNumberColumn; ++c)
                    row.push_back(int64_t(c == CatalogItem::kNumberColumn ? 1000 * card : 0));
                t.rows.push_back(row);
            }
            host.Put(DataTablePath(CardListTestScreen::kTableFolder, CatalogItem::kTable), BuildDataTable(t));
        }
        void Click(const char* name) { screen->ClickHookA(AddScript<UiItem>(name), nullptr); }

        Ref<CardListTestController> controller;
        Ref<CardListTestScreen> screen;
    };

    TEST_F(CardListTestScreenTest, OpeningMakesAHundredCardsInRangeWithTheirTableTexts)
    {
        TestHost host;
        PutCardTable(host);
        game::BaseFun::SeedRandom(17);
        screen->OnOpen();
        ASSERT_TRUE(screen->entries);
        ASSERT_EQ(screen->entries->get_Length(), CardListTestScreen::kCardCount);
        std::set<int32_t> cards;
        for (int32_t i = 0; i < screen->entries->get_Length(); ++i)
        {
            Ref<CatalogItem> card = screen->entries->at(i);
            EXPECT_GE(card->itemId, 0);
            EXPECT_LT(card->itemId, 54);
            EXPECT_GE(card->bonus, 0);
            EXPECT_LT(card->bonus, 100);
            cards.insert(card->itemId);
        }
        EXPECT_GT(cards.size(), 10u);  // drawn, not one value
        // Name and number come from the card's row of table 151.
        Ref<CatalogItem> first = screen->entries->at(0);
        EXPECT_EQ(Utf8(first->GetName()), "card " + std::to_string(first->itemId));
        EXPECT_EQ(first->GetValue(), first->bonus + 1000 * first->itemId);
        EXPECT_TRUE(controller->boundList->itemBinder);
    }

    TEST_F(CardListTestScreenTest, ThePanelClicksShowHideAndFillTheirLists)
    {
        TestHost host;
        PutCardTable(host);
        screen->OnOpen();
        Click("showA#1");
        EXPECT_TRUE(controller->panelA->get_activeSelf());
        ASSERT_EQ(Count(controller->listA), CardListTestScreen::kCardCount);
        EXPECT_EQ(DataAt(controller->listA, 5).Get(), screen->entries->at(5).Get());
        Click("hideA");
        EXPECT_FALSE(controller->panelA->get_activeSelf());
        EXPECT_FALSE(controller->listB->itemBinder);
        Click("showB");
        EXPECT_TRUE(controller->panelB->get_activeSelf());
        EXPECT_TRUE(controller->listB->itemBinder);
        EXPECT_EQ(Count(controller->listB), CardListTestScreen::kCardCount);
        Click("hideB");
        EXPECT_FALSE(controller->panelB->get_activeSelf());
        // A name outside the table does nothing.
        Click("showAB");
        EXPECT_FALSE(controller->panelA->get_activeSelf());
    }

    TEST_F(CardListTestScreenTest, TheCallClickSendsZeroAndTwoPairsToThePanelNamedLikeTheScreen)
    {
        RecordingHost::Install(RecordingHost::kNever);
        Ref<game::PanelRecord> record = game::PanelRegistry::Open(QUORAX_STR("CardTest*SceneCardTest"));
        Click("call");
        EXPECT_EQ(Utf8(record->Tag), game::ClientUi::kRewardCall);
        Ref<Array<Ref<System::Object>>> arguments = Cast<Array<Ref<System::Object>>>(record->Payload);
        ASSERT_EQ(arguments->get_Length(), 2);
        EXPECT_EQ(Unbox<int32_t>(arguments->at(0)), 0);
        Ref<Array<Ref<System::Object>>> pairs = Cast<Array<Ref<System::Object>>>(arguments->at(1));
        ASSERT_EQ(pairs->get_Length(), 2);
        const std::pair<int32_t, int32_t> expected[] = { { 0, 200 }, { 1, 2 } };
        for (int32_t i = 0; i < 2; ++i)
        {
            Ref<game::IntPair> pair = Cast<game::IntPair>(pairs->at(i));
            EXPECT_EQ(std::make_pair(pair->get_A(), pair->get_B()), expected[i]);
        }
        ASSERT_FALSE(s_Lines.empty());
        EXPECT_EQ(s_Lines.front(), std::make_pair(0, std::string(CardListTestScreen::kCallLog)));
    }

    TEST_F(CardListTestScreenTest, TheNoticeClickAndTheEntryBinder)
    {
        const int32_t before = game::NoticeService::get_ShownTexts()->get_Count();
        Click("notice");
        ASSERT_EQ(game::NoticeService::get_ShownTexts()->get_Count(), before + 1);
        EXPECT_EQ(Utf8(game::NoticeService::get_ShownTexts()->get_Item(before)), CardListTestScreen::kNoticeText);

        TestHost host;
        PutCardTable(host);
        screen->OnOpen();
        Ref<CatalogItem> card = New<CatalogItem>();
        card->itemId = 7;
        card->bonus = 42;
        Ref<UiItem> score = Item("score#x", card);
        screen->BindEntry(score);
        EXPECT_EQ(Label(score), "42");
        Ref<UiItem> number = Item("number", card);
        screen->BindEntry(number);
        EXPECT_EQ(Label(number), "7042");
        Ref<UiItem> name = Item("name", card);
        screen->BindEntry(name);
        EXPECT_EQ(Label(name), "card 7");
        // Another element leaves the item alone.
        Ref<UiItem> other = Item("score", Box(3));
        screen->BindEntry(other);
        EXPECT_EQ(Label(other), "unchanged");

        // The switch binder binds cards only on items with a toggle.
        Ref<game::CardListTestBinder> binder = AddScript<game::CardListTestBinder>("Binder");
        binder->screen = screen;
        Ref<UiItem> plain = Item("score", card);
        EXPECT_FALSE(binder->Bind(plain));
        EXPECT_EQ(Label(plain), "unchanged");
        Ref<UiItem> switched = Item("score", card);
        AddScriptTo<MorvaEngine::UI::Toggle>(switched->get_gameObject());
        EXPECT_TRUE(binder->Bind(switched));
        EXPECT_EQ(Label(switched), "42");
    }

    TEST_F(CardListTestScreenTest, TheTimedClickShowsTheBarForFiveSeconds)
    {
        Ref<game::NoticeBar> bar = PlaceNoticeBar();
        Click("timed");
        ExpectTimedNotice(bar, CardListTestScreen::kNoticeText, 5.0f);
    }

    TEST_F(CardListTestScreenTest, TheBoxAnswerIsLoggedForItsOwnBoxOnly)
    {
        Ref<game::MessageBoxArgs> box = New<game::MessageBoxArgs>();
        box->boxId = QUORAX_STR("other");
        screen->OnNumberedClick(0, box);
        EXPECT_TRUE(s_Lines.empty());
        box->boxId = game::Text(CardListTestScreen::kBoxKey);
        box->arguments = Array<Ref<System::Object>>::New(1);
        box->arguments->at(0) = Box(1234);
        screen->OnNumberedClick(0, box);
        screen->OnNumberedClick(1, box);
        ASSERT_EQ(s_Lines.size(), 2u);
        EXPECT_EQ(s_Lines[0], std::make_pair(0, std::string(CardListTestScreen::kFirstButtonLog) + "0, argument 1234"));
        EXPECT_EQ(s_Lines[1], std::make_pair(0, std::string(CardListTestScreen::kOtherButtonLog) + "1, argument 1234"));
    }

    // [SECTION] The list screen
    class ListTestScreenTest : public UiTestScreensTest
    {
    protected:
        void SetUp() override
        {
            UiTestScreensTest::SetUp();
            Ref<ListTestController> controller = AddScript<ListTestController>("ListTest");
            controller->listB = NewList("ListB");
            controller->listC = NewList("ListC");
            controller->objectA = Engine().CreateGameObject("ObjectA");
            controller->objectB = Engine().CreateGameObject("ObjectB");
            controller->Awake();
            screen = Cast<ListTestScreen>(controller->screen);
            this->controller = controller;
        }
        void TearDown() override
        {
            screen = nullptr;
            controller = nullptr;
            UiTestScreensTest::TearDown();
        }
        void Click(const char* name) { screen->ClickHookA(AddScript<UiItem>(name), nullptr); }

        Ref<ListTestController> controller;
        Ref<ListTestScreen> screen;
    };

    TEST_F(ListTestScreenTest, ANewLuckyNumberShowsOnTheNextRefill)
    {
        Ref<UiItem> lucky = Item("lucky", nullptr);
        fake_engine::Recorder().SetResult(kIntDraw, 7);
        Click("lucky");
        EXPECT_EQ(screen->luckyNumber, 7);
        screen->BindItem(lucky);
        EXPECT_EQ(Label(lucky), "7");
        fake_engine::Recorder().SetResult(kIntDraw, 3);
        Click("lucky");
        screen->BindItem(lucky);
        EXPECT_EQ(Label(lucky), "3");
        EXPECT_EQ(fake_engine::Recorder().Last(kIntDraw)->args, "0, 10");
    }

    TEST_F(ListTestScreenTest, TheTimedClickShowsTheBarForThreeSeconds)
    {
        Ref<game::NoticeBar> bar = PlaceNoticeBar();
        Click("timed");
        ExpectTimedNotice(bar, ListTestScreen::kNoticeText, 3.0f);
    }

    TEST_F(ListTestScreenTest, PairsFillListBAndTheFirstPairIsSelected)
    {
        fake_engine::Recorder().SetResult(kIntDraw, 12);
        Click("pairs");
        ASSERT_EQ(Count(controller->listB), ListTestScreen::kPairCount);
        EXPECT_EQ(fake_engine::Recorder().Last(kIntDraw)->args, "10, 20");
        ASSERT_TRUE(screen->firstPair);
        EXPECT_EQ(DataAt(controller->listB, 0).Get(), screen->firstPair.Get());
        for (int32_t i = 0; i < ListTestScreen::kPairCount; ++i)
        {
            Ref<game::TestPair> pair = Cast<game::TestPair>(DataAt(controller->listB, i));
            EXPECT_EQ(pair->index, i);
            EXPECT_EQ(pair->amount, 12);
        }
        // Selection needs a select mode: the show hook sets one.
        screen->OnShow();
        EXPECT_TRUE(controller->listB->singleSelect);
        Click("selectFirst");
        EXPECT_TRUE(Cast<ListEntry>(controller->listB->items->get_Item(0))->selected);
        EXPECT_FALSE(Cast<ListEntry>(controller->listB->items->get_Item(1))->selected);
        s_Lines.clear();
        Click("logSelected");
        EXPECT_EQ(s_Lines.size(), 1u);

        Click("rows");
        ASSERT_EQ(Count(controller->listC), ListTestScreen::kRowCount);
        EXPECT_EQ(Cast<game::TestRow>(DataAt(controller->listC, 49))->index, 49);
    }

    TEST_F(ListTestScreenTest, TheObjectClicksAndTheHooks)
    {
        const std::pair<const char*, bool> clicks[] = { { "showA", true }, { "hideA", false }, { "showB", true }, { "hideB", false } };
        for (const auto& [name, on] : clicks)
        {
            Click(name);
            Ref<GameObject> o = name[4] == 'A' ? controller->objectA : controller->objectB;
            EXPECT_EQ(o->get_activeSelf(), on) << name;
        }
        // The whole name counts: a name with a second part is not in the table.
        Click("showA#1");
        EXPECT_FALSE(controller->objectA->get_activeSelf());

        screen->flag = true;
        screen->OnOpen();
        ASSERT_EQ(s_Lines.size(), 4u);
        for (int32_t level = 0; level < 3; ++level)
            EXPECT_EQ(s_Lines[level], std::make_pair(level, std::string(ListTestScreen::kHookText)));
        EXPECT_EQ(s_Lines[3].second, "True");
    }

    TEST_F(ListTestScreenTest, TheSwitchBinderShowsDataAndTheMarkOfSwitchedItems)
    {
        Ref<game::ListTestBinder> binder = AddScript<game::ListTestBinder>("Binder");
        Ref<game::TestKind> kind = New<game::TestKind>();
        kind->kind = 2;
        kind->amount = 5;
        Ref<UiItem> data = Item("data", kind);
        EXPECT_TRUE(binder->Bind(data));
        EXPECT_EQ(Label(data), std::string(game::TestKind::kKindPrefix) + "5 " + game::TestKind::kKindNames[1]);

        Ref<UiItem> mark = Item("mark", nullptr, true);
        mark->image->set_enabled(false);
        Ref<MorvaEngine::UI::Toggle> toggle = AddScriptTo<MorvaEngine::UI::Toggle>(mark->get_gameObject());
        toggle->set_isOn(false);
        EXPECT_TRUE(binder->Bind(mark));
        EXPECT_FALSE(mark->image->get_enabled());
        toggle->set_isOn(true);
        binder->Bind(mark);
        EXPECT_TRUE(mark->image->get_enabled());
        EXPECT_FALSE(binder->Bind(Item("other", nullptr)));
    }

    TEST_F(UiTestScreensTest, KindsOutsideOneToFourShowTheDefaultName)
    {
        const std::pair<int32_t, const char*> cases[] = {
            { 0, game::TestKind::kDefaultKindName }, { 1, game::TestKind::kKindNames[0] }, { 4, game::TestKind::kKindNames[3] },
            { 5, game::TestKind::kDefaultKindName }, { -1, game::TestKind::kDefaultKindName },
        };
        for (const auto& [value, name] : cases)
        {
            Ref<game::TestKind> kind = New<game::TestKind>();
            kind->kind = value;
            EXPECT_EQ(Utf8(kind->get_KindName()), name) << value;
        }
    }
}
