// Reflection probe blending: a renderer's two probes and their weight against a plain
// reference over seeded random boxes, the cases of the rules one by one, the default for
// places no probe covers, and the probe data the manager rebuilds from its probes.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <random>
#include <vector>

#include "Runtime/Camera/Lighting.h"
#include "Runtime/Lighting/ReflectionProbe.h"
#include "Runtime/Lighting/ReflectionProbeData.h"
#include "Runtime/Lighting/ReflectionProbeManager.h"
#include "Runtime/Lighting/Tests/LightingTestSupport.h"
#include "Runtime/Textures/BuiltinTextures.h"

namespace reflection_probe_blending_tests
{

namespace
{
    struct ProbeSpec
    {
        // A test's short form of a probe, from which MakeData builds the real data and
        // ReferenceBlend works directly. Extents are half sizes, as in AABB.
        Vector3f center, extents;
        int importance;
        bool boxProjection;
    };

    // Probe data whose slot i is probe i (texture ID 100 + i, position the box centre).
    ReflectionProbeData MakeData(const std::vector<ProbeSpec>& probes)
    {
        ReflectionProbeData data;
        for (size_t i = 0; i < 2; ++i)
        {
            // The default entries get texture 7 and endless extents. As probe textures start at
            // 100, a result of 7 shows plainly that an entry fell back to the default.
            ReflectionProbeBlendEntry& entry = data.defaultData.entries[i];
            entry = ReflectionProbeBlendEntry{};
            entry.extents[0] = entry.extents[1] = entry.extents[2] = INFINITY;
            entry.textureID = 7;
        }
        for (size_t i = 0; i < probes.size(); ++i)
        {
            // Boxes and records are filled side by side, one of each per probe, because a slot is
            // an index into both. Pushing to one alone would shift the records of the probes after
            // it.
            data.boxes.push_back(AABB(probes[i].center, probes[i].extents));
            ReflectionProbeRecord record{};
            record.textureID = 100 + (int)i;
            record.importance = probes[i].importance;
            record.boxProjection = probes[i].boxProjection;
            record.localToWorld = Matrix4x4f::identity;
            // The position goes into the translation column of the matrix. It equals the box
            // centre here, while a probe with a box offset has the two apart.
            record.localToWorld.Get(0, 3) = probes[i].center.x;
            record.localToWorld.Get(1, 3) = probes[i].center.y;
            record.localToWorld.Get(2, 3) = probes[i].center.z;
            data.records.push_back(record);
        }
        return data;
    }

    ReflectionProbeBlendData Blend(const ReflectionProbeData& data, const AABB& renderer, int usage,
                                   int anchorSlot = -1, int anchorImportance = -1)
    {
        // The anchor's slot and importance default to -1, which means no anchor, so the probes are
        // then chosen by overlap.
        ReflectionProbeBlendData out;
        out.Clear();
        BlendReflectionProbes(data, renderer, anchorSlot, anchorImportance, usage, out);
        return out;
    }

    // The reference: overlaps in doubles, then the best two by a linear scan.
    struct Reference
    {
        int first = -1, second = -1;
        double weight = 0.0;
    };

