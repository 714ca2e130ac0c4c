// The lobby's room tiers over a room table: the coin checks at the range bounds, in a gap and
// without an upper bound, whether a tier is open, and the tier's item.
#include "Game/Tests/GameTestSupport.h"

#include <string>
#include <vector>

#include "Game/Common/RoomTierTexts.h"
#include "Game/Lobby/RoomTiers.h"
#include "Game/Common/UiItem.h"
#include "Game/Common/baseFun/BundleManager.h"
#include "Game/Common/AmountFormat.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Common/TextLabel.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Requests/UiShared.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/Api/Tests/FakeEngine/FakeForwarders.h"
#include "Managed/UI/Widgets/Image.h"
#include "Managed/UI/Widgets/Text.h"

namespace room_tiers_tests
{

using namespace game_test;
using game::tiers::RoomEntry;
using game::tiers::RoomTier;
using game::tiers::RoomTierItem;

namespace
{
    // Stands in the maximum column of a row to say that the room has no upper coin limit.
    constexpr int32_t kOpenEnded = RoomEntry::kNoUpperBound;

    // The columns of a level record that the tier tests vary. Table leaves the others at their
    // defaults, and a test that needs them sets them on the record afterwards.
    struct Row
    {
        int32_t min, max;
        int32_t open;
        int32_t baseAmount;
    };

    // Names asked of the resource loader, in order. The loader's lambda captures nothing, so the
    // list lives at namespace scope and SetUp has to empty it for each test.
    std::vector<std::string> s_TierSpriteLoads;

    class RoomTiersTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            api = game::RequestApi::get_Instance();
            api->tableConfig = New<game::TableConfig>();
            api->myPlayer = New<game::PlayerInfo>();
            s_TierSpriteLoads.clear();
            // Every request succeeds with a new fake sprite named after the requested resource, so
            // a picture can be shown without any bundle.
            game::BundleManager::resourceLoader =
                game::ResourceLoader::Create([](int32_t, Ref<System::String> name, Ref<System::String>, Ref<System::String>) {
                    s_TierSpriteLoads.push_back(Utf8(name));
                    return Ref<MorvaEngine::Object>::FromObject(fake_engine::NewEngineObject(ClassOf<MorvaEngine::Sprite>(), Utf8(name).c_str()));
                });
        }
        // The table, the player and the loader hang on shared objects, so they are taken off again
        // before the base class finishes. Otherwise the next test would start with this one's rows
        // and coins.
        void TearDown() override
        {
            game::BundleManager::resourceLoader = nullptr;
            api->tableConfig = nullptr;
            api->myPlayer = nullptr;
            GameTest::TearDown();
        }
        // Replaces the whole table; a row's place in the list is its row index. Tier t owns the
        // three rows from 3 * t on, so tier 1 reads rows 3, 4 and 5.
        void Table(const std::vector<Row>& rows)
        {
            api->tableConfig->levelRecords = Array<Ref<game::LevelRecord>>::New((int32_t)rows.size());
            for (size_t i = 0; i < rows.size(); ++i)
            {
                Ref<game::LevelRecord> r = New<game::LevelRecord>();
                r->minCoins = rows[i].min;
                r->maxCoins = rows[i].max;
                r->openCode = rows[i].open;
                r->baseAmount = rows[i].baseAmount;
                api->tableConfig->levelRecords->at((int32_t)i) = r;
            }
        }
        void Coins(int64_t coins) { api->myPlayer->set_Coins(coins); }

