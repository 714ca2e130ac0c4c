// The lights module: which new particles carry a light (even pattern and random draws), the
// nodes built from a template light (colour, intensity, range, scale), the hand-over to the
// light culling (type, budget, visibility), node reuse while the culling holds a node, a
// template change, the stored fields and the eight animated properties.

#include "Runtime/ParticleSystem/Tests/ParticleTestSupport.h"

#include <math.h>

#include <string>
#include <vector>

#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/Lights/SharedLightData.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/Tests/LightCullingTestSupport.h"
#include "Runtime/ParticleSystem/Modules/LightsModule.h"
#include "Runtime/ParticleSystem/ParticleSystemPropertyBinding.h"

namespace particle_lights_module_tests
{
    using particletest::ParticleFixture;

    // Births of the given sizes one after another; the lit indices.
    std::vector<int> LitAfterBirths(LightsModule& m, std::initializer_list<int> births)
    {
        ParticleSystemParticles p;
        // The light bits have to exist before the first birth sets any.
        p.EnableLights();
        for (int n : births)
        {
            // Taken before the resize, so Start sees just the newborn particles and the bits of
            // earlier births stay as they are.
            const size_t first = p.GetParticleCount();
            p.Resize(first + (size_t)n);
            m.Start(p, first, (size_t)n);
        }
        std::vector<int> lit;
        // Positions are counted from 1, so {2, 4} means the second and the fourth particle.
        for (size_t i = 0; i < p.GetParticleCount(); ++i)
            if (p.lights.Test(i))
                lit.push_back((int)i + 1);
        return lit;
    }

    TEST(ParticleLightsBirth, TheEvenPatternAndTheDraws)
    {
        LightsModule even;
        even.randomDistribution = false;
        // Each particle adds 0.5 to the accumulator and is lit when the sum reaches 1, which then
        // takes 1 away: 0.5, 1, 0.5, 1. The second and fourth are lit and nothing is left over.
        even.ratio = 0.5f;
        EXPECT_EQ((std::vector<int>{2, 4}), LitAfterBirths(even, {4}));
        EXPECT_EQ(0.0f, even.GetRatioAccumulator());

        LightsModule thirds;
        thirds.randomDistribution = false;
        thirds.ratio = 0.3f;
        // Ten births of one particle show that the accumulator carries over between calls. It
        // reaches 1.2 at the fourth particle and keeps 0.2, reaches 1.1 at the seventh and keeps
        // 0.1, and reaches 1 at the tenth. Starting from 0 at each birth would light none.
        EXPECT_EQ((std::vector<int>{4, 7, 10}), LitAfterBirths(thirds, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}));

        LightsModule none;
        none.ratio = 0.0f;
        // A copy of the generator's state. If it is unchanged after eight births, a ratio of 0 has
        // left the random sequence where it was.
        const RandomGenerator before = none.lightsRandom;
        EXPECT_TRUE(LitAfterBirths(none, {5, 3}).empty());
        EXPECT_EQ(before.x, none.lightsRandom.x) << "ratio 0 draws nothing";
        EXPECT_EQ(before.w, none.lightsRandom.w);

