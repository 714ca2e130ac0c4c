// Stencil masking: the variant cache (settings, sharing, reference counts, the bases it leaves
// alone, the destroying helpers), the masks' and maskable graphics' variants by depth, and the
// depth count.
#include "Managed/UI/Tests/FoundationTestSupport.h"

#include "Managed/Api/Rendering/Material.h"
#include "Managed/Api/Tests/FakeEngine/FakeEngine.h"
#include "Managed/Api/Tests/FakeEngine/FakeForwarders.h"
#include "Managed/Api/Tests/FakeEngine/SpatialFakes.h"
#include "Managed/UI/Core/Mask.h"
#include "Managed/UI/Core/MaskUtilities.h"
#include "Managed/UI/Core/StencilMaterial.h"
#include "Managed/UI/Widgets/Image.h"
#include "Managed/UI/UiShaderNames.h"
#include "Managed/UI/Utility/Misc.h"

namespace stencil_masking_tests
{

using namespace ui_test;
using fake_engine::Recorder;
using MorvaEngine::Material;
using MorvaEngine::Shader;
using MorvaEngine::Rendering::ColorWriteMask;
using MorvaEngine::Rendering::CompareFunction;
using MorvaEngine::Rendering::StencilOp;
using MorvaEngine::UI::Image;
using MorvaEngine::UI::Mask;
using MorvaEngine::UI::MaskUtilities;
using MorvaEngine::UI::Misc;
using MorvaEngine::UI::StencilMaterial;
namespace names = MorvaEngine::UI::UiShaderNames;

namespace
{
    // The recorder is asked for calls by full managed signature, so these strings have to match it
    // letter for letter. The tests compare a count with one taken earlier, never with an absolute
    // number.
    constexpr const char* kDestroy = "MorvaEngine.Object::Destroy(MorvaEngine.Object,System.Single)";
    constexpr const char* kEnableKeyword = "MorvaEngine.Material::EnableKeyword(System.String)";
    constexpr const char* kDisableKeyword = "MorvaEngine.Material::DisableKeyword(System.String)";
    constexpr const char* kHideFlags = "MorvaEngine.Object::set_hideFlags(MorvaEngine.HideFlags)";

    // The seven settings in the order the expected lists are written, which is also the argument
    // order of StencilMaterial::Add. { 1, 0, 3, 15, 1, 0, false } reads as id 1, operation 0
    // (Keep), comparison 3 (Equal), colour mask 15 (all channels), read mask 1, write mask 0, no
    // alpha clip.
    struct Settings
    {
        int32_t id, operation, comparison, colour, read, write;
        bool alphaClip;
    };

