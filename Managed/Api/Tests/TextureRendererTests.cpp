// Textures and their default arguments, render textures' construction order, renderers,
// rigid bodies, terrain limits, bones, sprites and the microphone over the recording fakes.
#include "Managed/Api/Tests/ApiTestSupport.h"

#include <string>
#include <vector>

#include "Managed/Api/ApiTexts.h"
#include "Managed/Api/Audio/Microphone.h"
#include "Managed/Api/Physics/Physics.h"
#include "Managed/Api/Rendering/Material.h"
#include "Managed/Api/Rendering/Mesh.h"
#include "Managed/Api/Rendering/RenderTexture.h"
#include "Managed/Api/Rendering/Renderer.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/Api/Terrain/Terrain.h"
#include "Managed/Api/Tests/FakeEngine/FakeAudio.h"
#include "Managed/Api/Tests/FakeEngine/FakeForwarders.h"
#include "Managed/Api/Tests/FakeEngine/FakeRendering.h"
#include "Managed/Api/Tests/FakeEngine/SettingsFakes.h"
#include "Managed/Api/Tests/InternalCallTable.h"

namespace texture_renderer_tests
{

using namespace api_test;
using namespace MorvaEngine;
using fake_engine::Recorder;

namespace
{
    // LastArgs looks a call up by this exact text, parameter list included. Both shorter SetPixels
    // forms are expected to end in this six-parameter call, so if a type in the list is changed
    // the lookup yields "<not called>" at run time, not a compile error.
    constexpr const char* kSetPixels =
        "MorvaEngine.Texture2D::SetPixels(System.Int32,System.Int32,System.Int32,System.Int32,MorvaEngine.Color[],System.Int32)";

    // Fixture that puts the settings fakes on top of what ApiTest prepares. SetUp and TearDown
    // mirror each other: the base is set up first and torn down last, so the settings fakes live
    // entirely inside the base's lifetime.
    class TextureRendererTest : public ApiTest
    {
    protected:
        void SetUp() override
        {
            // The base goes first, so that the settings fakes are installed into an environment
            // that is already set up.
            ApiTest::SetUp();
            fake_engine::SettingsFakes::Get().Install();
        }
        void TearDown() override
        {
            // Undone before the base's TearDown, in the reverse order of SetUp.
            fake_engine::SettingsFakes::Get().Reset();
            ApiTest::TearDown();
        }
    };

    // Arguments of the latest call recorded under exactly this name; earlier calls of the same
    // name are not seen. When there is none, the marker text makes the comparison fail with a
    // readable message instead of reading an empty optional.
    std::string LastArgs(const char* call)
    {
        std::optional<fake_engine::RecordedCall> last = Recorder().Last(call);
        return last ? last->args : "<not called>";
    }

    // The calls reached so far, "name(args)" without the parameter list of the name.
    std::vector<std::string> Reached()
    {
        std::vector<std::string> calls;
        // Cutting at the first '(' makes overloads of one name look alike, so this form suits
        // checks of order rather than of signatures. A name without a parenthesis is kept whole,
        // since find then gives npos. The space is added even when there are no arguments, so such
        // an entry ends in a blank.
        for (const fake_engine::RecordedCall& call : Recorder().All())
            calls.push_back(call.name.substr(0, call.name.find('(')) + " " + call.args);
        return calls;
    }

    // Builds a fake engine object of T's own class and wraps it in a typed reference. The class
    // matters to the expectations: the object shows up in recorded arguments as its type in angle
    // brackets, such as "<Rigidbody>".
    template<class T>
    Ref<T> Make(const char* name = "")
    {
        return Ref<T>::FromObject(fake_engine::NewEngineObject(ClassOf<T>(), name));
    }

