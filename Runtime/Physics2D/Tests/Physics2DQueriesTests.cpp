/*
 * Exercises the 2D physics queries: filter normalisation, ray casts, point overlaps, rays along
 * the depth axis, hit-to-object lookup, instance ID lookup and the script bindings above them.
 * Tests build a small scene from the fixture's helpers, run a query through the manager and
 * compare the count, order and contents of the results. The two switches that live in the settings
 * rather than in the filter are changed by reading a small stored layout into the fixture's
 * settings object. Scenes are laid out so that expected distances follow from box centres and half
 * widths.
 */
#include "Runtime/Physics2D/Tests/Physics2DTestSupport.h"

#include <math.h>

#include "Runtime/Core/Geometry/Ray.h"
#include "Runtime/Objects/Tests/ManagerSettingsTestSupport.h"
#include "Runtime/Physics2D/Colliders/BoxCollider2D.h"
#include "Runtime/Physics2D/Colliders/CircleCollider2D.h"
#include "Runtime/Physics2D/Colliders/PolygonCollider2D.h"
#include "Runtime/Physics2D/Queries/Physics2DQueries.h"
#include "Runtime/Physics2D/ScriptBindings/Physics2DBindings.h"

namespace physics2dqueriestest
{
    using namespace physics2dtest;

    // A stored form of the settings that holds just the two query switches. The type string and
    // field names have to match those the settings serialize, since the converting read pairs
    // fields by name.
    struct StoredQuerySwitches
    {
        bool queriesHitTriggers = true;
        bool queriesStartInColliders = true;
        template<class T>
        void Transfer(T& transfer)
        {
            transfer.Transfer(queriesHitTriggers, "m_QueriesHitTriggers");
            transfer.Transfer(queriesStartInColliders, "m_QueriesStartInColliders");
        }
        static const char* GetTypeString() { return "Physics2DSettings"; }
    };

    class Physics2DQueriesTest : public Physics2DFixture
    {
    protected:
        // A static unit box (size s) at a world position.
        BoxCollider2D* Box(const char* name, Vector3f position, float size = 1.0f)
        {
            BoxCollider2D* box = AddCollider<BoxCollider2D>(MakeObject(name, position));
            box->SetSize(Vector2f(size, size));
            return box;
        }

        // Goes through the serialized form, so fields the layout does not name, such as gravity or
        // the layer matrix, keep their current values. The change stays in m_Settings until the
        // next call, so a test sets both switches each time.
        void SetQuerySwitches(bool hitTriggers, bool startInColliders)
        {
            StoredQuerySwitches stored;
            stored.queriesHitTriggers = hitTriggers;
            stored.queriesStartInColliders = startInColliders;
            managertest::ConvertingReadFrom(*m_Settings, stored);
        }

        // maxCount is the capacity of hits; the result is the number of entries filled, never more
        // than that.
        int Cast(Vector2f origin, Vector2f direction, float distance, const ContactFilter2D& filter, RaycastHit2D* hits,
                 int maxCount)
        {
            return Manager().Raycast(origin, direction, distance, filter, hits, maxCount);
        }
    };

