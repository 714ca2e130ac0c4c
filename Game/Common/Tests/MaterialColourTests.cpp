// Saved material colours and the shared material pool: the saved file read back onto the
// renderers or the fallback, the owner looked up above a renderer, the picker's hue, the file
// the picker's colour saves, and the pool's 1-based materials.
#include "Game/Tests/GameTestSupport.h"

#include <math.h>
#include <stdio.h>

#include <memory>
#include <string>
#include <vector>

#include "Game/Common/TableHelpers.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Common/Tests/Support/FileHost.h"
#include "Game/Common/MaterialList.h"
#include "Managed/Api/Rendering/Material.h"
#include "Managed/Api/Rendering/Renderer.h"
#include "Platform/ClassLibrary/Action.h"

namespace material_colour_tests
{

using namespace game_test;
using game::MaterialColorUtil;
using MorvaEngine::Color;
using MorvaEngine::Renderer;

namespace
{
    Ref<System::String> S(const std::string& text) { return Ref<System::String>(QuoraxStringNew(text.c_str())); }

    // Four different components, so that swapped channels would show. None of them equals a
    // component of kStart, which marks a renderer that nothing has coloured.
    const Color kFallback(0.1f, 0.2f, 0.3f, 0.4f);
    const Color kStart(0.9f, 0.9f, 0.9f, 1.0f);

    ::testing::AssertionResult ColourIs(Ref<Renderer> r, const Color& expected)
    {
        // The components are compared within a small tolerance, and the failure message gives the
        // colour actually found.
        const Color c = r->get_material()->GetColor(S(MaterialColorUtil::kColorProperty));
        if (fabsf(c.r - expected.r) < 1e-6f && fabsf(c.g - expected.g) < 1e-6f && fabsf(c.b - expected.b) < 1e-6f && fabsf(c.a - expected.a) < 1e-6f)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
    }

    class MaterialColourTest : public GameTest
    {
    protected:
        // The owner component sits on the table and the renderers hang below it, so the search
        // upwards finds it. Its name, "Table7", is also the end of the saved file's name.
        void SetUp() override
        {
            GameTest::SetUp();
            m_Files = std::make_unique<FileHost>();
            s_Table = Engine().CreateGameObject("Table7");
            AddScriptTo<game::ColourOwner>(s_Table);
            s_Renderers = Array<Ref<Renderer>>::New(2);
            for (int32_t i = 0; i < 2; ++i)
                s_Renderers->at(i) = RendererUnder(s_Table, ("cloth" + std::to_string(i)).c_str());
        }
        void TearDown() override
        {
            // The statics would outlive the test and keep its objects, and a listener or material
            // list left set would reach the next one.
            m_Files.reset();
            s_Table = nullptr;
            s_Renderers = nullptr;
            MaterialColorUtil::colorChanged = nullptr;
            game::MaterialList::Instance = nullptr;
            GameTest::TearDown();
        }
        Ref<Renderer> RendererUnder(Ref<MorvaEngine::GameObject> parent, const char* name)
        {
            Ref<MorvaEngine::GameObject> go = Engine().CreateGameObject(name, parent);
            Ref<Renderer> r = Cast<Renderer>(Engine().AddComponent(go, ClassOf<Renderer>()));
            // Each renderer gets a material of its own, so colouring one cannot change another. It
            // has to be there before the colour is set on it.
            r->set_material(New<MorvaEngine::Material>(Ref<MorvaEngine::Shader>()));
            r->get_material()->SetColor(S(MaterialColorUtil::kColorProperty), kStart);
            return r;
        }
        static inline Ref<MorvaEngine::GameObject> s_Table;
        static inline Ref<Array<Ref<Renderer>>> s_Renderers;
        std::unique_ptr<FileHost> m_Files;
    };

