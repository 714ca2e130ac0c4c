// The particle property binding and the component plumbing: the sorted table of animatable
// properties and its lookups, values through the binding, the class hooks (binding only
// with an animation module, the player-loop slots), reset to context, the stored form.

#include "Runtime/ParticleSystem/Tests/ParticleTestSupport.h"

#include <unistd.h>

#include <algorithm>

#include "Runtime/Core/Jobs/Jobs.h"
#include "Runtime/Core/Startup/IAnimation.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Objects/Player/PlayerLoopSlots.h"
#include "Runtime/ParticleSystem/Modules/ParticleModuleProperties.h"
#include "Runtime/ParticleSystem/ParticleSystemPropertyBinding.h"

namespace particle_property_binding_tests
{
    using particletest::ParticleFixture;

    // Stands in for an animation module and records what RegisterBinding receives, so a test can
    // check how often and with what the particle class registers itself. The pointers it keeps are
    // not owned.
    class RecordingAnimation : public IAnimation
    {
    public:
        bool BindSkeletonIndices(Animator&, const uint32_t*, int, int16_t*) override { return false; }
        void RegisterBinding(const TypeRecord& type, int index, IAnimationBinding& binding) override
        {
            ++registrations;
            registeredType = &type;
            registeredIndex = index;
            registered = &binding;
        }
        JobFence* GetEvaluationFence(Animator&) override { return nullptr; }
        Animator* GetAnimator(GameObject&) override { return nullptr; }
        Object& GetAnimatorObject(Animator& animator) override { return *reinterpret_cast<Object*>(&animator); }
        void ComputeSkinPose(const SkinPoseRequest&) override {}

        int registrations = 0;
        const TypeRecord* registeredType = nullptr;
        int registeredIndex = -1;
        IAnimationBinding* registered = nullptr;
    };

    class ParticleBindingTest : public ParticleFixture
    {
    protected:
        // A curve of the name bound to the system; null type when it does not bind.
        const TypeRecord* Bind(const char* name, ParticleSystem* target, BoundCurve& bound, bool pptr = false)
        {
            // The result of GenerateBinding is ignored on purpose: an unknown name still leaves
            // its hash in the binding, and BindValue is the call that refuses it with a null type.
            GenericBinding binding;
            binding.isPPtrCurve = pptr ? 1 : 0;
            m_Binding.GenerateBinding(core::string(name), pptr, binding);
            bound.target = target;
            return m_Binding.BindValue(target, binding, bound);
        }

        // Belongs to the test and is separate from the global one that the class hooks create, so
        // these lookups work without an animation module.
        ParticleSystemPropertyBinding m_Binding;
    };

    TEST_F(ParticleBindingTest, TheTableIsSortedByTheSignedHash)
    {
        const ParticlePropertyTable& table = m_Binding.GetTable();
        ASSERT_FALSE(table.empty());
        EXPECT_TRUE(std::is_sorted(table.begin(), table.end(),
                                   [](const ParticlePropertyEntry& a, const ParticlePropertyEntry& b) { return a.hash < b.hash; }));
        // Hashes with the top bit set are negative as int32_t and must come first. In an unsigned
        // order they would come last, and a search that compares signed values would miss entries.
        EXPECT_LT(table.front().hash, 0);
    }

    TEST_F(ParticleBindingTest, NamesResolveToTheirValueTypes)
    {
        BoundCurve looping, speed;
        // No system is passed, as the value type follows from the name alone.
        EXPECT_EQ(::TypeOf<bool>(), Bind("looping", nullptr, looping));
        EXPECT_EQ(::TypeOf<float>(), Bind("simulationSpeed", nullptr, speed));
        BoundCurve lifetime;
        EXPECT_EQ(::TypeOf<float>(), Bind("InitialModule.startLifetime.scalar", nullptr, lifetime));
        BoundCurve burst;
        // The element number is part of the name that is looked up, so a burst slot is animated
        // under a name of its own.
        EXPECT_EQ(::TypeOf<float>(), Bind("EmissionModule.m_Bursts.Array.data[7].repeatInterval", nullptr, burst));
    }

