// The game image graphic (sprites, texture, pixels per unit, layout values, its quad), the
// state-publishing selectable with the colour tint group that follows it, and the highlight
// button over the state-sprite button.
#include "Game/Tests/GameTestSupport.h"

#include <math.h>

#include <map>

#include "Game/Common/GameImage.h"
#include "Game/Common/HighlightButton.h"
#include "Game/Common/StateSelectable.h"
#include "Game/Common/Tests/Support/SoundRig.h"
#include "Game/Common/StateSpriteButton.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/Api/Rendering/Texture.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/FakeForwarders.h"
#include "Managed/Api/Tests/FakeEngine/SpatialFakes.h"
#include "Managed/UI/Tests/VertexHelperProbe.h"
#include "Managed/UI/Utility/VertexHelper.h"
#include "Managed/UI/Widgets/Image.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace tint_widget_tests
{

using namespace game_test;
using MorvaEngine::CanvasRenderer;
using MorvaEngine::Color;
using MorvaEngine::GameObject;
using MorvaEngine::Rect;
using MorvaEngine::Sprite;
using MorvaEngine::Texture2D;
using MorvaEngine::UIVertex;
using MorvaEngine::Vector2;
using MorvaEngine::Vector3;
using MorvaEngine::UI::ColorBlock;
using MorvaEngine::UI::VertexHelper;

namespace tint_test
{
    // The protected hooks the engine calls, opened for the tests.
    class ProbeImage final : public game::GameImage
    {
        QUORAX_CLASS(ProbeImage, "", "ProbeImage", game::GameImage)

    public:
        void Enable() { OnEnable(); }
        void Populate(Ref<VertexHelper> vh) { OnPopulateMesh(vh); }
    };

    class ProbeSelectable final : public game::StateSelectable
    {
        QUORAX_CLASS(ProbeSelectable, "", "ProbeSelectable", game::StateSelectable)

    public:
        void Disable() { OnDisable(); }
    };

    // Keeps the cross-fades it is asked for instead of running them: "<name> (r, g, b, a) <duration>".
    class FadeRecorder final : public MorvaEngine::UI::MaskableGraphic
    {
        QUORAX_CLASS(FadeRecorder, "", "FadeRecorder", MorvaEngine::UI::MaskableGraphic)

    public:
        // Overrides the graphic's own cross-fade and never calls the base, so a tint shows up as a
        // line in the list and the canvas renderer's colour stays as it was.
        void CrossFadeColor(MorvaEngine::Color c, float duration, bool ignoreTimeScale, bool useAlpha) override;
        static std::vector<std::string>& Fades()
        {
            // One list for the whole test process, shared by all recorders. It survives from test
            // to test, so a fixture that compares it has to clear it first, as ColorTintGroupTest
            // does at the end of its SetUp.
            static std::vector<std::string> s_Fades;
            return s_Fades;
        }
    };

    class ProbeHighlight final : public game::HighlightButton
    {
        QUORAX_CLASS(ProbeHighlight, "", "ProbeHighlight", game::HighlightButton)

    public:
        // Takes the state as a plain number, so a test can list states in a table. The numbers the
        // tests rely on are 0 and 1 for two unpressed states, 2 for pressed and 3 for disabled.
        void Transition(int32_t state, bool instant) { DoStateTransition((SelectionState)state, instant); }
    };
}
QUORAX_REGISTER(tint_test::ProbeImage, "GameTests.dll") { QUORAX_CONSTRUCTOR(); }
QUORAX_REGISTER(tint_test::ProbeSelectable, "GameTests.dll") { QUORAX_CONSTRUCTOR(); }
QUORAX_REGISTER(tint_test::ProbeHighlight, "GameTests.dll") { QUORAX_CONSTRUCTOR(); }
QUORAX_REGISTER(tint_test::FadeRecorder, "GameTests.dll") { QUORAX_CONSTRUCTOR(); }

void tint_test::FadeRecorder::CrossFadeColor(MorvaEngine::Color c, float duration, bool ignoreTimeScale, bool useAlpha)
{
    char text[160];
    // %g drops trailing zeros, so a colour of 0.5 reads "0.5" and an instant fade ends in "0". A
    // suffix appears only when a flag is false: the plain lines the tests expect therefore also
    // prove that the time scale was ignored and alpha was included.
    snprintf(text, sizeof text, "%s (%g, %g, %g, %g) %g%s%s", quorax_test::Utf8(get_name()).c_str(), c.r, c.g, c.b, c.a, duration,
             ignoreTimeScale ? "" : " scaled", useAlpha ? "" : " no-alpha");
    Fades().push_back(text);
}

namespace
{
    using tint_test::ProbeHighlight;
    using tint_test::ProbeImage;
    using tint_test::ProbeSelectable;

    // What the engine knows of each sprite (test memory: the textures are kept alive by the
    // tests' own references).
    struct SpriteFacts
    {
        QuoraxObject* texture = nullptr;
        float pixelsPerUnit = 100.0f;
        Rect rect;
    };
    // Keyed by the sprite's object address. The fakes below look up with operator[], so a sprite
    // that was never registered gets a fresh entry: no texture, 100 pixels per unit and a default
    // rect.
    std::map<const QuoraxObject*, SpriteFacts> s_Sprites;

    QuoraxObject* SpriteTexture(QuoraxObject* self) { return s_Sprites[self].texture; }
    float SpritePixelsPerUnit(QuoraxObject* self) { return s_Sprites[self].pixelsPerUnit; }
    // The rect comes back through the pointer, matching the reference parameter in the call's
    // signature, while the other two fakes return their value directly.
    void SpriteRect(QuoraxObject* self, Rect* value) { *value = s_Sprites[self].rect; }

    // The order must match the functions array in SetUp, which pairs name and function by index.
    // TearDown walks the same names to undo the replacement.
    constexpr const char* kSpriteCalls[] = { "MorvaEngine.Sprite::get_texture()", "MorvaEngine.Sprite::get_pixelsPerUnit()",
                                             "MorvaEngine.Sprite::INTERNAL_get_rect(MorvaEngine.Rect&)" };

    // Within rounding: a tween's end value is interpolated to its target.
    ::testing::AssertionResult Same(Color a, Color b)
    {
        const float e = 1e-6f;
        if (fabsf(a.r - b.r) <= e && fabsf(a.g - b.g) <= e && fabsf(a.b - b.b) <= e && fabsf(a.a - b.a) <= e)
            return ::testing::AssertionSuccess();
        // Prints only the first colour, so pass the measured one as a and the expected one as b.
        return ::testing::AssertionFailure() << "(" << a.r << ", " << a.g << ", " << a.b << ", " << a.a << ")";
    }

    class TintWidgetTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            // The base fixture has to come first: the spatial fakes and the sprite calls are
            // installed on top of the engine it sets up.
            GameTest::SetUp();
            fake_engine::SpatialFakes::Get().Install();  // a transform's children
            const void* functions[] = { reinterpret_cast<const void*>(&SpriteTexture), reinterpret_cast<const void*>(&SpritePixelsPerUnit),
                                        reinterpret_cast<const void*>(&SpriteRect) };
            // Each function must have exactly the signature its name describes, since the cast to
            // const void* removes every compile-time check.
            for (int i = 0; i < 3; ++i)
                QuoraxAddInternalCall(kSpriteCalls[i], functions[i]);
        }
        void TearDown() override
        {
            // Runs before the base teardown, while the engine is still there, so that the next
            // test does not reach this file's sprite functions.
            for (const char* name : kSpriteCalls)
                Engine().Reinstall(name);
            // The keys are raw addresses. An entry left behind could be picked up by a later
            // sprite that happens to be created at the same address.
            s_Sprites.clear();
            fake_engine::SpatialFakes::Get().Reset();
            GameTest::TearDown();
        }

        Ref<Sprite> NewSprite(const char* name, Ref<Texture2D> texture, float pixelsPerUnit, Rect rect)
        {
            Ref<Sprite> sprite = Ref<Sprite>::FromObject(fake_engine::NewEngineObject(ClassOf<Sprite>(), name));
            // Stores the facts under the new sprite's address; a null texture reference is stored
            // as a null pointer. The map holds no reference of its own to either object.
            s_Sprites[sprite.GetObject()] = { texture.GetObject(), pixelsPerUnit, rect };
            return sprite;
        }
        static Ref<Texture2D> NewTexture(const char* name)
        {
            return Ref<Texture2D>::FromObject(fake_engine::NewEngineObject(ClassOf<Texture2D>(), name));
        }
        // A graphic of class T on a new object (under parent) with a rect transform of that rect
        // and a white canvas renderer, its constructor run.
        template<class T>
        Ref<T> AddGraphic(const char* name, Ref<GameObject> parent, Rect rect = Rect(0, 0, 10, 10))
        {
            // The script is added last, to an object that already has its rect and its renderer.
            // The renderer is set to white explicitly, which gives colour checks a known starting
            // point.
            Ref<GameObject> go = Engine().CreateGameObject(name, parent);
            fake_engine::SpatialFakes::Get().SetRect(Engine().AddComponent(go, ClassOf<MorvaEngine::RectTransform>()), rect);
            Cast<CanvasRenderer>(Engine().AddComponent(go, ClassOf<CanvasRenderer>()))->SetColor(Color::get_white());
            return AddScriptTo<T>(go);
        }
        // Reads the renderer's colour, which tints change, and not the graphic's own colour
        // property.
        static Color RendererColor(Ref<MorvaEngine::UI::Graphic> g) { return g->get_canvasRenderer()->GetColor(); }
    };
}

