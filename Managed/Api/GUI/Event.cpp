/*
 * Passes the event's properties straight to the native record through internal calls, and builds,
 * compares, hashes and prints events on top of them. A constructor runs Init before anything else
 * touches the record, and Finalize hands it to Cleanup. One master event serves all displays:
 * Internal_MakeMasterEventCurrent re-targets it and publishes it as the current event.
 * KeyboardEvent reads modifier prefixes first, then tries the key-name table, a single character
 * and at last ParseKeyCode. The table is built on first use and kept in a static.
 */
#include "Managed/Api/GUI/Event.h"

#include <stddef.h>

#include "Managed/Api/ApiTexts.h"
#include "Managed/Api/Input/Input.h"
#include "Managed/Api/Logging/Debug.h"
#include "Platform/ClassLibrary/Char.h"
#include "Platform/ClassLibrary/Collections/Dictionary.h"
#include "Platform/ClassLibrary/String.h"

namespace MorvaEngine
{
    namespace
    {
        using KeyNameTable = System::Collections::Generic::Dictionary<Ref<System::String>, int32_t>;

        // What one row of the key-name table sets; 0 leaves the character unset.
        enum FunctionKeyChange : int8_t { kLeave, kAdd, kRemove };
        // The effect of one key name on the event being built: the key code is written for every
        // row, the character and the function-key bit only where the row asks for it.
        struct KeyRow
        {
            char16_t character;
            int16_t keyCode;
            FunctionKeyChange functionKey;
        };
        // Sizes the table and also bounds the loop in BuildKeyNames, so the name array needs at
        // least this many entries. Too many rows fail to compile, but too few leave zeroed rows at
        // the end, which would set key code 0.
        constexpr int kKeyRowCount = 49;
        // A row is found by its index: entry n of the name array belongs to row n, so rows and
        // names must be inserted, moved or removed together. Index 10, for example, is the '.' row
        // with code 266. Codes such as 280 and 281 stand in two rows, so that two names can lead
        // to the same key.
        constexpr KeyRow kKeyRows[kKeyRowCount] = {
            {'0', 256, kLeave}, {'1', 257, kLeave}, {'2', 258, kLeave}, {'3', 259, kLeave}, {'4', 260, kLeave},
            {'5', 261, kLeave}, {'6', 262, kLeave}, {'7', 263, kLeave}, {'8', 264, kLeave}, {'9', 265, kLeave},
            {'.', 266, kLeave}, {'/', 267, kLeave}, {'-', 269, kLeave}, {'+', 270, kLeave},
            {'=', 272, kLeave}, {'=', 272, kLeave}, {10, 271, kLeave},
            {0, 273, kAdd}, {0, 274, kAdd}, {0, 276, kAdd}, {0, 275, kAdd}, {0, 277, kAdd}, {0, 278, kAdd},
            {0, 279, kAdd}, {0, 281, kAdd}, {0, 280, kAdd}, {0, 280, kAdd}, {0, 281, kAdd},
            {0, 8, kAdd}, {0, 127, kAdd}, {0, 9, kLeave},
            {0, 282, kAdd}, {0, 283, kAdd}, {0, 284, kAdd}, {0, 285, kAdd}, {0, 286, kAdd}, {0, 287, kAdd},
            {0, 288, kAdd}, {0, 289, kAdd}, {0, 290, kAdd}, {0, 291, kAdd}, {0, 292, kAdd}, {0, 293, kAdd},
            {0, 294, kAdd}, {0, 295, kAdd}, {0, 296, kAdd},
            {0, 27, kLeave}, {10, 13, kRemove}, {' ', 32, kRemove},
        };

        // KeyCode names the parser accepts besides the table (the enumeration's members).
        struct KeyCodeName
        {
            const char* name;
            int32_t value;
        };
        constexpr KeyCodeName kKeyCodeNames[] = {
            {"None", 0},     {"Mouse0", 323}, {"Mouse1", 324}, {"Mouse2", 325},
            {"Mouse3", 326}, {"Mouse4", 327}, {"Mouse5", 328}, {"Mouse6", 329},
        };