    TEST_F(ParticleBindingTest, LookupsFailForOtherCaseUnknownNamesAndReferenceCurves)
    {
        GenericBinding binding;
        EXPECT_FALSE(m_Binding.GenerateBinding(core::string("Looping"), false, binding));
        EXPECT_FALSE(m_Binding.GenerateBinding(core::string("NoModule.nothing"), false, binding));
        // The attribute is unsigned while the table's hash is signed, hence the cast. The bits are
        // the same in both.
        EXPECT_EQ((uint32_t)ParticlePropertyHash("NoModule.nothing"), binding.attribute) << "the hash is stored anyway";

        BoundCurve bound;
        // The same name binds as a bool in the test above, so it is the reference flag alone that
        // makes this fail.
        EXPECT_EQ(nullptr, Bind("looping", nullptr, bound, true));
    }

    TEST_F(ParticleBindingTest, AKeyWithTheTopBitSetIsFound)
    {
        GenericBinding binding;
        EXPECT_TRUE(m_Binding.GenerateBinding(core::string("ClampVelocityModule.enabled"), false, binding));
        // As a signed value this hash is -1112714899. Find takes the signed form, so the stored
        // attribute has to be cast back before the search.
        EXPECT_EQ(0xBDAD516Du, binding.attribute);
        ASSERT_NE(nullptr, m_Binding.Find((int32_t)0xBDAD516Du));
        EXPECT_EQ(::TypeOf<bool>(), m_Binding.Find((int32_t)0xBDAD516Du)->valueType);
    }

    TEST_F(ParticleBindingTest, ValuesGoToTheTargetSystem)
    {
        ParticleSystem* system = MakeSystem("Animated");
        ParticleSystem* other = MakeSystem("Other");
        BoundCurve speed, looping, clamp, lifetime, unknown;
        Bind("simulationSpeed", system, speed);
        Bind("looping", system, looping);
        Bind("ClampVelocityModule.enabled", system, clamp);
        Bind("InitialModule.startLifetime.scalar", system, lifetime);

        m_Binding.SetFloatValue(speed, 2.5f);
        EXPECT_EQ(2.5f, system->GetSimulationSpeed());
        // The write goes through the target kept in the curve, so a second system keeps its
        // default speed.
        EXPECT_EQ(1.0f, other->GetSimulationSpeed());
        EXPECT_EQ(2.5f, m_Binding.GetFloatValue(speed));

        // A switch is decided by the distance from zero, with a small tolerance: 0.0005 is off and
        // -0.5 is on. A test for greater than zero would get both wrong, and a test for not equal
        // to zero would get the first wrong.
        m_Binding.SetFloatValue(looping, 0.0005f);
        EXPECT_FALSE(system->GetLooping());
        // The read gives the state of the switch as 0 or 1, not the number that was written.
        EXPECT_EQ(0.0f, m_Binding.GetFloatValue(looping));
        m_Binding.SetFloatValue(looping, -0.5f);
        EXPECT_TRUE(system->GetLooping());

        m_Binding.SetFloatValue(clamp, -0.5f);
        EXPECT_TRUE(system->GetModules().clampVelocity.enabled);
        m_Binding.SetFloatValue(lifetime, 0.0f);
        EXPECT_EQ(0.0f, system->GetModules().initial.startLifetime.GetScalar()) << "no clamp on animated values";

        // Filled in by hand, since Bind would report this name as unbound. It checks that a curve
        // with no table entry reads as 0 and that writing to it does nothing.
        unknown.bindingData = (uint32_t)ParticlePropertyHash("NoModule.nothing");
        unknown.target = system;
        EXPECT_EQ(0.0f, m_Binding.GetFloatValue(unknown));
        m_Binding.SetFloatValue(unknown, 7.0f);  // ignored
    }