// [SECTION] GameImage
TEST_F(TintWidgetTest, TheOverrideSpriteShowsButThePixelsPerUnitReadOnlyTheSprite)
{
    Ref<ProbeImage> image = AddGraphic<ProbeImage>("Icon", nullptr);
    Ref<Texture2D> white = NewTexture("white"), atlas = NewTexture("atlas"), own = NewTexture("own");
    // The white texture is a static engine property, so the recorder is told what to return. It is
    // the fallback the image must show when it has neither a sprite nor an override.
    fake_engine::Recorder().SetObjectResult("MorvaEngine.Texture2D::get_whiteTexture()", white.GetObject());
    image->Enable();
    EXPECT_EQ(image->get_mainTexture().Get(), white.Get());  // no sprite at all
    EXPECT_EQ(image->get_preferredWidth(), 0.0f);
    EXPECT_EQ(image->get_preferredHeight(), 0.0f);

    Ref<Sprite> over = NewSprite("over", atlas, 250.0f, Rect(0, 0, 64, 32));
    image->set_overrideSprite(over);
    EXPECT_EQ(image->get_activeSprite().Get(), over.Get());
    EXPECT_EQ(image->get_mainTexture().Get(), atlas.Get());
    // The override's 250 pixels per unit must not count. If it did, this would be 2.5 and the
    // preferred width below 64 / 2.5 = 25.6 instead of 64.
    EXPECT_EQ(image->get_pixelsPerUnit(), 1.0f);  // 100 (no sprite) over 100 (no canvas)
    EXPECT_EQ(image->get_preferredWidth(), 64.0f);
    EXPECT_EQ(image->get_preferredHeight(), 32.0f);

    // Under a canvas its reference pixels per unit divides; the sprite's own now counts.
    Ref<GameObject> canvasGo = Engine().CreateGameObject("Canvas");
    Engine().AddComponent(canvasGo, ClassOf<MorvaEngine::Canvas>());
    // Reparenting after the first reads also checks that the image finds a canvas it gains later
    // and does not stay with the earlier answer of none.
    Engine().SetParent(image->get_gameObject(), canvasGo);
    fake_engine::Recorder().SetResult("MorvaEngine.Canvas::get_referencePixelsPerUnit()", 50.0f);
    // Still no sprite of its own, so 100 / 50 = 2.
    EXPECT_EQ(image->get_pixelsPerUnit(), 2.0f);
    image->set_sprite(NewSprite("own", own, 200.0f, Rect(0, 0, 8, 8)));
    // Now the sprite's own value is used: 200 / 50 = 4. The override goes on supplying the size,
    // 64 / 4 = 16, and the texture.
    EXPECT_EQ(image->get_pixelsPerUnit(), 4.0f);
    EXPECT_EQ(image->get_preferredWidth(), 16.0f);  // the override sprite's rect
    EXPECT_EQ(image->get_mainTexture().Get(), atlas.Get());

    // A destroyed override sprite gives the sprite back.
    Engine().Destroy(over);
    // The image still refers to the override, but a destroyed engine object has to count as null.
    // Both texture and size then fall back to the sprite: 8 / 4 = 2.
    EXPECT_EQ(image->get_mainTexture().Get(), own.Get());
    EXPECT_EQ(image->get_preferredWidth(), 2.0f);

    // The fixed layout values.
    EXPECT_EQ(image->get_minWidth(), 0.0f);
    EXPECT_EQ(image->get_minHeight(), 0.0f);
    EXPECT_EQ(image->get_flexibleWidth(), -1.0f);
    EXPECT_EQ(image->get_flexibleHeight(), -1.0f);
    EXPECT_EQ(image->get_layoutPriority(), 0);
    // The point lies far outside the 10 by 10 rect and there is no camera, yet it is accepted: the
    // image itself filters out no location.
    EXPECT_TRUE(image->IsRaycastLocationValid(Vector2(-1e6f, 1e6f), nullptr));
}

