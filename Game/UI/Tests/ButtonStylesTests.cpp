// The button state tweens and toggle styles: the state vectors, the transition of each kind
// on the target or the button's target graphic, the extended button's state event, and the
// toggle styles of every kind on and off with the parent's hook.
#include "Game/Tests/GameTestSupport.h"

#include <string>

#include "Game/Common/ExtendedButton.h"
#include "Game/Common/Tween.h"
#include "Game/UI/ButtonStyles.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/FakeForwarders.h"
#include "Managed/UI/Widgets/Image.h"
#include "Managed/UI/Widgets/Toggle.h"
#include "Platform/ClassLibrary/Collections/ArrayList.h"
#include "Platform/ClassLibrary/Collections/Hashtable.h"

namespace button_styles_tests
{

namespace styles_test
{
    // A parent that counts the hook's calls.
    class Target final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(Target, "", "StylesTestTarget", MorvaEngine::ManagedBehaviour, game::IStyleTarget)

    public:
        Target() {}
        void OnStyleApplied(bool value)
        {
            // The checks need both the number of calls and the last argument, because the expected
            // call passes false, and false alone could not be told from a hook that never ran.
            ++calls;
            last = value;
        }
        int32_t calls;
        bool last;
    };
    class ProbeButton final : public game::ExtendedButton
    {
        QUORAX_CLASS(ProbeButton, "", "StylesTestButton", game::ExtendedButton)

    public:
        // Takes the state as a plain number and drives the button without pointer input. State 2
        // is the pressed one: the transition test expects it to end in the pressed vector.
        void Transition(int32_t state) { DoStateTransition((SelectionState)state, true); }
    };
}

QUORAX_REGISTER(styles_test::Target, "GameTests.dll") { QUORAX_CONSTRUCTOR(); }
QUORAX_REGISTER(styles_test::ProbeButton, "GameTests.dll") { QUORAX_CONSTRUCTOR(); }

namespace
{
    using namespace game_test;
    using fake_engine::Recorder;
    using MorvaEngine::Color;
    using MorvaEngine::Vector3;
    // The recorder finds a scripted answer by this full signature text, so the string has to match
    // the engine call letter for letter.
    constexpr const char* kIsPlaying = "MorvaEngine.Application::get_isPlaying()";