    TEST_F(ParticleBindingTest, TheClassHooksMakeTheBindingOnlyWithAnAnimationModule)
    {
        // Everything below relies on the process having started without an animation module; with
        // one, the binding would exist already.
        ASSERT_EQ(nullptr, GetIAnimation());
        EXPECT_EQ(nullptr, GetParticleSystemPropertyBinding()) << "started without an animation module";
        PlayerLoopSlots& slots = GetPlayerLoopSlots();
        EXPECT_EQ(&ParticleSystem::BeginUpdateAll, slots.slots[67]);
        EXPECT_EQ(&ParticleSystem::EndUpdateAll, slots.slots[78]);

        RecordingAnimation animation;
        // InitializeClass looks at the animation module while it runs, so the class is taken down
        // first, the module is set, and only then is the class started again.
        ParticleSystem::CleanupClass();
        EXPECT_EQ(nullptr, GetParticleSystemManagerPtr());
        EXPECT_EQ(nullptr, slots.slots[67]);
        SetIAnimation(&animation);
        ParticleSystem::InitializeClass();
        EXPECT_EQ(1, animation.registrations);
        EXPECT_EQ(::TypeOf<ParticleSystem>(), animation.registeredType);
        EXPECT_EQ(27, animation.registeredIndex);
        // The module must receive the very object that the global getter returns, not a second
        // binding.
        EXPECT_EQ(GetParticleSystemPropertyBinding(), animation.registered);
        EXPECT_NE(nullptr, GetParticleSystemManagerPtr());

        // The recorder is a local variable, so the class is cleaned up and the module pointer
        // cleared before it goes out of scope. The last InitializeClass brings back the state the
        // test found, which later tests need for their manager.
        ParticleSystem::CleanupClass();
        EXPECT_EQ(nullptr, GetParticleSystemPropertyBinding());
        SetIAnimation(nullptr);
        ParticleSystem::InitializeClass();
        EXPECT_EQ(nullptr, GetParticleSystemPropertyBinding());
    }

    // [SECTION] Component plumbing
    TEST_F(ParticleBindingTest, ResetToContextAddsOneRendererAndAFreshSeed)
    {
        GameObject* go = MakeObject("Reset");
        ParticleSystem* system = static_cast<ParticleSystem*>(AddComponent(*go, TypeOf<ParticleSystem>()));
        // Stopped and taken off the list, so the reset below works on an idle system.
        system->Stop(false);
        system->RemoveFromManager();
        const auto renderers = [go]() {
            int n = 0;
            // Is<> gives a bool, which adds 1 for a match and 0 otherwise.
            for (int i = 0; i < go->GetComponentCount(); ++i)
                n += go->GetComponentPtrAtIndex(i)->Is<ParticleSystemRenderer>();
            return n;
        };
        // Adding the system has already brought its renderer along, so the reset must find that
        // one and not add a second.
        EXPECT_EQ(1, renderers());
        const uint32_t seed = system->GetRandomSeed();
        // Both settings are moved off their defaults, 5 s and enabled, so that the checks after
        // the reset can tell whether it restored them.
        system->GetReadOnlyState().lengthInSec = 9.0f;
        system->GetModules().emission.enabled = false;
        system->ResetToContext();
        EXPECT_EQ(1, renderers());
        EXPECT_NE(seed, system->GetRandomSeed());
        EXPECT_EQ(5.0f, system->GetLengthInSec());
        EXPECT_TRUE(system->GetModules().emission.enabled);

        const ParticleSystemRenderer& renderer = *system->GetRenderer();
        EXPECT_EQ(kParticleRenderBillboard, renderer.m_RenderMode);
        EXPECT_EQ(0.5f, renderer.m_MaxParticleSize);
        EXPECT_EQ(2.0f, renderer.m_LengthScale);
        EXPECT_EQ(1.0f, renderer.m_NormalDirection);
        EXPECT_EQ(0, renderer.GetShadowCastingMode());
        EXPECT_FALSE(renderer.GetReceiveShadows());
        EXPECT_EQ(4, renderer.GetVertexStreamCount());
    }