TEST_F(TintWidgetTest, SettingTheSameSpriteTwiceMarksTheImageDirtyOnce)
{
    Ref<game::GameImage> image = AddGraphic<game::GameImage>("Icon", nullptr);
    // The callbacks capture these counters by reference, so they must live as long as the image
    // can still raise a callback.
    int32_t layouts = 0, vertices = 0, materials = 0;
    image->RegisterDirtyLayoutCallback(MorvaEngine::Events::MorvaAction<>::Create([&layouts] { ++layouts; }));
    image->RegisterDirtyVerticesCallback(MorvaEngine::Events::MorvaAction<>::Create([&vertices] { ++vertices; }));
    image->RegisterDirtyMaterialCallback(MorvaEngine::Events::MorvaAction<>::Create([&materials] { ++materials; }));
    Ref<Sprite> a = NewSprite("a", NewTexture("t"), 100.0f, Rect());
    // Null to a is a real change and raises each of the three callbacks once. The next two calls
    // leave their property as it was and must raise none.
    image->set_sprite(a);
    image->set_sprite(a);
    image->set_overrideSprite(nullptr);  // null to null
    EXPECT_EQ(layouts, 1);
    EXPECT_EQ(vertices, 1);
    EXPECT_EQ(materials, 1);
    // Two more real changes, giving 1 + 2 = 3. Clearing the sprite counts even though the
    // override, still a, is what the image shows: each setter compares only its own property.
    image->set_overrideSprite(a);
    image->set_sprite(nullptr);
    EXPECT_EQ(vertices, 3);
}

