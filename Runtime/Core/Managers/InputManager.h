#pragma once
// [SECTION] InputManager: the project's input axes and the engine's per-frame input state.
// Global game manager, class ID 13, slot 1 of the game-manager table (GetInputManager).
//
// Sections: InputAxis, InputManager (raw input, queries, frame operations, axes, quit),
// accessors.
//
// Per frame (main thread): the shell and the touch emulation feed keys, joystick values
// and the emulated mouse (RecordKey, StoreJoystickValue, SetMouse*); the input phase runs
// AdvanceInputFrame while the world plays; scripts query; ClearInputState follows when a
// text field took the input; ClearFrameInput ends the frame.
//
// Key codes are 0..569 (KeyNames.h); key sets hold one bit per code. Codes and joystick
// indices outside their tables read 0 / false and writes to them are ignored; unknown axis
// names read 0 / false. Nothing here reports an error.
//
// Serialized (version 2): m_Axes, a vector of InputAxis (version 3); buttons are stored by
// key name.

#include <stdint.h>

#include "Runtime/Core/Managers/InputContainers.h"
#include "Runtime/Core/Managers/KeyNames.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Core/Utilities/DynamicBitset.h"
#include "Runtime/Objects/GameManagers/GameManager.h"

class InputManager;

// [SECTION] InputAxis: buttons, mouse motion or a joystick axis turned into one smoothed
// value in [-1, 1]. Several axes may share a name; look-ups compare the name's 32-bit
// FNV-1a hash before the text.
class InputAxis
{
public:
    enum Type : int32_t
    {
        kKeyOrMouseButton = 0,
        kMouseMovement = 1,
        kJoystickAxis = 2,  // other values leave the value alone
    };

    // Empty names, no buttons, type 0, dead 0.001, sensitivity 0.1, the rest 0 / false.
    InputAxis();
    explicit InputAxis(const char* name);

    // Once per frame, with the time manager's scaled delta time.
    virtual void Update(const InputManager& input, float deltaTime);

    const core::string& GetName() const { return m_Name; }
    uint32_t GetNameHash() const { return m_NameHash; }
    void SetName(const char* name);

    float GetValue() const { return m_Value; }
    float GetRawValue() const { return m_RawValue; }
    // Value and raw value back to 0.
    void ResetValue() { m_Value = m_RawValue = 0; }

    static const char* GetTypeString() { return "InputAxis"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    core::string descriptiveName;          // display text only
    core::string descriptiveNegativeName;  // display text only
    int32_t positiveButton = 0;            // key codes, 0 = none
    int32_t negativeButton = 0;
    int32_t altPositiveButton = 0;
    int32_t altNegativeButton = 0;
    int32_t joyNum = 0;   // type 2: 0 all joysticks combined, 1..11 one joystick
    int32_t type = kKeyOrMouseButton;
    int32_t axis = 0;     // type 1: mouse x 0, y 1, scroll x 3, scroll y otherwise; type 2: 0..27
    float gravity = 0;    // units per second back toward 0
    float dead = 0.001f;  // type 2 dead zone
    float sensitivity = 0.1f;  // type 0: units per second toward the target; types 1, 2: scale
    bool snap = false;    // jump to 0 when the opposite direction is pressed
    bool invert = false;

private:
    core::string m_Name;
    uint32_t m_NameHash;
    float m_Value = 0;
    float m_RawValue = 0;
};

// [SECTION] InputManager
class InputManager : public GlobalGameManager
{
    MORVA_OBJECT_CLASS(InputManager, GlobalGameManager)
    MORVA_DECLARE_TRANSFERS()
public:
    enum
    {
        kClassID = 13,
        kJoystickRowCount = 12,  // row 0 all joysticks combined, rows 1..11 one each
        kJoystickAxisCount = 28,
        kMouseButtonCount = 7,
    };
    typedef InputVector<InputAxis> Axes;

    // Everything clear, then the default axes.
    InputManager(MemLabelIdentifier label, CreationMode mode);

    // Class hooks: the key-name map.
    static void InitializeClass();
    static void CleanupClass();

    // The default axes again, composition text emptied.
    void Reset() override;
    // ClearInputState.
    void CheckConsistency() override;

