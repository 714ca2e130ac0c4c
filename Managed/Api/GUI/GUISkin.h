#pragma once
// [SECTION] MorvaEngine.GUISkin and MorvaEngine.GUISettings: a skin bundles twenty built-in
// style slots, any number of custom styles, a font and the text-editing settings; it looks
// styles up by name ignoring case (custom styles win over the slots of the same key) and
// installs itself as the current skin of the GUI.

#include "Managed/Api/Core/Object.h"
#include "Managed/Api/Math/Color.h"
#include "Platform/ClassLibrary/Collections/Interfaces.h"
#include "Platform/ClassLibrary/Delegate.h"

namespace MorvaEngine
{
    class Font;
    class GUIStyle;

    class GUISettings final : public System::Object
    {
        QUORAX_CLASS(GUISettings, "MorvaEngine", "GUISettings", System::Object)

    public:
        GUISettings();
        bool get_doubleClickSelectsWord() const { return m_DoubleClickSelectsWord; }
        bool get_tripleClickSelectsLine() const { return m_TripleClickSelectsLine; }
        Color get_cursorColor() const { return m_CursorColor; }
        // The stored period when it is 0 or more, else the platform's.
        float get_cursorFlashSpeed();
        Color get_selectionColor() const { return m_SelectionColor; }
        // The stored value as it is (negative: the platform's).
        float GetStoredCursorFlashSpeed() const { return m_CursorFlashSpeed; }
        static float Internal_GetCursorFlashSpeed();

        // Loading and tests write the serialized values.
        void SetStored(bool doubleClickSelectsWord, bool tripleClickSelectsLine, Color cursorColor, float cursorFlashSpeed,
                       Color selectionColor);

    private:
        bool m_DoubleClickSelectsWord;
        bool m_TripleClickSelectsLine;
        Color m_CursorColor;
        float m_CursorFlashSpeed;
        Color m_SelectionColor;
    };

    class GUISkin final : public ScriptableObject
    {
        QUORAX_CLASS(GUISkin, "MorvaEngine", "GUISkin", ScriptableObject)

    public:
        static constexpr int32_t kSlotCount = 20;
        class SkinChangedDelegate final : public System::MulticastDelegate, public quorax::DelegateType<SkinChangedDelegate, void()>
        {
            QUORAX_CLASS(SkinChangedDelegate, "MorvaEngine", "SkinChangedDelegate", System::MulticastDelegate)
        };

        GUISkin();
        void OnEnable() { RefreshStyles(); }

        Ref<Font> get_font() const { return m_Font; }
        void set_font(Ref<Font> value);
        // Slots 1 to 20; the controls use 2 button, 3 toggle, 4 label, 5 text field.
        Ref<GUIStyle> GetSlot(int32_t slot);
        void SetSlot(int32_t slot, Ref<GUIStyle> value);
        Ref<GUIStyle> get_box() { return GetSlot(1); }
        void set_box(Ref<GUIStyle> value) { SetSlot(1, value); }
        Ref<GUIStyle> get_button() { return GetSlot(2); }
        void set_button(Ref<GUIStyle> value) { SetSlot(2, value); }
        Ref<GUIStyle> get_toggle() { return GetSlot(3); }
        void set_toggle(Ref<GUIStyle> value) { SetSlot(3, value); }
        Ref<GUIStyle> get_label() { return GetSlot(4); }
        void set_label(Ref<GUIStyle> value) { SetSlot(4, value); }
        Ref<GUIStyle> get_textField() { return GetSlot(5); }
        void set_textField(Ref<GUIStyle> value) { SetSlot(5, value); }
        Ref<GUIStyle> get_textArea() { return GetSlot(6); }
        void set_textArea(Ref<GUIStyle> value) { SetSlot(6, value); }
        Ref<GUIStyle> get_window() { return GetSlot(7); }
        void set_window(Ref<GUIStyle> value) { SetSlot(7, value); }
        Ref<Array<Ref<GUIStyle>>> get_customStyles() const { return m_CustomStyles; }
        void set_customStyles(Ref<Array<Ref<GUIStyle>>> value);
        Ref<GUISettings> get_settings() const { return m_Settings; }

        static Ref<GUIStyle> get_error();
        static Ref<SkinChangedDelegate> get_skinSwitched() { return s_SkinSwitched; }
        static void set_skinSwitched(Ref<SkinChangedDelegate> value) { s_SkinSwitched = value; }
        static Ref<GUISkin> get_current() { return s_Current; }

        void RefreshStyles();
        void FillStyleCache();
        // The named style (ignoring case), or null; logs an error on a destroyed skin.
        Ref<GUIStyle> FindStyleByName(Ref<System::String> styleName);
        // FindStyleByName, warning and answering the error style when there is none.
        Ref<GUIStyle> RequireStyle(Ref<System::String> styleName);
        void InstallAsCurrent();
        // The cached styles (built first when there is no cache yet), slots then custom styles.
        Ref<System::Collections::IEnumerator> GetEnumerator();

    private:
        Ref<GUIStyle>& SlotRef(int32_t slot);

        Ref<Font> m_Font;
        Ref<GUIStyle> m_box, m_button, m_toggle, m_label, m_textField, m_textArea, m_window, m_horizontalSlider,
            m_horizontalSliderThumb, m_verticalSlider, m_verticalSliderThumb, m_horizontalScrollbar, m_horizontalScrollbarThumb,
            m_horizontalScrollbarLeftButton, m_horizontalScrollbarRightButton, m_verticalScrollbar, m_verticalScrollbarThumb,
            m_verticalScrollbarUpButton, m_verticalScrollbarDownButton, m_ScrollView;
        Ref<Array<Ref<GUIStyle>>> m_CustomStyles;
        Ref<GUISettings> m_Settings;
        Ref<System::Object> m_StyleCache;  // name -> style, ordinal ignoring case; null until built

        static inline Ref<GUIStyle> s_Error;
        static inline Ref<SkinChangedDelegate> s_SkinSwitched;
        static inline Ref<GUISkin> s_Current;
    };
}
