// The collision push helpers over the two-deck and the card-game-4 rules: the push only for
// the tag of the active seat's view position, along that position's direction, and none once
// the four-seat table's hand is over.
#include "Game/Tests/GameTestSupport.h"

#include <string>

#include "Game/Common/PushHelperTexts.h"
#include "Game/Games/CardGame4/CardGame4Rules.h"
#include "Game/Games/CardGame4/FiveSeatPush.h"
#include "Game/Games/TwoDeck/FourSeatPush.h"
#include "Game/Games/TwoDeck/TwoDeckRules.h"
#include "Managed/Api/Physics/Physics.h"
#include "Managed/Api/Tests/ApiTestSupport.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"

namespace push_helpers_tests
{
    using namespace game_test;
    namespace texts = game::push_helper_texts;
    using game::cardgame4::CardGame4Rules;
    using game::twodeck::TwoDeckRules;

    // Feeds made-up collisions to the push components and reads the resulting forces from the call
    // recorder. Each component looks up the current table through a static, takes the active seat
    // from it and compares that seat's view position with the tag of the body that hit. A test
    // therefore sets the table up, makes it current, starts the component and then collides. The
    // recorder keeps adding up calls, so it is reset wherever a later check must not see earlier
    // pushes.
    constexpr const char* kAddForce = "MorvaEngine.Rigidbody::INTERNAL_CALL_AddForce(MorvaEngine.Rigidbody,MorvaEngine.Vector3&,MorvaEngine.ForceMode)";

    class PushHelpersTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            // The tags must be defined before HitBy puts them on a body. The four-seat test takes
            // its tags from this list too.
            for (const char* tag : texts::kFiveSeatTags)
                Engine().definedTags.push_back(tag);
        }
        void TearDown() override
        {
            // The current tables are static and would outlast the test, so both are cleared
            // whichever one was used.
            TwoDeckRules::SetCurrent(nullptr);
            CardGame4Rules::SetCurrent(nullptr);
            GameTest::TearDown();
        }
        // A collision with a body tagged for view position `position`.
        Ref<MorvaEngine::Collision> HitBy(int32_t position)
        {
            Ref<MorvaEngine::GameObject> body = Engine().CreateGameObject("Body");
            // Positions count from 1 and the array from 0, so position 3 takes element 2; a
            // position of 0 would read before the array.
            body->set_tag(Str(texts::kFiveSeatTags[position - 1]));
            Ref<MorvaEngine::Rigidbody> rigidbody = Cast<MorvaEngine::Rigidbody>(Engine().AddComponent(body, ClassOf<MorvaEngine::Rigidbody>()));
            Ref<MorvaEngine::Collision> collision = Ref<MorvaEngine::Collision>::FromObject(QuoraxObjectNew(ClassOf<MorvaEngine::Collision>()));
            // The body is the only collision data filled in, so a push that comes to read anything
            // else needs it set here.
            api_test::SetField(collision, TypeOf<MorvaEngine::Collision>(), "m_Rigidbody", rigidbody);
            return collision;
        }
        static std::string Forces()
        {
            std::string out;
            for (const fake_engine::RecordedCall& call : fake_engine::Recorder().Of(kAddForce))
                out += "(" + call.args.substr(call.args.find(',') + 2) + ")";
            return out;
        }
    };

    TEST_F(PushHelpersTest, TheFourSeatTablePushesTheActiveSeatsTagOnly)
    {
        Ref<TwoDeckRules> table = New<TwoDeckRules>();
        table->playerCount = 4;
        table->mySeatValue = 1;  // seat n is view position n
        table->record.recordType = TwoDeckRules::kPlay;
        table->record.turnSeat = 3;
        TwoDeckRules::SetCurrent(table);
        Ref<game::twodeck::FourSeatPush> push = AddScript<game::twodeck::FourSeatPush>("Wall");
        push->Start();
        push->OnCollisionEnter(HitBy(2));  // position 2's tag while position 3 plays
        EXPECT_EQ(Forces(), "");
        push->OnCollisionEnter(HitBy(3));
        EXPECT_EQ(Forces(), "(0, 0, 100, 0)");
        // The hand is over: no push at all.
        table->record.recordType = TwoDeckRules::kHandEnd;
        // Without this the push made while position 3 was playing would still be listed.
        fake_engine::Recorder().Reset();
        push->OnCollisionEnter(HitBy(3));
        EXPECT_EQ(Forces(), "");
        // Without a table: the null-reference error.
        TwoDeckRules::SetCurrent(nullptr);
        // A missing table is not skipped quietly: the collision raises, unlike one after the hand
        // has ended.
        EXPECT_TRUE(Raises<System::NullReferenceException>([&] { push->OnCollisionEnter(HitBy(3)); }));
    }

    TEST_F(PushHelpersTest, TheFiveSeatTablePushesAlongItsPositionsDirections)
    {
        Ref<CardGame4Rules> table = New<CardGame4Rules>();
        table->mySeatValue = 1;
        CardGame4Rules::SetCurrent(table);
        Ref<game::cardgame4::FiveSeatPush> push = AddScript<game::cardgame4::FiveSeatPush>("Wall");
        push->Start();
        // Listed from position 1 to 5: the first is pushed back along z, the next two towards
        // positive x and the last two towards negative x.
        const char* expected[] = { "(0, 0, -50, 0)", "(50, 0, 0, 0)", "(50, 0, 0, 0)", "(-50, 0, 0, 0)", "(-50, 0, 0, 0)" };
        for (int32_t position = 1; position <= 5; ++position)
        {
            table->state.currentSeat = (uint8_t)position;
            fake_engine::Recorder().Reset();
            push->OnCollisionEnter(HitBy(position));
            // The remainder wraps the neighbour round: position 1 is followed by 2, and position 5
            // by 1. Both hits come before the check, so a wrong push would show as a second group.
            push->OnCollisionEnter(HitBy(position % 5 + 1));  // another position's tag: nothing
            EXPECT_EQ(Forces(), expected[position - 1]) << position;
        }
    }
}
