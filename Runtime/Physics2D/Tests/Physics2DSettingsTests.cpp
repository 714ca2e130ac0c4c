// Physics2DSettings and PhysicsMaterial2D: defaults, the serialized layout and its round
// trips, clamping of loaded data, the old field name, the layer matrix, gravity and the
// tuning values.

#include "Runtime/Physics2D/Tests/Physics2DTestSupport.h"

#include "Runtime/Objects/Tests/ManagerSettingsTestSupport.h"
#include "Runtime/Physics2D/Library/Physics2DTuning.h"
#include "Runtime/Physics2D/PhysicsMaterial2D.h"
#include "Runtime/Physics2D/ScriptBindings/Physics2DBindings.h"

namespace physics2d_settings_tests
{
    using physics2dtest::Physics2DFixture;
    using serializetest::LogCapture;

    // Stored layouts written by older or hand-made data: only the fields they name.
    struct StoredIterations
    {
        // Without default values a case can be written as a brace list in this order, for example
        // {12, 7, 0.25f}.
        int32_t velocityIterations;
        int32_t positionIterations;
        float contactOffset;
        template<class T>
        void Transfer(T& transfer)
        {
            // The converting read pairs fields by these names, so they must equal the ones the
            // settings serialize; anything not listed keeps the value the object already had.
            transfer.Transfer(velocityIterations, "m_VelocityIterations");
            transfer.Transfer(positionIterations, "m_PositionIterations");
            transfer.Transfer(contactOffset, "m_DefaultContactOffset");
        }
        static const char* GetTypeString() { return "Physics2DSettings"; }
    };

    // Each field uses a former name of a present one: the first feeds the hit triggers switch, the
    // second the change stops callbacks switch, the third the default contact offset. The values
    // all differ from the defaults (true, false and 0.01), so a name that was not recognised would
    // show.
    struct StoredOldNames
    {
        bool raycastsHitTriggers = false;
        bool deleteStopsCallbacks = true;
        float minPenetration = 0.5f;
        template<class T>
        void Transfer(T& transfer)
        {
            transfer.Transfer(raycastsHitTriggers, "m_RaycastsHitTriggers");
            transfer.Transfer(deleteStopsCallbacks, "m_DeleteStopsCallbacks");
            // Two single-byte bools come before the float, so the stream is aligned before the
            // float is written.
            transfer.Align();
            transfer.Transfer(minPenetration, "m_MinPenetrationForPenalty");
        }
        static const char* GetTypeString() { return "Physics2DSettings"; }
    };

    // Holds the matrix alone, with a free number of rows, so that a test can store too few or too
    // many.
    struct StoredMatrix
    {
        dynamic_array<uint32_t> rows{kMemDefault};
        template<class T>
        void Transfer(T& transfer)
        {
            transfer.Transfer(rows, "m_LayerCollisionMatrix");
        }
        static const char* GetTypeString() { return "Physics2DSettings"; }
    };

    // The material's two numbers without its name, for feeding out-of-range values past the
    // setters.
    struct StoredMaterial
    {
        float friction;
        float bounciness;
        template<class T>
        void Transfer(T& transfer)
        {
            transfer.Transfer(friction, "friction");
            transfer.Transfer(bounciness, "bounciness");
        }
        static const char* GetTypeString() { return "PhysicsMaterial2D"; }
    };

    // A new object, reset as its creator would, destroyed at the end of the scope.
    template<class T>
    class Fresh : public managertest::ScopedObject<T>
    {
    public:
        // The base has already created the object when this body runs, so Reset can be reached
        // through its arrow operator.
        Fresh() { (*this)->Reset(); }
    };

    class Physics2DSettingsTest : public Physics2DFixture
    {
    };

