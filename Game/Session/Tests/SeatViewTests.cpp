// The player seat view on the fake engine: which layout, picture, labels, badges and figure
// behaviour a record and the seat's flags show, and when the figure is rebuilt (the rebuilds
// caught as they start on the shared runner).
#include "Game/Tests/GameTestSupport.h"

#include "Game/Common/GameImage.h"
#include "Game/Session/SeatView.h"
#include "Game/Common/Tests/Support/StartedRoutines.h"
#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Common/TextLabel.h"
#include "Managed/Api/Animation/Animator.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/Iterator.h"

namespace seat_view_tests
{

using namespace game_test;
using game::PlayerInfo;
using game::PlayerSeatView;

namespace
{
    // Fixture for one seat built by hand on the fake engine. SetUp fills the fields that
    // ShowPlayer writes to but leaves badgeOne, badgeTwo and animator unset, so most tests also
    // run on a seat without badges.
    class SeatViewTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            // This is set before the first AddScript and put back to null in TearDown, because it
            // belongs to the engine and not to the seat.
            Engine().transformClass = ClassOf<MorvaEngine::RectTransform>();  // the labels draw UI images
            seat = AddScript<PlayerSeatView>("Seat");
            seat->fullLayout = Engine().CreateGameObject("Normal");
            seat->compactLayout = Engine().CreateGameObject("Compact");
            // A plain TextLabel serves as the figure, since the tests read nothing from it but its
            // enabled flag.
            seat->figureBehaviour = AddScript<game::TextLabel>("Figure");
            seat->anchor = seat->figureBehaviour;
            seat->markOne = Engine().CreateGameObject("MarkOne");
            seat->markTwo = Engine().CreateGameObject("MarkTwo");
            seat->avatarImage = AddScript<game::GameImage>("Avatar");
            seat->nameLabel = AddScript<MorvaEngine::UI::Text>("Name");
            seat->compactNameLabel = AddScript<MorvaEngine::UI::Text>("CompactName");
            seat->amountLabel = AddScript<MorvaEngine::UI::Text>("Amount");
            seat->compactAmountLabel = AddScript<MorvaEngine::UI::Text>("CompactAmount");
            seat->numberLabel = AddScript<game::TextLabel>("Number");
            seat->secondNumberLabel = AddScript<game::TextLabel>("SecondNumber");
            seat->flagObject = Engine().CreateGameObject("Flag");
            // The runner is a static field, so it would outlive the test; TearDown clears it
            // before the base class tears down.
            game::BaseFun::coroutineRunner = AddScript<game::TextLabel>("Runner");
        }
        void TearDown() override
        {
            game::BaseFun::coroutineRunner = nullptr;
            Engine().transformClass = nullptr;
            GameTest::TearDown();
        }
        // The default number 7 is not negative, so both number labels show. Pass -1 to hide them.
        static Ref<PlayerInfo> Player(int32_t number = 7)
        {
            Ref<PlayerInfo> p = New<PlayerInfo>();
            p->UserId = 1234;
            p->Nickname = QUORAX_STR("Ann");
            p->Coins = 560;
            p->Counter = number;
            return p;
        }
        static bool Active(Ref<MorvaEngine::GameObject> o) { return o->get_activeSelf(); }
        static std::string TextOf(Ref<MorvaEngine::UI::Text> t) { return Utf8(t->get_text()); }

