// The light's stored form: the version-8 fields in order, the round trip through every read
// kind, the upgrades of older versions and old names; the animated properties.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <utility>
#include <vector>

#include "Runtime/Camera/LensFlares.h"
#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/Core/Objects/GenericPropertyBinding.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Lighting/Tests/LightingTestSupport.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Tools/SerializedFileWriter/TypeTreeBinaryWriter.h"

namespace light_transfer_tests
{

using lightingtest::LightingFixture;

namespace
{
    // A light's data as an older class version stored it; each field can be left out.
    template<int Version>
    struct StoredLight
    {
        PPtr<GameObject> gameObject;
        uint8_t enabled = 1;
        int32_t type = kLightSpot;
        ColorRGBAf color{0.25f, 0.5f, 0.75f, 1.0f};
        float intensity = 0.5f;
        float range = 12.0f;
        float spotAngle = 40.0f;
        float cookieSize = 5.0f;
        ShadowSettings shadows{kShadowHard, 2, 512, 0.5f, 0.1f, 0.2f, 0.3f};
        bool drawHalo = true;
        LightBakingOutput baking{3, 2, 4};
        int32_t renderMode = 1;
        uint32_t cullingMask = 0x0000FFFFu;
        int32_t lightmapping = 1;
        Vector2f areaSize{2.0f, 3.0f};
        float bounce = 1.5f;
        float colorTemperature = 5000.0f;
        bool useColorTemperature = true;

        // The defaults follow the version that first stored the field: version 2 has no cookie
        // size and version 3 has one, version 6 has no baking output and version 7 has one. A test
        // can still set the switches by hand, as the version 6 case with a stored mask does.
        bool withCookieSize = Version > 2;
        bool withBaking = Version > 6;
        int actuallyLightmapped = -1;  // 0 or 1: the old flag is stored
        bool withBounce = true;
        float indirectIntensity = -1.0f;  // 0 and above: stored under its old name

        static const char* GetTypeString() { return "Light"; }
        static constexpr bool kMightContainPPtr = true;
        // Writes the fields under the component's names and in its order, but without m_Cookie and
        // m_Flare, so the converting read has to cope with absent entries. A field that is
        // switched off isn't written as zero: it is missing from the data altogether, and that is
        // what some of the upgrades are tested on.
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.SetVersion(Version);
            transfer.Transfer(gameObject, "m_GameObject");
            transfer.Transfer(enabled, "m_Enabled");
            // m_Enabled is a single byte, and the align pads it so that the int after it starts on
            // its boundary. The bools further down are followed by an align for the same reason.
            transfer.Align();
            transfer.Transfer(type, "m_Type");
            transfer.Transfer(color, "m_Color");
            transfer.Transfer(intensity, "m_Intensity");
            transfer.Transfer(range, "m_Range");
            transfer.Transfer(spotAngle, "m_SpotAngle");
            if (withCookieSize)
                transfer.Transfer(cookieSize, "m_CookieSize");
            transfer.Transfer(shadows, "m_Shadows");
            transfer.Transfer(drawHalo, "m_DrawHalo");
            transfer.Align();
            if (withBaking)
                transfer.Transfer(baking, "m_BakingOutput");
            if (actuallyLightmapped >= 0)
            {
                bool flag = actuallyLightmapped != 0;
                transfer.Transfer(flag, "m_ActuallyLightmapped");
                transfer.Align();
            }
            transfer.Transfer(renderMode, "m_RenderMode");
            // The component stores its mask as a BitField with m_Bits inside, so the plain integer
            // is wrapped to give the same nested form.
            BitField mask(cullingMask);
            transfer.Transfer(mask, "m_CullingMask");
            transfer.Transfer(lightmapping, "m_Lightmapping");
            transfer.Transfer(areaSize, "m_AreaSize");
            if (withBounce)
                transfer.Transfer(bounce, "m_BounceIntensity");
            if (indirectIntensity >= 0.0f)
                transfer.Transfer(indirectIntensity, "m_IndirectIntensity");
            // Below version 8 neither field is written, so the 5000 and the true set above don't
            // get into older data.
            if (Version >= 8)
            {
                transfer.Transfer(colorTemperature, "m_ColorTemperature");
                transfer.Transfer(useColorTemperature, "m_UseColorTemperature");
                transfer.Align();
            }
        }
    };

