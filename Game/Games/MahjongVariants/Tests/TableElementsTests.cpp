// The table element bases: the way from an element to its table and its view, the single
// piece group's one piece, and the panel hosts' binding to their table.
#include "Game/Tests/GameTestSupport.h"

#include <string>
#include <vector>

#include "Game/Common/ControllerBase.h"
#include "Game/Games/Common/Mahjong/MahjongTable.h"
#include "Game/Games/Common/Mahjong/TableController.h"
#include "Game/Games/Common/TableTexts.h"
#include "Game/Games/Common/Mahjong/TableElements.h"
#include "Game/Games/Common/Mahjong/TableUiBase.h"
#include "Game/Games/MahjongVariants/VariantTablePanel.h"
#include "Game/Games/Common/Mahjong/MarkerBonus.h"
#include "Game/Common/SmallHelpers.h"
#include "Game/Games/Common/Mahjong/ActionPanel.h"
#include "Game/Common/MahjongRoundState.h"
#include "Managed/Api/Animation/Animator.h"
#include "Managed/Api/Rendering/Renderer.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace table_elements_tests
{
    using Strings = std::vector<std::string>;

    // Notes each phase handler it hears.
    class NotingHost final : public game::TablePanelHost
    {
        // The registration further down refers to this class by its qualified name and stands
        // outside the namespace, which is why the namespace is closed and opened again around it.
        QUORAX_CLASS(NotingHost, "", "TableElementsTestHost", game::TablePanelHost)

    public:
        NotingHost() {}
        // The three handlers write to one list, with the phase and its flag in the text, so a test
        // can check which handler ran, in what order and with what value.
        void OnRestartPhase(bool on) override { heard.push_back(std::string("restart ") + (on ? "on" : "off")); }
        void OnHandEndPhase(bool on) override { heard.push_back(std::string("hand end ") + (on ? "on" : "off")); }
        void OnRestorePhase(bool on) override { heard.push_back(std::string("restore ") + (on ? "on" : "off")); }
        Strings heard;

    protected:
        // The vector is a native member of a managed object, so it is passed to EndMembers here,
        // before the base's Finalize. Another native member that owns memory would have to join
        // that call.
        void Finalize() override
        {
            game_test::EndMembers(heard);
            TablePanelHost::Finalize();
        }
    };
}

QUORAX_REGISTER(table_elements_tests::NotingHost, "GameTests.dll") { QUORAX_CONSTRUCTOR(); }

namespace table_elements_tests
{
    using namespace game_test;

    class TableElementsTest : public GameTest
    {
    protected:
        // Counts the recorded calls whose name begins with the Play prefix: rfind with position 0
        // can match only at the start, and each match adds 1. The count covers everything since
        // the recorder's last reset, so a test resets it after building its objects.
        size_t Plays()
        {
            size_t plays = 0;
            for (const fake_engine::RecordedCall& call : fake_engine::Recorder().All())
                plays += call.name.rfind("MorvaEngine.Animator::Play", 0) == 0;
            return plays;
        }
        // Builds a group with an animator and the given number of pieces. Zero gives an empty
        // list, not a null one, and the test without pieces tries both.
        Ref<game::SinglePieceGroup> Group(int32_t pieceCount)
        {
            Ref<game::SinglePieceGroup> group = AddScript<game::SinglePieceGroup>("Single");
            group->animator = AddScript<MorvaEngine::Animator>("Animator");
            group->pieces = New<game::PieceGroup::PieceList>();
            for (int32_t i = 0; i < pieceCount; ++i)
            {
                Ref<game::PieceView> piece = AddScript<game::PieceView>("Piece");
                // The value -1 marks a piece as untouched, which lets a test tell that SetPieces
                // left it alone.
                piece->value = -1;
                // An empty array, not null: a piece that goes through its renderers finds none and
                // needs no material or mesh here.
                piece->renderers = Array<Ref<MorvaEngine::Renderer>>::New(0);
                group->pieces->Add(piece);
            }
            return group;
        }
    };

