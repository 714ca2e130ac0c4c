// Text assets, the text-generation settings' equality and the text generator's cache, settings
// check, lazy result lists and measurements over the fake generator.
#include "Managed/Api/Tests/ApiTestSupport.h"

#include <math.h>

#include <functional>
#include <string>

#include "Managed/Api/ApiTexts.h"
#include "Managed/Api/Math/Mathf.h"
#include "Managed/Api/Text/TextAsset.h"
#include "Managed/Api/Text/TextGenerator.h"
#include "Managed/Api/Tests/FakeEngine/FakeForwarders.h"
#include "Managed/Api/Tests/FakeEngine/FakeRendering.h"
#include "Managed/Api/Tests/InternalCallTable.h"
#include "Runtime/Core/Logging/LogAssert.h"

namespace text_generator_tests
{

using namespace api_test;
using namespace MorvaEngine;
using fake_engine::LogSink;
using fake_engine::Recorder;

namespace
{
    // Key under which the recorder files the native generation call. The parameter order is also
    // the order of the values PopulateArgs returns: generator, text, font, four colour channels,
    // size, scale factor, line spacing, style, rich text, best fit, minimum and maximum size,
    // vertical then horizontal overflow, updateBounds, anchor, extents, pivot,
    // generateOutOfBounds, alignByGeometry. The trailing UInt32& does not show up in that text.
    constexpr const char* kPopulate =
        "MorvaEngine.TextGenerator::INTERNAL_CALL_Populate_Internal_cpp(MorvaEngine.TextGenerator,System.String,MorvaEngine.Font,"
        "MorvaEngine.Color&,System.Int32,System.Single,System.Single,MorvaEngine.FontStyle,System.Boolean,System.Boolean,System.Int32,"
        "System.Int32,System.Int32,System.Int32,System.Boolean,MorvaEngine.TextAnchor,System.Single,System.Single,System.Single,"
        "System.Single,System.Boolean,System.Boolean,System.UInt32&)";
    // Counting this call tells a fetch from the engine apart from a list the generator already
    // holds.
    constexpr const char* kGetVertices = "MorvaEngine.TextGenerator::GetVerticesInternal(System.Object)";
    constexpr const char* kDynamic = "MorvaEngine.Font::get_dynamic()";

    // Gives each test a live font named "Felt" that reports itself dynamic, so size, style and
    // best fit pass through unless a test says otherwise.
    class TextGeneratorTest : public ApiTest
    {
    protected:
        void SetUp() override
        {
            ApiTest::SetUp();
            font = Ref<Font>::FromObject(fake_engine::NewEngineObject(ClassOf<Font>(), "Felt"));
            // A test that wants the non-dynamic path sets this result again to false before it
            // populates.
            Recorder().SetResult(kDynamic, true);
        }
        Ref<Font> font;
    };

    // Every field set, none to its zero value.
    TextGenerationSettings Settings(Ref<Font> font)
    {
        TextGenerationSettings s{};
        s.font = font;
        s.color = Color(0.5f, 0.25f, 0.75f, 1.0f);
        s.fontSize = 14;
        s.lineSpacing = 1.5f;
        s.richText = true;
        s.scaleFactor = 2.0f;
        s.fontStyle = FontStyle::Italic;
        s.textAnchor = TextAnchor::MiddleCenter;
        s.alignByGeometry = true;
        s.resizeTextForBestFit = true;
        s.resizeTextMinSize = 10;
        s.resizeTextMaxSize = 40;
        s.updateBounds = true;
        // Truncate and Wrap reach the engine as 0 and the two Overflow values as 1; the
        // preferred-size test tells the layouts apart by these digits.
        s.verticalOverflow = VerticalWrapMode::Truncate;
        s.horizontalOverflow = HorizontalWrapMode::Wrap;
        s.generationExtents = Vector2(200.0f, 50.0f);
        s.pivot = Vector2(0.5f, 0.5f);
        s.generateOutOfBounds = true;
        return s;
    }

    // Arguments of the latest generation as one comma-separated text. With no generation recorded
    // it gives a marker instead of reading an empty optional, so a failed comparison prints
    // something readable.
    std::string PopulateArgs()
    {
        std::optional<fake_engine::RecordedCall> last = Recorder().Last(kPopulate);
        return last ? last->args : "<not called>";
    }