    Reference ReferenceBlend(const std::vector<ProbeSpec>& probes, const AABB& renderer, int usage)
    {
        // A negative overlap marks a probe that lies apart from the renderer, which keeps it
        // distinct from the zero overlap of boxes that touch.
        std::vector<double> overlap(probes.size(), -1.0);
        for (size_t i = 0; i < probes.size(); ++i)
        {
            double v = 1.0;
            for (int a = 0; a < 3; ++a)
            {
                const double lo = std::max((double)renderer.m_Center[a] - renderer.m_Extent[a],
                                           (double)probes[i].center[a] - probes[i].extents[a]);
                const double hi = std::min((double)renderer.m_Center[a] + renderer.m_Extent[a],
                                           (double)probes[i].center[a] + probes[i].extents[a]);
                // One axis with a gap turns the product to -1, and the later axes then leave it
                // there. Without the check on v, a following axis would scale the marker as if it
                // were a volume.
                v = hi < lo ? -1.0 : (v < 0 ? v : v * (hi - lo));
            }
            // Touching boxes have an overlap of 0, which is raised to 0.00001 so that they count
            // as candidates. With a renderer from -0.5 to 0.5 and a probe from 0.5 to 1.5, lo and
            // hi are both 0.5.
            overlap[i] = v < 0 ? -1.0 : std::max(v, 0.00001);
        }
        // Ranks by importance, then by overlap, then by the distance of the centres. Overlaps
        // count as equal when their squared difference is at most 0.00001, about 0.003 apart, and
        // it is then the closer centre that decides. A full tie returns false, so the probe found
        // earlier keeps its place.
        auto better = [&](int a, int b) {
            if (probes[a].importance != probes[b].importance)
                return probes[a].importance > probes[b].importance;
            const double d = overlap[a] - overlap[b];
            if (d * d > 0.00001)
                return overlap[a] > overlap[b];
            auto dist = [&](int p) {
                double s = 0;
                for (int k = 0; k < 3; ++k)
                    s += ((double)probes[p].center[k] - renderer.m_Center[k]) * ((double)probes[p].center[k] - renderer.m_Center[k]);
                return s;
            };
            return dist(a) < dist(b);
        };
        Reference r;
        for (int i = 0; i < (int)probes.size(); ++i)
        {
            if (overlap[i] <= 0)
                continue;
            // When a probe beats the first, the old first moves down to second and the old second
            // drops out, being worse than both. Without this step the runner-up would be lost
            // whenever the best one comes later in the list.
            if (r.first < 0 || better(i, r.first))
            {
                r.second = r.first;
                r.first = i;
            }
            else if (r.second < 0 || better(i, r.second))
                r.second = i;
        }
        if (r.first < 0)
            return r;
        // Extents are half sizes, so 8 times their product is the full volume. The lower limit
        // keeps a flat renderer from dividing by zero.
        const double volume = std::max(8.0 * renderer.m_Extent.x * renderer.m_Extent.y * renderer.m_Extent.z, 0.00001);
        const double wa = overlap[r.first];
        // A lone probe takes the full weight, unless it is blended with the default. It then gets
        // the share of the renderer it covers, held to the range 0 to 1.
        if (r.second < 0)
        {
            r.weight = usage == kReflectionProbeUsageBlendWithDefault ? std::min(std::max(wa / volume, 0.0), 1.0) : 1.0;
            return r;
        }
        const double wb = overlap[r.second];
        const ProbeSpec& a = probes[r.first];
        const ProbeSpec& b = probes[r.second];
        // Faces that coincide still count as inside, so two equal boxes are each inside the other
        // and the first test below decides.
        auto inside = [](const ProbeSpec& inner, const ProbeSpec& outer) {
            for (int k = 0; k < 3; ++k)
                if (inner.center[k] - inner.extents[k] < outer.center[k] - outer.extents[k] ||
                    inner.center[k] + inner.extents[k] > outer.center[k] + outer.extents[k])
                    return false;
            return true;
        };
        // The weight is the first probe's share. The more important or the inner probe gets what
        // it covers of the renderer, and the other gets the rest: an inner second probe covering
        // half leaves 1 - 0.5 for the first. Probes of equal importance that merely overlap share
        // in proportion, wa / (wa + wb).
        if (a.importance > b.importance)
            r.weight = wa / volume;
        else if (b.importance > a.importance)
            r.weight = 1.0 - wb / volume;
        else if (inside(a, b))
            r.weight = wa / volume;
        else if (inside(b, a))
            r.weight = 1.0 - wb / volume;
        else
            r.weight = wa / (wa + wb);
        return r;
    }

    // One unit on each side, so its volume is 1 and an overlap volume reads directly as the share
    // covered.
    const AABB kUnitRenderer(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f));
}

