/*
 * Translates between key codes and key names in both directions. One constant table, indexed by
 * code, is the source of all names; BuildKeyNameMap derives a sorted array of pointers into it,
 * which KeyNameToCode searches by halving. Before that array is built and after FreeKeyNameMap,
 * the same function scans the table instead, with the same result because no name occurs twice.
 * The joystick helpers compose a name and look it up the same way.
 */
#include "Runtime/Core/Managers/KeyNames.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "Runtime/Core/Memory/MemoryManager.h"

namespace
{
    // The longest name, "joystick 11 button 19", has 21 characters.
    enum { kNameCapacity = 24 };

    // KeyNameTable: filled at compile time, so it is constant data usable at any time.
    struct KeyNameTable
    {
        // Zero-filling leaves codes without a name as empty strings and also terminates the names
        // that are written below one character at a time.
        char names[kKeyCodeCount][kNameCapacity] = {};

        // There is no length check at run time; because the table is evaluated during compilation,
        // a write past the row would fail to compile.
        constexpr void Set(int code, const char* text)
        {
            int i = 0;
            for (; text[i] != 0; ++i)
                names[code][i] = text[i];
            names[code][i] = 0;
        }
        // prefix, the number, then suffix (may be empty).
        constexpr void SetNumbered(int code, const char* prefix, int number, const char* suffix = "")
        {
            int i = 0;
            for (int j = 0; prefix[j] != 0; ++j)
                names[code][i++] = prefix[j];
            char digits[4] = {};
            int count = 0;
            // Digits come out lowest first and are then copied backwards: 95 is collected as '5',
            // '9' and written as "95". The do loop runs at least once, so 0 yields "0".
            do
            {
                digits[count++] = (char)('0' + number % 10);
                number /= 10;
            } while (number != 0);
            while (count != 0)
                names[code][i++] = digits[--count];
            for (int j = 0; suffix[j] != 0; ++j)
                names[code][i++] = suffix[j];
            names[code][i] = 0;
        }

        constexpr KeyNameTable()
        {
            Set(8, "backspace");
            Set(9, "tab");
            Set(12, "clear");
            Set(13, "return");
            Set(19, "pause");
            Set(27, "escape");
            Set(32, "space");
            // The printable ASCII codes name themselves.
            for (int c = 33; c <= 64; ++c)
            {
                // The percent sign, code 37, gets no name here. Neither do the capital letters, 65
                // to 90, which fall between the two loops.
                if (c != 37)
                    names[c][0] = (char)c;
            }
            for (int c = 91; c <= 122; ++c)
                names[c][0] = (char)c;
            Set(127, "delete");
            for (int i = 0; i < 96; ++i)
                SetNumbered(160 + i, "world ", i);
            for (int i = 0; i < 10; ++i)
            {
                // The brackets keep keypad digits apart from the top row: "[5]" is code 261 and
                // "5" is code 53. The name map relies on such unique names.
                names[256 + i][0] = '[';
                names[256 + i][1] = (char)('0' + i);
                names[256 + i][2] = ']';
            }
            const char* const keypad[] = {"[.]", "[/]", "[*]", "[-]", "[+]", "enter", "equals"};
            for (int i = 0; i < 7; ++i)
                Set(266 + i, keypad[i]);
            const char* const navigation[] = {"up", "down", "right", "left", "insert", "home", "end", "page up",
                                              "page down"};
            for (int i = 0; i < 9; ++i)
                Set(273 + i, navigation[i]);
            for (int i = 0; i < 15; ++i)
                SetNumbered(282 + i, "f", i + 1);
            // The position in the list fixes the code, so "left ctrl" at index 6 is 306. Inserting
            // a name in the middle would shift all codes after it.
            const char* const modifiers[] = {"numlock",   "caps lock", "scroll lock", "right shift", "left shift",
                                             "right ctrl", "left ctrl", "right alt",   "left alt",    "right cmd",
                                             "left cmd",  "left super", "right super", "alt gr",     "compose",
                                             "help",      "print screen", "sys req",  "break",       "menu",
                                             "power",     "euro",      "undo"};
            for (int i = 0; i < 23; ++i)
                Set(300 + i, modifiers[i]);
            for (int i = 0; i < 7; ++i)
                SetNumbered(kKeyCodeMouse0 + i, "mouse ", i);
            for (int i = 0; i < kJoystickButtonCount; ++i)
                SetNumbered(kKeyCodeJoystickButton0 + i, "joystick button ", i);
            for (int joystick = 1; joystick <= 11; ++joystick)
            {
                for (int button = 0; button < kJoystickButtonCount; ++button)
                {
                    // Each joystick owns a block of kJoystickButtonCount codes, so joystick 2
                    // button 3 lies one whole block plus 3 after the first code.
                    const int code = kKeyCodeJoystick1Button0 + kJoystickButtonCount * (joystick - 1) + button;
                    // SetNumbered writes a single number, so the button number is put into the
                    // suffix by hand. The longest one, " button 19", takes 10 characters and a
                    // terminator.
                    char suffix[16] = {};
                    const char* const tail = " button ";
                    int n = 0;
                    for (; tail[n] != 0; ++n)
                        suffix[n] = tail[n];
                    if (button >= 10)
                        suffix[n++] = (char)('0' + button / 10);
                    suffix[n++] = (char)('0' + button % 10);
                    SetNumbered(code, "joystick ", joystick, suffix);
                }
            }
        }
    };
    constinit const KeyNameTable kKeyNames;

