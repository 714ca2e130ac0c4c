// The card index rule and the card faces on the fake engine: which atlas cell a value or code
// shows in each component, the checked code bytes, the deferred lift and the click card's
// colours under the pointer, and the landlord card view.
#include "Game/Common/Tests/Support/CardRig.h"

#include <tuple>

#include "Game/Common/CardFaces.h"
#include "Game/Common/CardListUtil.h"
#include "Game/Common/CardView.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Requests/RequestApi.h"

namespace card_faces_tests
{

using namespace game_test;
using game::CardIndex;
using MorvaEngine::Color;
using MorvaEngine::Vector3;

namespace
{
    using Cell = std::pair<int32_t, int32_t>;

    // Sets up the atlas that the card components draw from. The tests compare atlas cells rather
    // than indexes, so they check what a mesh really shows.
    class CardFacesTest : public CardRigTest
    {
    protected:
        void SetUp() override
        {
            CardRigTest::SetUp();
            atlas = MakeAtlas(game::CardMesh::kThirteenColumns, 13, 5);
        }
        void TearDown() override
        {
            // The game id sits on a singleton that outlives a test. Left at 8, it would make the
            // next test's faces read their values as codes.
            game::RequestApi::get_Instance()->gameId = 0;
            CardRigTest::TearDown();
        }
        // Column first, then row: index 17 is cell (4, 1) and index 54 is cell (2, 4).
        static Cell CellOfIndex(int32_t index) { return { index % 13, index / 13 }; }
        // Puts a component of the wanted type on the same object as a fresh card mesh and returns
        // it ready for use. Awake is called directly, so a test can set fields and refresh without
        // running frames.
        template<class T>
        Ref<T> Face()
        {
            Ref<game::CardMesh> mesh = MakeCard(atlas);
            Ref<T> face = AddScriptTo<T>(mesh->get_gameObject());
            face->Awake();
            return face;
        }

        Ref<game::MeshUVGrid> atlas;
    };

    // Both rules take value mod 54, less 1, with remainder 0 as 53. They part at 10000: CardIndex
    // has a case of its own and gives 54, while DealtCardView takes the remainder 10 and gives 9.
    // A negative value keeps its sign through the remainder, so -1 becomes -2.
    TEST_F(CardFacesTest, CardIndexOfAValue)
    {
        const std::tuple<int32_t, int32_t, int32_t> cases[] = {
            // value, index, DealtCardView's index
            { 10000, 54, 9 }, { 54, 53, 53 }, { 0, 53, 53 }, { 1, 0, 0 }, { 53, 52, 52 }, { 55, 0, 0 }, { -1, -2, -2 },
        };
        for (const auto& [value, index, dealt] : cases)
        {
            EXPECT_EQ(index, CardIndex::FromValue(value)) << value;
            EXPECT_EQ(dealt, game::DealtCardView::ToCardIndex(value)) << value;
        }
    }

    // Suits 1 to 4 and numbers both count from 1, so the index is (suit - 1) * 13 + number - 1:
    // (2, 5) gives 13 + 4 = 17. Number 14 stands for 1 again, so (1, 14) is 0. Suit 5 has two
    // cards of its own, 92 and 93, and the other codes listed fall to 54.
    TEST_F(CardFacesTest, CardIndexOfACode)
    {
        const std::tuple<int32_t, int32_t, int32_t> cases[] = {
            // suit, number, index
            { 2, 5, 17 }, { 1, 1, 0 }, { 1, 14, 0 }, { 4, 13, 51 }, { 5, 92, 52 }, { 5, 93, 53 }, { 5, 3, 54 }, { 0, 0, 54 }, { 0, 3, 54 }, { 6, 1, 54 },
        };
        for (const auto& [suit, number, index] : cases)
        {
            EXPECT_EQ(index, CardIndex::FromCode(suit, number)) << suit << " " << number;
            EXPECT_EQ(index, game::CardImageView::CodeToCardIndex(suit, number));
            // The face item counts from 1, so its result is one higher for the same code, the
            // fallback 54 included.
            EXPECT_EQ(index + 1, game::CardFaceItem::CodeToCardIndex(suit, number));
        }
    }

