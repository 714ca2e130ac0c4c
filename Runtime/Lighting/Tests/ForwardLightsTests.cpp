// Forward lights per object: the main, pixel and vertex lights an object gets from its
// sorted list, the fades at the category boundaries, the lights folded into its harmonics
// and the probe occlusion of each.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <vector>

#include "Runtime/Camera/CullingTests.h"
#include "Runtime/Camera/RenderLoops/DrawKey.h"
#include "Runtime/Camera/RenderNode.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/Tests/ActiveLightTestSupport.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/SphericalHarmonicsL2.h"
#include "Runtime/Lighting/ForwardLights.h"
#include "Runtime/Lighting/LightProbeData.h"
#include "Runtime/Renderers/RenderingConstants.h"

namespace forward_lights_tests
{

namespace
{
    // The view's lights and an object at the origin (extent 1, layer 0, no probes).
    class ForwardLightsTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // Clearing the whole node and context also leaves the probe pointers null and their
            // counts zero, so a test gets probe lighting only by filling them in itself.
            memset(&m_Node, 0, sizeof(m_Node));
            m_Node.worldAABB = AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
            // Zero is a real index (the probe test samples tetrahedron 0), so the cleared fields
            // have to be set to -1 to mean none.
            m_Node.lightProbeSample.tetrahedronIndex = -1;
            m_Node.lightProbeProxyVolumeIndex = -1;
            memset(&m_Context, 0, sizeof(m_Context));
            // The 27 values run from 0.01 to 0.27, distinct and never zero, so a block that took
            // the ambient probe can be told from one left at zero or one with lights added.
            for (int i = 0; i < 27; ++i)
                m_Context.ambientProbe[i] = 0.01f * (float)(i + 1);
        }
        void TearDown() override
        {
            // The view's records go first, then the fixture drops the one reference it holds on
            // each light's data.
            m_Lights.Clear();
            for (SharedLightData* data : m_Data)
                data->Release();
        }

        // A listed light of that type 5 along x (directional: shining down -y), with the
        // render mode and cookie flag; its index in the view's lights.
        int AddLight(int type, int renderMode = kLightRenderModeAuto, bool cookie = false)
        {
            SharedLightData* data = cameratest::NewLightData(type, type == kLightDirectional ? Vector3f(0, 0, 0)
                                                                                             : Vector3f(5, 0, 0),
                                                             type == kLightDirectional ? Vector3f(0, -1, 0)
                                                                                       : Vector3f(0, 0, 1));
            // Both fields are set before DescribeActiveLight builds the record from this data. A
            // test that changes its mind later edits the record in m_Lights instead.
            data->m_RenderMode = renderMode;
            data->m_HasCookie = cookie ? 1 : 0;
            m_Data.push_back(data);
            ActiveLight record = cameratest::DescribeActiveLight(*data);
            return cameratest::AppendActiveLight(m_Lights, record);
        }

        // Lights of the given importances, automatic point lights unless made before.
        void ListAll(const std::vector<float>& importances)
        {
            m_List.clear();
            // Entry i always names light i, and nothing here sorts, so the importances must be
            // given in descending order. They are also taken as they are: a test with an important
            // light writes the 1000 offset into its number by hand.
            for (size_t i = 0; i < importances.size(); ++i)
            {
                // Only missing lights are made. With one light added beforehand and four
                // importances, light 0 keeps its special settings and lights 1 to 3 become
                // automatic point lights.
                if (i >= m_Lights.lights.size())
                    AddLight(kLightPoint);
                m_List.push_back(ForwardLightEntry{(uint32_t)i, importances[i]});
            }
        }

        // Runs the function under test on the current list and returns the block it wrote. The
        // block lives in m_Buffer, which the next call clears and refills, so finish with one
        // result before asking for another.
        const ForwardLightsBlock& Find(uint8_t flags, int maxPixel, bool filter = false, float shadowFade = 0.0f)
        {
            const ForwardLightsParams params = {flags, maxPixel, &m_Context};
            m_Buffer.clear();
            const size_t offset = FindForwardLightsForObject(m_Buffer, m_List.data(), (int)m_List.size(), m_Lights,
                                                             m_Node, filter, params, shadowFade);
            // The function returns a byte offset rather than a pointer, so the address is formed
            // only now, after the buffer has stopped growing.
            return *reinterpret_cast<const ForwardLightsBlock*>(m_Buffer.data() + offset);
        }

