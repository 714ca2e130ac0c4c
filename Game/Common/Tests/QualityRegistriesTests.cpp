// The quality registries and the quality material: slots taken, freed and refused, destroyed
// components counted as empty, a repeated or stale Unregister, rows marked full, the broadcast
// stopping after Count components, and the material's shadows, swap and tint.
#include "Game/Tests/GameTestSupport.h"

#include <string>

#include "Game/Common/BehaviourSwitchRegistry.h"
#include "Game/Common/MsaaRegistry.h"
#include "Game/Common/QualityMaterial.h"
#include "Game/Common/QualityMaterialRegistry.h"
#include "Game/Common/GameComponents.h"
#include "Managed/Api/Rendering/Camera.h"
#include "Managed/Api/Rendering/Material.h"
#include "Managed/Api/Rendering/Renderer.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"

namespace quality_registries_tests
{
    using namespace game_test;
    using fake_engine::Recorder;
    using game::QualityMaterial;
    using game::QualityMaterialRegistry;
    using MorvaEngine::Color;

    // Checks how components take and give up numbered slots in three shared registries, and what a
    // registry-wide switch then does to them. Cameras and switched behaviours join in Start and
    // leave in OnDestroy; quality materials join in OnEnable and leave in OnDisable. The tests
    // call these methods themselves, so they decide the order, repeats included. Effects on the
    // engine are read from the call recorder by signature, or from the renderer's material. The
    // registries outlive a test and slot numbers are compared exactly, so they are reset on both
    // sides of each one.
    constexpr const char* kCastCall = "MorvaEngine.Renderer::set_shadowCastingMode(MorvaEngine.Rendering.ShadowCastingMode)";
    constexpr const char* kReceiveCall = "MorvaEngine.Renderer::set_receiveShadows(System.Boolean)";
    constexpr const char* kMsaaCall = "MorvaEngine.Camera::set_allowMSAA(System.Boolean)";

    std::string LastArg(const char* call)
    {
        const std::string args = Recorder().Last(call)->args;
        // Arguments are joined by a comma and a space, so the text after the last space is the
        // last argument: "false" for a receive-shadows call. With no space in it the whole text is
        // returned. The call must have been recorded, since the result of Last is dereferenced
        // unchecked.
        return args.substr(args.rfind(' ') + 1);
    }

