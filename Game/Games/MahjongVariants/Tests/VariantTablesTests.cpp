// The six variant table controllers: their numbers and phrase tables, the tally tables' own
// kind tables, the cached view, what each Awake registers and sets, A's seat set and D's kind
// asset.
#include "Game/Tests/GameTestSupport.h"

#include <set>
#include <string>
#include <vector>

#include "Game/Common/AppMain.h"
#include "Game/Common/GameUtil.h"
#include "Game/Session/ResumeState.h"
#include "Game/Games/Common/Mahjong/TableController.h"
#include "Game/Common/Services/NoticeService.h"
#include "Game/Games/Common/Mahjong/TableHelpers.h"
#include "Game/Games/MahjongVariants/VariantTables.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Common/SeatUtil.h"
#include "Game/Games/Common/Mahjong/TileSeatBoard.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Room/RoomSession.h"
#include "Game/Session/Room/SessionController.h"
#include "Managed/Api/Tests/FakeEngine/ScriptRunner.h"
#include "Managed/Api/Tests/FakeEngine/SettingsFakes.h"

namespace variant_tables_tests
{
    using namespace game_test;
    using game::MahjongTable;

    // The result record's size and its first tally block: 20 values from 700, the tile code
    // at 14 (the table host's layout).
    constexpr int32_t kResultRecordBytes = 6440, kFirstBlock = 700, kBlockValues = 20, kBlockCodeAt = 14;