    // [SECTION] Raw input (shell, touch emulation)
    // Down: pressed when it was not held, then held. Up: released when it was held, then
    // not held.
    void RecordKey(int code, bool down);
    void StoreJoystickValue(int joyNum, int axis, float value);
    float ReadJoystickValue(int joyNum, int axis) const;

    void SetMousePosition(const Vector2f& position) { m_MousePosition = position; }
    void SetMouseDelta(const Vector2f& delta) { m_MouseDelta = delta; }
    void SetMouseScrollDelta(const Vector2f& delta) { m_MouseScrollDelta = delta; }
    const Vector2f& GetMousePosition() const { return m_MousePosition; }
    const Vector2f& GetMouseDelta() const { return m_MouseDelta; }
    const Vector2f& GetMouseScrollDelta() const { return m_MouseScrollDelta; }

    // [SECTION] Queries (code 0 and codes outside the table read false)
    // Held or pressed this frame.
    bool GetKey(int code) const;
    bool GetKeyDown(int code) const;
    bool GetKeyUp(int code) const;
    // Mouse button b (0..6) is key code 323 + b.
    bool GetMouseButton(int button) const;
    bool GetMouseButtonDown(int button) const;
    bool GetMouseButtonUp(int button) const;

    // Among the axes of that name, the raw value of a key axis or the value of any other,
    // of largest magnitude (the first wins a tie); 0 without a match.
    float GetAxisRaw(const char* name) const;
    // Whether a key axis of that name has one of its four buttons pressed this frame.
    bool GetButtonDown(const char* name) const;

    const core::string& GetCompositionString() const { return m_CompositionString; }
    void SetCompositionString(const char* text) { m_CompositionString.assign(text); }
    const Vector2f& GetCompositionCursorPos() const { return m_CompositionCursorPos; }
    void SetCompositionCursorPos(const Vector2f& position) { m_CompositionCursorPos = position; }
    int GetIMECompositionMode() const { return m_IMECompositionMode; }
    void SetIMECompositionMode(int mode) { m_IMECompositionMode = mode; }
    // An immediate-mode text field has keyboard input.
    bool GetTextFieldInput() const { return m_TextFieldInput; }
    void SetTextFieldInput(bool value) { m_TextFieldInput = value; }

    // [SECTION] Frame operations
    // Rebuilds joystick row 0 (per column the value of largest magnitude of rows 1..11),
    // then updates every axis in order.
    void AdvanceInputFrame();
    // End of frame: pressed and released sets, mouse and scroll deltas cleared.
    void ClearFrameInput();
    // Axis values, all key sets, joystick values, mouse and scroll deltas cleared; the mouse
    // position stays.
    void ClearInputState();

    // [SECTION] Axes
    Axes& GetAxes() { return m_Axes; }
    const Axes& GetAxes() const { return m_Axes; }
    // Appends "Submit", "Submit", "Cancel".
    void AddDefaultUIAxes();

    // [SECTION] Quit
    // Every quit request (Application.Quit, the engine's quit sequence, a display device)
    // sets both flags; the shell ends the application after the pass when the first is
    // set, and only stops the player on the second alone.
    void RequestQuit() { m_QuitApplication = m_StopPlayer = true; }
    bool IsQuitRequested() const { return m_QuitApplication; }
    bool IsStopPlayerRequested() const { return m_StopPlayer; }

protected:
    ~InputManager() override {}

private:
    void MakeDefaultAxes();
    bool TestKey(const DynamicBitset& set, int code) const;

    Axes m_Axes;
    DynamicBitset m_KeysHeld;
    DynamicBitset m_KeysPressed;
    DynamicBitset m_KeysReleased;
    Vector2f m_MouseDelta;
    Vector2f m_MouseScrollDelta;
    Vector2f m_MousePosition;
    float m_JoystickValues[kJoystickRowCount][kJoystickAxisCount];
    core::string m_CompositionString;
    Vector2f m_CompositionCursorPos;
    bool m_TextFieldInput;
    int32_t m_IMECompositionMode;
    bool m_QuitApplication;
    bool m_StopPlayer;
};

// [SECTION] Accessors
// Slot 1; the caller relies on the global managers being loaded.
InputManager& GetInputManager();
// Null while slot 1 holds no InputManager.
InputManager* GetInputManagerIfExists();