    TEST(ContactFilter2DTest, NormalisationClampsAndSwaps)
    {
        struct Case
        {
            float minDepth, maxDepth, minAngle, maxAngle;
            float wantMinDepth, wantMaxDepth, wantMinAngle, wantMaxAngle;
        };
        // Row by row: infinite depths become the largest finite floats and NaN angles open the
        // full range; infinities given the wrong way round still end as the full depth range, and
        // -5 degrees clamps to 0; the reversed pairs 5..1 and 350..10 are put in order; 720 and
        // infinity both clamp to the largest angle, while equal zero depths stay as they are.
        const Case cases[] = {
            {-INFINITY, INFINITY, NAN, NAN, -3.4028235e38f, 3.4028235e38f, 0.0f, kQueryMaxNormalAngle},
            {INFINITY, -INFINITY, -5.0f, -5.0f, -3.4028235e38f, 3.4028235e38f, 0.0f, 0.0f},
            {5.0f, 1.0f, 350.0f, 10.0f, 1.0f, 5.0f, 10.0f, 350.0f},
            {0.0f, 0.0f, 720.0f, INFINITY, 0.0f, 0.0f, kQueryMaxNormalAngle, kQueryMaxNormalAngle},
        };
        for (const Case& c : cases)
        {
            ContactFilter2D filter;
            filter.minDepth = c.minDepth;
            filter.maxDepth = c.maxDepth;
            filter.minNormalAngle = c.minAngle;
            filter.maxNormalAngle = c.maxAngle;
            filter.Normalize();
            EXPECT_FLOAT_EQ(c.wantMinDepth, filter.minDepth);
            EXPECT_FLOAT_EQ(c.wantMaxDepth, filter.maxDepth);
            EXPECT_FLOAT_EQ(c.wantMinAngle, filter.minNormalAngle);
            EXPECT_FLOAT_EQ(c.wantMaxAngle, filter.maxNormalAngle);
        }
    }

    TEST_F(Physics2DQueriesTest, RayStartingInsideListsThatColliderFirst)
    {
        // The box spans -1..1 on both axes, so the origin of the ray lies inside it.
        BoxCollider2D* inside = Box("Inside", Vector3f(0.0f, 0.0f, 0.0f), 2.0f);
        BoxCollider2D* ahead = Box("Ahead", Vector3f(5.0f, 0.0f, 0.0f));
        RaycastHit2D hits[4];
        ASSERT_EQ(2, Cast(Vector2f(0.0f, 0.0f), Vector2f(1.0f, 0.0f), 10.0f, ContactFilter2D(), hits, 4));
        EXPECT_EQ(inside, hits[0].collider);
        EXPECT_FLOAT_EQ(0.0f, hits[0].fraction);
        EXPECT_FLOAT_EQ(0.0f, hits[0].distance);
        // No surface is crossed at the start point, so the normal is the reverse of the ray's
        // direction, (1, 0) turned into (-1, 0).
        EXPECT_FLOAT_EQ(-1.0f, hits[0].normal.x);
        EXPECT_FLOAT_EQ(0.0f, hits[0].normal.y);
        EXPECT_EQ(ahead, hits[1].collider);
        // The near face of a unit box centred at 5 is at 5 - 0.5 = 4.5.
        EXPECT_NEAR(4.5f, hits[1].distance, 1e-4f);

        // With starting inside colliders switched off, the first box drops out altogether and the
        // one ahead moves to index 0.
        SetQuerySwitches(true, false);
        ASSERT_EQ(1, Cast(Vector2f(0.0f, 0.0f), Vector2f(1.0f, 0.0f), 10.0f, ContactFilter2D(), hits, 4));
        EXPECT_EQ(ahead, hits[0].collider);
    }

    TEST_F(Physics2DQueriesTest, InfiniteDistanceReportsFractionAsDistance)
    {
        Box("Far", Vector3f(8.0f, 0.0f, 0.0f));
        RaycastHit2D hit;
        // The direction has length 3 on purpose of the check: the distance below is in world
        // units, 8 - 0.5 = 7.5, and not 2.5 direction lengths.
        ASSERT_EQ(1, Cast(Vector2f(0.0f, 0.0f), Vector2f(3.0f, 0.0f), INFINITY, ContactFilter2D(), &hit, 1));
        EXPECT_NEAR(7.5f, hit.distance, 1e-3f);
        // A fraction of an infinite length has no meaning, so the field repeats the distance.
        EXPECT_NEAR(7.5f, hit.fraction, 1e-3f);
        EXPECT_NEAR(7.5f, hit.point.x, 1e-3f);
        EXPECT_FLOAT_EQ(-1.0f, hit.normal.x);

        ASSERT_EQ(1, Cast(Vector2f(0.0f, 0.0f), Vector2f(1.0f, 0.0f), 10.0f, ContactFilter2D(), &hit, 1));
        // The same face seen by a ray of length 10 lies at 7.5 / 10 = 0.75.
        EXPECT_NEAR(0.75f, hit.fraction, 1e-4f) << "a finite ray reports its fraction";
        // A ray of length 5 ends before the face at 7.5.
        EXPECT_EQ(0, Cast(Vector2f(0.0f, 0.0f), Vector2f(1.0f, 0.0f), 5.0f, ContactFilter2D(), &hit, 1));
        // Zero capacity gives zero hits, although the same ray with room for one finds the box.
        EXPECT_EQ(0, Cast(Vector2f(0.0f, 0.0f), Vector2f(1.0f, 0.0f), 10.0f, ContactFilter2D(), &hit, 0));
    }