    // The comparison is exact, with no tolerance. That holds only while the tested code passes the
    // vectors and colours through unchanged rather than computing them.
    bool Same(Vector3 a, Vector3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
    bool Same(Color a, Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }
    // Makes a new managed string on each call, so the lookup in a tween's argument table works by
    // content, not by identity.
    Ref<System::Object> Key(const char* key) { return Ref<System::String>(QuoraxStringNew(key)); }

    class ButtonStylesTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            // The transition does nothing outside play mode, so playing is the default here. The
            // transition test turns it off for its last step.
            Recorder().SetResult(kIsPlaying, true);
        }
        Ref<TweenCall> LastTween() { return LastLaunchedTween(); }
        int32_t Tweens() { return LaunchedTweens(); }
        Ref<MorvaEngine::Sprite> NewSprite(const char* name)
        {
            // A named engine object is enough, since the tests compare sprites by identity and
            // never look at a picture.
            return Ref<MorvaEngine::Sprite>::FromObject(fake_engine::NewEngineObject(ClassOf<MorvaEngine::Sprite>(), name));
        }
    };

    // [SECTION] StateVectors, StateTransition, ExtendedButton
    TEST_F(ButtonStylesTest, StateVectorsAnswerEachStateAndRefuseOthers)
    {
        Ref<game::StateVectors> v = AddScript<game::StateVectors>("settings");
        // Nothing was assigned after creation, so the duration and the four vectors below are the
        // type's own defaults. Later expectations of 0.5 seconds, 0.9 and 1.1 rest on them.
        EXPECT_EQ(v->duration, 0.5f);
        EXPECT_TRUE(Same(v->GetVector(0), Vector3(1, 1, 1)));
        EXPECT_TRUE(Same(v->GetVector(1), Vector3(1.1f, 1.1f, 1.1f)));
        EXPECT_TRUE(Same(v->GetVector(2), Vector3(0.9f, 0.9f, 0.9f)));
        EXPECT_TRUE(Same(v->GetVector(3), Vector3(1, 1, 1)));
        // The valid states are 0 to 3, so these are the nearest numbers outside on either side.
        for (int32_t state : { 4, -1 })
        {
            try
            {
                v->GetVector(state);
                ADD_FAILURE() << state;
            }
            catch (const QuoraxExceptionWrapper& w)
            {
                // The managed exception travels inside a wrapper, so the catch alone says nothing
                // about its type. The cast gives null for any other type and fails the check.
                EXPECT_NE(As<System::ArgumentOutOfRangeException>(w.Exception()).Get(), nullptr);
            }
        }
    }

    TEST_F(ButtonStylesTest, TransitionTweensTheTargetOrTheButtonsGraphic)
    {
        Ref<MorvaEngine::GameObject> go = Engine().CreateGameObject("button");
        Ref<styles_test::ProbeButton> button = AddScriptTo<styles_test::ProbeButton>(go);
        Ref<MorvaEngine::UI::Image> graphic = AddScript<MorvaEngine::UI::Image>("graphic");
        button->set_targetGraphic(graphic);
        Ref<game::StateTransition> transition = AddScriptTo<game::StateTransition>(go);
        transition->settings = AddScript<game::StateVectors>("settings");
        // Start is called by hand, once the graphic and the settings are in place. It has to run
        // before the first state change, because it is what fills the button field checked next.
        transition->Start();
        ASSERT_EQ(transition->button.Get(), button.Get());

        // Scale, through the button's own state event: no target, so the target graphic.
        button->Transition(2);
        // Stops the test here if nothing was launched, since the lines below read the last tween.
        ASSERT_EQ(Tweens(), 1);
        Ref<TweenCall> scale = LastTween();
        EXPECT_EQ(Utf8(scale->kind), "ScaleTo");
        // The tween belongs to the graphic's object and not to the button's own, which is why the
        // graphic was created on a separate object.
        EXPECT_EQ(scale->target.Get(), graphic->get_gameObject().Get());
        EXPECT_TRUE(Same(Unbox<Vector3>(scale->arguments->get_Item(Key(game::Tween::kScale))), Vector3(0.9f, 0.9f, 0.9f)));
        EXPECT_EQ(Unbox<float>(scale->arguments->get_Item(Key(game::Tween::kTime))), 0.5f);

        // Move, on the set target, with the third key true.
        transition->target = Engine().CreateGameObject("moved");
        // From here on the state method is called directly. Kind 1 with state 1 must move the
        // target to the highlighted vector, 1.1 on each axis.
        transition->settings->kind = 1;
        transition->OnStateChanged(1);
        Ref<TweenCall> move = LastTween();
        EXPECT_EQ(Utf8(move->kind), "MoveTo");
        EXPECT_EQ(move->target.Get(), transition->target.Get());
        EXPECT_TRUE(Same(Unbox<Vector3>(move->arguments->get_Item(Key(game::Tween::kPosition))), Vector3(1.1f, 1.1f, 1.1f)));
        EXPECT_TRUE(Unbox<bool>(move->arguments->get_Item(Key(game::Tween::kIsLocal))));

        // Colour: the target's image takes (x, y, z, 1); a kind past 2 does nothing.
        transition->target = graphic->get_gameObject();
        transition->settings->kind = 2;
        // Three different components show that x, y and z land in red, green and blue in that
        // order. The default 0.9 on each axis would hide a swap.
        transition->settings->pressed = Vector3(0.25f, 0.5f, 0.75f);
        transition->OnStateChanged(2);
        EXPECT_TRUE(Same(graphic->get_color(), Color(0.25f, 0.5f, 0.75f, 1.0f)));
        transition->settings->kind = 3;
        // The count is taken after the colour step, so the check concerns kind 3 alone, whatever
        // the colour change launched.
        const int32_t before = Tweens();
        transition->OnStateChanged(0);
        EXPECT_EQ(Tweens(), before);

        // Not playing: nothing at all.
        Recorder().SetResult(kIsPlaying, false);
        // Kind 0 with state 1 would scale if the application were playing, so an unchanged count
        // can only come from the play check.
        transition->settings->kind = 0;
        transition->OnStateChanged(1);
        EXPECT_EQ(Tweens(), before);
    }

    // [SECTION] ToggleStyleApplier
    class ToggleStyleTest : public ButtonStylesTest
    {
    protected:
        // Lays out three objects: a parent with the hook, a button and the first image; a child
        // with the toggle, the second image and the applier; and a holder with the style and the
        // group. Each call replaces the fixture's fields with new objects, so nothing carries over
        // between cases.
        void Build(bool styledGroup = true)
        {
            Ref<MorvaEngine::GameObject> parent = Engine().CreateGameObject("tab");
            target = AddScriptTo<styles_test::Target>(parent);
            Ref<MorvaEngine::UI::Button> selectable = AddScriptTo<MorvaEngine::UI::Button>(parent);
            image = AddScriptTo<MorvaEngine::UI::Image>(parent);
            selectable->set_targetGraphic(image);
            Ref<MorvaEngine::GameObject> child = Engine().CreateGameObject("toggle", parent);
            toggle = AddScriptTo<MorvaEngine::UI::Toggle>(child);
            second = AddScriptTo<MorvaEngine::UI::Image>(child);
            Ref<MorvaEngine::GameObject> holder = Engine().CreateGameObject("group");
            style = AddScriptTo<game::ToggleStyle>(holder);
            if (styledGroup)
            {
                Ref<game::StyledToggleGroup> group = AddScriptTo<game::StyledToggleGroup>(holder);
                // The applier is never handed the style. It has to reach it through the toggle's
                // group, which is why the link is set here.
                group->style = style;
                toggle->set_group(group);
            }
            else
                toggle->set_group(AddScriptTo<MorvaEngine::UI::ToggleGroup>(holder));
            applier = AddScriptTo<game::ToggleStyleApplier>(child);
            // The on and off values all differ from one another, so a swapped pair or a mix-up of
            // first and second colour fails a check.
            style->onColour = Color(1, 0, 0, 1);
            style->offColour = Color(0, 1, 0, 1);
            style->onColour2 = Color(0, 0, 1, 1);
            style->offColour2 = Color(0.5f, 0.5f, 0.5f, 1);
            style->onSprite = NewSprite("on");
            style->offSprite = NewSprite("off");
            style->onScale = Vector3(2, 2, 2);
            style->offScale = Vector3(0.5f, 0.5f, 0.5f);
        }
        Ref<styles_test::Target> target;
        Ref<MorvaEngine::UI::Image> image, second;
        Ref<MorvaEngine::UI::Toggle> toggle;
        Ref<game::ToggleStyle> style;
        Ref<game::ToggleStyleApplier> applier;
    };

    TEST_F(ToggleStyleTest, EachKindAppliesItsPartsOnAndOff)
    {
        struct Case
        {
            int32_t kind;
            bool colour, sprite, colour2, scale;
        };
        // Kinds 0 to 3 apply one part each: first colour, sprite, second colour, scale. Kind 4
        // joins the sprite and the second colour, and kind 5 applies all four.
        const Case cases[] = {
            { 0, true, false, false, false }, { 1, false, true, false, false }, { 2, false, false, true, false },
            { 3, false, false, false, true }, { 4, false, true, true, false },  { 5, true, true, true, true },
        };
        for (const Case& c : cases)
            for (bool on : { true, false })
            {
                Build();
                style->kind = c.kind;
                // The toggle gets its value before Start, so the checks see what Start applies by
                // itself, not the effect of a later change.
                toggle->set_isOn(on);
                // Parts outside the kind must keep these values. For kind 4 switched on, the first
                // image keeps its colour and scale but gets the on sprite, while the second image
                // turns to (0, 0, 1, 1).
                const Color colourBefore = image->get_color(), colour2Before = second->get_color();
                const Vector3 scaleBefore = image->get_transform()->get_localScale();
                applier->Start();
                const std::string what = std::to_string(c.kind) + (on ? " on" : " off");
                EXPECT_TRUE(Same(image->get_color(), c.colour ? (on ? style->onColour : style->offColour) : colourBefore)) << what;
                // A newly built image has no sprite, so null is the untouched state here.
                EXPECT_EQ(image->get_sprite().Get(), c.sprite ? (on ? style->onSprite : style->offSprite).Get() : nullptr) << what;
                EXPECT_TRUE(Same(second->get_color(), c.colour2 ? (on ? style->onColour2 : style->offColour2) : colour2Before)) << what;
                EXPECT_TRUE(Same(image->get_transform()->get_localScale(), c.scale ? (on ? style->onScale : style->offScale) : scaleBefore))
                    << what;
                // The hook only when on, with false.
                EXPECT_EQ(target->calls, on ? 1 : 0) << what;
                if (on)
                {
                    EXPECT_FALSE(target->last) << what;
                }
            }
    }

    TEST_F(ToggleStyleTest, AllKindWithoutAnOffSpriteKeepsTheSprite)
    {
        Build();
        style->kind = 5;
        style->offSprite = nullptr;
        Ref<MorvaEngine::Sprite> shown = NewSprite("shown");
        // A third sprite, neither the style's on nor its off one, so keeping it cannot be confused
        // with applying something.
        image->set_sprite(shown);
        toggle->set_isOn(false);
        applier->Start();
        EXPECT_EQ(image->get_sprite().Get(), shown.Get());
        // The missing sprite skips only its own part; the colour of the same kind is still
        // applied.
        EXPECT_TRUE(Same(image->get_color(), style->offColour));
    }

    TEST_F(ToggleStyleTest, AGroupThatIsNotStyledEndsTheStartWithTheNullReferenceError)
    {
        // The style still sits on the group's object. Only the group's type differs, so the error
        // shows that the applier does not look for the style beside the group.
        Build(false);
        try
        {
            applier->Start();
            ADD_FAILURE() << "no error";
        }
        catch (const QuoraxExceptionWrapper& w)
        {
            EXPECT_NE(As<System::NullReferenceException>(w.Exception()).Get(), nullptr);
        }
    }
}

}  // namespace button_styles_tests
