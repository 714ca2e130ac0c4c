// The shared row views: the value rows' copies onto their pieces, the hand row's layout of
// melds, loose tiles and the last tile, and the deactivation helper.
#include "Game/Tests/GameTestSupport.h"

#include <string>
#include <vector>

#include "Game/Common/baseFun/BundleManager.h"
#include "Game/Games/Common/RowViews.h"
#include "Game/Common/SpriteNumber.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/FakeForwarders.h"
#include "Managed/UI/Widgets/Image.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace row_views_tests
{
using namespace game_test;
using game::HandRowRecord;
using game::HandRowView;

namespace
{
    // Key under which the recorder hands out the queued clones; it has to equal the engine's
    // signature exactly.
    constexpr const char* kRowViewsClone = "MorvaEngine.Object::Internal_CloneSingle(MorvaEngine.Object)";

    // Helpers for rows of pieces: RowOf builds a row with known starting values and Shown reads
    // back what the pieces hold after SetPieces.
    class RowViewsTest : public GameTest
    {
    protected:
        template<class Row>
        Ref<Row> RowOf(std::vector<int32_t> shown)
        {
            Ref<Row> row = AddScript<Row>("Row");
            for (int32_t v : shown)
            {
                Ref<game::PieceView> piece = AddScript<game::PieceView>("Piece");
                // Pieces hold a signed byte, so starting values must lie between -128 and 127.
                piece->value = (int8_t)v;
                row->pieces->Add(piece);
            }
            return row;
        }
        template<class Row>
        static std::vector<int32_t> Shown(const Ref<Row>& row)
        {
            std::vector<int32_t> out;
            for (int32_t i = 0; i < row->pieces->get_Count(); ++i)
                out.push_back(row->pieces->get_Item(i)->GetValue());
            return out;
        }
    };

    // Both rows start with four nines and receive two values, so a nine that survives shows a
    // piece the row did not touch.
    TEST_F(RowViewsTest, AValueRowStopsAtTheShorterListAndAByteRowPadsWithMinusOne)
    {
        Ref<game::ValueRow> row = RowOf<game::ValueRow>({ 9, 9, 9, 9 });
        Ref<game::PieceRecord> values = New<game::PieceRecord>();
        values->values = New<System::Collections::Generic::List<int32_t>>();
        values->values->Add(3);
        values->values->Add(5);
        row->SetPieces(values);
        // Pieces 2 and 3 keep their nines because the record has no value for them.
        EXPECT_EQ(Shown(row), (std::vector<int32_t>{ 3, 5, 9, 9 }));

        Ref<game::ByteValueRow> bytes = RowOf<game::ByteValueRow>({ 9, 9, 9, 9 });
        Ref<game::ByteValueRecord> record = New<game::ByteValueRecord>();
        record->values = New<System::Collections::Generic::List<int8_t>>();
        record->values->Add(4);
        record->values->Add(-3);  // sign-extended
        bytes->SetPieces(record);
        // The same two-value case on the byte row: the pieces past the end are overwritten with -1
        // and no nine remains.
        EXPECT_EQ(Shown(bytes), (std::vector<int32_t>{ 4, -3, -1, -1 }));
        // A null record acts like an empty list here, so every piece gets -1 and none keeps its
        // earlier value.
        bytes->SetPieces(nullptr);
        EXPECT_EQ(Shown(bytes), (std::vector<int32_t>{ -1, -1, -1, -1 }));
    }

    // Adds prefabs of known width and a sprite loader that needs no assets. Clones come from the
    // recorder's queue, so a test holds each one before Show places it and can check its place and
    // sprite afterwards.
    class HandRowTest : public RowViewsTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            fake_engine::SpatialFakes::Get().Install();
            // The loader settings are static and shared with other tests, so the old values are
            // kept for TearDown to put back.
            savedLoadMode = game::BundleManager::loadMode;
            savedUseLoader = game::BundleManager::useResourceLoader;
            game::BundleManager::loadMode = 0;
            game::BundleManager::useResourceLoader = true;
            // Every number's sprite is named by the number.
            game::BundleManager::resourceLoader =
                game::ResourceLoader::Create([](int32_t, Ref<System::String>, Ref<System::String>, Ref<System::String> sub) -> Ref<MorvaEngine::Object> {
                    // The sprite takes the requested sub-name as its own name, which lets ShownBy
                    // read a tile's number back from its image.
                    return Ref<MorvaEngine::Sprite>::FromObject(fake_engine::NewEngineObject(ClassOf<MorvaEngine::Sprite>(), Utf8(sub).c_str()));
                });
            // Set before any object is made, because the prefabs' transforms are cast to
            // RectTransform to receive their widths.
            Engine().transformClass = ClassOf<MorvaEngine::RectTransform>();
            row = AddScript<HandRowView>("Hand");
            row->tilePrefab = Tile();
            // Only the prefabs get a size and the queued clones get none, so the expected places
            // hold only if the row measures the prefabs.
            Cast<MorvaEngine::RectTransform>(row->tilePrefab->get_transform())->set_sizeDelta(MorvaEngine::Vector2(30.0f, 40.0f));
            row->meldPrefab = Meld();
            Cast<MorvaEngine::RectTransform>(row->meldPrefab->get_transform())->set_sizeDelta(MorvaEngine::Vector2(100.0f, 40.0f));
        }
        void TearDown() override
        {
            // Drops the loader before the saved settings return, so no later test loads through
            // this lambda.
            game::BundleManager::resourceLoader = nullptr;
            game::BundleManager::useResourceLoader = savedUseLoader;
            game::BundleManager::loadMode = savedLoadMode;
            Engine().transformClass = nullptr;
            row = nullptr;
            fake_engine::SpatialFakes::Get().Reset();
            GameTest::TearDown();
        }
        // Builds a number view with two images; the tests read the second one, index 1.
        Ref<game::SpriteNumber> Tile()
        {
            Ref<game::SpriteNumber> tile = AddScript<game::SpriteNumber>("Tile");
            tile->images = Array<Ref<MorvaEngine::UI::Image>>::New(2);
            for (int32_t i = 0; i < 2; ++i)
                tile->images->at(i) = AddScriptTo<MorvaEngine::UI::Image>(Engine().CreateGameObject("Image", tile->get_gameObject()));
            return tile;
        }
        // Four complete tiles, since a meld of four fills them all and a smaller one hides the
        // last.
        Ref<game::MeldTilesView> Meld()
        {
            Ref<game::MeldTilesView> meld = AddScript<game::MeldTilesView>("Meld");
            meld->tiles = Array<Ref<game::SpriteNumber>>::New(4);
            for (int32_t i = 0; i < 4; ++i)
                meld->tiles->at(i) = Tile();
            return meld;
        }
        // The clones the row will make, answered by the engine's clone in order.
        Ref<game::SpriteNumber> QueueTile()
        {
            Ref<game::SpriteNumber> tile = Tile();
            // Clones are answered in the order queued, so a test must queue in the order Show
            // creates: melds, then loose tiles, then the last tile.
            fake_engine::Recorder().QueueObjectResult(kRowViewsClone, tile.GetObject());
            return tile;
        }
        Ref<game::MeldTilesView> QueueMeld()
        {
            Ref<game::MeldTilesView> meld = Meld();
            fake_engine::Recorder().QueueObjectResult(kRowViewsClone, meld.GetObject());
            return meld;
        }
        // Gives the shown number as text, or "-" when the second image is disabled. The enabled
        // check comes first because a hidden tile need not have a sprite.
        static std::string ShownBy(const Ref<game::SpriteNumber>& tile)
        {
            if (!tile->images->at(1)->get_enabled())
                return "-";
            return Utf8(tile->images->at(1)->get_sprite()->get_name());
        }
        static float XOf(const Ref<MorvaEngine::Component>& c) { return c->get_transform()->get_localPosition().x; }
        // Builds a hand from plain lists. Each meld is a pair of kind and values, and the kind is
        // stored as given, not worked out from the number of values.
        static Ref<HandRowRecord> Hand(std::vector<int32_t> tiles, std::vector<std::pair<int32_t, std::vector<int32_t>>> melds)
        {
            Ref<HandRowRecord> hand = New<HandRowRecord>();
            hand->tiles = New<System::Collections::Generic::List<int32_t>>();
            for (int32_t t : tiles)
                hand->tiles->Add(t);
            hand->melds = New<System::Collections::Generic::List<Ref<game::HandMeld>>>();
            for (const auto& [kind, values] : melds)
            {
                Ref<game::HandMeld> meld = New<game::HandMeld>();
                meld->kind = kind;
                meld->tiles = Array<int32_t>::New((int32_t)values.size());
                for (size_t i = 0; i < values.size(); ++i)
                    meld->tiles->at((int32_t)i) = values[i];
                hand->melds->Add(meld);
            }
            return hand;
        }

        Ref<HandRowView> row;
        int32_t savedLoadMode = 0;
        bool savedUseLoader = true;
    };

    TEST_F(HandRowTest, ThreeTilesWithoutMeldsStartAt20WithTheFirstValueRightmostAndNoLastTile)
    {
        // Queued in value order, so made[i] is the tile for the i-th value even though the places
        // run from right to left.
        Ref<game::SpriteNumber> made[3] = { QueueTile(), QueueTile(), QueueTile() };
        // A last tile of 0 means there is none, which is why three children are expected and not
        // four.
        row->Show(Hand({ 11, 12, 13 }, {}), 0);
        EXPECT_EQ(row->get_transform()->get_childCount(), 3);
        // Tile width 30 - 5 = 25: slots at 20 + 12.5, 37.5, 62.5; tile i in slot 2 - i.
        const float expected[3] = { 82.5f, 57.5f, 32.5f };
        for (int32_t i = 0; i < 3; ++i)
        {
            EXPECT_EQ(ShownBy(made[i]), std::to_string(11 + i)) << i;
            EXPECT_EQ(XOf(made[i]), expected[i]) << i;
            EXPECT_EQ(made[i]->get_transform()->get_parent().Get(), row->get_transform().Get());
        }
    }

    // Covers the whole layout with two melds, one loose tile and a last tile, so an error in an
    // early width shifts everything after it.
    TEST_F(HandRowTest, MeldsComeFirstAndTheLastTileAfterTheLooseOnes)
    {
        Ref<game::MeldTilesView> quad = QueueMeld();
        Ref<game::MeldTilesView> triple = QueueMeld();
        Ref<game::SpriteNumber> loose = QueueTile();
        Ref<game::SpriteNumber> last = QueueTile();
        row->Show(Hand({ 21 }, { { 4, { 5, 5, 5, 5 } }, { 1, { 7, 8, 9 } } }), 33);
        // Melds are placed by their centres: the first covers 0 to 100 and sits at 50, the second
        // 100 to 200 and sits at 150.
        EXPECT_EQ(XOf(quad), 50.0f);
        EXPECT_EQ(XOf(triple), 150.0f);
        EXPECT_EQ((std::vector<std::string>{ ShownBy(quad->tiles->at(0)), ShownBy(quad->tiles->at(3)) }), (std::vector<std::string>{ "5", "5" }));
        // Kind 1 has three values, so its fourth tile is hidden, while the kind 4 meld above shows
        // its first value there again.
        EXPECT_EQ((std::vector<std::string>{ ShownBy(triple->tiles->at(2)), ShownBy(triple->tiles->at(3)) }), (std::vector<std::string>{ "9", "-" }));
        // pen 200 + 20; one tile of 25 at 220 + 12.5; then 245 + 20 + 15.
        EXPECT_EQ(XOf(loose), 232.5f);
        // The 15 is half the full tile width of 30; the overlap of 5 narrows only the loose tiles'
        // steps.
        EXPECT_EQ(XOf(last), 280.0f);
        EXPECT_EQ(ShownBy(last), "33");
    }

    TEST_F(HandRowTest, ShowingAgainDestroysTheRowsChildrenFirst)
    {
        QueueTile();
        row->Show(Hand({ 3 }, {}), 0);
        // Counted after the first Show, so the comparison below covers only what the second one
        // destroys.
        const size_t before = fake_engine::Recorder().Count("MorvaEngine.Object::Destroy(MorvaEngine.Object,System.Single)");
        // The first clone has been used up, so the second Show needs one of its own.
        QueueTile();
        row->Show(Hand({ 4 }, {}), 0);
        // Exactly one more, the single tile of the first hand; leftover children would otherwise
        // lie under the new ones.
        EXPECT_EQ(fake_engine::Recorder().Count("MorvaEngine.Object::Destroy(MorvaEngine.Object,System.Single)"), before + 1);
    }

    TEST_F(RowViewsTest, DeactivateTurnsOffAGameObjectWithALogLineAndIgnoresAnythingElse)
    {
        // The capture must exist before the call whose line it is to catch.
        GameLogCapture log;
        Ref<MorvaEngine::GameObject> go = Engine().CreateGameObject("Banner");
        game::ObjectUtil::Deactivate(go);
        EXPECT_FALSE(go->get_activeSelf());
        EXPECT_TRUE(log.Contains(std::string("Banner") + game::ObjectUtil::kDeactivatedLog));
        // Emptied so that the last check sees only what the two ignored calls might log.
        log.Clear();
        // A string is a valid object but not a game object, so this tests the type check, and the
        // null after it the missing object.
        game::ObjectUtil::Deactivate(Str("not an object"));
        game::ObjectUtil::Deactivate(nullptr);
        EXPECT_TRUE(log.Messages().empty());
    }
}
}