    // Reads a list straight from the generator's field by reflection. The lazy getters are
    // bypassed, so looking at a capacity triggers no fetch; the name passed in must match the
    // field's name exactly.
    template<class T>
    Ref<System::Collections::Generic::List<T>> ListField(Ref<TextGenerator> generator, const char* name)
    {
        return Cast<System::Collections::Generic::List<T>>(GetField(generator, TypeOf<TextGenerator>(), name));
    }
}

TEST_F(TextGeneratorTest, ATextAssetReadsAsItsText)
{
    Ref<TextAsset> asset = Ref<TextAsset>::FromObject(fake_engine::NewEngineObject(ClassOf<TextAsset>(), "rules"));
    Recorder().SetObjectResult("MorvaEngine.TextAsset::get_text()", Str("k=v").GetObject());
    EXPECT_EQ("k=v", Utf8(asset->ToString()));
    // Called through a reference to the base Object, so this passes only if TextAsset overrides
    // the virtual ToString and does not merely hide it.
    EXPECT_EQ("k=v", Utf8(Ref<System::Object>(asset)->ToString())) << "through the virtual";
    Ref<Array<uint8_t>> bytes = Array<uint8_t>::New(3);
    Recorder().SetObjectResult("MorvaEngine.TextAsset::get_bytes()", bytes.GetObject());
    // The very array the engine returned must come back, not a copy with equal contents.
    EXPECT_TRUE(ReferenceEquals(bytes, asset->get_bytes()));
}

TEST_F(TextGeneratorTest, SettingsCompareColoursRelativelyAndEveryFieldTakesPart)
{
    const TextGenerationSettings base = Settings(font);
    EXPECT_TRUE(base.Equals(base));

    struct Channel
    {
        float a, b;
        bool equal;
    };
    // The pair at 0.5 lies about 1.2e-7 apart and counts as equal, while the pair at 0 is only
    // 1e-7 apart and does not. No fixed tolerance gives both answers, so the comparison has to
    // scale with the size of the values.
    for (const Channel& c : { Channel{ 0.5f, 0.5000001f, true }, Channel{ 0.0f, 0.0000001f, false } })
    {
        TextGenerationSettings left = base, right = base;
        left.color.g = c.a;
        right.color.g = c.b;
        EXPECT_EQ(c.equal, left.Equals(right)) << c.a << " against " << c.b;
    }

    // Every float field compares as Mathf.Approximately does, the odd values included.
    const float odd[] = { 0.0f, -0.0f, 1e-45f, 1e-38f, 1.0f, 1.0000001f, 1e30f, 1.00001e30f, INFINITY, -INFINITY, NAN };
    // Eleven values against eleven in four fields make 484 comparisons, with each pair tried in
    // both orders. The expected answer is not written out but asked of Mathf::Approximately, so
    // Equals has to follow it for signed zeros, denormals, infinities and NaN too.
    for (float a : odd)
        for (float b : odd)
            for (int field = 0; field < 4; ++field)
            {
                TextGenerationSettings left = base, right = base;
                // The two arrays must list the same fields in the same order, since one index
                // picks the field on both sides. Everything else stays equal to base, so the
                // answer depends on that one field.
                float* l[] = { &left.color.a, &left.scaleFactor, &left.lineSpacing, &left.pivot.y };
                float* r[] = { &right.color.a, &right.scaleFactor, &right.lineSpacing, &right.pivot.y };
                *l[field] = a;
                *r[field] = b;
                EXPECT_EQ(Mathf::Approximately(a, b), left.Equals(right)) << a << " against " << b << " in field " << field;
            }

    Ref<Font> other = Ref<Font>::FromObject(fake_engine::NewEngineObject(ClassOf<Font>(), "Other"));
    // One entry for each of the 18 fields that Settings fills, and each entry alters its own field
    // only. If an entry touched two fields, a comparison missing from Equals could hide behind the
    // other.
    const std::function<void(TextGenerationSettings&)> changes[] = {
        [](TextGenerationSettings& s) { s.color.a = 0.5f; },
        [](TextGenerationSettings& s) { s.fontSize = 15; },
        [](TextGenerationSettings& s) { s.scaleFactor = 2.5f; },
        [](TextGenerationSettings& s) { s.resizeTextMinSize = 11; },
        [](TextGenerationSettings& s) { s.resizeTextMaxSize = 41; },
        [](TextGenerationSettings& s) { s.lineSpacing = 1.0f; },
        [](TextGenerationSettings& s) { s.fontStyle = FontStyle::Bold; },
        [](TextGenerationSettings& s) { s.richText = false; },
        [](TextGenerationSettings& s) { s.textAnchor = TextAnchor::UpperLeft; },
        [](TextGenerationSettings& s) { s.alignByGeometry = false; },
        [](TextGenerationSettings& s) { s.resizeTextForBestFit = false; },
        [](TextGenerationSettings& s) { s.updateBounds = false; },
        [](TextGenerationSettings& s) { s.generateOutOfBounds = false; },
        [](TextGenerationSettings& s) { s.horizontalOverflow = HorizontalWrapMode::Overflow; },
        [](TextGenerationSettings& s) { s.verticalOverflow = VerticalWrapMode::Overflow; },
        [](TextGenerationSettings& s) { s.generationExtents.y = 60.0f; },
        [](TextGenerationSettings& s) { s.pivot.x = 0.0f; },
        [other](TextGenerationSettings& s) { s.font = other; },
    };
    int index = 0;
    for (const auto& change : changes)
    {
        TextGenerationSettings changed = base;
        change(changed);
        // Checked from both sides, because an Equals that treats its two operands differently
        // could pass in one direction only. The step printed counts from 1, in the order of the
        // table.
        EXPECT_FALSE(base.Equals(changed)) << "step " << index + 1;
        EXPECT_FALSE(changed.Equals(base)) << "step " << index + 1;
        ++index;
    }
    // Guards the length of the table: a field added to the settings needs an entry above and a
    // higher number here.
    EXPECT_EQ(18, index);
}

TEST_F(TextGeneratorTest, ADestroyedFontEqualsNoFont)
{
    // Both values are built while the font is alive. The settings hold a reference to it, so
    // destroying it later changes how the first value compares without the value being touched.
    TextGenerationSettings destroyed = Settings(font), none = Settings(nullptr);
    // Shows that the live font does make a difference, without which the two checks after the
    // destruction would prove nothing.
    EXPECT_FALSE(destroyed.Equals(none));
    Engine().Destroy(font);
    EXPECT_TRUE(destroyed.Equals(none));
    EXPECT_TRUE(none.Equals(destroyed));
}

TEST_F(TextGeneratorTest, TheSameTextAndSettingsGenerateOnceUntilInvalidated)
{
    Ref<TextGenerator> generator = New<TextGenerator>();
    const TextGenerationSettings settings = Settings(font);
    EXPECT_TRUE(generator->Populate(Str("Deal"), settings));
    // The cache compares the characters of the text and not the identity of the string, so the
    // count stays at 1.
    EXPECT_TRUE(generator->Populate(Str("Deal"), settings)) << "an equal text, another string object";
    EXPECT_EQ(1u, Recorder().Count(kPopulate));
    generator->Invalidate();
    EXPECT_TRUE(generator->Populate(Str("Deal"), settings));
    EXPECT_EQ(2u, Recorder().Count(kPopulate));
    // A new text makes generation 3; below, the same text with only pivot.y changed makes
    // generation 4. Either difference alone is enough to miss the cache.
    generator->Populate(Str("Pass"), settings);
    TextGenerationSettings moved = settings;
    moved.pivot.y = 0.0f;
    generator->Populate(Str("Pass"), moved);
    EXPECT_EQ(4u, Recorder().Count(kPopulate));

    // A cached failure is answered again without a generation.
    fake_engine::TextGeneration().errorFlags = 1;
    // Without this the earlier success for "Pass" with the same settings would be answered from
    // the cache and the new error flag would not be seen. The first call below is then generation
    // 5 and the second repeats its stored failure.
    generator->Invalidate();
    EXPECT_FALSE(generator->Populate(Str("Pass"), moved));
    EXPECT_FALSE(generator->Populate(Str("Pass"), moved));
    EXPECT_EQ(5u, Recorder().Count(kPopulate));
}

TEST_F(TextGeneratorTest, WithoutAFontThereIsNoGeneration)
{
    Ref<TextGenerator> generator = New<TextGenerator>();
    // The first pass has a null font, the second a reference whose engine object is destroyed
    // after the settings were built. The order matters, as the fixture's font is used up by the
    // second pass.
    for (bool destroyed : { false, true })
    {
        TextGenerationSettings settings = Settings(destroyed ? font : nullptr);
        if (destroyed)
            Engine().Destroy(font);
        // A destroyed font compares equal to none, so the second pass would otherwise match the
        // settings cached by the first and could be answered without its own font check.
        generator->Invalidate();
        EXPECT_EQ(TextGenerationError::NoFont, generator->PopulateWithError(Str("Deal"), settings));
        EXPECT_FALSE(generator->Populate(Str("Deal"), settings));
        LogSink sink;
        // The call fails but logs nothing; only the size and style errors of a generation turn
        // into log entries.
        EXPECT_FALSE(generator->PopulateWithErrors(Str("Deal"), settings, nullptr));
        EXPECT_TRUE(sink.entries.empty()) << "no font is no error of the font";
    }
    EXPECT_EQ(0u, Recorder().Count(kPopulate));
    // The missing font has to be noticed before the generator asks whether it is dynamic.
    EXPECT_EQ(0u, Recorder().Count(kDynamic)) << "no font to ask";
}

TEST_F(TextGeneratorTest, AFontThatIsNotDynamicLosesItsOverridesWithAWarningEach)
{
    // Replaces the fixture's answer of true for this test.
    Recorder().SetResult(kDynamic, false);
    Ref<TextGenerator> generator = New<TextGenerator>();
    TextGenerationSettings settings = Settings(font);
    settings.fontSize = 12;
    settings.fontStyle = FontStyle::Bold;
    // Turned off so that size and style are the only overrides to object to in the first half.
    settings.resizeTextForBestFit = false;
    fake_engine::TextGeneration().errorFlags = 2;  // what the engine reports comes back unchanged
    {
        LogSink sink;
        EXPECT_EQ(TextGenerationError::CustomStyleOnNonDynamicFont, generator->PopulateWithError(Str("Deal"), settings));
        // Size and style are both overridden, yet they share a single warning.
        ASSERT_EQ(1u, sink.entries.size());
        EXPECT_EQ(Utf8(System::String::Format(ApiTexts::FontSizeStyleNotDynamic(), Str("Felt"))), sink.entries[0].message);
        EXPECT_EQ(kLogModeScriptingWarning, sink.entries[0].mode);
        EXPECT_EQ(Engine().NativeOf(font)->instanceID, sink.entries[0].instanceID) << "the font is the context";
    }
    // Size and style go as 0; the rest as given.
    EXPECT_EQ("<TextGenerator>, \"Deal\", <Font>, 0.5, 0.25, 0.75, 1, 0, 2, 1.5, 0, true, false, 10, 40, 0, 0, true, 4, 200, 50, 0.5, 0.5, "
              "true, true",
              PopulateArgs());

    // Size 0 and the normal style are no overrides, which leaves best fit as the only thing to
    // warn about. The changed settings also keep the cache from answering the second call.
    settings.fontSize = 0;
    settings.fontStyle = FontStyle::Normal;
    settings.resizeTextForBestFit = true;
    LogSink sink;
    generator->PopulateWithError(Str("Deal"), settings);
    ASSERT_EQ(1u, sink.entries.size()) << "only the best-fit warning";
    EXPECT_EQ(Utf8(System::String::Format(ApiTexts::FontBestFitNotDynamic(), Str("Felt"))), sink.entries[0].message);
    // Best fit was requested as true, and the second boolean after the style shows it going out as
    // false.
    EXPECT_NE(std::string::npos, PopulateArgs().find("<Font>, 0.5, 0.25, 0.75, 1, 0, 2, 1.5, 0, true, false,")) << "best fit off";
}

TEST_F(TextGeneratorTest, ResultListsFillOncePerGeneration)
{
    Ref<TextGenerator> generator = New<TextGenerator>();
    fake_engine::TextGeneration().vertexCount = 8;
    fake_engine::TextGeneration().characterCount = 2;
    fake_engine::TextGeneration().lineCount = 1;
    generator->Populate(Str("Ab"), Settings(font));
    EXPECT_EQ(8, generator->get_verts()->get_Count());
    // Together with the line above this makes three reads of the vertices, all served by one list
    // object and one fetch.
    EXPECT_TRUE(ReferenceEquals(generator->get_verts(), generator->get_verts()));
    EXPECT_EQ(1u, Recorder().Count(kGetVertices));
    EXPECT_EQ(2, generator->get_characters()->get_Count());
    EXPECT_EQ(1, generator->get_lines()->get_Count());
    generator->get_characters();
    generator->get_lines();
    EXPECT_EQ(1u, Recorder().Count("MorvaEngine.TextGenerator::GetCharactersInternal(System.Object)"));
    EXPECT_EQ(1u, Recorder().Count("MorvaEngine.TextGenerator::GetLinesInternal(System.Object)"));

    // Equal text and settings start no new generation, so the vertices are not fetched again and
    // the count stays at 1.
    generator->Populate(Str("Ab"), Settings(font));  // a cache hit keeps the lists
    generator->get_verts();
    EXPECT_EQ(1u, Recorder().Count(kGetVertices));
    // The new count only becomes visible through a real generation, hence the different text in
    // the next call. The list then holds 4 vertices instead of 8, and the fetch count goes to 2.
    fake_engine::TextGeneration().vertexCount = 4;
    generator->Populate(Str("A"), Settings(font));
    EXPECT_EQ(4, generator->get_verts()->get_Count());
    EXPECT_EQ(2u, Recorder().Count(kGetVertices));

    // A caller's own list is filled every time.
    Ref<System::Collections::Generic::List<UIVertex>> own = New<System::Collections::Generic::List<UIVertex>>();
    generator->GetVertices(own);
    generator->GetVertices(own);
    // After two fills the list holds 4 vertices and not 8, so a fill replaces the contents. Both
    // fills went to the engine, which takes the count from 2 to 4.
    EXPECT_EQ(4, own->get_Count());
    EXPECT_EQ(4u, Recorder().Count(kGetVertices));
}

TEST_F(TextGeneratorTest, PreferredSizesLayOutWithoutLimitsAndReadTheExtents)
{
    Ref<TextGenerator> generator = New<TextGenerator>();
    fake_engine::TextGeneration().extentsWidth = 120.0f;
    fake_engine::TextGeneration().extentsHeight = 36.0f;
    TextGenerationSettings settings = Settings(font);
    // Switched off here to show that the measurement turns it on by itself: the recorded call has
    // true in that place.
    settings.updateBounds = false;
    EXPECT_EQ(120.0f, generator->GetPreferredWidth(Str("Deal"), settings));
    // ..., vertical overflow, horizontal overflow, updateBounds, anchor, ...
    EXPECT_NE(std::string::npos, PopulateArgs().find(", 10, 40, 1, 1, true, 4, ")) << PopulateArgs();
    // Only the vertical limit is lifted for the height, since the number of lines depends on
    // wrapping at the given width. The recorded overflow pair is therefore 1, 0 where the width
    // had 1, 1.
    EXPECT_EQ(36.0f, generator->GetPreferredHeight(Str("Deal"), settings));
    EXPECT_NE(std::string::npos, PopulateArgs().find(", 10, 40, 1, 0, true, 4, ")) << PopulateArgs();
    // The two measurements differ in horizontal overflow, so the second cannot reuse the cached
    // layout of the first.
    EXPECT_EQ(2u, Recorder().Count(kPopulate));
}

TEST_F(TextGeneratorTest, CountsAndCapacities)
{
    Ref<TextGenerator> generator = New<TextGenerator>();
    // Capacities are one character more than asked for, with four vertices per character: 3 gives
    // 4 and 16 below. The default sizes of 51 and 204 fit the same rule with 50 characters.
    EXPECT_EQ(204, (ListField<UIVertex>(generator, "m_Verts")->get_Capacity()));
    EXPECT_EQ(51, (ListField<UICharInfo>(generator, "m_Characters")->get_Capacity()));
    EXPECT_EQ(20, (ListField<UILineInfo>(generator, "m_Lines")->get_Capacity()));
    Ref<TextGenerator> small = New<TextGenerator>(3);
    EXPECT_EQ(16, (ListField<UIVertex>(small, "m_Verts")->get_Capacity()));
    EXPECT_EQ(4, (ListField<UICharInfo>(small, "m_Characters")->get_Capacity()));
    EXPECT_EQ(2u, Recorder().Count("MorvaEngine.TextGenerator::Init()")) << "one native generator each";

    // The visible count is the engine's count less one, with no clamp at zero: 0 gives -1 here,
    // and 5 gives 4 below.
    EXPECT_EQ(-1, generator->get_characterCountVisible()) << "nothing generated: the engine answers 0";
    fake_engine::TextGeneration().characterCount = 5;
    generator->Populate(Str("Deals"), Settings(font));
    EXPECT_EQ(4, generator->get_characterCountVisible());
}

TEST_F(TextGeneratorTest, ErrorsOfAGenerationAreLoggedWithTheCallersContext)
{
    Ref<TextGenerator> generator = New<TextGenerator>();
    Ref<GameObject> label = Engine().CreateGameObject("Label");
    // Bits 1 and 2 together, so one generation reports both a size and a style error. Each gets
    // its own entry, size first.
    fake_engine::TextGeneration().errorFlags = 3;
    LogSink sink;
    EXPECT_FALSE(generator->PopulateWithErrors(Str("Deal"), Settings(font), label));
    ASSERT_EQ(2u, sink.entries.size());
    // These messages carry the font's ToString text, whereas the warnings for a font that is not
    // dynamic carry its bare name.
    const std::string fontText = Utf8(font->ToString());
    EXPECT_EQ(Utf8(System::String::Format(ApiTexts::FontSizeNotSupported(), Str(fontText.c_str()))), sink.entries[0].message);
    EXPECT_EQ(Utf8(System::String::Format(ApiTexts::FontStyleNotSupported(), Str(fontText.c_str()))), sink.entries[1].message);
    for (const LogSink::Entry& e : sink.entries)
    {
        // The context is the object the caller passed in, not the font.
        EXPECT_EQ(Engine().NativeOf(label)->instanceID, e.instanceID);
        EXPECT_EQ(kLogModeScriptingError, e.mode);
    }
    fake_engine::TextGeneration().errorFlags = 0;
    // Text and settings are unchanged, so without this the stored failure would be answered again.
    generator->Invalidate();
    EXPECT_TRUE(generator->PopulateWithErrors(Str("Deal"), Settings(font), label));
    // The sink has been listening since the first call, so an unchanged 2 means the successful
    // generation logged nothing.
    EXPECT_EQ(2u, sink.entries.size());
}

TEST_F(TextGeneratorTest, TheCollectorScansSettingsAndGeneratorsAndFinalisersFreeTheNativeGenerator)
{
    // Both types hold references, the settings to a font. Were the flag set, the collector would
    // not look inside them and could free an object still in use.
    EXPECT_EQ(0u, ClassOf<TextGenerationSettings>()->flags & kQuoraxClassPointerFree);
    EXPECT_EQ(0u, ClassOf<TextGenerator>()->flags & kQuoraxClassPointerFree);
    EXPECT_EQ(16 + 0, QuoraxFieldGetOffset(FieldOf(TypeOf<TextGenerationSettings>(), "font")->Field())) << "the font first";

    Ref<TextGenerator> generator = New<TextGenerator>();
    generator->Dispose();
    EXPECT_EQ(1u, Recorder().Count("MorvaEngine.TextGenerator::Dispose_cpp()"));
    EXPECT_EQ("", RaisedMessage<System::NullReferenceException>([&] { generator->get_characterCount(); })) << "the native generator is gone";

    // The checks above need no collection and have already run; the skip drops only the finaliser
    // part.
    if (!Collects())
        GTEST_SKIP() << "nothing is finalised without collections";
    constexpr int kMany = 200;
    // Taken after the explicit Dispose above, so only disposals from here on count towards the
    // difference.
    const int32_t disposed = fake_engine::DisposedGenerators();
    // The generators are created inside a callback and dropped at once, so no variable of this
    // test keeps one reachable during the collection.
    RunAttached([] {
        for (int i = 0; i < kMany; ++i)
            New<TextGenerator>(1);
    });
    CollectAll();
    // Half of the 200 is enough, which leaves room for generators that are still held or not yet
    // finalised when the count is read.
    EXPECT_GE(fake_engine::DisposedGenerators() - disposed, kMany / 2);
}

// [SECTION] The internal-call table's rows
namespace
{
    // The table's rows are plain lambdas that cannot reach the fixture, so this repeats its setup
    // of a live, dynamic font.
    Ref<Font> LiveFont()
    {
        Ref<Font> f = Ref<Font>::FromObject(fake_engine::NewEngineObject(ClassOf<Font>(), "Row"));
        Recorder().SetResult(kDynamic, true);
        return f;
    }
    // Makes a generator and then clears the recorder, so that a row's record starts with the
    // method under test and not with the constructor's Init. In the Populate row C++17 evaluates
    // this before the arguments, so the clearing comes ahead of the result LiveFont sets.
    Ref<TextGenerator> Generator()
    {
        Ref<TextGenerator> g = New<TextGenerator>();
        Recorder().Reset();
        return g;
    }

