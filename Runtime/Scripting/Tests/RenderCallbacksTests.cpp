// The script methods the renderer calls: OnRenderObject through the render manager's list
// while the script is enabled on an active game object, and OnRenderImage as the camera's
// image filter (Start first, the filter flags from the method's attributes, a camera added
// later taking the filters of scripts already enabled).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Managed/Api/Rendering/RenderTexture.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Scripting/ManagedWrappers.h"
#include "Runtime/Scripting/Tests/ScriptComponentTestSupport.h"
#include "Runtime/Textures/RenderTexture.h"

namespace render_callbacks_tests
{

using namespace scripting_test;
using namespace ScriptTest;

namespace RenderCallbackTest
{
    // The engine assembly's image-effect attributes, as the scripting API declares them.
    class ImageEffectOpaque final : public System::Attribute
    {
        QUORAX_CLASS(ImageEffectOpaque, "MorvaEngine", "ImageEffectOpaque", System::Attribute)
    };
    // Carries no data: what counts is its presence on a method. ToneMapFilter's registration
    // attaches it to OnRenderImage, and the filter entry made from that method then has
    // transformsToLDR set.
    class ImageEffectTransformsToLDR final : public System::Attribute
    {
        QUORAX_CLASS(ImageEffectTransformsToLDR, "MorvaEngine", "ImageEffectTransformsToLDR", System::Attribute)
    };

    // Records under trace number 1 while the filter probe records under 2, so TraceOf can tell the
    // two apart. It has no OnRenderImage, which makes it the script that must stay out of the
    // camera's filter lists.
    class RenderObjectProbe : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(RenderObjectProbe, "RenderCallbackTest", "RenderObjectProbe", MorvaEngine::ManagedBehaviour)
    public:
        void Start() { Record(1, "Start"); }
        void OnRenderObject() { Record(1, "OnRenderObject"); }
    };

    // What OnRenderImage received, for the checks.
    inline Ref<MorvaEngine::RenderTexture> s_Source, s_Destination;

    // Base of the other two filters. It keeps the textures of its latest call in the two
    // references above, so a test can compare them after the call has returned.
    class ImageFilterProbe : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(ImageFilterProbe, "RenderCallbackTest", "ImageFilterProbe", MorvaEngine::ManagedBehaviour)
    public:
        // Recorded so that the order is visible: whichever comes first, the filter call or the
        // delayed pass, has to run this once and ahead of OnRenderImage.
        void Start() { Record(2, "Start"); }
        void OnRenderImage(Ref<MorvaEngine::RenderTexture> source, Ref<MorvaEngine::RenderTexture> destination)
        {
            Record(2, "OnRenderImage");
            s_Source = source;
            s_Destination = destination;
        }
    };
    // OnRenderImage is not virtual, so the one here hides the base's. It is declared and
    // registered again so that it can carry its own attribute; its body is empty because the tests
    // look at where this filter is listed and do not call it.
    class OpaqueFilter : public ImageFilterProbe
    {
        QUORAX_CLASS(OpaqueFilter, "RenderCallbackTest", "OpaqueFilter", ImageFilterProbe)
    public:
        void OnRenderImage(Ref<MorvaEngine::RenderTexture>, Ref<MorvaEngine::RenderTexture>) {}
    };
    class ToneMapFilter : public ImageFilterProbe
    {
        QUORAX_CLASS(ToneMapFilter, "RenderCallbackTest", "ToneMapFilter", ImageFilterProbe)
    public:
        void OnRenderImage(Ref<MorvaEngine::RenderTexture>, Ref<MorvaEngine::RenderTexture>) {}
    };
}

// The attributes belong to the engine's assembly and the scripts below to the game's. Neither
// attribute has a method to register, hence the empty bodies.
QUORAX_REGISTER(RenderCallbackTest::ImageEffectOpaque, "MorvaEngine.dll") {}
QUORAX_REGISTER(RenderCallbackTest::ImageEffectTransformsToLDR, "MorvaEngine.dll") {}
QUORAX_REGISTER(RenderCallbackTest::RenderObjectProbe, "Game.dll")
{
    QUORAX_METHOD(Start);
    QUORAX_METHOD(OnRenderObject);
}
QUORAX_REGISTER(RenderCallbackTest::ImageFilterProbe, "Game.dll")
{
    QUORAX_METHOD(Start);
    QUORAX_METHOD(OnRenderImage);
}
QUORAX_REGISTER(RenderCallbackTest::OpaqueFilter, "Game.dll")
{
    // The attribute goes on the method, not on the class. It should move the filter from the
    // afterEverything list to afterOpaque and set opaqueOnly there.
    QUORAX_METHOD(OnRenderImage, QUORAX_ATTRIBUTE(RenderCallbackTest::ImageEffectOpaque));
}
QUORAX_REGISTER(RenderCallbackTest::ToneMapFilter, "Game.dll")
{
    // This attribute changes a flag and not the list: the filter stays in afterEverything, beside
    // the plain one, with transformsToLDR set.
    QUORAX_METHOD(OnRenderImage, QUORAX_ATTRIBUTE(RenderCallbackTest::ImageEffectTransformsToLDR));
}

