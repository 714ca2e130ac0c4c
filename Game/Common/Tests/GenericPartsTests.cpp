// The generic operations over their callers' types: parts added to a screen through its part
// factory (tracked, panel and owned parts), the factory call with a component's transform,
// a text asset handed to a parser, and a list's last element.
#include "Game/Tests/GameTestSupport.h"

#include <string>
#include <vector>

#include "Game/UI/ScreenParts.h"
#include "Game/Common/UiUtil.h"
#include "Game/Common/baseFun/BundleManager.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/FakeForwarders.h"
#include "Managed/Api/Tests/FakeEngine/SpatialFakes.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace generic_parts_tests
{

using namespace game_test;
using MorvaEngine::GameObject;

namespace parts_test
{
    // One list for the parts and the screen, so a test can compare the order of what they did. It
    // is created on first use and emptied by the fixture before every test.
    std::vector<std::string>& Notes()
    {
        static std::vector<std::string> notes;
        return notes;
    }

    // Adds nothing to its base: being a TrackedPart is what makes AddPart enter it in the screen's
    // list.
    class Tracked final : public game::TrackedPart
    {
        QUORAX_CLASS(Tracked, "", "PartsTracked", game::TrackedPart)

    public:
        Tracked() {}
    };

    // Neither tracked nor a panel, so AddPart should create it and do nothing more.
    class Plain final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(Plain, "", "PartsPlain", MorvaEngine::ManagedBehaviour)

    public:
        Plain() {}
    };

    // Follows its owner's events; made by its own factory on a new object ("Gone" comes back
    // destroyed).
    class Follower final : public game::OwnedPart
    {
        QUORAX_CLASS(Follower, "", "PartsFollower", game::OwnedPart)

    public:
        Follower() {}
        // The note carries the object's name as well as the event, which shows which of several
        // followers was called.
        void OnFirst() override { Notes().push_back("first " + Utf8(get_name())); }
        void OnSecond() override { Notes().push_back("second " + Utf8(get_name())); }
        void OnThird() override { Notes().push_back("third " + Utf8(get_name())); }
        // AddOwnedPart hands its arguments after the owner to this factory. The number is not
        // used; it shows that more than one argument gets through.
        static Ref<Follower> Create(const char* name, int32_t)
        {
            Ref<GameObject> go = FakeEngine::Get().CreateGameObject(name);
            Ref<Follower> part = Cast<Follower>(FakeEngine::Get().AddComponent(go, ClassOf<Follower>()));
            // The reference is still returned after the destruction, so the caller receives a part
            // that is not a null reference but is already gone in the engine.
            if (std::string(name) == "Gone")
                FakeEngine::Get().Destroy(part);
            return part;
        }
    };

    // A screen whose part factory puts a T on a new object of that name (a canvas too for
    // names beginning "Canvas"), noting the argument.
    class Screen final : public System::Object
    {
        QUORAX_CLASS(Screen, "", "PartsScreen", System::Object)

    public:
        Screen() { parts = New<System::Collections::Generic::List<Ref<game::TrackedPart>>>(); }
        // A template because the helpers choose the part type: AddPart<T> ends up here with the
        // same T.
        template<class T>
        Ref<T> CreatePart(Ref<System::String> name, Ref<System::Object> argument)
        {
            // Noted before the object is made, and the argument is recorded merely as present or
            // absent.
            Notes().push_back("create " + Utf8(name) + (argument.Get() != nullptr ? " with argument" : ""));
            Ref<GameObject> go = FakeEngine::Get().CreateGameObject(Utf8(name).c_str());
            // A search from position 0 that must match at 0 is a starts-with test: "Canvas panel"
            // gets a canvas, "Bare panel" does not.
            if (Utf8(name).rfind("Canvas", 0) == 0)
                FakeEngine::Get().AddComponent(go, ClassOf<MorvaEngine::Canvas>());
            return Cast<T>(FakeEngine::Get().AddComponent(go, ClassOf<T>()));
        }
        // AddPart puts tracked parts in here; CreatePart itself leaves the list untouched.
        Ref<System::Collections::Generic::List<Ref<game::TrackedPart>>> parts;
    };

    // The least an owner needs here: an events object, made in the constructor so that parts can
    // subscribe at once.
    class Owner final : public System::Object
    {
        QUORAX_CLASS(Owner, "", "PartsOwner", System::Object)

    public:
        Owner() { events = New<game::PartEvents>(); }
        Ref<game::PartEvents> events;
    };

    // The parser of the text-asset loads and the factory of the transform form.
    struct Parsed
    {
        // Packs both inputs into one text, for example "text a" or "none b", so a single
        // comparison shows whether an asset arrived and which argument came with it.
        static std::string ParseText(Ref<MorvaEngine::TextAsset> asset, Ref<System::Object> argument)
        {
            return std::string(asset.Get() != nullptr ? "text" : "none") + " " + Utf8(Cast<System::String>(argument));
        }
        // True for the argument 7 together with the component's own transform; anything else gives
        // false, so the result tells whether both were passed on correctly.
        static bool Create(Ref<MorvaEngine::Component> component, int32_t argument, Ref<MorvaEngine::Transform> transform)
        {
            return argument == 7 && transform.Get() == component->get_transform().Get();
        }
    };
}

