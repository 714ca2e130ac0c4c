// The internal calls of MorvaEngine.Renderer against a real mesh renderer: the enabled flag,
// the shadow and probe bits of the packed settings (the shadow mode reaching the scene
// record), the material slots and their per-renderer copies, and the sorting values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Managed/Api/Core/MorvaException.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Core/Managers/PlayerFrameFlags.h"
#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Mesh/Renderers/MeshRenderer.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/BaseObjects/TagManager.h"
#include "Runtime/Renderers/RenderingConstants.h"
#include "Runtime/Renderers/ScriptBindings/RendererBindings.h"
#include "Runtime/Scripting/ManagedManager.h"
#include "Runtime/Scripting/ManagedWrappers.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/Tests/EngineServiceTestSupport.h"
#include "Runtime/Scripting/Tests/ScriptComponentTestSupport.h"
#include "Runtime/Shaders/Material.h"

namespace renderer_bindings_tests
{

using namespace scripting_test;
using quorax_test::RaisedMessage;

namespace
{
    namespace RB = RendererBindings;

    // The tests share one pattern: build a real renderer, call a binding through its managed
    // wrapper, then read the result from the native object. The fixture keeps the materials' IDs
    // for cleanup and the playing flag to put back.
    class RendererBindingsTest : public ScriptComponentTest
    {
    protected:
        void SetUp() override
        {
            ScriptComponentTest::SetUp();
            // Copies made outside play mode are reported; scripts run in a playing world.
            m_WasPlaying = g_IsWorldPlayingThisFrame;
            g_IsWorldPlayingThisFrame = true;
        }
        void TearDown() override
        {
            // Goes by ID because a test may have destroyed a material itself, as the doomed one
            // is. The lookup then gives null and the entry is skipped, where a stored pointer
            // would dangle.
            for (InstanceID id : m_Materials)
                if (Object* object = Object::IDToPointer(id))
                    DestroyObjectImmediate(object);
            g_IsWorldPlayingThisFrame = m_WasPlaying;
            ScriptComponentTest::TearDown();
        }

        // Gives a renderer in the scene with the asked number of slots, each holding a material of
        // its own. The count is set before the slots are filled, since SetMaterial addresses an
        // existing index. With 0 the loop does not run and the renderer has no slots.
        MeshRenderer* MakeRenderer(int slots)
        {
            GameObject* gameObject = CreateGameObjectWithHideFlags("Crate", true, 0, "Transform", "MeshRenderer", nullptr);
            m_GameObjects.push_back(gameObject->GetInstanceID());
            MeshRenderer* renderer = gameObject->QueryComponent<MeshRenderer>();
            renderer->SetMaterialCount(slots);
            for (int i = 0; i < slots; ++i)
                renderer->SetMaterial(NewMaterial("Slot")->GetInstanceID(), i);
            return renderer;
        }
        // The ID is recorded at creation, so a test that stops at a failed assertion still has its
        // materials destroyed in TearDown.
        Material* NewMaterial(const char* name)
        {
            Material* material = CreateMaterialObject(4);
            material->SetName(name);
            m_Materials.push_back(material->GetInstanceID());
            return material;
        }
        // The materials the renderer made for itself are destroyed with the test too.
        Material* Track(ScriptingObjectPtr wrapper)
        {
            // Null when the wrapper has no native object. Nothing is recorded then, and the null
            // goes back to the caller, which asserts on it.
            Material* material = static_cast<Material*>(GetCachedNativePointer(wrapper));
            if (material != nullptr)
                m_Materials.push_back(material->GetInstanceID());
            return material;
        }
        // Builds the array a script would pass: its element class is the managed class of Material
        // and its elements are references. A null in the list stays a null element at its index,
        // and an empty list gives an array of length 0, which is not the same as a null array.
        ScriptingArrayPtr MaterialArray(std::vector<ScriptingObjectPtr> elements)
        {
            ScriptingArrayPtr array = ScriptingArrayNew(GetManagedManager().ClassForNativeType(::TypeOf<Material>()),
                                                        sizeof(void*), (int32_t)elements.size());
            for (size_t i = 0; i < elements.size(); ++i)
                ScriptingArraySetElement(array, (int32_t)i, elements[i]);
            return array;
        }

        // Holds both the materials made by NewMaterial and the copies handed to Track.
        std::vector<InstanceID> m_Materials;
        bool m_WasPlaying = false;
    };