        // The block's pixel and vertex lights as indices into the view's lights.
        std::vector<int> Pixel(const ForwardLightsBlock& block) const { return Indices(block, 0, block.pixelLightCount); }
        std::vector<int> Vertex(const ForwardLightsBlock& block) const
        {
            // One array holds both kinds, pixel lights first. With 2 pixel and 4 vertex lights,
            // the vertex lights are entries 2 to 5.
            return Indices(block, block.pixelLightCount, block.vertexLightCount);
        }
        std::vector<int> Indices(const ForwardLightsBlock& block, int first, int count) const
        {
            std::vector<int> out;
            for (int i = first; i < first + count; ++i)
                out.push_back((int)(block.GetLights()[i] - m_Lights.lights.data()));
            // The block points into the view's light storage, so subtracting its start gives the
            // index. This holds only while no light has been added or cleared since Find.
            return out;
        }

        ActiveLights m_Lights;
        // Owns one reference per light made by AddLight. Whoever releases them early must also
        // empty this vector.
        std::vector<SharedLightData*> m_Data;
        std::vector<ForwardLightEntry> m_List;
        dynamic_array<uint8_t> m_Buffer{kMemTempAlloc};
        RenderNode m_Node;
        LightingContext m_Context;
    };
}

// [SECTION] Categories and fades
TEST_F(ForwardLightsTest, TheLastAutomaticPixelLightFadesIntoTheFirstVertexSlot)
{
    // Lights 0 and 1 fill the two pixel slots, and light 1 appears again as a vertex light. Its
    // fade is (8 - 6) / (10 - 6 + 0.001), about 0.5: its lead over the next light, relative to the
    // lead of the light before it. As the two importances draw level the fade reaches 0, so the
    // lights can swap places without a visible jump.
    ListAll({10, 8, 6, 4, 2});
    const ForwardLightsBlock& block = Find(0, 2);
    EXPECT_EQ(block.mainLight, nullptr);
    EXPECT_EQ(Pixel(block), (std::vector<int>{0, 1}));
    EXPECT_EQ(Vertex(block), (std::vector<int>{1, 2, 3, 4})) << "the last pixel light demoted in front";
    EXPECT_FLOAT_EQ(block.lastPixelLightFade, (8.0f - 6.0f) / (10.0f - 6.0f + 0.001f));
    EXPECT_EQ(block.lastVertexLightFade, 1.0f) << "last vertex 2 + 3 - 1 = 4 is not below n - 1";
    EXPECT_EQ(block.mainLightOcclusion, 1.0f);
    for (int i = 0; i < block.GetLightCount(); ++i)
        EXPECT_EQ(block.GetLightOcclusion()[i], 1.0f) << i;
}

