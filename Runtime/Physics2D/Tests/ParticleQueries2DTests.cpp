/*
 * Sends moving circles through the manager's particle queries and checks the collision records and
 * trigger flags that come back. Particle lists are packed four to a block by Blocks. The fixture's
 * Intersect then passes them to IntersectParticles, which fills a list of records that name their
 * particle, collider and body. TestParticleTriggers instead writes its answer into the result
 * lanes of the blocks it is given. The closing test runs both queries on eight threads over one
 * set of colliders and compares the output byte for byte.
 */
#include "Runtime/Physics2D/Tests/Physics2DTestSupport.h"

#include <thread>
#include <vector>

#include "Runtime/Objects/Tests/ManagerSettingsTestSupport.h"
#include "Runtime/Physics2D/Colliders/BoxCollider2D.h"
#include "Runtime/Physics2D/Colliders/CircleCollider2D.h"
#include "Runtime/Physics2D/Colliders/EdgeCollider2D.h"
#include "Runtime/Physics2D/Library/Physics2DTuning.h"
#include "Runtime/Physics2D/Queries/ParticleQueries2D.h"

namespace particlequeries2dtest
{
    using namespace physics2dtest;
    using CollisionList = dynamic_array<ParticleCollision2D, alignof(ParticleCollision2D)>;

    // Carries a single settings field under its serialized name, so a test can switch trigger hits
    // off by having the settings read it, as a load would.
    struct StoredTriggerSwitch
    {
        bool queriesHitTriggers = true;
        template<class T>
        void Transfer(T& transfer)
        {
            transfer.Transfer(queriesHitTriggers, "m_QueriesHitTriggers");
        }
        static const char* GetTypeString() { return "Physics2DSettings"; }
    };

    struct Particle
    {
        b2Vec2 start;
        b2Vec2 end;
        float radius;
        float z;
    };

    // Blocks of four as a particle module lays them out; the last block's spare lanes copy
    // the last particle.
    std::vector<ParticleQueryBlock2D> Blocks(const std::vector<Particle>& particles)
    {
        // Rounds up: five particles give (5 + 3) / 4 = 2 blocks. An empty list gives no blocks, so
        // the loop does not run and size() - 1 below is never evaluated.
        std::vector<ParticleQueryBlock2D> blocks((particles.size() + 3) / 4);
        for (size_t i = 0; i < blocks.size() * 4; ++i)
        {
            // With three particles, slot 3 takes min(3, 2) = 2 and repeats the third particle.
            const size_t source = std::min(i, particles.size() - 1);
            const Particle& p = particles[source];
            ParticleQueryBlock2D& block = blocks[i / 4];
            const int lane = (int)(i % 4);
            // The index is the slot number, not the source. A spare lane therefore carries an
            // index at or beyond the real particle count, distinct from that of the particle it
            // copies.
            block.index[lane] = (int32_t)i;
            block.startX[lane] = p.start.x;
            block.startY[lane] = p.start.y;
            block.startZ[lane] = p.z;
            block.endX[lane] = p.end.x;
            block.endY[lane] = p.end.y;
            block.endZ[lane] = p.z;
            block.radius[lane] = p.radius;
            // Trigger tests set flags without clearing them, so the lanes have to start at zero.
            block.result[lane] = 0;
        }
        return blocks;
    }

    class ParticleQueries2DTest : public Physics2DFixture
    {
    protected:
        // Makes a collider without a rigidbody. The size is the full edge length: size 1 at x 5
        // spans 4.5 to 5.5.
        BoxCollider2D* Box(const char* name, Vector3f position, float size = 1.0f)
        {
            BoxCollider2D* box = AddCollider<BoxCollider2D>(MakeObject(name, position));
            box->SetSize(Vector2f(size, size));
            return box;
        }

        // The block count is rounded up, so particleCount is passed as well to tell real lanes
        // from padding. The defaults let every layer through and allow 64 candidates.
        CollisionList Intersect(const std::vector<Particle>& particles, int particleCount, uint32_t layerMask = ~0u,
                                int maxCandidates = 64)
        {
            std::vector<ParticleQueryBlock2D> blocks = Blocks(particles);
            CollisionList collisions;
            Manager().IntersectParticles(blocks.data(), (int)blocks.size(), particleCount, collisions, layerMask, maxCandidates);
            return collisions;
        }
    };

