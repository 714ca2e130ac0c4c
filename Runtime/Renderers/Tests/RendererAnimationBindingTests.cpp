// The renderers' animation bindings: which paths bind, what the bound attribute holds,
// material slots, material properties through the property block, the realtime GI
// hand-off and "m_ReceiveShadows". The animation module is faked.
#include <gtest/gtest.h>

#include <map>

#include "Runtime/Camera/Lighting.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Objects/GenericPropertyBinding.h"
#include "Runtime/Core/Startup/IAnimation.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Renderers/RendererAnimationBindings.h"
#include "Runtime/Renderers/Tests/Support/RendererTestSupport.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Shaders/Base/ShaderPropertySheet.h"
#include "Runtime/Shaders/Material.h"

namespace renderer_animation_binding_tests
{

using namespace renderertest;

namespace
{
    // Stands in for the animation module. Registration stores the binding pointers, and the tests
    // then call those bindings directly, with no animator or evaluation job involved.
    class FakeAnimation : public IAnimation
    {
    public:
        bool BindSkeletonIndices(Animator&, const uint32_t*, int, int16_t*) override { return false; }
        // Two bindings registered under one index would collapse into a single map entry, so the
        // count checked in SetUp also shows that the indices are distinct.
        void RegisterBinding(const TypeRecord& type, int index, IAnimationBinding& binding) override
        {
            EXPECT_EQ(&type, ::TypeOf<Renderer>());
            bindings[index] = &binding;
        }
        JobFence* GetEvaluationFence(Animator&) override { return nullptr; }
        Animator* GetAnimator(GameObject&) override { return nullptr; }
        // No animator is ever handed out, so none comes back.
        Object& GetAnimatorObject(Animator& animator) override { return *reinterpret_cast<Object*>(&animator); }
        void ComputeSkinPose(const SkinPoseRequest&) override {}
        std::map<int, IAnimationBinding*> bindings;
    };

    // Records the emission hand-offs in place of the lighting module. A test switches realtimeGI
    // between writes to see that the binding respects it.
    class FakeLighting : public ILighting
    {
    public:
        bool HasRealtimeGI() const override { return realtimeGI; }
        void DynamicEmissionChanged(Renderer&, const ColorRGBAf& emission) override
        {
            ++handOffs;
            last = emission;
        }
        bool realtimeGI = true;
        int handOffs = 0;
        ColorRGBAf last{0, 0, 0, 0};
    };

    // Installs the fake animation module around the renderer fixture and keeps the three bindings
    // at hand. Lighting is left to the test that needs it.
    class RendererBindingTest : public RendererFixture
    {
    protected:
        void SetUp() override
        {
            RendererFixture::SetUp();
            // The fake has to be in place before the registration call, which delivers the
            // bindings to it.
            SetIAnimation(&m_Animation);
            RegisterRendererAnimationBindings();
            // Checked before the lookups: operator[] on a map inserts a null pointer for an
            // unknown index, which would change the size and hide a missing registration.
            ASSERT_EQ(m_Animation.bindings.size(), 3u);
            m_Slots = m_Animation.bindings[kRendererMaterialSlotBinding];
            m_Properties = m_Animation.bindings[kRendererMaterialPropertyBinding];
            m_Generic = m_Animation.bindings[kRendererPropertyBinding];
        }
        void TearDown() override
        {
            CleanupRendererAnimationBindings();
            SetIAnimation(nullptr);
            // A FakeLighting is a local of the test body and is already gone here, so the pointer
            // is dropped before the base teardown runs.
            SetILighting(nullptr);
            RendererFixture::TearDown();
        }

        // The bound curve of the path on the renderer, or kind 0 when it does not bind.
        static BoundCurve Bind(IAnimationBinding& binding, Renderer& renderer, const char* path, bool pptrCurve,
                               const TypeRecord** valueType = nullptr)
        {
            // A refused path returns this default curve and leaves valueType unwritten, so a
            // caller has to initialise it.
            BoundCurve bound;
            GenericBinding generic;
            if (!binding.GenerateBinding(core::string(path), pptrCurve, generic))
                return bound;
            // GenerateBinding works from the path text alone; BindValue then resolves the result
            // against this renderer and stores what the accessors need in bindingData. The other
            // members are filled in by hand below.
            const TypeRecord* type = binding.BindValue(&renderer, generic, bound);
            if (valueType != nullptr)
                *valueType = type;
            bound.target = &renderer;
            bound.customBinding = &binding;
            bound.kind = type != nullptr ? 22 : 0;
            return bound;
        }