        Ref<game::RequestApi> api;
    };

    // CheckCoins compares the coins with the tier as a whole, from entry 0's minimum to entry 2's
    // maximum, while FindEntry looks for the single room that takes them. A room's range includes
    // its minimum and excludes its maximum, so 1000 coins belong to entry 1 and not to entry 0.
    TEST_F(RoomTiersTest, CoinChecksAtTheBoundsInAGapAndWithoutAnUpperBound)
    {
        struct Case
        {
            std::vector<Row> rows;
            int64_t coins;
            int32_t check;
            int32_t entry;
        };
        const std::vector<Row> joined = { { 0, 1000, 1, 1 }, { 1000, 5000, 1, 2 }, { 5000, 20000, 1, 5 } };
        // Nothing covers 1000 to 1999 here. 1500 coins lie between 0 and 20000, so the check says
        // in range, yet FindEntry gives -1; callers cannot take an in-range result as proof of an
        // entry.
        const std::vector<Row> gap = { { 0, 1000, 1, 1 }, { 2000, 5000, 1, 2 }, { 5000, 20000, 1, 5 } };
        const std::vector<Row> high = { { 100, 1000, 1, 1 }, { 1000, 5000, 1, 2 }, { 5000, kOpenEnded, 1, 5 } };
        const Case cases[] = {
            { joined, 20000, RoomTier::kTooMany, -1 },  // entry 2's maximum is outside
            { joined, 0, RoomTier::kInRange, 0 },       // entry 0's minimum is inside
            { joined, 999, RoomTier::kInRange, 0 },
            { joined, 1000, RoomTier::kInRange, 1 },
            { joined, 19999, RoomTier::kInRange, 2 },
            { gap, 1500, RoomTier::kInRange, -1 },       // in range, yet no room takes it
            { high, 99, RoomTier::kTooFew, -1 },
            { high, 3000000000LL, RoomTier::kInRange, 2 },  // no upper bound: never too many
        };
        for (const Case& c : cases)
        {
            Table(c.rows);
            Coins(c.coins);
            // The tier is made after the table is filled because its entries copy their rows when
            // they are built.
            Ref<RoomTier> tier = RoomTier::FromTable(0);
            EXPECT_EQ(tier->CheckCoins(), c.check) << c.coins;
            EXPECT_EQ(tier->FindEntry(), c.entry) << c.coins;
        }
    }

    // The first two codes do not count. Tier 0 has the codes 0, 0, 1 and is open; tier 1 has 1, 1,
    // 0 and is closed.
    TEST_F(RoomTiersTest, ATierIsOpenByItsThirdRow)
    {
        Table({ { 0, 1, 0, 0 }, { 0, 1, 0, 0 }, { 0, 1, 1, 0 }, { 0, 1, 1, 0 }, { 0, 1, 1, 0 }, { 0, 1, 0, 0 }, { 0, 1, 1, 0 } });
        EXPECT_TRUE(RoomTier::FromTable(0)->IsOpen());
        EXPECT_FALSE(RoomTier::FromTable(1)->IsOpen());  // row 5's code is 0
        // Rows 6 to 8: the third one is missing.
        Ref<RoomTier> partial = RoomTier::FromTable(2);
        EXPECT_FALSE(partial->IsOpen());
        // An entry without a row still exists and keeps its index, 2 * 3 + 2 = 8, with its amounts
        // at zero. Code that walks the three entries therefore meets no null.
        EXPECT_EQ(partial->Entries->at(2)->RowIndex, 8);
        EXPECT_EQ(partial->Entries->at(2)->MaxCoins, 0);
        EXPECT_FALSE(New<RoomTier>(-1)->IsOpen());  // a placeholder has no rows
        // Without any table the tier can still be made, and it counts as closed.
        api->tableConfig = nullptr;
        EXPECT_FALSE(New<RoomTier>(0)->IsOpen());
    }

    TEST_F(RoomTiersTest, AnEntryCopiesItsRow)
    {
        Table({ { 300, 900, 1, 7 } });
        // These three columns are not part of Row, so they are set on the record itself, before
        // the entry below copies them.
        api->tableConfig->levelRecords->at(0)->rate = 4;
        api->tableConfig->levelRecords->at(0)->fee = 2;
        api->tableConfig->levelRecords->at(0)->variantIds = Array<int32_t>::New(2);
        Ref<RoomEntry> e = New<RoomEntry>(0);
        EXPECT_EQ(e->RowIndex, 0);
        EXPECT_EQ(e->Rate, 4);
        EXPECT_EQ(e->MaxCoins, 900);
        EXPECT_EQ(e->MinCoins, 300);
        EXPECT_EQ(e->BaseAmount, 7);
        EXPECT_EQ(e->Fee, 2);
        // The pointers are compared: the entry shares the row's id array, so a change to the
        // array's elements shows in both.
        EXPECT_EQ(e->VariantIds.Get(), api->tableConfig->levelRecords->at(0)->variantIds.Get());
    }

    // Adds a tier item with its widgets attached by hand, each on a fake object. Show writes to
    // these widgets, so a new widget used there needs its counterpart in this SetUp.
    class RoomTierItemTest : public RoomTiersTest
    {
    protected:
        void SetUp() override
        {
            RoomTiersTest::SetUp();
            // Set ahead of the objects made below, so that they are created with the UI transform.
            Engine().transformClass = ClassOf<MorvaEngine::RectTransform>();  // the label draws UI images
            item = AddScript<RoomTierItem>("Tier");
            item->placeholder = Engine().CreateGameObject("Placeholder");
            item->content = Engine().CreateGameObject("Content");
            item->picture = AddScript<game::UiItem>("Picture");
            item->picture->image = AddScript<MorvaEngine::UI::Image>("PictureImage");
            item->tint = AddScript<MorvaEngine::UI::Image>("Tint");
            item->rangeText = AddScript<MorvaEngine::UI::Text>("Range");
            item->baseAmountLabel = AddScript<game::TextLabel>("Base");
            item->openSwitch = AddScript<game::TextLabel>("Open");
        }
        void TearDown() override
        {
            // Cleared so that later tests get the engine's default transform again.
            Engine().transformClass = nullptr;
            RoomTiersTest::TearDown();
        }
        Ref<RoomTierItem> item;
    };

    TEST_F(RoomTierItemTest, ATierShowsItsPictureTintBaseAmountAndRange)
    {
        namespace texts = game::room_tier_texts;
        // Tier 1 reads rows 3 to 5. Its range runs from row 3's minimum, 10000, to row 5's
        // maximum, 200000, and the base amount shown is row 3's 100. The rows before them exist
        // just to fill tier 0's place.
        Table({ { 0, 1, 0, 0 }, { 0, 1, 0, 0 }, { 0, 1, 0, 0 }, { 10000, 50000, 1, 100 }, { 50000, 90000, 1, 200 }, { 90000, 200000, 1, 300 } });
        Coins(60000);
        item->Show(RoomTier::FromTable(1));
        EXPECT_FALSE(item->placeholder->get_activeSelf());
        EXPECT_TRUE(item->content->get_activeSelf());
        EXPECT_TRUE(item->openSwitch->get_enabled());
        // The picture number is the tier index plus one, so tier 1 asks for picture 2.
        const std::string picture = Utf8(game::UiShared::namePrefixA) + texts::kPictureText + "2" + texts::kPictureSuffix;
        EXPECT_EQ(Utf8(item->picture->spriteName), picture);
        const MorvaEngine::Color affordable = item->tint->get_color();
        EXPECT_EQ(std::vector<float>({ affordable.r, affordable.g, affordable.b, affordable.a }), std::vector<float>({ 0.2f, 0.992f, 0.267f, 1.0f }));
        EXPECT_EQ(Utf8(item->baseAmountLabel->tag), "100");
        EXPECT_EQ(Utf8(item->rangeText->get_text()),
                  Utf8(game::AmountFormat::ToShortText(10000)) + texts::kRangeSeparator + Utf8(game::AmountFormat::ToShortText(200000)));

        // Too few coins: the other tint; an open-ended top room: the suffix.
        Coins(5);
        api->tableConfig->levelRecords->at(5)->maxCoins = kOpenEnded;
        api->tableConfig->levelRecords->at(5)->openCode = 0;
        item->Show(RoomTier::FromTable(1));
        const MorvaEngine::Color unaffordable = item->tint->get_color();
        EXPECT_EQ(std::vector<float>({ unaffordable.r, unaffordable.g, unaffordable.b, unaffordable.a }),
                  std::vector<float>({ 0.995f, 0.2f, 0.2f, 1.0f }));
        // Without an upper bound the suffix follows the minimum directly, in place of the
        // separator and the second amount.
        EXPECT_EQ(Utf8(item->rangeText->get_text()), Utf8(game::AmountFormat::ToShortText(10000)) + texts::kOpenEndedSuffix);
        EXPECT_FALSE(item->openSwitch->get_enabled());
    }

    TEST_F(RoomTierItemTest, APlaceholderTierShowsOnlyThePlaceholderAndNullNothing)
    {
        // All three rows are open, so the disabled switch below comes from the placeholder tier
        // and not from a closed row.
        Table({ { 0, 1, 1, 0 }, { 0, 1, 1, 0 }, { 0, 1, 1, 0 } });
        item->rangeText->set_text(Ref<System::String>(QuoraxStringNew("before")));
        item->Show(New<RoomTier>(-1));
        EXPECT_TRUE(item->placeholder->get_activeSelf());
        EXPECT_FALSE(item->content->get_activeSelf());
        EXPECT_FALSE(item->openSwitch->get_enabled());
        // The old text surviving shows that Show leaves the content widgets alone for a
        // placeholder and hides their parent instead. The empty load list says the same of the
        // picture.
        EXPECT_EQ(Utf8(item->rangeText->get_text()), "before");
        EXPECT_TRUE(s_TierSpriteLoads.empty());

        // Hidden by hand first: had Show treated null like a placeholder tier, it would have
        // turned the object on again.
        item->placeholder->SetActive(false);
        item->Show(nullptr);
        EXPECT_FALSE(item->placeholder->get_activeSelf());
    }
}

}