    // The faces name no request-layer class: without the hook that gives them the session's
    // game, a code game's face logs it and draws its value as in game 0.
    TEST_F(CardFacesTest, WithoutTheSessionsGameAFaceLogsAndDrawsItsValue)
    {
        Ref<game::CardFaceItem> face = Face<game::CardFaceItem>();
        game::RequestApi::get_Instance()->gameId = 8;
        // The hook is a static that the later tests need too, so it is kept for putting back. It
        // must be set to begin with, or the last check of this test would have nothing to return
        // to.
        const auto saved = game::CardCodeGames::currentGameId;
        ASSERT_NE(saved, nullptr);
        game::CardCodeGames::currentGameId = nullptr;
        // The sink lambda captures nothing, so its counter has to be static and is set to zero by
        // hand for each run.
        static int32_t s_Unregistered;
        s_Unregistered = 0;
        const Ref<game::LevelLogSink> before = game::LevelLog::sink;
        game::LevelLog::sink = game::LevelLogSink::Create([](int32_t level, Ref<System::String> text) {
            s_Unregistered += level == 2 && quorax_test::Utf8(text) == "Nothing registered gives the card faces the current game.";
        });
        // The fields are chosen so that the two readings differ: as a value, 2 is index 1; as the
        // code (2, 5) it is index 17.
        face->value = 2;
        face->codeNumber = 5;
        face->RefreshFace();
        // The sink and the hook go back before the checks, and the second refresh below depends on
        // the hook being there.
        game::LevelLog::sink = before;
        game::CardCodeGames::currentGameId = saved;
        EXPECT_EQ(CellOfIndex(1), CellOf(face->Mesh, atlas));  // the value 2, not the code (2, 5)
        // At least one line is asked for, not exactly one, so a refresh may look up the game more
        // than once.
        EXPECT_GE(s_Unregistered, 1);
        // Nothing but the hook has changed, yet the same fields now draw as a code.
        face->RefreshFace();
        EXPECT_EQ(CellOfIndex(17), CellOf(face->Mesh, atlas));
    }

    TEST_F(CardFacesTest, FaceItemsDrawValuesOrCodesByGame)
    {
        Ref<game::CardFaceItem> face = Face<game::CardFaceItem>();
        // No face has been drawn yet, and -1 marks that.
        EXPECT_EQ(-1, face->Index);
        face->value = 10000;
        face->visible = true;
        // ApplyPending acts on the dirty flag, so setting the value alone would leave the mesh as
        // it was.
        face->dirty = true;
        face->ApplyPending();
        EXPECT_EQ(CellOfIndex(54), CellOf(face->Mesh, atlas));

        // From here the game reads its cards as codes: value holds the suit and codeNumber the
        // number.
        game::RequestApi::get_Instance()->gameId = 8;
        face->value = 2;  // the suit
        face->codeNumber = 5;
        face->RefreshFace();
        EXPECT_EQ(CellOfIndex(17), CellOf(face->Mesh, atlas));

        // A code byte outside the signed range: the refresh stops with the overflow.
        face->codeThird = 200;
        // The number changes together with the bad byte. Drawn, (2, 6) would be index 18, so the
        // cell staying at 17 proves that the refresh stopped before it touched the mesh.
        face->codeNumber = 6;
        EXPECT_TRUE(Raises<System::OverflowException>([&] { face->RefreshFace(); }));
        EXPECT_EQ(CellOfIndex(17), CellOf(face->Mesh, atlas));
    }

    // A dealt card has no case for 10000, so it draws index 9 (10000 mod 54 = 10, less 1) where a
    // face item draws 54.
    TEST_F(CardFacesTest, DealtCardsShowTheirValueWithoutTheBackCase)
    {
        Ref<game::DealtCardView> dealt = Face<game::DealtCardView>();
        dealt->value = 10000;
        dealt->visible = true;
        dealt->dirty = true;
        dealt->ApplyPending();
        EXPECT_EQ(CellOfIndex(9), CellOf(dealt->cardMesh, atlas));
    }

    // A lift is a stored request, not a move, so the later one replaces the earlier. The height
    // goes from 100 down by 25 to 75; had the second ApplyPending moved the card again, it would
    // stand at 50.
    TEST_F(CardFacesTest, TwoLiftRequestsInAFrameMoveOnceTheLastWay)
    {
        Ref<game::DealtCardView> dealt = Face<game::DealtCardView>();
        dealt->get_transform()->set_position(Vector3(0, 100, 0));
        dealt->liftMode = game::kLiftUp;
        dealt->dirty = true;
        dealt->liftMode = game::kLiftDown;
        dealt->ApplyPending();
        dealt->ApplyPending();  // applied: nothing pending
        EXPECT_FLOAT_EQ(75.0f, dealt->get_transform()->get_position().y);
        EXPECT_EQ(game::kLiftNone, dealt->liftMode);
        // The visible flag was not set in this test, and the same ApplyPending that moves the card
        // also applies that flag to its object.
        EXPECT_FALSE(dealt->get_gameObject()->get_activeSelf());  // not visible
    }