    TEST_F(MaterialColourTest, TheSavedFileOrTheFallbackColoursEveryTarget)
    {
        struct Case
        {
            const char* content;  // null: no file
            Color expected;
        };
        // A valid text has five fields parted by underscores: the marker 1, then red, green, blue
        // and alpha. One bad field is enough for the whole fallback; the good ones are not used.
        // An empty file and a missing one are separate cases with the same result.
        const Case cases[] = {
            { "1_0.5_0.25_1_1", Color(0.5f, 0.25f, 1.0f, 1.0f) },
            { "2_0.5_0.25_1_1", kFallback },   // another format
            { "1_red_0.25_1_1", kFallback },   // not a number
            { "1_0.5_0.25", kFallback },       // fields missing
            { "x_0.5_0.25_1_1", kFallback },   // no marker
            { "", kFallback },
            { nullptr, kFallback },
        };
        const std::string file = std::string(MaterialColorUtil::kFilePrefix) + "Table7";
        for (const Case& c : cases)
        {
            if (c.content != nullptr)
                m_Files->Write(file, c.content);
            else
                std::remove(m_Files->Path(file).c_str());
            // Both renderers start each round with the colour of the round before, so the second
            // case has to replace the saved colour with the fallback.
            MaterialColorUtil::LoadColor(s_Renderers, kFallback);
            for (int32_t i = 0; i < 2; ++i)
                EXPECT_TRUE(ColourIs(s_Renderers->at(i), c.expected)) << (c.content != nullptr ? c.content : "no file") << " renderer " << i;
        }
    }

    TEST_F(MaterialColourTest, ARendererWithoutAnOwnerAboveKeepsItsColour)
    {
        // The file exists under the object's name, but the object carries no owner component. The
        // colour therefore stays, and the file is not even opened for reading.
        m_Files->Write(std::string(MaterialColorUtil::kFilePrefix) + "Loose", "1_0.5_0.25_1_1");
        Ref<Renderer> loose = RendererUnder(Engine().CreateGameObject("Loose"), "cloth");
        MaterialColorUtil::ApplySavedColor(loose);
        EXPECT_TRUE(ColourIs(loose, kStart));
        EXPECT_EQ(m_Files->Reads(), 0);
        // One with an owner: its saved colour, else its own as the fallback.
        MaterialColorUtil::ApplySavedColor(s_Renderers->at(0));
        EXPECT_TRUE(ColourIs(s_Renderers->at(0), kStart));
        m_Files->Write(std::string(MaterialColorUtil::kFilePrefix) + "Table7", "1_0.5_0.25_1_1");
        MaterialColorUtil::ApplySavedColor(s_Renderers->at(0));
        EXPECT_TRUE(ColourIs(s_Renderers->at(0), Color(0.5f, 0.25f, 1.0f, 1.0f)));
        // Only the renderer passed in is coloured, although both share the owner and its file.
        EXPECT_TRUE(ColourIs(s_Renderers->at(1), kStart));
    }