    // [SECTION] Enabled flag and packed settings
    TEST_F(RendererBindingsTest, EnabledRoundTripsAndAnyNonZeroIsTrue)
    {
        MeshRenderer* renderer = MakeRenderer(0);
        ScriptingObjectPtr self = GetOrCreateManagedWrapper(renderer);
        // A new renderer starts enabled, so the switch to 0 below is a real change.
        EXPECT_EQ(RB::get_enabled(self), 1);
        RB::set_enabled(self, 0);
        EXPECT_FALSE(renderer->GetEnabled());
        EXPECT_FALSE(renderer->IsInScene()) << "a disabled renderer leaves the scene";
        EXPECT_EQ(RB::get_enabled(self), 0);
        // Flags cross this boundary as integers. 7 must count as true and read back as 1, not as
        // 7.
        RB::set_enabled(self, 7);
        EXPECT_TRUE(renderer->GetEnabled());
        EXPECT_EQ(RB::get_enabled(self), 1);
    }

    TEST_F(RendererBindingsTest, EachSettingWritesItsOwnBitsOnly)
    {
        // One call of a setter and the bits it should leave. The mask covers the setting's whole
        // field, and the expected value is already shifted into the field's place.
        struct Case
        {
            const char* name;
            void (*set)(ScriptingObjectPtr, int32_t);
            int32_t value;
            uint32_t mask;
            uint32_t expected;
        };
        // The two-bit settings keep the low two bits of the value: 5 is binary 101 and stores 01
        // at bit 16, 6 is 110 and stores 10 at bit 14, 7 is 111 and stores 11 at bit 6. Receiving
        // shadows is a test for non-zero instead: 4 has a clear lowest bit and still sets bit 8.
        const Case cases[] = {
            {"receive shadows on", &RB::set_receiveShadows, 1, 1u << 8, 1u << 8},
            {"receive shadows, any non-zero", &RB::set_receiveShadows, 4, 1u << 8, 1u << 8},
            {"receive shadows off", &RB::set_receiveShadows, 0, 1u << 8, 0},
            {"light probes 5 stores 1", &RB::set_lightProbeUsage, 5, 3u << 16, 1u << 16},
            {"light probes 2", &RB::set_lightProbeUsage, 2, 3u << 16, 2u << 16},
            {"reflection probes 3", &RB::set_reflectionProbeUsage, 3, 3u << 14, 3u << 14},
            {"reflection probes 6 stores 2", &RB::set_reflectionProbeUsage, 6, 3u << 14, 2u << 14},
            {"shadow casting 2", &RB::set_shadowCastingMode, 2, 3u << 6, 2u << 6},
            {"shadow casting 7 stores 3", &RB::set_shadowCastingMode, 7, 3u << 6, 3u << 6},
        };
        for (const Case& c : cases)
        {
            // A fresh renderer for each case, so the flags start from their defaults and no
            // earlier case can hide a stray write.
            MeshRenderer* renderer = MakeRenderer(0);
            ScriptingObjectPtr self = GetOrCreateManagedWrapper(renderer);
            const uint32_t before = renderer->GetRendererFlags();
            c.set(self, c.value);
            const uint32_t after = renderer->GetRendererFlags();
            EXPECT_EQ(after & c.mask, c.expected) << c.name;
            // Compares what lies outside the mask before and after, which catches a value that
            // spills into a neighbouring field, such as the third bit of 5, 6 or 7.
            EXPECT_EQ(after & ~c.mask, before & ~c.mask) << c.name << ": other bits untouched";
        }
    }

    TEST_F(RendererBindingsTest, TheShadowModeReachesARegisteredRenderersSceneRecord)
    {
        MeshRenderer* renderer = MakeRenderer(0);
        // The lambda below looks the record up by the scene handle, so the test goes no further
        // with a renderer that is not registered.
        ASSERT_TRUE(renderer->IsInScene());
        ScriptingObjectPtr self = GetOrCreateManagedWrapper(renderer);
        // Fetches the node anew on each call, so it sees the current record, and shifts the masked
        // bits down to give the plain mode, 0 to 3.
        auto nodeShadowMode = [&] {
            return (GetRendererScene().GetNode(renderer->GetSceneHandle()).flags & kSceneNodeShadowCastingMask) >>
                   kSceneNodeShadowCastingShift;
        };
        RB::set_shadowCastingMode(self, 3);
        EXPECT_EQ(nodeShadowMode(), 3u);
        // Going from 3 to 0 shows that the old bits are cleared first: merging the new mode into
        // them would leave 3.
        RB::set_shadowCastingMode(self, 0);
        EXPECT_EQ(nodeShadowMode(), 0u);
        // Receiving shadows is not part of the record: the shadow bits stay.
        RB::set_shadowCastingMode(self, 2);
        RB::set_receiveShadows(self, 0);
        EXPECT_EQ(nodeShadowMode(), 2u);
        EXPECT_EQ(renderer->GetShadowCastingMode(), 2);
    }