    TEST_F(Physics2DSettingsTest, LayoutAndDefaults)
    {
        Fresh<Physics2DSettings> settings;
        // The bools are single bytes; the matrix starts aligned after them.
        const std::string expected =
            "Physics2DSettings Base size=-1 flags=0x8000\n"
            "  Vector2f m_Gravity size=8 flags=0x0\n"
            "    float x size=4 flags=0x0\n"
            "    float y size=4 flags=0x0\n"
            "  PPtr<PhysicsMaterial2D> m_DefaultMaterial size=12 flags=0x0\n"
            "    int m_FileID size=4 flags=0x0\n"
            "    SInt64 m_PathID size=8 flags=0x0\n"
            "  int m_VelocityIterations size=4 flags=0x0\n"
            "  int m_PositionIterations size=4 flags=0x0\n"
            "  float m_VelocityThreshold size=4 flags=0x0\n"
            "  float m_MaxLinearCorrection size=4 flags=0x0\n"
            "  float m_MaxAngularCorrection size=4 flags=0x0\n"
            "  float m_MaxTranslationSpeed size=4 flags=0x0\n"
            "  float m_MaxRotationSpeed size=4 flags=0x0\n"
            "  float m_BaumgarteScale size=4 flags=0x0\n"
            "  float m_BaumgarteTimeOfImpactScale size=4 flags=0x0\n"
            "  float m_TimeToSleep size=4 flags=0x0\n"
            "  float m_LinearSleepTolerance size=4 flags=0x0\n"
            "  float m_AngularSleepTolerance size=4 flags=0x0\n"
            "  float m_DefaultContactOffset size=4 flags=0x0\n"
            "  bool m_QueriesHitTriggers size=1 flags=0x0\n"
            "  bool m_QueriesStartInColliders size=1 flags=0x0\n"
            "  bool m_ChangeStopsCallbacks size=1 flags=0x0\n"
            "  bool m_CallbacksOnDisable size=1 flags=0x4000\n"
            "  vector m_LayerCollisionMatrix size=-1 flags=0x0\n"
            "    Array Array size=-1 array flags=0x0\n"
            "      int size size=4 flags=0x0\n"
            "      unsigned int data size=4 flags=0x0\n";
        // The dump is compared as one string, so adding, renaming, reordering or retyping a
        // serialized field fails here. Such a change affects how stored data is read.
        EXPECT_EQ(expected, managertest::DumpTreeOf(*settings));
        EXPECT_EQ(Vector2f(0.0f, -9.81f), settings->GetGravity());
        EXPECT_EQ(8, settings->GetVelocityIterations());
        EXPECT_EQ(3, settings->GetPositionIterations());
        EXPECT_FLOAT_EQ(0.01f, settings->GetDefaultContactOffset());
        EXPECT_TRUE(settings->GetQueriesHitTriggers());
        EXPECT_TRUE(settings->GetQueriesStartInColliders());
        EXPECT_FALSE(settings->GetChangeStopsCallbacks());
        EXPECT_TRUE(settings->GetCallbacksOnDisable());
        // An assertion, because the loop below would pass on an empty matrix. All bits set means
        // that every layer collides with every other.
        ASSERT_EQ(32u, settings->GetLayerCollisionMatrix().size());
        for (uint32_t row : settings->GetLayerCollisionMatrix())
            EXPECT_EQ(0xFFFFFFFFu, row);
    }

    TEST_F(Physics2DSettingsTest, RoundTripsThroughEveryReader)
    {
        Fresh<Physics2DSettings> written;
        written->SetGravity(Vector2f(1.5f, -5.0f));
        // All three values differ from the defaults of 8, 3 and 0.01, so a reader that skipped
        // them would be noticed.
        StoredIterations iterations{12, 7, 0.25f};
        // Changes just the three fields the layout names; the gravity set above survives, as the
        // checks in the loop require.
        managertest::ConvertingReadFrom(*written, iterations);
        const std::vector<uint8_t> bytes = managertest::WriteObject(*written);
        // The three passes cover a plain read, a read of byte-swapped data with the swap flag set,
        // and a converting read guided by the stored type tree.
        for (int kind = 0; kind < 3; ++kind)
        {
            Fresh<Physics2DSettings> read;
            if (kind == 0)
                ASSERT_TRUE(managertest::ReadObject(*read, bytes));
            else if (kind == 1)
                ASSERT_TRUE(managertest::ReadObject(*read, managertest::SwappedBytesOf(*written), true));
            else
                managertest::ConvertingRead(*read, managertest::TreeOf(*written), bytes);
            // Writing the result again and comparing bytes covers the serialized fields that have
            // no check of their own below.
            EXPECT_EQ(bytes, managertest::WriteObject(*read)) << kind;
            EXPECT_EQ(Vector2f(1.5f, -5.0f), read->GetGravity()) << kind;
            EXPECT_EQ(12, read->GetVelocityIterations()) << kind;
            EXPECT_FLOAT_EQ(0.25f, read->GetDefaultContactOffset()) << kind;
        }
        // The remap pass visits the default material.
        const std::vector<InstanceID> visited = managertest::RemapObject(*written, [](InstanceID id) { return id; });
        // The layout holds a single object reference, the default material, which accounts for the
        // count of one; numbers and bools are not visited.
        EXPECT_EQ(1u, visited.size());
    }