    // The variant cache is static, so its entries would outlive a test and upset the next one's
    // Entries() counts. The fixture therefore empties it on both sides of each test.
    class StencilMaskingTest : public FoundationTest
    {
    protected:
        void SetUp() override
        {
            // The base fixture goes first here and last in TearDown, so that both clears run
            // between its set-up and its tear-down.
            FoundationTest::SetUp();
            StencilMaterial::ClearAll();
        }
        void TearDown() override
        {
            StencilMaterial::ClearAll();
            FoundationTest::TearDown();
        }
        // A material of a UI shader: the six stencil properties and the alpha-clip switch,
        // or only the first `properties` of the six (and no switch).
        static Ref<Material> NewMaterial(const char* name, int32_t properties = 7)
        {
            Ref<Shader> shader = Ref<Shader>::FromObject(fake_engine::NewEngineObject(ClassOf<Shader>(), "UI/Test"));
            Ref<Material> m = New<Material>(shader);
            m->set_name(Str(name));
            // Setting a property is what makes the fake material have it. With 2 the first two
            // exist and index 2 is the first one missing; 6 gives all the stencil properties
            // without the switch, and the default 7 adds the switch.
            for (int32_t i = 0; i < properties && i < 6; ++i)
                m->SetInt(Str(names::kStencilProperties[i]), 0);
            if (properties == 7)
                m->SetInt(Str(names::kAlphaClipSwitch), 0);
            return m;
        }
        static Settings Of(Ref<Material> m)
        {
            // The properties are set as ints but read back through GetFloat, hence the cast.
            auto value = [&](const char* name) { return (int32_t)m->GetFloat(Str(name)); };
            return Settings{ value(names::kStencilRef),      value(names::kStencilOp),         value(names::kStencilComp),
                             value(names::kColorMask),       value(names::kStencilReadMask),   value(names::kStencilWriteMask),
                             value(names::kAlphaClipSwitch) == 1 };
        }
        static ::testing::AssertionResult Is(Ref<Material> m, Settings expected)
        {
            const Settings got = Of(m);
            if (got.id == expected.id && got.operation == expected.operation && got.comparison == expected.comparison &&
                got.colour == expected.colour && got.read == expected.read && got.write == expected.write && got.alphaClip == expected.alphaClip)
                return ::testing::AssertionSuccess();
            // A mismatch prints all the settings read, so one failure shows the whole variant and
            // not just the first field that differs.
            return ::testing::AssertionFailure() << "id " << got.id << ", op " << got.operation << ", comp " << got.comparison << ", colour "
                                                 << got.colour << ", read " << got.read << ", write " << got.write << ", clip " << got.alphaClip;
        }
        // A UI object under parent: rect transform, canvas renderer, image (the material set),
        // and a mask when asked.
        Ref<Image> NewImage(const char* name, Ref<GameObject> parent, Ref<Material> material, bool mask = false)
        {
            Ref<GameObject> go = Engine().CreateGameObject(name, parent);
            SetRect(Cast<RectTransform>(Engine().AddComponent(go, ClassOf<RectTransform>())), MorvaEngine::Rect(0, 0, 100, 100));
            Engine().AddComponent(go, ClassOf<MorvaEngine::CanvasRenderer>());
            Ref<Image> image = Cast<Image>(AddScript(go, ClassOf<Image>()));
            image->set_material(material);
            // The mask is added last, when the image it works with and that image's material are
            // already in place.
            if (mask)
                AddScript(go, ClassOf<Mask>());
            return image;
        }
        Ref<GameObject> NewCanvas()
        {
            Ref<GameObject> root = Engine().CreateGameObject("Canvas");
            Engine().AddComponent(root, ClassOf<MorvaEngine::Canvas>());
            return root;
        }
        // Reads a private field, so the mask must already have built its unmask material: ask the
        // image for its rendering material first.
        static Ref<Material> UnmaskOf(Ref<Image> image)
        {
            return Cast<Material>(api_test::GetField(image->GetComponent<Mask>(), TypeOf<Mask>(), "m_UnmaskMaterial"));
        }
        // Counts distinct variants, not their holders: two holders of one key are one entry. The
        // type is initialized first because the list is a static field and a test may ask before
        // anything else has touched the cache; the null object stands for static access.
        static int32_t Entries()
        {
            using EntryList = System::Collections::Generic::List<Ref<StencilMaterial::MatEntry>>;
            TypeInit<StencilMaterial>();
            return Cast<EntryList>(api_test::GetField(Ref<System::Object>(), TypeOf<StencilMaterial>(), "m_List"))->get_Count();
        }
    };
}

TEST_F(StencilMaskingTest, AVariantCarriesItsSettingsAndTheAlphaClipFollowsThem)
{
    Ref<Material> base = NewMaterial("Panel");
    // Under one mask: test the level, write nothing.
    Ref<Material> under = StencilMaterial::Add(base, 1, StencilOp::Keep, CompareFunction::Equal, ColorWriteMask::All, 1, 0);
    ASSERT_NE(under.Get(), base.Get());
    EXPECT_TRUE(Is(under, { 1, 0, 3, 15, 1, 0, false }));
    EXPECT_EQ(Recorder().Last(kDisableKeyword)->args, std::string("<Material>, \"") + names::kAlphaClipKeyword + "\"");
    EXPECT_EQ(Recorder().Last(kHideFlags)->args, "<Material>, 61");
    // The name puts the write mask before the read mask, the reverse of the order in Settings.
    EXPECT_EQ(Utf8(under->get_name()), "Stencil id 1, operation 0, comparison 3, write mask 0, read mask 1, colour mask 15, alpha clip False: Panel");
    EXPECT_FLOAT_EQ(base->GetFloat(Str(names::kStencilRef)), 0) << "the base is not touched";

    // A top-level mask that hides its graphic: Replace with a write mask clips by alpha.
    const size_t enabled = Recorder().Count(kEnableKeyword);
    // The read and write masks are left out here and come out as 255 each. The variant above, with
    // Keep and write mask 0, had no clip.
    Ref<Material> top = StencilMaterial::Add(base, 1, StencilOp::Replace, CompareFunction::Always, (ColorWriteMask)0);
    EXPECT_TRUE(Is(top, { 1, 2, 8, 0, 255, 255, true }));
    EXPECT_EQ(Recorder().Count(kEnableKeyword), enabled + 1);
    // Without the switch property only the keyword says so.
    Ref<Material> bare = NewMaterial("Bare", 6);
    Ref<Material> noSwitch = StencilMaterial::Add(bare, 1, StencilOp::Zero, CompareFunction::Always, (ColorWriteMask)0);
    EXPECT_FALSE(noSwitch->HasProperty(Str(names::kAlphaClipSwitch)));
    EXPECT_EQ(Recorder().Count(kEnableKeyword), enabled + 2);
    // Three variants from two bases: under, top and noSwitch. The bases themselves are not
    // entries.
    EXPECT_EQ(Entries(), 3);
}

TEST_F(StencilMaskingTest, HoldersOfOneKeyShareOneVariantUntilTheLastLetsGo)
{
    Ref<Material> base = NewMaterial("Shared");
    // Only the read mask varies, so two calls with the same number ask for the same key.
    auto add = [&](int32_t readMask) { return StencilMaterial::Add(base, 1, StencilOp::Keep, CompareFunction::Equal, ColorWriteMask::All, readMask, 0); };
    Ref<Material> a = add(1), b = add(1);
    EXPECT_EQ(a.Get(), b.Get());
    EXPECT_EQ(Entries(), 1);
    Ref<Material> other = add(3);  // one setting apart
    EXPECT_NE(other.Get(), a.Get());
    EXPECT_EQ(Entries(), 2);

    const size_t destroyed = Recorder().Count(kDestroy);
    // Two Adds gave this variant two holders. The first Remove only drops one of them: no entry
    // leaves and nothing is destroyed.
    StencilMaterial::Remove(a);
    EXPECT_EQ(Entries(), 2);
    EXPECT_EQ(Recorder().Count(kDestroy), destroyed);
    StencilMaterial::Remove(b);
    EXPECT_EQ(Entries(), 1) << "the entry leaves at once";
    EXPECT_EQ(Recorder().Count(kDestroy), destroyed + 1) << "the variant goes at the end of the frame";
    EXPECT_NE(add(1).Get(), nullptr);
    EXPECT_EQ(Entries(), 2) << "a new variant after the old one died";

    StencilMaterial::ClearAll();
    EXPECT_EQ(Entries(), 0);
    // Three since the snapshot: one when b let go, then two from ClearAll, which destroys the read
    // mask 3 variant and the newly made one although neither was removed by its holder.
    EXPECT_EQ(Recorder().Count(kDestroy), destroyed + 3);
}

TEST_F(StencilMaskingTest, BasesItCannotOrNeedNotChangeComeBackAsTheyAre)
{
    Ref<Material> base = NewMaterial("Plain");
    EXPECT_EQ(StencilMaterial::Add(base, 0, StencilOp::Keep, CompareFunction::Always, ColorWriteMask::All).Get(), base.Get());
    // An id below 0 is treated like 0 with nothing to change, even though the operation and
    // comparison differ from the plain case above.
    EXPECT_EQ(StencilMaterial::Add(base, -3, StencilOp::Replace, CompareFunction::Equal, ColorWriteMask::All, 1, 1).Get(), base.Get());
    EXPECT_EQ(StencilMaterial::Add(nullptr, 1, StencilOp::Keep, CompareFunction::Equal, ColorWriteMask::All).Get(), nullptr);
    EXPECT_EQ(StencilMaterial::Add(base, 1).Get(), nullptr) << "the retired form";
    EXPECT_EQ(Entries(), 0);
    // Id 0 with a colour mask other than all channels is a real variant.
    EXPECT_NE(StencilMaterial::Add(base, 0, StencilOp::Keep, CompareFunction::Always, (ColorWriteMask)0).Get(), base.Get());

    // The first missing property of the six is named once, with the base as context.
    for (int32_t present = 0; present < 6; ++present)
    {
        // With present = 2 the material has properties 0 and 1, so the warning must name
        // kStencilProperties[2] and stay silent about 3 to 5.
        Ref<Material> partial = NewMaterial("Partial", present);
        // A fresh sink for each round, so the count of one message belongs to this Add alone.
        fake_engine::LogSink sink;
        EXPECT_EQ(StencilMaterial::Add(partial, 1, StencilOp::Keep, CompareFunction::Equal, ColorWriteMask::All, 1, 0).Get(), partial.Get());
        ASSERT_EQ(sink.entries.size(), 1u) << present;
        EXPECT_EQ(sink.entries[0].message, std::string("Material Partial has no ") + names::kStencilProperties[present] +
                                               " property; it is drawn unmasked.");
        EXPECT_EQ(sink.entries[0].instanceID, partial->GetInstanceID());
    }
    // The one entry is the id 0 variant made above; the six failed Adds left nothing behind.
    EXPECT_EQ(Entries(), 1);

    // Removing null or a material the cache did not make does nothing.
    const size_t destroyed = Recorder().Count(kDestroy);
    StencilMaterial::Remove(nullptr);
    // The base does have a live variant in the cache, but Remove looks for the variant itself, so
    // passing the base releases nothing.
    StencilMaterial::Remove(base);
    EXPECT_EQ(Entries(), 1);
    EXPECT_EQ(Recorder().Count(kDestroy), destroyed);
}

TEST_F(StencilMaskingTest, MiscDestroysAtTheEndOfTheFrameAndDetachesGameObjects)
{
    const size_t destroyed = Recorder().Count(kDestroy);
    Misc::Destroy(nullptr);
    Misc::DestroyImmediate(nullptr);
    EXPECT_EQ(Recorder().Count(kDestroy), destroyed);

    fake_engine::SpatialFakes::Get().Install();  // re-parenting
    Ref<GameObject> parent = Engine().CreateGameObject("Parent");
    Ref<GameObject> child = Engine().CreateGameObject("Child", parent);
    Misc::Destroy(child);
    // The detaching is immediate, while the object itself is only handed to the delayed Destroy.
    // Until then the parent no longer has it as a child.
    EXPECT_EQ(child->get_transform()->get_parent().Get(), nullptr);
    EXPECT_EQ(Recorder().Count(kDestroy), destroyed + 1);
    // The immediate helper is recorded under the same Destroy signature here, so it raises the
    // same count.
    Misc::DestroyImmediate(NewMaterial("Gone"));
    EXPECT_EQ(Recorder().Count(kDestroy), destroyed + 2);
}

TEST_F(StencilMaskingTest, AGraphicUnderOneMaskTestsItsLevelAndWritesNothing)
{
    Ref<Material> base = NewMaterial("Card");
    Ref<GameObject> canvas = NewCanvas();
    Ref<Image> mask = NewImage("Mask", canvas, base, true);
    Ref<Image> inside = NewImage("Inside", mask->get_gameObject(), base);
    EXPECT_TRUE(Is(inside->get_materialForRendering(), { 1, 0, 3, 15, 1, 0, false }));

    // The mask itself at the top, its graphic hidden: writes the stencil, draws nothing.
    mask->GetComponent<Mask>()->set_showMaskGraphic(false);
    EXPECT_TRUE(Is(mask->get_materialForRendering(), { 1, 2, 8, 0, 255, 255, true }));
    // The unmask variant matches the mask's own except for the operation, 1 where the mask has 2.
    EXPECT_TRUE(Is(UnmaskOf(mask), { 1, 1, 8, 0, 255, 255, true }));

    // Not maskable: the base, and no stencil value.
    inside->set_maskable(false);
    EXPECT_EQ(inside->get_materialForRendering().Get(), base.Get());
    EXPECT_EQ(Unbox<int32_t>(api_test::GetField(inside, TypeOf<MorvaEngine::UI::MaskableGraphic>(), "m_StencilValue")), 0);
}

TEST_F(StencilMaskingTest, NestedMasksTakeOneBitALevelUpToEight)
{
    Ref<Material> base = NewMaterial("Deep");
    Ref<GameObject> parent = NewCanvas();
    std::vector<Ref<Image>> masks;
    // Each mask is the parent of the next, so masks[d] has d masks above it and its index is its
    // depth.
    for (int32_t d = 0; d <= 8; ++d)
    {
        masks.push_back(NewImage("Level", parent, base, true));
        parent = masks.back()->get_gameObject();
    }
    // Depth 0 is left out because a top-level mask uses other settings: comparison 8 and masks of
    // 255. Depth 7 is the last that fits, since its bits add up to 255, a full eight-bit stencil.
    for (int32_t d = 1; d <= 7; ++d)
    {
        // low holds the bits of the masks above, all adds this mask's own. At d = 2 they are 3 and
        // 7: where the stencil's low bits equal 3 the mask writes 7, and the unmask variant,
        // passing the same test, writes 3 back and so clears only bit 4.
        const int32_t low = (1 << d) - 1, all = (1 << (d + 1)) - 1;
        SCOPED_TRACE(d);
        EXPECT_TRUE(Is(masks[d]->get_materialForRendering(), { all, 2, 3, 15, low, all, true }));
        EXPECT_TRUE(Is(UnmaskOf(masks[d]), { low, 2, 3, 0, low, all, true }));
    }
    EXPECT_TRUE(Is(masks[2]->get_materialForRendering(), { 7, 2, 3, 15, 3, 7, true }));

    // Both the count and the sink start here, after the shallower levels have made their variants,
    // so what follows is due to depth 8 alone. One more bit would need 511, so the mask gets its
    // base back with one warning, whose context is the game object and not the material.
    const int32_t entries = Entries();
    fake_engine::LogSink sink;
    EXPECT_EQ(masks[8]->get_materialForRendering().Get(), base.Get());
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_EQ(sink.entries[0].instanceID, masks[8]->get_gameObject()->GetInstanceID());
    EXPECT_EQ(Entries(), entries) << "no variant at depth 8";
}

TEST_F(StencilMaskingTest, GraphicsUnderOneMaskShareTheirVariantUntilBothAreOff)
{
    Ref<Material> base = NewMaterial("Pair");
    Ref<Image> mask = NewImage("Mask", NewCanvas(), base, true);
    Ref<Image> a = NewImage("A", mask->get_gameObject(), base), b = NewImage("B", mask->get_gameObject(), base);
    Ref<Material> variant = a->get_materialForRendering();
    EXPECT_EQ(b->get_materialForRendering().Get(), variant.Get());
    // One entry for both graphics. The mask's own variants are not in the list, as nobody has
    // asked for its rendering material yet.
    EXPECT_EQ(Entries(), 1);
    const size_t destroyed = Recorder().Count(kDestroy);
    a->set_enabled(false);
    // The test sends the message itself after clearing the flag; it is the graphic's OnDisable
    // that gives up its hold on the variant.
    SendEngineMessage(a, "OnDisable");
    EXPECT_EQ(Entries(), 1);
    b->set_enabled(false);
    SendEngineMessage(b, "OnDisable");
    EXPECT_EQ(Entries(), 0);
    EXPECT_EQ(Recorder().Count(kDestroy), destroyed + 1);
}

TEST_F(StencilMaskingTest, TheDepthCountsObjectsWithAnEnabledMaskAndAnActiveGraphic)
{
    Ref<Material> base = NewMaterial("Count");
    Ref<Image> outer = NewImage("Outer", NewCanvas(), base, true);
    AddScript(outer->get_gameObject(), ClassOf<Mask>());  // a second mask on one object
    Ref<Image> middle = NewImage("Middle", outer->get_gameObject(), base, true);
    Ref<Image> leaf = NewImage("Leaf", middle->get_gameObject(), base);
    Ref<Transform> t = leaf->get_transform();
    Ref<Transform> root = MaskUtilities::FindRootSortOverrideCanvas(t);
    ASSERT_TRUE(root.Get() != nullptr);
    // Outer and middle count one each. Outer's second mask adds nothing, because objects are
    // counted and not masks.
    EXPECT_EQ(MaskUtilities::GetStencilDepth(t, root), 2);
    // Starting and stopping at the leaf gives 0, as it has no mask of its own.
    EXPECT_EQ(MaskUtilities::GetStencilDepth(t, t), 0);
    EXPECT_EQ(MaskUtilities::GetStencilDepth(t, middle->get_transform()), 1) << "the stop-after object is counted";
    middle->set_enabled(false);  // its mask's graphic
    // Middle's mask is still enabled, but without an active graphic it no longer counts, which
    // leaves outer.
    EXPECT_EQ(MaskUtilities::GetStencilDepth(t, root), 1);
    outer->GetComponent<Mask>()->set_enabled(false);  // one of two masks off: still counted
    EXPECT_EQ(MaskUtilities::GetStencilDepth(t, root), 1);

    // The possible ancestor comes first and the object to look up second. An object counts as its
    // own descendant, and a null ancestor gives false.
    EXPECT_TRUE(MaskUtilities::IsDescendantOrSelf(root, t));
    EXPECT_TRUE(MaskUtilities::IsDescendantOrSelf(t, t));
    EXPECT_FALSE(MaskUtilities::IsDescendantOrSelf(t, root));
    EXPECT_FALSE(MaskUtilities::IsDescendantOrSelf(nullptr, t));
}

}  // namespace stencil_masking_tests
