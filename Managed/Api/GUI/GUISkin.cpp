/*
 * Keeps the text-editing settings and the named styles that controls draw with, and answers style
 * lookups from a cache derived from the slots and the custom styles. Setters store their value and
 * go through RefreshStyles to FillStyleCache, which fills empty slots, renames the slot styles to
 * their keys and builds a new dictionary. Lookups and enumeration read that dictionary and build
 * it first if it is absent. The current skin, the error style and the switch callback are static,
 * so all skins share them. InstallAsCurrent makes a skin current and hands its font to GUIStyle.
 */
#include "Managed/Api/GUI/GUISkin.h"

#include "Managed/Api/ApiTexts.h"
#include "Managed/Api/Core/Serialization.h"
#include "Managed/Api/GUI/Event.h"
#include "Managed/Api/GUI/GUIStyle.h"
#include "Managed/Api/Logging/Debug.h"
#include "Managed/Api/Rendering/Font.h"
#include "Platform/ClassLibrary/Collections/Dictionary.h"

namespace MorvaEngine
{
    namespace
    {
        using StyleCache = System::Collections::Generic::Dictionary<Ref<System::String>, Ref<GUIStyle>>;
    }

    // [SECTION] GUISettings
    GUISettings::GUISettings()
    {
        m_DoubleClickSelectsWord = true;
        m_TripleClickSelectsLine = true;
        m_CursorColor = Color(1, 1, 1, 1);
        // Any negative value means that no period is stored, so a new settings object follows the
        // platform.
        m_CursorFlashSpeed = -1.0f;
        m_SelectionColor = Color(0.5f, 0.5f, 1.0f, 1.0f);
    }

    float GUISettings::Internal_GetCursorFlashSpeed()
    {
        return QUORAX_ICALL("MorvaEngine.GUISettings::Internal_GetCursorFlashSpeed()", float (*)())();
    }

    // Zero counts as a stored value: 0 is answered as 0, while -1 leads to the platform call.
    float GUISettings::get_cursorFlashSpeed() { return m_CursorFlashSpeed >= 0.0f ? m_CursorFlashSpeed : Internal_GetCursorFlashSpeed(); }

    // Values are taken unchecked; passing a negative cursorFlashSpeed goes back to the platform's
    // period.
    void GUISettings::SetStored(bool doubleClickSelectsWord, bool tripleClickSelectsLine, Color cursorColor, float cursorFlashSpeed,
                                Color selectionColor)
    {
        m_DoubleClickSelectsWord = doubleClickSelectsWord;
        m_TripleClickSelectsLine = tripleClickSelectsLine;
        m_CursorColor = cursorColor;
        m_CursorFlashSpeed = cursorFlashSpeed;
        m_SelectionColor = selectionColor;
    }

    // [SECTION] GUISkin
    GUISkin::GUISkin()
    {
        m_Settings = New<GUISettings>();
        // The single element starts out null, which is why FillStyleCache tests each custom style
        // before using it.
        m_CustomStyles = Array<Ref<GUIStyle>>::New(1);
    }

    // Answers a reference to the member itself, so one table serves both reading and assigning.
    // The table order is a contract with ApiTexts::SkinSlotKeys: FillStyleCache pairs slot n with
    // key n - 1, so moving an entry here would file styles under the wrong names.
    Ref<GUIStyle>& GUISkin::SlotRef(int32_t slot)
    {
        Ref<GUIStyle>* slots[kSlotCount] = {
            &m_box, &m_button, &m_toggle, &m_label, &m_textField, &m_textArea, &m_window,
            &m_horizontalSlider, &m_horizontalSliderThumb, &m_verticalSlider, &m_verticalSliderThumb,
            &m_horizontalScrollbar, &m_horizontalScrollbarThumb, &m_horizontalScrollbarLeftButton, &m_horizontalScrollbarRightButton,
            &m_verticalScrollbar, &m_verticalScrollbarThumb, &m_verticalScrollbarUpButton, &m_verticalScrollbarDownButton,
            &m_ScrollView,
        };
        // Slots count from 1: slot 1 reads index 0 (m_box) and slot 20 reads index 19
        // (m_ScrollView), while 0 and 21 throw.
        if (slot < 1 || slot > kSlotCount)
            Throw(New<System::IndexOutOfRangeException>());
        return *slots[slot - 1];
    }

    Ref<GUIStyle> GUISkin::GetSlot(int32_t slot) { return SlotRef(slot); }
    void GUISkin::SetSlot(int32_t slot, Ref<GUIStyle> value)
    {
        // A null value does not leave the slot empty, since the refresh puts a new GUIStyle there.
        // The refresh also renames the assigned style to the slot's key, so one object placed in
        // two slots ends up with the name of the higher slot.
        SlotRef(slot) = value;
        RefreshStyles();
    }