    class LightTransferTest : public LightingFixture
    {
    protected:
        // Makes a new light for each call, so nothing from an earlier read is left in it, and
        // reads through the converting path, where the upgrades run. The result refers to the
        // record of that light: it holds good until the record is replaced or the light is
        // destroyed. A later Read moves m_Light on but leaves the earlier light alone.
        template<int Version>
        const SharedLightData& Read(StoredLight<Version>& stored)
        {
            m_Light = MakeLooseLight();
            cameratest::ConvertingReadFrom(*m_Light, stored);
            return *m_Light->GetLightData();
        }

        Light* m_Light = nullptr;
    };
}

// [SECTION] Version 8
TEST_F(LightTransferTest, TheStoredFormListsItsFieldsInOrder)
{
    Light* light = MakeLooseLight();
    TypeTree tree;
    GenerateTypeTree(*light, tree);
    EXPECT_STREQ(tree.Root().GetName(), "Base");
    EXPECT_STREQ(tree.Root().GetType(), "Light");
    EXPECT_EQ(tree.Root().GetNode().version, 8);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"m_GameObject", "PPtr<GameObject>"},
        {"m_Enabled", "UInt8"},
        {"m_Type", "int"},
        {"m_Color", "ColorRGBA"},
        {"m_Intensity", "float"},
        {"m_Range", "float"},
        {"m_SpotAngle", "float"},
        {"m_CookieSize", "float"},
        {"m_Shadows", "ShadowSettings"},
        {"m_Cookie", "PPtr<Texture>"},
        {"m_DrawHalo", "bool"},
        {"m_BakingOutput", "LightBakingOutput"},
        {"m_Flare", "PPtr<Flare>"},
        {"m_RenderMode", "int"},
        {"m_CullingMask", "BitField"},
        {"m_Lightmapping", "int"},
        {"m_AreaSize", "Vector2f"},
        {"m_BounceIntensity", "float"},
        {"m_ColorTemperature", "float"},
        {"m_UseColorTemperature", "bool"},
    };
    // The vectors compare element by element, so order counts as well as names and types. Swapping
    // two floats such as m_Range and m_SpotAngle would keep the size of the data but exchange
    // their values for a reader that goes by position.
    EXPECT_EQ(cameratest::StoredFields(*light), expected);
    const TypeTreeIterator mask = tree.Root().FindChild("m_CullingMask");
    ASSERT_FALSE(mask.IsNull());
    EXPECT_EQ(mask.GetNode().version, 2);
    ASSERT_FALSE(mask.FindChild("m_Bits").IsNull());
    EXPECT_EQ(mask.FindChild("m_Bits").GetNode().metaFlags, 0x400001u);
    EXPECT_EQ(tree.Root().FindChild("m_AreaSize").GetNode().metaFlags & 0x200000u, 0x200000u);
}