        FakeAnimation m_Animation;
        IAnimationBinding* m_Slots = nullptr;
        IAnimationBinding* m_Properties = nullptr;
        IAnimationBinding* m_Generic = nullptr;
    };
}

// [SECTION] Material properties
TEST_F(RendererBindingTest, PropertyPathsBindByNameComponentAndKind)
{
    struct Case { const char* path; bool binds; const char* name; uint32_t component, kind; };
    // The suffix selects the kind: a colour letter such as r or a, a vector letter such as x or z,
    // or none for a float with component 0. A longer suffix, an unknown letter, an empty suffix
    // and a different prefix are refused, as is a path of the slot binding.
    const Case cases[] = {
        {"material._Color.a", true, "_Color", 3, kMaterialAttributeColor},
        {"material._Color.r", true, "_Color", 0, kMaterialAttributeColor},
        {"material._MainTex_ST.z", true, "_MainTex_ST", 2, kMaterialAttributeVector},
        {"material._MainTex_ST.x", true, "_MainTex_ST", 0, kMaterialAttributeVector},
        {"material._Glossiness", true, "_Glossiness", 0, kMaterialAttributeFloat},
        {"material._Color.alpha", false, "", 0, 0},
        {"material._Color.q", false, "", 0, 0},
        {"material._Color.", false, "", 0, 0},
        {"materials._Color.a", false, "", 0, 0},
        {"m_Materials.Array.data[0]", false, "", 0, 0},
    };
    TestRenderer* renderer = MakeRenderer();
    for (const Case& c : cases)
    {
        GenericBinding generic;
        EXPECT_EQ(m_Properties->GenerateBinding(core::string(c.path), false, generic), c.binds) << c.path;
        if (!c.binds)
            continue;
        // The attribute packs three fields: the name hash in the low bits, a two-bit component
        // above it and the kind at the top. For material._Color.a these are the hash of _Color, 3
        // and kMaterialAttributeColor. The masked value must equal the full hash, so the hash
        // itself has to fit in the mask.
        const uint32_t expectedHash = ComputePropertyNameHash(c.name);
        EXPECT_EQ(generic.attribute & kMaterialAttributeNameMask, expectedHash) << c.path;
        EXPECT_EQ((generic.attribute >> kMaterialAttributeComponentShift) & 3u, c.component) << c.path;
        EXPECT_EQ(generic.attribute >> kMaterialAttributeKindShift, c.kind) << c.path;

        BoundCurve bound;
        EXPECT_EQ(m_Properties->BindValue(renderer, generic, bound), ::TypeOf<float>()) << c.path;
        // Binding replaces the name hash by the property's index and keeps the component and kind
        // bits as they were.
        const uint32_t attribute = (uint32_t)bound.bindingData;
        EXPECT_EQ((int32_t)(attribute & kMaterialAttributeNameMask), PropertyNameToIndex(c.name)) << c.path;
        EXPECT_EQ(attribute & ~kMaterialAttributeNameMask, generic.attribute & ~kMaterialAttributeNameMask) << c.path;
    }
    // This path bound above as a float curve, so the refusal can come only from the
    // object-reference flag.
    GenericBinding generic;
    EXPECT_FALSE(m_Properties->GenerateBinding(core::string("material._Color.a"), true, generic))
        << "object-reference curves are refused";
}

TEST_F(RendererBindingTest, PropertyCurvesWriteTheBlockCopyingASharedOne)
{
    TestRenderer* renderer = MakeRenderer();
    const BoundCurve red = Bind(*m_Properties, *renderer, "material._Color.r", false);
    const BoundCurve gloss = Bind(*m_Properties, *renderer, "material._Glossiness", false);
    const BoundCurve offset = Bind(*m_Properties, *renderer, "material._MainTex_ST.w", false);
    // A new renderer has no block and one empty material slot, so the value falls back to 0.
    // Reading must not create a block; the first write does.
    EXPECT_EQ(m_Properties->GetFloatValue(red), 0.0f) << "found nowhere";
    EXPECT_EQ(renderer->GetPropertySheet(), nullptr);

    m_Properties->SetFloatValue(red, 0.25f);
    m_Properties->SetFloatValue(gloss, 0.75f);
    m_Properties->SetFloatValue(offset, -3.0f);
    ShaderPropertySheet* sheet = renderer->GetPropertySheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_FLOAT_EQ(m_Properties->GetFloatValue(red), 0.25f);
    EXPECT_EQ(m_Properties->GetFloatValue(gloss), 0.75f);
    EXPECT_EQ(m_Properties->GetFloatValue(offset), -3.0f);
    const uint32_t hash = sheet->GetHash();
    EXPECT_NE(hash, 0u) << "the hash is recomputed";

    // The extra reference makes the sheet shared, so the next write must go to a copy: the node's
    // sheet keeps 0.75 while the renderer reads 0.5. Writing in place would change data the node
    // still uses.
    sheet->Retain();  // a render node holds it
    m_Properties->SetFloatValue(gloss, 0.5f);
    EXPECT_NE(renderer->GetPropertySheet(), sheet);
    EXPECT_EQ(sheet->GetFloat(sheet->FindProperty(PropertyNameToIndex("_Glossiness"), kShaderPropFloat)), 0.75f);
    EXPECT_EQ(m_Properties->GetFloatValue(gloss), 0.5f);
    sheet->Release();
}

TEST_F(RendererBindingTest, WithoutABlockTheFirstMaterialWithThePropertyAnswers)
{
    TestRenderer* renderer = MakeRenderer();
    Material* plain = Material::CreateMaterial(nullptr, 0);
    Material* glossy = Material::CreateMaterial(nullptr, 0);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(glossy, nullptr);
    const int32_t glossiness = PropertyNameToIndex("_Glossiness");
    glossy->SetFloat(glossiness, 0.6f);
    glossy->SetColor(PropertyNameToIndex("_Color"), ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f));
    // Slot 0 stays empty and slot 1 holds a material without the property, so the search has to
    // pass over both before it reaches the glossy one in slot 2.
    renderer->SetMaterialCount(3);
    renderer->SetMaterial(plain->GetInstanceID(), 1);
    renderer->SetMaterial(glossy->GetInstanceID(), 2);