    // Five boxes compete for two slots. Creation order would put x = 9 and x = 3 in the buffer, so
    // the expected pair, x = 3 then x = 5, shows that hits are ranked by distance before the list
    // is cut to its capacity.
    TEST_F(Physics2DQueriesTest, ResultsKeepTheNearestHits)
    {
        BoxCollider2D* boxes[5];
        const char* names[] = {"B0", "B1", "B2", "B3", "B4"};
        const float xs[] = {9.0f, 3.0f, 7.0f, 5.0f, 11.0f};  // listed out of order
        for (int i = 0; i < 5; ++i)
            boxes[i] = Box(names[i], Vector3f(xs[i], 0.0f, 0.0f));
        RaycastHit2D hits[2];
        ASSERT_EQ(2, Cast(Vector2f(0.0f, 0.0f), Vector2f(1.0f, 0.0f), 20.0f, ContactFilter2D(), hits, 2));
        EXPECT_EQ(boxes[1], hits[0].collider);
        EXPECT_EQ(boxes[3], hits[1].collider);
    }

    // A trigger is reported when the filter and the settings both allow it; either one alone is
    // not enough.
    TEST_F(Physics2DQueriesTest, TriggersNeedTheFilterAndTheSettings)
    {
        BoxCollider2D* trigger = Box("Trigger", Vector3f(3.0f, 0.0f, 0.0f));
        trigger->SetIsTrigger(true);
        struct Case
        {
            bool useTriggers;
            bool settingsHit;
            int want;
        };
        for (const Case& c : {Case{false, true, 0}, Case{true, false, 0}, Case{true, true, 1}})
        {
            // The second switch stays on so that the hit trigger switch is the one setting that
            // differs between cases.
            SetQuerySwitches(c.settingsHit, true);
            ContactFilter2D filter;
            filter.useTriggers = c.useTriggers;
            RaycastHit2D hit;
            EXPECT_EQ(c.want, Cast(Vector2f(0.0f, 0.0f), Vector2f(1.0f, 0.0f), 10.0f, filter, &hit, 1))
                << c.useTriggers << c.settingsHit;
            // The point is the centre of the trigger, so the overlap query must give the same
            // answer as the ray under the same two conditions.
            ColliderList2D found;
            EXPECT_EQ(c.want, Manager().OverlapPoint(Vector2f(3.0f, 0.0f), filter, nullptr, found));
        }
    }

    TEST_F(Physics2DQueriesTest, ColliderWithTwoFixturesIsListedOnceAtTheNearest)
    {
        // A U open to +y: two convex pieces along the ray (x 0..1 and 2..3), joined below it.
        PolygonCollider2D* u = AddCollider<PolygonCollider2D>(MakeObject("U"));
        // The path count is set before SetPath, which fills an existing slot.
        Polygon2D paths;
        paths.SetPathCount(1);
        Polygon2D::Path path;
        for (const Vector2f& p : {Vector2f(0, 0), Vector2f(3, 0), Vector2f(3, 3), Vector2f(2, 3), Vector2f(2, 1),
                                  Vector2f(1, 1), Vector2f(1, 3), Vector2f(0, 3)})
            path.push_back(p);
        paths.SetPath(0, path);
        u->SetPaths(paths);
        // Guards the test's premise: with a single convex shape, one hit would prove nothing about
        // merging several shapes of a collider.
        ASSERT_GE(u->GetShapeCount(), 2u);
        RaycastHit2D hits[4];
        // At y = 2 the ray passes through both arms, entering at x = 0 and x = 2. They belong to
        // one collider, so one hit remains, the nearer: from -1 to 0 is a distance of 1.
        ASSERT_EQ(1, Cast(Vector2f(-1.0f, 2.0f), Vector2f(1.0f, 0.0f), 10.0f, ContactFilter2D(), hits, 4));
        EXPECT_EQ(u, hits[0].collider);
        EXPECT_NEAR(1.0f, hits[0].distance, 1e-3f);
    }