    TEST_F(TableElementsTest, AnElementReachesItsTableThroughItsOwnerView)
    {
        // A panel without an owner must answer null for both the table and the view instead of
        // failing.
        Ref<game::TablePanelBase> panel = AddScript<game::TablePanelBase>("Panel");
        EXPECT_EQ(panel->get_Table().Get(), nullptr);  // no owner yet
        EXPECT_EQ(panel->get_TableView().Get(), nullptr);
        Ref<game::MahjongTable> table = AddScript<game::MahjongTable>("Table");
        Ref<game::TableController> view = AddScript<game::TableController>("View");
        // The way to the table has two steps, from the panel's ownerView to that controller's
        // screen, so both links must be set before get_Table can answer.
        view->screen = table;
        panel->ownerView = view;
        EXPECT_EQ(panel->get_Table().Get(), table.Get());
        EXPECT_EQ(panel->get_TableView().Get(), view.Get());
        // An owner of another controller class is no table view; a destroyed one leads nowhere.
        Ref<game::ControllerBase> plain = AddScript<game::ControllerBase>("Plain");
        // The plain controller has a screen too, so the table is still reached through it. The
        // view depends on the owner's class and comes back null.
        plain->screen = table;
        panel->ownerView = plain;
        EXPECT_EQ(panel->get_TableView().Get(), nullptr);
        EXPECT_EQ(panel->get_Table().Get(), table.Get());
        // The panel's field still holds its reference after this. The null answer shows that a
        // destroyed owner is treated as no owner, though its screen was set.
        Engine().Destroy(plain);
        EXPECT_EQ(panel->get_Table().Get(), nullptr);
    }

    TEST_F(TableElementsTest, TheSinglePieceShowsTheExtraTileAsASignedByte)
    {
        Ref<game::MahjongRoundState> state = New<game::MahjongRoundState>();
        struct Case
        {
            uint8_t code;
            int8_t shown;
        };
        // The code is an unsigned byte but the piece shows it as a signed one: 200 becomes 200 -
        // 256 = -56, while 127 is the largest code that stays positive.
        for (const Case& c : { Case{ 23, 23 }, Case{ 200, -56 }, Case{ 127, 127 } })
        {
            // A new group for each case, so the second piece starts at -1 again and one case can't
            // hide a stray write in another.
            Ref<game::SinglePieceGroup> group = Group(2);
            state->extraTileCode = c.code;
            // The reset comes after the group is built, so the count below holds just what
            // SetPieces plays: one animation, though the group has two pieces.
            fake_engine::Recorder().Reset();
            group->SetPieces(state);
            EXPECT_EQ(Plays(), 1u) << int(c.code);
            EXPECT_EQ(group->pieces->get_Item(0)->value, c.shown) << int(c.code);
            EXPECT_EQ(group->pieces->get_Item(1)->value, -1) << int(c.code);  // only the first
        }
    }

    TEST_F(TableElementsTest, ASinglePieceGroupWithoutPiecesPlaysNothing)
    {
        // The group does have an animator, so the zero at the end comes from the missing pieces
        // and not from having nothing to play on.
        Ref<game::SinglePieceGroup> group = Group(0);
        fake_engine::Recorder().Reset();
        group->SetPieces(New<game::MahjongRoundState>());
        // The second call meets a null list instead of an empty one. The single count at the end
        // covers both calls.
        group->pieces = nullptr;
        group->SetPieces(New<game::MahjongRoundState>());
        EXPECT_EQ(Plays(), 0u);
    }

    TEST_F(TableElementsTest, AHostBindsItsThreeHandlersToTheOwnersPhasesBesideTheVariants)
    {
        Ref<game::MahjongTable> table = AddScript<game::MahjongTable>("Table");
        Strings variant;
        struct Noter
        {
            // A pointer to the test's list, so notes arrive there even if the delegate keeps a
            // copy of this object.
            Strings* out;
            void operator()(bool on) const { out->push_back(on ? "variant on" : "variant off"); }
        };
        // Set before the host is bound, so Init has to add its handler to an existing one. If it
        // assigned the delegate instead, this handler would be lost and variant would stay empty.
        table->onRestartPhase = game::MahjongTable::PhaseHandler::Create(Noter{ &variant });
        Ref<NotingHost> host = AddScript<NotingHost>("Host");
        host->Init(table);
        EXPECT_EQ(table.Get(), host->owner.Get());
        // The calls differ in phase and flag, and restore comes before hand end, so two handlers
        // bound the wrong way round or a flag passed on wrongly would change the list.
        table->onRestartPhase->Invoke(true);
        table->onRestorePhase->Invoke(false);
        table->onHandEndPhase->Invoke(true);
        EXPECT_EQ(host->heard, (Strings{ "restart on", "restore off", "hand end on" }));
        EXPECT_EQ(variant, Strings{ "variant on" });  // the variant's handler stays
        // Binding to null must be accepted, and it clears the owner set before.
        host->Init(nullptr);
        EXPECT_EQ(nullptr, host->owner.Get());
    }

