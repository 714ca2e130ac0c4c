// The contact dispatch: the pair table's growth, probing and order, the record states and
// their messages, receivers and normals, sleeping pairs, the filter's body-type rule,
// callbacks on disable and destruction refused during delivery.

#include "Runtime/Physics2D/Tests/Physics2DTestSupport.h"

#include <algorithm>

#include "Runtime/Objects/Tests/ManagerSettingsTestSupport.h"
#include "Runtime/Physics2D/Colliders/BoxCollider2D.h"
#include "Runtime/Physics2D/Colliders/CircleCollider2D.h"
#include "Runtime/Physics2D/Colliders/PolygonCollider2D.h"
#include "Runtime/Physics2D/Contacts/ColliderPairTable2D.h"

namespace contact_dispatch2d_tests
{
    using physics2dtest::Journal2D;
    using physics2dtest::JournalLines;
    using physics2dtest::Physics2DFixture;

    // Follows contacts from the Box2D world to the messages that objects receive. A step lets the
    // listener note touching colliders as pairs in a hash table; a flush then walks the table and
    // sends enter, stay or exit to both sides. Recorders on the objects write what arrives into a
    // shared journal, which the tests clear between steps and compare as lines of message,
    // receiver and other object. The table and the body filter are also tested directly, without a
    // step.
    struct StoredCallbackSwitches
    {
        bool changeStopsCallbacks;
        bool callbacksOnDisable;
        template<class T>
        void Transfer(T& transfer)
        {
            transfer.Transfer(changeStopsCallbacks, "m_ChangeStopsCallbacks");
            transfer.Transfer(callbacksOnDisable, "m_CallbacksOnDisable");
            // Two one-byte bools come before this, so the data is brought back to an aligned
            // position.
            transfer.Align();
        }
        static const char* GetTypeString() { return "Physics2DSettings"; }
    };

    // What the recorder actions reach (they take no captures).
    InstanceID s_BallObject = kInstanceIDNone;
    // Kept as instance IDs and not pointers, so that an action can find out whether the object
    // still exists. MakeFloorAndBall sets both.
    InstanceID s_FloorObject = kInstanceIDNone;

    // Gives null for an object that is gone. The cast does not check the type, so the ID must be
    // that of a GameObject.
    GameObject* ObjectOf(InstanceID id)
    {
        Object* object = Object::IDToPointer(id);
        return object != nullptr ? static_cast<GameObject*>(object) : nullptr;
    }

    // Makes up a distinct address for each n to serve as a key. Nothing is stored there, so such a
    // pointer must not be followed.
    const Collider2D* FakeCollider(uintptr_t n) { return reinterpret_cast<const Collider2D*>(n * 16); }

    // The caller supplies the hash as the third argument, which lets the test choose the buckets.
    // With 32 buckets the hashes 5, 37 and 69 all start at bucket 5; the second key moves on by 1
    // to bucket 6, the third by 2 more to bucket 8, and bucket 7 stays free.
    TEST(ColliderPairTable2D, GrowsShrinksAndProbesAsFixed)
    {
        ColliderPairTable2D<int> table(kMemPhysics2D);
        EXPECT_EQ(32u, table.GetBucketCount());
        bool inserted = false;
        // Three keys of one home bucket: home, +1, then +2 more (triangular steps).
        table.Insert(FakeCollider(1), FakeCollider(2), 5, inserted) = 1;
        table.Insert(FakeCollider(3), FakeCollider(4), 5 + 32, inserted) = 2;
        table.Insert(FakeCollider(5), FakeCollider(6), 5 + 64, inserted) = 3;
        EXPECT_TRUE(table.IsLive(5) && table.IsLive(6) && table.IsLive(8));
        EXPECT_FALSE(table.IsLive(7));
        // Reads the bucket directly, to show that the third key and its value landed there.
        EXPECT_EQ(3, table.GetBucket(8).GetValue());
        // The same pair with the same hash; the flag it sets tells a new entry from one that was
        // found.
        table.Insert(FakeCollider(1), FakeCollider(2), 5, inserted);
        EXPECT_FALSE(inserted) << "a known pair is found, not added";

        // The 13 keys for i from 3 to 15 join the three above, which makes 16.
        for (uintptr_t i = 3; i < 16; ++i)
            table.Insert(FakeCollider(100 + i), FakeCollider(200 + i), (uint32_t)i * 7919u, inserted);
        EXPECT_EQ(16u, table.GetLiveCount());
        EXPECT_EQ(32u, table.GetBucketCount()) << "16 live fit in 32 buckets";
        table.Insert(FakeCollider(300), FakeCollider(301), 77, inserted);
        EXPECT_EQ(64u, table.GetBucketCount()) << "the 17th makes 64";
        // Each key is erased with the hash it was inserted with. Four entries stay: the first
        // three and the one at 300.
        for (uintptr_t i = 3; i < 16; ++i)
            EXPECT_TRUE(table.Erase(FakeCollider(100 + i), FakeCollider(200 + i), (uint32_t)i * 7919u));
        EXPECT_EQ(64u, table.GetBucketCount()) << "erasing never shrinks by itself";
        // Brings the count to 5, and a fifth of 64 buckets is 12.8, so the table goes back to 32.
        table.Insert(FakeCollider(400), FakeCollider(401), 99, inserted);
        EXPECT_EQ(32u, table.GetBucketCount()) << "the next insertion halves a table below a fifth full";
        EXPECT_EQ(5u, table.GetLiveCount());
        // The entry has been through a growth, 13 erasures and a halving, and is still found by
        // its old hash.
        EXPECT_NE(nullptr, table.Find(FakeCollider(5), FakeCollider(6), 5 + 64));
    }

