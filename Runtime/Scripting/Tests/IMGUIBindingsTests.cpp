// The immediate-mode GUI's internal calls over the engine's GUI core: events, the utility
// calls, styles and style states, and the GUI text's material.
#include <gtest/gtest.h>

#include "Managed/Api/GUI/Event.h"
#include "Managed/Api/GUI/GUIStyle.h"
#include "Managed/Api/GUI/GUIUtility.h"
#include "Runtime/Core/Managers/BuiltinResourceManager.h"
#include "Runtime/Core/Managers/GUIEventManager.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Tests/SerializeTestSupport.h"
#include "Runtime/Scripting/ManagedWrappers.h"
#include "Runtime/Scripting/Tests/ScriptComponentTestSupport.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Text/GUIState.h"
#include "Runtime/Text/GUIStyle.h"
#include "Runtime/Text/GUIText.h"
#include "Runtime/Text/ScriptBindings/EventBindings.h"
#include "Runtime/Text/ScriptBindings/GUILayoutUtilityBindings.h"
#include "Runtime/Text/ScriptBindings/GUISettingsBindings.h"
#include "Runtime/Text/ScriptBindings/GUITextBindings.h"
#include "Runtime/Text/ScriptBindings/GUIStyleBindings.h"
#include "Runtime/Text/ScriptBindings/GUIUtilityBindings.h"

namespace imgui_bindings_tests
{

using namespace scripting_test;
using namespace quorax;

namespace
{
    class IMGUIBindingsTest : public ScriptComponentTest
    {
    protected:
        void SetUp() override
        {
            ScriptComponentTest::SetUp();
            GetGUIEventManager().Clear();
        }
        void TearDown() override
        {
            GetGUIEventManager().Clear();
            CleanupGUIStates();
            ScriptComponentTest::TearDown();
        }
        static ScriptingObjectPtr Obj(Ref<System::Object> object) { return reinterpret_cast<ScriptingObjectPtr>(object.GetObject()); }
        static GUIEvent& Native(Ref<MorvaEngine::Event> e) { return *static_cast<GUIEvent*>(e->GetNativePtr()); }
        static GUIStyle& Native(Ref<MorvaEngine::GUIStyle> s) { return *static_cast<GUIStyle*>(s->GetNativePtr()); }
        // The managed exception a call raised, or null.
        template<class F>
        static Ref<System::Exception> Raised(F&& call)
        {
            try
            {
                call();
            }
            catch (const QuoraxExceptionWrapper& wrapper)
            {
                return wrapper.Exception();
            }
            return nullptr;
        }
    };

    // [SECTION] Events
    TEST_F(IMGUIBindingsTest, ANewEventIsIgnoreWithoutACommandAndItsFieldsRoundTrip)
    {
        Ref<MorvaEngine::Event> e = New<MorvaEngine::Event>(2);
        EXPECT_EQ(e->get_rawType(), 11);
        EXPECT_EQ(Native(e).displayIndex, 2);
        ASSERT_NE(e->get_commandName().Get(), nullptr);
        EXPECT_EQ(e->get_commandName()->get_Length(), 0);
        e->set_keyCode(70000);
        EXPECT_EQ(e->get_keyCode(), 4464) << "the low 16 bits";
        e->set_character(u'\u4e2d');
        EXPECT_EQ(e->get_character(), u'\u4e2d');
        e->set_modifiers(5);
        EXPECT_EQ(e->get_modifiers(), 5);
        Native(e).SetCommandName("Copy");
        EXPECT_EQ(ScriptingStringToCore(EventBindings::get_commandName(Obj(e))), "Copy");
        e->set_type(MorvaEngine::EventType::KeyDown);
        EventBindings::Internal_Use(Obj(e));
        EXPECT_EQ(e->get_rawType(), 12);
    }

    TEST_F(IMGUIBindingsTest, TheTypeIsFilteredByTheStateOfTheEventsDisplay)
    {
        Ref<MorvaEngine::Event> e = New<MorvaEngine::Event>(1);
        e->set_type(MorvaEngine::EventType::KeyDown);
        GetGUIState(1).enabled = false;
        EXPECT_EQ((int)e->get_type(), 11) << "a disabled GUI ignores a key press";
        EXPECT_EQ(e->get_rawType(), 4);
        e->set_type(MorvaEngine::EventType::Repaint);
        EXPECT_EQ((int)e->get_type(), 7);
        GetGUIState(1).enabled = true;
    }