// [SECTION] Against the reference
TEST(ReflectionProbeBlending, RandomBoxesPickAndWeightAsTheReferenceDoes)
{
    // The fixed seed makes a failing trial come back under the same number with the same standard
    // library.
    std::mt19937 random(214);
    std::uniform_real_distribution<float> position(-10.0f, 10.0f), size(0.5f, 6.0f);
    // Three levels of importance make ties common, which brings the overlap and distance rules
    // into play. The count may be 0, which exercises the default without any probe.
    std::uniform_int_distribution<int> importance(0, 2), count(0, 8), usage(1, 2);
    int blended = 0, paired = 0;
    for (int trial = 0; trial < 2000; ++trial)
    {
        std::vector<ProbeSpec> probes((size_t)count(random));
        for (ProbeSpec& p : probes)
            p = ProbeSpec{Vector3f(position(random), position(random), position(random)),
                          Vector3f(size(random), size(random), size(random)), importance(random), false};
        const AABB renderer(Vector3f(position(random), position(random), position(random)),
                            Vector3f(size(random), size(random), size(random)));
        const int u = usage(random);
        const ReflectionProbeData data = MakeData(probes);
        const ReflectionProbeBlendData out = Blend(data, renderer, u);
        const Reference r = ReferenceBlend(probes, renderer, u);
        // With no candidate the first entry is the default with weight 0. Such a trial does not
        // add to the counts below.
        if (r.first < 0)
        {
            EXPECT_EQ(out.entries[0].textureID, 7) << trial << ": the default";
            EXPECT_EQ(out.blendWeight, 0.0f) << trial;
            continue;
        }
        ++blended;
        EXPECT_EQ(out.entries[0].textureID, 100 + r.first) << trial;
        // A probe without a partner is paired with the default entry, texture 7, even when its own
        // weight is 1.
        EXPECT_EQ(out.entries[1].textureID, r.second < 0 ? 7 : 100 + r.second) << trial;
        EXPECT_NEAR(out.blendWeight, r.weight, 1e-4) << trial;
        paired += r.second >= 0;
    }
    // These floors keep the test from passing for the wrong reason: if the ranges were changed so
    // that boxes rarely met, nearly all trials would check the default alone.
    EXPECT_GT(blended, 200) << "the boxes overlap often enough to test";
    EXPECT_GT(paired, 100);
}