    // Adds the floor and ball scene that most tests share, a way to set the two callback switches,
    // and short access to the journal lines and the contact listener.
    class ContactDispatchTest : public Physics2DFixture
    {
    protected:
        // Sets both switches through a read of stored settings. A test calls it before the
        // contacts it is about.
        void SetSwitches(bool changeStops, bool onDisable)
        {
            StoredCallbackSwitches stored{changeStops, onDisable};
            managertest::ConvertingReadFrom(*m_Settings, stored);
        }

        // A static floor of width 10 at y = 0 and a dynamic ball resting on it.
        void MakeFloorAndBall(GameObject*& floor, Rigidbody2D*& ball)
        {
            floor = MakeObject("Floor");
            // The floor's top is at 0.5 and the ball's lowest point at 0.99 - 0.5 = 0.49, so the
            // two touch in the very first step.
            AddCollider<BoxCollider2D>(floor)->SetSize(Vector2f(10.0f, 1.0f));
            AddRecorder(floor);
            ball = MakeBody("Ball", Vector3f(0.0f, 0.99f, 0.0f));
            AddCollider<CircleCollider2D>(&ball->GetGameObject());
            AddRecorder(&ball->GetGameObject());
            s_BallObject = ball->GetGameObject().GetInstanceID();
            s_FloorObject = floor->GetInstanceID();
        }

        // Counts whole equal lines, so tests need not rely on the order in which the two sides
        // receive their messages.
        static size_t Count(const std::vector<std::string>& lines, const std::string& line)
        {
            return (size_t)std::count(lines.begin(), lines.end(), line);
        }

        CollisionListener2D& Listener() { return *Physics2DState::Get()->GetContactListener(); }
    };

    TEST_F(ContactDispatchTest, EnterStayExitOfACollision)
    {
        GameObject* floor = nullptr;
        Rigidbody2D* ball = nullptr;
        MakeFloorAndBall(floor, ball);
        Step();
        std::vector<std::string> lines = JournalLines();
        EXPECT_EQ(1u, Count(lines, "OnCollisionEnter2D Ball Floor"));
        EXPECT_EQ(1u, Count(lines, "OnCollisionEnter2D Floor Ball"));
        // Emptied before each further step, so that the lines belong to that step alone.
        Journal2D().clear();
        Step();
        lines = JournalLines();
        EXPECT_EQ(1u, Count(lines, "OnCollisionStay2D Ball Floor"));
        Journal2D().clear();
        // Lifted clear of the floor, so the contact ends within the next step and its flush
        // reports the exit.
        ball->GetTransformPtr()->SetPosition(Vector3f(0.0f, 5.0f, 0.0f));
        Step();
        lines = JournalLines();
        EXPECT_EQ(1u, Count(lines, "OnCollisionExit2D Ball Floor"));
        EXPECT_EQ(1u, Count(lines, "OnCollisionExit2D Floor Ball"));
        // Just the two exits: the step that ends a contact sends no stay as well.
        EXPECT_EQ(2u, lines.size());
        EXPECT_EQ(0u, Listener().GetPairs().GetLiveCount()) << "erased at the flush that reported the exit";
    }