    TEST_F(IMGUIBindingsTest, PopEventTakesTheOldestQueuedEventOrLeavesTheEventAsItWas)
    {
        Ref<MorvaEngine::Event> e = New<MorvaEngine::Event>(0);
        e->set_keyCode(33);
        EXPECT_FALSE(MorvaEngine::Event::PopEvent(e));
        EXPECT_EQ(e->get_keyCode(), 33);
        EXPECT_EQ(e->get_rawType(), 11);

        GUIEvent first;
        first.Init(0);
        first.type = 0;
        first.mousePosition = Vector2f(3, 4);
        GUIEvent second = first;
        second.type = 4;
        GetGUIEventManager().QueueEvent(first);
        GetGUIEventManager().QueueEvent(second);
        EXPECT_TRUE(MorvaEngine::Event::PopEvent(e));
        EXPECT_EQ(e->get_rawType(), 0);
        EXPECT_EQ(Native(e).mousePosition, Vector2f(3, 4));
        EXPECT_EQ(GetGUIEventManager().GetCount(), 1);

        Ref<System::Exception> raised = Raised([] { MorvaEngine::Event::PopEvent(nullptr); });
        ASSERT_NE(raised.Get(), nullptr);
        EXPECT_NE(As<System::NullReferenceException>(raised).Get(), nullptr);
        EXPECT_EQ(GetGUIEventManager().GetCount(), 1) << "a failed pop leaves the queue";
    }

    TEST_F(IMGUIBindingsTest, TheMasterEventBecomesItsDisplaysCurrentEventAndFreesNothingAgain)
    {
        MorvaEngine::Event::Internal_MakeMasterEventCurrent(3);
        Ref<MorvaEngine::Event> master = MorvaEngine::Event::get_current();
        ASSERT_NE(master.Get(), nullptr);
        GUIState& state = GetGUIState(3);
        EXPECT_EQ(state.event, master->GetNativePtr());
        EXPECT_FALSE(state.ownsEvent);
        // The current one again: nothing freed, nothing changed.
        EventBindings::Internal_SetNativeEvent(master->GetNativePtr());
        EXPECT_EQ(state.event, master->GetNativePtr());
        EXPECT_EQ(master->get_rawType(), Native(master).type);
    }

    // [SECTION] Utility, settings and windows
    TEST_F(IMGUIBindingsTest, TheUtilityCallsActOnTheCurrentState)
    {
        GUIState& state = GetGUIState(0);
        GUIUtilityBindings::Internal_SetKeyboardControl(17);
        EXPECT_EQ(state.keyboardControl, 17);
        EXPECT_EQ(GUIUtilityBindings::Internal_GetKeyboardControl(), 17);
        GUIUtilityBindings::Internal_SetHotControl(9);
        EXPECT_EQ(GetGUIKeyboardState().hotControl, 9);
        EXPECT_EQ(GUIUtilityBindings::Internal_GetHotControl(), 9);
        GUIUtilityBindings::Internal_SetHotControl(0);
        state.pixelsPerPoint = 2.0f;
        EXPECT_EQ(GUIUtilityBindings::Internal_GetPixelsPerPoint(), 2.0f);
        EXPECT_EQ(GUIUtilityBindings::Internal_GetGUIDepth(), 0);
        // Outside an OnGUI a control ID is a fresh one.
        const int32_t id = GUIUtilityBindings::GetControlID(5, kFocusPassive);
        EXPECT_EQ(GUIUtilityBindings::GetControlID(5, kFocusPassive), id + 1);
        GUIUtilityBindings::set_systemCopyBuffer(ScriptingStringNew("copied"));
        EXPECT_EQ(ScriptingStringToCore(GUIUtilityBindings::get_systemCopyBuffer()), "copied");
        EXPECT_EQ(GUIUtilityBindings::Internal_GetDefaultSkin(0), nullptr) << "no built-in skin here";
        EXPECT_EQ(GUISettingsBindings::Internal_GetCursorFlashSpeed(), 2.0f);

        Rectf rect(1, 2, 3, 4);
        GUILayoutUtilityBindings::INTERNAL_CALL_Internal_GetWindowRect(7, &rect);
        EXPECT_EQ(rect, Rectf(0, 0, 0, 0)) << "no window";
        const Rectf moved(5, 5, 5, 5);
        GUILayoutUtilityBindings::INTERNAL_CALL_Internal_MoveWindow(7, &moved);
        GUILayoutUtilityBindings::INTERNAL_CALL_Internal_GetWindowRect(7, &rect);
        EXPECT_EQ(rect, Rectf(0, 0, 0, 0));
    }