        LightsModule all;
        all.ratio = 1.0f;
        // With a ratio of 1 the draws cannot leave a particle out, so the result is certain
        // without a fixed seed.
        EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 5}), LitAfterBirths(all, {2, 3}));

        // A ratio above 1 (animation does not clamp) lights every particle and the
        // accumulator keeps the surplus.
        LightsModule over;
        // Each particle adds 2 and takes 1 away, so three particles leave 3 in the accumulator.
        over.randomDistribution = false;
        over.ratio = 2.0f;
        EXPECT_EQ((std::vector<int>{1, 2, 3}), LitAfterBirths(over, {3}));
        EXPECT_EQ(3.0f, over.GetRatioAccumulator());
    }

    // [SECTION] Nodes and the culling
    class ParticleLightsTest : public ParticleFixture
    {
    protected:
        // Releases the modules' nodes first, before the base fixture clears up, because the
        // systems listed have to be alive for it.
        void TearDown() override
        {
            for (ParticleSystem* s : m_Systems)
                s->GetModules().lights.ReleaseAll();
            ParticleFixture::TearDown();
        }

        // Intensity 2 and range 10 are the base values that the expected numbers multiply. The
        // colour has three different channels, so a node shows whether it took the template's or
        // the particle's.
        Light* MakeTemplate(int type, float intensity = 2.0f, float range = 10.0f)
        {
            GameObject* go = MakeObject("Template");
            Light* light = static_cast<Light*>(AddComponentUnchecked(*go, ::TypeOf<Light>()));
            SharedLightData& data = light->EditLightData();
            data.m_Type = type;
            data.m_Intensity = intensity;
            data.m_Range = range;
            data.m_SpotAngle = 60.0f;
            data.m_Color = ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f);
            // Called after the last field is written, so that the light takes over all the edited
            // values.
            light->ApplySettings();
            return light;
        }

        // A world-space system with n lit particles at (0, 0, 10 + i), lights on.
        ParticleSystem* LitSystem(Light* light, int n)
        {
            ParticleSystem* system = MakeSystem("S");
            // Remembered so that TearDown can release this system's nodes.
            m_Systems.push_back(system);
            system->GetReadOnlyState().moveWithTransform = kParticleSimulationWorld;
            LightsModule& m = system->GetModules().lights;
            m.enabled = true;
            m.light = light;
            ParticleSystemParticles& p = system->GetParticles();
            p.EnableLights();
            for (int i = 0; i < n; ++i)
            {
                AddParticle(*system, Vector3f(0, 0, 10.0f + i), Vector3f(0, 0, 1), 2.0f);
                // The bits are set by hand instead of through Start, so exactly n particles are
                // lit whatever the ratio is. The system begins empty, so particle i has index i.
                p.lights.Set((size_t)i);
            }
            return system;
        }

        void Update(ParticleSystem& system)
        {
            LightsModule& m = system.GetModules().lights;
            // The template has to be refreshed before the nodes are built, because UpdateLights
            // fills them from it. After a change of template this call also sets the old nodes
            // aside.
            m.RefreshTemplateLight(system);
            ParticleSystemUpdateData data(system);
            m.UpdateLights(data, system.GetParticles());
        }

        // Gives the nodes in list order, which follows the particle index; with all particles lit,
        // entry i belongs to particle i. The pointers are borrowed and take no reference.
        std::vector<const SharedLightData*> Nodes(const ParticleSystem& system)
        {
            std::vector<const SharedLightData*> nodes;
            const ParticleLightList& list = system.GetModules().lights.GetActiveLights();
            for (const ParticleLightNode* n = list.first; n != nullptr; n = NextParticleLight(n))
                nodes.push_back(ParticleLightData(n));
            return nodes;
        }

        // What the culling gets for one light type; the references are handed back unless kept.
        std::vector<SharedLightData*> HandOver(ParticleSystem& system, int type, bool keep = false)
        {
            lightingtest::CullingView view(16);
            // The eye is at the origin looking along +z, so the particles that LitSystem places
            // from z = 10 onwards lie in front of it.
            view.LookFrom(Vector3f(0, 0, 0), Vector3f(0, 0, 1));
            dynamic_array<ActiveLight> out(kMemTempJobAlloc);
            int counter = 0;
            system.GetModules().lights.AddVisibleLights(type, view.context, out, counter);
            // The module has to raise the counter once for each record it appends.
            EXPECT_EQ((int)out.size(), counter);
            std::vector<SharedLightData*> lights;
            for (ActiveLight& record : out)
            {
                lights.push_back(record.light);
                // Each record carries a reference for the culling. With keep set it passes to the
                // caller, who has to release it. Otherwise it is given back here, and the returned
                // pointers stay usable through the module's own reference.
                if (!keep)
                    record.light->Release();
            }
            return lights;
        }

        std::vector<ParticleSystem*> m_Systems;
    };

    TEST_F(ParticleLightsTest, NodesTakeTheParticlesColourAlphaAndSize)
    {
        Light* light = MakeTemplate(kLightPoint, 2.0f, 10.0f);
        ParticleSystem* system = LitSystem(light, 2);
        ParticleSystemParticles& p = system->GetParticles();
        // The first particle tests the colour at full alpha, the second the alpha with a white
        // colour, so each effect is seen alone.
        p.color[0] = ColorRGBA32(255, 128, 0, 255);
        p.color[1] = ColorRGBA32(255, 255, 255, 128);
        Update(*system);
        std::vector<const SharedLightData*> nodes = Nodes(*system);
        ASSERT_EQ(2u, nodes.size());
        // The particle's colour replaces the template's instead of multiplying it: red is 1, where
        // a product would give 0.25. Green is 128 / 255 = 0.50196.
        EXPECT_FLOAT_EQ(1.0f, nodes[0]->m_Color.r);
        EXPECT_NEAR(0.50196f, nodes[0]->m_Color.g, 1e-5f);
        EXPECT_EQ(0.0f, nodes[0]->m_Color.b);
        EXPECT_FLOAT_EQ(2.0f, nodes[0]->m_Intensity);
        // The alpha scales the intensity: 2 x 128 / 255 is about 1.004.
        EXPECT_FLOAT_EQ(2.0f * 128.0f / 255.0f, nodes[1]->m_Intensity);
        EXPECT_FLOAT_EQ(10.0f, nodes[0]->m_Range) << "size 1";
        EXPECT_EQ(Vector3f(0, 0, 11), nodes[1]->GetPosition());
        EXPECT_EQ(kLightPoint, nodes[1]->m_Type);

        // With both switches off the nodes fall back to the template: red is 0.25 again, and the
        // second node has intensity 2 in spite of its alpha of 128.
        system->GetModules().lights.color = false;
        system->GetModules().lights.intensity = false;
        Update(*system);
        // Fetched again, because the update builds the list anew.
        nodes = Nodes(*system);
        EXPECT_EQ(0.25f, nodes[0]->m_Color.r) << "the template's colour";
        EXPECT_FLOAT_EQ(2.0f, nodes[1]->m_Intensity);
    }

    TEST_F(ParticleLightsTest, RangeFollowsSizesRenderModeAndTransformScale)
    {
        struct Case
        {
            const char* what;
            bool mesh;
            Vector3f scale;
            float range;
        };
        // The template's range is 10. Billboards use two axes, sqrt(16) = 4, which gives 40;
        // meshes use all three, cbrt(16) = 2.52, which gives about 25.2. A scale with a zero axis
        // counts as 1e-5, so the range is 0.0004 and not 0.
        const Case cases[] = {
            {"billboards: sqrt(2 x 8)", false, Vector3f(1, 1, 1), 40.0f},
            {"meshes: cbrt(2 x 8 x 1)", true, Vector3f(1, 1, 1), 10.0f * cbrtf(16.0f)},
            {"scale 2 doubles", false, Vector3f(2, 2, 2), 80.0f},
            {"a flat scale gives 1e-5", false, Vector3f(0, 1, 1), 40.0f * 1e-5f},
        };
        Light* light = MakeTemplate(kLightPoint, 1.0f, 10.0f);
        for (const Case& c : cases)
        {
            ParticleSystem* system = LitSystem(light, 1);
            ParticleSystemParticles& p = system->GetParticles();
            // Without the arrays for the extra axes there would be no sizes along y and z to
            // write.
            p.Enable3DSize();
            p.size[0][0] = 2.0f;
            p.size[1][0] = 8.0f;
            p.size[2][0] = 1.0f;
            system->GetRenderer()->m_RenderMode = c.mesh ? kParticleRenderMesh : kParticleRenderBillboard;
            system->GetState().scalingScale = c.scale;
            Update(*system);
            ASSERT_EQ(1u, Nodes(*system).size()) << c.what;
            // The tolerance is relative, because the expected ranges run from 0.0004 to 80.
            EXPECT_NEAR(c.range, Nodes(*system)[0]->m_Range, c.range * 1e-5f) << c.what;
        }
    }

    TEST_F(ParticleLightsTest, TheCullingGetsAtMostMaxLightsOfTheTemplatesType)
    {
        Light* point = MakeTemplate(kLightPoint);
        ParticleSystem* system = LitSystem(point, 10);
        LightsModule& m = system->GetModules().lights;
        // The limit applies to the hand-over, not to the building: ten nodes exist and three are
        // handed over.
        m.maxLights = 3;
        Update(*system);
        const std::vector<const SharedLightData*> nodes = Nodes(*system);
        ASSERT_EQ(10u, nodes.size());
        const std::vector<SharedLightData*> handed = HandOver(*system, kLightPoint);
        ASSERT_EQ(3u, handed.size());
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(nodes[i], handed[i]) << "the lowest-index particles first";
        EXPECT_TRUE(HandOver(*system, kLightSpot).empty()) << "another type";
        // The limit is read at each hand-over, so changing it takes effect without another update.
        m.maxLights = 0;
        EXPECT_TRUE(HandOver(*system, kLightPoint).empty()) << "maxLights 0 hands none";

        // A particle behind the eye is not visible and does not use the budget.
        m.maxLights = 2;
        // At z = -50 with a range of 10 the light reaches no nearer than z = -40, so it stays
        // wholly behind the eye.
        system->GetParticles().position[2][0] = -50.0f;
        // The node gets its position during the update; without it the node would still be at z =
        // 10. The two lights handed over are then those of particles 1 and 2.
        Update(*system);
        const std::vector<SharedLightData*> visible = HandOver(*system, kLightPoint);
        ASSERT_EQ(2u, visible.size());
        EXPECT_EQ(Nodes(*system)[1], visible[0]);

        // A directional template matches neither type that is asked for below, so its four nodes
        // are built but none of them is handed over.
        Light* directional = MakeTemplate(kLightDirectional);
        ParticleSystem* other = LitSystem(directional, 4);
        Update(*other);
        EXPECT_EQ(4u, Nodes(*other).size()) << "nodes are built";
        for (int type : {kLightSpot, kLightPoint})  // the types the culling asks for
            EXPECT_TRUE(HandOver(*other, type).empty()) << "never handed over: " << type;
    }

    TEST_F(ParticleLightsTest, HeldNodesAreNotReusedAndANewTemplateSparesTheActiveOnes)
    {
        Light* spot = MakeTemplate(kLightSpot);
        ParticleSystem* system = LitSystem(spot, 2);
        Update(*system);
        const std::vector<const SharedLightData*> first = Nodes(*system);
        // Keeps the culling's references, as if it were still working with both nodes when the
        // next update comes.
        std::vector<SharedLightData*> held = HandOver(*system, kLightSpot, true);
        ASSERT_EQ(2u, held.size());
        held[1]->Release();  // the culling lets the second one go
        // The first node is still held, so writing the new values into it would change a light in
        // use. The update passes over it, takes the released one for particle 0 and makes a new
        // one for particle 1.
        Update(*system);
        const std::vector<const SharedLightData*> second = Nodes(*system);
        ASSERT_EQ(2u, second.size());
        EXPECT_NE(first[0], second[0]) << "the held node is skipped";
        EXPECT_NE(first[0], second[1]);
        EXPECT_EQ(first[1], second[0]) << "the released one is reused";
        // Counted before the release below. The module still owns the node while it is passed
        // over, so giving it back does not destroy it.
        EXPECT_EQ(2, held[0]->GetReferenceCount()) << "the module's and the culling's";
        held[0]->Release();

        Light* other = MakeTemplate(kLightPoint, 3.0f, 4.0f);
        system->GetModules().lights.light = other;
        system->GetModules().lights.RefreshTemplateLight(*system);
        EXPECT_EQ(0u, system->GetModules().lights.GetActiveLights().count) << "a new template spares the nodes";
        // The two active nodes and the one passed over earlier: three nodes have been made in all,
        // and none is lost when the template changes.
        EXPECT_EQ(3u, system->GetModules().lights.GetSpareLights().count);
        ParticleSystemUpdateData data(*system);
        // Called directly, since the template was refreshed just above.
        system->GetModules().lights.UpdateLights(data, system->GetParticles());
        for (const SharedLightData* node : Nodes(*system))
        {
            EXPECT_EQ(kLightPoint, node->m_Type) << "refreshed from the new template";
            EXPECT_FLOAT_EQ(3.0f, node->m_Intensity);
            EXPECT_FLOAT_EQ(4.0f, node->m_Range);
        }

        // An empty template is picked up by the refresh inside Update, and both lit particles then
        // go without nodes.
        system->GetModules().lights.light = PPtr<Light>();
        Update(*system);
        EXPECT_TRUE(Nodes(*system).empty()) << "no template, no lights";
    }

    // A playing system's update registers the culling hook; the light culling's callbacks
    // then hand its point lights over.
    TEST_F(ParticleLightsTest, APlayingSystemsLightsReachTheLightCulling)
    {
        Light* point = MakeTemplate(kLightPoint);
        ParticleSystem* system = MakeSystem("Playing");
        m_Systems.push_back(system);
        system->GetReadOnlyState().moveWithTransform = kParticleSimulationWorld;
        // With no start speed and no shape the particles stay at the emitter, which is placed 10
        // units in front of the eye, so visibility does not thin out the count.
        system->GetModules().initial.startSpeed.SetConstant(0.0f);
        system->GetModules().shape.enabled = false;
        system->GetModules().emission.rateOverTime.SetConstant(100.0f);
        LightsModule& m = system->GetModules().lights;
        m.enabled = true;
        m.ratio = 1.0f;
        m.light = point;
        system->GetGameObjectPtr()->QueryComponent<Transform>()->SetPosition(Vector3f(0, 0, 10));
        system->Play(true);
        for (int i = 0; i < 3; ++i)
            Frame();
        // Nodes stand for the particles of the last step (births after it light up next frame).
        const size_t nodes = m.GetActiveLights().count;
        // Without a node, the comparisons below would hold for an empty hand-over too.
        ASSERT_GT(nodes, 0u);
        EXPECT_LE(nodes, system->GetParticleCount());

        lightingtest::CullingView view(16);
        view.LookFrom(Vector3f(0, 0, 0), Vector3f(0, 0, 1));
        dynamic_array<ActiveLight> extra(kMemTempJobAlloc);
        CullResults results;
        // The context only points to these locals, so they have to be set before the callbacks run
        // and outlive them.
        view.context.extraLights = &extra;
        view.context.results = &results;
        InvokeAdditionalLightCallbacks(view.context);
        // The template is a point light, so the request for spot lights finds nothing.
        EXPECT_EQ(0, view.context.extraSpotCount);
        EXPECT_EQ((int)nodes, view.context.extraPointCount) << "every node, fewer than maxLights";
        EXPECT_EQ(nodes, extra.size());
        // The callbacks leave a reference with each record, which the test gives back in place of
        // the culling.
        for (ActiveLight& record : extra)
            record.light->Release();
        // Ends the playback before TearDown releases the nodes.
        system->Stop(true);
    }

    // Simulate leaves a system paused and off the playing list; its particles are still drawn,
    // so when its renderer is among the visible ones its lights reach the culling too, once.
    TEST_F(ParticleLightsTest, ASimulatedSystemsLightsReachTheCullingThroughItsVisibleRenderer)
    {
        Light* point = MakeTemplate(kLightPoint);
        ParticleSystem* system = MakeSystem("Simulated");
        m_Systems.push_back(system);
        system->GetReadOnlyState().moveWithTransform = kParticleSimulationWorld;
        system->GetModules().initial.startSpeed.SetConstant(0.0f);
        system->GetModules().shape.enabled = false;
        system->GetModules().emission.rateOverTime.SetConstant(100.0f);
        LightsModule& m = system->GetModules().lights;
        m.enabled = true;
        m.ratio = 1.0f;
        m.light = point;
        system->GetGameObjectPtr()->QueryComponent<Transform>()->SetPosition(Vector3f(0, 0, 10));
        // Half a second at 100 births a second makes about 50 particles, which may be more than
        // maxLights; the expected count below allows for that.
        system->Simulate(kParticleSimulateRestart | kParticleSimulateFixedStep, 0.5f);
        // Being off the playing list is the condition of this test: only the visible renderer is
        // left as a way to the culling.
        ASSERT_FALSE(system->IsInManager());
        const size_t nodes = m.GetActiveLights().count;
        ASSERT_GT(nodes, 0u);
        ASSERT_NE(system->GetRenderer(), nullptr);

        // The round without the renderer has to hand over nothing, which shows that the lights in
        // the second round come from the list of visible renderers.
        for (bool visible : {false, true})
        {
            SCOPED_TRACE(visible);
            lightingtest::CullingView view(16);
            view.LookFrom(Vector3f(0, 0, 0), Vector3f(0, 0, 1));
            // Made anew in each round, so the counts do not add up across rounds.
            dynamic_array<ActiveLight> extra(kMemTempJobAlloc);
            CullResults results;
            if (visible)
                results.rendererTypeLists[kRendererParticleSystem].push_back(static_cast<BaseRenderer*>(system->GetRenderer()));
            view.context.extraLights = &extra;
            view.context.results = &results;
            InvokeAdditionalLightCallbacks(view.context);
            const int handed = (int)nodes < m.maxLights ? (int)nodes : m.maxLights;  // at most maxLights
            // The exact count also shows that the system is handled once; a second pass over it
            // would hand over more, up to the limit.
            EXPECT_EQ(visible ? handed : 0, view.context.extraPointCount);
            for (ActiveLight& record : extra)
                record.light->Release();
        }
    }

    // [SECTION] Stored form and properties
    TEST_F(ParticleLightsTest, StoredFieldsClampsAndProperties)
    {
        ParticleSystem* source = MakeSystem("Source");
        LightsModule& m = source->GetModules().lights;
        const std::vector<std::string> names = particletest::StoredFieldNames(m);
        EXPECT_EQ((std::vector<std::string>{"enabled", "ratio", "light", "randomDistribution", "color", "range", "intensity",
                                            "rangeCurve", "intensityCurve", "maxLights"}),
                  names);

        // Each value lies outside its range: the ratio of 2 comes back as 1, and the negative
        // scalars and light count come back as 0. They are set on the source directly, so the
        // clamp has to happen on the way to the loaded system.
        m.ratio = 2.0f;
        m.rangeCurve.SetScalar(-1.0f);
        m.intensityCurve.SetScalar(-2.0f);
        m.maxLights = -4;
        // A switch that is turned off has to survive the round trip; it is also what makes the
        // last check on the colour below meaningful.
        m.color = false;
        ParticleSystem* loaded = MakeSystem("Loaded");
        ASSERT_TRUE(serializetest::ReadObject(*loaded, serializetest::WriteObject(*source)));
        const LightsModule& r = loaded->GetModules().lights;
        EXPECT_EQ(1.0f, r.ratio);
        EXPECT_EQ(0.0f, r.rangeCurve.GetScalar());
        EXPECT_EQ(0.0f, r.intensityCurve.GetScalar());
        EXPECT_EQ(0, r.maxLights);
        EXPECT_FALSE(r.color);

        ParticleSystemPropertyBinding binding;
        // The animated names differ from the stored ones: the field color is animated as
        // useParticleColor, range as sizeAffectsRange and intensity as alphaAffectsIntensity. The
        // order here is the expected index, so moving an entry breaks the test.
        const char* properties[] = {"LightsModule.enabled",          "LightsModule.ratio",
                                    "LightsModule.randomDistribution", "LightsModule.useParticleColor",
                                    "LightsModule.sizeAffectsRange",   "LightsModule.alphaAffectsIntensity",
                                    "LightsModule.rangeCurve.scalar",  "LightsModule.intensityCurve.scalar"};
        for (int i = 0; i < 8; ++i)
        {
            const ParticlePropertyEntry* entry = binding.Find(ParticlePropertyHash(properties[i]));
            // An unknown name gives null, so the test stops before the entry is used.
            ASSERT_NE(nullptr, entry) << properties[i];
            EXPECT_EQ(i, entry->index);
            entry->bindings->SetFloatValue(*source, i, 2.0f);
            // Entries 0 and 2 to 5 are switches: the 2 written to them turns them on and reads
            // back as 1. The ratio and the two scalars keep the 2.
            const bool isFlag = i == 0 || (i >= 2 && i <= 5);
            EXPECT_EQ(isFlag ? 1.0f : 2.0f, entry->bindings->GetFloatValue(*source, i)) << properties[i];
        }
        // m still refers to the source's module, so these checks show that the bindings wrote to
        // the module's own fields. The colour switch was turned off above and can only be on
        // through its binding.
        EXPECT_EQ(2.0f, m.ratio) << "stored unclamped";
        EXPECT_TRUE(m.color);
        EXPECT_EQ(2.0f, m.intensityCurve.GetScalar());
    }
}