    // Gives the tables' Awake the shared state it works with: settings fakes, a session controller
    // and an AppMain with its action slots. These are statics, so TearDown takes them back before
    // the base fixture closes.
    class VariantTablesTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            fake_engine::SettingsFakes::Get().Install();  // Awake's data tables
            game::SessionController::Instance = New<game::SessionController>();
            app = AddScript<game::AppMain>("AppMain");
            game::AppMain::set_Instance(app);
            app->ActionsA = Array<Ref<game::LaunchHandler>>::New(MahjongTable::kAppSlot + 1);
            game::ResumeState::get_Instance()->isPlayback = false;
            game::GameBase::current = nullptr;
            // Counting from zero lets a test expect exactly one registration after one Awake.
            game::GameBase::registrationCount = 0;
        }
        void TearDown() override
        {
            game::GameBase::current = nullptr;
            game::GameBase::registrationCount = 0;
            // D's Awake fills this static list; left behind, it would hand its folder to the next
            // test.
            game::SeatUtil::set_variantTexts(nullptr);
            fake_engine::SettingsFakes::Get().Reset();
            game::SessionController::Instance = nullptr;
            app = nullptr;
            game::AppMain::ResetForTests();
            GameTest::TearDown();
        }

        Ref<game::AppMain> app;
    };

    // A typed test takes one type per case, so the table class, its game class and the three
    // expected numbers travel together in this one. For E that is kind 6, flag 1 and 16 phrases.
    template<class T, class G, int32_t Kind, int32_t Flag, int32_t Phrases>
    struct VariantTraits
    {
        using Table = T;
        using Game = G;
        static constexpr int32_t kKind = Kind;
        static constexpr int32_t kFlag = Flag;
        static constexpr int32_t kPhrases = Phrases;
    };

    template<class Traits>
    class VariantTableTypedTest : public VariantTablesTest
    {
    protected:
        Ref<typename Traits::Table> Make() { return AddScript<typename Traits::Table>("Variant"); }
    };

    using Variants = ::testing::Types<VariantTraits<game::VariantTableA, game::VariantGameA, 1, 0, 13>,
                                      VariantTraits<game::VariantTableB, game::VariantGameB, 2, 1, 13>,
                                      VariantTraits<game::VariantTableC, game::VariantGameC, 5, 1, 14>,
                                      VariantTraits<game::VariantTableD, game::VariantGameD, 3, 1, 13>,
                                      VariantTraits<game::VariantTableE, game::VariantGameE, 6, 1, 16>,
                                      VariantTraits<game::VariantTableF, game::VariantGameF, 4, 1, 14>>;
    // Every typed test below runs once for each of the six entries, so a further variant is
    // covered by adding an entry to Variants.
    TYPED_TEST_SUITE(VariantTableTypedTest, Variants);

    TYPED_TEST(VariantTableTypedTest, TheNumbersAreTheVariantsAndThePhraseCountIsItsTableLength)
    {
        Ref<typename TypeParam::Table> table = this->Make();
        EXPECT_EQ(table->GetGameKind(), TypeParam::kKind);
        EXPECT_EQ(table->VariantFlag(), TypeParam::kFlag);
        // Compiled in just for the tables that have an InitPhrases. It runs before the reads, as
        // the later phrase tests also do for C, E and F.
        if constexpr (requires { table->InitPhrases(); })
            table->InitPhrases();
        EXPECT_EQ(table->PhraseCount(), TypeParam::kPhrases);
        // Texts and values are parallel arrays, so both must be as long as the phrase count: 16
        // for E, with 15 as the last index.
        EXPECT_EQ(table->variantTexts->get_Length(), table->PhraseCount());
        EXPECT_EQ(table->variantValues->get_Length(), table->PhraseCount());
        for (int32_t i = 0; i < table->PhraseCount(); ++i)
            EXPECT_FALSE(Utf8(table->variantTexts->at(i)).empty()) << i;
    }

    TYPED_TEST(VariantTableTypedTest, AwakeRegistersTheVariantsGameObjectAfterTheBasesSteps)
    {
        Ref<typename TypeParam::Table> table = this->Make();
        // Shows that making the table registers nothing, so the object found later comes from
        // Awake.
        EXPECT_EQ(MahjongTable::get_Current().Get(), nullptr);
        table->Awake();
        Ref<game::MahjongGame> current = MahjongTable::get_Current();
        // The cast gives null for an unrelated game class, so this checks the type and not just
        // that something is registered.
        EXPECT_NE(As<typename TypeParam::Game>(current).Get(), nullptr);
        EXPECT_NE(game::SessionController::Instance->ExitCallback.Get(), nullptr);  // the base's wiring ran
        // One, not two: the base's steps in Awake must not register a game object of their own
        // next to the variant's.
        EXPECT_EQ(game::GameBase::registrationCount, 1);
        table->OnDestroy();
    }

    TYPED_TEST(VariantTableTypedTest, TheViewIsLookedUpUntilFoundAndAgainOnceDestroyed)
    {
        Ref<typename TypeParam::Table> table = this->Make();
        EXPECT_EQ(table->get_View().Get(), nullptr);  // not attached yet
        // The base class depends on the type parameter here, so this-> and the template keyword
        // are needed for AddScript<...> to be read as a template call.
        table->view = this->template AddScript<game::TableController>("PlainView");
        EXPECT_EQ(table->get_View().Get(), nullptr);  // not the variants' view class
        // The two failed lookups were not kept, so a view of the right class assigned now is still
        // found.
        Ref<game::VariantViewController> first = this->template AddScript<game::VariantViewController>("View");
        table->view = first;
        EXPECT_EQ(table->get_View().Get(), first.Get());
        // Replacing the field does not reach the cached view. Once the cached one is destroyed,
        // get_View reads the field again and gives this second view.
        table->view = this->template AddScript<game::VariantViewController>("Other");
        EXPECT_EQ(table->get_View().Get(), first.Get());  // cached
        this->Engine().Destroy(first);
        EXPECT_EQ(table->get_View().Get(), table->view.Get());
    }

    // [SECTION] Phrase tables
    std::vector<std::string> PhraseTexts(Ref<MahjongTable> table)
    {
        std::vector<std::string> texts;
        for (int32_t i = 0; i < table->variantTexts->get_Length(); ++i)
            texts.push_back(Utf8(table->variantTexts->at(i)));
        return texts;
    }

    TEST_F(VariantTablesTest, ThePhraseTablesTakeTheBasesTextsAtTheirPositionsAndShareTheirOwn)
    {
        // A's texts serve as the base list without an InitPhrases call, while C, E and F run
        // theirs before their texts are copied out.
        const std::vector<std::string> base = PhraseTexts(AddScript<game::VariantTableA>("A"));
        Ref<game::VariantTableC> c = AddScript<game::VariantTableC>("C");
        Ref<game::VariantTableE> e = AddScript<game::VariantTableE>("E");
        Ref<game::VariantTableF> f = AddScript<game::VariantTableF>("F");
        c->InitPhrases();
        e->InitPhrases();
        f->InitPhrases();
        const std::vector<std::string> C = PhraseTexts(c), E = PhraseTexts(e), F = PhraseTexts(f);
        const std::set<std::string> baseSet(base.begin(), base.end());
        // Own means found nowhere in A's list, not just different at the same position, so a base
        // text put in the wrong place fails as well.
        auto own = [&](const std::string& text) { return baseSet.count(text) == 0; };
        // Positions taken from the base: C 0-4 and 6, E 0-2 and 8, F 0, 2 and 3.
        EXPECT_EQ((std::vector<std::string>{ C[0], C[1], C[2], C[3], C[4], C[6] }),
                  (std::vector<std::string>{ base[10], base[1], base[2], base[9], base[8], base[6] }));
        EXPECT_EQ((std::vector<std::string>{ E[0], E[1], E[2], E[8] }), (std::vector<std::string>{ base[10], base[1], base[2], base[9] }));
        EXPECT_EQ((std::vector<std::string>{ F[0], F[2], F[3] }), (std::vector<std::string>{ base[10], base[1], base[12] }));
        // These indices and the ones taken from the base cover each table without a gap: 8 + 6 =
        // 14 for C, 12 + 4 = 16 for E and 11 + 3 = 14 for F.
        for (int32_t i : { 5, 7, 8, 9, 10, 11, 12, 13 })
            EXPECT_TRUE(own(C[i])) << "C " << i;
        for (int32_t i : { 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14, 15 })
            EXPECT_TRUE(own(E[i])) << "E " << i;
        for (int32_t i : { 1, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13 })
            EXPECT_TRUE(own(F[i])) << "F " << i;
        // Own texts two variants share.
        EXPECT_EQ(C[5], F[5]);
        EXPECT_EQ(E[10], F[6]);
        EXPECT_EQ(E[4], F[11]);
    }

    TEST_F(VariantTablesTest, APhraseIndexAtThePhraseCountSelectsNothing)
    {
        Ref<game::VariantTableE> e = AddScript<game::VariantTableE>("E");
        e->InitPhrases();
        game::NoticeService::get_ShownTexts()->Clear();
        // The index arrives as text. 16 equals E's phrase count and is one past the last entry, so
        // it must be dropped without a notice.
        e->ShowTextByIndex(Ref<System::String>(QuoraxStringNew("16")));
        EXPECT_EQ(game::NoticeService::get_ShownTexts()->get_Count(), 0);
        e->ShowTextByIndex(Ref<System::String>(QuoraxStringNew("15")));  // past the base's 13
        ASSERT_EQ(game::NoticeService::get_ShownTexts()->get_Count(), 1);
        EXPECT_EQ(Utf8(game::NoticeService::get_ShownTexts()->get_Item(0)), Utf8(e->variantTexts->at(15)));
    }

    // [SECTION] Tally tables and the shared settings
    TEST_F(VariantTablesTest, EveryTallyTableHasItsOwnKindTableOfThe34Kinds)
    {
        Ref<game::VariantTableB> b = AddScript<game::VariantTableB>("B");
        Ref<game::VariantTableD> d = AddScript<game::VariantTableD>("D");
        ASSERT_NE(b->kindTable.Get(), d->kindTable.Get());
        ASSERT_EQ(b->kindTable->get_Length(), game::TallyTable::kTileKinds);
        std::set<int32_t> codes;
        for (int32_t i = 0; i < b->kindTable->get_Length(); ++i)
        {
            const int32_t code = b->kindTable->at(i);
            codes.insert(code);
            EXPECT_EQ(game::SeatUtil::PrevTileCode(game::SeatUtil::NextTileCode(code)), code) << code;  // a tile code in use
        }
        // The set drops duplicates, so a size of 34 means that all the codes differ.
        EXPECT_EQ(codes.size(), 34u);
        // Writing through B's table must leave D's first kind at 11; a shared array would show 0
        // there.
        b->kindTable->at(0) = 0;
        EXPECT_EQ(d->kindTable->at(0), 11);
    }

    TEST_F(VariantTablesTest, BLooksUpNameListOneAndDsAwakeSetsTheOneFolder)
    {
        AddScript<game::VariantTableB>("B");
        EXPECT_EQ(game::SeatUtil::get_nameListIndex(), game::VariantTableB::kNameListIndex);
        Ref<game::VariantTableD> d = AddScript<game::VariantTableD>("D");
        d->Awake();
        ASSERT_NE(game::SeatUtil::get_variantTexts().Get(), nullptr);
        EXPECT_EQ(game::SeatUtil::get_variantTexts()->get_Length(), 1);
        EXPECT_FALSE(Utf8(game::SeatUtil::get_variantTexts()->at(0)).empty());
        d->OnDestroy();
        // The x goes in front of the sign, so a negative number keeps its minus.
        EXPECT_EQ(Utf8(game::VariantTableD::FormatNumberText(-12)), "x-12");
    }

    TEST_F(VariantTablesTest, ANewSeatSetOfAStartsWithItsWallFlagClear)
    {
        game::RequestApi::get_Instance()->myPlayer = New<game::PlayerInfo>();
        Ref<game::RoomInfo> room = New<game::RoomInfo>();
        room->Members = Array<Ref<game::RoomMember>>::New(4);
        game::RoomSession::get_Instance()->CurrentRoom = room;
        Ref<game::VariantTableA> a = AddScript<game::VariantTableA>("A");
        a->Awake();
        a->replayMode = 1;  // the player count from the configuration
        a->config.playerCount = 4;
        a->InitSeatPanels(false);
        ASSERT_NE(nullptr, a->seatPanels.Get());
        EXPECT_FALSE(a->seatPanels->wallFlag);
        EXPECT_EQ(4, game::SeatUtil::get_playerCount());
        // The base table keeps the flag set.
        Ref<game::VariantTableC> c = AddScript<game::VariantTableC>("C");
        c->Awake();
        c->replayMode = 1;
        c->config.playerCount = 4;
        // C goes through the same steps as A, so the different flag comes from the table class and
        // not from the setup.
        c->InitSeatPanels(false);
        EXPECT_TRUE(c->seatPanels->wallFlag);
        c->OnDestroy();
        a->OnDestroy();
        // VariantTablesTest::TearDown does not touch the room, the player or the static wall
        // cells, so the test clears them itself.
        game::RoomSession::get_Instance()->CurrentRoom = nullptr;
        game::RequestApi::get_Instance()->myPlayer = nullptr;
        game::MahjongTable::s_WallCells = nullptr;
    }

    TEST_F(VariantTablesTest, EveryVariantHoldsTheResultPanel)
    {
        // The hand's end waits for the opening's done flag before it closes the panel.
        fake_engine::ScriptRunner::Install();
        const float step = 0.1f;
        // Runs the opening on a flag of its own for about the given time, in frames of 0.1
        // seconds, and returns whether the flag was set by then. The loop stops early once it is.
        auto doneAfter = [&](Ref<MahjongTable> table, float seconds) {
            Ref<game::DoneFlag> done = New<game::DoneFlag>();
            table->StartCoroutine(table->RunOpeningReveal(done));
            for (float t = 0.0f; t < seconds && !done->done; t += step)
                fake_engine::ScriptRunner::Frame(step);
            return done->done;
        };
        // The tally tables B and D without a block to show hold it too, after their opening (D's
        // walk of no blocks ends after its pause); they closed it at once.
        const std::pair<Ref<MahjongTable>, float> tables[] = {
            { AddScript<game::VariantTableA>("A"), 0.0f }, { AddScript<game::VariantTableC>("C"), 0.0f },
            { AddScript<game::VariantTableE>("E"), 0.0f }, { AddScript<game::VariantTableF>("F"), 0.0f },
            { AddScript<game::VariantTableB>("B"), 0.0f }, { AddScript<game::VariantTableD>("D"), game::VariantTableD::kBlockEndSeconds } };
        for (const auto& [table, opening] : tables)
        {
            // Two steps, 0.2 seconds, on either side of the hold leave room for frame length and
            // float rounding. The first run stops before its coroutine is done, so that one can
            // still be pending during the second; the fresh flag of each run keeps the two answers
            // apart.
            EXPECT_FALSE(doneAfter(table, opening + MahjongTable::kResultHoldSeconds - 2 * step)) << table->GetGameKind();
            EXPECT_TRUE(doneAfter(table, opening + MahjongTable::kResultHoldSeconds + 2 * step)) << table->GetGameKind();
        }
    }

    // A tally table keeps the result's first tally block as the block its opening shows; a
    // result without one (its code 0) leaves none, and a later result replaces an earlier one.
    TEST_F(VariantTablesTest, ATallyTableStoresTheResultsTallyBlock)
    {
        Ref<game::VariantTableB> b = AddScript<game::VariantTableB>("B");
        auto read = [&](int32_t code) {
            // Zero bytes of the record's full size give a blank result whose detail values can
            // then be written in place.
            MahjongTable::TableResult r = game::GameUtil::BytesToStruct<MahjongTable::TableResult>(Array<uint8_t>::New(kResultRecordBytes));
            for (int32_t i = 0; i < kBlockValues; ++i)
                r.detail.values->at(kFirstBlock + i) = 100 + i;
            // Comes after the fill, which put 114 in this place; the other entries keep 100 plus
            // their index.
            r.detail.values->at(kFirstBlock + kBlockCodeAt) = code;
            Ref<Array<uint8_t>> record = game::GameUtil::StructToBytes(r);
            // Four bytes of kind come before the record. Only the first is set, so they read 1, 0,
            // 0, 0, and the record starts at byte 4.
            Ref<Array<uint8_t>> data = Array<uint8_t>::New(4 + record->get_Length());
            data->at(0) = 1;  // the result record's kind, little-endian
            for (int32_t i = 0; i < record->get_Length(); ++i)
                data->at(4 + i) = record->at(i);
            b->ReceiveTableData(data, 0);
        };
        read(23);
        ASSERT_NE(nullptr, b->storedBlock.Get());
        ASSERT_EQ(kBlockValues, b->storedBlock->get_Length());
        // The stored block has to start exactly at value 700: shifted by one, its first entry
        // would not be 100 and the code would not sit at 14.
        for (int32_t i = 0; i < kBlockValues; ++i)
            EXPECT_EQ(i == kBlockCodeAt ? 23 : 100 + i, b->storedBlock->at(i)) << i;
        // The other 19 values are filled again this time, so the zero code alone marks the block
        // as absent, and the block stored by the first read must go.
        read(0);
        EXPECT_EQ(nullptr, b->storedBlock.Get());
    }

    TEST_F(VariantTablesTest, DsKindAssetNeedsItsFolderListAndASprite)
    {
        Ref<game::VariantTableD> d = AddScript<game::VariantTableD>("D");
        game::SeatUtil::set_variantTexts(nullptr);
        // A null list and an empty one both count as having no folder and give null instead of
        // failing on the first entry.
        EXPECT_EQ(nullptr, d->LoadKindAsset(2).Get());
        game::SeatUtil::set_variantTexts(game::SeatUtil::Texts::New(0));
        EXPECT_EQ(nullptr, d->LoadKindAsset(2).Get());
        // From here there is a folder, so the null that follows comes from the missing sprite and
        // not from the list.
        d->Awake();
        EXPECT_EQ(nullptr, d->LoadKindAsset(2).Get());  // nothing served under the folder
        d->OnDestroy();
    }
}
