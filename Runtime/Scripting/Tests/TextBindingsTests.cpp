// The internal calls of MorvaEngine.Font and MorvaEngine.TextGenerator over the text module:
// the generator's native data and its results lists, the layout arguments as the managed API
// passes them, and the font's answers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Managed/Api/Text/TextGenerator.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Scripting/ManagedWrappers.h"
#include "Runtime/Scripting/Tests/ScriptComponentTestSupport.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/ScriptBindings/FontBindings.h"
#include "Runtime/Text/ScriptBindings/TextGeneratorBindings.h"
#include "Runtime/Text/TextMeshGeneratorState.h"
#include "Runtime/Textures/Texture2D.h"

namespace text_bindings_tests
{

using namespace scripting_test;
using namespace quorax;
using quorax_test::RaisedMessage;
using TextRenderingPrivate::TextGeneratorData;

namespace
{
    const char kDejaVuSans[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

    template<class T>
    using ListOf = System::Collections::Generic::List<T>;

    // Reinterprets the managed reference as the handle type the bindings take; it is the same
    // object, not a copy.
    ScriptingObjectPtr Obj(Ref<System::Object> object) { return reinterpret_cast<ScriptingObjectPtr>(object.GetObject()); }

    // Keeps the instance IDs of the native objects a test makes, so that they can be destroyed
    // after it whether the test passed, failed or was skipped.
    class TextBindingsTest : public ScriptComponentTest
    {
    protected:
        void TearDown() override
        {
            // IDs are resolved again here instead of keeping pointers: an object that is already
            // gone resolves to null and is passed over. The objects go before the base fixture
            // takes its own state down.
            for (InstanceID id : m_Objects)
                if (Object* object = Object::IDToPointer(id))
                    DeleteObjectInternal(object);
            ScriptComponentTest::TearDown();
        }
        template<class T>
        T* Make()
        {
            // The instance ID is left for the engine to choose. Reset gives the object its default
            // values before a test changes single fields.
            T* object = static_cast<T*>(
                Object::CreateInstanceOfType(::TypeOf<T>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
            object->Reset();
            m_Objects.push_back(object->GetInstanceID());
            return object;
        }
        // A dynamic font over DejaVu Sans at 16 pixels with a texture of its own, or null
        // when the face is not installed.
        TextRendering::Font* DynamicFont()
        {
            // Callers must test for null and skip, because the face comes from the machine the
            // tests run on.
            if (!std::filesystem::exists(kDejaVuSans))
                return nullptr;
            TextRendering::Font* font = Make<TextRendering::Font>();
            TextRendering::FontImpl& impl = font->GetImpl();
            font->m_FontSize = 16;
            // The texture is made through Make as well, so teardown destroys it along with the
            // font.
            font->m_Texture = PPtr<Texture>(Make<Texture2D>());
            impl.m_ConvertCase = TextRendering::FontImpl::kDynamicConvertCase;
            impl.m_FontNames.push_back(core::string("DejaVu Sans"));
            std::ifstream in(kDejaVuSans, std::ios::binary);
            // The whole file is copied into the font's own data, so layout works from these bytes.
            for (std::istreambuf_iterator<char> it(in), end; it != end; ++it)
                impl.m_FontData.push_back(*it);
            // The after-load step comes last because the size, texture, convert case and face data
            // must be in place when it runs.
            font->AwakeAfterLoad(1);
            return font;
        }
        // A managed generator made by its constructor (which runs Init through the binding).
        static Ref<MorvaEngine::TextGenerator> NewGenerator() { return New<MorvaEngine::TextGenerator>(); }
        // The reference points into data that the wrapper's cached pointer leads to. Dispose_cpp
        // or another Init on the same generator leaves it dangling, so fetch it again after
        // either.
        static TextGeneratorData& Data(const Ref<MorvaEngine::TextGenerator>& generator)
        {
            return *static_cast<TextGeneratorData*>(GetCachedNativePointer(Obj(generator)));
        }

        std::vector<InstanceID> m_Objects;
    };

    // [SECTION] The generator's data
    TEST_F(TextBindingsTest, AFreshGeneratorReportsNothingAndDisposingTwiceIsHarmless)
    {
        Ref<MorvaEngine::TextGenerator> generator = NewGenerator();
        ScriptingObjectPtr self = Obj(generator);
        ASSERT_NE(GetCachedNativePointer(self), nullptr);
        EXPECT_EQ(TextGeneratorBindings::get_characterCount(self), 0);
        EXPECT_EQ(TextGeneratorBindings::get_lineCount(self), 0);
        // Filled with values other than zero, so that the zeros expected below must have been
        // written by the call.
        Rectf extents(1, 2, 3, 4);
        TextGeneratorBindings::INTERNAL_get_rectExtents(self, &extents);
        EXPECT_EQ(extents, Rectf(0, 0, 0, 0));

        TextGeneratorBindings::Dispose_cpp(self);
        EXPECT_EQ(GetCachedNativePointer(self), nullptr);
        // The first call cleared the cached pointer, so this one finds nothing to release; a null
        // wrapper is accepted in the same way.
        TextGeneratorBindings::Dispose_cpp(self);
        TextGeneratorBindings::Dispose_cpp(nullptr);
        // Reading is stricter than disposing: a wrapper without native data raises a null
        // reference, with GetRef as its message.
        EXPECT_EQ(RaisedMessage<System::NullReferenceException>([&] { TextGeneratorBindings::get_characterCount(self); }),
                  "GetRef");
        // Init again gives the wrapper new data; a second Init replaces it.
        TextGeneratorBindings::Init(self);
        EXPECT_EQ(TextGeneratorBindings::get_lineCount(self), 0);
        TextGeneratorBindings::Init(self);
        EXPECT_EQ(TextGeneratorBindings::get_characterCount(self), 0);
    }

    TEST_F(TextBindingsTest, VerticesFillAListThatHasRoomInPlace)
    {
        Ref<MorvaEngine::TextGenerator> generator = NewGenerator();
        TextGeneratorData& data = Data(generator);
        // The vertices are put straight into the native data, so the copy is tested without a font
        // or a layout. Each x position equals the index, which makes a shifted or shortened copy
        // visible.
        data.vertices.resize(40, UIVertex::Default());
        for (size_t k = 0; k < data.vertices.size(); ++k)
            data.vertices[k].position = Vector3f((float)k, 0, 0);

        Ref<ListOf<MorvaEngine::UIVertex>> list = New<ListOf<MorvaEngine::UIVertex>>(100);
        // The array and the version are noted before the call: the same array afterwards proves
        // that nothing was reallocated, and the version shows how often the list was marked as
        // changed.
        const QuoraxArray* array = ListFieldsOf(list).items;
        const int32_t version = ListFieldsOf(list).version;
        TextGeneratorBindings::GetVerticesInternal(Obj(generator), Obj(list));
        EXPECT_EQ(ListFieldsOf(list).items, array) << "the array of 100 is kept";
        EXPECT_EQ(list->get_Capacity(), 100);
        EXPECT_EQ(list->get_Count(), 40);
        // The fill counts as one change to the list, not as 40 separate adds.
        EXPECT_EQ(ListFieldsOf(list).version, version + 1);
        EXPECT_EQ(list->get_Item(39).position.x, 39.0f);
        // The loop above set positions alone, so this normal comes from UIVertex::Default and
        // shows that the other fields are copied too.
        EXPECT_EQ(list->get_Item(0).normal.z, -1.0f);

        // Too small: an array of exactly the count, of the managed vertex class.
        Ref<ListOf<MorvaEngine::UIVertex>> small = New<ListOf<MorvaEngine::UIVertex>>(4);
        // Room for 4 cannot take 40 vertices, so the list gets a new array. Its capacity is then
        // 40 exactly, with no spare room as growth by adding would leave.
        TextGeneratorBindings::GetVerticesInternal(Obj(generator), Obj(small));
        EXPECT_EQ(small->get_Capacity(), 40);
        EXPECT_EQ(small->get_Item(12).position.x, 12.0f);
    }

    TEST_F(TextBindingsTest, CharactersAndLinesAreCopiedWhetherPopulatedOrNot)
    {
        Ref<MorvaEngine::TextGenerator> generator = NewGenerator();
        TextGeneratorData& data = Data(generator);
        // One entry of each kind with a different number in every field, so that a swapped or
        // misplaced field in the managed layout gives a wrong value below.
        data.characters.push_back(TextRenderingPrivate::UICharInfo{Vector2f(1, 2), 3});
        data.lines.push_back(TextRenderingPrivate::UILineInfo{5, 6, 7.0f, 8.0f});
        Ref<ListOf<MorvaEngine::UICharInfo>> characters = New<ListOf<MorvaEngine::UICharInfo>>();
        Ref<ListOf<MorvaEngine::UILineInfo>> lines = New<ListOf<MorvaEngine::UILineInfo>>();
        TextGeneratorBindings::GetCharactersInternal(Obj(generator), Obj(characters));
        TextGeneratorBindings::GetLinesInternal(Obj(generator), Obj(lines));
        ASSERT_EQ(characters->get_Count(), 1);
        EXPECT_EQ(characters->get_Item(0).cursorPosition.y, 2.0f);
        EXPECT_EQ(characters->get_Item(0).charWidth, 3.0f);
        ASSERT_EQ(lines->get_Count(), 1);
        EXPECT_EQ(lines->get_Item(0).startCharIndex, 5);
        EXPECT_EQ(lines->get_Item(0).leading, 8.0f);
        // The counts answer 0 until a layout succeeded.
        EXPECT_EQ(TextGeneratorBindings::get_characterCount(Obj(generator)), 0);
        EXPECT_EQ(TextGeneratorBindings::get_lineCount(Obj(generator)), 0);
    }

    TEST_F(TextBindingsTest, ANullListRaisesBeforeTheReceiverIsLookedAt)
    {
        Ref<MorvaEngine::TextGenerator> generator = NewGenerator();
        ScriptingObjectPtr self = Obj(generator);
        // With the generator disposed, a call with a null list has two things wrong at once, and
        // the exception it raises tells which one is checked first.
        TextGeneratorBindings::Dispose_cpp(self);
        Ref<ListOf<MorvaEngine::UIVertex>> list = New<ListOf<MorvaEngine::UIVertex>>();
        using Call = void (*)(ScriptingObjectPtr, ScriptingObjectPtr);
        // The three getters share one signature, so a table of function pointers runs the same two
        // checks on each, and the name tells which one failed.
        const struct
        {
            const char* name;
            Call call;
        } calls[] = {{"vertices", &TextGeneratorBindings::GetVerticesInternal},
                     {"characters", &TextGeneratorBindings::GetCharactersInternal},
                     {"lines", &TextGeneratorBindings::GetLinesInternal}};
        for (const auto& c : calls)
        {
            EXPECT_EQ(RaisedMessage<System::ArgumentException>([&] { c.call(self, nullptr); }), "The results list cannot be null")
                << c.name;
            // With a valid list the same disposed receiver is reached and raises, which shows that
            // the argument error above really hid it.
            EXPECT_EQ(RaisedMessage<System::NullReferenceException>([&] { c.call(self, Obj(list)); }), "GetRef") << c.name;
        }
        EXPECT_EQ(list->get_Count(), 0);
    }

    // [SECTION] Population
    TEST_F(TextBindingsTest, ThePopulateColourIsClampedScaledAndRounded)
    {
        TextRendering::Font* font = DynamicFont();
        if (font == nullptr)
            GTEST_SKIP() << "fonts-dejavu-core is not installed";
        Ref<MorvaEngine::TextGenerator> generator = NewGenerator();
        ScriptingObjectPtr self = Obj(generator);
        ScriptingStringPtr text = ScriptingStringNew("Ab");
        // Each channel covers one case: 1.7 clamps to 1 and gives 255, -0.5 clamps to 0, 0.5 * 255
        // = 127.5 rounds up to 128, and 0.25 * 255 = 63.75 rounds to 64.
        const ColorRGBAf color(1.7f, -0.5f, 0.5f, 0.25f);
        // Starts at a value that neither call returns, so the 0 expected below must have been
        // written.
        uint32_t error = 99;
        const ScriptingBool populated = TextGeneratorBindings::INTERNAL_CALL_Populate_Internal_cpp(
            self, text, GetOrCreateManagedWrapper(font), &color, 0, 1.0f, 1.0f, 0, 1, 0, 10, 40, 1, 1, 0, 0, 200.0f, 50.0f,
            0.5f, 0.5f, 1, 0, &error);
        EXPECT_EQ(populated, 1);
        EXPECT_EQ(error, 0u);
        const TextGeneratorData& data = Data(generator);
        // Two visible letters with four corners each need at least 8 vertices; the check also
        // guards the index that follows.
        ASSERT_GE(data.vertices.size(), 8u);
        EXPECT_EQ(data.vertices[0].color, ColorRGBA32(255, 0, 128, 64));
        EXPECT_EQ(TextGeneratorBindings::get_characterCount(self), 3) << "two characters and the end";
        EXPECT_EQ(TextGeneratorBindings::get_lineCount(self), 1);

        // Without a font: the no-font bit, not populated, the data left as it was.
        const size_t before = data.vertices.size();
        EXPECT_EQ(TextGeneratorBindings::INTERNAL_CALL_Populate_Internal_cpp(self, text, nullptr, &color, 0, 1.0f, 1.0f, 0, 1, 0, 10,
                                                                             40, 1, 1, 0, 0, 200.0f, 50.0f, 0.5f, 0.5f, 1, 0, &error),
                  0);
        EXPECT_EQ(error, 4u);
        EXPECT_EQ(data.vertices.size(), before);
        // The old vertices are still stored, but the count is 0 again: a failed layout withdraws
        // the earlier success without clearing the lists.
        EXPECT_EQ(TextGeneratorBindings::get_characterCount(self), 0);
    }

    TEST_F(TextBindingsTest, TheManagedGeneratorLaysOutThroughTheBinding)
    {
        TextRendering::Font* font = DynamicFont();
        if (font == nullptr)
            GTEST_SKIP() << "fonts-dejavu-core is not installed";
        Ref<MorvaEngine::TextGenerator> generator = NewGenerator();
        MorvaEngine::TextGenerationSettings settings{};
        // The settings hold a managed font, so the native one is passed through its wrapper.
        settings.font = Ref<MorvaEngine::Font>::FromObject(reinterpret_cast<QuoraxObject*>(GetOrCreateManagedWrapper(font)));
        settings.color = MorvaEngine::Color(1.0f, 1.0f, 1.0f, 1.0f);
        settings.lineSpacing = 1.0f;
        settings.scaleFactor = 1.0f;
        settings.richText = true;
        settings.horizontalOverflow = MorvaEngine::HorizontalWrapMode::Wrap;
        settings.verticalOverflow = MorvaEngine::VerticalWrapMode::Overflow;
        settings.generationExtents = MorvaEngine::Vector2(30.0f, 100.0f);
        // Wrapped at 30 units: three lines of two letters each.
        ASSERT_TRUE(generator->Populate(Ref<System::String>(QuoraxStringNew("AB CD EF")), settings));
        EXPECT_EQ(generator->get_lineCount(), 3);
        // Eight characters in the string, the two spaces included, and one more for the end.
        EXPECT_EQ(generator->get_characterCount(), 9);
        const MorvaEngine::Rect extents = generator->get_rectExtents();
        // The width is the one asked for in generationExtents, not the width of the widest line.
        EXPECT_NEAR(extents.m_Width, 30.0f, 1e-3f);
        EXPECT_GT(generator->get_verts()->get_Count(), 0);
    }

    // [SECTION] Fonts
    TEST_F(TextBindingsTest, AFontAnswersItsKindSizeCharactersAndMaterial)
    {
        // Starts as a font with a fixed character table: the convert case is not the dynamic one
        // and no characters were added.
        TextRendering::Font* font = Make<TextRendering::Font>();
        font->m_FontSize = 21;
        ScriptingObjectPtr self = GetOrCreateManagedWrapper(font);
        ASSERT_NE(self, nullptr);
        EXPECT_EQ(FontBindings::get_fontSize(self), 21);
        EXPECT_EQ(FontBindings::get_dynamic(self), 0);
        EXPECT_EQ(FontBindings::HasCharacter(self, u'A'), 0) << "an empty character table";
        EXPECT_EQ(FontBindings::get_material(self), nullptr);

        // Changing the convert case alone makes the font dynamic; its character table is still
        // empty.
        font->GetImpl().m_ConvertCase = TextRendering::FontImpl::kDynamicConvertCase;
        EXPECT_EQ(FontBindings::get_dynamic(self), 1);
        EXPECT_EQ(FontBindings::HasCharacter(self, u' '), 1);
        // A dynamic font accepts this character although the test gave it no face data, so the
        // answer does not depend on a glyph being present. The lower limit lies at the space: 32
        // is accepted and 31 is not.
        EXPECT_EQ(FontBindings::HasCharacter(self, u'\u4E00'), 1);
        EXPECT_EQ(FontBindings::HasCharacter(self, (char16_t)31), 0);

        Material* material = Make<Material>();
        font->m_DefaultMaterial = PPtr<Material>(material);
        // Asking for the wrapper of the same material twice gives the same managed object, so the
        // two can be compared directly.
        EXPECT_EQ(FontBindings::get_material(self), GetOrCreateManagedWrapper(material));
        // A null receiver raises with an empty message, unlike the disposed generator above, whose
        // message is GetRef.
        EXPECT_EQ(RaisedMessage<System::NullReferenceException>([] { FontBindings::get_fontSize(nullptr); }), "");
    }
}

}  // namespace text_bindings_tests