TEST_F(ForwardLightsTest, WithFourVertexLightsTheDemotionPushesOneOutAndTheLastVertexLightFades)
{
    // Lights 2 to 5 would fill the four vertex slots, but the demoted light 1 takes the first and
    // light 5 drops out. Light 4 is now the last one kept, and it fades against light 5 by the
    // same formula: (4 - 2) / (6 - 2 + 0.001), about 0.5.
    ListAll({12, 10, 8, 6, 4, 2});
    const ForwardLightsBlock& block = Find(0, 2);
    EXPECT_EQ(Pixel(block), (std::vector<int>{0, 1}));
    EXPECT_EQ(Vertex(block), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_FLOAT_EQ(block.lastPixelLightFade, (10.0f - 8.0f) / (12.0f - 8.0f + 0.001f));
    EXPECT_FLOAT_EQ(block.lastVertexLightFade, (4.0f - 2.0f) / (6.0f - 2.0f + 0.001f));
}

TEST_F(ForwardLightsTest, AnImportantLightIsNeverTheFadedOne)
{
    // Added before ListAll so that light 0 is the important one; its 1010 is an importance of 10
    // plus the offset of 1000.
    AddLight(kLightPoint, kLightRenderModeImportant);
    ListAll({1010, 10, 8, 6});
    const ForwardLightsBlock& block = Find(0, 1);
    EXPECT_EQ(Pixel(block), (std::vector<int>{0}));
    EXPECT_EQ(block.lastPixelLightFade, 1.0f);
    // Light 0 does not fade, so it is not repeated here and the vertex lights start at light 1.
    EXPECT_EQ(Vertex(block), (std::vector<int>{1, 2, 3}));
}

TEST_F(ForwardLightsTest, AGapOfAThousandMeansAnotherRenderModeAndNoFade)
{
    AddLight(kLightPoint, kLightRenderModeImportant);
    // Light 1 is the last pixel light, between 1005 and 5. The usual formula would give (6 - 5) /
    // (1005 - 5 + 0.001), about 0.001, and turn it almost black although it has no rival for its
    // slot. The expected fade of 1 keeps it at full strength.
    ListAll({1005, 6, 5});
    const ForwardLightsBlock& block = Find(0, 2);
    EXPECT_EQ(Pixel(block), (std::vector<int>{0, 1}));
    EXPECT_EQ(Vertex(block), (std::vector<int>{2})) << "no demotion";
    EXPECT_EQ(block.lastPixelLightFade, 1.0f);
    EXPECT_EQ(block.lastVertexLightFade, 1.0f);
}

TEST_F(ForwardLightsTest, NotImportantLightsAreNeverPixelLightsAndTheFifthVertexLightGoesToTheHarmonics)
{
    AddLight(kLightPoint, kLightRenderModeNotImportant);
    ListAll({-995, -996, -997, -998, -999, -1000});
    // ListAll made lights 1 to 5 automatic, so the mode is written into every record to match the
    // negative importances.
    for (ActiveLight& record : m_Lights.lights)
        record.renderMode = kLightRenderModeNotImportant;
    // Four pixel slots are on offer and none is used. The first four lights become vertex lights,
    // and lights 4 and 5 are added to the ambient probe, which is why its bytes must differ.
    const ForwardLightsBlock& block = Find(0, 4);
    EXPECT_TRUE(Pixel(block).empty());
    EXPECT_EQ(Vertex(block), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_NE(memcmp(block.sh.sh, m_Context.ambientProbe, sizeof(block.sh.sh)), 0) << "two lights folded in";

    // The pixel-only flag leaves these lights no category at all. The harmonics must equal the
    // ambient probe byte for byte, which shows that nothing was added to them.
    const ForwardLightsBlock& dropped = Find(kForwardLightsPixelOnly, 4);
    EXPECT_EQ(dropped.GetLightCount(), 0);
    EXPECT_EQ(memcmp(dropped.sh.sh, m_Context.ambientProbe, sizeof(dropped.sh.sh)), 0) << "dropped, not folded";
}

// [SECTION] The main light
TEST_F(ForwardLightsTest, TheViewsMainLightOrTheFirstPlainDirectionalOneIsTheMainLight)
{
    const int sun = AddLight(kLightDirectional);
    // The flag goes with light 0, the directional light added just before it.
    m_Lights.hasMainLight = true;
    const int other = AddLight(kLightDirectional);
    ListAll({16, 8, 4});
    const ForwardLightsBlock& block = Find(0, 2);
    ASSERT_NE(block.mainLight, nullptr);
    EXPECT_EQ(block.mainLight - m_Lights.lights.data(), sun);
    // Both remaining lights fit although the limit is 2, so the main light does not use up a pixel
    // slot.
    EXPECT_EQ(Pixel(block), (std::vector<int>{other, 2})) << "a second directional light is a pixel light";

    // A directional light with a cookie is never the main light; it can be a pixel light.
    m_Lights.Clear();
    for (SharedLightData* data : m_Data)
        data->Release();
    // Without this, TearDown would release the same lights a second time.
    m_Data.clear();
    // The flag is set again on purpose: even with it, the cookie on light 0 must keep that light
    // from becoming the main light.
    m_Lights.hasMainLight = true;
    const int cookie = AddLight(kLightDirectional, kLightRenderModeAuto, true);
    ListAll({16, 8});
    const ForwardLightsBlock& cookied = Find(0, 2);
    EXPECT_EQ(cookied.mainLight, nullptr);
    EXPECT_EQ(Pixel(cookied), (std::vector<int>{cookie, 1}));
}

TEST_F(ForwardLightsTest, MainLightOnlyLeavesTheListsEmpty)
{
    AddLight(kLightDirectional);
    m_Lights.hasMainLight = true;
    ListAll({16, 8, 6, 4});
    // Lights 1 to 3 would otherwise be pixel and vertex lights. With empty lists there is nothing
    // to fade, so both fades must stay at 1.
    const ForwardLightsBlock& block = Find(kForwardLightsMainLightOnly, 2);
    EXPECT_EQ(block.mainLight, &m_Lights.lights[0]);
    EXPECT_EQ(block.GetLightCount(), 0);
    EXPECT_EQ(block.lastPixelLightFade, 1.0f);
    EXPECT_EQ(block.lastVertexLightFade, 1.0f);
}

TEST_F(ForwardLightsTest, NoPixelLightsTurnsCandidatesIntoVertexLights)
{
    ListAll({10, 8, 6});
    // The limit of 2 has no effect under this flag, and all three lights move to the vertex list
    // in their sorted order.
    const ForwardLightsBlock& block = Find(kForwardLightsNoPixelLights, 2);
    EXPECT_TRUE(Pixel(block).empty());
    EXPECT_EQ(Vertex(block), (std::vector<int>{0, 1, 2}));
}

TEST_F(ForwardLightsTest, VertexLitTakesUpToEightLightsInOrderAndNoHarmonics)
{
    AddLight(kLightDirectional);
    m_Lights.hasMainLight = true;
    ListAll({10, 9, 8, 7, 6, 5, 4, 3, 2, 1});
    // The directional light gets no special place here despite hasMainLight: it is simply vertex
    // light 0. Of the ten lights the last two are left out, and the harmonics stay zero, without
    // even the ambient probe.
    const ForwardLightsBlock& block = Find(kForwardLightsVertexLit, 2, true);
    EXPECT_EQ(block.mainLight, nullptr);
    EXPECT_EQ(Vertex(block), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    for (float c : block.sh.sh)
        EXPECT_EQ(c, 0.0f);
}

TEST_F(ForwardLightsTest, TheFilterLeavesOutTheFadeBand)
{
    ListAll({10, 8, 6});
    // Marks the middle light, so the filtered result has to skip an entry and carry on rather than
    // just stop early. The limit of 4 leaves room for all three.
    m_Lights.lights[1].offScreen = true;
    EXPECT_EQ(Pixel(Find(0, 4, true)), (std::vector<int>{0, 2}));
    EXPECT_EQ(Pixel(Find(0, 4, false)), (std::vector<int>{0, 1, 2})) << "unfiltered";
}

// [SECTION] Harmonics
TEST_F(ForwardLightsTest, APointLightSmallerThanTheObjectIsScaledByRangeOverExtentSquared)
{
    struct Case
    {
        float range;
        Vector3f extent;
    };
    // In the first case r2 is 1 and e2 is 12, so the attenuation 1 / (1 + 25 * 25) = 1/626 is
    // scaled by a further 1/12. In the second r2 is 100 and e2 is 3, which gives 1 / (1 + 0.25 *
    // 25), about 0.138, with no extra scaling.
    for (const Case& c : {Case{1.0f, Vector3f(2, 2, 2)}, Case{10.0f, Vector3f(1, 1, 1)}})
    {
        SharedLightData* light = cameratest::NewLightData(kLightPoint, Vector3f(3, 4, 0), Vector3f(0, 0, 1), c.range);
        light->m_Color = ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f);
        // Has to follow the direct write to m_Color, because the expected value below is built
        // from m_FinalColor.
        light->Precalc();
        const AABB bounds(Vector3f(0, 0, 0), c.extent);
        SphericalHarmonicsL2 sh;
        sh.SetZero();
        AddLightToSH(bounds, *light, sh, 0.5f);

        const float r2 = c.range * c.range, e2 = Dot(c.extent, c.extent), d2 = 25.0f;
        // The squared distance counts only when it exceeds the squared extent. Here 25 is the
        // larger in both cases.
        float a = 1.0f / (1.0f + (25.0f / r2) * fmaxf(d2, e2));
        if (e2 > r2)
            a *= r2 / e2;
        const ColorRGBAf& f = light->m_FinalColor;
        SphericalHarmonicsL2 expected;
        expected.SetZero();
        // The light at (3, 4, 0) is 5 away from the object's centre, which gives the unit
        // direction (0.6, 0.8, 0). The 0.5 is the weight passed to AddLightToSH.
        expected.AddLightFromDirection(Vector3f(0.6f, 0.8f, 0.0f),
                                       ColorRGBAf(f.r * a * 0.5f, f.g * a * 0.5f, f.b * a * 0.5f, f.a * a * 0.5f));
        for (int i = 0; i < 27; ++i)
            EXPECT_NEAR(sh.sh[i], expected.sh[i], 1e-6f) << c.range << " " << i;
        light->Release();
    }
}

TEST_F(ForwardLightsTest, ADirectionalLightArrivesFromAgainstItsForward)
{
    SharedLightData* sun = cameratest::NewLightData(kLightDirectional, Vector3f(0, 0, 0), Vector3f(0, -1, 0));
    SphericalHarmonicsL2 sh;
    sh.SetZero();
    AddLightToSH(AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)), *sun, sh, 1.0f);
    SphericalHarmonicsL2 expected;
    expected.SetZero();
    // The full final colour is expected: a directional light has no distance falloff, and the
    // weight passed is 1.
    expected.AddLightFromDirection(Vector3f(0, 1, 0), sun->m_FinalColor);
    for (int i = 0; i < 27; ++i)
        EXPECT_NEAR(sh.sh[i], expected.sh[i], 1e-6f) << i;
    sun->Release();
}

