// The effector base's entry points as the listener and the filter call them: a record per
// contact and side while it touches, the begin hook only while enabled, the per-step call,
// and the collider mask in place of the layer matrix.

#include "Runtime/Physics2D/Tests/Physics2DTestSupport.h"

#include "Runtime/Objects/BaseObjects/ClassList.h"
#include "Runtime/Physics2D/Colliders/BoxCollider2D.h"
#include "Runtime/Physics2D/Colliders/CircleCollider2D.h"
#include "Runtime/Physics2D/Effectors/Effector2D.h"

// An effector kind that counts what reaches it.
class CountingEffector2D : public Effector2D
{
    MORVA_OBJECT_CLASS(CountingEffector2D, Effector2D)
public:
    // The class row below the type registers the same number, so the two must be changed together.
    enum { kClassID = 902411 };
    CountingEffector2D(MemLabelIdentifier label, CreationMode mode) : Effector2D(label, mode) {}
    void OnContactBegin(EffectorContact&) override { ++begins; }
    void OnContactPreSolve(EffectorContact&) override { ++preSolves; }
    void FixedUpdateEffector(float) override { ++steps; }
    // The tests read GetContactRecords, so this kind has to ask for its contacts to be recorded.
    bool RecordsContacts() const override { return true; }
    bool SupportsTriggerColliders() const override { return true; }
    bool SupportsSolidColliders() const override { return true; }

    int begins = 0;
    int preSolves = 0;
    int steps = 0;

protected:
    // A protected destructor keeps test code from deleting an instance directly or putting one on
    // the stack; SetUp gets its instance through AddComponent.
    ~CountingEffector2D() override {}
};

MORVA_ADD_CLASS_ROW(CountingEffector2D, "", 902411, 248, false);

namespace effector2d_hooks_tests
{
    using physics2dtest::Physics2DFixture;

    class Effector2DHooksTest : public Physics2DFixture
    {
    protected:
        void SetUp() override
        {
            // The base fixture is set up first because the objects below are made with its
            // helpers.
            Physics2DFixture::SetUp();
            GameObject* platform = MakeObject("Platform");
            surface = AddCollider<BoxCollider2D>(platform);
            surface->SetSize(Vector2f(10.0f, 1.0f));
            effector = static_cast<CountingEffector2D*>(AddComponent(*platform, TypeOf<CountingEffector2D>()));
            surface->SetUsedByEffector(true);
            // With the platform at the origin, its 1 high box ends at y 0.5. The ball's centre at
            // 0.99 is 0.49 above that, close enough for the first Step to find the two touching.
            ball = MakeBody("Ball", Vector3f(0.0f, 0.99f, 0.0f));
            ballCollider = AddCollider<CircleCollider2D>(&ball->GetGameObject());
        }

        BoxCollider2D* surface = nullptr;
        CountingEffector2D* effector = nullptr;
        Rigidbody2D* ball = nullptr;
        CircleCollider2D* ballCollider = nullptr;
    };

    TEST_F(Effector2DHooksTest, RecordsContactsWhileTheyTouch)
    {
        ASSERT_EQ(effector, surface->GetEffector());
        Step();
        // An assertion that stops the test, since element 0 is read next. The reference taken
        // there must be used before the next Step, which empties the records.
        ASSERT_EQ(1u, effector->GetContactRecords().size());
        const EffectorContact& record = effector->GetContactRecords()[0];
        EXPECT_EQ(surface, record.effectorCollider);
        EXPECT_EQ(ballCollider, record.targetCollider);
        EXPECT_EQ(ball->GetBody(), record.targetBody);
        EXPECT_EQ(1, effector->begins);
        // Begin happens once per contact, so it is pinned to 1; pre-solve may run more often, so
        // it has just a lower bound.
        EXPECT_GE(effector->preSolves, 1);
        EXPECT_EQ(1, effector->steps) << "after the step, with records";

        ball->GetTransformPtr()->SetPosition(Vector3f(0.0f, 5.0f, 0.0f));
        Step();
        EXPECT_TRUE(effector->GetContactRecords().empty()) << "the ended contact is forgotten";
        // The count is taken after the step that ended the contact, so the comparison covers a
        // step that starts without records.
        const int steps = effector->steps;
        Step();
        EXPECT_EQ(steps, effector->steps) << "no records: no step";
    }