    // [SECTION] Styles and states
    TEST_F(IMGUIBindingsTest, ANewStyleHasTheNativeDefaults)
    {
        Ref<MorvaEngine::GUIStyle> style = New<MorvaEngine::GUIStyle>();
        EXPECT_TRUE(style->get_richText());
        EXPECT_TRUE(style->get_stretchWidth());
        EXPECT_FALSE(style->get_stretchHeight());
        EXPECT_EQ(style->get_fontSize(), 0);
        EXPECT_EQ(style->get_name()->get_Length(), 0);
    }

    TEST_F(IMGUIBindingsTest, ACopiedStyleHasEveryFieldAndChangesOnItsOwn)
    {
        Ref<MorvaEngine::GUIStyle> source = New<MorvaEngine::GUIStyle>();
        source->set_name(Ref<System::String>(reinterpret_cast<QuoraxString*>(ScriptingStringNew("button"))));
        GUIStyle& s = Native(source);
        s.m_Focused.m_TextColor = ColorRGBAf(1, 0, 0, 1);
        s.m_Padding.m_Left = 6;
        s.m_Alignment = 4;
        s.m_WordWrap = true;
        s.m_ContentOffset = Vector2f(2, 3);
        s.clipOffset = Vector2f(4, 5);
        s.m_FixedWidth = 30;
        s.m_FontSize = 12;
        s.m_FontStyle = 2;
        s.m_StretchHeight = true;
        Ref<MorvaEngine::GUIStyle> copy = New<MorvaEngine::GUIStyle>(source);
        GUIStyle& c = Native(copy);
        EXPECT_NE(&c, &s);
        EXPECT_EQ(c.m_Name, "button");
        EXPECT_EQ(c.m_Focused, s.m_Focused);
        EXPECT_EQ(c.m_Padding, s.m_Padding);
        EXPECT_EQ(c.m_Alignment, 4);
        EXPECT_TRUE(c.m_WordWrap);
        EXPECT_EQ(c.m_ContentOffset, Vector2f(2, 3));
        EXPECT_EQ(c.clipOffset, Vector2f(4, 5));
        EXPECT_EQ(c.m_FixedWidth, 30.0f);
        EXPECT_EQ(c.m_FontSize, 12);
        EXPECT_EQ(c.m_FontStyle, 2);
        EXPECT_TRUE(c.m_StretchHeight);
        copy->set_fontSize(20);
        EXPECT_EQ(source->get_fontSize(), 12);
    }

    TEST_F(IMGUIBindingsTest, CopyingANullStyleRaisesAndLeavesTheNewStyleWithout)
    {
        Ref<MorvaEngine::GUIStyle> style = New<MorvaEngine::GUIStyle>();
        ScriptingObjectPtr self = Obj(style);
        GUIStyleBindings::Cleanup(self);
        ASSERT_EQ(style->GetNativePtr(), nullptr);
        Ref<System::Exception> raised = Raised([&] { GUIStyleBindings::InitCopy(self, nullptr); });
        ASSERT_NE(raised.Get(), nullptr);
        EXPECT_EQ(ScriptingStringToCore(reinterpret_cast<ScriptingStringPtr>(raised->get_Message().GetObject())), "GetRef");
        EXPECT_EQ(style->GetNativePtr(), nullptr) << "the new style is freed again";
    }