        // Maps each name to its row index. set_Item overwrites, so if a name occurred twice the
        // later row would win instead of raising an error.
        Ref<KeyNameTable> BuildKeyNames()
        {
            Ref<KeyNameTable> table = New<KeyNameTable>();
            Ref<Array<Ref<System::String>>> names = ApiTexts::KeyboardEventKeyNames();
            for (int32_t row = 0; row < kKeyRowCount; ++row)
                table->set_Item(names->at(row), row);
            return table;
        }

        // The enumeration's parse, ignoring case: a member's name or a decimal number.
        // False when the text names no member (the parse's argument error).
        bool ParseKeyCode(Ref<System::String> name, int32_t& value)
        {
            // KeyboardEvent passes lower-case text, so the comparison has to ignore case for
            // "mouse0" to match "Mouse0" and give 323.
            for (const KeyCodeName& entry : kKeyCodeNames)
                if (System::String::Compare(name, Ref<System::String>(QuoraxStringNew(entry.name)), System::StringComparison::OrdinalIgnoreCase) == 0)
                {
                    value = entry.value;
                    return true;
                }
            const int32_t length = name->get_Length();
            int32_t i = 0, sign = 1;
            int64_t number = 0;
            if (length > 0 && (name->get_Chars(0) == '-' || name->get_Chars(0) == '+'))
            {
                sign = name->get_Chars(0) == '-' ? -1 : 1;
                i = 1;
            }
            // Turns away empty text and a sign with no digits after it.
            if (i >= length)
                return false;
            for (; i < length; ++i)
            {
                const char16_t c = name->get_Chars(i);
                if (c < '0' || c > '9')
                    return false;
                number = number * 10 + (c - '0');
                // Checked after each digit, so the 64-bit number cannot overflow however long the
                // text is. The bound is one above the largest int32_t because -2147483648 needs
                // that magnitude.
                if (number > 0x80000000LL)
                    return false;
            }
            number *= sign;
            // With the sign applied, 2147483648 is refused while -2147483648 still passes.
            if (number > 0x7fffffffLL || number < -0x80000000LL)
                return false;
            // Written only on success; a false return leaves the caller's value as it was.
            value = (int32_t)number;
            return true;
        }
    }

    Event::Event() : Event(0) {}

    Event::Event(int32_t displayIndex)
    {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
        // Event has a base class and virtual methods, so the compiler may warn about offsetof; the
        // warning is silenced for this check alone. A change that moves m_Ptr to another offset
        // stops the build here.
        static_assert(offsetof(Event, m_Ptr) == 16, "the event travels as its pointer");
#pragma GCC diagnostic pop
        Init(displayIndex);
    }

    void Event::Init(int32_t displayIndex)
    {
        QUORAX_ICALL("MorvaEngine.Event::Init(System.Int32)", void (*)(QuoraxObject*, int32_t))(this, displayIndex);
    }
    void Event::Cleanup() { QUORAX_ICALL("MorvaEngine.Event::Cleanup()", void (*)(QuoraxObject*))(this); }

    void Event::Finalize()
    {
        try
        {
            Cleanup();
        }
        catch (const QuoraxExceptionWrapper&)
        {
            // Does the work of a finally block: the base finaliser has to run when Cleanup raises
            // too, and the rethrow keeps the error visible to the caller.
            System::Object::Finalize();
            throw;
        }
        System::Object::Finalize();
    }

    using IntGetter = int32_t (*)(QuoraxObject*);
    using IntSetter = void (*)(QuoraxObject*, int32_t);