    TEST_F(ParticleBindingTest, TheStoredFormKeepsSettingsAndModules)
    {
        ParticleSystem* source = MakeSystem("Source");
        ParticleSystem* target = MakeSystem("Target");
        ParticleSystemReadOnlyState& settings = source->GetReadOnlyState();
        // The length differs from the default of 5 s, so a field lost on the way would show up as
        // a wrong value in the target.
        settings.lengthInSec = 3.0f;
        settings.looping = false;
        settings.randomSeed = 99u;
        settings.moveWithTransform = kParticleSimulationWorld;
        settings.startDelay.SetTwoConstants(0.5f, 1.5f);
        ParticleSystemModules& m = source->GetModules();
        m.initial.maxNumParticles = 55;
        m.initial.startLifetime.SetTwoConstants(1.0f, 2.0f);
        m.initial.startColor.SetColor(ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f));
        m.emission.burstCount = 2;
        // The second of two bursts is filled, so the count and the position within the array must
        // both survive. The 9 is the maximum count and the 0.5 the repeat interval, which are
        // checked after the read.
        m.emission.bursts[1] = ParticleSystemEmissionBurst{0.75f, 3u, 9u, 2u, 0.5f};
        m.sub.enabled = true;
        m.sub.AddSubEmitter(target, kSubEmitterDeath, kSubEmitterInheritColor);
        m.trail.enabled = true;

        const std::vector<uint8_t> bytes = serializetest::WriteObject(*source);
        ASSERT_TRUE(serializetest::ReadObject(*target, bytes));
        const ParticleSystemReadOnlyState& read = target->GetReadOnlyState();
        EXPECT_EQ(3.0f, read.lengthInSec);
        EXPECT_FALSE(read.looping);
        EXPECT_EQ(99u, read.randomSeed);
        EXPECT_EQ(kParticleSimulationWorld, read.moveWithTransform);
        EXPECT_EQ(kMinMaxCurveTwoConstants, read.startDelay.GetMode());
        // GetScalar gives the upper of the two constants, here 1.5 out of 0.5 and 1.5.
        // GetMinScalar gives the lower one, as the start lifetime below shows with 1.0.
        EXPECT_EQ(1.5f, read.startDelay.GetScalar());
        const ParticleSystemModules& r = target->GetModules();
        EXPECT_EQ(55, r.initial.maxNumParticles);
        EXPECT_EQ(1.0f, r.initial.startLifetime.GetMinScalar());
        EXPECT_EQ(0.25f, r.initial.startColor.maxColor.b);
        EXPECT_EQ(2, r.emission.burstCount);
        EXPECT_EQ(9u, r.emission.bursts[1].maxCount);
        EXPECT_EQ(0.5f, r.emission.bursts[1].repeatInterval);
        EXPECT_TRUE(r.sub.enabled);
        ASSERT_EQ(1u, r.sub.subEmitters.size());
        EXPECT_EQ(kSubEmitterDeath, r.sub.subEmitters[0].type);
        EXPECT_EQ(kSubEmitterInheritColor, r.sub.subEmitters[0].properties);
        EXPECT_TRUE(r.trail.enabled);
        // Loading replaces the settings under a system that may have run with others, so it is
        // marked to start afresh.
        EXPECT_TRUE(target->GetState().needRestart);