    // A texture whose size is held by the fake object itself, so get_width and get_height answer
    // with these numbers without a prepared result in the recorder.
    Ref<Texture2D> Picture(int32_t width, int32_t height)
    {
        return Ref<Texture2D>::FromObject(fake_engine::NewTexture(ClassOf<Texture2D>(), "picture", width, height));
    }
}

// Checks how the short SetPixels forms work out the block they write: each side is the texture's
// side shifted right by the level, but at least 1, and the block starts at 0, 0.
TEST_F(TextureRendererTest, SetPixelsOfALevelWritesTheLevelsSizeWithTheShiftCountTakenModulo32)
{
    // The sides differ so that width and height can be told apart and reach the lower limit at
    // different levels: at level 3 the width 4 gives 0 and is raised to 1, while the height 16
    // gives 2.
    Ref<Texture2D> picture = Picture(4, 16);
    // Two colours match the 1 by 2 block of the first case. In the other cases the length does not
    // fit the block, which does not matter here because the recorded text shows just "<Color[]>".
    Ref<Array<Color>> colors = Array<Color>::New(2);
    struct Case
    {
        int32_t level;  // -1: the one-argument form
        const char* args;
    };
    // For level 33 the count is 33 modulo 32, which is 1, so 4 by 16 becomes 2 by 8. C++ leaves a
    // shift of a 32-bit value by 32 or more undefined, so the count has to be reduced before
    // shifting. At level 5 both sides shift to 0 and both are raised to 1. The one-argument form
    // writes the full 4 by 16 at level 0.
    const Case cases[] = {
        { 3, "<Texture2D>, 0, 0, 1, 2, <Color[]>, 3" },    // 4 >> 3 is 0, raised to 1
        { 33, "<Texture2D>, 0, 0, 2, 8, <Color[]>, 33" },  // level 1's size, the level passed as given
        { -1, "<Texture2D>, 0, 0, 4, 16, <Color[]>, 0" },
        { 5, "<Texture2D>, 0, 0, 1, 1, <Color[]>, 5" },
    };
    for (const Case& c : cases)
    {
        // A negative level merely selects the overload here; it is not handed to SetPixels.
        if (c.level < 0)
            picture->SetPixels(colors);
        else
            picture->SetPixels(colors, c.level);
        // The recorder is not cleared between cases. As every expected text is different, a case
        // whose call did not arrive would be compared with the previous case's arguments and fail.
        EXPECT_EQ(c.args, LastArgs(kSetPixels)) << c.level;
    }
}

// Both size setters on a plain texture must raise System::Exception with the shared read-only
// text, and must do so before anything reaches the engine.
TEST_F(TextureRendererTest, TheSizeOfATextureCannotBeSet)
{
    Ref<Texture2D> picture = Picture(4, 16);
    for (bool width : { true, false })
    {
        // Drops whatever was recorded so far, so that the emptiness check below speaks about this
        // one setter call alone.
        Recorder().Reset();
        // RaisedMessage runs the lambda and gives back the text of the exception it raised. Both
        // sides are compared as UTF-8, and the expected side is taken from ApiTexts, so rewording
        // the message there does not break the test.
        EXPECT_EQ(Utf8(ApiTexts::TextureSizeReadOnly()), RaisedMessage<System::Exception>([&] {
                      if (width)
                          picture->set_width(8);
                      else
                          picture->set_height(8);
                  }));
        EXPECT_TRUE(Recorder().All().empty()) << "the engine is not asked";
    }
    // Read after both failed attempts: the size is still the one Picture was given.
    EXPECT_EQ(4, picture->get_width());
    EXPECT_EQ(16, picture->get_height());
}

// Calls the short form of each member and compares the full argument list that arrives at the
// engine. A change to a default value therefore shows up here even when the caller's code still
// compiles.
TEST_F(TextureRendererTest, TextureMembersSupplyTheirDefaultArguments)
{
    const char* const kCreate = "MorvaEngine.Texture2D::Internal_Create(MorvaEngine.Texture2D,System.Int32,System.Int32,"
                                "MorvaEngine.TextureFormat,System.Boolean,System.Boolean,System.IntPtr)";
    // The two-argument constructor fills in format 4, true, false and a zero pointer after the
    // size.
    Ref<Texture2D> made = New<Texture2D>(32, 64);
    EXPECT_EQ("<Texture2D>, 32, 64, 4, true, false, 0", LastArgs(kCreate));
    // The fake has kept the size from the creation call, so the getters return it with no result
    // set beforehand.
    EXPECT_EQ(32, made->get_width());
    EXPECT_EQ(64, made->get_height());
    // The cast gives the format a bare number that can be found again in the text. With four
    // arguments the caller's false replaces the default true, and just the last Boolean and the
    // pointer are filled in.
    New<Texture2D>(8, 8, (TextureFormat)3, false);
    EXPECT_EQ("<Texture2D>, 8, 8, 3, false, false, 0", LastArgs(kCreate));
    // All five arguments are given, with the last Boolean set to true, the opposite of its
    // default, so that a constructor ignoring it would be noticed.
    New<Texture2D>(8, 8, (TextureFormat)5, true, true);
    EXPECT_EQ("<Texture2D>, 8, 8, 5, true, true, 0", LastArgs(kCreate));

    Ref<Array<uint8_t>> data = Array<uint8_t>::New(3);
    // The answer has to be prepared before the call. True is used so that the result of LoadImage
    // can be seen to come from the engine.
    Recorder().SetResult("MorvaEngine.Texture2D::LoadImage(System.Byte[],System.Boolean)", true);
    EXPECT_TRUE(made->LoadImage(data));
    EXPECT_EQ("<Texture2D>, <Byte[]>, false", LastArgs("MorvaEngine.Texture2D::LoadImage(System.Byte[],System.Boolean)"));
    // Apply without arguments stands for Apply(true, false).
    made->Apply();
    EXPECT_EQ("<Texture2D>, true, false", LastArgs("MorvaEngine.Texture2D::Apply(System.Boolean,System.Boolean)"));
    Ref<Array<Rect>> rects = Array<Rect>::New(1);
    // The prepared object is the very array that PackTextures must hand back; ReferenceEquals
    // below would fail on a copy with equal contents.
    Recorder().SetObjectResult("MorvaEngine.Texture2D::PackTextures(MorvaEngine.Texture2D[],System.Int32,System.Int32,System.Boolean)",
                               rects.GetObject());
    EXPECT_TRUE(ReferenceEquals(rects, made->PackTextures(Array<Ref<Texture2D>>::New(2), 2)));
    // The caller gave the array and 2; the 2048 and the false are the defaults of the two-argument
    // form.
    EXPECT_EQ("<Texture2D>, <Texture2D[]>, 2, 2048, false",
              LastArgs("MorvaEngine.Texture2D::PackTextures(MorvaEngine.Texture2D[],System.Int32,System.Int32,System.Boolean)"));
    // The rectangle is passed by reference and recorded as its four numbers, so the text reads 1,
    // 2, 3, 4 for the rectangle, then the caller's 5 and 6, then the default true.
    made->ReadPixels(Rect(1.0f, 2.0f, 3.0f, 4.0f), 5, 6);
    EXPECT_EQ("<Texture2D>, 1, 2, 3, 4, 5, 6, true",
              LastArgs("MorvaEngine.Texture2D::INTERNAL_CALL_ReadPixels(MorvaEngine.Texture2D,MorvaEngine.Rect&,System.Int32,System.Int32,"
                       "System.Boolean)"));

    // This call returns its value through a reference parameter. The prepared result is what the
    // fake writes there, and the getter must return that local value to the caller.
    Recorder().SetResult("MorvaEngine.Texture::INTERNAL_get_texelSize(MorvaEngine.Vector2&)", Vector2(0.25f, 0.5f));
    EXPECT_TRUE(made->get_texelSize().Equals(Vector2(0.25f, 0.5f)));
    // The same path as for the texel size, but with ordinary arguments in front of the reference
    // parameter. The result is prepared and not computed from 0.1 and 0.9.
    Recorder().SetResult("MorvaEngine.Texture2D::INTERNAL_CALL_GetPixelBilinear(MorvaEngine.Texture2D,System.Single,System.Single,"
                         "MorvaEngine.Color&)",
                         Color(0.5f, 0.25f, 1.0f, 1.0f));
    EXPECT_TRUE(made->GetPixelBilinear(0.1f, 0.9f).Equals(Color(0.5f, 0.25f, 1.0f, 1.0f)));
}

// The constructor's calls are compared as one whole list, so a missing, additional or moved call
// fails the test, not just a wrong argument.
TEST_F(TextureRendererTest, ARenderTextureIsSetUpInOrderBeforeFirstUse)
{
    for (int32_t colorSpace : { 0, 1 })
    {
        // Clears the previous turn's calls, including those of its size getters, so that the list
        // below starts with this turn's constructor.
        Recorder().Reset();
        // Must be set before the constructor runs, because the constructor asks for the colour
        // space and derives its last call from the answer.
        Recorder().SetResult("MorvaEngine.QualitySettings::get_activeColorSpace()", colorSpace);
        Ref<RenderTexture> shot = New<RenderTexture>(320, 200, 24);
        // Depth and format follow the size, and the colour space is asked for just before it is
        // used: 1 gives true in the last entry and 0 gives false. The entry for the colour space
        // ends in a blank because that call has no arguments.
        const std::vector<std::string> expected = {
            "MorvaEngine.RenderTexture::Internal_CreateRenderTexture <RenderTexture>",
            "MorvaEngine.RenderTexture::Internal_SetWidth <RenderTexture>, 320",
            "MorvaEngine.RenderTexture::Internal_SetHeight <RenderTexture>, 200",
            "MorvaEngine.RenderTexture::set_depth <RenderTexture>, 24",
            "MorvaEngine.RenderTexture::set_format <RenderTexture>, 7",
            "MorvaEngine.QualitySettings::get_activeColorSpace ",
            std::string("MorvaEngine.RenderTexture::Internal_SetSRGBReadWrite <RenderTexture>, ") + (colorSpace == 1 ? "true" : "false"),
        };
        // Compared before the size getters run, so that the list holds the constructor's calls and
        // nothing later.
        EXPECT_EQ(expected, Reached());
        // These numbers come back from what the width and height calls stored. The second check
        // goes through a reference to the base type, so it shows that the getter is dispatched by
        // the object's real type.
        EXPECT_EQ(320, shot->get_width());
        EXPECT_EQ(200, Ref<Texture>(shot)->get_height()) << "the texture's getter is the render texture's";
    }
}

// The eight limits are fetched by TerrainData's static constructor and then served from memory.
// The test checks the values, the order of the fetches, and that later reads ask nothing more.
TEST_F(TextureRendererTest, TerrainLimitsAreReadOnceInTheTablesOrder)
{
    // The first access makes sure that the static constructor has run, if an earlier test has not
    // caused it already. Elements of a braced list are evaluated from left to right.
    const int32_t values[] = {
        TerrainData::MaximumResolution(),        TerrainData::MinimumDetailResolutionPerPatch(), TerrainData::MaximumDetailResolutionPerPatch(),
        TerrainData::MaximumDetailPatchCount(),  TerrainData::MinimumAlphamapResolution(),       TerrainData::MaximumAlphamapResolution(),
        TerrainData::MinimumBaseMapResolution(), TerrainData::MaximumBaseMapResolution(),
    };
    // The fake's answers, in the order of the reads above. Minimum and maximum differ within each
    // pair, so swapping the two members of a pair would be noticed.
    const std::vector<int32_t> expectedValues = { 34816, 8, 1000, 10000, 16, 2048, 16, 2048 };
    EXPECT_EQ(expectedValues, std::vector<int32_t>(std::begin(values), std::end(values)));
    const std::vector<std::string> order = {
        "MorvaEngine.TerrainData::Internal_GetMaximumResolution()",
        "MorvaEngine.TerrainData::Internal_GetMinimumDetailResolutionPerPatch()",
        "MorvaEngine.TerrainData::Internal_GetMaximumDetailResolutionPerPatch()",
        "MorvaEngine.TerrainData::Internal_GetMaximumDetailPatchCount()",
        "MorvaEngine.TerrainData::Internal_GetMinimumAlphamapResolution()",
        "MorvaEngine.TerrainData::Internal_GetMaximumAlphamapResolution()",
        "MorvaEngine.TerrainData::Internal_GetMinimumBaseMapResolution()",
        "MorvaEngine.TerrainData::Internal_GetMaximumBaseMapResolution()",
    };
    // The table test calls the wrappers directly; the static constructor's calls come first.
    std::vector<std::string> calls = fake_engine::TerrainLimitCalls();
    // An ASSERT and not an EXPECT, because the next check forms an iterator order.size() entries
    // into the list and would run past the end of a shorter one.
    ASSERT_GE(calls.size(), order.size());
    // Just the first eight entries are compared; direct calls of the wrappers may have added more
    // behind them, depending on which tests ran before.
    EXPECT_EQ(order, std::vector<std::string>(calls.begin(), calls.begin() + (ptrdiff_t)order.size()));
    // The count is remembered and compared with the count after two more reads, since the absolute
    // number depends on the tests that ran earlier.
    const size_t before = calls.size();
    TerrainData::MaximumResolution();
    TerrainData::MaximumBaseMapResolution();
    EXPECT_EQ(before, fake_engine::TerrainLimitCalls().size()) << "read once";
}

TEST_F(TextureRendererTest, BonesIgnoreTransformModifiedAndRigidBodiesGetCopies)
{
    // The bone starts with all its fields zero, so reading 0 after storing 5 means that the setter
    // dropped the value.
    SkeletonBone bone{};
    bone.set_transformModified(5);
    EXPECT_EQ(0, bone.get_transformModified());

    Ref<Rigidbody> body = Make<Rigidbody>();
    // The arguments are kept in named variables, not temporaries, so that they can be inspected
    // once the calls are over.
    Vector3 force(1.0f, 2.0f, 3.0f);
    // The one-argument form adds force mode 0, which is the last number in the recorded text.
    body->AddForce(force);
    EXPECT_EQ("<Rigidbody>, 1, 2, 3, 0",
              LastArgs("MorvaEngine.Rigidbody::INTERNAL_CALL_AddForce(MorvaEngine.Rigidbody,MorvaEngine.Vector3&,MorvaEngine.ForceMode)"));
    Vector3 position(4.0f, 5.0f, 6.0f);
    body->MovePosition(position);
    EXPECT_EQ("<Rigidbody>, 4, 5, 6", LastArgs("MorvaEngine.Rigidbody::INTERNAL_CALL_MovePosition(MorvaEngine.Rigidbody,MorvaEngine.Vector3&)"));
    Quaternion rotation(0.0f, 0.0f, 0.0f, 1.0f);
    body->MoveRotation(rotation);
    EXPECT_EQ("<Rigidbody>, 0, 0, 0, 1",
              LastArgs("MorvaEngine.Rigidbody::INTERNAL_CALL_MoveRotation(MorvaEngine.Rigidbody,MorvaEngine.Quaternion&)"));
    // The fake writes over what it received: the caller's values stay.
    EXPECT_TRUE(force.Equals(Vector3(1.0f, 2.0f, 3.0f)) && position.Equals(Vector3(4.0f, 5.0f, 6.0f)));
    // If the wrapper had passed the caller's own quaternion by reference, the fake's overwriting
    // would be visible here.
    EXPECT_EQ(1.0f, rotation.w);
}

TEST_F(TextureRendererTest, SpritesAreCreatedWithTheDefaultsAndReturnValuesFilledByReference)
{
    Ref<Texture2D> picture = Picture(64, 32);
    // The sprite that the fake is to answer with is made in advance; Create has to return this
    // same object.
    Ref<Sprite> made = Make<Sprite>("avatar");
    const char* const kCreate = "MorvaEngine.Sprite::INTERNAL_CALL_Create(MorvaEngine.Texture2D,MorvaEngine.Rect&,MorvaEngine.Vector2&,"
                                "System.Single,System.UInt32,MorvaEngine.SpriteMeshType,MorvaEngine.Vector4&)";
    Recorder().SetObjectResult(kCreate, made.GetObject());
    EXPECT_TRUE(ReferenceEquals(made, Sprite::Create(picture, Rect(0.0f, 0.0f, 64.0f, 32.0f), Vector2(0.5f, 0.5f))));
    // After the texture come the rectangle's 0, 0, 64, 32 and the pivot's 0.5, 0.5. The rest are
    // defaults of the three-argument form: 100, 0 and 1 for the three single parameters, then four
    // zeros for the Vector4.
    EXPECT_EQ("<Texture2D>, 0, 0, 64, 32, 0.5, 0.5, 100, 0, 1, 0, 0, 0, 0", LastArgs(kCreate));

    // From here to GetOuterUV each value comes back through a reference parameter. Each component
    // is different in the rectangle and the border, so mixed-up fields would show.
    Recorder().SetResult("MorvaEngine.Sprite::INTERNAL_get_rect(MorvaEngine.Rect&)", Rect(1.0f, 2.0f, 3.0f, 4.0f));
    EXPECT_TRUE(made->get_rect().Equals(Rect(1.0f, 2.0f, 3.0f, 4.0f)));
    Recorder().SetResult("MorvaEngine.Sprite::INTERNAL_get_border(MorvaEngine.Vector4&)", Vector4(1.0f, 2.0f, 3.0f, 4.0f));
    EXPECT_TRUE(made->get_border().Equals(Vector4(1.0f, 2.0f, 3.0f, 4.0f)));
    // This call is spelled Internal_ while its neighbour below is INTERNAL_CALL_. The prepared
    // result is found by the exact name, so the two spellings must not be made alike.
    Recorder().SetResult("MorvaEngine.Sprites.DataUtility::Internal_GetMinSize(MorvaEngine.Sprite,MorvaEngine.Vector2&)", Vector2(4.0f, 6.0f));
    EXPECT_TRUE(Sprites::DataUtility::GetMinSize(made).Equals(Vector2(4.0f, 6.0f)));
    Recorder().SetResult("MorvaEngine.Sprites.DataUtility::INTERNAL_CALL_GetOuterUV(MorvaEngine.Sprite,MorvaEngine.Vector4&)",
                         Vector4(0.0f, 0.0f, 1.0f, 1.0f));
    EXPECT_TRUE(Sprites::DataUtility::GetOuterUV(made).Equals(Vector4(0.0f, 0.0f, 1.0f, 1.0f)));

    Ref<SpriteRenderer> renderer = Make<SpriteRenderer>();
    renderer->set_color(Color(1.0f, 0.5f, 0.25f, 1.0f));
    EXPECT_EQ("<SpriteRenderer>, 1, 0.5, 0.25, 1", LastArgs("MorvaEngine.SpriteRenderer::INTERNAL_set_color(MorvaEngine.Color&)"));
    // A null sprite is passed on to the engine as null rather than being rejected or skipped.
    renderer->set_sprite(nullptr);
    EXPECT_EQ("<SpriteRenderer>, null", LastArgs("MorvaEngine.SpriteRenderer::SetSprite_INTERNAL(MorvaEngine.Sprite)"));
}

// Samples the plain forwarding members: an object answer, a null array, an enumeration, a negative
// number and a static call.
TEST_F(TextureRendererTest, RenderersForwardTheirArgumentsAndAnswers)
{
    Ref<Renderer> renderer = Make<Renderer>();
    Ref<Material> felt = Make<Material>("Felt");
    Recorder().SetObjectResult("MorvaEngine.Renderer::get_material()", felt.GetObject());
    EXPECT_TRUE(ReferenceEquals(felt, renderer->get_material()));
    // A null array is forwarded too and recorded as "null".
    renderer->set_materials(nullptr);
    EXPECT_EQ("<Renderer>, null", LastArgs("MorvaEngine.Renderer::set_materials(MorvaEngine.Material[])"));
    // Enumerations are recorded by their number; TwoSided is 2.
    renderer->set_shadowCastingMode(Rendering::ShadowCastingMode::TwoSided);
    EXPECT_EQ("<Renderer>, 2", LastArgs("MorvaEngine.Renderer::set_shadowCastingMode(MorvaEngine.Rendering.ShadowCastingMode)"));
    // A negative answer shows that the sign survives the way back.
    Recorder().SetResult("MorvaEngine.Renderer::get_sortingOrder()", -3);
    EXPECT_EQ(-3, renderer->get_sortingOrder());
    Recorder().SetResult("MorvaEngine.SortingLayer::GetLayerValueFromID(System.Int32)", 7);
    EXPECT_EQ(7, SortingLayer::GetLayerValueFromID(12));
    // The member is static, so the recorded text starts with the argument itself and has no object
    // in front.
    EXPECT_EQ("12", LastArgs("MorvaEngine.SortingLayer::GetLayerValueFromID(System.Int32)"));
}

TEST_F(TextureRendererTest, MicrophoneCapsStayAsTheCallerSetThemWithoutADevice)
{
    // Two different negative numbers, so that untouched values can be told from zeros, from real
    // frequencies and from each other.
    int32_t minFrequency = -7, maxFrequency = -9;
    Microphone::GetDeviceCaps(QUORAX_STR(""), minFrequency, maxFrequency);
    EXPECT_EQ(-7, minFrequency);
    EXPECT_EQ(-9, maxFrequency);
    // Now the fake lists one device with limits. The same two variables are passed again, and this
    // time they must be overwritten.
    fake_engine::Microphones().devices = { "Built-in" };
    fake_engine::Microphones().minFrequency = 8000;
    fake_engine::Microphones().maxFrequency = 48000;
    Microphone::GetDeviceCaps(QUORAX_STR("Built-in"), minFrequency, maxFrequency);
    EXPECT_EQ(8000, minFrequency);
    EXPECT_EQ(48000, maxFrequency);
    // Strings are recorded in quotes, unlike the bare null in the Start check below. The two
    // reference parameters do not appear in the text.
    EXPECT_EQ("\"Built-in\"", LastArgs("MorvaEngine.Microphone::GetDeviceCaps(System.String,System.Int32&,System.Int32&)"));

    Ref<AudioClip> clip = Make<AudioClip>("Microphone");
    Recorder().SetObjectResult("MorvaEngine.Microphone::Start(System.String,System.Boolean,System.Int32,System.Int32)", clip.GetObject());
    // A null device name goes to the engine as null, and the clip it answers with is returned as
    // the same object.
    EXPECT_TRUE(ReferenceEquals(clip, Microphone::Start(nullptr, true, 10, 16000)));
    EXPECT_EQ("null, true, 10, 16000", LastArgs("MorvaEngine.Microphone::Start(System.String,System.Boolean,System.Int32,System.Int32)"));
}

// [SECTION] The internal-call table's rows
namespace
{
    // A new 4 by 4 texture for each use, so rows share no object. The SetPixels rows below size
    // their arrays to it: 16 colours for the whole, 4 for level 1, which is 2 by 2.
    Ref<Texture2D> Tex() { return Picture(4, 4); }
    // Made directly by the fake and not by the RenderTexture constructor, so a row for a getter or
    // setter is not mixed with the constructor's series of calls.
    Ref<RenderTexture> Target() { return Ref<RenderTexture>::FromObject(fake_engine::NewTexture(ClassOf<RenderTexture>(), "target", 4, 4)); }
    Ref<Sprite> Spr() { return Make<Sprite>(); }
    // The limits without the static constructor's calls (which ran, at most, once before).
    void TerrainQuietly()
    {
        // Makes the static constructor run now if it has not yet run. The Reset has to come after
        // it: otherwise the first terrain row to run would also record the eight limit calls.
        TypeInit<TerrainData>();
        Recorder().Reset();
    }
    using StringRef = Ref<System::String>;