TEST_F(TintWidgetTest, TheQuadSpansTheRectAndTheWholeTextureAtlasOrNot)
{
    // The rect is given as x, y, width and height, so the corners expected below are (-20, -10)
    // and (-20 + 40, -10 + 30) = (20, 20).
    Ref<ProbeImage> image = AddGraphic<ProbeImage>("Icon", nullptr, Rect(-20, -10, 40, 30));
    image->set_color(Color(0, 1, 0, 0.5f));
    Ref<Sprite> packed = NewSprite("packed", NewTexture("atlas"), 100.0f, Rect(0, 0, 40, 30));
    // Gives the packed sprite a region deep inside its atlas. A mesh that used this region would
    // differ from the one made without a sprite, whereas the loop expects the same quad for both.
    fake_engine::Recorder().SetResult("MorvaEngine.Sprite::INTERNAL_get_textureRect(MorvaEngine.Rect&)", Rect(512, 256, 40, 30));
    for (Ref<Sprite> sprite : { Ref<Sprite>(), packed })
    {
        image->set_sprite(sprite);
        Ref<VertexHelper> vh = New<VertexHelper>();
        // A stray vertex from an earlier use. If the image did not clear the helper, the quad
        // would begin at index 1 and the colour loop would read this vertex first.
        vh->AddVert(Vector3(), MorvaEngine::Color32(), Vector2());  // cleared first
        image->Populate(vh);
        EXPECT_TRUE(ui_test::IsDefaultQuad(vh, -20, -10, 20, 20));
        for (int32_t i = 0; i < 4; ++i)
        {
            UIVertex v{};
            vh->PopulateUIVertex(v, i);
            EXPECT_EQ((int)v.color.g, 255);
            // 0.5 * 255 is 127.5 and the expected byte is 127, so the conversion truncates;
            // rounding would give 128.
            EXPECT_EQ((int)v.color.a, 127);
        }
    }
}