    TEST_F(IMGUIBindingsTest, StatesAndOffsetsAreAddressedByIndexAndOutsideIndicesChangeNothing)
    {
        Ref<MorvaEngine::GUIStyle> style = New<MorvaEngine::GUIStyle>();
        ScriptingObjectPtr self = Obj(style);
        GUIStyle& native = Native(style);
        GUIStyleState state;
        state.m_TextColor = ColorRGBAf(0, 1, 0, 1);
        state.m_Background = 42;
        GUIStyleBindings::AssignStyleState(self, 3, &state);
        EXPECT_EQ(native.m_Focused, state);
        const GUIStyleState untouched;
        for (const GUIStyleState* other : {&native.m_Normal, &native.m_Hover, &native.m_Active, &native.m_OnNormal, &native.m_OnHover,
                                           &native.m_OnActive, &native.m_OnFocused})
            EXPECT_EQ(*other, untouched);
        void* pointer = &state;
        GUIStyleBindings::INTERNAL_CALL_GetStyleStatePtr(self, 7, &pointer);
        EXPECT_EQ(pointer, &native.m_OnFocused);
        for (int32_t index : {-1, 8})
        {
            GUIStyleBindings::INTERNAL_CALL_GetStyleStatePtr(self, index, &pointer);
            EXPECT_EQ(pointer, nullptr) << index;
            GUIStyleBindings::AssignStyleState(self, index, &state);
        }
        RectOffset offset;
        offset.m_Top = 9;
        GUIStyleBindings::AssignRectOffset(self, 2, &offset);
        EXPECT_EQ(native.m_Padding, offset);
        GUIStyleBindings::INTERNAL_CALL_GetRectOffsetPtr(self, 0, &pointer);
        EXPECT_EQ(pointer, &native.m_Border);
        for (int32_t index : {-1, 4})
        {
            GUIStyleBindings::INTERNAL_CALL_GetRectOffsetPtr(self, index, &pointer);
            EXPECT_EQ(pointer, nullptr) << index;
            GUIStyleBindings::AssignRectOffset(self, index, &offset);
        }
        EXPECT_EQ(native.m_Border, RectOffset());
        EXPECT_EQ(native.m_Overflow, RectOffset());
    }

    TEST_F(IMGUIBindingsTest, ANullFontReadsBackAsNull)
    {
        Ref<MorvaEngine::GUIStyle> style = New<MorvaEngine::GUIStyle>();
        GUIStyleBindings::SetFontInternal(Obj(style), nullptr);
        EXPECT_EQ(GUIStyleBindings::GetFontInternal(Obj(style)), nullptr);
        EXPECT_EQ(Native(style).m_Font, 0);
    }

    TEST_F(IMGUIBindingsTest, AMeasurementOfANullContentWarnsAndMeasuresNothing)
    {
        Ref<MorvaEngine::GUIStyle> style = New<MorvaEngine::GUIStyle>();
        serializetest::LogCapture log;
        Vector2f size(-1, -1);
        GUIStyleBindings::Internal_CalcSize(style->GetNativePtr(), nullptr, &size);
        EXPECT_EQ(log.Count("GUIContent is null. Use GUIContent.none."), 1);
        EXPECT_EQ(size, Vector2f(0, 0)) << "no font anywhere: an empty content of no height";
    }

    // [SECTION] GUI text
    TEST_F(IMGUIBindingsTest, AGUITextsMaterialIsOneInstanceMadeOnce)
    {
        BuiltinResourceManager* resources = GetBuiltinResourceManager();
        ASSERT_NE(resources, nullptr);
        resources->InitializeResources();
        GameObject* go = CreateGameObjectWithHideFlags("Text", true, 0, "Transform", "GUIText", nullptr);
        m_GameObjects.push_back(go->GetInstanceID());
        TextRenderingPrivate::GUIText* text = go->QueryComponent<TextRenderingPrivate::GUIText>();
        ASSERT_NE(text, nullptr);
        // "Font.mat", the built-in font's material, stood in for.
        const InstanceID fontMat = resources->GetResourceInstanceID(::TypeOf<Material>(), "Font.mat");
        Material* builtin = static_cast<Material*>(Object::CreateInstanceOfType(::TypeOf<Material>(), fontMat, kMemBaseObject,
                                                                                  kCreateObjectDefault));
        builtin->SetName("Font Material");
        auto materials = [] {
            dynamic_array<Object*> all(kMemTempAlloc);
            Object::FindObjectsOfType(::TypeOf<Material>(), all);
            return (int)all.size();
        };
        const int before = materials();
        ScriptingObjectPtr managed = GetOrCreateManagedWrapper(text);
        ScriptingObjectPtr first = GUITextBindings::get_material(managed);
        ASSERT_NE(first, nullptr);
        Material* own = ScriptingObjectToNative<Material>(first);
        EXPECT_NE(own, builtin);
        EXPECT_STREQ(own->GetName(), "Font Material (Instance)");
        EXPECT_EQ(text->m_Material.GetInstanceID(), own->GetInstanceID());
        EXPECT_EQ(GUITextBindings::get_material(managed), first) << "the second read copies nothing";
        EXPECT_EQ(materials(), before + 1);
        DestroyObjectImmediate(go);
        m_GameObjects.clear();
        DeleteObjectInternal(own);
        DeleteObjectInternal(builtin);
        resources->DestroyAllResources();
    }
}

}  // namespace imgui_bindings_tests