    TEST_F(ContactDispatchTest, ReceiversSeeOppositeNormalsAndTheirOwnSide)
    {
        GameObject* floor = nullptr;
        Rigidbody2D* ball = nullptr;
        MakeFloorAndBall(floor, ball);
        // The first step gives the enter, the second the stay that is looked at here.
        Step(2);
        const physics2dtest::Received2D* atBall = nullptr;
        const physics2dtest::Received2D* atFloor = nullptr;
        // Keeps pointers into the journal; they hold because nothing is stepped or cleared after
        // this.
        for (const physics2dtest::Received2D& r : Journal2D())
        {
            if (r.message != "OnCollisionStay2D")
                continue;
            (r.receiver == "Ball" ? atBall : atFloor) = &r;
        }
        ASSERT_NE(nullptr, atBall);
        ASSERT_NE(nullptr, atFloor);
        EXPECT_EQ("Ball", atBall->own);
        EXPECT_EQ("Floor", atFloor->own);
        ASSERT_EQ(1u, atBall->record.contacts.size());
        ASSERT_GE(atBall->record.contacts[0].pointCount, 1);
        // The record keeps one normal from collider B to A; each side sees it towards itself.
        const Collision2DRecord& record = atBall->record;
        // Which of the two colliders is A and which is B is not fixed, so the test finds out
        // before it reads the normal.
        const bool ballIsB = record.colliderB->GetGameObjectPtr() == &ball->GetGameObject();
        // If the ball is A, the normal from B to A already points up at it and y is 1. If the ball
        // is B, the normal points down with y = -1, and the factor -1 turns it to 1.
        const float towardsBall = record.contacts[0].normal[1] * (ballIsB ? -1.0f : 1.0f);
        EXPECT_NEAR(1.0f, towardsBall, 1e-4f) << "from the floor up to the ball";
        // Both sides get the same pair, but each record names the receiver's own collider.
        EXPECT_EQ(record.receiver, ballIsB ? record.colliderB : record.colliderA);
        EXPECT_EQ(atFloor->record.receiver, ballIsB ? record.colliderA : record.colliderB);
    }

    // Several pairs in one flush: each delivered record carries its own pair's contacts (the
    // fixtures of its two colliders, the point under its ball), whatever else the flush holds.
    TEST_F(ContactDispatchTest, EachRecordOfAFlushCarriesItsOwnContacts)
    {
        GameObject* floor = MakeObject("Floor");
        AddCollider<BoxCollider2D>(floor)->SetSize(Vector2f(20.0f, 1.0f));
        // Neighbouring balls are at least 4 apart, so a point taken from another ball's contact
        // misses the tolerance of 0.05 by far.
        const float xs[] = {-6.0f, -2.0f, 3.0f, 7.0f};
        // The last character of the name is the index into xs, which the loop over the journal
        // reads back. The floor has no recorder, so just the balls appear there.
        const char* const names[] = {"Ball0", "Ball1", "Ball2", "Ball3"};
        for (int i = 0; i < 4; ++i)
        {
            Rigidbody2D* ball = MakeBody(names[i], Vector3f(xs[i], 0.99f, 0.0f));
            AddCollider<CircleCollider2D>(&ball->GetGameObject());
            AddRecorder(&ball->GetGameObject());
        }
        Step(2);
        int seen = 0;
        for (const physics2dtest::Received2D& r : Journal2D())
        {
            if (r.message != "OnCollisionStay2D")
                continue;
            const int i = r.receiver.back() - '0';
            // Checked before the index is used on xs.
            ASSERT_TRUE(i >= 0 && i < 4) << r.receiver;
            ++seen;
            const Collision2DRecord& record = r.record;
            ASSERT_EQ(1u, record.contacts.size()) << r.receiver;
            const ContactEntry2D& contact = record.contacts[0];
            // Both fixtures must belong to the two colliders of the record; one from another pair
            // would show that contacts were mixed up.
            for (const b2Fixture* fixture : {contact.fixtureA, contact.fixtureB})
            {
                const Collider2D* collider = GetColliderOfFixture(fixture);
                EXPECT_TRUE(collider == record.colliderA || collider == record.colliderB) << r.receiver;
            }
            ASSERT_GE(contact.pointCount, 1) << r.receiver;
            EXPECT_NEAR(xs[i], contact.points[0][0], 0.05f) << r.receiver << ": the point under its own ball";
        }
        // Without this count the test would pass if no stay had arrived and the loop had checked
        // nothing.
        EXPECT_EQ(4, seen) << "one stay for each ball";
    }