    TEST_F(Physics2DSettingsTest, LoadedValuesAreClamped)
    {
        struct Case
        {
            StoredIterations stored;
            int velocityIterations;
            int positionIterations;
            float contactOffset;
        };
        // Iteration counts below 1 rise to 1, so 0 and -3 both end there. The contact offset is
        // held to 0.0001..1: 5 drops to 1, while 0 and NaN go to the lower bound. The third row
        // lies within range and must come through unchanged.
        const Case cases[] = {
            {{0, 3, 5.0f}, 1, 3, 1.0f},
            {{-3, -1, 0.0f}, 1, 1, 0.0001f},
            {{4, 2, 0.5f}, 4, 2, 0.5f},
            {{8, 3, NAN}, 8, 3, 0.0001f},
        };
        for (const Case& c : cases)
        {
            Fresh<Physics2DSettings> settings;
            // The table is const but the layout's Transfer is not, so each case works on a copy.
            StoredIterations stored = c.stored;
            managertest::ConvertingReadFrom(*settings, stored);
            settings->CheckConsistency();
            EXPECT_EQ(c.velocityIterations, settings->GetVelocityIterations());
            EXPECT_EQ(c.positionIterations, settings->GetPositionIterations());
            EXPECT_FLOAT_EQ(c.contactOffset, settings->GetDefaultContactOffset());
        }
    }

    TEST_F(Physics2DSettingsTest, OldFieldNamesAreRead)
    {
        Fresh<Physics2DSettings> settings;
        StoredOldNames stored;
        managertest::ConvertingReadFrom(*settings, stored);
        // Each value arrives under the present name of its field, and each differs from what Reset
        // had left there.
        EXPECT_FALSE(settings->GetQueriesHitTriggers());
        EXPECT_TRUE(settings->GetChangeStopsCallbacks());
        EXPECT_FLOAT_EQ(0.5f, settings->GetDefaultContactOffset());
    }

    TEST_F(Physics2DSettingsTest, ScriptsReadWhetherQueriesHitTriggers)
    {
        EXPECT_TRUE(Physics2DBindings::get_queriesHitTriggers());
        StoredOldNames stored;
        // Written into the fixture's own settings, the object in the manager slot, because the
        // binding takes no settings argument.
        managertest::ConvertingReadFrom(*m_Settings, stored);
        EXPECT_FALSE(Physics2DBindings::get_queriesHitTriggers());
        // With the slot empty the binding answers true even though the settings object still holds
        // false, so the answer is a fallback and not a remembered value.
        SetGameManager(kPhysics2DSettingsSlot, nullptr);
        EXPECT_TRUE(Physics2DBindings::get_queriesHitTriggers()) << "the default without settings";
        // The slot must be filled again before the test ends, since the fixture still owns these
        // settings. The check above is an EXPECT, which lets this line run even if it fails.
        SetGameManager(kPhysics2DSettingsSlot, m_Settings);
    }

    TEST_F(Physics2DSettingsTest, LayerMatrixHasThirtyTwoRows)
    {
        struct Case
        {
            size_t storedRows;
            uint32_t storedValue;
        };
        // A short matrix, a long one and an empty one. 0xFFFFFFF7 has every bit set but bit 3, so
        // stored rows can be told from filled ones.
        for (const Case& c : {Case{20, 0xFFFFFFF7u}, Case{40, 0xFFFFFFF7u}, Case{0, 0u}})
        {
            Fresh<Physics2DSettings> settings;
            StoredMatrix stored;
            stored.rows.resize(c.storedRows, c.storedValue);
            managertest::ConvertingReadFrom(*settings, stored);
            // The read keeps whatever row count was stored; bringing it to 32 is the work of
            // CheckConsistency on the next line.
            ASSERT_EQ(c.storedRows, settings->GetLayerCollisionMatrix().size());
            settings->CheckConsistency();
            const dynamic_array<uint32_t>& rows = settings->GetLayerCollisionMatrix();
            ASSERT_EQ(32u, rows.size()) << c.storedRows;
            // With 20 stored rows, rows 0 to 19 keep their value and 20 to 31 are filled with all
            // bits set. With 40, the first 32 are kept and the rest cut off. With none, all 32 are
            // filled.
            for (size_t r = 0; r < 32; ++r)
                EXPECT_EQ(r < c.storedRows ? c.storedValue : 0xFFFFFFFFu, rows[r]) << c.storedRows << " row " << r;
            // The empty case is left out because its filled rows ignore no pair.
            if (c.storedRows > 3)
            {
                EXPECT_TRUE(settings->GetIgnoreLayerCollision(0, 3)) << "bit 3 of row 0 is clear";
                // Bit 2 of the same row is set, so layers 0 and 2 still collide: a set bit means
                // collide, a clear one means ignore.
                EXPECT_FALSE(settings->GetIgnoreLayerCollision(0, 2));
            }
        }
    }