    TEST_F(ParticleQueries2DTest, CrossingParticleGetsOneRecordPushedOut)
    {
        BoxCollider2D* box = Box("Wall", Vector3f(5.0f, 0.0f, 2.0f));
        const CollisionList collisions = Intersect({{b2Vec2(0.0f, 0.0f), b2Vec2(10.0f, 0.0f), 0.1f, 2.0f}}, 1);
        ASSERT_EQ(1u, collisions.size());
        const ParticleCollision2D& c = collisions[0];
        EXPECT_EQ(0, c.particleIndex);
        EXPECT_FLOAT_EQ(0.0f, c.start[0]);
        EXPECT_FLOAT_EQ(2.0f, c.start[2]);
        // The movement is 10 units long, yet 1 is expected: the record holds a unit direction.
        EXPECT_FLOAT_EQ(1.0f, c.direction[0]);
        EXPECT_FLOAT_EQ(0.0f, c.direction[2]);
        // The normal points from the wall back towards the particle, against its movement.
        EXPECT_NEAR(-1.0f, c.normal[0], 1e-5f);
        EXPECT_NEAR(0.0f, c.normal[1], 1e-5f);
        // Touching at x 4.4 (the wall at 4.5 less the radius), then out along the normal.
        const float touch = 4.4f;
        EXPECT_LT(c.point[0], touch);
        EXPECT_LE(touch - c.point[0], GetPhysics2DTuning().maxLinearCorrection + 1e-5f);
        EXPECT_NEAR(0.0f, c.point[1], 1e-5f);
        EXPECT_FLOAT_EQ(2.0f, c.point[2]);
        EXPECT_EQ(box->GetInstanceID(), c.colliderInstanceID);
        EXPECT_EQ(box->GetInstanceID(), c.bodyInstanceID) << "no rigidbody: the collider stands for it";
    }

    TEST_F(ParticleQueries2DTest, StartInsideIsPushedOutByAtMostTheCorrectionLimit)
    {
        // The box spans -2 to 2. From x 0.5 the right face is nearest, 1.5 away, against 2 for top
        // and bottom and 2.5 for the left, hence the normal along +x.
        Box("Wall", Vector3f(0.0f, 0.0f, 0.0f), 4.0f);
        const CollisionList collisions = Intersect({{b2Vec2(0.5f, 0.0f), b2Vec2(0.5f, 0.0f), 0.1f, 0.0f}}, 1);
        ASSERT_EQ(1u, collisions.size());
        const ParticleCollision2D& c = collisions[0];
        EXPECT_FLOAT_EQ(0.0f, c.direction[0]) << "no movement: a zero direction";
        EXPECT_NEAR(1.0f, c.normal[0], 1e-5f);
        EXPECT_NEAR(0.5f + GetPhysics2DTuning().maxLinearCorrection, c.point[0], 1e-5f) << "deep: clamped to the limit";
    }

    TEST_F(ParticleQueries2DTest, NearestColliderWinsAndTheBodyIsNamed)
    {
        Rigidbody2D* body = MakeBody("Body", Vector3f(3.0f, 0.0f, 0.0f));
        body->SetBodyType(kRigidbodyStatic);
        BoxCollider2D* near = AddCollider<BoxCollider2D>(&body->GetGameObject());
        // The path to x 10 crosses this box too, so a single record shows that farther hits are
        // dropped.
        Box("Far", Vector3f(6.0f, 0.0f, 0.0f));
        const CollisionList collisions = Intersect({{b2Vec2(0.0f, 0.0f), b2Vec2(10.0f, 0.0f), 0.2f, 0.0f}}, 1);
        ASSERT_EQ(1u, collisions.size());
        EXPECT_EQ(near->GetInstanceID(), collisions[0].colliderInstanceID);
        EXPECT_EQ(body->GetInstanceID(), collisions[0].bodyInstanceID);
        // The near box starts at 2.5; less the radius 0.2 that is 2.3. The tolerance leaves room
        // for the small push along the normal.
        EXPECT_NEAR(2.3f, collisions[0].point[0], 0.01f);
    }

