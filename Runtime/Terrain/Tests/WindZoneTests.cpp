/*
 * Checks wind zones from their stored settings through the manager's list to the wind a tree's box
 * receives, and the noise function used beside them. A zone joins the manager's list when its
 * object is made, and the manager then reads its settings in place. Wind is asked for in two ways:
 * a force from a zone or the manager, and a SpeedTree sum over the listed zones of one mode. Since
 * those sums take in every listed zone, the tests count on starting with an empty list. The noise
 * is compared with a separate double-precision version that shares its permutation table.
 */
#include <gtest/gtest.h>

#include <math.h>

#include <string>

#include "Runtime/Core/Math/Rotation.h"
#include "Runtime/Objects/Serialize/TypeTree.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/ParticleSystem/Modules/Noise/PerlinNoise.h"
#include "Runtime/Terrain/Tests/TerrainTestSupport.h"
#include "Runtime/Terrain/Wind/PerlinNoise.h"
#include "Runtime/Terrain/Wind/WindManager.h"
#include "Runtime/Terrain/Wind/WindZone.h"

namespace windzonetests
{
    class WindZoneTest : public terraintest::TerrainFixture
    {
    protected:
        // The mode is written after the zone is already active and listed, which works because its
        // settings are read where they lie. Mode 0 is directional and mode 1 spherical.
        WindZone* MakeZone(int mode, const Vector3f& position = Vector3f(0, 0, 0))
        {
            GameObject* object = MakeGameObject("zone", "WindZone");
            object->QueryComponent<Transform>()->SetPosition(position);
            WindZone* zone = object->QueryComponent<WindZone>();
            zone->GetSettingsForWriting().m_Mode = mode;
            return zone;
        }
    };

    TEST_F(WindZoneTest, TheStoredFormAndTheDefaults)
    {
        WindZone* zone = MakeZone(0);
        const WindZoneSettings& s = zone->GetSettings();
        EXPECT_EQ(s.m_Mode, 0);
        EXPECT_EQ(s.m_Radius, 20.0f);
        EXPECT_EQ(s.m_WindMain, 1.0f);
        EXPECT_EQ(s.m_WindTurbulence, 1.0f);
        EXPECT_EQ(s.m_WindPulseMagnitude, 0.5f);
        EXPECT_EQ(s.m_WindPulseFrequency, 0.01f);
        EXPECT_TRUE(zone->GetEnabled());

        // The serialized layout is fixed by this: six fields of 4 bytes with no alignment flag. A
        // changed name, size or flag would no longer match data already stored.
        const TypeTree tree = serializetest::TreeOf(*zone);
        const char* names[] = {"m_Mode", "m_Radius", "m_WindMain", "m_WindTurbulence", "m_WindPulseMagnitude",
                               "m_WindPulseFrequency"};
        for (const char* name : names)
        {
            const TypeTreeIterator field = tree.Root().FindChild(name);
            ASSERT_FALSE(field.IsNull()) << name;
            EXPECT_EQ(field.GetNode().byteSize, 4) << name;
            EXPECT_EQ(field.GetNode().metaFlags & kAlignBytesFlag, 0u) << name;
        }
        EXPECT_EQ(tree.Root().GetNode().version, 1);

        zone->GetSettingsForWriting().m_Radius = 3.0f;
        zone->GetSettingsForWriting().m_Mode = 1;
        const std::vector<uint8_t> bytes = serializetest::WriteObject(*zone);
        // A fresh zone has radius 20 and mode 0, so the 3 and 1 expected below can come only from
        // the bytes read.
        WindZone* back = MakeZone(0);
        ASSERT_TRUE(serializetest::ReadObject(*back, bytes));
        EXPECT_EQ(back->GetSettings().m_Radius, 3.0f);
        EXPECT_EQ(back->GetSettings().m_Mode, 1);
        back->Reset();
        EXPECT_EQ(back->GetSettings().m_Radius, 20.0f);
        EXPECT_EQ(back->GetSettings().m_Mode, 0);
    }