    const BoundCurve gloss = Bind(*m_Properties, *renderer, "material._Glossiness", false);
    const BoundCurve blue = Bind(*m_Properties, *renderer, "material._Color.b", false);
    ASSERT_TRUE(glossy->HasProperty(glossiness));
    EXPECT_FALSE(plain->HasProperty(glossiness));
    EXPECT_FLOAT_EQ(m_Properties->GetFloatValue(gloss), 0.6f);
    // The suffix b selects component 2 of (0.1, 0.2, 0.3, 0.4), which is 0.3.
    EXPECT_FLOAT_EQ(m_Properties->GetFloatValue(blue), 0.3f);
    // A block that has it wins.
    m_Properties->SetFloatValue(gloss, 0.1f);
    EXPECT_FLOAT_EQ(m_Properties->GetFloatValue(gloss), 0.1f);
    EXPECT_FLOAT_EQ(glossy->GetFloat(glossiness), 0.6f) << "the shared material is untouched";
    DestroyObjectImmediate(plain);
    DestroyObjectImmediate(glossy);
}

TEST_F(RendererBindingTest, AWrittenBlueOfTheEmissionColourGoesToRealtimeGI)
{
    FakeLighting lighting;
    SetILighting(&lighting);
    TestRenderer* renderer = MakeRenderer();
    // With 0xFFFD in the dynamic index a written colour is handed over; the same write with 0xFFFE
    // further down is not.
    renderer->GetTransformCache().lightmapIndexDynamic = 0xFFFD;
    const BoundCurve r = Bind(*m_Properties, *renderer, "material._EmissionColor.r", false);
    const BoundCurve b = Bind(*m_Properties, *renderer, "material._EmissionColor.b", false);
    const BoundCurve otherBlue = Bind(*m_Properties, *renderer, "material._Color.b", false);

    m_Properties->SetFloatValue(r, 0.5f);
    EXPECT_EQ(lighting.handOffs, 0) << "red alone: no hand-off";
    // Blue is the component that triggers the hand-off, so a colour whose components are written
    // one by one is handed over once instead of once per component.
    m_Properties->SetFloatValue(b, 0.25f);
    ASSERT_EQ(lighting.handOffs, 1);
    EXPECT_EQ(lighting.last.b, 0.25f);
    m_Properties->SetFloatValue(otherBlue, 1.0f);
    EXPECT_EQ(lighting.handOffs, 1) << "another property's blue";
    m_Properties->SetFloatValue(b, 0.5f);
    EXPECT_EQ(lighting.handOffs, 2) << "once per written colour";

    // The two conditions are tried separately: first the dynamic index forbids the hand-off while
    // realtime GI is on, then the index is changed and GI is switched off.
    renderer->GetTransformCache().lightmapIndexDynamic = 0xFFFE;
    m_Properties->SetFloatValue(b, 0.75f);
    EXPECT_EQ(lighting.handOffs, 2) << "no realtime lightmap";
    renderer->GetTransformCache().lightmapIndexDynamic = 2;
    lighting.realtimeGI = false;
    m_Properties->SetFloatValue(b, 0.75f);
    EXPECT_EQ(lighting.handOffs, 2) << "no realtime GI";
}