    TEST_F(Physics2DQueriesTest, LayerDepthAndNormalAngleFilters)
    {
        // The cast runs in the x-y plane; the z of 2 matters just to the depth filter, and layer 5
        // to the mask.
        BoxCollider2D* box = Box("Box", Vector3f(3.0f, 0.0f, 2.0f));
        box->GetGameObject().SetLayer(5);
        struct Case
        {
            const char* what;
            ContactFilter2D filter;
            int want;
        };
        // Starts from a default filter and applies one row's changes, so each row of the const
        // table names the fields it cares about and leaves the rest at their defaults.
        auto make = [](auto setup) {
            ContactFilter2D filter;
            setup(filter);
            return filter;
        };
        // The rows pair a filter that admits the box with one that rejects it. The depth bounds in
        // the third row are given as 3 and 1, and the box at z = 2 still passes, so the query has
        // to order the bounds itself. The outside flag turns the same 1..3 range into a rejection.
        const Case cases[] = {
            {"layer 5 in the mask", make([](ContactFilter2D& f) { f.useLayerMask = 1; f.layerMask = 1u << 5; }), 1},
            {"layer 5 not in the mask", make([](ContactFilter2D& f) { f.useLayerMask = 1; f.layerMask = ~(1u << 5); }), 0},
            {"depth 1..3", make([](ContactFilter2D& f) { f.useDepth = 1; f.minDepth = 3.0f; f.maxDepth = 1.0f; }), 1},
            {"outside depth 1..3", make([](ContactFilter2D& f) { f.useDepth = 1; f.useOutsideDepth = 1; f.minDepth = 1.0f; f.maxDepth = 3.0f; }), 0},
            // The hit's normal points at 180 degrees (back along the ray).
            {"angles 170..190", make([](ContactFilter2D& f) { f.useNormalAngle = 1; f.minNormalAngle = 170.0f; f.maxNormalAngle = 190.0f; }), 1},
            {"angles 0..90", make([](ContactFilter2D& f) { f.useNormalAngle = 1; f.minNormalAngle = 0.0f; f.maxNormalAngle = 90.0f; }), 0},
        };
        for (const Case& c : cases)
        {
            RaycastHit2D hit;
            EXPECT_EQ(c.want, Cast(Vector2f(0.0f, 0.0f), Vector2f(1.0f, 0.0f), 10.0f, c.filter, &hit, 1)) << c.what;
        }
    }

    TEST_F(Physics2DQueriesTest, OutsideNormalAngleAcceptsZeroDegrees)
    {
        Box("Box", Vector3f(0.0f, 0.0f, 0.0f));
        ContactFilter2D filter;
        filter.useNormalAngle = 1;
        filter.minNormalAngle = 350.0f;
        filter.maxNormalAngle = 10.0f;
        RaycastHit2D hit;
        // Cast from the right towards -x: the normal is (1, 0), 0 degrees, below the swapped 10..350.
        EXPECT_EQ(0, Cast(Vector2f(5.0f, 0.0f), Vector2f(-1.0f, 0.0f), 10.0f, filter, &hit, 1));
        // The flag inverts the test: 0 degrees lies outside 10..350, so the same cast is now
        // accepted. This is how a range that wraps through zero, from 350 up to 10, can be
        // expressed.
        filter.useOutsideNormalAngle = 1;
        ASSERT_EQ(1, Cast(Vector2f(5.0f, 0.0f), Vector2f(-1.0f, 0.0f), 10.0f, filter, &hit, 1));
        EXPECT_FLOAT_EQ(1.0f, hit.normal.x);
    }