    TEST_F(WindZoneTest, TheManagerListsActiveZonesInOrderAndIsTheParticlesSource)
    {
        WindManager& manager = WindManager::GetInstance();
        EXPECT_EQ(GetWindZoneSource(), &manager);
        EXPECT_EQ(manager.GetWindZoneCount(), 0u);
        WindZone* a = MakeZone(0);
        WindZone* b = MakeZone(1, Vector3f(5, 0, 0));
        b->GetSettingsForWriting().m_Radius = 7.0f;
        ASSERT_EQ(manager.GetWindZoneCount(), 2u);
        // Compares addresses, so a later write through the zone is seen by the manager at once, as
        // with b's radius of 7 on the next line.
        EXPECT_EQ(&manager.GetWindZoneSettings(0), &a->GetSettings()) << "no copy";
        EXPECT_EQ(manager.GetWindZoneSettings(1).m_Radius, 7.0f);
        EXPECT_EQ(manager.GetWindZoneTransform(1), b->GetTransform());

        // Disabling removes the zone and closes the gap, so b moves from index 1 to 0. An index is
        // good only until some zone is switched on or off.
        a->SetEnabled(false);
        ASSERT_EQ(manager.GetWindZoneCount(), 1u);
        EXPECT_EQ(&manager.GetWindZoneSettings(0), &b->GetSettings());
        a->SetEnabled(true);
        ASSERT_EQ(manager.GetWindZoneCount(), 2u);
        EXPECT_EQ(&manager.GetWindZoneSettings(1), &a->GetSettings()) << "re-added at the end";
    }