    int32_t Event::get_rawType() { return QUORAX_ICALL("MorvaEngine.Event::get_rawType()", IntGetter)(this); }
    EventType Event::get_type() { return (EventType)QUORAX_ICALL("MorvaEngine.Event::get_type()", IntGetter)(this); }
    void Event::set_type(EventType value)
    {
        QUORAX_ICALL("MorvaEngine.Event::set_type(MorvaEngine.EventType)", IntSetter)(this, (int32_t)value);
    }
    void Event::Internal_GetMousePosition(Vector2* value)
    {
        QUORAX_ICALL("MorvaEngine.Event::Internal_GetMousePosition(MorvaEngine.Vector2&)", void (*)(QuoraxObject*, Vector2*))(this, value);
    }
    Vector2 Event::get_mousePosition()
    {
        Vector2 value(0, 0);
        Internal_GetMousePosition(&value);
        return value;
    }
    int32_t Event::get_modifiers() { return QUORAX_ICALL("MorvaEngine.Event::get_modifiers()", IntGetter)(this); }
    void Event::set_modifiers(int32_t value)
    {
        QUORAX_ICALL("MorvaEngine.Event::set_modifiers(MorvaEngine.EventModifiers)", IntSetter)(this, value);
    }
    int32_t Event::get_clickCount() { return QUORAX_ICALL("MorvaEngine.Event::get_clickCount()", IntGetter)(this); }
    char16_t Event::get_character() { return QUORAX_ICALL("MorvaEngine.Event::get_character()", char16_t (*)(QuoraxObject*))(this); }
    void Event::set_character(char16_t value)
    {
        QUORAX_ICALL("MorvaEngine.Event::set_character(System.Char)", void (*)(QuoraxObject*, char16_t))(this, value);
    }
    Ref<System::String> Event::get_commandName()
    {
        return Ref<System::String>(QUORAX_ICALL("MorvaEngine.Event::get_commandName()", QuoraxString* (*)(QuoraxObject*))(this));
    }
    int32_t Event::get_keyCode() { return QUORAX_ICALL("MorvaEngine.Event::get_keyCode()", IntGetter)(this); }
    void Event::set_keyCode(int32_t value) { QUORAX_ICALL("MorvaEngine.Event::set_keyCode(MorvaEngine.KeyCode)", IntSetter)(this, value); }
    void Event::set_displayIndex(int32_t value)
    {
        QUORAX_ICALL("MorvaEngine.Event::set_displayIndex(System.Int32)", IntSetter)(this, value);
    }
    void Event::Internal_Use() { QUORAX_ICALL("MorvaEngine.Event::Internal_Use()", void (*)(QuoraxObject*))(this); }
    void Event::Internal_SetNativeEvent(System::IntPtr ptr)
    {
        // This method is static, so the raw pointer is the whole argument list, with no object in
        // front of it as in the instance calls above.
        QUORAX_ICALL("MorvaEngine.Event::Internal_SetNativeEvent(System.IntPtr)", void (*)(void*))(ptr.m_value);
    }
    bool Event::PopEvent(Ref<Event> evt)
    {
        return QUORAX_ICALL("MorvaEngine.Event::PopEvent(MorvaEngine.Event)", bool (*)(QuoraxObject*))(evt.GetObject());
    }

    // Both tests start from get_type, not get_rawType, so they see the filtered type. Used (12)
    // counts as neither key nor mouse.
    bool Event::get_isKey() { return IsKeyType((int32_t)get_type()); }
    bool Event::get_isMouse() { return IsMouseType((int32_t)get_type()); }

    void Event::Internal_MakeMasterEventCurrent(int32_t displayIndex)
    {
        // Created once and reused for later displays and passes, so a reference taken from
        // get_current is not a snapshot: it shows later events too.
        if (s_MasterEvent.Get() == nullptr)
            s_MasterEvent = New<Event>(displayIndex);
        s_MasterEvent->set_displayIndex(displayIndex);
        s_Current = s_MasterEvent;
        // The native side needs the record's address besides the managed reference. m_Ptr is
        // meaningful only after the constructor has run Init, so this must follow the creation
        // above.
        Internal_SetNativeEvent(System::IntPtr{s_MasterEvent->m_Ptr});
    }

    void Event::Use()
    {
        // Read before Internal_Use, so the warning names the type the event had on entry. It is
        // boxed as an integer and shows as 7 for Repaint or 8 for Layout.
        const EventType type = get_type();
        if (type == EventType::Repaint || type == EventType::Layout)
            Debug::LogWarning(System::String::Format(ApiTexts::EventUseWarning(), Box((int32_t)type)));
        Internal_Use();
    }