// [SECTION] The rules case by case
TEST(ReflectionProbeBlending, TheCasesOfTheRules)
{
    const AABB halfInside(Vector3f(1, 0, 0), Vector3f(1, 1, 1));  // half of it in the probe below
    // Some rows traced: the anchored probe is 50 units away and less important, yet is used alone.
    // In the nested row the larger box overlaps 1 and the inner 0.5, so the larger leads with 1 -
    // 0.5. In the equal weights row both overlap 0.1, from 0.4 to 0.5 and from -0.5 to -0.4, so
    // the centre at distance 2.5 beats the one at 3.
    const struct
    {
        const char* name;
        std::vector<ProbeSpec> probes;
        AABB renderer;
        int usage, anchorSlot;
        // Slot i has texture 100 + i, and 7 stands for the default.
        int first, second;  // texture IDs
        float weight;
    } cases[] = {
        {"an anchor alone", {{Vector3f(50, 0, 0), Vector3f(1, 1, 1), 1, false}, {Vector3f(0, 0, 0), Vector3f(5, 5, 5), 9, false}},
         kUnitRenderer, kReflectionProbeUsageBlend, 0, 100, 7, 1.0f},
        {"nested: the larger first",
         {{Vector3f(0, 0, 0), Vector3f(0.25f, 0.5f, 0.5f), 1, false}, {Vector3f(0, 0, 0), Vector3f(4, 4, 4), 1, false}},
         kUnitRenderer, kReflectionProbeUsageBlend, -1, 101, 100, 0.5f},
        {"half inside, blended with the default", {{Vector3f(0, 0, 0), Vector3f(1, 5, 5), 1, false}}, halfInside,
         kReflectionProbeUsageBlendWithDefault, -1, 100, 7, 0.5f},
        {"a single probe blended", {{Vector3f(0, 0, 0), Vector3f(1, 5, 5), 1, false}}, halfInside,
         kReflectionProbeUsageBlend, -1, 100, 7, 1.0f},
        {"equal weights: the closer centre",
         {{Vector3f(3, 0, 0), Vector3f(2.6f, 2, 2), 1, false}, {Vector3f(-2.5f, 0, 0), Vector3f(2.1f, 2, 2), 1, false}},
         kUnitRenderer, kReflectionProbeUsageBlend, -1, 101, 100, 0.5f},
        {"the more important first",
         {{Vector3f(0, 0, 0), Vector3f(4, 4, 4), 1, false}, {Vector3f(0.5f, 0, 0), Vector3f(0.5f, 0.5f, 0.5f), 2, false}},
         kUnitRenderer, kReflectionProbeUsageBlend, -1, 101, 100, 0.5f},
        {"a touching probe is a candidate", {{Vector3f(1, 0, 0), Vector3f(0.5f, 0.5f, 0.5f), 1, false}}, kUnitRenderer,
         kReflectionProbeUsageBlendWithDefault, -1, 100, 7, 0.00001f},
        {"apart: the default", {{Vector3f(9, 0, 0), Vector3f(1, 1, 1), 1, false}}, kUnitRenderer,
         kReflectionProbeUsageBlend, -1, 7, 7, 0.0f},
    };
    for (const auto& c : cases)
    {
        const ReflectionProbeData data = MakeData(c.probes);
        // An anchored row hands over its probe's importance along with the slot, as the anchor is
        // described by the two together. The other rows pass -1 for both.
        const ReflectionProbeBlendData out =
            Blend(data, c.renderer, c.usage, c.anchorSlot, c.anchorSlot >= 0 ? c.probes[(size_t)c.anchorSlot].importance : -1);
        EXPECT_EQ(out.entries[0].textureID, c.first) << c.name;
        EXPECT_EQ(out.entries[1].textureID, c.second) << c.name;
        EXPECT_NEAR(out.blendWeight, c.weight, 1e-6f) << c.name;
    }
}

TEST(ReflectionProbeBlending, ABoxProjectedProbeGrowsToHoldTheRenderer)
{
    const ReflectionProbeData data = MakeData({{Vector3f(0, 0, 0), Vector3f(0.25f, 0.25f, 0.25f), 1, true},
                                               {Vector3f(0, 0, 0), Vector3f(0.4f, 0.4f, 0.4f), 1, false}});
    const AABB renderer(Vector3f(0.5f, 0, 0), Vector3f(1, 0.5f, 0.5f));
    const ReflectionProbeBlendData out = Blend(data, renderer, kReflectionProbeUsageBlend);
    // The test finds the two entries by their flag and not by their place, as the order follows
    // from the overlaps and is not what is checked here.
    const ReflectionProbeBlendEntry& projected = out.entries[0].boxProjection != 0.0f ? out.entries[0] : out.entries[1];
    const ReflectionProbeBlendEntry& plain = out.entries[0].boxProjection != 0.0f ? out.entries[1] : out.entries[0];
    // The projected box grows to the union of itself and the renderer: -0.25 to 0.25 joined with
    // -0.5 to 1.5 gives -0.5 to 1.5, so its centre moves to 0.5. The probe's position must not
    // move along with it.
    EXPECT_FLOAT_EQ(projected.center[0] - projected.extents[0], -0.5f);
    EXPECT_FLOAT_EQ(projected.center[0] + projected.extents[0], 1.5f);
    EXPECT_FLOAT_EQ(projected.extents[1], 0.5f);
    EXPECT_EQ(projected.position[0], 0.0f) << "the position stays the probe's";
    EXPECT_FLOAT_EQ(plain.extents[0], 0.4f) << "without box projection the box stays";
}