    void GUISkin::set_font(Ref<Font> value)
    {
        m_Font = value;
        // The default font is shared by the whole GUI, so a skin that is not current only
        // remembers its font; InstallAsCurrent applies it later.
        if (Object::op_Equality(s_Current, Ref<Object>(this)))
            GUIStyle::SetDefaultFont(m_Font);
        RefreshStyles();
    }

    void GUISkin::set_customStyles(Ref<Array<Ref<GUIStyle>>> value)
    {
        m_CustomStyles = value;
        RefreshStyles();
    }

    // Created on first use and the same object for every skin. The red text and the stretching
    // come from FillStyleCache, so before the first fill this is a plain style.
    Ref<GUIStyle> GUISkin::get_error()
    {
        if (s_Error.Get() == nullptr)
            s_Error = New<GUIStyle>();
        return s_Error;
    }

    // A null custom array is logged but does not stop the rebuild; the slots are still cached.
    // Replacing an element inside the array bypasses the setter, so the cache shows it only after
    // another call here.
    void GUISkin::RefreshStyles()
    {
        if (m_CustomStyles.Get() == nullptr)
            Debug::Log(ApiTexts::NullCustomStyles());
        FillStyleCache();
    }

    void GUISkin::FillStyleCache()
    {
        // Must run before the naming loop below, which dereferences every slot.
        for (int32_t slot = 1; slot <= kSlotCount; ++slot)
            if (SlotRef(slot).Get() == nullptr)
                SlotRef(slot) = New<GUIStyle>();

        Ref<StyleCache> cache = New<StyleCache>(Ref<System::Collections::Generic::IEqualityComparer<Ref<System::String>>>(System::StringComparer::get_OrdinalIgnoreCase()));
        m_StyleCache = cache;
        Ref<Array<Ref<System::String>>> keys = ApiTexts::SkinSlotKeys();
        for (int32_t slot = 1; slot <= kSlotCount; ++slot)
        {
            Ref<System::String> key = keys->at(slot - 1);
            // set_Item overwrites where Add would throw on a duplicate key.
            cache->set_Item(key, SlotRef(slot));
            SlotRef(slot)->set_name(key);
        }
        // Custom styles go in after the slots, so on equal names, ignoring case, the custom style
        // replaces the slot's entry. Between two custom styles of one name, the later index wins.
        if (m_CustomStyles.Get() != nullptr)
            for (int32_t i = 0; i < m_CustomStyles->get_Length(); ++i)
            {
                Ref<GUIStyle> style = m_CustomStyles->at(i);
                if (style.Get() != nullptr)
                    cache->set_Item(style->get_name(), style);
            }

        Ref<GUIStyle> error = get_error();
        error->set_stretchHeight(true);
        error->get_normal()->set_textColor(Color(1, 0, 0, 1));
    }

    Ref<GUIStyle> GUISkin::FindStyleByName(Ref<System::String> styleName)
    {
        // Uses the engine's equality rather than a pointer test, because a destroyed object still
        // has a managed instance that can be called.
        if (Object::op_Equality(Ref<Object>(this), nullptr))
        {
            Debug::LogError(ApiTexts::StyleLookupOnDestroyedSkin());
            return nullptr;
        }
        if (m_StyleCache.Get() == nullptr)
            FillStyleCache();
        Ref<GUIStyle> style;
        // The null test comes first because a dictionary lookup rejects a null key; a null name
        // therefore answers null.
        if (styleName.Get() != nullptr && Cast<StyleCache>(m_StyleCache)->TryGetValue(styleName, style))
            return style;
        return nullptr;
    }

    // Walks the dictionary that is current at the time of the call. A later refresh installs a new
    // dictionary, so an enumerator already handed out keeps showing the old styles. A slot
    // overridden by a custom style is not listed.
    Ref<System::Collections::IEnumerator> GUISkin::GetEnumerator()
    {
        if (m_StyleCache.Get() == nullptr)
            FillStyleCache();
        return Cast<StyleCache>(m_StyleCache)->get_Values()->GetEnumerator();
    }

    Ref<GUIStyle> GUISkin::RequireStyle(Ref<System::String> styleName)
    {
        Ref<GUIStyle> style = FindStyleByName(styleName);
        if (style.Get() != nullptr)
            return style;
        Ref<Event> current = Event::get_current();
        // There may be no current event, in which case the warning is formatted with a null type
        // instead of dereferencing it.
        Ref<System::Object> type = current.Get() != nullptr ? Ref<System::Object>(Box(current->get_type())) : Ref<System::Object>();
        Debug::LogWarning(System::String::Format(ApiTexts::StyleNotFound(), styleName, get_name(), type));
        return get_error();
    }