    // [SECTION] Materials
    TEST_F(RendererBindingsTest, SetMaterialMakesTheFirstSlotOrReplacesOnlyIt)
    {
        // With no slots there is nothing to replace, so the call has to make slot 0. The renderer
        // with three slots below must keep its count.
        MeshRenderer* empty = MakeRenderer(0);
        Material* stone = NewMaterial("Stone");
        RB::set_material(GetOrCreateManagedWrapper(empty), GetOrCreateManagedWrapper(stone));
        ASSERT_EQ(empty->GetMaterialCount(), 1);
        EXPECT_EQ(empty->GetMaterialID(0), stone->GetInstanceID());

        MeshRenderer* three = MakeRenderer(3);
        // Noted before the call, so that the two later slots can be shown to hold the same
        // materials afterwards.
        const InstanceID second = three->GetMaterialID(1), third = three->GetMaterialID(2);
        RB::set_material(GetOrCreateManagedWrapper(three), GetOrCreateManagedWrapper(stone));
        ASSERT_EQ(three->GetMaterialCount(), 3);
        EXPECT_EQ(three->GetMaterialID(0), stone->GetInstanceID());
        EXPECT_EQ(three->GetMaterialID(1), second);
        EXPECT_EQ(three->GetMaterialID(2), third);

        // None, and a destroyed material, empty the slot.
        RB::set_material(GetOrCreateManagedWrapper(three), nullptr);
        EXPECT_EQ(three->GetMaterialID(0), 0);
        Material* doomed = NewMaterial("Doomed");
        // The wrapper has to be taken while the material is alive. It outlives the native object,
        // which gives a non-null reference with nothing behind it, the state a script sees after a
        // destroy.
        ScriptingObjectPtr doomedWrapper = GetOrCreateManagedWrapper(doomed);
        DestroyObjectImmediate(doomed);
        // This renderer has one slot by now, holding the stone material from the first part. The
        // slot stays and its ID becomes 0.
        RB::set_material(GetOrCreateManagedWrapper(empty), doomedWrapper);
        EXPECT_EQ(empty->GetMaterialCount(), 1);
        EXPECT_EQ(empty->GetMaterialID(0), 0);
    }

    TEST_F(RendererBindingsTest, SetMaterialsGivesOneSlotPerElementAndRefusesNull)
    {
        MeshRenderer* renderer = MakeRenderer(2);
        ScriptingObjectPtr self = GetOrCreateManagedWrapper(renderer);
        // The refusal has to come before the slot count is touched, or the renderer would be left
        // with fewer slots after a raise.
        EXPECT_EQ(RaisedMessage<System::NullReferenceException>([&] { RB::set_materials(self, nullptr); }), "material array is null");
        EXPECT_EQ(renderer->GetMaterialCount(), 2) << "a refused array changes nothing";

        Material* wood = NewMaterial("Wood");
        Material* iron = NewMaterial("Iron");
        // The null in the middle keeps its place as a slot with ID 0. Were it skipped, iron would
        // move to slot 1 and the count would be 2.
        RB::set_materials(self, MaterialArray({GetOrCreateManagedWrapper(wood), nullptr, GetOrCreateManagedWrapper(iron)}));
        ASSERT_EQ(renderer->GetMaterialCount(), 3);
        EXPECT_EQ(renderer->GetMaterialID(0), wood->GetInstanceID());
        EXPECT_EQ(renderer->GetMaterialID(1), 0);
        EXPECT_EQ(renderer->GetMaterialID(2), iron->GetInstanceID());

        // An empty array is a valid request, unlike a null one: the count goes from 3 to 0.
        RB::set_materials(self, MaterialArray({}));
        EXPECT_EQ(renderer->GetMaterialCount(), 0);
    }