// [SECTION] Material slots
TEST_F(RendererBindingTest, SlotPathsBindNonNegativeIndicesOfObjectCurves)
{
    struct Case { const char* path; bool pptr; bool binds; uint32_t slot; };
    // The slot is the number between the brackets: data[12] gives 12. Refused are a float curve on
    // a valid path, negative indices, text that is not a number, a missing closing bracket and a
    // misspelt array name.
    const Case cases[] = {
        {"m_Materials.Array.data[0]", true, true, 0},
        {"m_Materials.Array.data[12]", true, true, 12},
        {"m_Materials.Array.data[12]", false, false, 0},
        {"m_Materials.Array.data[-1]", true, false, 0},
        {"m_Materials.Array.data[-2]", true, false, 0},
        {"m_Materials.Array.data[x]", true, false, 0},
        {"m_Materials.Array.data[3", true, false, 0},
        {"m_Material.Array.data[3]", true, false, 0},
    };
    TestRenderer* renderer = MakeRenderer();
    for (const Case& c : cases)
    {
        GenericBinding generic;
        EXPECT_EQ(m_Slots->GenerateBinding(core::string(c.path), c.pptr, generic), c.binds) << c.path;
        if (!c.binds)
            continue;
        EXPECT_EQ(generic.attribute, c.slot) << c.path;
        BoundCurve bound;
        // bindingData holds the slot number itself. Slot 12 binds although a new renderer has one
        // slot, so the range has to be checked on reading and writing.
        EXPECT_EQ(m_Slots->BindValue(renderer, generic, bound), ::TypeOf<Material>());
        EXPECT_EQ((uint32_t)bound.bindingData, c.slot);
    }
}

TEST_F(RendererBindingTest, ASlotAtOrBeyondTheCountReadsZeroAndIgnoresWrites)
{
    TestRenderer* renderer = MakeRenderer();
    // With two slots, data[1] is the last valid one and data[2] equals the count, the first index
    // out of range. The IDs 41 to 43 are only stored and compared, so no materials are created for
    // them.
    renderer->SetMaterialCount(2);
    renderer->SetMaterial(41, 1);
    const BoundCurve second = Bind(*m_Slots, *renderer, "m_Materials.Array.data[1]", true);
    const BoundCurve third = Bind(*m_Slots, *renderer, "m_Materials.Array.data[2]", true);
    EXPECT_EQ(m_Slots->GetPPtrValue(second), 41);
    m_Slots->SetPPtrValue(second, 42);
    EXPECT_EQ(renderer->GetMaterialID(1), 42);
    EXPECT_EQ(m_Slots->GetPPtrValue(third), 0);
    m_Slots->SetPPtrValue(third, 43);
    EXPECT_EQ(renderer->GetMaterialCount(), 2);
    EXPECT_EQ(m_Slots->GetFloatValue(second), 0.0f);
}

// [SECTION] Receive shadows
TEST_F(RendererBindingTest, ReceiveShadowsTurnsOnOutsideASmallBand)
{
    TestRenderer* renderer = MakeRenderer();
    const BoundCurve bound = Bind(*m_Generic, *renderer, "m_ReceiveShadows", false);
    struct Case { float value; bool on; };
    // Zero is matched with a tolerance and the sign does not count: 0.0005 and -0.0005 turn
    // shadows off, 0.002 and -1 turn them on. Each case after the first is the opposite of the one
    // before it, so a write that did nothing would be noticed.
    const Case cases[] = {{0.0005f, false}, {-1.0f, true}, {0.0f, false}, {0.002f, true}, {-0.0005f, false}};
    for (const Case& c : cases)
    {
        m_Generic->SetFloatValue(bound, c.value);
        EXPECT_EQ(renderer->GetReceiveShadows(), c.on) << c.value;
        // Reading gives the stored flag, not the curve value: after writing -1 the result is 1.
        EXPECT_EQ(m_Generic->GetFloatValue(bound), c.on ? 1.0f : 0.0f) << c.value;
    }
    GenericBinding generic;
    // First the right name with the wrong kind of curve, then the right kind with a field this
    // binding does not handle.
    EXPECT_FALSE(m_Generic->GenerateBinding(core::string("m_ReceiveShadows"), true, generic));
    EXPECT_FALSE(m_Generic->GenerateBinding(core::string("m_CastShadows"), false, generic));
}

}  // namespace renderer_animation_binding_tests