        // The type tree describes the same bytes.
        ParticleSystem* converted = MakeSystem("Converted");
        // This read is guided by the tree of the source, so a tree that disagrees with the written
        // bytes would give wrong values. The burst is checked because it lies inside a nested
        // array.
        serializetest::ConvertingRead(*converted, serializetest::TreeOf(*source), bytes);
        EXPECT_EQ(3.0f, converted->GetLengthInSec());
        EXPECT_EQ(9u, converted->GetModules().emission.bursts[1].maxCount);
    }

    // [SECTION] The common pattern, on tables of two modules' settings.
    ClampVelocityModule& ClampVelocityOf(ParticleSystem& system) { return system.GetModules().clampVelocity; }
    // Returns a reference into the system, as the table bindings write through it.
    ColorModule& ColorOf(ParticleSystem& system) { return system.GetModules().color; }

    // The position in this array is the index that SetFloatValue and GetFloatValue take: 0 is the
    // switch, 1 the scalar of x, 2 dampen and 3 inWorldSpace. Reordering the entries changes what
    // the test below addresses.
    const ParticleModuleProperty<ClampVelocityModule> kClampProperties[] = {
        ParticleSwitchProperty<ClampVelocityModule>("Test.clamp.enabled"),
        ParticleCurveProperty("Test.clamp.x.scalar", &ClampVelocityModule::x),
        ParticleFloatProperty("Test.clamp.dampen", &ClampVelocityModule::dampen),
        ParticleSwitchProperty("Test.clamp.inWorldSpace", &ClampVelocityModule::inWorldSpace),
    };
    // Colour channels are counted on from red, so + 1 is green and + 3 is alpha.
    const ParticleModuleProperty<ColorModule> kColorProperties[] = {
        ParticleColorProperty("Test.color.gradient.minColor.g", &ColorModule::gradient, kParticleMinColorR + 1),
        ParticleColorProperty("Test.color.gradient.maxColor.a", &ColorModule::gradient, kParticleMaxColorR + 3),
    };

    TEST_F(ParticleBindingTest, ATableOfPropertiesServesTheCommonPattern)
    {
        // The count is passed by hand and must match the array. It is also the limit that the
        // out-of-range checks at the end rely on.
        ParticleModuleTableBindings<ClampVelocityModule> clamp(kClampProperties, 4, &ClampVelocityOf);
        ParticleModuleTableBindings<ColorModule> color(kColorProperties, 2, &ColorOf);
        ParticlePropertyTable table(kMemDefault);
        clamp.RegisterProperties(table);
        // The second module is appended after the first: clamp entries take places 0 to 3 and
        // colour entries 4 and 5. The entries keep this order here, whereas the binding's own
        // table is sorted by hash.
        color.RegisterProperties(table);
        ASSERT_EQ(6u, table.size());
        EXPECT_EQ(ParticlePropertyHash("Test.clamp.x.scalar"), table[1].hash);
        // The index counts within the module's own properties, and is what comes back to its
        // bindings when a value is set or read.
        EXPECT_EQ(1, table[1].index);
        EXPECT_EQ(::TypeOf<bool>(), table[0].valueType);
        EXPECT_EQ(::TypeOf<float>(), table[2].valueType);
        EXPECT_EQ(::TypeOf<bool>(), table[3].valueType) << "a bool field beside the switch";
        EXPECT_EQ(::TypeOf<float>(), table[5].valueType);

        ParticleSystem* system = MakeSystem("Animated");
        ParticleSystem* other = MakeSystem("Other");
        ClampVelocityModule& module = system->GetModules().clampVelocity;
        // The same tolerance as in the full binding: -0.5 switches on and 0.0005 switches off.
        clamp.SetFloatValue(*system, 0, -0.5f);
        EXPECT_TRUE(module.enabled);
        clamp.SetFloatValue(*system, 0, 0.0005f);
        EXPECT_FALSE(module.enabled);
        clamp.SetFloatValue(*system, 3, 1.0f);
        EXPECT_TRUE(module.inWorldSpace);
        EXPECT_EQ(1.0f, clamp.GetFloatValue(*system, 3));
        clamp.SetFloatValue(*system, 2, -3.0f);
        EXPECT_EQ(-3.0f, module.dampen) << "animation setters never clamp";

        // A curve's scalar: the polynomial form follows at once (the scalar is folded in).
        module.x.Reset(kMinMaxCurveCurve, 1.0f);
        // The setter has to rebuild the optimized form after it changes the scalar, because
        // evaluation uses the folded value.
        clamp.SetFloatValue(*system, 1, 4.0f);
        EXPECT_EQ(4.0f, clamp.GetFloatValue(*system, 1));
        EXPECT_TRUE(module.x.IsOptimized());
        // The curve itself gives 0.5 at time 0.5, so a scalar of 4 makes 2. A form left over from
        // the old scalar of 1 would still give 0.5.
        EXPECT_FLOAT_EQ(2.0f, module.x.Evaluate(0.5f, 0.0f));
        EXPECT_EQ(1.0f, clamp.GetFloatValue(*other, 1)) << "reads come from the system passed in";

        color.SetFloatValue(*system, 0, 0.25f);
        color.SetFloatValue(*system, 1, 0.5f);
        EXPECT_EQ(0.25f, system->GetModules().color.gradient.minColor.g);
        EXPECT_EQ(0.5f, system->GetModules().color.gradient.maxColor.a);
        EXPECT_EQ(0.5f, color.GetFloatValue(*system, 1));

        // Outside the table: 0, and nothing written.
        EXPECT_EQ(0.0f, clamp.GetFloatValue(*system, 4));
        // Index 4 is the first past the end and -1 lies before the start, so both limits are
        // checked.
        EXPECT_EQ(0.0f, clamp.GetFloatValue(*system, -1));
        clamp.SetFloatValue(*system, 4, 9.0f);
        // Still the value written through index 2, so the write to index 4 did not land in this
        // field.
        EXPECT_EQ(-3.0f, module.dampen);
    }

    void SleepJob(void*) { usleep(30000); }

    // Both workers sleep, so the system's update job is still queued when the setter runs:
    // the setter must see it through before the module changes.
    TEST_F(ParticleBindingTest, ASetterCompletesTheUpdateInFlight)
    {
        ParticleSystem* system = MakeSystem("Busy");
        system->Play(true);
        ParticleModuleTableBindings<ClampVelocityModule> clamp(kClampProperties, 4, &ClampVelocityOf);
        BoundCurve clampSwitch;
        Bind("ClampVelocityModule.enabled", system, clampSwitch);
        // The first round sets a value through the whole binding and the second through the
        // module's table, as both paths must wait for the job.
        for (int round = 0; round < 2; ++round)
        {
            JobFence sleepers[2];
            // Scheduled before the update begins, so that the workers are taken by the time its
            // job is queued.
            for (JobFence& fence : sleepers)
                ScheduleJob(fence, &SleepJob, nullptr);
            const float before = system->GetState().t;
            // The clock has to move, or the update would have no time to simulate and the
            // comparison of t below could not tell whether it ran.
            Tick(1.0 / 60.0);
            ParticleSystem::BeginUpdateAll();
            // If the job had already finished, the setter would have nothing to wait for and the
            // round would prove nothing, so the test ends here.
            ASSERT_TRUE(system->HasPendingUpdateJob());
            if (round == 0)
                m_Binding.SetFloatValue(clampSwitch, 1.0f);
            else
                clamp.SetFloatValue(*system, 2, 0.5f);
            EXPECT_FALSE(system->HasPendingUpdateJob()) << round;
            EXPECT_GT(system->GetState().t, before) << "the update ran before the setter returned";
            // Closes the update that BeginUpdateAll opened, even though the setter has already
            // completed this system's job.
            ParticleSystem::EndUpdateAll();
            // The fences live only for this round, so both sleepers are waited for before they go
            // out of scope, and the next round starts with free workers.
            for (JobFence& fence : sleepers)
                SyncFence(fence);
        }
        // The switch was written in the first round and must still be on after the second round's
        // update.
        EXPECT_TRUE(system->GetModules().clampVelocity.enabled);
        EXPECT_EQ(0.5f, system->GetModules().clampVelocity.dampen);
    }
}