    TEST_F(CardFacesTest, ASpecialClickCardKeepsItsHighlightUnderThePointer)
    {
        Ref<game::ClickCardView> plain = Face<game::ClickCardView>();
        Ref<game::ClickCardView> special = Face<game::ClickCardView>();
        for (const Ref<game::ClickCardView>& view : { plain, special })
        {
            view->card = New<game::ClickCardRecord>();
            view->card->suit = 1;
            view->card->value = 3;
        }
        // The kind is what sets the two cards apart; suit, value and start colour are equal, so
        // every colour difference below comes from it.
        special->card->kind = game::ClickCardRecord::kSpecialKind;
        // The start colour is what a plain card goes back to when the pointer leaves.
        plain->startColour = Color::get_white();
        special->startColour = Color::get_white();
        plain->Refresh();
        special->Refresh();
        // Suit 1 and value 3 give index 2, the third cell of the first row.
        EXPECT_EQ(Cell(2, 0), CellOf(special->cardMesh, atlas));
        EXPECT_TRUE(ColoursOf(MeshOf(special->cardMesh))[0] == Color(1.0f, 0.929f, 0.0f, 1.0f));

        plain->OnPointerOver();
        special->OnPointerOver();
        // Tinted grey, still opaque: a card under the pointer stays in sight.
        EXPECT_TRUE(ColoursOf(MeshOf(plain->cardMesh))[0] == Color(0.757f, 0.757f, 0.757f, 1.0f));
        EXPECT_TRUE(ColoursOf(MeshOf(special->cardMesh))[0] == Color(1.0f, 0.929f, 0.0f, 1.0f));
        // Leaving must not reset a special card to its white start colour either.
        special->OnPointerExit();
        EXPECT_TRUE(ColoursOf(MeshOf(special->cardMesh))[0] == Color(1.0f, 0.929f, 0.0f, 1.0f));
        plain->OnPointerExit();
        EXPECT_TRUE(ColoursOf(MeshOf(plain->cardMesh))[0] == Color::get_white());
    }

    // A card whose material has no tint starts white; the pointer over it and away again
    // leaves it opaque (a clear start colour or the hover colour's own alpha hid it).
    TEST_F(CardFacesTest, AClickCardUnderThePointerAndAwayStaysOpaque)
    {
        // CardView is held through its base reference here, so both types go through the same
        // pointer calls.
        for (Ref<game::ClickCardView> view : { Face<game::ClickCardView>(), Ref<game::ClickCardView>(Face<game::CardView>()) })
        {
            view->card = New<game::ClickCardRecord>();
            view->card->value = 3;
            // Nothing in the test has set this colour, so the white comes from the component's own
            // set-up.
            EXPECT_TRUE(view->startColour == Color::get_white());
            view->OnPointerOver();
            EXPECT_FLOAT_EQ(1.0f, ColoursOf(MeshOf(view->cardMesh))[0].a);
            view->OnPointerExit();
            EXPECT_TRUE(ColoursOf(MeshOf(view->cardMesh))[0] == Color::get_white());
        }
    }

    // The pressed flag makes a held key count once. The first call lifts the card and sets the
    // flag, further calls skip while it is set, and the release clears it, so the next press
    // lowers the card again.
    TEST_F(CardFacesTest, APressUnderThePointerLiftsOnceUntilReleased)
    {
        Ref<game::ClickCardView> view = Face<game::ClickCardView>();
        view->card = New<game::ClickCardRecord>();
        Engine().keysHeld.set(323);
        view->OnPointerOver();
        view->OnPointerOver();  // still held: no second lift
        EXPECT_TRUE(view->lifted);
        EXPECT_FLOAT_EQ(3.0f, view->get_transform()->get_localPosition().y);
        Engine().keysHeld.reset();
        // The release is seen by OnPointerOver itself, so one more call is needed while the key
        // counts as up.
        Engine().keysUp.set(323);
        view->OnPointerOver();
        EXPECT_FALSE(view->pressed);
        // The up state is cleared before the key is held again, so the next call sees a new press
        // and not a release.
        Engine().keysUp.reset();
        Engine().keysHeld.set(323);
        view->OnPointerOver();
        EXPECT_FALSE(view->lifted);
        EXPECT_FLOAT_EQ(0.0f, view->get_transform()->get_localPosition().y);
    }

