#pragma once
// [SECTION] MorvaEngine.UI.Navigation: how keyboard and pad moves leave a selectable (a value
// type, copied by value). Mode None stays; Horizontal and Vertical search automatically on one
// axis, Automatic on both (the two bits); Explicit takes the four stored targets as they are.
// Two records are equal when their modes are and each target is by engine-object equality (a
// destroyed target equals none). It holds references, so it never crosses to native code by
// value (Marshalling::NavigationToNative refuses).
//   Navigation n = Navigation::get_defaultNavigation();  n.set_mode(Navigation::Mode::Explicit);

#include "Managed/UI/UICommon.h"

namespace MorvaEngine::UI
{
    class Selectable;

    struct Navigation
    {
        QUORAX_STRUCT(Navigation, "MorvaEngine.UI", "Navigation")

        enum class Mode : int32_t
        {
            None = 0,
            Horizontal = 1,
            Vertical = 2,
            Automatic = 3,
            Explicit = 4,
        };
        friend QUORAX_ENUM(Mode, "MorvaEngine.UI", "Mode")

        Mode get_mode() const { return m_Mode; }
        void set_mode(Mode value) { m_Mode = value; }
        Ref<Selectable> get_selectOnUp() const { return m_SelectOnUp; }
        void set_selectOnUp(Ref<Selectable> value) { m_SelectOnUp = value; }
        Ref<Selectable> get_selectOnDown() const { return m_SelectOnDown; }
        void set_selectOnDown(Ref<Selectable> value) { m_SelectOnDown = value; }
        Ref<Selectable> get_selectOnLeft() const { return m_SelectOnLeft; }
        void set_selectOnLeft(Ref<Selectable> value) { m_SelectOnLeft = value; }
        Ref<Selectable> get_selectOnRight() const { return m_SelectOnRight; }
        void set_selectOnRight(Ref<Selectable> value) { m_SelectOnRight = value; }

        // Automatic, no targets.
        static Navigation get_defaultNavigation();

        bool Equals(const Navigation& other) const;
        bool Equals(Ref<System::Object> other) const;  // false for anything but a navigation record
        int32_t GetHashCode() const { return (int32_t)m_Mode; }

        Mode m_Mode;
        Ref<Selectable> m_SelectOnUp;
        Ref<Selectable> m_SelectOnDown;
        Ref<Selectable> m_SelectOnLeft;
        Ref<Selectable> m_SelectOnRight;
    };
}

namespace MorvaEngine::Marshalling
{
    // MarshalDirectiveException: the record holds references.
    [[noreturn]] void NavigationToNative(const UI::Navigation& navigation);
}