    // Each row pairs a managed method's signature with a lambda that calls it on a fresh object.
    // Return values are dropped, as the rows only serve to make the call. The constructor rows use
    // New directly, because Generator would wipe the calls they make.
    const InternalCallRow kTextRows[] = {
        { "MorvaEngine.TextAsset.get_text()", [] { Ref<TextAsset>::FromObject(fake_engine::NewEngineObject(ClassOf<TextAsset>(), "t"))->get_text(); } },
        { "MorvaEngine.TextAsset.get_bytes()", [] { Ref<TextAsset>::FromObject(fake_engine::NewEngineObject(ClassOf<TextAsset>(), "t"))->get_bytes(); } },
        { "MorvaEngine.TextAsset.ToString()", [] { Ref<TextAsset>::FromObject(fake_engine::NewEngineObject(ClassOf<TextAsset>(), "t"))->ToString(); } },
        { "MorvaEngine.TextGenerator..ctor()", [] { New<TextGenerator>(); } },
        { "MorvaEngine.TextGenerator..ctor(Int32)", [] { New<TextGenerator>(4); } },
        { "MorvaEngine.TextGenerator.Dispose()", [] { Generator()->Dispose(); } },
        { "MorvaEngine.TextGenerator.Populate(String,TextGenerationSettings)", [] { Generator()->Populate(Str("a"), Settings(LiveFont())); } },
        { "MorvaEngine.TextGenerator.get_rectExtents()", [] { Generator()->get_rectExtents(); } },
        { "MorvaEngine.TextGenerator.get_characterCount()", [] { Generator()->get_characterCount(); } },
        { "MorvaEngine.TextGenerator.get_characterCountVisible()", [] { Generator()->get_characterCountVisible(); } },
        { "MorvaEngine.TextGenerator.get_lineCount()", [] { Generator()->get_lineCount(); } },
        { "MorvaEngine.TextGenerator.get_verts()", [] { Generator()->get_verts(); } },
        { "MorvaEngine.TextGenerator.get_characters()", [] { Generator()->get_characters(); } },
        { "MorvaEngine.TextGenerator.get_lines()", [] { Generator()->get_lines(); } },
        { "MorvaEngine.TextGenerator.GetVertices(List<UIVertex>)",
          [] { Generator()->GetVertices(New<System::Collections::Generic::List<UIVertex>>()); } },
        { "MorvaEngine.TextGenerator.GetCharacters(List<UICharInfo>)",
          [] { Generator()->GetCharacters(New<System::Collections::Generic::List<UICharInfo>>()); } },
        { "MorvaEngine.TextGenerator.GetLines(List<UILineInfo>)",
          [] { Generator()->GetLines(New<System::Collections::Generic::List<UILineInfo>>()); } },
        { "MorvaEngine.TextMesh.set_text(String)",
          [] { Ref<TextMesh>::FromObject(fake_engine::NewEngineObject(ClassOf<TextMesh>(), "m"))->set_text(Str("7")); } },
    };
    // Constructed during static initialisation. The rows come earlier in the same file and are
    // therefore initialised before this object receives them.
    InternalCallBlock s_TextBlock(kTextRows);
}

}  // namespace text_generator_tests