    TEST_F(ContactDispatchTest, TriggerEnteredAndLeftBeforeAFlush)
    {
        GameObject* zone = MakeObject("Zone");
        BoxCollider2D* trigger = AddCollider<BoxCollider2D>(zone);
        trigger->SetIsTrigger(true);
        AddRecorder(zone);
        Rigidbody2D* body = MakeBody("Visitor", Vector3f(0.0f, 0.0f, 0.0f));
        // Without gravity the visitor moves just when the test moves it.
        body->SetGravityScale(0.0f);
        AddCollider<CircleCollider2D>(&body->GetGameObject());
        // Two library steps with one flush after them: touched in the first, gone in the second.
        World().Step(kFixedStep, 8, 3);
        // Moved out of the zone before anything was flushed, so the enter is still waiting when
        // the contact ends.
        body->GetTransformPtr()->SetPosition(Vector3f(10.0f, 0.0f, 0.0f));
        World().Step(kFixedStep, 8, 3);
        Listener().FlushCallbacks(nullptr, true);
        // The flush must send both messages, enter first, although the two no longer touch. Only
        // the zone has a recorder, so the visitor's side does not show.
        EXPECT_EQ((std::vector<std::string>{"OnTriggerEnter2D Zone Visitor", "OnTriggerExit2D Zone Visitor"}),
                  JournalLines());
    }

    TEST_F(ContactDispatchTest, ANewContactOfThePairKeepsItStaying)
    {
        // Two separate squares of one collider; the ball moves from over one to the other.
        GameObject* ground = MakeObject("Ground");
        PolygonCollider2D* polygon = AddCollider<PolygonCollider2D>(ground);
        Polygon2D paths;
        Polygon2D::Path left, right;
        for (const Vector2f& p : {Vector2f(-3, -1), Vector2f(-1, -1), Vector2f(-1, 0), Vector2f(-3, 0)})
            left.push_back(p);
        for (const Vector2f& p : {Vector2f(1, -1), Vector2f(3, -1), Vector2f(3, 0), Vector2f(1, 0)})
            right.push_back(p);
        paths.SetPathCount(2);
        paths.SetPath(0, left);
        paths.SetPath(1, right);
        polygon->SetPaths(paths);
        // Two shapes mean that the ball gets a new contact when it changes squares, which is what
        // the test is about.
        ASSERT_EQ(2u, polygon->GetShapeCount());
        // The squares' tops are at y = 0, so a ball of radius 0.5 at 0.49 overlaps the left one by
        // 0.01.
        Rigidbody2D* ball = MakeBody("Ball", Vector3f(-2.0f, 0.49f, 0.0f));
        AddCollider<CircleCollider2D>(&ball->GetGameObject());
        AddRecorder(&ball->GetGameObject());
        Step(2);
        Journal2D().clear();
        // In one step the contact with the left square ends and one with the right square begins.
        ball->GetTransformPtr()->SetPosition(Vector3f(2.0f, 0.49f, 0.0f));
        Step();
        // The state belongs to the pair of colliders and not to a single contact, so the change
        // gives one stay, with no exit or enter.
        EXPECT_EQ((std::vector<std::string>{"OnCollisionStay2D Ball Ground"}), JournalLines());
    }

    TEST_F(ContactDispatchTest, SleepingPairsGetNoStay)
    {
        GameObject* floor = nullptr;
        Rigidbody2D* ball = nullptr;
        MakeFloorAndBall(floor, ball);
        Rigidbody2D* top = MakeBody("Top", Vector3f(0.0f, 2.0f, 0.0f));
        AddCollider<CircleCollider2D>(&top->GetGameObject());
        AddRecorder(&top->GetGameObject());
        // Runs until both balls sleep; the limit of 400 steps, 8 seconds at 0.02 each, keeps a
        // pile that does not settle from looping forever.
        for (int i = 0; i < 400 && (ball->GetBody()->IsAwake() || top->GetBody()->IsAwake()); ++i)
            Step();
        // Shows that the loop ended because the balls sleep and not because it ran out of steps.
        ASSERT_FALSE(ball->GetBody()->IsAwake());
        ASSERT_FALSE(top->GetBody()->IsAwake());
        Journal2D().clear();
        Step();
        EXPECT_TRUE(JournalLines().empty()) << "neither the ball on the floor nor the two balls";
        // The pairs are floor with ball and ball with top. They remain in the table, as the
        // colliders still touch.
        EXPECT_EQ(2u, Listener().GetPairs().GetLiveCount()) << "the pairs are kept";
    }