    // Each row pairs a managed member's name with a body that calls that member. The names use a
    // dot and short type names, unlike the recorder's "::" and "System.Int32", so searching for
    // one form does not find the other. Bodies capture nothing and build the objects they need, so
    // rows can run in any order. Answers are ignored; the matter is which call is made.
    const InternalCallRow kRenderingRows[] = {
        { "MorvaEngine.Texture.get_width()", [] { Ref<Texture>(Tex())->get_width(); } },
        { "MorvaEngine.Texture.get_height()", [] { Ref<Texture>(Tex())->get_height(); } },
        { "MorvaEngine.Texture.get_wrapMode()", [] { Tex()->get_wrapMode(); } },
        { "MorvaEngine.Texture.set_mipMapBias(Single)", [] { Tex()->set_mipMapBias(0.5f); } },
        { "MorvaEngine.Texture.get_texelSize()", [] { Tex()->get_texelSize(); } },
        { "MorvaEngine.Texture2D..ctor(Int32,Int32)", [] { New<Texture2D>(2, 2); } },
        { "MorvaEngine.Texture2D..ctor(Int32,Int32,TextureFormat,Boolean)", [] { New<Texture2D>(2, 2, TextureFormat::RGBA32, true); } },
        { "MorvaEngine.Texture2D..ctor(Int32,Int32,TextureFormat,Boolean,Boolean)",
          [] { New<Texture2D>(2, 2, TextureFormat::RGBA32, true, true); } },
        { "MorvaEngine.Texture2D.get_whiteTexture()", [] { Texture2D::get_whiteTexture(); } },
        { "MorvaEngine.Texture2D.GetPixelBilinear(Single,Single)", [] { Tex()->GetPixelBilinear(0.5f, 0.5f); } },
        { "MorvaEngine.Texture2D.SetPixels(Color[])", [] { Tex()->SetPixels(Array<Color>::New(16)); } },
        { "MorvaEngine.Texture2D.SetPixels(Color[],Int32)", [] { Tex()->SetPixels(Array<Color>::New(4), 1); } },
        { "MorvaEngine.Texture2D.SetPixels(Int32,Int32,Int32,Int32,Color[],Int32)", [] { Tex()->SetPixels(0, 0, 1, 1, Array<Color>::New(1), 0); } },
        { "MorvaEngine.Texture2D.LoadImage(Byte[])", [] { Tex()->LoadImage(Array<uint8_t>::New(1)); } },
        { "MorvaEngine.Texture2D.LoadImage(Byte[],Boolean)", [] { Tex()->LoadImage(Array<uint8_t>::New(1), true); } },
        { "MorvaEngine.Texture2D.Apply()", [] { Tex()->Apply(); } },
        { "MorvaEngine.Texture2D.Apply(Boolean,Boolean)", [] { Tex()->Apply(false, true); } },
        { "MorvaEngine.Texture2D.PackTextures(Texture2D[],Int32)", [] { Tex()->PackTextures(Array<Ref<Texture2D>>::New(1), 1); } },
        { "MorvaEngine.Texture2D.PackTextures(Texture2D[],Int32,Int32,Boolean)",
          [] { Tex()->PackTextures(Array<Ref<Texture2D>>::New(1), 1, 512, true); } },
        { "MorvaEngine.Texture2D.ReadPixels(Rect,Int32,Int32)", [] { Tex()->ReadPixels(Rect(0.0f, 0.0f, 1.0f, 1.0f), 0, 0); } },
        { "MorvaEngine.Texture2D.EncodeToPNG()", [] { Tex()->EncodeToPNG(); } },
        { "MorvaEngine.Texture2D.EncodeToJPG(Int32)", [] { Tex()->EncodeToJPG(75); } },
        { "MorvaEngine.RenderTexture..ctor(Int32,Int32,Int32)", [] { New<RenderTexture>(8, 8, 16); } },
        { "MorvaEngine.RenderTexture.get_width()", [] { Target()->get_width(); } },
        { "MorvaEngine.RenderTexture.set_width(Int32)", [] { Target()->set_width(2); } },
        { "MorvaEngine.RenderTexture.get_height()", [] { Target()->get_height(); } },
        { "MorvaEngine.RenderTexture.set_height(Int32)", [] { Target()->set_height(2); } },
        { "MorvaEngine.RenderTexture.set_depth(Int32)", [] { Target()->set_depth(0); } },
        { "MorvaEngine.RenderTexture.set_format(RenderTextureFormat)", [] { Target()->set_format(RenderTextureFormat::Default); } },
        { "MorvaEngine.RenderTexture.get_active()", [] { RenderTexture::get_active(); } },
        { "MorvaEngine.RenderTexture.set_active(RenderTexture)", [] { RenderTexture::set_active(nullptr); } },
        { "MorvaEngine.Shader.Find(String)", [] { Shader::Find(Str("Table/Felt")); } },
        { "MorvaEngine.Renderer.get_enabled()", [] { Make<Renderer>()->get_enabled(); } },
        { "MorvaEngine.Renderer.set_enabled(Boolean)", [] { Make<Renderer>()->set_enabled(false); } },
        { "MorvaEngine.Renderer.set_shadowCastingMode(ShadowCastingMode)",
          [] { Make<Renderer>()->set_shadowCastingMode(Rendering::ShadowCastingMode::Off); } },
        { "MorvaEngine.Renderer.set_receiveShadows(Boolean)", [] { Make<Renderer>()->set_receiveShadows(true); } },
        { "MorvaEngine.Renderer.get_material()", [] { Make<Renderer>()->get_material(); } },
        { "MorvaEngine.Renderer.set_material(Material)", [] { Make<Renderer>()->set_material(nullptr); } },
        { "MorvaEngine.Renderer.get_materials()", [] { Make<Renderer>()->get_materials(); } },
        { "MorvaEngine.Renderer.set_materials(Material[])", [] { Make<Renderer>()->set_materials(Array<Ref<Material>>::New(1)); } },
        { "MorvaEngine.Renderer.set_lightProbeUsage(LightProbeUsage)",
          [] { Make<Renderer>()->set_lightProbeUsage(Rendering::LightProbeUsage::Off); } },
        { "MorvaEngine.Renderer.set_reflectionProbeUsage(ReflectionProbeUsage)",
          [] { Make<Renderer>()->set_reflectionProbeUsage(Rendering::ReflectionProbeUsage::Off); } },
        { "MorvaEngine.Renderer.get_sortingLayerID()", [] { Make<Renderer>()->get_sortingLayerID(); } },
        { "MorvaEngine.Renderer.get_sortingOrder()", [] { Make<Renderer>()->get_sortingOrder(); } },
        { "MorvaEngine.SkinnedMeshRenderer.get_bones()", [] { Make<SkinnedMeshRenderer>()->get_bones(); } },
        { "MorvaEngine.SkinnedMeshRenderer.set_bones(Transform[])", [] { Make<SkinnedMeshRenderer>()->set_bones(nullptr); } },
        { "MorvaEngine.SkinnedMeshRenderer.get_sharedMesh()", [] { Make<SkinnedMeshRenderer>()->get_sharedMesh(); } },
        { "MorvaEngine.SkinnedMeshRenderer.set_sharedMesh(Mesh)", [] { Make<SkinnedMeshRenderer>()->set_sharedMesh(nullptr); } },
        { "MorvaEngine.Rigidbody.set_isKinematic(Boolean)", [] { Make<Rigidbody>()->set_isKinematic(true); } },
        { "MorvaEngine.Rigidbody.AddForce(Vector3)", [] { Make<Rigidbody>()->AddForce(Vector3(0.0f, 1.0f, 0.0f)); } },
        { "MorvaEngine.Rigidbody.MovePosition(Vector3)", [] { Make<Rigidbody>()->MovePosition(Vector3(0.0f, 1.0f, 0.0f)); } },
        { "MorvaEngine.Rigidbody.MoveRotation(Quaternion)", [] { Make<Rigidbody>()->MoveRotation(Quaternion(0.0f, 0.0f, 0.0f, 1.0f)); } },
        { "MorvaEngine.Terrain.get_terrainData()", [] { Make<Terrain>()->get_terrainData(); } },
        { "MorvaEngine.TerrainData.Internal_GetMaximumResolution()", [] { TerrainQuietly(); TerrainData::Internal_GetMaximumResolution(); } },
        { "MorvaEngine.TerrainData.Internal_GetMinimumDetailResolutionPerPatch()",
          [] { TerrainQuietly(); TerrainData::Internal_GetMinimumDetailResolutionPerPatch(); } },
        { "MorvaEngine.TerrainData.Internal_GetMaximumDetailResolutionPerPatch()",
          [] { TerrainQuietly(); TerrainData::Internal_GetMaximumDetailResolutionPerPatch(); } },
        { "MorvaEngine.TerrainData.Internal_GetMaximumDetailPatchCount()", [] { TerrainQuietly(); TerrainData::Internal_GetMaximumDetailPatchCount(); } },
        { "MorvaEngine.TerrainData.Internal_GetMinimumAlphamapResolution()",
          [] { TerrainQuietly(); TerrainData::Internal_GetMinimumAlphamapResolution(); } },
        { "MorvaEngine.TerrainData.Internal_GetMaximumAlphamapResolution()",
          [] { TerrainQuietly(); TerrainData::Internal_GetMaximumAlphamapResolution(); } },
        { "MorvaEngine.TerrainData.Internal_GetMinimumBaseMapResolution()", [] { TerrainQuietly(); TerrainData::Internal_GetMinimumBaseMapResolution(); } },
        { "MorvaEngine.TerrainData.Internal_GetMaximumBaseMapResolution()", [] { TerrainQuietly(); TerrainData::Internal_GetMaximumBaseMapResolution(); } },
        { "MorvaEngine.TerrainData.GetAlphamapResolutionInternal()", [] { TerrainQuietly(); Make<TerrainData>()->GetAlphamapResolutionInternal(); } },
        { "MorvaEngine.Sprite.Create(Texture2D,Rect,Vector2)", [] { Sprite::Create(Tex(), Rect(0.0f, 0.0f, 4.0f, 4.0f), Vector2(0.5f, 0.5f)); } },
        { "MorvaEngine.Sprite.get_rect()", [] { Spr()->get_rect(); } },
        { "MorvaEngine.Sprite.get_pixelsPerUnit()", [] { Spr()->get_pixelsPerUnit(); } },
        { "MorvaEngine.Sprite.get_texture()", [] { Spr()->get_texture(); } },
        { "MorvaEngine.Sprite.get_associatedAlphaSplitTexture()", [] { Spr()->get_associatedAlphaSplitTexture(); } },
        { "MorvaEngine.Sprite.get_textureRect()", [] { Spr()->get_textureRect(); } },
        { "MorvaEngine.Sprite.get_packed()", [] { Spr()->get_packed(); } },
        { "MorvaEngine.Sprite.get_border()", [] { Spr()->get_border(); } },
        { "MorvaEngine.SpriteRenderer.set_sprite(Sprite)", [] { Make<SpriteRenderer>()->set_sprite(Spr()); } },
        { "MorvaEngine.SpriteRenderer.set_color(Color)", [] { Make<SpriteRenderer>()->set_color(Color::get_white()); } },
        { "MorvaEngine.Sprites.DataUtility.GetInnerUV(Sprite)", [] { Sprites::DataUtility::GetInnerUV(Spr()); } },
        { "MorvaEngine.Sprites.DataUtility.GetOuterUV(Sprite)", [] { Sprites::DataUtility::GetOuterUV(Spr()); } },
        { "MorvaEngine.Sprites.DataUtility.GetPadding(Sprite)", [] { Sprites::DataUtility::GetPadding(Spr()); } },
        { "MorvaEngine.Sprites.DataUtility.GetMinSize(Sprite)", [] { Sprites::DataUtility::GetMinSize(Spr()); } },
        { "MorvaEngine.SortingLayer.GetLayerValueFromID(Int32)", [] { SortingLayer::GetLayerValueFromID(0); } },
        { "MorvaEngine.Microphone.Start(String,Boolean,Int32,Int32)", [] { Microphone::Start(Str("mic"), false, 1, 8000); } },
        { "MorvaEngine.Microphone.End(String)", [] { Microphone::End(Str("mic")); } },
        { "MorvaEngine.Microphone.get_devices()", [] { Microphone::get_devices(); } },
        { "MorvaEngine.Microphone.IsRecording(String)", [] { Microphone::IsRecording(Str("mic")); } },
        { "MorvaEngine.Microphone.GetPosition(String)", [] { Microphone::GetPosition(Str("mic")); } },
        { "MorvaEngine.Microphone.GetDeviceCaps(String,Int32&,Int32&)",
          [] {
              // The two numbers are reference parameters, so the row needs variables to pass;
              // their values are not looked at.
              int32_t low = 0, high = 0;
              Microphone::GetDeviceCaps(Str("mic"), low, high);
          } },
    };
    // Takes the whole array, so a new row needs no further change here. It stands below the rows
    // because objects at namespace scope in one source file are initialised in the order of their
    // definitions.
    InternalCallBlock s_RenderingBlock(kRenderingRows);
}

}  // namespace texture_renderer_tests