TEST(ReflectionProbeBlending, WithoutProbesTheDefaultBlendDataIsUsed)
{
    const ReflectionProbeData data = MakeData({});
    ReflectionProbeBlendData out = Blend(data, kUnitRenderer, kReflectionProbeUsageBlend);
    EXPECT_EQ(out.entries[0].textureID, 7);
    EXPECT_EQ(out.entries[1].textureID, 7);
    EXPECT_TRUE(isinf(out.entries[0].extents[0]));
    EXPECT_EQ(out.blendWeight, 0.0f);
    ReflectionProbeData copy;
    // The source is a temporary that is gone after this statement, so the checks below also show
    // that the copy holds its own boxes, records and default entries.
    CopyReflectionProbeData(copy, MakeData({{Vector3f(1, 2, 3), Vector3f(1, 1, 1), 4, false}}));
    ASSERT_EQ(copy.boxes.size(), 1u);
    EXPECT_EQ(copy.records[0].importance, 4);
    EXPECT_EQ(copy.defaultData.entries[1].textureID, 7);
}

// [SECTION] The manager's probe data
class ReflectionProbeDataTest : public lightingtest::LightingFixture
{
protected:
    // The type is set after the component was added to the object, so the tests that read the
    // manager's data rebuild it once the probes are fully set up.
    ReflectionProbe* MakeProbe(const char* name, int type, const Vector3f& position)
    {
        GameObject* go = MakeObjectAt(name, position);
        ReflectionProbe* probe = static_cast<ReflectionProbe*>(AddComponentUnchecked(*go, ::TypeOf<ReflectionProbe>()));
        probe->SetType(type);
        return probe;
    }
    static ReflectionProbeManager& Manager() { return *GetReflectionProbeManagerPtr(); }
};