    TEST_F(RendererBindingsTest, TheRendererGetsItsOwnCopiesOnceAndKeepsThem)
    {
        MeshRenderer* renderer = MakeRenderer(0);
        ScriptingObjectPtr self = GetOrCreateManagedWrapper(renderer);
        Material* wood = NewMaterial("Wood");
        Material* iron = NewMaterial("Iron");
        RB::set_materials(self, MaterialArray({GetOrCreateManagedWrapper(wood), GetOrCreateManagedWrapper(iron)}));

        // The first read makes the copies: each shared material is replaced in its slot by an
        // instance of the renderer's own, so a script's changes do not reach the shared one.
        ScriptingArrayPtr first = RB::get_materials(self);
        ASSERT_EQ(ScriptingArrayLength(first), 2);
        // The copies did not come from NewMaterial, so they are handed over for cleanup before an
        // assertion can end the test.
        Material* woodCopy = Track(ScriptingArrayGetElement(first, 0));
        Material* ironCopy = Track(ScriptingArrayGetElement(first, 1));
        ASSERT_NE(woodCopy, nullptr);
        ASSERT_NE(ironCopy, nullptr);
        EXPECT_NE(woodCopy, wood);
        EXPECT_NE(ironCopy, iron);
        EXPECT_EQ(std::string(woodCopy->GetName()), "Wood (Instance)");
        EXPECT_EQ(renderer->GetMaterialID(0), woodCopy->GetInstanceID()) << "the copies take the slots";
        EXPECT_EQ(renderer->GetMaterialID(1), ironCopy->GetInstanceID());

        // The second read builds a new array around the same copies. Copying again would give
        // other pointers and names with the suffix twice.
        ScriptingArrayPtr second = RB::get_materials(self);
        EXPECT_NE(second, first) << "a new array";
        ASSERT_EQ(ScriptingArrayLength(second), 2);
        EXPECT_EQ(GetCachedNativePointer(ScriptingArrayGetElement(second, 0)), woodCopy);
        EXPECT_EQ(GetCachedNativePointer(ScriptingArrayGetElement(second, 1)), ironCopy);
        // The single getter must find the copy already in slot 0 and return that, not make a third
        // material.
        EXPECT_EQ(GetCachedNativePointer(RB::get_material(self)), woodCopy);
        // A renderer without slots gives an array of length 0, not null.
        EXPECT_EQ(ScriptingArrayLength(RB::get_materials(GetOrCreateManagedWrapper(MakeRenderer(0)))), 0);
    }

    TEST_F(RendererBindingsTest, TheFirstMaterialIsCopiedOnFirstAccess)
    {
        MeshRenderer* renderer = MakeRenderer(0);
        ScriptingObjectPtr self = GetOrCreateManagedWrapper(renderer);
        Material* stone = NewMaterial("Stone");
        RB::set_material(self, GetOrCreateManagedWrapper(stone));
        // Here the single getter is the one that makes the copy. The slot then holds the copy's
        // ID, which is how the second call finds it.
        Material* copy = Track(RB::get_material(self));
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copy, stone);
        EXPECT_EQ(renderer->GetMaterialID(0), copy->GetInstanceID());
        EXPECT_EQ(GetCachedNativePointer(RB::get_material(self)), copy);
    }

    // [SECTION] Sorting
    TEST_F(RendererBindingsTest, SortingOrderIsSignExtendedAndTheDefaultLayerHasIDZero)
    {
        // Provides the sorting layers for the layer check at the end; the manager leaves with the
        // scope.
        ScopedGlobalManager<TagManager> tags(kTagManagerSlot);
        tags->RegisterDefaults();
        MeshRenderer* renderer = MakeRenderer(0);
        ScriptingObjectPtr self = GetOrCreateManagedWrapper(renderer);
        // The order is a 16-bit value that goes out as 32 bits. Without sign extension -1 (0xFFFF)
        // would read as 65535 and -32768 as 32768; 32767 is the largest value that looks the same
        // either way.
        const int16_t orders[] = {-1, -32768, 32767, 0, 12};
        for (int16_t order : orders)
        {
            renderer->SetSortingFields(0, 0, order);
            EXPECT_EQ(RB::get_sortingOrder(self), (int32_t)order);
        }
        EXPECT_EQ(RB::get_sortingLayerID(self), 0);
    }

    TEST_F(RendererBindingsTest, ADestroyedRendererRaisesTheEmptyNullReference)
    {
        MeshRenderer* renderer = MakeRenderer(1);
        ScriptingObjectPtr self = GetOrCreateManagedWrapper(renderer);
        // The managed wrapper remains after this and has no native renderer behind it.
        DestroyObjectImmediate(renderer);
        EXPECT_EQ(RaisedMessage<System::NullReferenceException>([&] { RB::get_materials(self); }), "");
        // The array is null too, yet the message expected is not the one about the array: the
        // renderer is checked first.
        EXPECT_EQ(RaisedMessage<System::NullReferenceException>([&] { RB::set_materials(self, nullptr); }), "");
    }
}

}  // namespace renderer_bindings_tests