        Ref<PlayerSeatView> seat;
        GameLogCapture log;  // the labels have no character sprites
    };

    // The name label stays empty and the layouts and number label stay active, which shows that
    // ShowPlayer stops after deactivating the seat.
    TEST_F(SeatViewTest, ANullPlayerOnlyDeactivatesTheSeat)
    {
        seat->ShowPlayer(nullptr);
        EXPECT_FALSE(Active(seat->get_gameObject()));
        EXPECT_EQ("", TextOf(seat->nameLabel));
        EXPECT_TRUE(Active(seat->fullLayout));
        EXPECT_TRUE(Active(seat->numberLabel->get_gameObject()));
    }

    TEST_F(SeatViewTest, TheCompactLayoutHidesThePictureAndStillFillsBothLayoutsLabels)
    {
        // The layout is chosen before the record is shown, as ShowPlayer is the call whose result
        // is checked here.
        seat->SetCompact(true);
        seat->ShowPlayer(Player());
        EXPECT_TRUE(Active(seat->get_gameObject()));
        EXPECT_FALSE(Active(seat->fullLayout));
        EXPECT_TRUE(Active(seat->compactLayout));
        EXPECT_FALSE(seat->avatarImage->get_enabled());
        EXPECT_EQ("Ann", TextOf(seat->nameLabel));
        EXPECT_EQ("Ann", TextOf(seat->compactNameLabel));
        EXPECT_EQ("560", TextOf(seat->amountLabel));
        EXPECT_EQ("560", TextOf(seat->compactAmountLabel));
    }

    TEST_F(SeatViewTest, TheNumberFieldShowsOrHidesBothNumberLabels)
    {
        // The border lies between -1 and 0: -1 hides both labels, while 0 is a real number and
        // shows as "0".
        seat->ShowPlayer(Player(-1));
        EXPECT_FALSE(Active(seat->numberLabel->get_gameObject()));
        EXPECT_FALSE(Active(seat->secondNumberLabel->get_gameObject()));
        seat->ShowPlayer(Player(0));
        for (const Ref<game::TextLabel>& label : { seat->numberLabel, seat->secondNumberLabel })
        {
            EXPECT_TRUE(Active(label->get_gameObject()));
            EXPECT_EQ("0", Utf8(label->get_Tag()));
        }
    }

    TEST_F(SeatViewTest, BadgesFlagAndMarksFollowTheRecord)
    {
        seat->hideAvatar = true;
        Ref<PlayerInfo> p = Player();
        p->Kind = 1;
        p->State = 2;
        p->FlagB = true;
        // The value in entry 0 picks the mark: 2 shows markTwo and leaves markOne hidden.
        p->Marks->at(0) = 2;
        seat->badgeOne = AddScript<game::TextLabel>("BadgeOne");
        seat->badgeTwo = AddScript<game::TextLabel>("BadgeTwo");
        seat->ShowPlayer(p);
        EXPECT_TRUE(seat->badgeOne->get_enabled());
        EXPECT_FALSE(seat->badgeTwo->get_enabled());
        EXPECT_TRUE(Active(seat->flagObject));
        EXPECT_TRUE(seat->figureBehaviour->get_enabled());
        EXPECT_FALSE(seat->avatarImage->get_enabled());  // the figure instead of the picture
        EXPECT_FALSE(Active(seat->markOne));
        EXPECT_TRUE(Active(seat->markTwo));
    }

    TEST_F(SeatViewTest, TheFigureIsRebuiltOnlyForANewKindOrPartAndNotWhileARebuildRuns)
    {
        // Created before the first ShowPlayer so that the first rebuild is caught. A caught
        // routine does not run by itself, so busy stays true until the test steps it.
        StartedRoutines started;
        seat->hideAvatar = true;
        Ref<PlayerInfo> p = Player();
        seat->ShowPlayer(p);
        EXPECT_EQ(1, started.count);
        EXPECT_TRUE(seat->busy);

        p->Slots->at(1) = 5;  // dropped: the rebuild still runs
        seat->ShowPlayer(p);
        EXPECT_EQ(1, started.count);

        // The rebuild asks the figure builder on the shared runner and then comes back idle.
        Ref<System::Collections::IEnumerator> rebuild = started.routine;
        // The first step starts the builder as a second routine, taking the count from 1 to 2; the
        // second step ends the rebuild and clears busy.
        EXPECT_TRUE(rebuild->MoveNext());
        EXPECT_EQ(2, started.count);
        EXPECT_FALSE(rebuild->MoveNext());
        EXPECT_FALSE(seat->busy);

        seat->ShowPlayer(p);  // the dropped part now differs from the last request
        EXPECT_EQ(3, started.count);
        started.routine = nullptr;
        // The third rebuild is never stepped, so busy is cleared by hand. With the same record
        // shown again, the count staying at 3 can then only mean that nothing changed.
        seat->busy = false;
        seat->ShowPlayer(p);
        EXPECT_EQ(3, started.count);

        // Outside figure mode nothing is built.
        seat->hideAvatar = false;
        // A new kind and a cleared busy flag remove the other two reasons for not building, so the
        // count of 3 comes from the mode alone.
        p->AvatarKind = 1;
        seat->busy = false;
        seat->ShowPlayer(p);
        EXPECT_EQ(3, started.count);
    }

    TEST_F(SeatViewTest, ASeatWithoutAFigureAnchorOrPlayerBuildsNoFigure)
    {
        StartedRoutines started;
        seat->hideAvatar = true;  // figure mode
        seat->anchor = nullptr;   // a flat seat panel
        // UpdateFigure is called directly, so the check covers its own guards and not those of
        // ShowPlayer. A refused request must leave busy false, or later requests would be dropped.
        seat->UpdateFigure(Player());
        EXPECT_EQ(0, started.count);
        EXPECT_FALSE(seat->busy);
        seat->anchor = seat->figureBehaviour;
        seat->UpdateFigure(Ref<PlayerInfo>());
        EXPECT_EQ(0, started.count);
        EXPECT_FALSE(seat->busy);
        // The anchor back: the next request builds.
        seat->UpdateFigure(Player());
        // This record has the same values as the one refused for want of an anchor. It builds all
        // the same, so a refused request is not remembered as the last one.
        EXPECT_EQ(1, started.count);
    }

    TEST_F(SeatViewTest, AnInvisibleSeatKeepsTheNormalLayoutAndTheFigureHidden)
    {
        seat->hideAvatar = true;
        seat->SetVisible(false);
        EXPECT_FALSE(seat->get_Visible());
        EXPECT_FALSE(seat->figureBehaviour->get_enabled());
        // Showing a player must not bring back what SetVisible(false) hid: the layout and the
        // figure both stay off.
        seat->ShowPlayer(Player());
        EXPECT_FALSE(Active(seat->fullLayout));
        EXPECT_FALSE(seat->figureBehaviour->get_enabled());
        seat->SetVisible(true);
        // The record is shown again after the seat turns visible, and the layout and figure are
        // checked only after both calls.
        seat->ShowPlayer(Player());
        EXPECT_TRUE(Active(seat->fullLayout));
        EXPECT_TRUE(seat->figureBehaviour->get_enabled());
    }

    TEST_F(SeatViewTest, AnimatorValuesReachOnlyALiveFigure)
    {
        seat->SetAnimInt(3, 1);  // no figure yet: nothing
        // The animator is attached by hand because no builder runs in this test.
        seat->animator = Cast<MorvaEngine::Animator>(Engine().AddComponent(Engine().CreateGameObject("Figure"), ClassOf<MorvaEngine::Animator>()));
        seat->SetAnimInt(3, 1);
        // The recorded arguments are the receiver, the parameter id 3 and the value 1.
        EXPECT_EQ("<Animator>, 3, 1", fake_engine::Recorder().Last("MorvaEngine.Animator::SetIntegerID(System.Int32,System.Int32)")->args);
    }
}

}  // namespace seat_view_tests
