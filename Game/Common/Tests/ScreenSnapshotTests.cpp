// The screen snapshot on the fake engine: the cameras' render order and target, the preview
// camera left out, the darkening, the panel requests that take a snapshot, the end of a
// snapshot, the target choice and the screenshot file (the pixels themselves are the game
// scenario's, on the OpenGL ES device).
#include "Game/Tests/GameTestSupport.h"

#include <stdlib.h>

#include <string>
#include <vector>

#include "Game/Common/ScreenSnapshot.h"
#include "Game/Common/Tests/Support/SnapshotRig.h"
#include "Game/Common/Tests/Support/TestFiles.h"
#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Common/PanelRegistry.h"
#include "Game/Common/PanelTexts.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace screen_snapshot_tests
{

using namespace game_test;
using game::ScreenSnapshot;
using MorvaEngine::Camera;

namespace
{
    using fake_engine::Recorder;
    constexpr const char* kEncode = "MorvaEngine.Texture2D::EncodeToJPG(System.Int32)";
    constexpr const char* kReadPixels = "MorvaEngine.Texture2D::INTERNAL_CALL_ReadPixels(MorvaEngine.Texture2D,MorvaEngine.Rect&,System.Int32,System.Int32,System.Boolean)";
    // The two literals join into one signature with nothing between them, so an added space at the
    // seam would stop it from matching the recorded call.
    constexpr const char* kCreateTexture = "MorvaEngine.Texture2D::Internal_Create(MorvaEngine.Texture2D,System.Int32,System.Int32,"
                                           "MorvaEngine.TextureFormat,System.Boolean,System.Boolean,System.IntPtr)";
    constexpr const char* kSetActive = "MorvaEngine.RenderTexture::set_active(MorvaEngine.RenderTexture)";
    constexpr const char* kPersistent = "MorvaEngine.Application::get_persistentDataPath()";

    Ref<System::String> S(const std::string& text) { return Ref<System::String>(QuoraxStringNew(text.c_str())); }

    MorvaEngine::Color ImageColor()
    {
        // Reads whichever material the image has at the moment. It shows the darkening only
        // between TakeSnapshot and EndSnapshot, because afterwards the image's own material is
        // back.
        return ScreenSnapshot::Instance->PreviewImage->get_material()->GetColor(S(ScreenSnapshot::kColorProperty));
    }

    class ScreenSnapshotTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            // Instance is set before Awake runs, and the helpers of this file reach the rig only
            // through it.
            ScreenSnapshot::Instance = MakeSnapshotRig();
            ScreenSnapshot::Instance->Awake();
        }
        void TearDown() override
        {
            ScreenSnapshot::Instance = nullptr;
            // The platform tag is static and the target test changes it, so it is cleared here for
            // the tests that follow.
            game::BaseFun::platformTag = nullptr;
            GameTest::TearDown();  // the registry (and its opening listener) is reset before each test
        }
        static Ref<ScreenSnapshot> Snapshot() { return ScreenSnapshot::Instance; }
        // The fake engine logs renders by native object, so managed references are mapped to these
        // pointers before they are compared.
        static const fake_engine::NativeObject* Native(Ref<MorvaEngine::Object> o) { return FakeEngine::Get().NativeOf(o); }
    };

    TEST_F(ScreenSnapshotTest, CamerasRenderInDepthOrderIntoTheTargetAndThePreviewNever)
    {
        // Added in the depth order 2, 0, 1, 1, so rendering in creation order, or in its reverse,
        // would fail the check.
        Ref<Camera> two = AddSceneCamera("Two", 2.0f);
        Ref<Camera> zero = AddSceneCamera("Zero", 0.0f);
        Ref<Camera> one = AddSceneCamera("One", 1.0f);
        Ref<Camera> alsoOne = AddSceneCamera("Also one", 1.0f);  // equal depths keep their order
        // A target other than the first, so that a render that ignored TargetIndex would show up
        // in the loop below.
        Snapshot()->TargetIndex = 1;
        Snapshot()->TakeSnapshot(nullptr);
        const auto& renders = fake_engine::Forwarders().cameraRenders;
        const std::vector<const fake_engine::NativeObject*> expected = { Native(zero), Native(one), Native(alsoOne), Native(two) };
        // Four renders for four scene cameras also proves that the preview camera was left out.
        // The assertion guards the indexing of expected in the loop.
        ASSERT_EQ(renders.size(), expected.size());
        for (size_t i = 0; i < renders.size(); ++i)
        {
            EXPECT_EQ(renders[i].camera, expected[i]) << i;
            // The log keeps the target each camera had while it rendered, which cannot be read
            // from the cameras afterwards because their targets are put back.
            EXPECT_EQ(renders[i].target, Native(Snapshot()->Targets->at(1))) << i;
        }
        ASSERT_EQ(Snapshot()->Cameras->get_Count(), 4);
        EXPECT_EQ(Snapshot()->Cameras->get_Item(0).Get(), zero.Get());
        // Each camera is back on its own target (the screen), and no file was written.
        for (Ref<Camera> c : { two, zero, one, alsoOne })
            EXPECT_EQ(c->get_targetTexture().Get(), nullptr);
        EXPECT_EQ(Recorder().Count(kEncode), 0u);
        // Without a file name the preview camera stays on after the snapshot, unlike in the file
        // test below.
        EXPECT_TRUE(Snapshot()->PreviewCamera->get_enabled());
    }

    TEST_F(ScreenSnapshotTest, TheImageDarkensEveryFrameFromWhite)
    {
        Ref<game::ScreenSnapshot> snapshot = Snapshot();
        // Fetched before TakeSnapshot, which swaps the image's material and keeps the old one in
        // OriginalMaterial.
        Ref<MorvaEngine::Material> original = snapshot->PreviewImage->get_material();
        snapshot->TakeSnapshot(nullptr);
        EXPECT_TRUE(snapshot->Fading);
        EXPECT_EQ(snapshot->PreviewImage->get_material().Get(), snapshot->SnapshotMaterial.Get());
        EXPECT_EQ(snapshot->SnapshotMaterial->get_texture().Get(), snapshot->Targets->at(0).Get());
        EXPECT_EQ(snapshot->OriginalMaterial.Get(), original.Get());
        // Enough frames to reach the floor and stay there: each Update takes FadeStep off, and the
        // colour stops at 0.8 however many more follow. Alpha stays at 1.
        for (int i = 0; i < 100; ++i)
            snapshot->Update();
        const MorvaEngine::Color c = ImageColor();
        EXPECT_NEAR(c.r, 0.8f, 1e-5f);
        EXPECT_NEAR(c.g, 0.8f, 1e-5f);
        EXPECT_NEAR(c.b, 0.8f, 1e-5f);
        EXPECT_EQ(c.a, 1.0f);
        // A new snapshot starts bright again; the preview off stops the darkening.
        snapshot->TakeSnapshot(nullptr);
        snapshot->Update();
        // One step below 1.0, not below the 0.8 reached before, which shows that the second
        // snapshot reset the colour to white.
        EXPECT_NEAR(ImageColor().r, 1.0f - snapshot->FadeStep, 1e-6f);
        snapshot->HidePreview();
        snapshot->Update();
        // The same value as before HidePreview: this Update took no further step.
        EXPECT_NEAR(ImageColor().r, 1.0f - snapshot->FadeStep, 1e-6f);
        // The end puts the image's own material back.
        snapshot->EndSnapshot();
        EXPECT_FALSE(snapshot->Fading);
        EXPECT_EQ(snapshot->PreviewImage->get_material().Get(), original.Get());
    }

    TEST_F(ScreenSnapshotTest, OnlyPopUpRequestsTakeASnapshot)
    {
        const std::string yes = game::panel_texts::kYes;
        // Kind 0 takes a snapshot, kind 1 opens the panel without one, and kind 2 is a refused
        // request. A request that leaves out the last two fields counts like one with yes in both,
        // so the first two cases are both 0.
        struct Case
        {
            std::string request;
            int32_t kind;
        };
        const Case cases[] = {
            { "shop*shopscene", 0 },
            { "shop*shopscene*0*" + yes + "*" + yes, 0 },
            { "shop*shopscene*0*" + yes + "*no", 1 },  // opens without raising the depth
            { "shop", 2 },                          // no scene: refused
            { "shop*shopscene*0$1", 2 },            // a layout that does not parse
        };
        for (const Case& c : cases)
            EXPECT_EQ(ScreenSnapshot::RequestKind(S(c.request)), c.kind) << c.request;
        // Through the registry's opening event.
        game::PanelRegistry::Open(S("bank*bankscene*0*" + yes + "*no"));
        // The request that takes no snapshot has to go first. After a pop-up request Fading would
        // already be true and this check would say nothing.
        EXPECT_FALSE(Snapshot()->Fading);
        game::PanelRegistry::Open(S("bank*bankscene"));
        EXPECT_TRUE(Snapshot()->Fading);
        EXPECT_TRUE(Snapshot()->PreviewCamera->get_enabled());
    }

    TEST_F(ScreenSnapshotTest, TheTargetIsTheFirstOnThePhoneBuildOnly)
    {
        // The null entry is a platform tag that was never set, which is handled like every tag
        // here other than ios.
        const std::pair<const char*, int32_t> cases[] = { { "ios", 0 }, { "android", 1 }, { "windows", 1 }, { nullptr, 1 } };
        for (const auto& [platform, index] : cases)
        {
            // A null pointer cannot be turned into a std::string, so that case gets an empty
            // reference instead of going through S.
            game::BaseFun::platformTag = platform != nullptr ? S(platform) : Ref<System::String>();
            // 5 is neither of the expected results, so a ChooseTarget that left the index alone
            // would fail in each case.
            Snapshot()->TargetIndex = 5;
            Snapshot()->ChooseTarget();
            EXPECT_EQ(Snapshot()->TargetIndex, index) << (platform != nullptr ? platform : "null");
        }
    }

    TEST_F(ScreenSnapshotTest, AFileSnapshotWritesTheEncodedTargetWithThePreviewOff)
    {
        // A writable array, because mkdtemp replaces the X characters in place with the name of
        // the folder it makes.
        char pattern[] = "/tmp/morva-snapshot-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        const std::string folder = pattern;
        // Makes the engine report the temporary folder as its data path, so the file written by
        // TakeSnapshot lands there.
        Recorder().SetObjectResult(kPersistent, S(folder).GetObject());
        Ref<Array<uint8_t>> jpeg = Array<uint8_t>::New(4);
        // The fake encoder returns the bytes F0 to F3, and finding the same four in the file shows
        // that the encoder's result was written unchanged.
        for (int32_t i = 0; i < 4; ++i)
            jpeg->at(i) = (uint8_t)(0xF0 + i);
        Recorder().SetObjectResult(kEncode, jpeg.GetObject());
        AddSceneCamera("Table", 0.0f);
        Snapshot()->TakeSnapshot(S("shot.jpg"));
        EXPECT_FALSE(Snapshot()->PreviewCamera->get_enabled());
        // rfind with position 0 tests for a prefix only, so the last argument, a native pointer,
        // is left out of the comparison. The size of 64 by 32 returns in the read below.
        EXPECT_EQ(Recorder().Last(kCreateTexture)->args.rfind("<Texture2D>, 64, 32, 3, false, ", 0), 0u) << Recorder().Last(kCreateTexture)->args;
        EXPECT_EQ(Recorder().Last(kReadPixels)->args, "<Texture2D>, 0, 0, 64, 32, 0, 0, true");
        EXPECT_EQ(Recorder().Last(kEncode)->args, "<Texture2D>, 100");
        // The target was made active for the read, and the active one before it put back.
        const std::vector<fake_engine::RecordedCall> actives = Recorder().Of(kSetActive);
        // The first call selects the target and the second restores what was active before, here
        // null. The assertion protects the index on the next line.
        ASSERT_EQ(actives.size(), 2u);
        EXPECT_EQ(actives[1].args, "null");
        // The explicit length of 4 makes the string from exactly these bytes, without relying on a
        // terminator.
        EXPECT_EQ(ReadFileText(folder + "/shot.jpg"), std::string("\xF0\xF1\xF2\xF3", 4));
        EXPECT_EQ(Utf8(ScreenSnapshot::PathOf(S("shot.jpg"))), folder + "/shot.jpg");
        // An empty name only renders.
        Snapshot()->TakeSnapshot(S(""));
        // The recorder was not reset, so the 1 is the encode from shot.jpg and a second encode
        // would make it 2.
        EXPECT_EQ(Recorder().Count(kEncode), 1u);
        EXPECT_FALSE(Snapshot()->PreviewCamera->get_enabled());
        system(("rm -rf '" + folder + "'").c_str());
    }
}

}  // namespace screen_snapshot_tests