    TEST_F(ParticleQueries2DTest, LanesAndCandidatesThatAreLeftOut)
    {
        BoxCollider2D* wall = Box("Wall", Vector3f(5.0f, 0.0f, 0.0f));
        const Particle crossing{b2Vec2(0.0f, 0.0f), b2Vec2(10.0f, 0.0f), 0.1f, 0.0f};
        // At y 0.2 this path runs straight into the wall, which reaches up to 0.5, so its tiny
        // radius is what keeps it out of the records.
        const Particle tiny{b2Vec2(0.0f, 0.2f), b2Vec2(10.0f, 0.2f), 0.0001f, 0.0f};
        const Particle missing{b2Vec2(0.0f, 3.0f), b2Vec2(10.0f, 3.0f), 0.1f, 0.0f};

        // Three particles in one block: the spare lane copies the crossing one and is excluded.
        CollisionList collisions = Intersect({missing, tiny, crossing}, 3);
        ASSERT_EQ(1u, collisions.size());
        // The index refers to the particle list, not to the record's place in the output.
        EXPECT_EQ(2, collisions[0].particleIndex);

        EXPECT_EQ(0u, Intersect({crossing}, 1, ~0u, 0).size()) << "no candidates allowed";
        // Clears bit 0 and leaves the other 31 set, which takes out layer 0, where the wall lies.
        EXPECT_EQ(0u, Intersect({crossing}, 1, ~(1u << 0)).size()) << "the wall's layer is masked out";

        wall->SetIsTrigger(true);
        EXPECT_EQ(1u, Intersect({crossing}, 1).size()) << "queries hit triggers by default";
        StoredTriggerSwitch stored;
        stored.queriesHitTriggers = false;
        managertest::ConvertingReadFrom(*m_Settings, stored);
        // The same wall and particle gave one record just above, so the stored switch alone makes
        // the difference.
        EXPECT_EQ(0u, Intersect({crossing}, 1).size());
    }

    // Many candidates are binned into cells; a wide floor covering most cells is tested by
    // every lane.
    TEST_F(ParticleQueries2DTest, SmallAndWideCollidersAreBothReached)
    {
        std::vector<BoxCollider2D*> posts;
        for (int i = 0; i < 30; ++i)
            posts.push_back(Box("Post", Vector3f(3.0f * (float)i, 2.0f, 0.0f), 0.5f));
        // The floor spans x -5 to 95 with its top at -0.5, below the whole row of posts, which
        // stand at x 0 to 87.
        BoxCollider2D* floor = AddCollider<BoxCollider2D>(MakeObject("Floor", Vector3f(45.0f, -1.0f, 0.0f)));
        floor->SetSize(Vector2f(100.0f, 1.0f));
        std::vector<Particle> particles;
        for (int i = 0; i < 30; ++i)
        {
            particles.push_back({b2Vec2(3.0f * (float)i, 3.0f), b2Vec2(3.0f * (float)i, 2.0f), 0.05f, 0.0f});  // onto a post
            // Halfway between two posts, so the floor is the one thing in the way. The last of
            // these falls at x 88.5, still above the floor.
            particles.push_back({b2Vec2(3.0f * (float)i + 1.5f, 0.0f), b2Vec2(3.0f * (float)i + 1.5f, -1.0f), 0.05f, 0.0f});
        }
        // The 30 posts and the floor make 31 colliders, within the limit of 64, so the limit
        // leaves none out.
        const CollisionList collisions = Intersect(particles, (int)particles.size(), ~0u, 64);
        ASSERT_EQ(particles.size(), collisions.size());
        for (const ParticleCollision2D& c : collisions)
        {
            // Particles were added in pairs, the one over a post first: index 7 belongs to pair 3
            // and is odd, so it must hit the floor.
            const int i = c.particleIndex / 2;
            const int32_t want = c.particleIndex % 2 == 0 ? posts[i]->GetInstanceID() : floor->GetInstanceID();
            EXPECT_EQ(want, c.colliderInstanceID) << "particle " << c.particleIndex;
            EXPECT_NEAR(1.0f, c.normal[1], 1e-5f);
        }
    }

    TEST_F(ParticleQueries2DTest, ParticleAgainstAnEdgeFromEitherSide)
    {
        EdgeCollider2D* edge = AddCollider<EdgeCollider2D>(MakeObject("Floor"));
        const Vector2f points[] = {Vector2f(-5.0f, 0.0f), Vector2f(5.0f, 0.0f)};
        edge->SetPoints(points, 2);
        const CollisionList collisions = Intersect({{b2Vec2(0.0f, 1.0f), b2Vec2(0.0f, -1.0f), 0.1f, 0.0f},
                                                    {b2Vec2(1.0f, -1.0f), b2Vec2(1.0f, 1.0f), 0.1f, 0.0f}},
                                                   2);
        // The records are read by position below, so this also relies on their coming in particle
        // order.
        ASSERT_EQ(2u, collisions.size());
        // The first particle falls and the second rises. The normal turns with the side of
        // approach, so an edge stops particles both ways.
        EXPECT_NEAR(1.0f, collisions[0].normal[1], 1e-5f);
        EXPECT_GT(collisions[0].point[1], 0.09f);
        EXPECT_NEAR(-1.0f, collisions[1].normal[1], 1e-5f);
        EXPECT_LT(collisions[1].point[1], -0.09f);
    }