    class QualityRegistriesTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            ResetAll();
        }
        void TearDown() override
        {
            // Runs before the base fixture goes down, so that the registries do not hold on to its
            // components.
            ResetAll();
            GameTest::TearDown();
        }
        // A component left from an earlier test would shift the slot numbers of the next, which
        // expect to begin at 0.
        static void ResetAll()
        {
            game::MsaaRegistry::ResetForTests();
            game::BehaviourSwitchRegistry::ResetForTests();
            QualityMaterialRegistry::ResetForTests();
        }
        Ref<game::MsaaCamera> StartedCamera()
        {
            Ref<MorvaEngine::GameObject> go = Engine().CreateGameObject("Camera");
            Engine().AddComponent(go, ClassOf<MorvaEngine::Camera>());
            Ref<game::MsaaCamera> camera = AddScriptTo<game::MsaaCamera>(go);
            // Start is what asks for the slot, so the returned camera already has its index, or -1
            // if it was refused.
            camera->Start();
            return camera;
        }
        // A quality material on a renderer whose material is tinted white.
        Ref<QualityMaterial> Material(uint8_t options)
        {
            Ref<MorvaEngine::GameObject> go = Engine().CreateGameObject("Tile");
            Ref<MorvaEngine::Renderer> r = Cast<MorvaEngine::Renderer>(Engine().AddComponent(go, ClassOf<MorvaEngine::Renderer>()));
            r->set_material(NewMaterial());
            Ref<QualityMaterial> q = AddScriptTo<QualityMaterial>(go);
            // Writes the field directly: SetOptions would also make shadow calls and disturb the
            // recorded counts. Bit 0 stands for casting shadows, bit 1 for receiving them and for
            // allowing the material swap. The component takes no slot until OnEnable.
            q->options = options;
            return q;
        }
        static Ref<MorvaEngine::Material> NewMaterial() { return New<MorvaEngine::Material>(Ref<MorvaEngine::Shader>()); }
        static Ref<System::String> ColorName() { return quorax_test::Str(QualityMaterial::kColorProperty); }
        GameLogCapture m_Log;
    };

    TEST_F(QualityRegistriesTest, TheTwentyFirstCameraIsRefusedUntilASlotFrees)
    {
        Ref<game::MsaaRegistry> registry = game::MsaaRegistry::get_Instance();
        Ref<Array<Ref<game::MsaaCamera>>> cameras = Array<Ref<game::MsaaCamera>>::New(20);
        for (int32_t i = 0; i < 20; ++i)
        {
            cameras->at(i) = StartedCamera();
            // The lowest free slot is handed out, so the i-th camera gets slot i until all 20 are
            // taken.
            EXPECT_EQ(cameras->at(i)->get_SlotIndex(), i);
        }
        EXPECT_EQ(registry->get_Count(), 20);
        Ref<game::MsaaCamera> late = StartedCamera();
        // A refused component is left with -1, which later calls must accept as "no slot".
        EXPECT_EQ(late->get_SlotIndex(), -1);
        EXPECT_TRUE(m_Log.Contains(game::MsaaRegistry::kFullWarning));
        EXPECT_EQ(registry->Register(nullptr), -1);
        cameras->at(7)->OnDestroy();
        EXPECT_EQ(registry->get_Count(), 19);
        // Slot 7 is the one gap, so the newcomer gets it and the registry is full again at 20.
        EXPECT_EQ(StartedCamera()->get_SlotIndex(), 7);
        registry->SetAll(false);
        EXPECT_EQ(LastArg(kMsaaCall), "false");
        // One call for each taken slot. The refused camera still exists but is not reached, and
        // since the recorder was not reset, the total also shows that joining makes no such call.
        EXPECT_EQ(Recorder().Count(kMsaaCall), 20u);
    }

    TEST_F(QualityRegistriesTest, ADestroyedComponentsSlotCountsAsEmpty)
    {
        Ref<game::MsaaCamera> first = StartedCamera();
        StartedCamera();
        Engine().Destroy(first);
        // The second camera holds slot 1. An answer of 2 would mean that the destroyed one still
        // blocked slot 0.
        EXPECT_EQ(StartedCamera()->get_SlotIndex(), 0);
        // The behaviour registry has the same rule.
        Ref<game::SwitchedBehaviour> gone = AddScript<game::SwitchedBehaviour>("Gone");
        gone->Start();
        Engine().Destroy(gone);
        Ref<game::SwitchedBehaviour> next = AddScript<game::SwitchedBehaviour>("Next");
        next->Start();
        EXPECT_EQ(next->get_SlotIndex(), 0);
    }

    TEST_F(QualityRegistriesTest, SwitchedBehavioursFollowSetAll)
    {
        Ref<game::SwitchedBehaviour> a = AddScript<game::SwitchedBehaviour>("A");
        Ref<game::SwitchedBehaviour> b = AddScript<game::SwitchedBehaviour>("B");
        a->Start();
        b->Start();
        game::BehaviourSwitchRegistry::get_Instance()->SetAll(false);
        EXPECT_FALSE(a->get_enabled());
        EXPECT_FALSE(b->get_enabled());
        // Gives up the slot while b is switched off, so the next SetAll passes it by and it stays
        // off.
        b->OnDestroy();
        game::BehaviourSwitchRegistry::get_Instance()->SetAll(true);
        EXPECT_TRUE(a->get_enabled());
        EXPECT_FALSE(b->get_enabled());
    }

    TEST_F(QualityRegistriesTest, RepeatedOrStaleUnregisterChangesNothing)
    {
        // The camera registry, the behaviour registry and the material registry alike.
        Ref<game::MsaaRegistry> cameras = game::MsaaRegistry::get_Instance();
        Ref<game::MsaaCamera> a = StartedCamera();
        Ref<game::MsaaCamera> b = StartedCamera();
        a->OnDestroy();
        a->OnDestroy();
        // Two cameras less one is 1; if the repeated call were counted as well, this would be 0.
        EXPECT_EQ(cameras->get_Count(), 1);
        EXPECT_EQ(cameras->Slots->at(1).Get(), b.Get());
        // A component claiming another's slot does not empty it.
        a->set_SlotIndex(1);
        a->OnDestroy();
        EXPECT_EQ(cameras->get_Count(), 1);
        EXPECT_EQ(cameras->Slots->at(1).Get(), b.Get());

        Ref<QualityMaterialRegistry> materials = QualityMaterialRegistry::get_Instance();
        Ref<QualityMaterial> kept = Material(3);
        kept->OnEnable();
        // With options 0 there is nothing for the registry to manage, so enabling takes no slot.
        Ref<QualityMaterial> refused = Material(0);
        refused->OnEnable();
        EXPECT_EQ(refused->get_SlotIndex(), -1);
        // Disabled first with index -1, which must not be used to reach into the slots, then with
        // the index of a slot that "kept" holds.
        refused->OnDisable();
        refused->set_SlotIndex(0);
        refused->OnDisable();
        Ref<QualityMaterial> twice = Material(2);
        twice->OnEnable();
        twice->OnDisable();
        twice->OnDisable();
        // Only "kept" is counted: the refused component never joined, and the third joined and
        // left once however often it was disabled.
        EXPECT_EQ(materials->get_Count(), 1);
        EXPECT_EQ(materials->Slots->at(0).Get(), kept.Get());
    }

    TEST_F(QualityRegistriesTest, ApplyAllStopsAfterCountComponents)
    {
        Ref<QualityMaterialRegistry> registry = QualityMaterialRegistry::get_Instance();
        Ref<Array<Ref<QualityMaterial>>> all = Array<Ref<QualityMaterial>>::New(3);
        for (int32_t i = 0; i < 3; ++i)
            all->at(i) = Material(2);
        // Rows 0 and 5: slots 0, 1 and 500; a fourth, never counted, sits after them.
        registry->Slots->at(0) = all->at(0);
        registry->Slots->at(1) = all->at(1);
        registry->Slots->at(500) = all->at(2);
        // Set by hand because the slots were filled without registering. The walk has to cross the
        // empty rows between 0 and 5 and goes on until it has met three components, so it ends at
        // slot 500, just before 501. A count lower than the slots filled leaves the later ones
        // unswapped.
        registry->set_Count(3);
        Ref<QualityMaterial> beyond = Material(2);
        registry->Slots->at(501) = beyond;
        Ref<MorvaEngine::Material> high = NewMaterial();
        high->set_name(quorax_test::Str("High"));
        for (int32_t i = 0; i < 3; ++i)
            all->at(i)->highMaterial = high;
        // The fourth could be swapped just like the others, with bit 1 set and a high material, so
        // the count alone can hold it back.
        beyond->highMaterial = high;
        const Ref<MorvaEngine::Material> beyondBefore = beyond->get_Renderer()->get_material();
        registry->ApplyAll(true);
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_NE(Utf8(all->at(i)->get_Renderer()->get_material()->get_name()).find("High"), std::string::npos) << i;
        EXPECT_EQ(beyond->get_Renderer()->get_material().Get(), beyondBefore.Get());
    }

    TEST_F(QualityRegistriesTest, ARowRefilledThroughAMiddleColumnIsSkipped)
    {
        Ref<QualityMaterialRegistry> registry = QualityMaterialRegistry::get_Instance();
        Ref<Array<Ref<QualityMaterial>>> row = Array<Ref<QualityMaterial>>::New(100);
        for (int32_t i = 0; i < 100; ++i)
        {
            row->at(i) = Material(2);
            row->at(i)->OnEnable();
            // A row has 100 columns and the slot is row * 100 + column, so these fill row 0 from
            // column 0 to 99. Taking the last one marks the row full.
            EXPECT_EQ(row->at(i)->get_SlotIndex(), i);
        }
        EXPECT_TRUE(registry->IsRowFull(0));
        row->at(40)->OnDisable();
        // Giving up any column must clear the mark, or the search would pass over the row and slot
        // 40 would stay unused.
        EXPECT_FALSE(registry->IsRowFull(0));
        Ref<QualityMaterial> refill = Material(2);
        refill->OnEnable();
        EXPECT_EQ(refill->get_SlotIndex(), 40);
        EXPECT_FALSE(registry->IsRowFull(0));  // only column 99 marks a row when it is taken
        Ref<QualityMaterial> next = Material(1);
        next->OnEnable();
        // Row 0 has no free column but is not marked, so this search still goes through it. It
        // finds nothing, marks the row full on the way and takes row 1, column 0, which is slot
        // 100. Searches after it can skip row 0.
        EXPECT_EQ(next->get_SlotIndex(), 100);
        EXPECT_TRUE(registry->IsRowFull(0));
        // The 100 of row 0, with the refill in place of the one that left, and the one in row 1.
        EXPECT_EQ(registry->get_Count(), 101);
    }

    TEST_F(QualityRegistriesTest, ShadowOptionsTable)
    {
        struct Case
        {
            uint8_t options;
            const char* cast;
            const char* receive;
        };
        // Bit 0 drives casting and bit 1 receiving, each on its own: 1 casts without receiving, 2
        // receives without casting, and 3 does both.
        const Case cases[] = { { 0, "0", "false" }, { 1, "1", "false" }, { 2, "0", "true" }, { 3, "1", "true" } };
        for (const Case& c : cases)
        {
            Ref<QualityMaterial> q = Material(0);
            q->SetOptions(c.options);
            EXPECT_EQ(q->get_Options(), c.options);
            EXPECT_EQ(LastArg(kCastCall), c.cast) << int(c.options);
            EXPECT_EQ(LastArg(kReceiveCall), c.receive) << int(c.options);
        }
        // Above 3: stored, shadows untouched, and no swap since bit 1 is clear.
        const size_t casts = Recorder().Count(kCastCall);
        Ref<QualityMaterial> five = Material(0);
        // 5 has bit 0 set, so a plain bit test would switch casting on; the value is over 3, so no
        // shadow call is made.
        five->SetOptions(5);
        EXPECT_EQ(five->get_Options(), 5);
        EXPECT_EQ(Recorder().Count(kCastCall), casts);
        // With a low material at hand, only the clear bit 1 of 5 can stop the swap.
        five->lowMaterial = NewMaterial();
        const Ref<MorvaEngine::Material> before = five->get_Renderer()->get_material();
        five->ApplyQuality(false);
        EXPECT_EQ(five->get_Renderer()->get_material().Get(), before.Get());
    }

    TEST_F(QualityRegistriesTest, TheSwapNeedsBitOneAndAMaterialAndKeepsTheTint)
    {
        // Options 1: no swap even with both materials.
        Ref<QualityMaterial> castOnly = Material(1);
        // Both materials are given, so a missing one cannot be why nothing is swapped.
        castOnly->highMaterial = NewMaterial();
        castOnly->lowMaterial = NewMaterial();
        const Ref<MorvaEngine::Material> castBefore = castOnly->get_Renderer()->get_material();
        castOnly->ApplyQuality(false);
        EXPECT_EQ(castOnly->get_Renderer()->get_material().Get(), castBefore.Get());
        // No high material: nothing changes.
        Ref<QualityMaterial> q = Material(3);
        q->lowMaterial = NewMaterial();
        q->lowMaterial->set_name(quorax_test::Str("Low"));
        // Red differs from the white start, and the low material is given no colour here, so red
        // after the swap must have been carried over.
        q->get_Renderer()->get_material()->SetColor(ColorName(), Color(1.0f, 0.0f, 0.0f, 1.0f));
        const Ref<MorvaEngine::Material> before = q->get_Renderer()->get_material();
        // Asks for the high material while only the low one is set: the renderer keeps what it has
        // and does not fall back to the other.
        q->ApplyQuality(true);
        EXPECT_EQ(q->get_Renderer()->get_material().Get(), before.Get());
        // The low swap keeps red.
        q->ApplyQuality(false);
        Ref<MorvaEngine::Material> now = q->get_Renderer()->get_material();
        EXPECT_NE(now.Get(), before.Get());
        EXPECT_NE(Utf8(now->get_name()).find("Low"), std::string::npos);
        // Read from the new material; zero green and blue rule out white, which has full red as
        // well.
        const Color c = now->GetColor(ColorName());
        EXPECT_EQ(c.r, 1.0f);
        EXPECT_EQ(c.g, 0.0f);
        EXPECT_EQ(c.b, 0.0f);
    }

    TEST_F(QualityRegistriesTest, ResetQualityTurnsEverythingOff)
    {
        Ref<QualityMaterial> q = Material(3);
        // Starts from 3, with both bits set, so each shadow setting has something to switch off.
        q->ResetQuality();
        EXPECT_EQ(q->get_Options(), 0);
        EXPECT_EQ(LastArg(kCastCall), "0");
        EXPECT_EQ(LastArg(kReceiveCall), "false");
        // Light and reflection probes are switched off too, although no option bit in these tests
        // controls them.
        EXPECT_EQ(LastArg("MorvaEngine.Renderer::set_lightProbeUsage(MorvaEngine.Rendering.LightProbeUsage)"), "0");
        EXPECT_EQ(LastArg("MorvaEngine.Renderer::set_reflectionProbeUsage(MorvaEngine.Rendering.ReflectionProbeUsage)"), "0");
    }
}
