/*
 * Turns recorded keys, joystick values and mouse deltas into axis values and answers queries by
 * key code or axis name. RecordKey, StoreJoystickValue and the mouse setters fill the shared
 * state; AdvanceInputFrame then rebuilds the combined joystick row and runs InputAxis::Update on
 * each axis, which reads that state back through the manager's getters. ClearFrameInput has to
 * come after the advance, because it drops the pressed keys and mouse deltas the axes read. The
 * axes themselves come from the default tables or from Transfer.
 */
#include "Runtime/Core/Managers/InputManager.h"

#include <math.h>
#include <string.h>

#include "Runtime/Core/Managers/TimeManager.h"
#include "Runtime/Objects/BaseObjects/CommonStringTable.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"

MORVA_ATTACH_CLASS_WITH_HOOKS(InputManager, 13, &InputManager::InitializeClass, nullptr, &InputManager::CleanupClass);

namespace
{
    // GetAxisRaw and GetButtonDown hash their argument with the same function; if the two ever
    // differed, no axis would be found by name.
    uint32_t HashName(const core::string& name)
    {
        return ComputeFNV1aHash(name.data(), name.size());
    }

    // One row of the default axes; button names, "" for none.
    struct DefaultAxis
    {
        const char* name;
        const char* positive;
        const char* negative;
        const char* altPositive;
        const char* altNegative;
        float gravity;
        float dead;
        float sensitivity;
        bool snap;
        bool invert;
        int32_t type;
        int32_t axis;
    };

    // A name may occur twice, once for keys and once for a joystick, since look-ups consider every
    // axis of that name. Sensitivity 3 takes about a third of a second to reach 1, whereas 1000
    // steps by 20 at a delta of 0.02 s and is clamped to 1 in a single frame.
    const DefaultAxis kDefaultAxes[] = {
        {"Horizontal", "right", "left", "d", "a", 3, 0.001f, 3, true, false, 0, 0},
        {"Vertical", "up", "down", "w", "s", 3, 0.001f, 3, true, false, 0, 0},
        {"Fire1", "left ctrl", "", "mouse 0", "", 1000, 0.001f, 1000, false, false, 0, 0},
        {"Fire2", "left alt", "", "mouse 1", "", 1000, 0.001f, 1000, false, false, 0, 0},
        {"Fire3", "left shift", "", "mouse 2", "", 1000, 0.001f, 1000, false, false, 0, 0},
        {"Jump", "space", "", "", "", 1000, 0.001f, 1000, false, false, 0, 0},
        {"Mouse X", "", "", "", "", 0, 0, 0.1f, false, false, 1, 0},
        {"Mouse Y", "", "", "", "", 0, 0, 0.1f, false, false, 1, 1},
        {"Mouse ScrollWheel", "", "", "", "", 0, 0, 0.1f, false, false, 1, 2},
        {"Horizontal", "", "", "", "", 0, 0.19f, 1, false, false, 2, 0},
        {"Vertical", "", "", "", "", 0, 0.19f, 1, false, true, 2, 1},
        {"Fire1", "joystick button 0", "", "", "", 1000, 0.001f, 1000, false, false, 0, 0},
        {"Fire2", "joystick button 1", "", "", "", 1000, 0.001f, 1000, false, false, 0, 0},
        {"Fire3", "joystick button 2", "", "", "", 1000, 0.001f, 1000, false, false, 0, 0},
        {"Jump", "joystick button 3", "", "", "", 1000, 0.001f, 1000, false, false, 0, 0},
    };
    const DefaultAxis kDefaultUIAxes[] = {
        {"Submit", "return", "", "joystick button 0", "", 1000, 0.001f, 1000, false, false, 0, 0},
        {"Submit", "enter", "", "space", "", 1000, 0.001f, 1000, false, false, 0, 0},
        {"Cancel", "escape", "", "joystick button 1", "", 1000, 0.001f, 1000, false, false, 0, 0},
    };

    // Appends without clearing, so the caller decides whether the rows replace or extend the list.
    // An empty button name becomes code 0, which TestKey never reports as held.
    void AppendAxes(InputManager::Axes& axes, const DefaultAxis* rows, size_t count)
    {
        for (size_t i = 0; i < count; ++i)
        {
            const DefaultAxis& row = rows[i];
            InputAxis& axis = axes.emplace_back(row.name);
            axis.positiveButton = KeyNameToCode(row.positive);
            axis.negativeButton = KeyNameToCode(row.negative);
            axis.altPositiveButton = KeyNameToCode(row.altPositive);
            axis.altNegativeButton = KeyNameToCode(row.altNegative);
            axis.gravity = row.gravity;
            axis.dead = row.dead;
            axis.sensitivity = row.sensitivity;
            axis.snap = row.snap;
            axis.invert = row.invert;
            axis.type = row.type;
            axis.axis = row.axis;
        }
    }