    TEST_F(Effector2DHooksTest, AwakingWithCodeOrAnimationRefreshesTheColliders)
    {
        Step();
        ASSERT_EQ(1u, effector->GetContactRecords().size());
        struct Case
        {
            // The raw awake mode handed to AwakeAfterLoad: 8 leaves the body asleep, while 0, 4
            // and 16 wake it.
            int mode;
            bool wakes;
        };
        for (const Case& c : {Case{8, false}, Case{0, true}, Case{4, true}, Case{16, true}})
        {
            // The body is put to sleep in every round; otherwise a wake from the round before
            // would pass for this one's.
            ball->GetBody()->SetAwake(false);
            effector->AwakeAfterLoad(c.mode);
            EXPECT_EQ(c.wakes, ball->GetBody()->IsAwake()) << c.mode;
        }
        // A disabled effector refreshes nothing.
        effector->SetEnabled(false);
        ball->GetBody()->SetAwake(false);
        // Mode 0 woke the body in the loop above, so the disabled state is what makes the
        // difference here.
        effector->AwakeAfterLoad(0);
        EXPECT_FALSE(ball->GetBody()->IsAwake());
    }

    TEST_F(Effector2DHooksTest, ADisabledEffectorRecordsButIsNotTold)
    {
        // Disabling comes before the first step, so the contact starts while the effector is off.
        // Recording goes on regardless; the three hook counts stay at 0.
        effector->SetEnabled(false);
        Step();
        EXPECT_EQ(1u, effector->GetContactRecords().size());
        EXPECT_EQ(0, effector->begins);
        EXPECT_EQ(0, effector->preSolves);
        EXPECT_EQ(0, effector->steps) << "out of the manager's list while disabled";
    }

    TEST_F(Effector2DHooksTest, TheColliderMaskReplacesTheLayerMatrix)
    {
        // The filter is asked directly and no step is run, so the answers depend on the layers,
        // the mask and the effector flags alone.
        WorldContactFilter2D filter;
        b2Fixture* platform = surface->GetShape(0)->GetPrimaryFixture();
        b2Fixture* target = ballCollider->GetShape(0)->GetPrimaryFixture();
        ball->GetGameObject().SetLayer(5);
        EXPECT_TRUE(filter.ShouldCollide(platform, target));
        // Clearing bit 5 of a full mask leaves 0xFFFFFFDF, which admits the other 31 layers and
        // refuses the ball's.
        effector->SetColliderMask(~(1u << 5));
        EXPECT_FALSE(filter.ShouldCollide(platform, target)) << "layer 5 is masked out";
        // The answer must not depend on which of the two fixtures comes first.
        EXPECT_FALSE(filter.ShouldCollide(target, platform));
        effector->SetUseColliderMask(false);
        EXPECT_TRUE(filter.ShouldCollide(platform, target)) << "without the mask the layer matrix decides";

        // A collider marked for an effector its object does not have touches no masked effector.
        effector->SetUseColliderMask(true);
        // With all bits set the mask admits layer 5 again, so the refusal below can come only from
        // the ball's own effector mark.
        effector->SetColliderMask(~0u);
        ballCollider->SetUsedByEffector(true);
        // The fixture is fetched again, so the check does not rely on the collider keeping its old
        // one when it is marked.
        target = ballCollider->GetShape(0)->GetPrimaryFixture();
        EXPECT_FALSE(filter.ShouldCollide(platform, target));
    }
}