    // A layer outside 0..31 has no row or bit to look up, so the call logs one error and answers
    // false, that is, not ignored.
    TEST_F(Physics2DSettingsTest, IgnoreLayerCollisionRefusesLayersOutOfRange)
    {
        LogCapture log;
        const std::string message = "Failed GetIgnoreLayerCollision : layer numbers must be between 0 and 31";
        struct Case
        {
            int a, b;
        };
        // The cases put the bad number in the second place, below zero, and one past the last
        // layer.
        for (const Case& c : {Case{3, 40}, Case{-1, 0}, Case{32, 1}})
        {
            // Cleared for each case, so that a count of 1 refers to this call alone.
            log.Clear();
            EXPECT_FALSE(m_Settings->GetIgnoreLayerCollision(c.a, c.b));
            EXPECT_EQ(1, log.Count(message)) << c.a << ", " << c.b;
        }
        log.Clear();
        // 31 is the highest valid layer on both sides, and a valid query must log nothing.
        EXPECT_FALSE(m_Settings->GetIgnoreLayerCollision(31, 31));
        EXPECT_TRUE(log.entries.empty());
    }

    // A change of gravity wakes a sleeping body if the new gravity can move it. A body with
    // gravity scale 0 and a kinematic body do not respond to gravity, so they stay asleep in every
    // case.
    TEST_F(Physics2DSettingsTest, GravityWakesWhatItPulls)
    {
        Rigidbody2D* pulled = MakeBody("Pulled");
        Rigidbody2D* floating = MakeBody("Floating");
        floating->SetGravityScale(0.0f);
        Rigidbody2D* kinematic = MakeBody("Kinematic");
        kinematic->SetBodyType(kRigidbodyKinematic);
        struct Case
        {
            Vector2f gravity;
            bool wakes;
        };
        // Zero gravity wakes nobody; the last case has no y component, so a check of the vertical
        // part alone would miss it.
        for (const Case& c : {Case{Vector2f(0.0f, 0.0f), false}, Case{Vector2f(0.0f, -5.0f), true}, Case{Vector2f(2.0f, 0.0f), true}})
        {
            // All three are put to sleep again each round; otherwise a body woken by one case
            // would still be awake in the next.
            for (Rigidbody2D* body : {pulled, floating, kinematic})
                body->SetSleeping(true);
            m_Settings->SetGravity(c.gravity);
            m_Settings->AwakeAfterLoad(0);
            // The world's own gravity must follow the settings, whether or not any body is woken.
            EXPECT_EQ(b2Vec2(c.gravity.x, c.gravity.y), World().GetGravity());
            EXPECT_EQ(c.wakes, pulled->GetBody()->IsAwake()) << c.gravity.x << ", " << c.gravity.y;
            EXPECT_FALSE(floating->GetBody()->IsAwake());
            EXPECT_FALSE(kinematic->GetBody()->IsAwake());
        }
    }