    // A key code stored by its name: unknown names load as 0, a missing field keeps the code.
    template<class TransferFunction>
    void TransferKeyName(TransferFunction& transfer, int32_t& code, const char* fieldName)
    {
        core::string name(kMemTempAlloc);
        if constexpr (!TransferFunction::IsReading())
        {
            // The text lies in the constant key-name table and so outlives the transfer. A code
            // without a name is written as an empty string and comes back as 0.
            const char* text = KeyCodeToName(code);
            name.borrow(text, strlen(text));
        }
        transfer.Transfer(name, fieldName);
        transfer.Align();
        if constexpr (TransferFunction::IsReading())
        {
            if (transfer.DidReadLastField())
                code = KeyNameToCode(name.c_str());
        }
    }

    float Magnitude(float value)
    {
        return fabsf(value);
    }
}

// [SECTION] InputAxis
InputAxis::InputAxis() : m_NameHash(HashName(m_Name))
{
}

// The hash initialiser reads m_Name, which works because m_Name is declared before m_NameHash in
// the class; members are initialised in declaration order.
InputAxis::InputAxis(const char* name) : m_Name(name, kMemInput), m_NameHash(HashName(m_Name))
{
}

// Name and hash must change together: look-ups reject an axis on its hash before they compare the
// text.
void InputAxis::SetName(const char* name)
{
    m_Name.assign(name);
    m_NameHash = HashName(m_Name);
}

// Only key axes use deltaTime, because they move toward their target over several frames. Mouse
// and joystick axes are computed afresh from the current input in each call.
void InputAxis::Update(const InputManager& input, float deltaTime)
{
    // The value is stored inverted: undo it, step, invert again.
    if (invert)
        m_Value = -m_Value;

    switch (type)
    {
        case kKeyOrMouseButton:
        {
            const bool positive = input.GetKey(positiveButton) || input.GetKey(altPositiveButton);
            const bool negative = input.GetKey(negativeButton) || input.GetKey(altNegativeButton);
            m_RawValue = 0;
            // Opposite buttons held together freeze the smoothed value where it is, without
            // gravity, while the raw value reads 0. The break leaves only the switch, so the
            // inversion below still runs.
            if (positive && negative)
                break;
            if (positive)
            {
                // Snapping uses up this frame: from -0.6 the value goes to 0 now and starts to
                // climb on the next update, although the raw value is already 1.
                if (snap && m_Value < 0)
                    m_Value = 0;
                else
                {
                    m_Value += deltaTime * sensitivity;
                    // While the value is still on the wrong side, gravity helps it back. With
                    // sensitivity and gravity 3 and a delta of 0.02 s, -0.5 becomes -0.44 and then
                    // -0.38.
                    if (m_Value < 0)
                        m_Value += deltaTime * gravity;
                }
                m_Value = m_Value < 1.0f ? m_Value : 1.0f;  // NaN becomes 1
                m_RawValue = 1;
            }
            else if (negative)
            {
                if (snap && m_Value > 0)
                    m_Value = 0;
                else
                {
                    m_Value -= deltaTime * sensitivity;
                    if (m_Value > 0)
                        m_Value -= deltaTime * gravity;
                }
                m_Value = m_Value > -1.0f ? m_Value : -1.0f;  // NaN becomes -1
                m_RawValue = -1;
            }
            else if (gravity != 0)
            {
                // With no button held the value falls toward 0 and stops there instead of crossing
                // over: 0.03 less a step of 0.06 would be -0.03 and is set to 0. With gravity 0
                // this branch is skipped and the value stays where the buttons left it.
                if (m_Value > 0)
                {
                    m_Value -= deltaTime * gravity;
                    if (m_Value < 0)
                        m_Value = 0;
                }
                else if (m_Value < 0)
                {
                    m_Value += deltaTime * gravity;
                    if (m_Value > 0)
                        m_Value = 0;
                }
            }
            break;
        }
        case kMouseMovement:
        {
            // Index 2, used by the default "Mouse ScrollWheel" row, takes the last branch and
            // reads the vertical scroll. The deltas are already amounts of movement, so they are
            // scaled but neither multiplied by time nor clamped.
            float source;
            if (axis == 0)
                source = input.GetMouseDelta().x;
            else if (axis == 1)
                source = input.GetMouseDelta().y;
            else if (axis == 3)
                source = input.GetMouseScrollDelta().x;
            else
                source = input.GetMouseScrollDelta().y;
            m_RawValue = source;
            m_Value = source * sensitivity;
            break;
        }
        case kJoystickAxis:
        {
            // With joyNum 0 this reads the combined row, which AdvanceInputFrame must have rebuilt
            // earlier in the same frame. Indices outside the table give 0.
            const float v = input.ReadJoystickValue(joyNum, axis);
            m_RawValue = v;
            // The rest of the range is stretched so that the output leaves the dead zone at 0
            // without a jump. With dead 0.19 and sensitivity 1, an input of 0.1 gives 0, 0.19
            // gives 0 and 0.595 gives 0.405 / 0.81 = 0.5.
            float value = v * sensitivity;
            // The dead zone comes after the clamp, so a saturated value stays exactly +-1.
            if (value > 1)
                value = 1;
            else if (value < -1)
                value = -1;
            else if (-dead < value && value < dead)
                value = 0;
            else if (value > 0)
                value = (value - dead) / (1 - dead);
            else
                value = -((-value - dead) / (1 - dead));
            m_Value = value;
            break;
        }
        default:
            break;
    }

    // The three handled types write the raw value anew in each call, so unlike m_Value it needs no
    // undo at the top.
    if (invert)
    {
        m_Value = -m_Value;
        m_RawValue = -m_RawValue;
    }
}

