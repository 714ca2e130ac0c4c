#pragma once
// [SECTION] MorvaEngine.UI.ToggleGroup: the toggles that keep at most one of them on (radio
// buttons), in registration order. NotifyToggleOn turns every other registered toggle off
// (their events fire) and raises ArgumentException for a toggle that is not registered;
// without allowSwitchOff the last toggle on cannot be turned off by itself, but
// SetAllTogglesOff turns them all off. ActiveToggles enumerates the toggles on, lazily.
//   group->set_allowSwitchOff(true);  if (!group->AnyTogglesOn()) ...

#include "Managed/UI/EventSystems/UIBehaviour.h"
#include "Platform/ClassLibrary/Collections/Interfaces.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace MorvaEngine::UI
{
    class Toggle;

    class ToggleGroup : public EventSystems::UIBehaviour
    {
        QUORAX_CLASS(ToggleGroup, "MorvaEngine.UI", "ToggleGroup", EventSystems::UIBehaviour)

    public:
        using ToggleList = System::Collections::Generic::List<Ref<Toggle>>;

        // The registered toggles that are on, read as the enumeration goes.
        class ActiveToggleEnumerator final : public System::Object
        {
            QUORAX_CLASS(ActiveToggleEnumerator, "MorvaEngine.UI", "ActiveToggleEnumerator", System::Object,
                         System::Collections::Generic::IEnumerator<Ref<Toggle>>)

        public:
            explicit ActiveToggleEnumerator(Ref<ToggleList> toggles) : m_Toggles(toggles), m_Position(-1) {}
            bool MoveNext();
            Ref<Toggle> get_Current() { return m_Current; }
            void Reset();
            void Dispose() {}

        private:
            Ref<ToggleList> m_Toggles;
            int32_t m_Position;
            Ref<Toggle> m_Current;
        };

        class ActiveToggleSequence final : public System::Object
        {
            QUORAX_CLASS(ActiveToggleSequence, "MorvaEngine.UI", "ActiveToggleSequence", System::Object,
                         System::Collections::Generic::IEnumerable<Ref<Toggle>>)

        public:
            explicit ActiveToggleSequence(Ref<ToggleList> toggles) : m_Toggles(toggles) {}
            Ref<ActiveToggleEnumerator> GetEnumerator() { return New<ActiveToggleEnumerator>(m_Toggles); }

        private:
            Ref<ToggleList> m_Toggles;
        };

        ToggleGroup();

        bool get_allowSwitchOff() { return m_AllowSwitchOff; }
        void set_allowSwitchOff(bool value) { m_AllowSwitchOff = value; }
        void NotifyToggleOn(Ref<Toggle> toggle);
        void UnregisterToggle(Ref<Toggle> toggle);
        void RegisterToggle(Ref<Toggle> toggle);
        bool AnyTogglesOn();
        Ref<System::Collections::Generic::IEnumerable<Ref<Toggle>>> ActiveToggles();
        void SetAllTogglesOff();

    private:
        void ValidateToggleIsInGroup(Ref<Toggle> toggle);

        bool m_AllowSwitchOff;
        Ref<ToggleList> m_Toggles;
    };
}
