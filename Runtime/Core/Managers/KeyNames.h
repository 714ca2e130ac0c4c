#pragma once
// [SECTION] Key codes and their names.
// Key codes 0..569 index KeyNameTable, a fixed table of lower-case names ("a", "left
// shift", "mouse 0", "joystick 3 button 7", ...; unused codes have the empty name).
// KeyNameMap maps names back to codes: built by the input manager's class initialisation
// and freed by its class clean-up (before that, look-ups search the table).

#include <stddef.h>

enum
{
    kKeyCodeCount = 570,
    kKeyCodeMouse0 = 323,            // "mouse 0" .. "mouse 6" = 323 .. 329
    kKeyCodeJoystickButton0 = 330,   // "joystick button 0" .. 19: any joystick
    kKeyCodeJoystick1Button0 = 350,  // joystick N button M = 350 + 20 (N - 1) + M
    kJoystickButtonCount = 20,
    kJoystickButtonNameSize = 100,
};

// The name of a code; "" outside 0..569.
const char* KeyCodeToName(int code);
// The code of a name; 0 for "" and names not in the table.
int KeyNameToCode(const char* name);

// "joystick %d button %d" (joyNum, button), or "joystick button %d" for joyNum 0.
void JoystickButtonName(int joyNum, int button, char (&name)[kJoystickButtonNameSize]);
// The code of that name; 0 when it names no key.
int JoystickButtonToKeyCode(int joyNum, int button);

// KeyNameMap life, for the input manager's class hooks.
void BuildKeyNameMap();
void FreeKeyNameMap();