    // Ranks and suits count from 0 here, unlike the codes above: the index is suit * 13 + rank, so
    // (3, 1) gives 16 and (12, 3) gives 51. Ranks 13 and 14 are 52 and 53. A rank or suit outside
    // the range gives 54.
    TEST_F(CardFacesTest, ALandlordCardShowsItsRankAndSuitAndAWildCardKeepsTheHighlight)
    {
        const std::tuple<int32_t, int32_t, int32_t> faces[] = {
            // rank, suit, face index
            { 0, 0, 0 }, { 3, 1, 16 }, { 12, 3, 51 }, { 13, 0, 52 }, { 14, 0, 53 }, { 15, 0, 54 }, { -1, 0, 54 }, { 2, 4, 54 }, { 2, -1, 54 },
        };
        for (const auto& [rank, suit, index] : faces)
            EXPECT_EQ(game::CardView::FaceIndex(rank, suit), index) << rank << "/" << suit;

        Ref<game::CardView> plain = Face<game::CardView>();
        Ref<game::CardView> wild = Face<game::CardView>();
        plain->info = New<game::Card>(4, 2);
        wild->info = New<game::Card>(7, 0);
        // A suit of -1 marks the card as wild. It still draws index 7, its rank in suit 0, and not
        // the 54 that FaceIndex gives for suit -1.
        wild->info->Suit = -1;
        plain->startColour = Color::get_white();
        wild->startColour = Color::get_white();
        plain->Refresh();
        wild->Refresh();
        EXPECT_EQ(CellOfIndex(30), CellOf(plain->cardMesh, atlas));
        EXPECT_EQ(CellOfIndex(7), CellOf(wild->cardMesh, atlas));
        EXPECT_TRUE(ColoursOf(MeshOf(plain->cardMesh))[0] == Color::get_white());
        EXPECT_TRUE(ColoursOf(MeshOf(wild->cardMesh))[0] == Color(1.0f, 0.929f, 0.0f, 1.0f));
        // Rank 1 of suit 3 is 3 * 13 + 1 = 40. The colour follows the card's wild mark and not the
        // face being shown.
        wild->ShowFace(1, 3);  // another face, still the wild colour
        EXPECT_EQ(CellOfIndex(40), CellOf(wild->cardMesh, atlas));
        EXPECT_TRUE(ColoursOf(MeshOf(wild->cardMesh))[0] == Color(1.0f, 0.929f, 0.0f, 1.0f));
        wild->OnPointerOver();
        EXPECT_TRUE(ColoursOf(MeshOf(wild->cardMesh))[0] == Color(1.0f, 0.929f, 0.0f, 1.0f));
        plain->OnPointerOver();
        EXPECT_TRUE(ColoursOf(MeshOf(plain->cardMesh))[0] == Color(0.757f, 0.757f, 0.757f, 1.0f));
    }

    // Raising toggles between 0 and 5 units of local height, where a plain click card lifts by 3.
    // The pointer press goes through the same state as the direct calls.
    TEST_F(CardFacesTest, ALandlordCardRaisesFiveUnitsOncePerPress)
    {
        Ref<game::CardView> view = Face<game::CardView>();
        view->info = New<game::Card>(4, 2);
        view->ToggleRaised();
        EXPECT_TRUE(view->get_IsRaised());
        EXPECT_FLOAT_EQ(5.0f, view->get_transform()->get_localPosition().y);
        view->ToggleRaised();
        EXPECT_FALSE(view->get_IsRaised());
        EXPECT_FLOAT_EQ(0.0f, view->get_transform()->get_localPosition().y);
        Engine().keysHeld.set(323);
        view->OnPointerOver();
        view->OnPointerOver();  // the same press: one toggle
        // The direct calls left the card down, so one toggle raises it; a second toggle for the
        // same press would have put it back at 0.
        EXPECT_TRUE(view->get_IsRaised());
        EXPECT_FLOAT_EQ(5.0f, view->get_transform()->get_localPosition().y);
        Engine().keysHeld.reset();
    }
}

    // The engine sends its pointer messages by these names, looking the method up by its
    // registered name from the object's class through its bases: a card must answer them.
    TEST(ClickCardViewMessages, TheEnginesPointerMessagesReachTheCard)
    {
        // Climbs from the class to its parents until one of them has the method without
        // parameters; running out of parents means that the message would find no receiver.
        auto answers = [](const QuoraxClass* klass, const char* message) {
            for (; klass != nullptr; klass = QuoraxClassGetParent(klass))
                if (QuoraxClassGetMethodFromName(klass, message, 0) != nullptr)
                    return true;
            return false;
        };
        // Both classes are tried, because a card may answer through a method registered on its
        // base.
        for (const QuoraxClass* klass : { ClassOf<game::ClickCardView>(), ClassOf<game::CardView>() })
            for (const char* message : { "OnMouseOver", "OnMouseExit" })
                EXPECT_TRUE(answers(klass, message)) << message;
    }
}  // namespace card_faces_tests