    Ref<Event> Event::KeyboardEvent(Ref<System::String> key)
    {
        // A fresh event on display 0, independent of the current one. Null or empty text returns
        // it as a key-down event with no key filled in.
        Ref<Event> e = New<Event>(0);
        e->set_type(EventType::KeyDown);
        if (key.Get() == nullptr || key->get_Length() == 0)
            return e;

        int32_t start = 0;
        // Takes prefix characters up to the first other one, so they may come in any order and a
        // repeat changes nothing. "#^a" ends with start at 2 and modifiers 1 | 2 = 3, leaving "a"
        // as the name. A prefix character on its own is therefore read as a modifier, not as a
        // key.
        for (; start < key->get_Length(); ++start)
        {
            const char16_t c = key->get_Chars(start);
            int32_t bit = 0;
            switch (c)
            {
            case '#': bit = 1; break;
            case '^': bit = 2; break;
            case '&': bit = 4; break;
            case '%': bit = 8; break;
            default: break;
            }
            if (bit == 0)
                break;
            e->set_modifiers(e->get_modifiers() | bit);
        }
        // The table lookup is exact, so names in the table must be lower case to be found. Text
        // made of prefixes alone leaves an empty name.
        Ref<System::String> name = key->Substring(start)->ToLower();

        if (s_KeyNames.Get() == nullptr)
            s_KeyNames = BuildKeyNames();
        int32_t row = -1;
        if (Cast<KeyNameTable>(s_KeyNames)->TryGetValue(name, row))
        {
            const KeyRow& r = kKeyRows[row];
            if (r.character != 0)
                e->set_character(r.character);
            e->set_keyCode(r.keyCode);
            // Changes bit 64 without disturbing the prefixes: '#' before the name of a kAdd row
            // gives 1 | 64 = 65. kLeave passes both tests by.
            if (r.functionKey == kAdd)
                e->set_modifiers(e->get_modifiers() | 64);
            else if (r.functionKey == kRemove)
                e->set_modifiers(e->get_modifiers() & ~64);
            return e;
        }

        if (name->get_Length() == 1)
        {
            const char16_t c = System::ToLower(name->get_Chars(0));
            e->set_character(c);
            e->set_keyCode((int32_t)c);
            // With a modifier the event carries the key code alone: "a" keeps character 'a' and
            // code 97, while "^a" has code 97 and character 0.
            if (e->get_modifiers() != 0)
                e->set_character(0);
            return e;
        }

        int32_t code = 0;
        // Reached by names outside the table that are not one character long, such as "mouse1"
        // (324) or plain "323". An unknown name is logged and the event still returned, with its
        // prefixes set and no key code written.
        if (ParseKeyCode(name, code))
            e->set_keyCode(code);
        else
            Debug::LogError(System::String::Format(ApiTexts::KeyboardEventUnknownKey(), name));
        return e;
    }

    int32_t Event::GetHashCode()
    {
        // Events that are neither key nor mouse hash from this 1 and their modifiers alone.
        int32_t h = 1;
        const int32_t type = (int32_t)get_type();
        if (IsKeyType(type))
            h = (int32_t)(uint16_t)get_keyCode();
        if (IsMouseType(type))
            h = get_mousePosition().GetHashCode();
        // The product is taken unsigned because signed overflow is undefined in C++. A key event
        // with code 97 and modifiers 2 gives 97 * 37 = 3589, then 3589 | 2 = 3591.
        return (int32_t)((uint32_t)h * 37u) | get_modifiers();
    }