    TEST_F(ContactDispatchTest, ChildColliderMessagesGoToItsObjectThenTheBodys)
    {
        GameObject* floor = MakeObject("Floor");
        AddCollider<BoxCollider2D>(floor)->SetSize(Vector2f(10.0f, 1.0f));
        Rigidbody2D* body = MakeBody("Body", Vector3f(0.0f, 0.99f, 0.0f));
        AddRecorder(&body->GetGameObject());
        // The child has no rigidbody, so its collider belongs to the parent's body and both
        // objects have a say in its messages.
        GameObject* child = MakeObject("Child", Vector3f(0.0f, 0.99f, 0.0f), &body->GetGameObject());
        AddCollider<CircleCollider2D>(child);
        AddRecorder(child);
        // A second collider on the body itself, 3 to the side; the floor reaches 5 from its
        // centre, so this one touches as well.
        AddCollider<CircleCollider2D>(&body->GetGameObject())->SetOffset(Vector2f(3.0f, 0.0f));
        Step();
        // Pair order is bucket order; within the child's pair its object comes first, then the body's.
        const std::vector<std::string> lines = JournalLines();
        // Two lines come from the child's pair, to the child and to the body, and one from the
        // body's own pair.
        ASSERT_EQ(3u, lines.size());
        EXPECT_EQ(1u, Count(lines, "OnCollisionEnter2D Child Floor"));
        EXPECT_EQ(2u, Count(lines, "OnCollisionEnter2D Body Floor")) << "the body's own collider's once, the child's once";
        const size_t at = (size_t)(std::find(lines.begin(), lines.end(), "OnCollisionEnter2D Child Floor") - lines.begin());
        // Guards the access below: it also fails if the child's line was not found or is the last
        // one.
        ASSERT_LT(at + 1, lines.size());
        EXPECT_EQ("OnCollisionEnter2D Body Floor", lines[at + 1]);
    }

    // Runs the same disabling under both settings. With callbacks on disable the exit is sent
    // inside SetEnabled, without a step; without them the journal stays empty until the next
    // flush.
    TEST_F(ContactDispatchTest, DisablingWithCallbacksOnDisableExitsAtOnce)
    {
        SetSwitches(false, true);
        GameObject* floor = nullptr;
        Rigidbody2D* ball = nullptr;
        MakeFloorAndBall(floor, ball);
        Step();
        Journal2D().clear();
        ball->GetGameObject().QueryComponent<CircleCollider2D>()->SetEnabled(false);
        std::vector<std::string> lines = JournalLines();
        EXPECT_EQ(1u, Count(lines, "OnCollisionExit2D Ball Floor"));
        EXPECT_EQ(1u, Count(lines, "OnCollisionExit2D Floor Ball"));
        // The pair is erased at once as well, so a later flush has nothing left to report.
        EXPECT_EQ(0u, Listener().GetPairs().GetLiveCount());

        SetSwitches(false, false);
        // Brings the contact back, so that the second half starts from a touching pair too.
        ball->GetGameObject().QueryComponent<CircleCollider2D>()->SetEnabled(true);
        Step();
        Journal2D().clear();
        ball->GetGameObject().QueryComponent<CircleCollider2D>()->SetEnabled(false);
        EXPECT_TRUE(JournalLines().empty()) << "left to the next flush";
        Step();
        EXPECT_EQ(1u, Count(JournalLines(), "OnCollisionExit2D Ball Floor"));
    }

    TEST_F(ContactDispatchTest, ChangeStopsTheRemainingSends)
    {
        // Callbacks on disable are off, so the disabling inside the action adds no exit lines to
        // the count.
        SetSwitches(true, false);
        GameObject* floor = nullptr;
        Rigidbody2D* ball = nullptr;
        MakeFloorAndBall(floor, ball);
        // Disables both colliders of the pair from within the first enter message. Normally ball
        // and floor would each get an enter; with the switch on, the second is held back.
        physics2dtest::SetRecorderAction([](const physics2dtest::Received2D& r) {
            if (r.message == "OnCollisionEnter2D")
                for (InstanceID id : {s_BallObject, s_FloorObject})
                    if (GameObject* go = ObjectOf(id))
                        if (Collider2D* collider = go->QueryComponent<Collider2D>())
                            collider->SetEnabled(false);
        });
        Step();
        EXPECT_EQ(1u, JournalLines().size()) << "the first receiver disabled a collider of the pair";
    }