QUORAX_REGISTER(parts_test::Tracked, "GameTests.dll") { QUORAX_CONSTRUCTOR(); }
QUORAX_REGISTER(parts_test::Plain, "GameTests.dll") { QUORAX_CONSTRUCTOR(); }
QUORAX_REGISTER(parts_test::Follower, "GameTests.dll") { QUORAX_CONSTRUCTOR(); }
QUORAX_REGISTER(parts_test::Screen, "GameTests.dll")
{
    QUORAX_CONSTRUCTOR();
    QUORAX_FIELD(parts);
}
QUORAX_REGISTER(parts_test::Owner, "GameTests.dll")
{
    QUORAX_CONSTRUCTOR();
    QUORAX_FIELD(events);
}

namespace
{
    using fake_engine::Recorder;
    using game::ScreenParts;
    using parts_test::Notes;
    using Strings = std::vector<std::string>;
    // These names have to match the recorder's spelling exactly. A mistyped one would count zero
    // calls, and the checks that expect zero would then pass without testing anything.
    constexpr const char* kOverrideSorting = "MorvaEngine.Canvas::set_overrideSorting(System.Boolean)";
    constexpr const char* kSiblingIndex = "MorvaEngine.Transform::SetSiblingIndex(System.Int32)";

    // Adds the spatial fakes to the base fixture and clears the state the tests here share: the
    // notes, the fakes and the bundle manager's resource loader.
    class GenericPartsTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            fake_engine::SpatialFakes::Get().Install();
            Notes().clear();
        }
        void TearDown() override
        {
            // The loader is static, and the text-asset test installs one; dropped here, it does
            // not answer loads in later tests.
            game::BundleManager::resourceLoader = nullptr;
            fake_engine::SpatialFakes::Get().Reset();
            GameTest::TearDown();
        }
        static Ref<System::String> S(const char* text) { return Ref<System::String>(QuoraxStringNew(text)); }
    };

    // Four parts go through one call but differ in what follows their creation: a tracked part
    // joins the list, a panel with a canvas has its sorting override turned off, and the rest are
    // left as made.
    TEST_F(GenericPartsTest, AddedPartsJoinTheListWhenTrackedAndPanelsLoseTheirSortingOverride)
    {
        Ref<parts_test::Screen> screen = New<parts_test::Screen>();
        Ref<parts_test::Tracked> tracked = ScreenParts::AddPart<parts_test::Tracked>(screen, S("Score"), S("arg"));
        ScreenParts::AddPart<parts_test::Plain>(screen, S("Plain"), nullptr);
        ScreenParts::AddPart<game::PanelBase>(screen, S("Bare panel"), nullptr);
        EXPECT_EQ(Recorder().Count(kOverrideSorting), 0u);  // a panel without a canvas
        ScreenParts::AddPart<game::PanelBase>(screen, S("Canvas panel"), nullptr);
        EXPECT_EQ(Notes(), (Strings{ "create Score with argument", "create Plain", "create Bare panel", "create Canvas panel" }));
        // One entry after four additions: the plain part and both panels stayed out.
        ASSERT_EQ(screen->parts->get_Count(), 1);
        EXPECT_EQ(screen->parts->get_Item(0).Get(), tracked.Get());
        ASSERT_EQ(Recorder().Count(kOverrideSorting), 1u);
        EXPECT_EQ(Recorder().Last(kOverrideSorting)->args, "<Canvas>, false");
        // With a null screen there is no factory to ask, and the call raises.
        Raised<System::NullReferenceException>([&] { ScreenParts::AddPart<parts_test::Tracked>(Ref<parts_test::Screen>(), S("x"), nullptr); });
    }

    TEST_F(GenericPartsTest, APanelPartAddedAtAnIndexMovesThereAndOtherPartsStay)
    {
        Ref<parts_test::Screen> screen = New<parts_test::Screen>();
        // The index 2 is ignored for a part that is not a panel: it is created, but no move is
        // recorded.
        ScreenParts::AddPartAt<parts_test::Tracked>(screen, S("Score"), 2);
        EXPECT_EQ(Recorder().Count(kSiblingIndex), 0u);
        EXPECT_EQ(screen->parts->get_Count(), 0);  // only AddPart tracks
        ScreenParts::AddPartAt<game::PanelBase>(screen, S("Panel"), 3);
        ASSERT_EQ(Recorder().Count(kSiblingIndex), 1u);
        EXPECT_EQ(Recorder().Last(kSiblingIndex)->args, "<Transform>, 3");
        // Neither note says "with argument": this form passes none to the factory.
        EXPECT_EQ(Notes(), (Strings{ "create Score", "create Panel" }));
    }

    // Two followers are made for one owner, one alive and one already destroyed, and then all
    // three events are raised once.
    TEST_F(GenericPartsTest, AnOwnedPartTakesItsOwnerAndFollowsItsThreeEventsUnlessItIsGone)
    {
        Ref<parts_test::Owner> owner = New<parts_test::Owner>();
        Ref<parts_test::Follower> part = ScreenParts::AddOwnedPart<parts_test::Follower>(owner, "Tile", 1);
        EXPECT_EQ(part->owner.Get(), owner.Get());
        Ref<parts_test::Follower> gone = ScreenParts::AddOwnedPart<parts_test::Follower>(owner, "Gone", 2);
        // The destroyed part is handed back to the caller but never bound to the owner.
        EXPECT_EQ(gone->owner.Get(), nullptr);
        owner->events->first.Invoke();
        owner->events->second.Invoke();
        owner->events->third.Invoke();
        // Three notes for three events. Had the destroyed part been subscribed, there would be
        // notes for "Gone" among them.
        EXPECT_EQ(Notes(), (Strings{ "first Tile", "second Tile", "third Tile" }));
        Raised<System::NullReferenceException>([] { ScreenParts::AddOwnedPart<parts_test::Follower>(Ref<parts_test::Owner>(), "Tile", 1); });
    }

    TEST_F(GenericPartsTest, TheTransformFormHandsTheComponentsTransformToTheFactory)
    {
        Ref<MorvaEngine::Component> component = AddScript<parts_test::Plain>("Host");
        EXPECT_TRUE(ScreenParts::CreateWithTransform<parts_test::Parsed>(component, 7));
        // The same component with another number turns the answer to false, so both the argument
        // and the factory's result are passed through.
        EXPECT_FALSE(ScreenParts::CreateWithTransform<parts_test::Parsed>(component, 8));
    }

    TEST_F(GenericPartsTest, ATextAssetGoesToTheParserAndAnyOtherAssetAsNothing)
    {
        // Static because the loader's lambda captures nothing and still has to reach both assets.
        static Ref<MorvaEngine::Object> s_Text, s_Other;
        s_Text = Ref<MorvaEngine::Object>::FromObject(fake_engine::NewEngineObject(ClassOf<MorvaEngine::TextAsset>(), "rules"));
        // A game object serves as an asset that exists but is not a text asset.
        s_Other = Engine().CreateGameObject("NotText");
        // Knows two names in lower case and answers null for others. The test asks for "Rules"
        // with a capital, so the name must be lowered before it gets here.
        game::BundleManager::resourceLoader = game::ResourceLoader::Create([](int32_t, Ref<System::String> name, Ref<System::String>, Ref<System::String>) {
            const std::string text = Utf8(name);
            return text == "rules" ? s_Text : text == "other" ? s_Other : Ref<MorvaEngine::Object>();
        });
        EXPECT_EQ(game::AssetUtil::LoadTextFor<parts_test::Parsed>(S("Rules"), S("a")), "text a");
        EXPECT_EQ(game::AssetUtil::LoadTextFor<parts_test::Parsed>(S("other"), S("b")), "none b");
        // A failed load does not skip the parser: it is called with null and still receives its
        // argument, just as for an asset of the wrong type.
        EXPECT_EQ(game::AssetUtil::LoadTextFor<parts_test::Parsed>(S("gone"), S("c")), "none c");
        // The statics outlive the test, so their references are let go here.
        s_Text = nullptr;
        s_Other = nullptr;
    }

    TEST_F(GenericPartsTest, LastOfReadsTheElementAtCountMinusOne)
    {
        Ref<System::Collections::Generic::List<int32_t>> list = New<System::Collections::Generic::List<int32_t>>();
        // On an empty list, count minus one is -1, and the list's own range check raises; no
        // default value is returned.
        Raised<System::ArgumentOutOfRangeException>([&] { game::ListUtil::LastOf<int32_t>(list); });
        list->Add(4);
        list->Add(9);
        EXPECT_EQ(game::ListUtil::LastOf<int32_t>(list), 9);
        // The same read for a reference type, where the element itself comes back and not a
        // number.
        Ref<System::Collections::Generic::List<Ref<System::String>>> texts = New<System::Collections::Generic::List<Ref<System::String>>>();
        texts->Add(S("a"));
        texts->Add(S("z"));
        EXPECT_EQ(Utf8(game::ListUtil::LastOf<Ref<System::String>>(texts)), "z");
    }
}

}  // namespace generic_parts_tests