    bool Event::Equals(Ref<System::Object> other)
    {
        if (other.Get() == nullptr)
            return false;
        // Comes before the field tests so that a repaint or layout event still equals itself; two
        // separate ones reach the final false.
        if (ReferenceEquals(Ref<System::Object>(this), other))
            return true;
        if (other->GetType() != GetType())
            return false;
        Ref<Event> e = Cast<Event>(other);
        const int32_t type = (int32_t)get_type();
        if (type != (int32_t)e->get_type())
            return false;
        // XOR leaves the bits that differ and the mask drops CapsLock (32): 33 against 1 counts as
        // the same, 1 against 0 does not.
        if (((get_modifiers() ^ e->get_modifiers()) & ~32) != 0)
            return false;
        // Key events compare by code; the character plays no part.
        if (IsKeyType(type))
            return get_keyCode() == e->get_keyCode();
        if (IsMouseType(type))
            return Vector2::op_Equality(get_mousePosition(), e->get_mousePosition());
        return false;
    }

    Ref<System::String> Event::ToString()
    {
        const int32_t type = (int32_t)get_type();
        if (IsKeyType(type))
        {
            if (get_character() == 0)
                return System::String::Format(ApiTexts::EventKeyFormat(), Box(type), Box(get_modifiers()), Box(get_keyCode()));
            // Even slots hold labels and odd slots boxed values, joined in this order, so the
            // array size must match the slots filled.
            Ref<Array<Ref<System::Object>>> parts = Array<Ref<System::Object>>::New(8);
            parts->at(0) = ApiTexts::EventCharacterPrefix();
            parts->at(1) = Box(type);
            parts->at(2) = ApiTexts::EventCharacterLabel();
            parts->at(3) = Box((int32_t)get_character());
            parts->at(4) = ApiTexts::EventModifiersLabel();
            parts->at(5) = Box(get_modifiers());
            parts->at(6) = ApiTexts::EventKeyCodeLabel();
            parts->at(7) = Box(get_keyCode());
            return System::String::Concat(parts);
        }
        if (IsMouseType(type))
            return System::String::Format(ApiTexts::EventMouseFormat(), Box(type), Box(get_mousePosition()), Box(get_modifiers()));
        // ValidateCommand and ExecuteCommand, the types whose text includes the command name.
        if (type == 13 || type == 14)
            return System::String::Format(ApiTexts::EventCommandFormat(), Box(type), get_commandName());
        return System::String::Concat(Ref<System::Object>(ApiTexts::EventOtherPrefix()), Box(type));
    }
}

QUORAX_REGISTER_TYPE(MorvaEngine::EventType, MorvaEngine::kImage);
QUORAX_REGISTER_TYPE(MorvaEngine::EventModifiers, MorvaEngine::kImage);

QUORAX_REGISTER(MorvaEngine::Event, MorvaEngine::kImage)
{
    QUORAX_FIELD(m_Ptr, QUORAX_PRIVATE);
    QUORAX_FIELD(s_Current, QUORAX_PRIVATE);
    QUORAX_FIELD(s_MasterEvent, QUORAX_PRIVATE);
    QUORAX_FIELD(s_KeyNames, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_CONSTRUCTOR(int32_t);
    QUORAX_METHOD(get_rawType);
    QUORAX_METHOD(get_type);
    QUORAX_METHOD(set_type);
    QUORAX_METHOD(get_mousePosition);
    QUORAX_METHOD(get_modifiers);
    QUORAX_METHOD(set_modifiers);
    QUORAX_METHOD(get_clickCount);
    QUORAX_METHOD(get_character);
    QUORAX_METHOD(set_character);
    QUORAX_METHOD(get_commandName);
    QUORAX_METHOD(get_keyCode);
    QUORAX_METHOD(set_keyCode);
    QUORAX_METHOD(set_displayIndex);
    QUORAX_METHOD(get_shift);
    QUORAX_METHOD(get_alt);
    QUORAX_METHOD(get_isKey);
    QUORAX_METHOD(get_isMouse);
    QUORAX_METHOD(get_current);
    // The native driver calls this method by name, so a rename has to be matched there.
    QUORAX_METHOD(Internal_MakeMasterEventCurrent);
    QUORAX_METHOD(PopEvent);
    QUORAX_METHOD(Use);
    QUORAX_METHOD(KeyboardEvent);
    QUORAX_METHOD(GetHashCode);
    QUORAX_METHOD(Equals);
    QUORAX_METHOD(ToString);
}