template<class TransferFunction>
void InputAxis::Transfer(TransferFunction& transfer)
{
    // The order of the calls is the stored layout, and the Align calls after strings and bools
    // belong to it. The smoothed and raw values are run-time state and are not stored.
    transfer.SetVersion(3);
    transfer.Transfer(m_Name, "m_Name");
    transfer.Align();
    transfer.Transfer(descriptiveName, "descriptiveName");
    transfer.Align();
    transfer.Transfer(descriptiveNegativeName, "descriptiveNegativeName");
    transfer.Align();
    TransferKeyName(transfer, negativeButton, "negativeButton");
    TransferKeyName(transfer, positiveButton, "positiveButton");
    TransferKeyName(transfer, altNegativeButton, "altNegativeButton");
    TransferKeyName(transfer, altPositiveButton, "altPositiveButton");
    transfer.Transfer(gravity, "gravity");
    transfer.Transfer(dead, "dead");
    transfer.Transfer(sensitivity, "sensitivity");
    transfer.Transfer(snap, "snap");
    transfer.Transfer(invert, "invert");
    transfer.Align();
    transfer.Transfer(type, "type");
    transfer.Transfer(axis, "axis");
    transfer.Transfer(joyNum, "joyNum");
    // The hash is derived from the name and not stored, so without this step a loaded axis would
    // keep the hash of its former name and be missed by look-ups.
    if constexpr (TransferFunction::IsReading())
        m_NameHash = HashName(m_Name);
}

// [SECTION] InputManager
InputManager::InputManager(MemLabelIdentifier label, CreationMode mode)
    : GlobalGameManager(label, mode), m_KeysHeld(kMemInput), m_KeysPressed(kMemInput), m_KeysReleased(kMemInput),
      m_MouseDelta(0, 0), m_MouseScrollDelta(0, 0), m_MousePosition(0, 0), m_JoystickValues(),
      m_CompositionString(kMemInput), m_CompositionCursorPos(0, 0), m_TextFieldInput(false), m_IMECompositionMode(0),
      m_QuitApplication(false), m_StopPlayer(false)
{
    // RecordKey and TestKey check codes only against kKeyCodeCount, so the three sets need this
    // size before the first key arrives.
    m_KeysHeld.Resize(kKeyCodeCount);
    m_KeysPressed.Resize(kKeyCodeCount);
    m_KeysReleased.Resize(kKeyCodeCount);
    MakeDefaultAxes();
}

void InputManager::InitializeClass()
{
    // Key names can be resolved before this runs, as the default axes need; KeyNameToCode then
    // scans the table instead of searching the sorted map.
    BuildKeyNameMap();
}

void InputManager::CleanupClass()
{
    FreeKeyNameMap();
}

