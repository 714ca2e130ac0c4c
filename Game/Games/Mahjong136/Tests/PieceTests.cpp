// Pieces: values (the low byte, the callback once per change), rest poses, the
// faces and tints through the card mesh, the group's operations, the tip-over's pivot and its steps in real time, and the sprite number.
#include "Game/Tests/GameTestSupport.h"
#include "Game/Common/Tests/Support/CardRig.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "Game/Common/baseFun/BundleManager.h"
#include "Game/Common/PieceGroup.h"
#include "Game/Common/SpriteNumber.h"
#include "Managed/Api/Rendering/Renderer.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/FakeForwarders.h"
#include "Managed/UI/Widgets/Image.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace piece_tests
{

using namespace game_test;
using fake_engine::Recorder;
using MorvaEngine::Vector3;

namespace
{
    // Turns() looks up recorded calls by this exact text, so it has to match the signature under
    // which the fake engine records the rotation. With any other spelling the list of turns would
    // come back empty.
    constexpr const char* kRotateAround = "MorvaEngine.Transform::INTERNAL_CALL_RotateAroundInternal(MorvaEngine.Transform,MorvaEngine.Vector3&,System.Single)";
    // Radians in one degree. The recorded angles are in radians, so Turns() divides by this:
    // 1.5707963 / 0.017453292 is 90.
    constexpr float kRadians = 0.017453292f;

    // Pieces here have renderers but no card mesh, which is enough for values, poses and turning.
    // Faces and tints need the card rig of PieceFaceTest.
    class PieceTest : public GameTest
    {
    protected:
        Ref<game::PieceView> Piece(int32_t renderers)
        {
            Ref<game::PieceView> piece = AddScript<game::PieceView>("Piece");
            // The starting value matters to the callback test, whose first expected entry,
            // "-1>25", reports it as the old value.
            piece->value = -1;
            piece->renderers = Array<Ref<MorvaEngine::Renderer>>::New(renderers);
            for (int32_t i = 0; i < renderers; ++i)
            {
                piece->renderers->at(i) = Cast<MorvaEngine::Renderer>(Engine().AddComponent(piece->get_gameObject(), ClassOf<MorvaEngine::Renderer>()));
                piece->renderers->at(i)->set_enabled(false);
            }
            return piece;
        }
        // Builds one piece and one mover per value on the same game object and adds both in the
        // same pass. Index i in pieces and index i in movers therefore belong together, which the
        // tip-over tests rely on when they pick a mover.
        Ref<game::PieceGroup> Group(const std::vector<int32_t>& values)
        {
            Ref<game::PieceGroup> group = AddScript<game::PieceGroup>("Group");
            for (int32_t v : values)
            {
                Ref<game::PieceView> piece = Piece(1);
                // The value given here lasts only until Init, which sets the piece back to -1.
                piece->SetValue(v);
                group->pieces->Add(piece);
                group->movers->Add(AddScriptTo<game::PieceMover>(piece->get_gameObject()));
            }
            return group;
        }
        // The angles the transforms were turned by, in degrees.
        static std::vector<float> Turns()
        {
            // The list holds the turns of all pieces recorded so far, not just those since the
            // last call, so the sizes the tests check are running totals.
            std::vector<float> turns;
            // The angle is the last argument. The vector before it may hold commas of its own, so
            // the search runs from the end, and the 2 skips the comma and the space.
            for (const fake_engine::RecordedCall& call : Recorder().Of(kRotateAround))
                turns.push_back(std::stof(call.args.substr(call.args.rfind(", ") + 2)) / kRadians);
            return turns;
        }
        static float Sum(const std::vector<float>& values)
        {
            float sum = 0.0f;
            for (float v : values)
                sum += v;
            return sum;
        }
    };

    TEST_F(PieceTest, TheSameValueTwiceCallsTheCallbackOnceWithTheOldValueSignExtended)
    {
        Ref<game::PieceView> piece = Piece(2);
        std::vector<std::string> calls;
        piece->onValueChanged = game::PieceView::ValueChanged::Create(
            [&calls](int32_t from, int32_t to) { calls.push_back(std::to_string(from) + ">" + std::to_string(to)); });
        piece->SetValue(25);
        piece->SetValue(25);
        // 25 + 256 is 281, or 0x119, whose low byte is 0x19, again 25. The comparison is made on
        // the byte, so this call must not reach the callback.
        piece->SetValue(25 + 256);  // the same low byte
        piece->SetValue(200);       // stored as -56
        // The callback receives the new value as it was passed, 200, while GetValue returns the
        // stored signed byte, 200 - 256 = -56.
        EXPECT_EQ(calls, (std::vector<std::string>{ "-1>25", "25>200" }));
        EXPECT_EQ(piece->GetValue(), -56);
    }

    TEST_F(PieceTest, InitSavesTheRestPoseAndResetAllRestoresItAndHidesThePieces)
    {
        Ref<game::PieceGroup> group = Group({ 5, 6 });
        // The second piece is checked, not the first, so an operation that stopped after one piece
        // would fail.
        Ref<game::PieceView> piece = group->pieces->get_Item(1);
        // The pose has to be set before Init, because Init records whatever pose the piece has at
        // that moment as its rest pose.
        piece->get_transform()->set_localPosition(Vector3(1.0f, 2.0f, 3.0f));
        piece->get_transform()->set_localScale(Vector3(2.0f, 2.0f, 2.0f));
        group->Init(4);
        EXPECT_EQ(group->state, 4);
        // Init clears the value as well as saving the pose: the 6 from Group() is gone.
        EXPECT_EQ(piece->GetValue(), -1);
        // Value, position and scale are all changed after Init, so that ResetAll has something to
        // undo in each of them.
        piece->SetValue(9);
        piece->get_transform()->set_localPosition(Vector3(7.0f, 7.0f, 7.0f));
        piece->get_transform()->set_localScale(Vector3(1.0f, 1.0f, 1.0f));
        // The group's own transform is disturbed too, since ResetAll has to bring back the group
        // and not only its pieces: x goes from 4 to 0 and the z scale from 1.2 to 1.
        group->get_transform()->set_localPosition(Vector3(4.0f, 0.0f, 0.0f));
        group->get_transform()->set_localScale(Vector3(1.0f, 1.0f, 1.2f));
        group->ResetAll();
        EXPECT_EQ(piece->get_transform()->get_localPosition().x, 1.0f);
        EXPECT_EQ(piece->get_transform()->get_localPosition().z, 3.0f);
        EXPECT_EQ(piece->get_transform()->get_localScale().y, 2.0f);
        EXPECT_EQ(piece->GetValue(), -1);
        EXPECT_EQ(group->get_transform()->get_localPosition().x, 0.0f);
        EXPECT_EQ(group->get_transform()->get_localScale().z, 1.0f);
    }

    // Pieces whose faces and tints a card mesh shows, over a 10 x 5 atlas (visibility is the
    // renderers', whose enabled state the fake does not keep).
    class PieceFaceTest : public CardRigTest
    {
    protected:
        void SetUp() override
        {
            // The base set-up comes first so that the rig is ready when the atlas is made. Each
            // test gets an atlas of its own.
            CardRigTest::SetUp();
            atlas = MakeAtlas(game::CardMesh::kThirteenColumns, 10, 5);
        }
        // Makes a piece that draws through a card mesh. Mesh filter, card mesh and view share one
        // game object, and the card uses the fixture's atlas, the same one CellOf is given when a
        // test works out which cell is showing.
        Ref<game::PieceView> CardPiece()
        {
            Ref<game::PieceView> piece = AddScript<game::PieceView>("Piece");
            Ref<MorvaEngine::MeshFilter> filter = Cast<MorvaEngine::MeshFilter>(Engine().AddComponent(piece->get_gameObject(), ClassOf<MorvaEngine::MeshFilter>()));
            filter->set_mesh(MakeMesh(4));
            Ref<game::CardMesh> card = AddScriptTo<game::CardMesh>(piece->get_gameObject());
            card->atlas = atlas;
            piece->value = game::PieceView::kNone;
            // An empty array, not a null one: code that walks the renderers finds none to switch.
            piece->renderers = Array<Ref<MorvaEngine::Renderer>>::New(0);
            piece->cardMesh = card;
            return piece;
        }
        // Reads only the first colour of the mesh and takes it for the tint of the whole piece.
        static MorvaEngine::Color Tint(Ref<game::PieceView> piece) { return ColoursOf(MeshOf(piece->cardMesh))[0]; }

        Ref<game::MeshUVGrid> atlas;
        const MorvaEngine::Color red { 1.0f, 0.0f, 0.0f, 1.0f };
        const MorvaEngine::Color white { 1.0f, 1.0f, 1.0f, 1.0f };
    };

    TEST_F(PieceFaceTest, ACodeShowsItsCellAndBlankOrNoneKeepsTheFace)
    {
        Ref<game::PieceView> piece = CardPiece();
        struct Step
        {
            int32_t value;
            std::pair<int32_t, int32_t> cell;  // column units - 1, row tens - 1
        };
        // One piece goes through all the steps, so their order counts. 0 and -1 follow 25 to show
        // that the cell { 4, 1 } stays, and 11 then shows that the face can still change. For 47
        // the column is 7 - 1 = 6 and the row 4 - 1 = 3.
        const Step steps[] = { { 25, { 4, 1 } }, { 0, { 4, 1 } }, { -1, { 4, 1 } }, { 11, { 0, 0 } }, { 47, { 6, 3 } }, { 35, { 4, 2 } } };
        for (const Step& step : steps)
        {
            piece->SetValue(step.value);
            // The streamed value tells which step failed, as all steps share this check.
            EXPECT_EQ(CellOf(piece->cardMesh, atlas), step.cell) << step.value;
        }
    }

    TEST_F(PieceFaceTest, HighlightingTintsThePiecesOfOneValueAndAnAbsentValueLeavesAllWhite)
    {
        Ref<game::PieceGroup> group = AddScript<game::PieceGroup>("Group");
        // 12 appears twice, with another value between, to show that every match is tinted and not
        // just the first.
        for (int32_t v : { 12, 25, 12 })
        {
            Ref<game::PieceView> piece = CardPiece();
            piece->SetValue(v);
            group->pieces->Add(piece);
        }
        group->HighlightValue(12, red);
        EXPECT_TRUE(Tint(group->pieces->get_Item(0)) == red);
        EXPECT_TRUE(Tint(group->pieces->get_Item(1)) == white);
        EXPECT_TRUE(Tint(group->pieces->get_Item(2)) == red);
        // No piece holds 99, yet the two red pieces turn white: a highlight replaces the one
        // before it instead of adding to it.
        group->HighlightValue(99, red);
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_TRUE(Tint(group->pieces->get_Item(i)) == white) << i;
        // A value above 127 is stored as a negative byte and still matches its byte.
        group->pieces->get_Item(1)->SetValue(200);
        // The piece stores 200 as -56, so comparing that with 200 as plain integers would miss it.
        // The match has to be made on the byte, 0xC8 on both sides.
        group->HighlightValue(200, red);
        EXPECT_TRUE(Tint(group->pieces->get_Item(1)) == red);
        group->ClearTints();
        EXPECT_TRUE(Tint(group->pieces->get_Item(1)) == white);
    }

    TEST_F(PieceFaceTest, ResettingAGroupHidesItsPiecesAndTintsThemWhite)
    {
        Ref<game::PieceGroup> group = AddScript<game::PieceGroup>("Group");
        Ref<game::PieceView> piece = CardPiece();
        group->pieces->Add(piece);
        // Init goes before SetValue because it clears the value. It also saves the rest pose that
        // ResetAll puts back.
        group->Init(0);
        piece->SetValue(25);
        piece->SetTint(red);
        // Confirms that the red arrived, so that the white seen later can only come from ResetAll.
        EXPECT_TRUE(Tint(piece) == red);
        group->ResetAll();
        EXPECT_TRUE(Tint(piece) == white);
        EXPECT_EQ(piece->GetValue(), game::PieceView::kNone);
        // A piece without a card mesh keeps only its value and visibility.
        piece->cardMesh = nullptr;
        // Both calls have to get through with a null card mesh, so reaching the last check is part
        // of the test.
        piece->SetValue(25);
        piece->SetTint(red);
        EXPECT_EQ(piece->GetValue(), 25);
    }

    // A group that counts the records it was given.
    class CountingGroup final : public game::PieceGroup
    {
        // Goes with the QUORAX_REGISTER block at the end of the file, which lists the class's
        // field and constructor.
        QUORAX_CLASS(CountingGroup, "", "PieceTestCountingGroup", game::PieceGroup)

    public:
        CountingGroup() {}
        void SetPieces(Ref<System::Object> record) override
        {
            // The base version still runs, and runs first, so the count is of calls that completed
            // and the group otherwise behaves as usual.
            PieceGroup::SetPieces(record);
            ++records;
        }
        int32_t records;
    };

    TEST_F(PieceTest, SetPiecesIfOwnerPassesTheRecordOnlyToItsOwnersGroup)
    {
        Ref<CountingGroup> group = AddScript<CountingGroup>("Counting");
        group->owner = 2;
        // Owner 1 does not match the group's 2, so the override must not be reached. The second
        // call, with 2, shows that the count does move when the owner matches.
        group->SetPiecesIfOwner(New<game::PieceRecord>(), 1);
        EXPECT_EQ(group->records, 0);
        group->SetPiecesIfOwner(New<game::PieceRecord>(), 2);
        EXPECT_EQ(group->records, 1);
    }

    TEST_F(PieceTest, TheTipPivotIsTheBottomEdgeOnTheChosenSide)
    {
        Ref<game::PieceMover> mover = AddScript<game::PieceMover>("Mover");
        // A position away from the origin shows that the pivot is worked out in relation to the
        // mover: y is 1 - 0.2 = 0.8 and z is 1 + 0.1 = 1.1.
        mover->get_transform()->set_position(Vector3(1.0f, 1.0f, 1.0f));
        mover->AimPivot(true);
        EXPECT_FLOAT_EQ(mover->pivot.y, 0.8f);  // half of the 0.4 piece height down
        EXPECT_FLOAT_EQ(mover->pivot.z, 1.1f);  // half of the 0.2 depth forward
        // The second call starts from the position again and not from the earlier pivot: 1 - 0.1
        // gives 0.9, where 1.1 - 0.1 would give 1.0.
        mover->AimPivot(false);
        EXPECT_FLOAT_EQ(mover->pivot.z, 0.9f);
    }

    TEST_F(PieceTest, ATipOverEndsAtExactlyItsAngleWhenOneFrameOutlastsIt)
    {
        Ref<game::PieceGroup> group = Group({ 1 });
        // The clock is set before TipAll so that the tip-over starts at 2.0. The later 2.5 then
        // means 0.5 seconds have passed, more than the 0.3 the tip-over lasts.
        Engine().realtimeSinceStartup = 2.0f;
        group->TipAll(true);
        Ref<game::PieceMover> mover = group->movers->get_Item(0);
        EXPECT_TRUE(mover->active);
        Engine().realtimeSinceStartup = 2.5f;
        mover->Update();
        EXPECT_FALSE(mover->active);
        // An ASSERT, because the next check reads element 0, which an empty list does not have.
        ASSERT_EQ(Turns().size(), 1u);
        EXPECT_FLOAT_EQ(Turns()[0], 90.0f);  // the whole angle in one step, not 0.5 / 0.3 of it
        mover->Update();  // idle: nothing more
        EXPECT_EQ(Turns().size(), 1u);
    }

    TEST_F(PieceTest, TheStepsOfATipOverAddUpToItsAngleInRealTime)
    {
        Ref<game::PieceGroup> group = Group({ 1 });
        Engine().timeScale = 0.0f;  // real time: the game's pause does not hold it
        Engine().realtimeSinceStartup = 0.0f;
        group->TipAllWith(-90, false, 1.0f);
        Ref<game::PieceMover> mover = group->movers->get_Item(0);
        // Three frames of 0.25 seconds turn -22.5 degrees each, -67.5 together. The last frame is
        // 0.5 seconds long but passes the end at 1.0, so it may add only the remaining -22.5 and
        // not -45.
        for (float now : { 0.25f, 0.5f, 0.75f, 1.25f })
        {
            Engine().realtimeSinceStartup = now;
            mover->Update();
        }
        EXPECT_FALSE(mover->active);
        EXPECT_EQ(Turns().size(), 4u);
        // The tolerance allows for rounding: each angle has been turned into radians, written as
        // text, read back and divided again.
        EXPECT_NEAR(Sum(Turns()), -90.0f, 1e-4f);
        EXPECT_NEAR(Turns().back(), -22.5f, 1e-4f);  // only what remained up to the end
    }

    TEST_F(PieceTest, TipAllOrSetTurnsAtOnceOrAnimates)
    {
        Ref<game::PieceGroup> group = Group({ 1, 2 });
        // The meaning of the last argument depends on the first. With false it is the angle in
        // degrees, applied at once to each piece; with true it is the duration in seconds, and the
        // angle is then 90 for this side.
        group->TipAllOrSet(false, true, -90.0f);
        ASSERT_EQ(Turns().size(), 2u);
        EXPECT_FLOAT_EQ(Turns()[0], -90.0f);
        EXPECT_FLOAT_EQ(Turns()[1], -90.0f);
        // Turning at once leaves the movers idle, so a later Update has nothing to add.
        EXPECT_FALSE(group->movers->get_Item(0)->active);
        group->TipAllOrSet(true, true, 0.5f);
        EXPECT_TRUE(group->movers->get_Item(1)->active);
        EXPECT_EQ(group->movers->get_Item(1)->angle, 90);
        EXPECT_EQ(group->movers->get_Item(1)->duration, 0.5f);
        group->StopAll();
        EXPECT_FALSE(group->movers->get_Item(1)->active);
    }

    class SpriteNumberTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            // These settings are static and outlive the test, so they are kept here and put back
            // in TearDown.
            savedLoadMode = game::BundleManager::loadMode;
            savedUseLoader = game::BundleManager::useResourceLoader;
            game::BundleManager::loadMode = 0;
            game::BundleManager::useResourceLoader = true;
            // The callback captures this fixture, so TearDown has to clear it before the fixture
            // is destroyed. It notes each requested name and has a sprite only for "7", so any
            // other number acts as one without a picture.
            game::BundleManager::resourceLoader =
                game::ResourceLoader::Create([this](int32_t, Ref<System::String>, Ref<System::String>, Ref<System::String> sub) -> Ref<MorvaEngine::Object> {
                    loads.push_back(Utf8(sub));
                    return Utf8(sub) == "7" ? sprite : nullptr;
                });
            // Made after the callback, which is fine because the callback reads the member when it
            // is called and not when it is created.
            sprite = Ref<MorvaEngine::Sprite>::FromObject(fake_engine::NewEngineObject(ClassOf<MorvaEngine::Sprite>(), "7"));
            number = AddScript<game::SpriteNumber>("Number");
            number->images = Array<Ref<MorvaEngine::UI::Image>>::New(3);
            for (int32_t i = 0; i < 3; ++i)
                number->images->at(i) = AddScript<MorvaEngine::UI::Image>("Image");
        }
        void TearDown() override
        {
            // Set to null and not to an earlier value: unlike the two settings below, the previous
            // loader is not kept.
            game::BundleManager::resourceLoader = nullptr;
            game::BundleManager::useResourceLoader = savedUseLoader;
            game::BundleManager::loadMode = savedLoadMode;
            sprite = nullptr;
            GameTest::TearDown();
        }
        std::string Enabled()
        {
            // One character per image in index order, so "000" means all hidden and a failure
            // shows which image differs.
            std::string out;
            for (int32_t i = 0; i < 3; ++i)
                out += number->images->at(i)->get_enabled() ? '1' : '0';
            return out;
        }

        Ref<game::SpriteNumber> number;
        Ref<MorvaEngine::Sprite> sprite;
        std::vector<std::string> loads;
        int32_t savedLoadMode = 0;
        bool savedUseLoader = true;
    };

    TEST_F(SpriteNumberTest, MinusOneHidesEveryImageAndLoadsNothing)
    {
        number->Show(-1);
        EXPECT_EQ(Enabled(), "000");
        EXPECT_TRUE(loads.empty());
    }

    TEST_F(SpriteNumberTest, ANumberShowsItsSpriteInImageOneAndEveryImage)
    {
        number->Show(7);
        EXPECT_EQ(Enabled(), "111");
        // Stops the test here if nothing was loaded, since the next line reads the first entry.
        ASSERT_FALSE(loads.empty());
        EXPECT_EQ(loads[0], "7");
        // Compares the pointers, so it has to be the very sprite the loader returned.
        EXPECT_EQ(number->images->at(1)->get_sprite().Get(), sprite.Get());
        // Without a sprite for the number the frames show with an empty number image.
        number->Show(12);
        EXPECT_EQ(Enabled(), "111");
        // Image 1 showed the sprite for 7 just before, so null proves that the old picture was
        // removed and not left standing.
        EXPECT_EQ(number->images->at(1)->get_sprite().Get(), nullptr);
    }
}

}  // namespace piece_tests

// Stands outside the namespaces and so names the class by its full path.
QUORAX_REGISTER(piece_tests::CountingGroup, "PieceTests.dll")
{
    QUORAX_FIELD(records);
    QUORAX_CONSTRUCTOR();
}