// [SECTION] StateSelectable and ColorTintGroup
namespace
{
    class ColorTintGroupTest : public TintWidgetTest
    {
    protected:
        // A group object with a state selectable and a tint group, and three children: a graphic,
        // an object without one, another graphic (both graphics keep the fades they are asked for).
        void SetUp() override
        {
            TintWidgetTest::SetUp();
            groupGo = Engine().CreateGameObject("Group");
            // The selectable and the children have to exist before Awake, which looks up the
            // selectable on the same object and collects one entry per child.
            selectable = AddScriptTo<ProbeSelectable>(groupGo);
            group = AddScriptTo<game::ColorTintGroup>(groupGo);
            first = AddGraphic<tint_test::FadeRecorder>("First", groupGo);
            Engine().CreateGameObject("Plain", groupGo);
            last = AddGraphic<tint_test::FadeRecorder>("Last", groupGo);
            ColorBlock block = ColorBlock::get_defaultColorBlock();
            // Binary fractions, so doubling them is exact and prints cleanly. Normal becomes
            // (0.25, 0.5, 0.75, 1) and disabled (0.5, 0.5, 0.5, 1); the multiplier applies to
            // alpha as well.
            block.set_normalColor(Color(0.125f, 0.25f, 0.375f, 0.5f));
            block.set_disabledColor(Color(0.25f, 0.25f, 0.25f, 0.5f));
            block.set_colorMultiplier(2.0f);
            block.set_fadeDuration(0.5f);
            group->colors = block;
            group->Awake();
            // Added after Awake has subscribed the group, so listeners run in the order group,
            // then test. Events go into the same list as the fades, which lets a test check that
            // the fades come before the event line.
            selectable->stateChanged->AddListener(StateEventAction::Create([](int32_t state, bool instant) {
                Fades().push_back("event " + std::to_string(state) + (instant ? " instant" : " faded"));
            }));
            // Drops what earlier tests and this setup have recorded, so each test compares only
            // its own lines.
            Fades().clear();
        }
        using StateEventAction = game::StateSelectable::StateEvent::Action;
        static std::vector<std::string>& Fades() { return tint_test::FadeRecorder::Fades(); }
        Ref<GameObject> groupGo;
        Ref<ProbeSelectable> selectable;
        Ref<game::ColorTintGroup> group;
        Ref<tint_test::FadeRecorder> first, last;
    };
    using Texts = std::vector<std::string>;
}

