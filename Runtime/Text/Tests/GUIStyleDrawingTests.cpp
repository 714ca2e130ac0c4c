// GUIStyle drawing decisions (state selection, content layout, culling) and the native
// label, button and toggle over the real GUI state; the draws they issue on the recording
// device through the clip materials.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Core/Managers/GUIEventManager.h"
#include "Runtime/Core/Utilities/UTF16String.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/Mesh/VertexFormat.h"
#include "Runtime/Objects/GameManagers/GameManager.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/ShaderRuntimeAccess.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Text/GUIClip.h"
#include "Runtime/Text/GUIControls.h"
#include "Runtime/Text/GUIState.h"
#include "Runtime/Text/GUIStyle.h"
#include "Runtime/Text/Tests/TextTestSupport.h"
#include "Runtime/Text/Tests/TextLayoutSupport.h"
#include "Runtime/Textures/Texture2D.h"
#include "Tools/ShaderAuthoring/Builtin/BuiltinShaders.h"
#include "Tools/ShaderAuthoring/ShaderAuthoring.h"

namespace gui_style_drawing_tests
{

namespace
{
    // Checks GUIStyle and the native controls at three levels. The rect calculations are plain
    // functions compared with worked numbers, the state selection and the controls run over the
    // real GUI state with events the tests set up, and the last part counts the passes and draws
    // that reach a recording device. Event and Repaint both prepare display 0's shared event and
    // open the root clip before anything is drawn or clicked. GUI states, the script mapper slot
    // and the clip materials are global, so the fixtures put them back or clean them up after each
    // test.
    class GUIStyleDrawing : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // Gives the texture real 4 by 4 contents, so its instance ID stands for a usable
            // background when a test puts it into a style state.
            m_Background->Reset();
            m_Background->InitTexture(4, 4, kTexFormatRGBA32, 0, 1, -1, 0);
        }
        void TearDown() override { CleanupGUIStates(); }
        InstanceID Background() { return m_Background->GetInstanceID(); }

        // The state's event becomes one of this type at the mouse position, inside the root clip.
        GUIState& Event(int type, float x = 0, float y = 0, uint16_t character = 0)
        {
            // This is the same state on every call, so a reference a test took earlier stays valid
            // and sees the new event. Only the event and the clip are set here: enabled, keyboard
            // focus and hot control carry over from the previous event.
            GUIState& state = GetGUIState(0);
            state.event->type = type;
            state.event->mousePosition = Vector2f(x, y);
            state.event->delta = Vector2f(0, 0);
            state.event->character = character;
            GUIClip::Begin(state.clip, *state.event);
            return state;
        }

