// The seat result view: the score's digit set by its sign, the texts of the detail panel,
// hiding that keeps what was shown; and the two per-seat records, zero when made.
#include "Game/Common/SeatResultView.h"
#include "Game/Common/TextLabel.h"
#include "Game/Tests/GameTestSupport.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/Api/Tests/FakeEngine/SpatialFakes.h"
#include "Managed/UI/Widgets/Text.h"

namespace
{
    using namespace game_test;
    using game::SeatResultView;
    using game::TextLabel;
    using game::TextLabelSprites;
    using MorvaEngine::Sprite;

    // Makes a managed string, the type the view's text methods take, from a UTF-8 literal.
    Ref<System::String> S(const char* utf8) { return Ref<System::String>(QuoraxStringNew(utf8)); }

    // Builds a view by hand with the parts a scene would give it: a score label, two digit sets,
    // and a detail panel with two texts.
    class SeatResultViewTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            fake_engine::SpatialFakes::Get().Install();
            Engine().transformClass = ClassOf<MorvaEngine::RectTransform>();
            view = AddScript<SeatResultView>("Seat");
            view->scoreLabel = AddScriptTo<TextLabel>(Engine().CreateGameObject("Score", view->get_gameObject()));
            // The sign of the score picks the index: 0 for zero and above, 1 for below zero.
            view->scoreStyles = Array<Ref<TextLabelSprites>>::New(2);
            for (int32_t style = 0; style < 2; ++style)
            {
                // Cells without sprites: the label's drawing is its own (and sprites' calls
                // resolved here would stay resolved for the other tests of the program).
                Ref<TextLabelSprites> set = AddScript<TextLabelSprites>(style == 0 ? "Gold" : "Red");
                set->sprites = Array<Ref<Sprite>>::New(TextLabel::kCellCount);
                view->scoreStyles->at(style) = set;
            }
            // The panel is a child with an active flag of its own. The tests read activeSelf,
            // which a hidden parent does not change, so panel and view can be checked apart.
            view->detailPanel = Engine().CreateGameObject("Detail", view->get_gameObject());
            view->firstText = AddScriptTo<MorvaEngine::UI::Text>(Engine().CreateGameObject("First", view->detailPanel));
            view->secondText = AddScriptTo<MorvaEngine::UI::Text>(Engine().CreateGameObject("Second", view->detailPanel));
        }
        void TearDown() override
        {
            // A static reference would keep the view beyond this test, so it is dropped before the
            // base class takes the fake engine down.
            view = nullptr;
            fake_engine::SpatialFakes::Get().Reset();
            Engine().transformClass = nullptr;
            GameTest::TearDown();
        }
        // The label draws its characters as sprites; the text it was last given is read back from
        // its tag.
        std::string Label() { return quorax_test::Utf8(view->scoreLabel->get_Tag()); }

        // Static, so that the lambdas passed to Raises can use the view without a capture.
        static inline Ref<SeatResultView> view;
    };

    TEST_F(SeatResultViewTest, AScoreTakesTheDigitsOfItsSign)
    {
        // Hidden first, so the active flag checked below proves that ShowScore itself shows the
        // view.
        view->get_gameObject()->SetActive(false);
        view->ShowScore(0);
        EXPECT_TRUE(view->get_gameObject()->get_activeSelf());
        EXPECT_EQ(view->scoreLabel->spriteSet.Get(), view->scoreStyles->at(0).Get());
        EXPECT_EQ(Label(), "0");

        // -1 is the first value on the negative side. The score 2048 after it checks that the
        // digit set also changes back.
        view->ShowScore(-1);
        EXPECT_EQ(view->scoreLabel->spriteSet.Get(), view->scoreStyles->at(1).Get());
        EXPECT_EQ(Label(), "-1") << "with its minus sign";

        view->ShowScore(2048);
        EXPECT_EQ(view->scoreLabel->spriteSet.Get(), view->scoreStyles->at(0).Get());
        EXPECT_EQ(Label(), "2048");
    }

    TEST_F(SeatResultViewTest, HidingKeepsTheTextsAndTheScoreAndShowingReplacesThem)
    {
        view->ShowTexts(S("East"), S("+12"));
        view->ShowScore(12);
        EXPECT_TRUE(view->detailPanel->get_activeSelf());
        // Hide turns off both the panel and the view but clears nothing, so the texts and the
        // score can still be read.
        view->Hide();
        EXPECT_FALSE(view->detailPanel->get_activeSelf());
        EXPECT_FALSE(view->get_gameObject()->get_activeSelf());
        EXPECT_EQ(quorax_test::Utf8(view->firstText->get_text()), "East");
        EXPECT_EQ(quorax_test::Utf8(view->secondText->get_text()), "+12");
        EXPECT_EQ(Label(), "12");

        // ShowTexts turns on the detail panel alone. The view itself comes back with ShowScore, so
        // a caller needs both calls to show a hidden seat in full.
        view->ShowTexts(S("South"), S("-3"));
        EXPECT_TRUE(view->detailPanel->get_activeSelf());
        EXPECT_FALSE(view->get_gameObject()->get_activeSelf()) << "the texts alone leave the view hidden";
        EXPECT_EQ(quorax_test::Utf8(view->firstText->get_text()), "South");
        EXPECT_EQ(quorax_test::Utf8(view->secondText->get_text()), "-3");
        view->ShowScore(-3);
        EXPECT_EQ(Label(), "-3");
    }

    TEST_F(SeatResultViewTest, AMissingPartRaisesAtTheCallThatUsesIt)
    {
        // With one digit set left, index 0 still serves the score 5, while -5 asks for index 1 and
        // raises. The array is not checked ahead of its use.
        view->scoreStyles = Array<Ref<TextLabelSprites>>::New(1);
        EXPECT_TRUE(Raises<System::IndexOutOfRangeException>([] { view->ShowScore(-5); }));
        EXPECT_FALSE(Raises<System::Exception>([] { view->ShowScore(5); }));
        view->detailPanel = nullptr;
        EXPECT_TRUE(Raises<System::NullReferenceException>([] { view->Hide(); }));
        EXPECT_TRUE(Raises<System::NullReferenceException>([] { view->ShowTexts(S("a"), S("b")); }));
    }

    TEST_F(SeatResultViewTest, TheSeatRecordsAreZeroWhenMadeAndInt32sInOrder)
    {
        Ref<game::SeatScoreRecord> score = New<game::SeatScoreRecord>();
        // The bitwise OR is 0 only when each field is 0, so one check covers them all.
        EXPECT_EQ(score->total | score->first | score->second | score->third, 0);
        Ref<game::SeatResultRecord> result = New<game::SeatResultRecord>();
        EXPECT_EQ(result->first | result->second | result->third | result->fourth | result->fifth | result->flag, 0);

        const std::pair<const QuoraxClass*, int32_t> records[] = { { ClassOf<game::SeatScoreRecord>(), 4 }, { ClassOf<game::SeatResultRecord>(), 6 } };
        for (const auto& [k, count] : records)
        {
            SCOPED_TRACE(QuoraxClassGetName(k));
            // ASSERT leaves the test on a wrong count, so the loop below never asks for a field
            // that is not there.
            ASSERT_EQ(QuoraxClassGetFieldCount(k), count);
            for (int32_t i = 0; i < count; ++i)
            {
                const QuoraxField* f = QuoraxClassGetField(k, i);
                // The fields start at byte 16, behind the object's header, and follow each other
                // without gaps: the sixth field of the result record lies at 16 + 4 * 5 = 36.
                EXPECT_EQ(QuoraxFieldGetOffset(f), 16 + 4 * i) << QuoraxFieldGetName(f);
                // The offset alone would also fit another four-byte type, so the type is checked
                // as well.
                EXPECT_EQ(QuoraxClassFromType(QuoraxFieldGetType(f)), ClassOf<int32_t>()) << QuoraxFieldGetName(f);
            }
        }
    }
}