TEST_F(ColorTintGroupTest, TheGroupHoldsOneElementPerChildAndSkipsTheEmptyOne)
{
    // Asserted, not just expected, because the lines below index the list. The child without a
    // graphic keeps its place as a null entry, so positions match child order.
    ASSERT_EQ(group->graphics->get_Count(), 3);
    EXPECT_EQ(group->graphics->get_Item(0).Get(), first.Get());
    EXPECT_TRUE(group->graphics->get_Item(1).Get() == nullptr);
    EXPECT_EQ(group->graphics->get_Item(2).Get(), last.Get());

    // State 7 takes the normal colour, times the multiplier; the empty element is passed over
    // and the graphic after it is tinted too. Without the instant flag the fade takes the
    // block's duration; it always ignores the time scale and includes alpha.
    group->DoStateTransition(7, true);
    group->DoStateTransition(3, false);
    EXPECT_EQ(Fades(), (Texts{ "First (0.25, 0.5, 0.75, 1) 0", "Last (0.25, 0.5, 0.75, 1) 0", "First (0.5, 0.5, 0.5, 1) 0.5",
                               "Last (0.5, 0.5, 0.5, 1) 0.5" }));
}

TEST_F(ColorTintGroupTest, DisablingTheSelectableTintsAtOnceWithTheDisabledColour)
{
    // Calls the selectable's hook and not the group's. The group learns of it only through the
    // published state 3, and the instant flag turns the block's 0.5 duration into 0.
    selectable->Disable();
    EXPECT_EQ(Fades(), (Texts{ "First (0.5, 0.5, 0.5, 1) 0", "Last (0.5, 0.5, 0.5, 1) 0", "event 3 instant" }));
}

TEST_F(ColorTintGroupTest, DisablingTheGroupsObjectTurnsEveryGraphicWhite)
{
    groupGo->SetActive(false);
    group->DoStateTransition(3, true);  // an inactive group does not follow
    // The one call that produces the white pair. The other calls in this test add no line, so a
    // further fade would show in the list.
    group->OnDisable();
    // The object is made active again first, so that in the next step only the group's own enabled
    // flag can hold the transition back.
    groupGo->SetActive(true);
    group->set_enabled(false);
    group->DoStateTransition(3, true);  // nor does a disabled one
    EXPECT_EQ(Fades(), (Texts{ "First (1, 1, 1, 1) 0", "Last (1, 1, 1, 1) 0" }));
}

TEST_F(ColorTintGroupTest, TheSelectablesTransitionsReachTheGroupUntilItIsDestroyed)
{
    selectable->set_interactable(false);  // shows disabled, not instant
    EXPECT_EQ(selectable->get_StateValue(), 3);
    // Destroying the group must remove its listener from the selectable. The later Disable still
    // publishes "event 3 instant", but no fades come before it.
    group->OnDestroy();
    selectable->Disable();
    EXPECT_EQ(Fades(), (Texts{ "First (0.5, 0.5, 0.5, 1) 0.5", "Last (0.5, 0.5, 0.5, 1) 0.5", "event 3 faded", "event 3 instant" }));
}

TEST_F(TintWidgetTest, AGroupWithoutASelectableFollowsNothingAndResetsNothing)
{
    Ref<GameObject> go = Engine().CreateGameObject("Lonely");
    Ref<game::ColorTintGroup> group = AddScriptTo<game::ColorTintGroup>(go);
    Ref<game::GameImage> child = AddGraphic<game::GameImage>("Child", go);
    group->Awake();
    // There is a child with a graphic, yet the list stays empty: without a selectable, Awake does
    // not collect anything. The two hooks called next must cope with that.
    EXPECT_EQ(group->graphics->get_Count(), 0);
    group->OnDisable();
    group->OnDestroy();
    EXPECT_TRUE(Same(RendererColor(child), Color::get_white()));
    // The values a new group starts with when nothing sets them.
    EXPECT_TRUE(group->enabledTint);
    EXPECT_TRUE(group->colors.Equals(ColorBlock::get_defaultColorBlock()));
}