    TEST_F(ContactDispatchTest, ImmediateDestructionIsRefusedDuringDelivery)
    {
        GameObject* floor = nullptr;
        Rigidbody2D* ball = nullptr;
        MakeFloorAndBall(floor, ball);
        serializetest::LogCapture log;
        // Tries to destroy the floor while the ball's message is being delivered, when the pair in
        // progress still refers to the floor's collider.
        physics2dtest::SetRecorderAction([](const physics2dtest::Received2D& r) {
            if (r.receiver == "Ball")
                if (GameObject* go = ObjectOf(s_FloorObject))
                    DestroyObjectImmediate(go);
        });
        Step();
        // An empty journal would let the loop below pass without a check.
        ASSERT_FALSE(Journal2D().empty());
        for (const physics2dtest::Received2D& r : Journal2D())
            EXPECT_NE(0, r.restrictions & kCallbackRestrictionPhysicsAndAnimationEvents);
        // Looked up by ID, so a destroyed floor would come back as null.
        EXPECT_NE(nullptr, Object::IDToPointer(floor->GetInstanceID())) << "the floor survives";
        // The flag must be down again after the step, or destruction would stay refused outside
        // delivery too.
        EXPECT_EQ(0, GetCallbackRestrictionFlags() & kCallbackRestrictionPhysicsAndAnimationEvents) << "restored";
    }

    // Asks the filter directly about pairs of fixtures, without a step. Two kinematic bodies are
    // refused unless one collider is a trigger. A kinematic and a dynamic body pass that rule, and
    // the ignored pairs then decide.
    TEST_F(ContactDispatchTest, NonDynamicPairsNeedFullKinematicContactsOrATrigger)
    {
        Rigidbody2D* a = MakeBody("A");
        Rigidbody2D* b = MakeBody("B");
        a->SetBodyType(kRigidbodyKinematic);
        b->SetBodyType(kRigidbodyKinematic);
        BoxCollider2D* boxA = AddCollider<BoxCollider2D>(&a->GetGameObject());
        BoxCollider2D* boxB = AddCollider<BoxCollider2D>(&b->GetGameObject());
        WorldContactFilter2D filter;
        // Held throughout the test, as nothing done below changes boxA. The fixture of boxB is
        // fetched anew each time, because its collider is changed in between.
        b2Fixture* fixtureA = boxA->GetShape(0)->GetPrimaryFixture();
        EXPECT_FALSE(filter.ShouldCollide(fixtureA, boxB->GetShape(0)->GetPrimaryFixture()));
        boxB->SetIsTrigger(true);
        EXPECT_TRUE(filter.ShouldCollide(fixtureA, boxB->GetShape(0)->GetPrimaryFixture()));
        boxB->SetIsTrigger(false);
        // Turning the collider off and on must not bring the pair back; it is refused again once
        // the trigger is gone.
        boxB->SetEnabled(false);
        boxB->SetEnabled(true);
        EXPECT_FALSE(filter.ShouldCollide(fixtureA, boxB->GetShape(0)->GetPrimaryFixture()));

        // The ignored pairs and the layer matrix decide for the others.
        Rigidbody2D* c = MakeBody("C");
        BoxCollider2D* boxC = AddCollider<BoxCollider2D>(&c->GetGameObject());
        b2Fixture* fixtureC = boxC->GetShape(0)->GetPrimaryFixture();
        EXPECT_TRUE(filter.ShouldCollide(fixtureA, fixtureC));
        // Given as C and A but asked for as A and C below: the order of the two does not matter.
        Manager().SetCollisionIgnored(boxC, boxA, true);
        EXPECT_FALSE(filter.ShouldCollide(fixtureA, fixtureC));
        EXPECT_TRUE(Manager().IsCollisionIgnored(boxA, boxC));
        // After this fixtureC must not be used any more; the last check goes by the colliders.
        c->GetGameObject().SetActive(false);
        EXPECT_FALSE(Manager().IsCollisionIgnored(boxA, boxC)) << "deactivation forgets the collider's ignored pairs";
    }
}