    TEST_F(ParticleQueries2DTest, TriggerLanesFlagStartInsideAndCrossingParticles)
    {
        // The zone spans -1 to 1 on both axes, so the last path, ending at x -1.5, stays half a
        // unit short.
        BoxCollider2D* zone = Box("Zone", Vector3f(0.0f, 0.0f, 0.0f), 2.0f);
        zone->SetIsTrigger(true);
        std::vector<ParticleQueryBlock2D> blocks = Blocks({
            {b2Vec2(0.5f, 0.5f), b2Vec2(0.5f, 0.5f), 0.0f, 0.0f},    // resting inside
            {b2Vec2(-3.0f, 0.0f), b2Vec2(3.0f, 0.0f), 0.0f, 0.0f},   // crossing within the step
            {b2Vec2(-3.0f, 3.0f), b2Vec2(3.0f, 3.0f), 0.0f, 0.0f},   // passing above
            {b2Vec2(-3.0f, 0.0f), b2Vec2(-1.5f, 0.0f), 0.0f, 0.0f},  // stopping short
        });
        // Set beforehand on the lane whose path misses the zone, so a query that wrote zero for a
        // miss would show.
        blocks[0].result[3] = 1;
        Collider2D* colliders[] = {zone};
        Manager().TestParticleTriggers(blocks.data(), 1, colliders, 1);
        EXPECT_EQ(1, blocks[0].result[0]);
        EXPECT_EQ(1, blocks[0].result[1]);
        EXPECT_EQ(0, blocks[0].result[2]);
        EXPECT_EQ(1, blocks[0].result[3]) << "flags are never cleared";
    }

    // Worker jobs query at once while the main thread waits; each must see what one alone sees.
    TEST_F(ParticleQueries2DTest, ConcurrentQueriesAgreeWithOneAlone)
    {
        for (int i = 0; i < 16; ++i)
            Box("Post", Vector3f(2.0f * (float)i, 0.0f, 0.0f), 0.5f);
        std::vector<Particle> particles;
        // At height 0 a particle is at x 0.37 * i - 0.75: number 2 passes through the first post
        // at -0.01, while number 0 misses it at -0.75. The run thus mixes hits and misses.
        for (int i = 0; i < 64; ++i)
            particles.push_back({b2Vec2(0.37f * (float)i - 1.0f, 2.0f), b2Vec2(0.37f * (float)i - 0.5f, -2.0f), 0.05f, 0.0f});
        const std::vector<ParticleQueryBlock2D> blocks = Blocks(particles);
        // Room for exactly the 16 posts made above. Other objects added to m_Objects before this
        // point would need a larger array.
        Collider2D* posts[16];
        int postCount = 0;
        for (InstanceID id : m_Objects)
            posts[postCount++] = static_cast<GameObject*>(Object::IDToPointer(id))->QueryComponent<Collider2D>();

        CollisionList alone;
        Manager().IntersectParticles(blocks.data(), (int)blocks.size(), 64, alone, ~0u, 64);
        // With no records the comparisons below would pass without proving anything.
        ASSERT_FALSE(alone.empty());

        constexpr int kThreads = 8;
        // Sized before the threads start, because each one writes to its own element by reference
        // and growing the vector would move them.
        std::vector<CollisionList> results(kThreads);
        // The trigger query writes into its blocks, so each thread gets its own copy. The
        // intersection query shares the constant ones.
        std::vector<std::vector<ParticleQueryBlock2D>> triggerBlocks(kThreads, blocks);
        std::vector<std::thread> threads;
        // The thread number is captured by value since the loop goes on changing it. The rest is
        // captured by reference and has to outlive the joins.
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                Manager().IntersectParticles(blocks.data(), (int)blocks.size(), 64, results[t], ~0u, 64);
                Manager().TestParticleTriggers(triggerBlocks[t].data(), (int)blocks.size(), posts, postCount);
            });
        for (std::thread& thread : threads)
            thread.join();
        for (int t = 0; t < kThreads; ++t)
        {
            // The sizes must match before memcmp, which reads alone.size() records from both
            // lists.
            ASSERT_EQ(alone.size(), results[t].size());
            // Comparing bytes demands the same records in the same order with identical floats,
            // with no tolerance.
            EXPECT_EQ(0, memcmp(alone.data(), results[t].data(), alone.size() * sizeof(ParticleCollision2D)));
            EXPECT_EQ(0, memcmp(triggerBlocks[0].data(), triggerBlocks[t].data(), blocks.size() * sizeof(ParticleQueryBlock2D)));
        }
    }
}
