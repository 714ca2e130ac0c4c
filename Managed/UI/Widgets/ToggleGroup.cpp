/*
 * Holds the list of enabled toggles that share a group and turns the others off when one goes on.
 * Toggles register themselves and call NotifyToggleOn from their own Set, which in turn calls back
 * into Set on the others. The on state lives in the toggles, not here, so each query walks the
 * list and asks them. Whether the last toggle may go off is decided in Toggle::Set, from
 * AnyTogglesOn and the allowSwitchOff flag.
 */
#include "Managed/UI/Widgets/ToggleGroup.h"

#include "Managed/Api/Core/ScriptAttributes.h"
#include "Managed/Api/Core/Serialization.h"
#include "Managed/UI/UITexts.h"
#include "Managed/UI/Widgets/Toggle.h"

namespace MorvaEngine::UI
{
    bool ToggleGroup::ActiveToggleEnumerator::MoveNext()
    {
        // The count is read afresh at each step because the list is the group's own, not a copy.
        // With toggles off, on, off, on, the calls stop at 1 and 3, and the third returns false.
        while (++m_Position < m_Toggles->get_Count())
        {
            Ref<Toggle> toggle = m_Toggles->get_Item(m_Position);
            if (toggle->get_isOn())
            {
                m_Current = toggle;
                return true;
            }
        }
        // Parks the position at the count, so further calls neither run on nor find an earlier
        // toggle again; Reset starts over.
        m_Position = m_Toggles->get_Count();
        m_Current = nullptr;
        return false;
    }

    void ToggleGroup::ActiveToggleEnumerator::Reset()
    {
        m_Position = -1;
        m_Current = nullptr;
    }

    ToggleGroup::ToggleGroup() : m_AllowSwitchOff(false) { m_Toggles = New<ToggleList>(); }

    void ToggleGroup::ValidateToggleIsInGroup(Ref<Toggle> toggle)
    {
        if (toggle.Get() == nullptr || !m_Toggles->Contains(toggle))
            Throw(New<System::ArgumentException>(System::String::Format(UITexts::ToggleNotInGroup(), Ref<System::Object>(toggle), Ref<System::Object>(Ref<ToggleGroup>(this)))));
    }

    // Expects the given toggle to be on already. In a strict group its on state is what lets the
    // others go off, since their Set asks AnyTogglesOn.
    void ToggleGroup::NotifyToggleOn(Ref<Toggle> toggle)
    {
        ValidateToggleIsInGroup(toggle);
        for (int32_t i = 0; i < m_Toggles->get_Count(); ++i)
        {
            Ref<Toggle> other = m_Toggles->get_Item(i);
            if (ReferenceEquals(other, toggle))
                continue;
            // Goes through the full setter, so a toggle that was on fades out and raises its event
            // before this call returns.
            other->set_isOn(false);
        }
    }

    void ToggleGroup::UnregisterToggle(Ref<Toggle> toggle)
    {
        // Leaving does not turn another toggle on, even in a strict group.
        if (m_Toggles->Contains(toggle))
            m_Toggles->Remove(toggle);
    }

    void ToggleGroup::RegisterToggle(Ref<Toggle> toggle)
    {
        // Keeps each toggle listed once. Joining turns nothing off; the caller does that through
        // NotifyToggleOn when it is wanted.
        if (!m_Toggles->Contains(toggle))
            m_Toggles->Add(toggle);
    }

    // False for an empty list; disabled toggles do not count, as they have left it.
    bool ToggleGroup::AnyTogglesOn()
    {
        for (int32_t i = 0; i < m_Toggles->get_Count(); ++i)
            if (m_Toggles->get_Item(i)->get_isOn())
                return true;
        return false;
    }

    Ref<System::Collections::Generic::IEnumerable<Ref<Toggle>>> ToggleGroup::ActiveToggles() { return New<ActiveToggleSequence>(m_Toggles); }

    void ToggleGroup::SetAllTogglesOff()
    {
        const bool oldAllowSwitchOff = m_AllowSwitchOff;
        // Set puts a strict group's last toggle back on, so the flag is raised for the loop and
        // the earlier setting restored afterwards.
        m_AllowSwitchOff = true;
        for (int32_t i = 0; i < m_Toggles->get_Count(); ++i)
            m_Toggles->get_Item(i)->set_isOn(false);
        m_AllowSwitchOff = oldAllowSwitchOff;
    }
}

QUORAX_REGISTER(MorvaEngine::UI::ToggleGroup::ActiveToggleEnumerator, MorvaEngine::UI::kUiImage)
{
    QUORAX_FIELD(m_Toggles, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Position, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Current, QUORAX_PRIVATE);
    QUORAX_METHOD(MoveNext);
    QUORAX_METHOD(get_Current);
    QUORAX_METHOD(Reset);
    QUORAX_METHOD(Dispose);
}
QUORAX_REGISTER(MorvaEngine::UI::ToggleGroup::ActiveToggleSequence, MorvaEngine::UI::kUiImage)
{
    QUORAX_FIELD(m_Toggles, QUORAX_PRIVATE);
    QUORAX_METHOD(GetEnumerator);
}
QUORAX_REGISTER(MorvaEngine::UI::ToggleGroup, MorvaEngine::UI::kUiImage)
{
    QUORAX_CLASS_ATTRIBUTE(MorvaEngine::ComponentMenuAttribute, "UI/Toggle Group", 32);
    QUORAX_CLASS_ATTRIBUTE(MorvaEngine::SingleInstanceAttribute);
    QUORAX_FIELD(m_AllowSwitchOff, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
    // Not stored: the list fills again as toggles register in their OnEnable.
    QUORAX_FIELD(m_Toggles, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_allowSwitchOff);
    QUORAX_METHOD(set_allowSwitchOff);
    QUORAX_METHOD(NotifyToggleOn);
    QUORAX_METHOD(UnregisterToggle);
    QUORAX_METHOD(RegisterToggle);
    QUORAX_METHOD(AnyTogglesOn);
    QUORAX_METHOD(ActiveToggles);
    QUORAX_METHOD(SetAllTogglesOff);
    QUORAX_METHOD(ValidateToggleIsInGroup, QUORAX_PRIVATE);
    QUORAX_NESTED(MorvaEngine::UI::ToggleGroup::ActiveToggleEnumerator);
    QUORAX_NESTED(MorvaEngine::UI::ToggleGroup::ActiveToggleSequence);
}