    // Results come in ascending z, not in creation order: the box at -1 precedes the one at 4
    // although it was added later.
    TEST_F(Physics2DQueriesTest, OverlapPointSortsByDepth)
    {
        BoxCollider2D* back = Box("Back", Vector3f(0.0f, 0.0f, 4.0f));
        BoxCollider2D* front = Box("Front", Vector3f(0.2f, 0.0f, -1.0f));
        Box("Aside", Vector3f(5.0f, 0.0f, 0.0f));
        ColliderList2D found;
        // At x = 0.1 the point lies in Back, which spans -0.5..0.5, and in Front, which spans
        // -0.3..0.7, but not in Aside, which starts at 4.5.
        ASSERT_EQ(2, Manager().OverlapPoint(Vector2f(0.1f, 0.0f), ContactFilter2D(), nullptr, found));
        EXPECT_EQ(front, found[0]);
        EXPECT_EQ(back, found[1]);
        found.clear();
        // The third argument names a collider to leave out, so Back alone remains.
        EXPECT_EQ(1, Manager().OverlapPoint(Vector2f(0.1f, 0.0f), ContactFilter2D(), front, found));
    }

    // These rays travel along z, and each collider counts as a flat shape at its object's z. Order
    // therefore follows the ray's direction, not the z value.
    TEST_F(Physics2DQueriesTest, RayIntersectionFollowsTheRaysDepthOrder)
    {
        BoxCollider2D* near = Box("Near", Vector3f(0.0f, 0.0f, 1.0f), 2.0f);
        BoxCollider2D* far = Box("Far", Vector3f(0.0f, 0.0f, 5.0f), 2.0f);
        Box("Behind", Vector3f(0.0f, 0.0f, -20.0f), 2.0f);
        RaycastHitList2D hits;
        // Starting at z = -10 and moving up the axis, the ray meets z = 1 after 11 units and z = 5
        // after 15; the box at -20 lies behind the start.
        const Ray down(Vector3f(0.1f, 0.2f, -10.0f), Vector3f(0.0f, 0.0f, 1.0f));
        ASSERT_EQ(2, Manager().GetRayIntersection(down, INFINITY, ~0u, hits));
        EXPECT_EQ(near, hits[0].collider);
        EXPECT_EQ(far, hits[1].collider);
        EXPECT_FLOAT_EQ(11.0f, hits[0].distance);
        // With an infinite distance the fraction repeats the distance, as in the planar cast.
        EXPECT_FLOAT_EQ(11.0f, hits[0].fraction);
        EXPECT_FLOAT_EQ(0.1f, hits[0].point.x);
        EXPECT_FLOAT_EQ(0.2f, hits[0].point.y);

        // The reversed ray reaches from z = 10 to z = -2, so it meets Far after 5 units and Near
        // after 9, in the opposite order to before.
        const Ray up(Vector3f(0.0f, 0.0f, 10.0f), Vector3f(0.0f, 0.0f, -1.0f));
        ASSERT_EQ(2, Manager().GetRayIntersection(up, 12.0f, ~0u, hits)) << "the box at -20 is out of reach";
        EXPECT_EQ(far, hits[0].collider);
        EXPECT_FLOAT_EQ(5.0f, hits[0].distance);
        EXPECT_FLOAT_EQ(5.0f / 12.0f, hits[0].fraction);

        // A ray that never changes its z crosses no collider plane, even though it runs at the
        // very depth of Near and through its outline.
        const Ray parallel(Vector3f(-5.0f, 0.0f, 1.0f), Vector3f(1.0f, 0.0f, 0.0f));
        EXPECT_EQ(0, Manager().GetRayIntersection(parallel, INFINITY, ~0u, hits));
        // The list still held two hits from the previous call, so finding it empty shows that the
        // query clears its output.
        EXPECT_TRUE(hits.empty());

        RaycastHit2D first;
        ASSERT_TRUE(Manager().GetRayIntersectionFirst(down, ~0u, first, INFINITY));
        EXPECT_EQ(near, first.collider);
        // Moving Near to layer 3 and clearing that bit in the mask makes the single-hit form skip
        // it and return the next one along the ray.
        near->GetGameObject().SetLayer(3);
        ASSERT_TRUE(Manager().GetRayIntersectionFirst(down, ~(1u << 3), first, INFINITY));
        EXPECT_EQ(far, first.collider);
    }