    TEST_F(MaterialColourTest, ThePickerRecoloursTheTargetsAndTheSavedFileReadsBack)
    {
        Ref<MaterialColorUtil> util = AddScript<MaterialColorUtil>("Picker util");
        util->Picker = AddScript<game::ColourPicker>("Picker");
        // Only the first target is made red, so the picker values below show that the starting
        // colour is taken from the first one.
        s_Renderers->at(0)->get_material()->SetColor(S(MaterialColorUtil::kColorProperty), Color(1.0f, 0.0f, 0.0f, 0.6f));
        util->SetTargets(s_Renderers);
        EXPECT_EQ(Utf8(util->OwnerName), "Table7");
        EXPECT_EQ(util->Picker->Hue, 0.0f);
        EXPECT_EQ(util->Picker->Saturation, 1.0f);
        EXPECT_EQ(util->Picker->Value, 1.0f);
        // Half way along the picker: hue 179.5, saturation, value and alpha kept.
        static std::vector<std::string> s_Logged;
        // The list is static because the lambda captures nothing, and so it has to be emptied in
        // case the test runs more than once in a process.
        s_Logged.clear();
        game::LevelLog::sink = game::LevelLogSink::Create([](int32_t, Ref<System::String> text) { s_Logged.push_back(Utf8(text)); });
        util->Picker->Changed = System::Action<>::Bind<&MaterialColorUtil::OnPickerChanged>(util);
        // The position is scaled by 359 and not 360: 0.5 x 359 = 179.5. The change reaches the
        // targets only through the action bound just above.
        util->Picker->SetHue(0.5f);
        // Taken off before the assertion, so that a failure cannot leave the sink in place for
        // other tests.
        game::LevelLog::sink = nullptr;
        ASSERT_EQ(s_Logged.size(), 1u);
        // " hue 179.5" has ten characters with its leading space, so this compares the end of the
        // line and leaves the rest open.
        EXPECT_EQ(s_Logged[0].substr(s_Logged[0].size() - 10), " hue 179.5");
        EXPECT_NEAR(util->CurrentColor.r, 0.0f, 1e-6f);
        EXPECT_NEAR(util->CurrentColor.g, 1.0f, 1e-6f);
        EXPECT_NEAR(util->CurrentColor.b, 179.5f / 60.0f - 2.0f, 1e-5f);  // the third sector: blue rises with the hue
        EXPECT_EQ(util->CurrentColor.a, 0.6f);
        for (int32_t i = 0; i < 2; ++i)
            EXPECT_TRUE(ColourIs(s_Renderers->at(i), util->CurrentColor)) << i;
        // Saved: the listener hears it, and the file brings the same colour back.
        static std::vector<Color> s_Heard;
        s_Heard.clear();
        MaterialColorUtil::colorChanged = System::Action<Color>::Create([](Color c) { s_Heard.push_back(c); });
        util->Save();
        ASSERT_EQ(s_Heard.size(), 1u);
        EXPECT_EQ(s_Heard[0].b, util->CurrentColor.b);
        const Color saved = util->CurrentColor;
        // Without this the targets would already have the right colour. If the file were not
        // applied, the blue would be 0.9 and not about 0.9917.
        for (int32_t i = 0; i < 2; ++i)
            s_Renderers->at(i)->get_material()->SetColor(S(MaterialColorUtil::kColorProperty), kStart);
        MaterialColorUtil::LoadColorFromMaterial(s_Renderers);
        // Compared without a tolerance, so the saved text has to carry enough digits to give back
        // the very same float.
        for (int32_t i = 0; i < 2; ++i)
            EXPECT_EQ(s_Renderers->at(i)->get_material()->GetColor(S(MaterialColorUtil::kColorProperty)).b, saved.b) << "read back exactly";
        // A single target; an empty array is the caller's index error.
        util->SetTarget(s_Renderers->at(1));
        EXPECT_EQ(util->Targets->get_Length(), 1);
        EXPECT_TRUE(Raises<System::IndexOutOfRangeException>([&] { util->SetTargets(Array<Ref<Renderer>>::New(0)); }));
    }

    TEST_F(MaterialColourTest, ThePoolHandsOutTheSharedMaterialsFromOne)
    {
        Ref<game::MaterialList> list = AddScript<game::MaterialList>("Materials");
        list->materials = Array<Ref<MorvaEngine::Material>>::New(2);
        for (int32_t i = 0; i < 2; ++i)
            list->materials->at(i) = New<MorvaEngine::Material>(Ref<MorvaEngine::Shader>());
        // The pool takes its materials from this instance, so it has to be set before the first
        // SetMaterial.
        game::MaterialList::Instance = list;
        Ref<game::MaterialPool> pool = game::MaterialPool::get_Instance();
        EXPECT_EQ(game::MaterialPool::get_Instance().Get(), pool.Get());
        Ref<Renderer> r = s_Renderers->at(0);
        pool->SetMaterial(1, r);
        // Pointers are compared, as the renderer must get the listed material itself and not a
        // copy. Number 1 is index 0, so 0 would be index -1 and raises the error checked below.
        EXPECT_EQ(r->get_material().Get(), list->materials->at(0).Get());
        pool->SetMaterial(2, r);
        EXPECT_EQ(r->get_material().Get(), list->materials->at(1).Get());
        EXPECT_TRUE(Raises<System::IndexOutOfRangeException>([&] { pool->SetMaterial(0, r); }));
        // Missing: null and destroyed objects.
        Ref<MorvaEngine::Object> none;
        EXPECT_TRUE(pool->IsMissing(none));
        Ref<MorvaEngine::Object> live = r;
        EXPECT_FALSE(pool->IsMissing(live));
        // The reference is still not null after this, so IsMissing has to recognise a destroyed
        // object and not just an empty reference.
        Engine().Destroy(live);
        EXPECT_TRUE(pool->IsMissing(live));
    }
}

}  // namespace material_colour_tests