TEST_F(ReflectionProbeDataTest, CubeProbesGetSlotsInListOrderAndNoProbesGiveTheBlackCube)
{
    // Texture 0 leaves the default reflection without a texture of its own, and the black cube
    // takes its place in both default entries.
    Manager().SetDefaultReflection(0, 1.0f);
    Manager().RebuildProbeData();
    const ReflectionProbeData& empty = Manager().GetProbeData();
    EXPECT_TRUE(empty.boxes.empty());
    EXPECT_EQ(empty.defaultData.entries[0].textureID, GetBuiltinBlackCubeTextureID());
    EXPECT_EQ(empty.defaultData.entries[1].textureID, GetBuiltinBlackCubeTextureID());
    EXPECT_TRUE(isinf(empty.defaultData.entries[0].extents[2]));
    EXPECT_EQ(empty.defaultData.blendWeight, 0.0f);

    ReflectionProbe* a = MakeProbe("A", ReflectionProbe::kTypeCube, Vector3f(1, 0, 0));
    // The planar probe is placed between two cube probes on purpose: C getting slot 1 and not 2
    // shows that a planar probe takes up no slot. The slot it reports is 0, so a slot number alone
    // does not prove that the probe has a box.
    ReflectionProbe* planar = MakeProbe("B", ReflectionProbe::kTypePlanar, Vector3f(0, 0, 0));
    ReflectionProbe* c = MakeProbe("C", ReflectionProbe::kTypeCube, Vector3f(0, 5, 0));
    c->SetBoxOffset(Vector3f(0, 1, 0));
    c->SetBoxSize(Vector3f(2, -4, 6));
    c->SetImportance(3);
    c->SetBoxProjection(true);
    Manager().RebuildProbeData();
    const ReflectionProbeData& data = Manager().GetProbeData();
    ASSERT_EQ(data.boxes.size(), 2u);
    EXPECT_EQ(a->GetDataSlot(), 0);
    EXPECT_EQ(planar->GetDataSlot(), 0) << "recorded, no box of its own";
    EXPECT_EQ(c->GetDataSlot(), 1);
    // The centre is the position (0, 5, 0) plus the offset (0, 1, 0). The extents are half the
    // size with its sign dropped, so -4 gives 2. The matrix checked below leaves the offset out
    // and keeps y at 5.
    EXPECT_EQ(data.boxes[1], AABB(Vector3f(0, 6, 0), Vector3f(1, 2, 3)));
    EXPECT_EQ(data.records[1].importance, 3);
    EXPECT_TRUE(data.records[1].boxProjection);
    EXPECT_EQ(data.records[1].localToWorld.Get(1, 3), 5.0f);
    EXPECT_EQ(data.records[1].probeInstanceID, c->GetInstanceID());
    EXPECT_EQ(data.records[1].textureID, GetBuiltinBlackCubeTextureID()) << "no texture yet";
    EXPECT_EQ(data.records[1].textureInstanceID, 0);

    AABB bounds;
    // The slot starts at 0, so the -1 expected further down for an anchor without a cube probe
    // must have been written by the call.
    int16_t slot = 0, importance = 0;
    Transform* anchor = c->GetGameObject().QueryComponent<Transform>();
    // Three outcomes are covered. An anchor with a cube probe returns it and keeps the renderer's
    // bounds. An anchor without one returns null, with slot -1 and the renderer's extents moved to
    // the anchor's position. A null anchor also leaves the bounds as the renderer's.
    EXPECT_EQ(GetReflectionProbeAnchor(anchor, kUnitRenderer, bounds, slot, importance), c);
    EXPECT_EQ(slot, 1);
    EXPECT_EQ(importance, 3);
    EXPECT_EQ(bounds, kUnitRenderer);
    Transform* noProbe = planar->GetGameObject().QueryComponent<Transform>();
    noProbe->SetPosition(Vector3f(4, 4, 4));
    EXPECT_EQ(GetReflectionProbeAnchor(noProbe, kUnitRenderer, bounds, slot, importance), nullptr);
    EXPECT_EQ(slot, -1);
    EXPECT_EQ(bounds, AABB(Vector3f(4, 4, 4), kUnitRenderer.m_Extent)) << "the anchor's position";
    EXPECT_EQ(GetReflectionProbeAnchor(nullptr, kUnitRenderer, bounds, slot, importance), nullptr);
    EXPECT_EQ(bounds, kUnitRenderer);

    // Disabling gives up the slot at once, with no rebuild in between, so the probe does not go on
    // naming a slot it no longer owns.
    a->SetEnabled(false);
    EXPECT_EQ(a->GetDataSlot(), -1);
}

TEST_F(ReflectionProbeDataTest, TheLightingAreaBlendsOverTheCamerasCopy)
{
    ILighting* lighting = GetILighting();
    ASSERT_NE(lighting, nullptr);
    MakeProbe("Big", ReflectionProbe::kTypeCube, Vector3f(0, 0, 0));
    ReflectionProbe* small = MakeProbe("Small", ReflectionProbe::kTypeCube, Vector3f(0.5f, 0, 0));
    small->SetBoxSize(Vector3f(1, 1, 1));
    Manager().RebuildProbeData();
    dynamic_array<uint8_t> cameraData(kMemDefault);
    // The manager's data is written into a plain byte buffer, which the lookups below read in
    // place of the live data. The buffer must be filled after the rebuild, or the probes made
    // above would not be in it.
    lighting->CopyReflectionProbeData(cameraData);

    const int16_t none[2] = {-1, -1};
    for (int usage : {kReflectionProbeUsageBlend, kReflectionProbeUsageBlendWithDefault, kReflectionProbeUsageSingle})
    {
        ReflectionProbeBlendData fromCopy, direct;
        lighting->GetReflectionProbeRecord(cameraData, none, kUnitRenderer, usage, fromCopy);
        BlendReflectionProbes(Manager().GetProbeData(), kUnitRenderer, -1, -1, usage, direct);
        // The results are compared byte for byte, so blending over the copy must agree exactly
        // with blending over the manager's data, not just within a tolerance.
        EXPECT_EQ(memcmp(&fromCopy, &direct, sizeof(direct)), 0) << usage;
    }
    int16_t indices[2] = {-1, -1};
    ASSERT_TRUE(lighting->GetAnchorReflectionProbeIndices(small->GetGameObject(), indices));
    // The pair holds the slot first and the importance second, in the order in which
    // BlendReflectionProbes takes its anchor arguments. Swapping them would pick a wrong probe
    // without any error.
    EXPECT_EQ(indices[0], small->GetDataSlot());
    EXPECT_EQ(indices[1], 1);
    ReflectionProbeBlendData anchored;
    lighting->GetReflectionProbeRecord(cameraData, indices, kUnitRenderer, kReflectionProbeUsageBlend, anchored);
    EXPECT_EQ(anchored.blendWeight, 1.0f) << "the anchor's probe alone";
    EXPECT_EQ(anchored.entries[0].center[0], 0.5f);

    // A camera without a copy of the data.
    dynamic_array<uint8_t> truncated(kMemDefault);
    ReflectionProbeBlendData cut;
    // An empty buffer holds no default entries either, so the result has texture 0 and not the
    // black cube that a copy without probes would give.
    lighting->GetReflectionProbeRecord(truncated, none, kUnitRenderer, kReflectionProbeUsageBlend, cut);
    EXPECT_EQ(cut.entries[0].textureID, 0) << "no data: no probe";

    int32_t texture = -1;
    Vector4f decode;
    ASSERT_TRUE(lighting->GetDefaultReflection(texture, decode));
    EXPECT_EQ(texture, GetBuiltinBlackCubeTextureID()) << "no default texture: the black cube";
}

