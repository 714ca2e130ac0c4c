#pragma once
// [SECTION] MorvaEngine.Event: the managed view of one immediate-mode GUI event, a handle on
// a native event record (type, mouse position, modifiers, click count, character, key code,
// display, command name). The native GUI driver makes the master event current before a
// script's GUI method runs; controls read the current event and mark it used. KeyboardEvent
// builds a key-down event from a short description such as "#^a" or "page up".

#include "Managed/Api/Math/Vector.h"

namespace MorvaEngine
{
    enum class KeyCode : int32_t;

    enum class EventType : int32_t
    {
        MouseDown = 0,
        MouseUp = 1,
        MouseMove = 2,
        MouseDrag = 3,
        KeyDown = 4,
        KeyUp = 5,
        ScrollWheel = 6,
        Repaint = 7,
        Layout = 8,
        Ignore = 11,
        Used = 12,
        ValidateCommand = 13,
        ExecuteCommand = 14,
    };
    QUORAX_ENUM(EventType, "MorvaEngine", "EventType")

    enum class EventModifiers : int32_t
    {
        None = 0,
        Shift = 1,
        Control = 2,
        Alt = 4,
        Command = 8,
        CapsLock = 32,
        FunctionKey = 64,
    };
    QUORAX_ENUM(EventModifiers, "MorvaEngine", "EventModifiers")

    class Event final : public System::Object
    {
        QUORAX_CLASS(Event, "MorvaEngine", "Event", System::Object)

    public:
        Event();                              // display 0
        explicit Event(int32_t displayIndex);

        // [SECTION] Fields of the native record
        int32_t get_rawType();
        EventType get_type();  // as the display's GUI state filters it
        void set_type(EventType value);
        Vector2 get_mousePosition();
        int32_t get_modifiers();
        void set_modifiers(int32_t value);
        int32_t get_clickCount();
        char16_t get_character();
        void set_character(char16_t value);
        Ref<System::String> get_commandName();
        int32_t get_keyCode();
        void set_keyCode(int32_t value);
        void set_displayIndex(int32_t value);

        bool get_shift() { return (get_modifiers() & 1) != 0; }
        bool get_alt() { return (get_modifiers() & 4) != 0; }
        bool get_isKey();
        bool get_isMouse();

        // [SECTION] The current event
        static Ref<Event> get_current() { return s_Current; }
        // Called by the native driver by name for each display before a GUI pass.
        static void Internal_MakeMasterEventCurrent(int32_t displayIndex);
        // Fills evt with the next queued event; false when the queue is empty.
        static bool PopEvent(Ref<Event> evt);
        static void Internal_SetNativeEvent(System::IntPtr ptr);

        // Warns on repaint and layout, then marks the event used in every case.
        void Use();
        // A key-down event from modifier prefixes ('#' shift, '^' control, '&' alt, '%'
        // command) and a key name or a single character.
        static Ref<Event> KeyboardEvent(Ref<System::String> key);

        int32_t GetHashCode() override;
        bool Equals(Ref<System::Object> other) override;
        Ref<System::String> ToString() override;

        void* GetNativePtr() const { return m_Ptr; }

    protected:
        void Finalize() override;  // Cleanup, then the base finaliser (also when it raises)

    private:
        void Init(int32_t displayIndex);
        void Cleanup();
        void Internal_GetMousePosition(Vector2* value);
        void Internal_Use();
        static bool IsKeyType(int32_t type) { return type == 4 || type == 5; }
        static bool IsMouseType(int32_t type) { return (type >= 0 && type <= 3) || type == 16 || type == 20 || type == 21; }

        void* m_Ptr;  // 16: the native event record

        static inline Ref<Event> s_Current;
        static inline Ref<Event> s_MasterEvent;
        static inline Ref<System::Object> s_KeyNames;  // the name table of KeyboardEvent, built once
    };
}