TEST_F(LightTransferTest, Version8RoundTripsByteForByteInEveryReadKind)
{
    Texture2D* cookie = MORVA_NEW(Texture2D, kMemTexture)(kMemTexture, kCreateObjectDefault);
    cookie->AssignNewInstanceID();
    m_Loose.push_back(cookie->GetInstanceID());
    ASSERT_TRUE(cookie->InitTexture(16, 16, kTexFormatRGBA32, 0, 1, 1, 0));
    Flare* flare = static_cast<Flare*>(
        Object::CreateInstanceOfType(::TypeOf<Flare>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    m_Loose.push_back(flare->GetInstanceID());

    Light* light = MakeLooseLight();
    SharedLightData& d = light->EditLightData();
    d.m_Type = kLightSpot;
    d.m_Color = ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f);
    d.m_Intensity = 2.5f;
    d.m_Range = 7.0f;
    d.m_SpotAngle = 55.0f;
    d.m_CookieSize = 3.0f;
    d.m_Shadows = ShadowSettings{kShadowSoft, 3, 1024, 0.75f, 0.5f, 1.5f, 0.25f};
    d.m_Cookie = PPtr<Texture>(cookie);
    d.m_DrawHalo = true;
    d.m_BakingOutput = LightBakingOutput{2, 1, 0x40004};
    d.m_RenderMode = kLightRenderModeNotImportant;
    // Uses the highest and the lowest bit: a read that missed the byte swap would give 0x01000080,
    // and one that lost the top bit would give 1.
    d.m_CullingMask = 0x80000001u;
    d.m_Lightmapping = kLightmappingMixed;
    d.m_AreaSize = Vector2f(4.0f, 5.0f);
    d.m_BounceIntensity = 0.5f;
    d.m_ColorTemperature = 3000.0f;
    d.m_UseColorTemperature = true;
    light->SetFlare(flare);
    light->SetEnabled(false);

    TypeTree tree;
    GenerateTypeTree(*light, tree);
    dynamic_array<uint8_t> bytes(kMemDefault);
    WriteObjectToMemory(*light, bytes);
    // The swap works in place, so it gets its own copy, and bytes stays as the reference for the
    // comparison at the end. The type tree tells it the width of each field, which the raw bytes
    // don't show.
    dynamic_array<uint8_t> swapped = bytes;
    ASSERT_TRUE(SwapObjectDataByTree(tree, swapped.data(), swapped.size()));
    for (int kind = 0; kind < 3; ++kind)
    {
        Light* copy = MakeLooseLight();
        cameratest::ReadInKind(*copy, kind, tree, bytes, swapped);
        const SharedLightData& c = *copy->GetLightData();
        EXPECT_EQ(c.m_Type, kLightSpot) << kind;
        EXPECT_EQ(c.m_Color.a, 0.4f) << kind;
        EXPECT_EQ(c.m_Shadows.m_CustomResolution, 1024) << kind;
        EXPECT_EQ(c.m_Shadows.m_NearPlane, 0.25f) << kind;
        EXPECT_EQ(c.m_Cookie.GetInstanceID(), cookie->GetInstanceID()) << kind;
        EXPECT_TRUE(c.m_DrawHalo) << kind;
        EXPECT_EQ(c.m_BakingOutput.lightmappingMask, 0x40004) << kind;
        EXPECT_EQ(c.m_BakingOutput.probeOcclusionLightIndex, 2) << kind;
        EXPECT_EQ(copy->GetFlare(), flare) << kind;
        EXPECT_EQ(c.m_CullingMask, 0x80000001u) << kind;
        EXPECT_EQ(c.m_AreaSize.y, 5.0f) << kind;
        EXPECT_EQ(c.m_ColorTemperature, 3000.0f) << kind << ": no upgrade of version 8 data";
        EXPECT_TRUE(c.m_UseColorTemperature) << kind;
        EXPECT_FALSE(copy->GetEnabled()) << kind;
        dynamic_array<uint8_t> again(kMemDefault);
        WriteObjectToMemory(*copy, again);
        // The size is compared first, so memcmp never reads past a shorter buffer. This check also
        // covers fields without a line of their own above, such as m_Range and m_BounceIntensity.
        EXPECT_TRUE(again.size() == bytes.size() && memcmp(again.data(), bytes.data(), bytes.size()) == 0) << kind;
    }
}

// The bytes hold a range of 3, and the light has 9 when its record gets a second holder. The read
// has to go into a new copy: written in place, it would turn the held record's 9 into 3 under the
// job.
TEST_F(LightTransferTest, AReadCopiesTheRecordAJobHolds)
{
    Light* light = MakeLooseLight();
    dynamic_array<uint8_t> bytes(kMemDefault);
    light->EditLightData().m_Range = 3.0f;
    WriteObjectToMemory(*light, bytes);
    light->EditLightData().m_Range = 9.0f;
    SharedLightData* held = light->GetSharedLightData();
    held->Retain();
    EXPECT_TRUE(ReadObjectFromMemory(*light, bytes));
    EXPECT_EQ(held->m_Range, 9.0f);
    EXPECT_EQ(light->GetLightData()->m_Range, 3.0f);
    held->Release();
}

// [SECTION] Older versions
TEST_F(LightTransferTest, Version2TakesTheCookieSizeFromTheSpotAngle)
{
    // Version 2 data has no cookie size, so the upgrade makes it twice the spot angle: 2 x 40 =
    // 80, not the default of 10.
    StoredLight<2> stored;
    stored.spotAngle = 40.0f;
    EXPECT_EQ(Read(stored).m_CookieSize, 80.0f);
    StoredLight<3> later;
    EXPECT_EQ(Read(later).m_CookieSize, 5.0f) << "stored from version 3";
}

TEST_F(LightTransferTest, Version5IntensitiesDoubleAndInALinearProjectTurnToGamma)
{
    // colorSpace 0 is gamma and 1 is linear. The stored value is doubled first and converted
    // after: 0.25 x 2 = 0.5, which a linear project turns into 1.055 x 0.5^(1 / 2.4) - 0.055 =
    // 0.73536. The other order would give about 1.07. A stored 0.5 doubles to 1, which the
    // conversion leaves at 1, so both projects agree.
    struct Case
    {
        int colorSpace;
        float stored, expected;
    };
    for (const Case& c : {Case{0, 0.5f, 1.0f}, Case{1, 0.5f, 1.0f}, Case{0, 0.25f, 0.5f}, Case{1, 0.25f, 0.7353569f}})
    {
        ColorSpaceScope space(c.colorSpace);
        StoredLight<5> stored;
        stored.intensity = c.stored;
        EXPECT_NEAR(Read(stored).m_Intensity, c.expected, 1e-5f) << c.colorSpace << " " << c.stored;
    }
    StoredLight<6> later;
    later.intensity = 0.25f;
    EXPECT_EQ(Read(later).m_Intensity, 0.25f) << "version 6 keeps it";
}

TEST_F(LightTransferTest, Version6TurnsTheLightmappedFlagIntoTheBakingOutput)
{
    struct Case
    {
        int flag;  // -1 absent
        int32_t expected;
    };
    // A set flag gives the mask 0x20002; a cleared or an absent one gives 0. The index and the
    // channel are -1 in all three cases.
    for (const Case& c : {Case{1, 0x20002}, Case{0, 0}, Case{-1, 0}})
    {
        StoredLight<6> stored;
        stored.actuallyLightmapped = c.flag;
        const SharedLightData& d = Read(stored);
        EXPECT_EQ(d.m_BakingOutput.probeOcclusionLightIndex, -1) << c.flag;
        EXPECT_EQ(d.m_BakingOutput.occlusionMaskChannel, -1) << c.flag;
        EXPECT_EQ(d.m_BakingOutput.lightmappingMask, c.expected) << c.flag;
    }
    // Without the old flag a stored mask counts: version 6 data that has one.
    StoredLight<6> masked;
    // The stored 4 isn't kept as a value here: the result is 0x20002, as for a set flag, and the
    // stored index 3 has no part in it. The same 4 in version 7 data comes through unchanged.
    masked.withBaking = true;
    masked.baking = LightBakingOutput{3, 2, 4};
    EXPECT_EQ(Read(masked).m_BakingOutput.lightmappingMask, 0x20002);
    StoredLight<7> later;
    EXPECT_EQ(Read(later).m_BakingOutput.lightmappingMask, 4) << "version 7 keeps the stored output";
}

TEST_F(LightTransferTest, Version7TurnsTheColourTemperatureOff)
{
    StoredLight<7> stored;
    const SharedLightData& d = Read(stored);
    EXPECT_EQ(d.m_ColorTemperature, 6570.0f);
    EXPECT_FALSE(d.m_UseColorTemperature);
    EXPECT_EQ(d.m_Range, 12.0f) << "the rest reads";
    EXPECT_EQ(d.m_Shadows.m_Resolution, 2);
    EXPECT_EQ(d.m_CullingMask, 0x0000FFFFu);
    EXPECT_EQ(d.m_AreaSize.x, 2.0f);
    StoredLight<8> current;
    EXPECT_EQ(Read(current).m_ColorTemperature, 5000.0f);
}

TEST_F(LightTransferTest, TheIndirectIntensityIsReadAsTheBounceIntensity)
{
    // With withBounce off the data has the old name only. 2.5 differs from the default bounce of 1
    // and from the 1.5 in StoredLight, so only a read through the old name can give it.
    StoredLight<8> stored;
    stored.withBounce = false;
    stored.indirectIntensity = 2.5f;
    EXPECT_EQ(Read(stored).m_BounceIntensity, 2.5f);
}

// [SECTION] Animated properties
namespace
{
    class LightAnimationTest : public LightingFixture
    {
    protected:
        // InitializeClass makes the binding table only when an animation module is set, so
        // SetIAnimation comes before it. CleanupClass first drops what an earlier initialisation
        // left, so the class isn't initialised twice in a row.
        void SetUp() override
        {
            LightingFixture::SetUp();
            SetIAnimation(&m_Animation);
            Light::CleanupClass();
            Light::InitializeClass();
            ASSERT_EQ(m_Animation.bindings.count(Light::kAnimationBindingIndex), 1u);
            EXPECT_EQ(m_Animation.types[Light::kAnimationBindingIndex], ::TypeOf<Light>());
            m_Binding = m_Animation.bindings[Light::kAnimationBindingIndex];
        }
        // The table is freed while the fake is still set. Then the module is taken away, before
        // m_Animation is destroyed with the fixture, and the class is initialised again without a
        // table for whatever test runs next.
        void TearDown() override
        {
            Light::CleanupClass();
            SetIAnimation(nullptr);
            Light::InitializeClass();
            LightingFixture::TearDown();
        }

        // Turns an attribute name into a curve in two steps: GenerateBinding takes the name, and
        // BindValue resolves it to a value type. If either fails, kind is 0, which the tests read
        // as "no such property". type is written only when the first step succeeds, so callers set
        // it to null beforehand. The curve keeps a bare pointer to the light and must not outlive
        // it.
        BoundCurve Bind(Light& light, const char* attribute, const TypeRecord** type = nullptr)
        {
            BoundCurve bound;
            GenericBinding generic;
            if (!m_Binding->GenerateBinding(core::string(attribute), false, generic))
                return bound;
            const TypeRecord* valueType = m_Binding->BindValue(&light, generic, bound);
            if (type != nullptr)
                *type = valueType;
            bound.target = &light;
            bound.customBinding = m_Binding;
            bound.kind = valueType != nullptr ? Light::kAnimationBindingIndex : 0;
            return bound;
        }

        lightingtest::FakeAnimation m_Animation;
        IAnimationBinding* m_Binding = nullptr;
    };
}

TEST_F(LightAnimationTest, FourteenPropertiesBindWithTheirKinds)
{
    Light* light = MakeLight(kLightPoint);
    struct Case
    {
        const char* name;
        const TypeRecord* kind;
    };
    const TypeRecord* f = ::TypeOf<float>();
    const TypeRecord* b = ::TypeOf<bool>();
    // The loop proves that these names bind; the count of 14 below then rules out a further
    // property that isn't in the list.
    const Case cases[] = {{"m_Color.r", f}, {"m_Color.g", f}, {"m_Color.b", f}, {"m_Color.a", f},
                          {"m_CookieSize", f}, {"m_DrawHalo", b}, {"m_Intensity", f}, {"m_Range", f},
                          {"m_Shadows.m_Strength", f}, {"m_Shadows.m_Bias", f}, {"m_Shadows.m_NormalBias", f},
                          {"m_Shadows.m_NearPlane", f}, {"m_SpotAngle", f}, {"m_ColorTemperature", f}};
    for (const Case& c : cases)
    {
        const TypeRecord* type = nullptr;
        const BoundCurve bound = Bind(*light, c.name, &type);
        EXPECT_NE(bound.kind, 0) << c.name;
        EXPECT_EQ(type, c.kind) << c.name;
    }
    EXPECT_EQ(static_cast<GenericPropertyBinding*>(m_Binding)->GetPropertyCount(), 14);
    EXPECT_EQ(Bind(*light, "m_Color").kind, 0) << "the colour binds by component";
    // The path through m_Shadows is needed: the strength binds as m_Shadows.m_Strength and not
    // under a flattened name.
    EXPECT_EQ(Bind(*light, "m_ShadowStrength").kind, 0);
}

TEST_F(LightAnimationTest, SettersClampAndRecomputeThroughACopy)
{
    Light* light = MakeLight(kLightPoint);
    SharedLightData* held = light->GetSharedLightData();
    held->Retain();
    m_Binding->SetFloatValue(Bind(*light, "m_Intensity"), -1.0f);
    EXPECT_EQ(light->GetLightData()->m_Intensity, 0.0f) << "negative: 0";
    EXPECT_EQ(held->m_Intensity, 1.0f) << "the held record stays";
    // An intensity of 0 makes the final colour black. The setter did that by itself, with no
    // ApplySettings call from the test.
    EXPECT_EQ(light->GetLightData()->m_FinalColor.r, 0.0f) << "recomputed";
    held->Release();

    // 0 is a valid range and also the lower limit, so the -3 that follows ends there too.
    m_Binding->SetFloatValue(Bind(*light, "m_Range"), 0.0f);
    EXPECT_EQ(light->GetLightData()->m_Range, 0.0f);
    m_Binding->SetFloatValue(Bind(*light, "m_Range"), -3.0f);
    EXPECT_EQ(light->GetLightData()->m_Range, 0.0f);
    m_Binding->SetFloatValue(Bind(*light, "m_Range"), 6.0f);
    EXPECT_EQ(m_Binding->GetFloatValue(Bind(*light, "m_Range")), 6.0f);

    m_Binding->SetFloatValue(Bind(*light, "m_SpotAngle"), 500.0f);
    EXPECT_EQ(light->GetLightData()->m_SpotAngle, 179.0f) << "checked";
    m_Binding->SetFloatValue(Bind(*light, "m_CookieSize"), -2.0f);
    EXPECT_EQ(light->GetLightData()->m_CookieSize, 0.0f) << "checked";

    m_Binding->SetFloatValue(Bind(*light, "m_Color.g"), 0.25f);
    EXPECT_EQ(light->GetColor().g, 0.25f);
    EXPECT_EQ(light->GetColor().r, 1.0f) << "the other components kept";
    EXPECT_EQ(m_Binding->GetFloatValue(Bind(*light, "m_Color.g")), 0.25f);

    m_Binding->SetFloatValue(Bind(*light, "m_Shadows.m_Strength"), 3.0f);
    EXPECT_EQ(light->GetLightData()->m_Shadows.m_Strength, 3.0f) << "stored as it is";
    m_Binding->SetFloatValue(Bind(*light, "m_ColorTemperature"), 4000.0f);
    EXPECT_EQ(light->GetLightData()->m_ColorTemperature, 4000.0f) << "a kelvin value, not a switch";
    EXPECT_EQ(m_Binding->GetFloatValue(Bind(*light, "m_ColorTemperature")), 4000.0f);
}

TEST_F(LightAnimationTest, AnAreaLightAnswersItsDerivedRangeAndAFaintHaloValueSwitchesTheHaloOff)
{
    // An area light's range reads back as the derived value and not as the 3 written here. The
    // second check gives the first its meaning: if the two numbers were equal, either source would
    // pass.
    Light* area = MakeLight(kLightArea);
    area->EditLightData().m_Range = 3.0f;
    area->ApplySettings();
    EXPECT_FLOAT_EQ(m_Binding->GetFloatValue(Bind(*area, "m_Range")), area->GetLightData()->m_AreaLightRange);
    EXPECT_NE(area->GetLightData()->m_AreaLightRange, 3.0f);

    Light* light = MakeLight(kLightPoint);
    m_Binding->SetFloatValue(Bind(*light, "m_DrawHalo"), 1.0f);
    EXPECT_TRUE(light->GetLightData()->m_DrawHalo);
    EXPECT_NE(light->GetHaloHandle(), 0);
    EXPECT_EQ(m_Binding->GetFloatValue(Bind(*light, "m_DrawHalo")), 1.0f);
    // The bool is animated as a float, and the distance from 0 decides: 0.0005 counts as off
    // although it isn't 0, while -0.5 counts as on. The halo is registered or deleted within the
    // same call.
    m_Binding->SetFloatValue(Bind(*light, "m_DrawHalo"), 0.0005f);
    EXPECT_FALSE(light->GetLightData()->m_DrawHalo);
    EXPECT_EQ(light->GetHaloHandle(), 0);
    m_Binding->SetFloatValue(Bind(*light, "m_DrawHalo"), -0.5f);
    EXPECT_TRUE(light->GetLightData()->m_DrawHalo) << "either sign switches it on";
}

// TearDown calls CleanupClass once more after this test, so it has to bear repeated calls with no
// table. m_Binding, taken in SetUp, must not be used past the first CleanupClass.
TEST_F(LightAnimationTest, WithoutTheAnimationModuleNoTableIsMade)
{
    Light::CleanupClass();
    EXPECT_EQ(Light::GetAnimationBinding(), nullptr);
    SetIAnimation(nullptr);
    m_Animation.bindings.clear();
    Light::InitializeClass();
    EXPECT_EQ(Light::GetAnimationBinding(), nullptr);
    EXPECT_TRUE(m_Animation.bindings.empty());
    Light::CleanupClass();  // frees nothing
    EXPECT_EQ(Light::GetAnimationBinding(), nullptr);
}

}  // namespace light_transfer_tests