TEST_F(ReflectionProbeDataTest, DeferredReflectionsDrawTheProbesByImportanceThenSize)
{
    ReflectionProbe* small = MakeProbe("Small", ReflectionProbe::kTypeCube, Vector3f(0, 0, 0));
    small->SetBoxSize(Vector3f(2, 2, 2));
    ReflectionProbe* important = MakeProbe("Important", ReflectionProbe::kTypeCube, Vector3f(1, 0, 0));
    important->SetImportance(5);
    ReflectionProbe* large = MakeProbe("Large", ReflectionProbe::kTypeCube, Vector3f(0, 3, 0));
    // The negative size along x still has to give an extent of 10, as the order goes by size and a
    // negative value would rank the largest box as a small one.
    large->SetBoxSize(Vector3f(-20, 20, 20));
    large->SetBoxOffset(Vector3f(0, 1, 0));
    large->SetBlendDistance(2.0f);
    large->SetBoxProjection(true);
    dynamic_array<DeferredReflectionProbe> probes(kMemDefault);
    GetILighting()->GetSortedReflectionProbes(probes);
    ASSERT_EQ(probes.size(), 3u);
    // The array is in drawing order, where a later probe covers an earlier one. Large and Small
    // have equal importance, so the smaller and more local box is drawn over the larger.
    EXPECT_EQ(probes[0].extent, Vector3f(10, 10, 10)) << "equal importance: the larger first";
    EXPECT_EQ(probes[0].center, Vector3f(0, 4, 0));
    EXPECT_EQ(probes[0].position, Vector3f(0, 3, 0));
    EXPECT_EQ(probes[0].blendDistance, 2.0f);
    EXPECT_TRUE(probes[0].boxProjection);
    // The list gives 0 for a probe without a texture, whereas the manager's records put the black
    // cube in its place.
    EXPECT_EQ(probes[0].textureID, 0) << "no texture";
    EXPECT_EQ(probes[1].extent, Vector3f(1, 1, 1));
    EXPECT_EQ(probes[2].center, Vector3f(1, 0, 0)) << "the more important last, drawn over the others";
    // The comparison returns true when its first argument is drawn earlier. A null pointer is
    // ordered like any other entry and not read: it goes before Important and after Small.
    EXPECT_TRUE(CompareReflectionProbes(nullptr, important));
    EXPECT_TRUE(CompareReflectionProbes(small, nullptr)) << "a missing probe has no extents";
}

}  // namespace reflection_probe_blending_tests
