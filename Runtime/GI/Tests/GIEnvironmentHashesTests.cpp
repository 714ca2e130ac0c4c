/*
 * Checks the hash of a material and the hash of the ambient environment. Material hashes are
 * compared with one another, since equal values must hash equally however they were set. The
 * environment hash is rebuilt here step by step, by chaining linear colours, then the mode, then a
 * salt through the same hash function, so the order and the byte width of each step are part of
 * what is checked. The fixture makes material and shader pairs and destroys them after each test.
 */
#include <gtest/gtest.h>

#include <string.h>

#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/GI/Enlighten/GIEnvironmentHashes.h"
#include "Runtime/Lighting/Tests/LightingTestSupport.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

namespace gi_environment_hashes_tests
{
    FastPropertyName Name(const char* text)
    {
        FastPropertyName name;
        name.Init(text);
        return name;
    }

    // Hashes the raw bytes of the value with the previous result as seed. The size of T therefore
    // matters, which is why callers cast the mode to int32_t, and T must have no padding bytes.
    template<class T>
    void Chain(Hash128& h, const T& value)
    {
        Hash128Spooky(&value, sizeof(value), &h.u64[0], &h.u64[1]);
    }
    // Alpha is passed on unconverted.
    ColorRGBAf Linear(const ColorRGBAf& c) { return ColorRGBAf(GammaToLinear(c.r), GammaToLinear(c.g), GammaToLinear(c.b), c.a); }

    class GIEnvironmentHashTest : public lightingtest::LightingFixture
    {
    protected:
        Material* MakeMaterial()
        {
            Shader* shader = static_cast<Shader*>(
                Object::CreateInstanceOfType(::TypeOf<Shader>(), kInstanceIDNone, kMemShader, kCreateObjectDefault));
            m_Made.push_back(shader->GetInstanceID());
            Material* material = Material::CreateMaterial(shader, 0);
            m_Made.push_back(material->GetInstanceID());
            return material;
        }
        void TearDown() override
        {
            // Ids are kept instead of pointers, so an object that has already gone is looked up as
            // null and skipped.
            for (InstanceID id : m_Made)
                if (Object* object = Object::IDToPointer(id))
                    DestroyObjectImmediate(object);
            m_Made.clear();
            LightingFixture::TearDown();
        }
        std::vector<InstanceID> m_Made;
    };

    TEST_F(GIEnvironmentHashTest, MaterialsWithEqualValuesHashEquallyWhateverTheOrderAndTextures)
    {
        // No material hashes to zero, which the material hash below must differ from.
        EXPECT_EQ(Hash128(), ComputeMaterialHash(nullptr));
        Material* first = MakeMaterial();
        first->GetSavedProperties().FloatEntry(Name("_GIHashGloss")) = 0.5f;
        first->GetSavedProperties().ColorEntry(Name("_GIHashTint")) = ColorRGBAf(1, 0, 0, 1);
        first->GetSavedProperties().TexEnvEntry(Name("_GIHashMap")).m_Scale = Vector2f(2, 2);
        Material* second = MakeMaterial();
        // The same three entries as on the first material, made in the opposite order.
        second->GetSavedProperties().TexEnvEntry(Name("_GIHashMap")).m_Scale = Vector2f(2, 2);
        second->GetSavedProperties().ColorEntry(Name("_GIHashTint")) = ColorRGBAf(1, 0, 0, 1);
        second->GetSavedProperties().FloatEntry(Name("_GIHashGloss")) = 0.5f;
        const Hash128 hash = ComputeMaterialHash(first);
        EXPECT_NE(Hash128(), hash);
        EXPECT_EQ(hash, ComputeMaterialHash(second));

        // Any id that changes the texture reference will do, so the first material's own is used.
        // Scale and offset stay as they were.
        second->GetSavedProperties().TexEnvEntry(Name("_GIHashMap")).m_Texture.SetInstanceID(first->GetInstanceID());
        EXPECT_EQ(hash, ComputeMaterialHash(second)) << "the texture itself is not hashed";
        second->GetSavedProperties().TexEnvEntry(Name("_GIHashMap")).m_Offset = Vector2f(0.5f, 0);
        EXPECT_NE(hash, ComputeMaterialHash(second));
        // Exclusive-or flips the bit whatever the flags were, so the value is certain to change.
        first->SetLightmapFlags(first->GetLightmapFlags() ^ 2);
        EXPECT_NE(hash, ComputeMaterialHash(first));
    }

    TEST_F(GIEnvironmentHashTest, ColourModesChainTheirLinearColoursThenModeAndSalt)
    {
        cameratest::ScopedGameManager<RenderSettings> settings(kRenderSettingsSlot);
        const uint32_t salt = kGIEnvironmentHashSalt;
        // Skybox mode without a material is hashed as a single colour.
        for (int mode : {int(kGIAmbientSkybox), 3})
        {
            settings->SetAmbientMode(mode);
            Hash128 expected;
            // Relies on the default sky colour not being black, because a black one is left out of
            // the chain, as the next case shows.
            Chain(expected, Linear(settings->GetAmbientSkyColor()));
            Chain(expected, int32_t(mode));
            Chain(expected, salt);
            EXPECT_EQ(expected, ComputeEnvironmentHash()) << mode;
        }
        // A black single colour adds nothing before the mode and the salt.
        settings->SetAmbientMode(3);
        // Equator and ground are handed back unchanged; the single-colour mode must not take them
        // into its hash.
        settings->SetAmbientColors(ColorRGBAf(0, 0, 0, 1), settings->GetAmbientEquatorColor(),
                                   settings->GetAmbientGroundColor());
        Hash128 black;
        Chain(black, int32_t(3));
        Chain(black, salt);
        EXPECT_EQ(black, ComputeEnvironmentHash());
        settings->SetAmbientColors(ColorRGBAf(0.2f, 0.3f, 0.4f, 1), ColorRGBAf(0.5f, 0.5f, 0.5f, 1),
                                   ColorRGBAf(0.1f, 0.0f, 0.0f, 1));

        settings->SetAmbientMode(kGIAmbientTrilight);
        Hash128 trilight;
        Chain(trilight, Linear(settings->GetAmbientSkyColor()));
        Chain(trilight, Linear(settings->GetAmbientEquatorColor()));
        // The ground is (0.1, 0, 0): one channel above zero is enough for the whole colour to be
        // chained.
        Chain(trilight, Linear(settings->GetAmbientGroundColor()));
        Chain(trilight, int32_t(kGIAmbientTrilight));
        Chain(trilight, salt);
        EXPECT_EQ(trilight, ComputeEnvironmentHash());

        settings->SetAmbientMode(kGIAmbientSkybox);
        Material* sky = MakeMaterial();
        settings->SetSkyboxMaterial(sky);
        // The mode and the material stay the same between the two hashes, so a difference can come
        // from the intensity alone.
        const Hash128 withSky = ComputeEnvironmentHash();
        settings->SetAmbientIntensity(0.5f);
        EXPECT_NE(withSky, ComputeEnvironmentHash()) << "the skybox mode hashes the intensity";
    }
}