    // KeyNameMap: the non-empty names in byte order with their codes.
    struct KeyNameMapEntry
    {
        const char* name;
        int code;
    };
    KeyNameMapEntry* s_KeyNameMap = nullptr;
    int s_KeyNameMapCount = 0;

    // The sort must use the same strcmp order as the search in KeyNameToCode, or names would be
    // missed.
    int CompareEntries(const void* a, const void* b)
    {
        return strcmp(static_cast<const KeyNameMapEntry*>(a)->name, static_cast<const KeyNameMapEntry*>(b)->name);
    }
}

const char* KeyCodeToName(int code)
{
    if (code < 0 || code >= kKeyCodeCount)
        return "";
    return kKeyNames.names[code];
}

int KeyNameToCode(const char* name)
{
    if (name == nullptr || name[0] == 0)
        return 0;
    if (s_KeyNameMap == nullptr)
    {
        for (int code = 0; code < kKeyCodeCount; ++code)
        {
            if (strcmp(kKeyNames.names[code], name) == 0)
                return code;
        }
        return 0;
    }
    // The candidates are the half-open range from low to high. It shrinks on each miss, and when
    // it is empty the name is unknown and 0 is returned.
    int low = 0;
    int high = s_KeyNameMapCount;
    while (low < high)
    {
        const int middle = low + (high - low) / 2;
        const int order = strcmp(s_KeyNameMap[middle].name, name);
        if (order == 0)
            return s_KeyNameMap[middle].code;
        if (order < 0)
            low = middle + 1;
        else
            high = middle;
    }
    return 0;
}

// The wording must match the table's spelling exactly, because JoystickButtonToKeyCode finds the
// code by this text. Joystick 0 gives the combined form, such as "joystick button 3"; a button the
// table lacks ends up as code 0.
void JoystickButtonName(int joyNum, int button, char (&name)[kJoystickButtonNameSize])
{
    if (joyNum != 0)
        snprintf(name, sizeof(name), "joystick %d button %d", joyNum, button);
    else
        snprintf(name, sizeof(name), "joystick button %d", button);
}

int JoystickButtonToKeyCode(int joyNum, int button)
{
    char name[kJoystickButtonNameSize];
    JoystickButtonName(joyNum, button, name);
    return KeyNameToCode(name);
}

void BuildKeyNameMap()
{
    // A second call keeps the existing map, so building twice does not leak the first array.
    if (s_KeyNameMap != nullptr)
        return;
    KeyNameMapEntry* entries = static_cast<KeyNameMapEntry*>(
        AllocateOrAbort(sizeof(KeyNameMapEntry) * kKeyCodeCount, 16, kMemInput, __FILE__, __LINE__));
    int count = 0;
    // Every non-empty name occurs once, so insertion order does not matter here.
    for (int code = 0; code < kKeyCodeCount; ++code)
    {
        if (kKeyNames.names[code][0] != 0)
            entries[count++] = KeyNameMapEntry{kKeyNames.names[code], code};
    }
    qsort(entries, (size_t)count, sizeof(KeyNameMapEntry), CompareEntries);
    // A non-null pointer is what switches KeyNameToCode to the binary search, so it is set only
    // after sorting.
    s_KeyNameMap = entries;
    s_KeyNameMapCount = count;
}

// Only the array is freed, as the names belong to the constant table. Resetting the pointer
// returns look-ups to the scan and lets BuildKeyNameMap run again.
void FreeKeyNameMap()
{
    FreeWithLabel(s_KeyNameMap, kMemInput);
    s_KeyNameMap = nullptr;
    s_KeyNameMapCount = 0;
}
