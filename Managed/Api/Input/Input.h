#pragma once
// [SECTION] MorvaEngine.Input: keys, virtual buttons and axes, the mouse, the screen's touches
// and the input method's composition state, all read from the engine's input manager. The
// managed side only turns key codes into integers, unpacks vectors and copies touch records;
// the engine raises "Invalid KeyCode enum.", "Invalid mouse button index." and "Index out of
// bounds.". Every member runs the class initialiser first.

#include "Managed/Api/Math/Vector.h"

namespace MorvaEngine
{
    // Key codes 1..569 are keys; mouse button n (0..6) is 323 + n.
    enum class KeyCode : int32_t
    {
        None = 0,
        Mouse0 = 323,
        Mouse1 = 324,
        Mouse2 = 325,
        Mouse3 = 326,
        Mouse4 = 327,
        Mouse5 = 328,
        Mouse6 = 329,
    };
    QUORAX_ENUM(KeyCode, "MorvaEngine", "KeyCode")

    enum class IMECompositionMode : int32_t {};  // passed through unchanged
    QUORAX_ENUM(IMECompositionMode, "MorvaEngine", "IMECompositionMode")

    enum class TouchPhase : int32_t
    {
        Began = 0,
        Moved = 1,
        Stationary = 2,
        Ended = 3,
        Canceled = 4,
    };
    QUORAX_ENUM(TouchPhase, "MorvaEngine", "TouchPhase")

    // One touch, the shell's 68-byte record copied byte for byte.
    enum class TouchType : int32_t
    {
        Direct = 0,
        Indirect = 1,
        Stylus = 2,
    };
    QUORAX_ENUM(TouchType, "MorvaEngine", "TouchType")

    struct Touch
    {
        QUORAX_STRUCT(Touch, "MorvaEngine", "Touch")
        // Plain reads of the record the engine wrote.
        int32_t get_fingerId() const { return m_FingerId; }
        Vector2 get_position() const { return m_Position; }
        TouchPhase get_phase() const { return m_Phase; }
        TouchType get_type() const { return (TouchType)m_Type; }

        int32_t m_FingerId;             // 0: the slot, stable while the finger is down
        Vector2 m_Position;             // 4: pixels
        Vector2 m_RawPosition;          // 12: before conversion
        Vector2 m_PositionDelta;        // 20: since the last frame
        float m_TimeDelta;              // 28: seconds since this touch's previous update
        int32_t m_TapCount;             // 32
        TouchPhase m_Phase;             // 36
        int32_t m_Type;                 // 40: as the platform reports it (2 for a stylus)
        float m_Pressure;               // 44: 1 without pressure sensing
        float m_maximumPossiblePressure;  // 48: 1 without pressure sensing
        float m_Radius;                 // 52
        float m_RadiusVariance;         // 56
        float m_AltitudeAngle;          // 60: stylus only
        float m_AzimuthAngle;           // 64: stylus only
    };
    static_assert(sizeof(Touch) == 68, "the touch record");

    class Input final : public System::Object
    {
        QUORAX_CLASS(Input, "MorvaEngine", "Input", System::Object)
        QUORAX_CCTOR(Input)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        static bool GetKeyDown(KeyCode key)
        {
            TypeInit<Input>();
            return GetKeyDownInt((int32_t)key);
        }
        static bool GetKeyUp(KeyCode key)
        {
            TypeInit<Input>();
            return GetKeyUpInt((int32_t)key);
        }
        static bool GetKeyDownInt(int32_t key);
        static bool GetKeyUpInt(int32_t key);
        static float GetAxisRaw(Ref<System::String> axisName);
        static bool GetButtonDown(Ref<System::String> buttonName);
        static bool GetMouseButton(int32_t button);
        static bool GetMouseButtonDown(int32_t button);
        static bool GetMouseButtonUp(int32_t button);
        static Vector3 get_mousePosition();  // z is 0
        static void INTERNAL_get_mousePosition(Vector3& value);
        static Vector2 get_mouseScrollDelta();
        static void INTERNAL_get_mouseScrollDelta(Vector2& value);
        static bool get_mousePresent();
        static Touch GetTouch(int32_t index);
        static void INTERNAL_CALL_GetTouch(int32_t index, Touch& value);
        static int32_t get_touchCount();
        static bool get_touchSupported();
        static IMECompositionMode get_imeCompositionMode();
        static void set_imeCompositionMode(IMECompositionMode value);
        static Ref<System::String> get_compositionString();
        static Vector2 get_compositionCursorPos();
        static void set_compositionCursorPos(Vector2 value);
        static void INTERNAL_get_compositionCursorPos(Vector2& value);
        static void INTERNAL_set_compositionCursorPos(Vector2& value);

    private:
        static inline Ref<System::Object> s_MainGyro;  // null; nothing here reads it
    };
}