    TEST_F(TableElementsTest, TheTwoElementHostFindsItsElementsUnderTheRootPathOnlyWhenItsOwnBindRuns)
    {
        Ref<MorvaEngine::GameObject> root = Engine().CreateGameObject("TableUi");
        Ref<MorvaEngine::GameObject> a = Engine().CreateGameObject(game::TwoElementPanelHost::kElementAPath);
        a->get_transform()->SetParent(root->get_transform());
        Ref<MorvaEngine::GameObject> b = Engine().CreateGameObject(game::TwoElementPanelHost::kElementBPath);
        b->get_transform()->SetParent(root->get_transform());
        // A decoy with the same name as element A. A search through the whole scene by name could
        // return it, while a search from the root can't.
        Engine().CreateGameObject(game::TwoElementPanelHost::kElementAPath);  // not under the root
        Ref<game::MahjongTable> table = AddScript<game::MahjongTable>("Table");
        Ref<game::TwoElementPanelHost> host = AddScript<game::TwoElementPanelHost>("Host");
        // BindBase sets the owner and leaves the elements null, although they are already in place
        // under the root. The search belongs to Init, which sets the owner through a call of its
        // own below.
        host->BindBase(table);
        EXPECT_EQ(table.Get(), host->owner.Get());
        EXPECT_EQ(nullptr, host->elementA.Get());
        host->Init(table);
        // The fields hold the elements' transforms, so the comparison is with those and not with
        // the game objects.
        EXPECT_EQ(a->get_transform().Get(), host->elementA.Get());
        EXPECT_EQ(b->get_transform().Get(), host->elementB.Get());
    }

    TEST_F(TableElementsTest, TheVariantPanelBindsItsElementsByPathAndKeepsThoseItDoesNotFind)
    {
        namespace texts = game::table_texts;
        // The recorder's name for the engine call, used both to count it and to read its last
        // arguments.
        constexpr const char* kSibling = "MorvaEngine.Transform::SetSiblingIndex(System.Int32)";
        Ref<MorvaEngine::GameObject> root = Engine().CreateGameObject("TableUi");
        // Puts an element under the root and returns it. The auto parameter lets it take scripts
        // and plain game objects alike, as both have get_transform.
        auto under = [&](auto element) {
            element->get_transform()->SetParent(root->get_transform());
            return element;
        };
        Ref<game::ActionPanel> actions = under(AddScript<game::ActionPanel>(texts::kActionPanelPath));
        Ref<game::NumberRow> numbers = under(AddScript<game::NumberRow>(texts::kSeatNumbersPath));
        Ref<MorvaEngine::GameObject> quick = under(Engine().CreateGameObject(texts::kQuickBarPath));
        Ref<game::MarkerBonusSettlement> settlement = under(AddScript<game::MarkerBonusSettlement>(texts::kBonusSettlementPath));
        AddScript<game::MarkerTileBanner>(texts::kMarkerBannerPath);  // not under the root: not found
        Ref<game::MahjongTable> table = AddScript<game::MahjongTable>("Table");
        Ref<game::VariantTablePanel> panel = AddScript<game::VariantTablePanel>("Panel");
        // No element is created for this field's path, so Init finds nothing for it and must leave
        // the preset object in place instead of writing null.
        Ref<MorvaEngine::GameObject> kept = Engine().CreateGameObject("Kept");
        panel->newHandHidden = kept;
        // The recorder isn't reset in this test, so the moves made so far are noted and the check
        // below looks at the difference, which must be 1.
        const size_t moves = fake_engine::Recorder().Count(kSibling);
        panel->Init(table);
        EXPECT_EQ(panel->owner.Get(), table.Get());
        // Nothing was assigned to this delegate beforehand, so a value here shows that the panel's
        // Init also runs the host's binding.
        EXPECT_NE(table->onRestartPhase.Get(), nullptr) << "the host's handlers are added";
        EXPECT_EQ(panel->actionPanel.Get(), actions.Get());
        EXPECT_EQ(panel->seatNumbers.Get(), numbers.Get());
        EXPECT_EQ(panel->seatNumbersOwn.Get(), numbers.Get()) << "the fourth element in both fields";
        EXPECT_EQ(panel->quickBar.Get(), quick.Get());
        ASSERT_EQ(fake_engine::Recorder().Count(kSibling), moves + 1) << "only the quick bar moves";
        // The quick bar is moved to sibling index 7, which decides its place in the drawing order
        // among the root's children.
        EXPECT_EQ(fake_engine::Recorder().Last(kSibling)->args, "<Transform>, 7");
        EXPECT_EQ(panel->bonusSettlement.Get(), settlement.Get());
        EXPECT_EQ(panel->newHandHidden.Get(), kept.Get());
        // The banner exists but lies outside the root, and no chat panel was created at all. Both
        // fields end up null, as neither had an earlier value to keep.
        EXPECT_EQ(panel->markerBanner.Get(), nullptr);
        EXPECT_EQ(panel->chatPanel.Get(), nullptr);
        // A bind without a table binds the elements all the same.
        Ref<game::VariantTablePanel> loose = AddScript<game::VariantTablePanel>("Loose");
        loose->Init(nullptr);
        EXPECT_EQ(loose->seatNumbersOwn.Get(), numbers.Get());
    }
}