        GUIStyle style;
        texttest::Scoped<Texture2D> m_Background;
    };

    TEST_F(GUIStyleDrawing, StatesWithoutABackgroundFallBack)
    {
        // The order must match the slots array below, because the cases use these values as
        // indices into it.
        enum Slot
        {
            kNormal, kHover, kActive, kFocused, kOnNormal, kOnHover, kOnActive, kOnFocused
        };
        GUIStyleState* slots[] = {&style.m_Normal,   &style.m_Hover,   &style.m_Active,   &style.m_Focused,
                                  &style.m_OnNormal, &style.m_OnHover, &style.m_OnActive, &style.m_OnFocused};
        struct Case
        {
            const char* name;
            std::vector<int> withBackground;
            bool hover, active, on, focused, enabled;
            int expected;
        };
        // A state counts as a candidate only if it has a background. With on set and the GUI
        // disabled, on-normal is taken even though on-hover has a background too. If on-normal has
        // none either, the choice drops back to the plain normal state, as in the last case.
        const Case cases[] = {
            {"hover without background", {}, true, false, false, false, true, kNormal},
            {"hover", {kHover}, true, false, false, false, true, kHover},
            {"focus falls back to hover", {kHover}, false, false, false, true, true, kHover},
            {"focus", {kHover, kFocused}, true, false, false, true, true, kFocused},
            {"active over hover", {kHover, kActive}, true, true, false, false, true, kActive},
            {"active needs hover", {kActive}, false, true, false, false, true, kNormal},
            {"disabled", {kHover, kActive}, true, true, false, false, false, kNormal},
            {"on, focused: on-hover", {kOnHover}, false, false, true, true, true, kOnHover},
            {"on without candidate", {kOnNormal}, true, false, true, false, true, kOnNormal},
            {"on, disabled", {kOnNormal, kOnHover}, true, false, true, false, false, kOnNormal},
            {"on, nothing usable", {}, true, false, true, true, true, kNormal},
        };
        for (const Case& c : cases)
        {
            // The slots belong to the fixture's one style, so backgrounds from the previous case
            // must go first. Each slot also gets its own red value, k / 8, so that the colour
            // identifies the chosen slot as well as the address does.
            for (int k = 0; k < 8; ++k)
            {
                slots[k]->m_Background = 0;
                slots[k]->m_TextColor = ColorRGBAf((float)k / 8, 0, 0, 1);
            }
            for (int k : c.withBackground)
                slots[k]->m_Background = Background();
            // SelectState takes no enabled argument; it reads the flag from the GUI state, so the
            // flag has to be set before the call.
            GetGUIState(0).enabled = c.enabled;
            // The result is a reference to one of the style's own members and not a merged copy,
            // which is why its address can be compared.
            const GUIStyleState& chosen = style.SelectState(c.hover, c.active, c.on, c.focused);
            EXPECT_EQ(&chosen, slots[c.expected]) << c.name;
            EXPECT_EQ(chosen.m_TextColor, slots[c.expected]->m_TextColor) << c.name;
        }
    }

    TEST_F(GUIStyleDrawing, ContentRectsByImagePositionAndAlignment)
    {
        struct Case
        {
            const char* name;
            Rectf content;
            Vector2f image, text;
            int position, alignment;
            Vector2f offset;
            Rectf imageRect, textRect;
        };
        // In the first case the row is as high as the text, 12. The image, 10 high, is centred in
        // it at 20 + (12 - 10) / 2 = 21, and the text starts at 10 + 20 + 1 = 31. In the scaled
        // case the height of 5 halves the image to 10 by 5, so it sits at (12 - 5) / 2 = 3.5. The
        // lower right text lands at 100 - 30 + 2 = 72 and 40 - 12 + 3 = 31.
        const Case cases[] = {
            {"image left: text one pixel right of it", {10, 20, 100, 40}, {20, 10}, {30, 12}, 0, 0, {0, 0},
             {10, 21, 20, 10}, {31, 20, 30, 12}},
            {"image left, middle centre", {0, 0, 100, 40}, {20, 10}, {30, 12}, 0, 4, {0, 0}, {25, 15, 20, 10}, {46, 14, 30, 12}},
            {"image left, scaled to the height", {0, 0, 100, 5}, {20, 10}, {30, 12}, 0, 0, {0, 0}, {0, 3.5f, 10, 5}, {11, 0, 30, 12}},
            {"image above, centred", {0, 0, 100, 40}, {20, 10}, {30, 12}, 1, 0, {0, 0}, {5, 0, 20, 10}, {0, 10, 30, 12}},
            {"image only, scaled down", {0, 0, 10, 40}, {20, 10}, {30, 12}, 2, 0, {0, 0}, {0, 0, 10, 5}, {0, 0, 0, 0}},
            {"text only, lower right, offset", {0, 0, 100, 40}, {20, 10}, {30, 12}, 3, 8, {2, 3}, {0, 0, 0, 0}, {72, 31, 30, 12}},
            {"unknown alignment is upper left", {5, 5, 100, 40}, {0, 0}, {30, 12}, 3, 42, {0, 0}, {0, 0, 0, 0}, {5, 5, 30, 12}},
            {"unknown position lays nothing out", {0, 0, 100, 40}, {20, 10}, {30, 12}, 9, 0, {0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
        };
        for (const Case& c : cases)
        {
            // Both rects start at -1, so the zeros expected for a missing image or text prove that
            // the function wrote them. Callers can pass uninitialised rects.
            Rectf image(-1, -1, -1, -1), text(-1, -1, -1, -1);
            GUIStyle::CalcContentRects(c.content, c.image, c.text, c.position, c.alignment, c.offset, image, text);
            EXPECT_EQ(image, c.imageRect) << c.name << ": image " << image.x << ", " << image.y << ", " << image.width << ", " << image.height;
            EXPECT_EQ(text, c.textRect) << c.name << ": text " << text.x << ", " << text.y << ", " << text.width << ", " << text.height;
        }
    }

    // Scrolling by -100 in a view 20 high makes y 100 to 120 of the content visible. The rect from
    // 85 to 105 reaches into that range and is drawn; the one from 85 to 95 ends above it, and the
    // one at 121 starts below it.
    TEST_F(GUIStyleDrawing, ARectWhollyOutsideTheVisibleAreaIsNotDrawn)
    {
        texttest::ScopedDevice scoped;
        GUIState& state = Event(kGUIEventRepaint);
        Vector2f scroll(0, -100);
        GUIClip::Push(state.clip, *state.event, Rectf(0, 0, 50, 20), scroll, Vector2f(0, 0), false);
        // Held by reference, so that the reset in the loop and the check after the draw both act
        // on the device's own matrix.
        Matrix4x4f& mask = scoped.device.GetBuiltinParamValues().matrices[14];
        struct Case
        {
            Rectf rect;
            bool drawn;
        };
        const Case cases[] = {{{0, 10, 50, 20}, false}, {{0, 85, 50, 20}, true}, {{0, 85, 50, 10}, false}, {{0, 121, 50, 10}, false}, {{0, 110, 50, 10}, true}};
        for (const Case& c : cases)
        {
            // The identity has 1 at (0, 0), so any other value there afterwards shows that the
            // draw got past the culling. The style and content are empty, and no other trace of
            // the draw is looked at.
            mask = Matrix4x4f::identity;
            style.Draw(state, c.rect, GUIContent(), false, false, false, false);
            EXPECT_EQ(mask.Get(0, 0) != 1.0f, c.drawn) << c.rect.y;  // the draw loads the mask for the visible area
        }
    }

    // A click needs a press and a release that both fall inside the rect, linked by the hot
    // control. The press makes the button hot, and the release lets go of it wherever the mouse
    // is, but reports a click only inside.
    TEST_F(GUIStyleDrawing, AButtonPressedInsideAndReleasedOutsideIsNotClicked)
    {
        ObjectGUIState object;
        const Rectf rect(10, 10, 50, 20);
        GUIContent content;
        // Plays one event through a complete OnGUI call. The object outlives the calls, so the
        // button finds its list entry again and keeps its ID, which the hot control and the
        // keyboard focus are compared with. BeginOnGUI clears changed and EndOnGUI leaves it
        // alone, so it can be checked after the call.
        auto pass = [&](int type, float x, float y, uint16_t character = 0) {
            GUIState& state = Event(type, x, y, character);
            BeginOnGUI(state, &object);
            const bool clicked = IMGUI::DoButton(state, rect, content, style);
            EndOnGUI(state);
            return clicked;
        };
        GUIState& state = GetGUIState(0);
        // The point 20, 20 lies within x 10 to 60 and y 10 to 30. The press only takes the mouse
        // and uses the event; it never returns true itself.
        EXPECT_FALSE(pass(kGUIEventMouseDown, 20, 20));
        ASSERT_EQ(object.idList.GetEntryCount(), 1);
        EXPECT_EQ(object.idList.GetEntry(0).hint, 2001146706);
        const int32_t id = object.idList.GetEntry(0).id;
        EXPECT_EQ(GetGUIKeyboardState().hotControl, id);
        EXPECT_EQ(state.event->type, kGUIEventUsed);

        EXPECT_FALSE(pass(kGUIEventMouseDrag, 200, 200));
        EXPECT_EQ(state.event->type, kGUIEventUsed);  // the hot control keeps the drag
        // A release far outside still frees the mouse and uses the event, otherwise the button
        // would stay hot for good. It does not set changed.
        EXPECT_FALSE(pass(kGUIEventMouseUp, 200, 200));
        EXPECT_EQ(GetGUIKeyboardState().hotControl, 0);
        EXPECT_EQ(state.event->type, kGUIEventUsed);
        EXPECT_FALSE(state.changed);

        // Pressed and released inside: clicked.
        EXPECT_FALSE(pass(kGUIEventMouseDown, 20, 20));
        EXPECT_TRUE(pass(kGUIEventMouseUp, 21, 21));
        EXPECT_TRUE(state.changed);

        // A press outside is not taken; a release without the hot control is not used.
        EXPECT_FALSE(pass(kGUIEventMouseDown, 100, 100));
        EXPECT_EQ(state.event->type, kGUIEventMouseDown);
        EXPECT_FALSE(pass(kGUIEventMouseUp, 20, 20));
        EXPECT_EQ(state.event->type, kGUIEventMouseUp);

        // Space clicks the button with keyboard focus only.
        EXPECT_FALSE(pass(kGUIEventKeyDown, 0, 0, 32));
        state.keyboardControl = id;
        EXPECT_FALSE(pass(kGUIEventKeyDown, 0, 0, 'a'));
        EXPECT_TRUE(pass(kGUIEventKeyDown, 0, 0, 32));
        EXPECT_EQ(object.idList.GetEntryCount(), 1);  // the same control every time
    }

    // The caller supplies the ID, 77, so no OnGUI call is needed. The press returns the value
    // unchanged and makes the control hot; the release in the same place returns the opposite.
    // Running both start values shows that the toggle inverts and does not merely switch on.
    TEST_F(GUIStyleDrawing, AToggleInvertsItsValueOnAClick)
    {
        const Rectf rect(0, 0, 20, 20);
        GUIContent content;
        for (bool value : {false, true})
        {
            GUIState& state = Event(kGUIEventMouseDown, 5, 5);
            EXPECT_EQ(IMGUI::DoToggle(state, rect, 77, value, content, style), value);
            Event(kGUIEventMouseUp, 5, 5);
            EXPECT_EQ(IMGUI::DoToggle(state, rect, 77, value, content, style), !value);
        }
    }

    TEST_F(GUIStyleDrawing, DrawingAControlMarksTheMouseUsedAndRecordsTooltips)
    {
        texttest::ScopedDevice scoped;
        const std::u16string tip = u"tip";
        GUIContent content;
        // The content points into the string, which therefore has to stay alive for as long as the
        // content is used.
        content.tooltip = tip.data();
        content.tooltipLength = 3;
        const Rectf rect(0, 0, 20, 20);

        // The mouse at 50, 50 is outside the 20 by 20 rect and control 5 has no focus, so the draw
        // leaves no trace in the state.
        GUIState& state = Event(kGUIEventRepaint, 50, 50);
        style.DrawControl(state, rect, content, 5, false);
        EXPECT_FALSE(state.mouseUsed);
        EXPECT_EQ(state.mouseTooltip, nullptr);

        Event(kGUIEventRepaint, 5, 5);
        // Focus and mouse are now both on the control, so one draw records both tooltips. They are
        // separate: the keyboard one follows the focus and the mouse one the hover.
        state.keyboardControl = 5;
        style.DrawControl(state, rect, content, 5, false);
        EXPECT_TRUE(state.mouseUsed);
        ASSERT_NE(state.mouseTooltip, nullptr);
        EXPECT_EQ(state.mouseTooltip->length, 3);
        ASSERT_NE(state.keyboardTooltip, nullptr);

        // Another control holds the mouse: no hover, no mouse tooltip.
        state.SetMouseTooltip(nullptr, 0);
        GetGUIKeyboardState().hotControl = 9;
        style.DrawControl(state, rect, content, 5, false);
        EXPECT_EQ(state.mouseTooltip, nullptr);

        // A label records its tooltip only in a repaint under the mouse.
        GetGUIKeyboardState().hotControl = 0;
        // The mouse is over the label here as well, which leaves the event type as the reason that
        // nothing is recorded.
        Event(kGUIEventLayout, 5, 5);
        IMGUI::DoLabel(state, rect, content, style);
        EXPECT_EQ(state.mouseTooltip, nullptr);
        Event(kGUIEventRepaint, 5, 5);
        IMGUI::DoLabel(state, rect, content, style);
        EXPECT_NE(state.mouseTooltip, nullptr);
    }
}

namespace
{
    // Text positions become bars: one for the rest of the first line, one across the full width
    // between, and one up to the end position. The array has room for these three, and the return
    // value says how many were filled.
    TEST(GUIStyleSelection, ASelectionOverThreeLinesDrawsThreeBars)
    {
        const Rectf area(10, 0, 100, 60);
        Rectf bars[3];
        struct Case
        {
            const char* name;
            Vector2f p0, p1;
            std::vector<Rectf> expected;
        };
        // The area's right edge is 10 + 100 = 110. A bar that ends at a position includes one more
        // pixel, so 20 to 50 is 31 wide, while a bar that runs to the edge does not: 110 - 40 =
        // 70. In the last case the end lies at the left edge, so the line it is on gets no bar of
        // its own.
        const Case cases[] = {
            {"one line", {20, 0}, {50, 0}, {{20, 0, 31, 12}}},
            {"three lines", {40, 0}, {30, 24}, {{40, 0, 70, 12}, {10, 12, 100, 12}, {10, 24, 21, 12}}},
            {"two lines", {40, 0}, {30, 12}, {{40, 0, 70, 12}, {10, 12, 21, 12}}},
            {"ending at a line start", {40, 0}, {10, 24}, {{40, 0, 70, 12}, {10, 12, 100, 12}}},
        };
        for (const Case& c : cases)
        {
            const int count = GUIStyle::CalcSelectionBars(area, c.p0, c.p1, 12, bars);
            ASSERT_EQ(count, (int)c.expected.size()) << c.name;
            for (int k = 0; k < count; ++k)
                EXPECT_EQ(bars[k], c.expected[k]) << c.name << " bar " << k;
        }
    }

    // Unlike the selection bars, the underline adds its extra pixel on lines that run to the edge
    // too. The first is 110 - 40 + 1 = 71 wide, the middle one 101 and the last 30 - 10 + 1 = 21.
    TEST(GUIStyleSelection, ACompositionIsUnderlinedLineByLine)
    {
        dynamic_array<Rectf> bars;
        GUIStyle::CalcCompositionBars(Rectf(10, 0, 100, 60), Vector2f(40, 0), Vector2f(30, 40), 20, bars);
        // Thickness max(0.6, 1) = 1, 18 below each line's top.
        ASSERT_EQ(bars.size(), 3u);
        EXPECT_EQ(bars[0], Rectf(40, 18, 71, 1));
        EXPECT_EQ(bars[1], Rectf(10, 38, 101, 1));
        EXPECT_EQ(bars[2], Rectf(10, 58, 21, 1));

        bars.clear();
        GUIStyle::CalcCompositionBars(Rectf(0, 0, 100, 60), Vector2f(5, 0), Vector2f(30, 40), 0, bars);
        EXPECT_EQ(bars.size(), 1u);  // no line height: one bar, no endless walk
    }
}

// [SECTION] Draw calls on the recording device, with the clip materials' shaders present
namespace
{
    // Adds what real draws need: a script mapper holding the two clip shaders, the materials made
    // from them, a font and a background. Each applied pass is noted by its shader's name, so a
    // test can check the order of the draws as well as their number.
    class GUIStyleDrawCalls : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // The recording device makes no programs: as a device without a renderer it takes
            // the shaders as they are, and passes apply through a recorder.
            m_Device.device.SetRendererKind(kGfxRendererNone);
            s_Applied.clear();
            SetShaderPassApplyFunction(&RecordPass);
            StaticVertexFormat::InitializeAll();
            CreateGlobalShaderState();
            // The slot may be empty, so the saved pointer can be null. It is put back as it was in
            // TearDown.
            m_SavedMapper = GetGameManagerIfExists(kScriptMapperSlot);
            m_Mapper = MORVA_NEW(ScriptMapper, kMemShader)(kMemShader, kCreateObjectDefault);
            m_Mapper->AssignNewInstanceID();
            SetGameManager(kScriptMapperSlot, m_Mapper);
            // Drops clip materials that an earlier test may have left cached, so that the getters
            // below work with the shaders registered here.
            ForgetGUIClipResources();
            for (int kind : {shaderkit::kBuiltinGUITextureClip, shaderkit::kBuiltinGUITextureClipText})
            {
                Shader* shader = shaderkit::ReadBackShader(shaderkit::BuildBuiltinShader(kind));
                ASSERT_NE(shader, nullptr);
                // Keeps the ID and not the pointer, because TearDown must be able to ask whether
                // the shader still exists.
                m_Shaders.push_back(shader->GetInstanceID());
                m_Mapper->GetShaders().Add(PPtr<Shader>(shader), shader->GetName());
            }
            // A fatal failure in SetUp makes googletest skip the test body. A missing shader is
            // then reported here and not as a puzzling draw count later.
            ASSERT_NE(GetGUIClipMaterial(), nullptr);
            ASSERT_NE(GetGUIClipTextMaterial(), nullptr);
            style.m_Font = m_Font.font().GetInstanceID();
            m_Font.Awake();
            m_Background->Reset();
            m_Background->InitTexture(4, 4, kTexFormatRGBA32, 0, 1, -1, 0);
        }
        // Undoes the setup in an order that leaves no global pointing at a deleted object: the
        // callback goes first, cached resources are forgotten before they are deleted, and the
        // mapper leaves its slot before it is destroyed.
        void TearDown() override
        {
            SetShaderPassApplyFunction(nullptr);
            // The pointers must be fetched before the resources are forgotten, since nothing else
            // here holds them for deletion. An entry can be null, so the loop checks each one.
            Object* made[] = {GetGUIClipMaterial(), GetGUIClipTextMaterial(), GetGUIClipTexture()};
            ForgetGUIClipResources();
            for (Object* object : made)
                if (object != nullptr)
                    DeleteObjectInternal(object);
            // Looking the shader up by ID skips one that has already been destroyed, where a
            // stored pointer would dangle.
            for (InstanceID id : m_Shaders)
                if (Object* shader = Object::IDToPointer(id))
                    DeleteObjectInternal(shader);
            // Restores the slot first, so that it never refers to the mapper deleted on the next
            // line.
            SetGameManager(kScriptMapperSlot, m_SavedMapper);
            DeleteObjectInternal(m_Mapper);
            CleanupGUIStates();
        }
        // Opens the root clip for a repaint on display 0. A test that pushes a clip of its own
        // pops it again itself.
        GUIState& Repaint()
        {
            GUIState& state = GetGUIState(0);
            state.event->Init(0);
            state.event->type = kGUIEventRepaint;
            GUIClip::Begin(state.clip, *state.event);
            return state;
        }
        // The device counts from its creation, so tests take the number before a draw and compare
        // the difference.
        int Draws() { return m_Device.device.CountCalls("DrawBuffers"); }
        // The shader of every pass applied, in order; position, colour and uv0 are read.
        static int RecordPass(Shader& shader, int, int, uint32_t, const ShaderPropertySheet*, ShaderPassContext&, int)
        {
            s_Applied.push_back(shader.GetName());
            return (1 << kShaderChannelVertex) | (1 << kShaderChannelColor) | (1 << kShaderChannelTexCoord0);
        }
        // Static because the pass callback is a plain function without access to the fixture. The
        // list therefore outlives a test, and SetUp empties it.
        static inline std::vector<std::string> s_Applied;
        // The content borrows the string's characters without copying them, so the string must
        // outlive every use of the content.
        static GUIContent Text(const std::u16string& text)
        {
            GUIContent content;
            content.text = text.data();
            content.textLength = (int)text.size();
            return content;
        }

        // Members are destroyed in reverse order, so the device also goes last, after the font and
        // the texture.
        texttest::ScopedDevice m_Device;  // first: what the others make lives on it
        texttest::TextModuleScope m_Module;
        texttest::DynamicFont m_Font{texttest::kDejaVuSans, 16, "DejaVu Sans"};
        texttest::Scoped<Texture2D> m_Background;
        ScriptMapper* m_Mapper = nullptr;
        GameManager* m_SavedMapper = nullptr;
        std::vector<InstanceID> m_Shaders;
        GUIStyle style;
    };

    TEST_F(GUIStyleDrawCalls, TextAndBackgroundsAreOneDrawEachAndNothingOutsideTheVisibleArea)
    {
        const std::u16string ab = u"AB";
        GUIState& state = Repaint();
        const char* const kClip = "Hidden/Internal-GUITextureClip";
        const char* const kClipText = "Hidden/Internal-GUITextureClipText";
        struct Case
        {
            const char* name;
            bool background;
            Rectf rect;
            std::vector<std::string> passes;
        };
        // The expected names give the order as well as the count: the background comes first so
        // that the text lies on top of it. The last rect spans y -40 to -20 while the view shows 0
        // to 30, so neither part may be drawn, although a background is set.
        const Case cases[] = {
            {"a label's text", false, {0, 0, 80, 20}, {kClipText}},
            {"a background, then its text", true, {0, 0, 80, 20}, {kClip, kClipText}},
            {"wholly above the scroll view's visible area", true, {0, -40, 80, 20}, {}},
        };
        Vector2f scroll(0, 0);
        GUIClip::Push(state.clip, *state.event, Rectf(0, 0, 100, 30), scroll, Vector2f(0, 0), false);
        for (const Case& c : cases)
        {
            // All the flags passed to Draw are false, so the normal state is the one chosen and
            // only its background matters. An ID of 0 means none.
            style.m_Normal.m_Background = c.background ? m_Background->GetInstanceID() : 0;
            const int before = Draws();
            s_Applied.clear();
            style.Draw(state, c.rect, Text(ab), false, false, false, false);
            EXPECT_EQ(s_Applied, c.passes) << c.name;
            // One draw for each pass: the two letters go out together and not as a draw per glyph.
            EXPECT_EQ(Draws() - before, (int)c.passes.size()) << c.name;
        }
        GUIClip::Pop(state.clip, *state.event);
    }

    // At a width of 50 each of the three words gets its own line. Positions 2 and 12 fall inside
    // the first and the last word, so the selection touches all three lines.
    TEST_F(GUIStyleDrawCalls, ASelectionOverThreeLinesDrawsThreeBarsBeforeTheText)
    {
        style.m_WordWrap = true;
        const std::u16string text = u"AAAA BBBB CCCC";
        GUIState& state = Repaint();
        const Rectf rect(0, 0, 50, 60);
        const int before = Draws();
        s_Applied.clear();
        // From inside the first word to inside the last, which wraps onto the third line.
        style.DrawWithTextSelection(state, rect, Text(text), false, false, false, true, false, 2, 12, ColorRGBAf(1, 1, 1, 1),
                                    ColorRGBAf(0, 0, 1, 1));
        // No state of this style has a background, so the three clip passes can only be the bars.
        // They come before the text pass, since a bar drawn later would cover the letters.
        const std::vector<std::string> expected = {"Hidden/Internal-GUITextureClip", "Hidden/Internal-GUITextureClip",
                                                   "Hidden/Internal-GUITextureClip", "Hidden/Internal-GUITextureClipText"};
        EXPECT_EQ(s_Applied, expected);
        EXPECT_EQ(Draws() - before, 4);
    }
}

}  // namespace gui_style_drawing_tests