void InputManager::MakeDefaultAxes()
{
    m_Axes.clear();
    AppendAxes(m_Axes, kDefaultAxes, sizeof(kDefaultAxes) / sizeof(kDefaultAxes[0]));
    AddDefaultUIAxes();
}

void InputManager::AddDefaultUIAxes()
{
    AppendAxes(m_Axes, kDefaultUIAxes, sizeof(kDefaultUIAxes) / sizeof(kDefaultUIAxes[0]));
}

// The body restores the axes and the composition text but does not touch held keys, joystick
// values or mouse state; ClearInputState does that.
void InputManager::Reset()
{
    Super::Reset();
    m_CompositionString.clear();
    MakeDefaultAxes();
}

void InputManager::CheckConsistency()
{
    Super::CheckConsistency();
    ClearInputState();
}

// A repeated down for a held key adds no second press, and an up for a key that is not held adds
// no release. A down and an up within one frame leave the key both pressed and released but not
// held.
void InputManager::RecordKey(int code, bool down)
{
    if (code < 0 || code >= kKeyCodeCount)
        return;
    if (down)
    {
        if (!m_KeysHeld.Test((size_t)code))
            m_KeysPressed.Set((size_t)code);
        m_KeysHeld.Set((size_t)code);
    }
    else
    {
        if (m_KeysHeld.Test((size_t)code))
            m_KeysReleased.Set((size_t)code);
        m_KeysHeld.Reset((size_t)code);
    }
}

// A stored value stays until it is overwritten or ClearInputState runs; ClearFrameInput keeps it.
// Row 0 is accepted, but the next AdvanceInputFrame replaces its content.
void InputManager::StoreJoystickValue(int joyNum, int axis, float value)
{
    if (joyNum < 0 || joyNum >= kJoystickRowCount || axis < 0 || axis >= kJoystickAxisCount)
        return;
    m_JoystickValues[joyNum][axis] = value;
}

float InputManager::ReadJoystickValue(int joyNum, int axis) const
{
    if (joyNum < 0 || joyNum >= kJoystickRowCount || axis < 0 || axis >= kJoystickAxisCount)
        return 0;
    return m_JoystickValues[joyNum][axis];
}

// Code 0 means "no button", so an axis with unused button fields must not react to it. The range
// checks come first, so the set is never tested outside its size.
bool InputManager::TestKey(const DynamicBitset& set, int code) const
{
    return code > 0 && code < kKeyCodeCount && set.Test((size_t)code);
}

// Including the pressed set lets a tap that went down and up between two frames still count as
// held for one frame, so key axes see it too.
bool InputManager::GetKey(int code) const
{
    return TestKey(m_KeysHeld, code) || TestKey(m_KeysPressed, code);
}

bool InputManager::GetKeyDown(int code) const
{
    return TestKey(m_KeysPressed, code);
}

bool InputManager::GetKeyUp(int code) const
{
    return TestKey(m_KeysReleased, code);
}

// The unsigned cast turns a negative button into a huge number, so one comparison covers both
// ends. Without the bound, a button above 6 would test the key codes that follow the mouse
// buttons.
bool InputManager::GetMouseButton(int button) const
{
    return (unsigned)button < (unsigned)kMouseButtonCount && GetKey(kKeyCodeMouse0 + button);
}

bool InputManager::GetMouseButtonDown(int button) const
{
    return (unsigned)button < (unsigned)kMouseButtonCount && GetKeyDown(kKeyCodeMouse0 + button);
}

bool InputManager::GetMouseButtonUp(int button) const
{
    return (unsigned)button < (unsigned)kMouseButtonCount && GetKeyUp(kKeyCodeMouse0 + button);
}

float InputManager::GetAxisRaw(const char* name) const
{
    if (name == nullptr)
        return 0;
    const size_t length = strlen(name);
    const uint32_t hash = ComputeFNV1aHash(name, length);
    float best = 0;
    for (const InputAxis& axis : m_Axes)
    {
        // The hash and length tests skip most of the text comparisons; the bytes still decide,
        // because different names can share a hash.
        if (axis.GetNameHash() != hash || axis.GetName().size() != length ||
            memcmp(axis.GetName().data(), name, length) != 0)
            continue;
        // A key axis gives its unsmoothed -1, 0 or 1, while the other types give the scaled value,
        // for joysticks after the dead zone. With keyboard "Horizontal" at 1 and the joystick one
        // at -0.4, the result is 1.
        const float candidate = axis.type == InputAxis::kKeyOrMouseButton ? axis.GetRawValue() : axis.GetValue();
        if (Magnitude(candidate) > Magnitude(best))
            best = candidate;
    }
    return best;
}