    // The simulation reads its constants from a shared tuning object, and loading settings copies
    // them there. These settings are never placed in the manager slot, so it is the load that
    // publishes the values.
    TEST_F(Physics2DSettingsTest, TuningValuesFollowTheSettings)
    {
        Fresh<Physics2DSettings> settings;
        StoredIterations stored{8, 3, 0.05f};
        managertest::ConvertingReadFrom(*settings, stored);
        settings->AwakeAfterLoad(0);
        // Held by reference, so the later check after Reset sees the updated values without
        // fetching them again.
        const Physics2DTuning& tuning = GetPhysics2DTuning();
        EXPECT_FLOAT_EQ(0.05f, tuning.contactOffset);
        EXPECT_FLOAT_EQ(1.0f, tuning.velocityThreshold);
        // The correction limit is converted from degrees to radians: 8 * 0.01745 is about 0.1396.
        EXPECT_NEAR(8.0f * 0.017453292f, tuning.maxAngularCorrection, 1e-7f);
        EXPECT_NEAR(2.0f * 3.14159265f, tuning.maxRotation, 1e-5f);
        // This limit is kept squared, 100 * 100 = 10000, so code that uses it must compare it with
        // a squared length.
        EXPECT_FLOAT_EQ(100.0f * 100.0f, tuning.maxTranslationSquared);
        // The skin of new polygons follows, and their restitution threshold.
        Rigidbody2D* body = MakeBody("Skinned");
        PhysicsShape2D* shape = AddBox(*body, 0.5f, 1.0f);
        // The polygon is created after the load, so its radius is the new contact offset of 0.05
        // and not the default of 0.01.
        EXPECT_FLOAT_EQ(0.05f, shape->GetPrimaryFixture()->GetShape()->m_radius);
        // Reset publishes by itself, with no AwakeAfterLoad, and also puts the shared contact
        // offset back to its default before the test ends.
        settings->Reset();
        EXPECT_FLOAT_EQ(0.01f, tuning.contactOffset);
    }

    // A plain TEST suffices, because a material can be created, clamped and serialized without a
    // physics world.
    TEST(PhysicsMaterial2D, DefaultsClampingAndRoundTrips)
    {
        Fresh<PhysicsMaterial2D> material;
        EXPECT_FLOAT_EQ(0.4f, material->GetFriction());
        EXPECT_FLOAT_EQ(0.0f, material->GetBounciness());
        EXPECT_EQ("PhysicsMaterial2D Base size=-1 flags=0x8000\n  string m_Name size=-1 flags=0x4000\n"
                  "    Array Array size=-1 array flags=0x1\n      int size size=4 flags=0x1\n      char data size=1 flags=0x1\n"
                  "  float friction size=4 flags=0x0\n  float bounciness size=4 flags=0x0\n",
                  managertest::DumpTreeOf(*material));
        struct Case
        {
            StoredMaterial stored;
            float friction;
            float bounciness;
        };
        // Friction has a lower bound of 0, which also replaces NaN. Bounciness is capped at
        // 100000: 200000 is cut down to it, and exactly 100000 is accepted.
        const Case cases[] = {
            {{-1.0f, 200000.0f}, 0.0f, 100000.0f},
            {{0.25f, 0.75f}, 0.25f, 0.75f},
            {{NAN, 100000.0f}, 0.0f, 100000.0f},
        };
        for (const Case& c : cases)
        {
            StoredMaterial stored = c.stored;
            // One material serves all the cases; each layout stores both numbers, so nothing
            // carries over from the case before.
            managertest::ConvertingReadFrom(*material, stored);
            material->CheckConsistency();
            EXPECT_FLOAT_EQ(c.friction, material->GetFriction());
            EXPECT_FLOAT_EQ(c.bounciness, material->GetBounciness());
        }
        material->SetFriction(0.3f);
        // The setter clamps by itself: -2 becomes 0 with no call to CheckConsistency.
        material->SetBounciness(-2.0f);
        EXPECT_FLOAT_EQ(0.0f, material->GetBounciness());
        const std::vector<uint8_t> bytes = managertest::WriteObject(*material);
        // The same three readers as for the settings: plain, byte-swapped and converting. A new
        // material starts with friction 0.4, so reading 0.3 shows that the stored value arrived.
        for (int kind = 0; kind < 3; ++kind)
        {
            Fresh<PhysicsMaterial2D> read;
            if (kind == 0)
                ASSERT_TRUE(managertest::ReadObject(*read, bytes));
            else if (kind == 1)
                ASSERT_TRUE(managertest::ReadObject(*read, managertest::SwappedBytesOf(*material), true));
            else
                managertest::ConvertingRead(*read, managertest::TreeOf(*material), bytes);
            EXPECT_FLOAT_EQ(0.3f, read->GetFriction()) << kind;
            EXPECT_FLOAT_EQ(0.0f, read->GetBounciness()) << kind;
        }
    }
}