    TEST_F(WindZoneTest, NoZonesNoWind)
    {
        const Vector4f force = WindManager::GetInstance().ComputeWindForce(AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)));
        EXPECT_EQ(force.x, 0.0f);
        EXPECT_EQ(force.w, 0.0f);
        const Vector3f sum = ComputeSpeedTreeWindZoneForce(AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)), 0);
        EXPECT_EQ(sum.z, 0.0f);
    }

    // The two ways of asking differ for the same zone: at time 0 the force is 1.4995, while the
    // SpeedTree sum is the plain main wind of 1.
    TEST_F(WindZoneTest, ADefaultDirectionalZoneAlongZ)
    {
        WindZone* zone = MakeZone(0);
        const AABB box(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
        const Vector4f force = zone->ComputeWindForce(box, 0.0f);
        EXPECT_EQ(force.x, 0.0f);
        EXPECT_EQ(force.y, 0.0f);
        EXPECT_FLOAT_EQ(force.z, 1.4995f);
        EXPECT_FLOAT_EQ(force.w, 1.4995f);
        const Vector3f sum = ComputeSpeedTreeWindZoneForce(box, 0);
        EXPECT_FLOAT_EQ(sum.z, 1.0f);
        EXPECT_EQ(sum.x, 0.0f);
        // The second argument picks the mode to sum, so a directional zone adds nothing to the sum
        // for mode 1.
        EXPECT_EQ(ComputeSpeedTreeWindZoneForce(box, 1).z, 0.0f);

        // Turned a quarter about y, the zone blows along +x.
        zone->GetGameObject().QueryComponent<Transform>()->SetRotation(
            EulerToQuaternion(Vector3f(0, 1.5707964f, 0), kRotationOrderZXY));
        const Vector3f turned = ComputeSpeedTreeWindZoneForce(box, 0);
        EXPECT_NEAR(turned.x, 1.0f, 1e-6f);
        EXPECT_NEAR(turned.z, 0.0f, 1e-6f);
    }

    TEST_F(WindZoneTest, SphericalZonesReachOnlyWithinTheirRadius)
    {
        WindZone* zone = MakeZone(1, Vector3f(0, 0, 0));
        zone->GetSettingsForWriting().m_Radius = 10.0f;
        // Inside the box: distance 0, full strength, direction up towards half the height.
        const AABB around(Vector3f(0, 0, 0), Vector3f(1, 2, 1));
        // The zone sits at the box's centre, where a direction to the centre would have no length.
        // Aiming above it, at half the height, gives a clear upward direction.
        const Vector4f inside = zone->ComputeWindForce(around, 0.0f);
        EXPECT_EQ(inside.x, 0.0f);
        EXPECT_FLOAT_EQ(inside.y, 1.4995f);
        Vector3f direction;
        float strength;
        ASSERT_TRUE(zone->ComputeSpeedTreeWind(around, direction, strength));
        EXPECT_EQ(strength, 1.0f);
        EXPECT_FLOAT_EQ(direction.y, 1.0f);

        // A box whose near face is just inside the radius: attenuation close to 0.
        const AABB touching(Vector3f(10.999f, 0, 0), Vector3f(1, 1, 1));
        // The near face is at 10.999 - 1 = 9.999, inside the radius of 10 although the centre is
        // outside. Distance is thus measured to the box, and the next box, with its face at 10.5,
        // gets nothing.
        const Vector4f edge = zone->ComputeWindForce(touching, 0.0f);
        EXPECT_GT(edge.w, 0.0f);
        EXPECT_LT(edge.w, 0.01f);
        const AABB outside(Vector3f(11.5f, 0, 0), Vector3f(1, 1, 1));
        EXPECT_EQ(zone->ComputeWindForce(outside, 0.0f).w, 0.0f);
        EXPECT_FALSE(zone->ComputeSpeedTreeWind(outside, direction, strength));

        // Inside the box the distance is 0 as well, and 0 / 0 is NaN, which must come out as no
        // wind and not spread into the force.
        zone->GetSettingsForWriting().m_Radius = 0.0f;
        EXPECT_EQ(zone->ComputeWindForce(around, 0.0f).w, 0.0f) << "radius 0 never contributes (0 / 0)";
        EXPECT_EQ(zone->ComputeWindForce(outside, 0.0f).w, 0.0f);
        EXPECT_FALSE(zone->ComputeSpeedTreeWind(around, direction, strength));
    }

    TEST_F(WindZoneTest, ModeTwoIsSphericalForTheForceAndIgnoredByTreeSums)
    {
        // The default radius of 20 reaches the box from 5 units below its centre, so the force
        // points up. The sums match the mode exactly, and neither 0 nor 1 takes in mode 2.
        WindZone* zone = MakeZone(2, Vector3f(0, -5, 0));
        const AABB box(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
        EXPECT_GT(zone->ComputeWindForce(box, 0.0f).y, 0.0f) << "blows outwards from the zone";
        EXPECT_EQ(SqrMagnitude(ComputeSpeedTreeWindZoneForce(box, 0)), 0.0f);
        EXPECT_EQ(SqrMagnitude(ComputeSpeedTreeWindZoneForce(box, 1)), 0.0f);
    }

    // [SECTION] Noise: the 3D reference form, written independently, at z = 0.
    double ReferenceFade(double t) { return t * t * t * (t * (t * 6 - 15) + 10); }
    double ReferenceLerp(double t, double a, double b) { return a + t * (b - a); }
    // The low four bits of the hash pick two of the three offsets and their signs. Hash 5, for
    // example, gives u = x and v = z, with bit 0 set and bit 1 clear: -x + z.
    double ReferenceGrad(int hash, double x, double y, double z)
    {
        const int h = hash & 15;
        const double u = h < 8 ? x : y;
        const double v = h < 4 ? y : (h == 12 || h == 14 ? x : z);
        return ((h & 1) == 0 ? u : -u) + ((h & 2) == 0 ? v : -v);
    }
    // Hashes the eight corners of the cell, takes each gradient's value and blends along x, then
    // y, then z. At z = 0 the weight w is 0, so the upper four corners drop out.
    double ReferenceNoise(double x, double y, double z)
    {
        // The sums below reach 255 + 255 + 1 = 511, so the table needs 512 entries, the second
        // half repeating the first.
        const int32_t* p = kNoisePermutation;
        // The cell must be taken before the next line cuts the coordinates down to their
        // fractions. The mask repeats the lattice every 256 cells: 300.2 falls in cell 44.
        const int X = (int)floor(x) & 255, Y = (int)floor(y) & 255, Z = (int)floor(z) & 255;
        x -= floor(x), y -= floor(y), z -= floor(z);
        const double u = ReferenceFade(x), v = ReferenceFade(y), w = ReferenceFade(z);
        const int A = p[X] + Y, AA = p[A] + Z, AB = p[A + 1] + Z, B = p[X + 1] + Y, BA = p[B] + Z, BB = p[B + 1] + Z;
        return ReferenceLerp(
            w,
            ReferenceLerp(v, ReferenceLerp(u, ReferenceGrad(p[AA], x, y, z), ReferenceGrad(p[BA], x - 1, y, z)),
                          ReferenceLerp(u, ReferenceGrad(p[AB], x, y - 1, z), ReferenceGrad(p[BB], x - 1, y - 1, z))),
            ReferenceLerp(v,
                          ReferenceLerp(u, ReferenceGrad(p[AA + 1], x, y, z - 1), ReferenceGrad(p[BA + 1], x - 1, y, z - 1)),
                          ReferenceLerp(u, ReferenceGrad(p[AB + 1], x, y - 1, z - 1),
                                        ReferenceGrad(p[BB + 1], x - 1, y - 1, z - 1))));
    }

    TEST(PerlinNoise, MatchesTheReferenceAtZZeroAndIsSymmetric)
    {
        EXPECT_EQ(kNoisePermutation[0], 151);
        EXPECT_EQ(kNoisePermutation[5], 15);
        EXPECT_EQ(kNoisePermutation[256], 151) << "repeated";
        // At a lattice point the offsets to that corner are 0, so its gradient gives 0 and the
        // other corners have no weight.
        EXPECT_EQ(PerlinNoise2D(0.0f, 0.0f), 0.0f);
        const float points[][2] = {{0.5f, 0.5f}, {1.25f, 3.75f}, {10.1f, 0.3f}, {254.7f, 255.6f}, {300.2f, 17.9f},
                                   {0.01f, 99.99f}, {3.5f, 0.0f}};
        for (const auto& at : points)
        {
            const float value = PerlinNoise2D(at[0], at[1]);
            EXPECT_NEAR(value, ReferenceNoise(at[0], at[1], 0.0), 1e-5) << at[0] << ", " << at[1];
            // Plain gradient noise isn't symmetric. PerlinNoise2D drops the sign of its
            // coordinates, so the reference is asked for positive points only.
            EXPECT_EQ(PerlinNoise2D(-at[0], at[1]), value);
            EXPECT_EQ(PerlinNoise2D(at[0], -at[1]), value);
            EXPECT_LE(fabsf(value), 1.1f);
        }
        // Both points lie in the middle of a cell, so only the hashed gradients can make them
        // differ.
        EXPECT_NE(PerlinNoise2D(0.5f, 0.5f), PerlinNoise2D(1.5f, 0.5f)) << "the lattice changes the value";
    }

    // Coordinates past the int range (a detail layer's noise spread times its position) keep
    // the lattice's period of 256; infinities and NaN give 0.
    TEST(PerlinNoise, HugeAndNonFiniteCoordinatesStayOnTheLattice)
    {
        // 259.25 is exact as a float, so the fraction is still 0.25 and the results can be
        // compared without a tolerance.
        EXPECT_EQ(PerlinNoise2D(3.25f + 256.0f, 7.5f), PerlinNoise2D(3.25f, 7.5f));
        // 1e21 is a multiple of 256 as a float.
        EXPECT_EQ(PerlinNoise2D(1e21f, 0.3f), PerlinNoise2D(0.0f, 0.3f));
        // Floats this large are whole multiples of 256, so the coordinate lands on cell 0 with no
        // fraction, and its sign doesn't matter.
        EXPECT_EQ(PerlinNoise2D(0.3f, -3e38f), PerlinNoise2D(0.3f, 0.0f));
        EXPECT_EQ(PerlinNoise2D(INFINITY, 0.5f), 0.0f);
        EXPECT_EQ(PerlinNoise2D(0.5f, NAN), 0.0f);
    }
}