TEST(ForwardLightImportance, TheOffsetByRenderMode)
{
    // The offsets keep the three modes apart in one sorted list, as long as plain importances stay
    // well below 1000.
    EXPECT_EQ(GetLightImportanceOffset(kLightRenderModeAuto), 0.0f);
    EXPECT_EQ(GetLightImportanceOffset(kLightRenderModeImportant), 1000.0f);
    EXPECT_EQ(GetLightImportanceOffset(kLightRenderModeNotImportant), -1000.0f);
}

// [SECTION] Probes
namespace
{
    // One tetrahedron of the four probes 0 to 3.
    class OneTetrahedron : public ILighting
    {
    public:
        bool HasRealtimeGI() const override { return false; }
        void DynamicEmissionChanged(Renderer&, const ColorRGBAf&) override {}
        bool GetTetrahedronProbes(const LightProbeData&, int tetrahedron, int32_t probes[4]) const override
        {
            for (int k = 0; k < 4; ++k)
                probes[k] = k;
            // Fails for any index but 0, so a probe number mistaken for a tetrahedron index would
            // not go unnoticed.
            return tetrahedron == 0;
        }
    };
}

TEST_F(ForwardLightsTest, ProbeOcclusionPerLightAndTheShadowFade)
{
    // Four probes that keep a quarter of light 7 and carry one coefficient each.
    LightProbeOcclusion occlusion[4];
    SphericalHarmonicsL2 coefficients[4] = {};
    for (int p = 0; p < 4; ++p)
    {
        // Only the first slot is in use, tied to light 7 with a value of 0.25; the -1 entries
        // match no light.
        occlusion[p] = LightProbeOcclusion{{7, -1, -1, -1}, {0.25f, 1, 1, 1}, {0, -1, -1, -1}};
        coefficients[p].sh[0] = 1.0f;
    }
    LightProbeData probes;
    probes.m_Positions.resize(4, Vector3f(0, 0, 0));
    probes.m_Tetrahedralization.m_Tetrahedra.resize(1, Tetrahedron{});
    m_Context.probes = &probes;
    m_Context.probeOcclusion = occlusion;
    m_Context.probeOcclusionCount = 4;
    m_Context.probeCoefficients = coefficients;
    m_Context.probeCoefficientCount = 4;
    OneTetrahedron tetrahedron;
    ILighting* previous = GetILighting();
    // The interface is global and now points at a local object, so the previous one is put back at
    // the end of the test.
    SetILighting(&tetrahedron);

    AddLight(kLightDirectional);
    m_Lights.hasMainLight = true;
    ListAll({16, 8, 4});
    // The main light and light 1 both look up index 7 and must get the same occlusion. Light 2 has
    // no index and must stay at 1.
    m_Lights.lights[0].probeOcclusionLightIndex = 7;
    m_Lights.lights[1].probeOcclusionLightIndex = 7;
    m_Lights.lights[2].probeOcclusionLightIndex = -1;
    m_Node.rendererFlags = 1u << kRendererLightProbeShift;  // blended probes
    // Four equal weights over four equal probes give back one probe's values: 4 * 0.25 * 0.25 =
    // 0.25 for the occlusion and 4 * 0.25 * 1 = 1 for the coefficient.
    m_Node.lightProbeSample = LightProbeSample{{0.25f, 0.25f, 0.25f, 0.25f}, 0.0f, 0};

    struct Case
    {
        float shadowFade;
        float occluded;
    };
    // The expected values are the occlusion plus the shadow fade, held at 1: 0.25 + 0.5 = 0.75,
    // and 0.25 + 1 becomes 1. A linear blend towards 1 would give 0.625 in the middle case.
    for (const Case& c : {Case{0.0f, 0.25f}, Case{0.5f, 0.75f}, Case{1.0f, 1.0f}})
    {
        const ForwardLightsBlock& block = Find(kForwardLightsUseProbes, 4, false, c.shadowFade);
        EXPECT_FLOAT_EQ(block.mainLightOcclusion, c.occluded) << c.shadowFade;
        ASSERT_EQ(block.GetLightCount(), 2);
        EXPECT_FLOAT_EQ(block.GetLightOcclusion()[0], c.occluded) << c.shadowFade;
        EXPECT_EQ(block.GetLightOcclusion()[1], 1.0f) << "index -1";
        EXPECT_FLOAT_EQ(block.sh.sh[0], 1.0f) << "from zero: the probes', not the ambient";
        EXPECT_EQ(block.sh.sh[1], 0.0f);
    }

    // One fixed probe: its own value, no fade.
    m_Node.rendererFlags |= kRendererFixedLightProbeIndex;
    // With the fixed flag this field holds a probe number, not a tetrahedron.
    m_Node.lightProbeSample.tetrahedronIndex = 2;
    const ForwardLightsBlock& fixed = Find(kForwardLightsUseProbes, 4, false, 1.0f);
    // A shadow fade of 1 was passed, which would have raised a blended result to 1; the fixed
    // probe's value stays 0.25.
    EXPECT_EQ(fixed.mainLightOcclusion, 0.25f);
    EXPECT_EQ(fixed.GetLightOcclusion()[0], 0.25f);
    EXPECT_EQ(fixed.GetLightOcclusion()[1], 1.0f);
    EXPECT_EQ(fixed.sh.sh[0], 1.0f);

    // Without the probe flag: the ambient probe and no occlusion.
    const ForwardLightsBlock& ambient = Find(0, 4, false, 0.0f);
    // The node still carries its probe flags, so it is the missing kForwardLightsUseProbes alone
    // that turns the occlusion off.
    EXPECT_EQ(ambient.mainLightOcclusion, 1.0f);
    EXPECT_EQ(ambient.GetLightOcclusion()[0], 1.0f);
    SetILighting(previous);
}

}  // namespace forward_lights_tests