// [SECTION] HighlightButton
TEST_F(TintWidgetTest, TheHighlightButtonShowsItsTargetOnlyWhileHighlighted)
{
    Ref<GameObject> go = Engine().CreateGameObject("Button");
    Ref<ProbeHighlight> button = AddScriptTo<ProbeHighlight>(go);
    Ref<MorvaEngine::UI::Image> target = AddGraphic<MorvaEngine::UI::Image>("Glow", go);
    button->set_targetGraphic(target);
    std::vector<int32_t> states;
    button->stateChanged->AddListener(
        game::StateSelectable::StateEvent::Action::Create([&states](int32_t state, bool) { states.push_back(state); }));

    // One transition, with the target's enabled flag before and after it. State 1 turns the target
    // on, 0 and 2 turn it off, and 3 leaves it alone, which is why 3 appears with both starting
    // values.
    struct Case
    {
        int32_t state;
        bool before, after;
    };
    const Case cases[] = {
        { 1, false, true }, { 0, true, false }, { 2, true, false }, { 3, true, true }, { 3, false, false }, { 1, true, true },
    };
    for (const Case& c : cases)
    {
        // Sets the flag anew for each row, so no row depends on the one before.
        target->set_enabled(c.before);
        button->Transition(c.state, true);
        EXPECT_EQ(target->get_enabled(), c.after) << "state " << c.state << " from " << c.before;
        EXPECT_EQ(button->get_StateValue(), c.state);
    }
    // State 3 appears twice in a row: a repeated state is published again, not filtered out.
    EXPECT_EQ(states, (std::vector<int32_t>{ 1, 0, 2, 3, 3, 1 }));

    // The state-sprite base shows the sprite kept for the state on its target image.
    Ref<Sprite> pressed = NewSprite("pressed", NewTexture("t"), 100.0f, Rect());
    // One slot for each state from 0 to 3, indexed by the state number. Only the pressed slot is
    // filled; the others stay null.
    button->stateSprites = Array<Ref<Sprite>>::New(4);
    button->stateSprites->at(2) = pressed;
    button->Transition(2, false);
    EXPECT_EQ(target->get_sprite().Get(), pressed.Get());
    button->Transition(0, false);  // no sprite for the state: kept
    EXPECT_EQ(target->get_sprite().Get(), pressed.Get());

    // Without a target the transition still publishes its state and does nothing more.
    button->set_targetGraphic(nullptr);
    // With a target, state 0 would turn this image off. It staying on shows that the button no
    // longer touches its former target.
    target->set_enabled(true);
    button->Transition(0, true);
    EXPECT_TRUE(target->get_enabled());
    EXPECT_EQ(states.back(), 0);
}

TEST_F(TintWidgetTest, AStateSpriteButtonClicksWhenPressedButNotForAnInstantOrAnotherState)
{
    game_test::SoundRig rig;
    // The clip is served under the button's own sound name, so the rig can tell a click from any
    // other effect.
    Ref<MorvaEngine::AudioClip> click = rig.ServeClip(game::StateSpriteButton::kClickSound);
    // This button has neither a target graphic nor state sprites, so the click must depend on
    // neither.
    Ref<ProbeHighlight> button = AddScriptTo<ProbeHighlight>(Engine().CreateGameObject("Button"));
    for (int32_t state : { 0, 1, 3 })
        button->Transition(state, false);
    // The pressed state alone is not enough: an instant transition into it must also stay silent,
    // hence 0 plays after all four calls.
    button->Transition(2, true);
    EXPECT_EQ(rig.TakeEffectPlays(click), 0);
    button->Transition(2, false);
    EXPECT_EQ(rig.TakeEffectPlays(click), 1);
    // Without the sound player the press is silent and the state still goes out.
    game::GameSound::ResetForTests();
    button->Transition(2, false);
    EXPECT_EQ(button->get_StateValue(), 2);
}

}  // namespace tint_widget_tests