    TEST_F(Physics2DQueriesTest, HitGameObjectIsTheAttachedBodysObject)
    {
        Rigidbody2D* body = MakeBody("Body");
        GameObject* child = MakeObject("Child", Vector3f(0.0f, 0.0f, 0.0f), &body->GetGameObject());
        // The lookup is tested by itself: no query runs, and the hit is zeroed with its collider
        // filled in by hand.
        RaycastHit2D hit{};
        hit.collider = AddCollider<CircleCollider2D>(child);
        // The collider sits on the child, but it is attached to the body on the parent, and the
        // body's object is the one returned.
        EXPECT_EQ(&body->GetGameObject(), Manager().GetHitGameObject(hit));
        BoxCollider2D* alone = Box("Alone", Vector3f(4.0f, 0.0f, 0.0f));
        hit.collider = alone;
        // Without a body, the collider's own object is the answer.
        EXPECT_EQ(&alone->GetGameObject(), Manager().GetHitGameObject(hit));
        hit.collider = nullptr;
        EXPECT_EQ(nullptr, Manager().GetHitGameObject(hit));
    }

    TEST_F(Physics2DQueriesTest, CollidersFromInstanceIDsSkipMissingOnes)
    {
        BoxCollider2D* box = Box("Box", Vector3f(0.0f, 0.0f, 0.0f));
        GameObject* bare = MakeObject("Bare");
        // Four kinds of ID: a game object with a collider, an ID that resolves to nothing, an
        // object without a collider, and a collider itself.
        const int32_t ids[] = {box->GetGameObject().GetInstanceID(), 987654321, bare->GetInstanceID(), box->GetInstanceID()};
        Collider2D* found[4] = {};
        ASSERT_EQ(2, Manager().GetCollidersFromInstanceIDs(ids, found, 4));
        // Matches are packed to the front with no gaps for the two misses, and the same collider
        // appears twice because duplicates are kept.
        EXPECT_EQ(box, found[0]);
        EXPECT_EQ(box, found[1]);
    }
}

namespace physics2dquerybindingstest
{
    using namespace physics2dtest;

    class Physics2DQueryBindingsTest : public Physics2DFixture
    {
    };

    // The parts of the bindings that need no managed object.
    TEST_F(Physics2DQueryBindingsTest, EmptyCallsAnswerNothing)
    {
        // The box lies across the ray used below, at 2.5..3.5 of a length of 10, so the zero that
        // follows comes from the null result array and not from an empty scene.
        AddCollider<BoxCollider2D>(MakeObject("Box", Vector3f(3.0f, 0.0f, 0.0f)));
        const Vector2f origin(0.0f, 0.0f);
        const Vector2f direction(1.0f, 0.0f);
        ContactFilter2D filter;
        EXPECT_EQ(0, Physics2DBindings::INTERNAL_CALL_Internal_RaycastNonAlloc(&origin, &direction, 10.0f, &filter, nullptr));
        EXPECT_EQ(nullptr, Physics2DBindings::GetColliderFromInstanceID(0));
        EXPECT_EQ(nullptr, Physics2DBindings::GetRigidbodyFromInstanceID(0));
        EXPECT_EQ(nullptr, Physics2DBindings::GetColliderFromInstanceID(987654321));

        RaycastHit2D hit;
        hit.collider = reinterpret_cast<Collider2D*>(&hit);  // what managed memory may hold
        // Pointing away from the box makes the cast miss, and a miss must still overwrite the
        // collider field with null rather than leave or follow the old pointer.
        const Vector2f away(-1.0f, 0.0f);
        Physics2DBindings::INTERNAL_CALL_Internal_Raycast(&origin, &away, 10.0f, &filter, &hit);
        EXPECT_EQ(nullptr, hit.collider);
    }
}