    // The skin and the default font are set before the callback runs, so handlers already see the
    // new state. The callback runs even if this skin was current before, and is skipped when none
    // is set.
    void GUISkin::InstallAsCurrent()
    {
        s_Current = Ref<GUISkin>(this);
        GUIStyle::SetDefaultFont(m_Font);
        if (s_SkinSwitched.Get() != nullptr)
            s_SkinSwitched->Invoke();
    }
}

QUORAX_REGISTER(MorvaEngine::GUISettings, MorvaEngine::kImage)
{
    QUORAX_SERIALIZABLE();
    QUORAX_FIELD(m_DoubleClickSelectsWord, QUORAX_PRIVATE);
    QUORAX_FIELD(m_TripleClickSelectsLine, QUORAX_PRIVATE);
    QUORAX_FIELD(m_CursorColor, QUORAX_PRIVATE);
    QUORAX_FIELD(m_CursorFlashSpeed, QUORAX_PRIVATE);
    QUORAX_FIELD(m_SelectionColor, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_doubleClickSelectsWord);
    QUORAX_METHOD(get_tripleClickSelectsLine);
    QUORAX_METHOD(get_cursorColor);
    QUORAX_METHOD(get_cursorFlashSpeed);
    QUORAX_METHOD(get_selectionColor);
}

QUORAX_REGISTER(MorvaEngine::GUISkin::SkinChangedDelegate, MorvaEngine::kImage)
{
    QUORAX_METHOD(Invoke);
}

QUORAX_REGISTER(MorvaEngine::GUISkin, MorvaEngine::kImage)
{
    QUORAX_FIELD(m_Font, QUORAX_PRIVATE);
    QUORAX_FIELD(m_box, QUORAX_PRIVATE);
    QUORAX_FIELD(m_button, QUORAX_PRIVATE);
    QUORAX_FIELD(m_toggle, QUORAX_PRIVATE);
    QUORAX_FIELD(m_label, QUORAX_PRIVATE);
    QUORAX_FIELD(m_textField, QUORAX_PRIVATE);
    QUORAX_FIELD(m_textArea, QUORAX_PRIVATE);
    QUORAX_FIELD(m_window, QUORAX_PRIVATE);
    QUORAX_FIELD(m_horizontalSlider, QUORAX_PRIVATE);
    QUORAX_FIELD(m_horizontalSliderThumb, QUORAX_PRIVATE);
    QUORAX_FIELD(m_verticalSlider, QUORAX_PRIVATE);
    QUORAX_FIELD(m_verticalSliderThumb, QUORAX_PRIVATE);
    QUORAX_FIELD(m_horizontalScrollbar, QUORAX_PRIVATE);
    QUORAX_FIELD(m_horizontalScrollbarThumb, QUORAX_PRIVATE);
    QUORAX_FIELD(m_horizontalScrollbarLeftButton, QUORAX_PRIVATE);
    QUORAX_FIELD(m_horizontalScrollbarRightButton, QUORAX_PRIVATE);
    QUORAX_FIELD(m_verticalScrollbar, QUORAX_PRIVATE);
    QUORAX_FIELD(m_verticalScrollbarThumb, QUORAX_PRIVATE);
    QUORAX_FIELD(m_verticalScrollbarUpButton, QUORAX_PRIVATE);
    QUORAX_FIELD(m_verticalScrollbarDownButton, QUORAX_PRIVATE);
    QUORAX_FIELD(m_ScrollView, QUORAX_PRIVATE);
    QUORAX_FIELD(m_CustomStyles, QUORAX_PRIVATE,
                 QUORAX_ATTRIBUTE(MorvaEngine::Serialization::FormerlySerializedAsAttribute, "customStyles"));
    QUORAX_FIELD(m_Settings, QUORAX_PRIVATE);
    // Left out of serialization because it can be rebuilt from the slots and custom styles; a null
    // cache makes the next lookup fill it.
    QUORAX_FIELD(m_StyleCache, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(s_Error, QUORAX_PRIVATE);
    QUORAX_FIELD(s_SkinSwitched, QUORAX_PRIVATE);
    QUORAX_FIELD(s_Current, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(OnEnable);
    QUORAX_METHOD(get_font);
    QUORAX_METHOD(set_font);
    QUORAX_METHOD(get_button);
    QUORAX_METHOD(get_toggle);
    QUORAX_METHOD(get_label);
    QUORAX_METHOD(get_textField);
    QUORAX_METHOD(get_customStyles);
    QUORAX_METHOD(set_customStyles);
    QUORAX_METHOD(get_settings);
    QUORAX_METHOD(RefreshStyles);
    QUORAX_METHOD(FillStyleCache);
    QUORAX_METHOD(FindStyleByName);
    QUORAX_METHOD(GetEnumerator);
    QUORAX_METHOD(RequireStyle);
    QUORAX_METHOD(InstallAsCurrent);
    QUORAX_NESTED(MorvaEngine::GUISkin::SkinChangedDelegate);
}