// The negative buttons count as well as the positive ones. With the default axes, "Fire1" answers
// to left ctrl, mouse 0 and joystick button 0, which are spread over two axes.
bool InputManager::GetButtonDown(const char* name) const
{
    if (name == nullptr)
        return false;
    const size_t length = strlen(name);
    const uint32_t hash = ComputeFNV1aHash(name, length);
    for (const InputAxis& axis : m_Axes)
    {
        if (axis.type != InputAxis::kKeyOrMouseButton || axis.GetNameHash() != hash ||
            axis.GetName().size() != length || memcmp(axis.GetName().data(), name, length) != 0)
            continue;
        if (GetKeyDown(axis.positiveButton) || GetKeyDown(axis.negativeButton) ||
            GetKeyDown(axis.altPositiveButton) || GetKeyDown(axis.altNegativeButton))
            return true;
    }
    return false;
}

void InputManager::AdvanceInputFrame()
{
    // Row 0 is zeroed first, since otherwise last frame's larger value would beat a stick that has
    // since moved back. With 0.3 in row 1 and -0.8 in row 2 the column becomes -0.8; on equal
    // magnitudes the lower row wins.
    float* combined = m_JoystickValues[0];
    for (int column = 0; column < kJoystickAxisCount; ++column)
        combined[column] = 0;
    for (int row = 1; row < kJoystickRowCount; ++row)
    {
        for (int column = 0; column < kJoystickAxisCount; ++column)
        {
            if (Magnitude(m_JoystickValues[row][column]) > Magnitude(combined[column]))
                combined[column] = m_JoystickValues[row][column];
        }
    }

    const TimeManager* time = GetTimeManagerIfExists();
    // Without a time manager the delta is 0: key axes neither ramp nor fall back, but their raw
    // values and snapping still work.
    const float deltaTime = time != nullptr ? time->GetDeltaTime() : 0.0f;
    for (InputAxis& axis : m_Axes)
        axis.Update(*this, deltaTime);
}

// Held keys, joystick values and the mouse position survive, so a key kept down reads as held next
// frame without a new RecordKey call.
void InputManager::ClearFrameInput()
{
    for (int code = 0; code < kKeyCodeCount; ++code)
    {
        m_KeysPressed.Reset((size_t)code);
        m_KeysReleased.Reset((size_t)code);
    }
    m_MouseDelta = Vector2f(0, 0);
    m_MouseScrollDelta = Vector2f(0, 0);
}

// A key that is physically down during this call reads as up until RecordKey reports it down
// again, which then counts as a new press. If its release arrives first, GetKeyUp stays false,
// because the key is no longer marked held.
void InputManager::ClearInputState()
{
    for (InputAxis& axis : m_Axes)
        axis.ResetValue();
    for (int code = 0; code < kKeyCodeCount; ++code)
    {
        m_KeysHeld.Reset((size_t)code);
        m_KeysPressed.Reset((size_t)code);
        m_KeysReleased.Reset((size_t)code);
    }
    for (auto& row : m_JoystickValues)
    {
        for (float& value : row)
            value = 0;
    }
    m_MouseDelta = Vector2f(0, 0);
    m_MouseScrollDelta = Vector2f(0, 0);
}

template<class TransferFunction>
void InputManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    // Data of version 1 predates the UI axes.
    bool addUIAxes = false;
    if constexpr (TransferFunction::IsConvertingRead())
        addUIAxes = transfer.IsStoredVersionAtMost(1);
    transfer.Transfer(m_Axes, "m_Axes");
    // The rows are appended after m_Axes has been transferred, so they land behind the loaded
    // axes.
    if (addUIAxes)
        AddDefaultUIAxes();
}

MORVA_IMPLEMENT_TRANSFERS(InputManager)

// [SECTION] Accessors
InputManager& GetInputManager()
{
    // The cast is unchecked, unlike the one in GetInputManagerIfExists, so the slot must already
    // hold an InputManager.
    return static_cast<InputManager&>(*GetGameManager(kInputManagerSlot));
}

InputManager* GetInputManagerIfExists()
{
    GameManager* manager = GetGameManagerIfExists(kInputManagerSlot);
    return manager != nullptr && manager->Is<InputManager>() ? static_cast<InputManager*>(manager) : nullptr;
}