namespace
{
    using namespace RenderCallbackTest;

    class RenderCallbacksTest : public ScriptComponentTest
    {
    protected:
        void SetUp() override
        {
            ScriptComponentTest::SetUp();
            // The tests compare whole traces for equality, so a record left by an earlier test
            // would fail them.
            Trace().clear();
        }
        void TearDown() override
        {
            // These references are at namespace scope and outlive the fixture. Without the reset
            // they would go on holding this test's textures, and the next test could read them as
            // its own.
            s_Source = nullptr;
            s_Destination = nullptr;
            ScriptComponentTest::TearDown();
        }
        // The component names end at the first null, so leaving out the component gives an object
        // with just a transform, as the late camera test needs. The base fixture's list gets the
        // instance ID, not the pointer.
        GameObject* MakeObject(const char* name, const char* component = nullptr)
        {
            GameObject* gameObject = CreateGameObjectWithHideFlags(name, true, 0, "Transform", component, nullptr);
            m_GameObjects.push_back(gameObject->GetInstanceID());
            return gameObject;
        }
        // Made without an instance ID of the caller's choosing. The texture is not put on a
        // cleanup list, so the test that asks for one destroys it itself.
        static RenderTexture* NewRenderTextureForTest()
        {
            return static_cast<RenderTexture*>(
                Object::CreateInstanceOfType(::TypeOf<RenderTexture>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        }
        // The object must already have a camera, since the query's result is used unchecked. The
        // reference is to the live lists: a test takes it once and sees later joins and leaves
        // through it.
        static ImageFilters& FiltersOf(GameObject& gameObject)
        {
            return RenderLoop::GetImageFilters(*gameObject.QueryComponent<Camera>()->GetRenderLoop());
        }
        // Reduces the entries to their components in list order, so one comparison covers who is
        // listed, how often and in which sequence.
        static std::vector<Object*> Components(const dynamic_array<ImageFilter>& list)
        {
            std::vector<Object*> out;
            for (const ImageFilter& filter : list)
                out.push_back(filter.component);
            return out;
        }
    };

    // [SECTION] OnRenderObject
    TEST_F(RenderCallbacksTest, OnRenderObjectIsCalledWhileEnabledOnAnActiveObject)
    {
        RenderManager& manager = GetRenderManager();
        // The render manager is shared, so the count is checked against this starting value and
        // not against zero.
        const int before = manager.GetOnRenderObjectBehaviourCount();
        ManagedBehaviour* behaviour = AddScript(Script<RenderObjectProbe>());
        EXPECT_EQ(manager.GetOnRenderObjectBehaviourCount(), before + 1);
        // No Frame() comes between adding the script and this call, so the delayed pass has not
        // run Start and the callback has to do it.
        manager.InvokeOnRenderObject();
        EXPECT_EQ(TraceOf(1), (std::vector<std::string>{"Start", "OnRenderObject"})) << "Start first";
        manager.InvokeOnRenderObject();
        EXPECT_EQ(TraceOf(1), (std::vector<std::string>{"Start", "OnRenderObject", "OnRenderObject"}));

        Trace().clear();
        behaviour->SetEnabled(false);
        manager.InvokeOnRenderObject();
        EXPECT_TRUE(TraceOf(1).empty()) << "not after disabling";
        EXPECT_EQ(manager.GetOnRenderObjectBehaviourCount(), before);
        behaviour->SetEnabled(true);
        // The script is enabled again by now, so the silence that follows comes from the inactive
        // object alone.
        behaviour->GetGameObject().SetActive(false);
        manager.InvokeOnRenderObject();
        EXPECT_TRUE(TraceOf(1).empty()) << "nor on an inactive object";
        behaviour->GetGameObject().SetActive(true);
        manager.InvokeOnRenderObject();
        // A single entry shows two things: leaving and rejoining the list did not add the script
        // twice, and Start did not run again.
        EXPECT_EQ(TraceOf(1), (std::vector<std::string>{"OnRenderObject"}));

        // Only scripts with the method join.
        AddScript(Script<ImageFilterProbe>());
        EXPECT_EQ(manager.GetOnRenderObjectBehaviourCount(), before + 1);
    }

    // [SECTION] OnRenderImage
    TEST_F(RenderCallbacksTest, TheFirstFilterCallRunsStartUnlessTheDelayedPassDid)
    {
        GameObject* eye = MakeObject("Eye", "Camera");
        ManagedBehaviour* early = AddScriptTo(*eye, Script<ImageFilterProbe>());
        RenderTexture* target = NewRenderTextureForTest();
        // Calls the filter directly, without a render loop. The null source must reach the script
        // as a null reference, and the target as the very wrapper the engine keeps for it.
        RenderImageFilter(*early, nullptr, target);
        EXPECT_EQ(TraceOf(2), (std::vector<std::string>{"Start", "OnRenderImage"}));
        EXPECT_EQ(s_Source, nullptr) << "the screen";
        EXPECT_EQ(Obj(s_Destination), GetOrCreateManagedWrapper(target));
        RenderImageFilter(*early, target, nullptr);
        EXPECT_EQ(Obj(s_Source), GetOrCreateManagedWrapper(target));
        // The delayed pass comes after the filter calls here and must find Start already done,
        // leaving the trace at three entries.
        Frame();
        EXPECT_EQ(TraceOf(2), (std::vector<std::string>{"Start", "OnRenderImage", "OnRenderImage"})) << "Start ran once";

        Trace().clear();
        GameObject* other = MakeObject("Other", "Camera");
        ManagedBehaviour* late = AddScriptTo(*other, Script<ImageFilterProbe>());
        // The opposite order: the delayed pass runs first, so the filter call that follows adds
        // OnRenderImage alone.
        Frame();
        RenderImageFilter(*late, nullptr, nullptr);
        EXPECT_EQ(TraceOf(2), (std::vector<std::string>{"Start", "OnRenderImage"})) << "the delayed pass ran Start";
        Destroy(target);
    }

    TEST_F(RenderCallbacksTest, FiltersJoinTheCameraWithTheirAttributesFlagsAndLeaveWhenDisabled)
    {
        GameObject* eye = MakeObject("Eye", "Camera");
        ManagedBehaviour* plain = AddScriptTo(*eye, Script<ImageFilterProbe>());
        ManagedBehaviour* opaque = AddScriptTo(*eye, Script<OpaqueFilter>());
        ManagedBehaviour* toneMap = AddScriptTo(*eye, Script<ToneMapFilter>());
        AddScriptTo(*eye, Script<RenderObjectProbe>());
        ImageFilters& filters = FiltersOf(*eye);
        // Four scripts were added: the opaque one goes to its own list, two keep their order of
        // adding in the other, and the one without OnRenderImage is in neither.
        EXPECT_EQ(Components(filters.afterOpaque), (std::vector<Object*>{opaque}));
        EXPECT_EQ(Components(filters.afterEverything), (std::vector<Object*>{plain, toneMap}));
        // An assertion that ends the test, because the next lines index entries 0 and 1.
        ASSERT_EQ(filters.afterEverything.size(), 2u);
        EXPECT_FALSE(filters.afterEverything[0].transformsToLDR);
        EXPECT_TRUE(filters.afterEverything[1].transformsToLDR);
        EXPECT_FALSE(filters.afterOpaque[0].transformsToLDR);
        EXPECT_TRUE(filters.afterOpaque[0].opaqueOnly);
        EXPECT_TRUE(eye->QueryComponent<Camera>()->HasImageFilters());

        plain->SetEnabled(false);
        opaque->SetEnabled(false);
        EXPECT_TRUE(filters.afterOpaque.empty());
        EXPECT_EQ(Components(filters.afterEverything), (std::vector<Object*>{toneMap}));
        plain->SetEnabled(true);
        // Enabling again appends and does not restore the old place: {plain, toneMap} became
        // {toneMap}, and now ends as {toneMap, plain}.
        EXPECT_EQ(Components(filters.afterEverything), (std::vector<Object*>{toneMap, plain}));
    }

    TEST_F(RenderCallbacksTest, ACameraAddedLaterTakesTheFiltersOfEnabledScriptsOnce)
    {
        // Made without a camera, so the scripts are enabled while there is no filter list to join.
        // The camera has to look for them when it arrives.
        GameObject* eye = MakeObject("Eye");
        ManagedBehaviour* enabled = AddScriptTo(*eye, Script<ImageFilterProbe>());
        ManagedBehaviour* disabled = AddScriptTo(*eye, Script<OpaqueFilter>());
        disabled->SetEnabled(false);
        ASSERT_NE(AddComponentByName(*eye, "Camera"), nullptr);
        ImageFilters& filters = FiltersOf(*eye);
        EXPECT_EQ(Components(filters.afterEverything), (std::vector<Object*>{enabled}));
        EXPECT_TRUE(filters.afterOpaque.empty()) << "a disabled script's filter waits for its enabling";
        // Waking the camera again lists nothing twice.
        eye->QueryComponent<Camera>()->AwakeAfterLoad(0);
        EXPECT_EQ(Components(filters.afterEverything), (std::vector<Object*>{enabled}));
        // With the camera present, enabling joins the list at once, without waking the camera
        // again.
        disabled->SetEnabled(true);
        EXPECT_EQ(Components(filters.afterOpaque), (std::vector<Object*>{disabled}));
    }
}

}  // namespace render_callbacks_tests
