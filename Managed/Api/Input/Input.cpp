/*
 * Forwards input queries to the engine, which holds the key, button, touch and composition state;
 * nothing is cached here. Queries with a simple result return the engine's value directly. Those
 * with a vector or touch record go through a pair: the public method zeroes a local, an INTERNAL_
 * method has the engine fill it through its address, and the local is returned by value. Every
 * query and setter starts with TypeInit, so class initialisation comes before the engine call
 * whichever method is used first.
 */
#include "Managed/Api/Input/Input.h"

namespace MorvaEngine
{
    namespace
    {
        using IntQuery = bool (*)(int32_t);
        using NameQuery = bool (*)(QuoraxObject*);
    }

    void Input::StaticConstructor() { s_MainGyro = nullptr; }

    bool Input::GetKeyDownInt(int32_t key)
    {
        // GetKeyDown has already run TypeInit, but this method can also be called directly and so
        // keeps its own call.
        TypeInit<Input>();
        // The key goes over as a bare integer, unchecked on this side: GetKeyDown(KeyCode::Mouse1)
        // arrives here as 324.
        return QUORAX_ICALL("MorvaEngine.Input::GetKeyDownInt(System.Int32)", IntQuery)(key);
    }

    bool Input::GetKeyUpInt(int32_t key)
    {
        TypeInit<Input>();
        return QUORAX_ICALL("MorvaEngine.Input::GetKeyUpInt(System.Int32)", IntQuery)(key);
    }

    float Input::GetAxisRaw(Ref<System::String> axisName)
    {
        TypeInit<Input>();
        // An axis is named by a string like a button but answers with a float, so it cannot share
        // NameQuery, whose result is bool.
        return QUORAX_ICALL("MorvaEngine.Input::GetAxisRaw(System.String)", float (*)(QuoraxObject*))(axisName.GetObject());
    }

    bool Input::GetButtonDown(Ref<System::String> buttonName)
    {
        TypeInit<Input>();
        return QUORAX_ICALL("MorvaEngine.Input::GetButtonDown(System.String)", NameQuery)(buttonName.GetObject());
    }

    bool Input::GetMouseButton(int32_t button)
    {
        TypeInit<Input>();
        // Takes the button's own index, not its key code: button 1 here is key code 324 (323 + 1)
        // in GetKeyDownInt.
        return QUORAX_ICALL("MorvaEngine.Input::GetMouseButton(System.Int32)", IntQuery)(button);
    }

    bool Input::GetMouseButtonDown(int32_t button)
    {
        TypeInit<Input>();
        return QUORAX_ICALL("MorvaEngine.Input::GetMouseButtonDown(System.Int32)", IntQuery)(button);
    }

    bool Input::GetMouseButtonUp(int32_t button)
    {
        TypeInit<Input>();
        return QUORAX_ICALL("MorvaEngine.Input::GetMouseButtonUp(System.Int32)", IntQuery)(button);
    }

    Vector3 Input::get_mousePosition()
    {
        TypeInit<Input>();
        // Zeroed first so that a component the engine leaves unwritten reads 0 and not an
        // indeterminate value.
        Vector3 value = {};
        INTERNAL_get_mousePosition(value);
        return value;
    }

    void Input::INTERNAL_get_mousePosition(Vector3& value)
    {
        TypeInit<Input>();
        // The address of a reference is the address of the caller's variable, so the engine writes
        // there with no copy in between.
        QUORAX_ICALL("MorvaEngine.Input::INTERNAL_get_mousePosition(MorvaEngine.Vector3&)", void (*)(Vector3*))(&value);
    }

    Vector2 Input::get_mouseScrollDelta()
    {
        TypeInit<Input>();
        Vector2 value = {};
        INTERNAL_get_mouseScrollDelta(value);
        return value;
    }

    void Input::INTERNAL_get_mouseScrollDelta(Vector2& value)
    {
        TypeInit<Input>();
        QUORAX_ICALL("MorvaEngine.Input::INTERNAL_get_mouseScrollDelta(MorvaEngine.Vector2&)", void (*)(Vector2*))(&value);
    }

    bool Input::get_mousePresent()
    {
        TypeInit<Input>();
        return QUORAX_ICALL("MorvaEngine.Input::get_mousePresent()", bool (*)())();
    }

    Touch Input::GetTouch(int32_t index)
    {
        TypeInit<Input>();
        // An index the engine rejects raises from the next call, so this zeroed record is not
        // returned as if it were a touch.
        Touch value = {};
        INTERNAL_CALL_GetTouch(index, value);
        return value;
    }

    void Input::INTERNAL_CALL_GetTouch(int32_t index, Touch& value)
    {
        TypeInit<Input>();
        // The engine writes a whole 68-byte Touch at this address, so the struct's field order and
        // sizes have to match its record.
        QUORAX_ICALL("MorvaEngine.Input::INTERNAL_CALL_GetTouch(System.Int32,MorvaEngine.Touch&)", void (*)(int32_t, Touch*))(index, &value);
    }

    int32_t Input::get_touchCount()
    {
        TypeInit<Input>();
        return QUORAX_ICALL("MorvaEngine.Input::get_touchCount()", int32_t (*)())();
    }

    bool Input::get_touchSupported()
    {
        TypeInit<Input>();
        return QUORAX_ICALL("MorvaEngine.Input::get_touchSupported()", bool (*)())();
    }

    IMECompositionMode Input::get_imeCompositionMode()
    {
        TypeInit<Input>();
        return QUORAX_ICALL("MorvaEngine.Input::get_imeCompositionMode()", IMECompositionMode (*)())();
    }

    void Input::set_imeCompositionMode(IMECompositionMode value)
    {
        TypeInit<Input>();
        QUORAX_ICALL("MorvaEngine.Input::set_imeCompositionMode(MorvaEngine.IMECompositionMode)", void (*)(IMECompositionMode))(value);
    }

    Ref<System::String> Input::get_compositionString()
    {
        TypeInit<Input>();
        return Ref<System::String>(QUORAX_ICALL("MorvaEngine.Input::get_compositionString()", QuoraxString* (*)())());
    }

    Vector2 Input::get_compositionCursorPos()
    {
        TypeInit<Input>();
        Vector2 value = {};
        INTERNAL_get_compositionCursorPos(value);
        return value;
    }

    void Input::set_compositionCursorPos(Vector2 value)
    {
        TypeInit<Input>();
        // The reference parameter needs a variable, and value serves: it is this method's own
        // copy, so the caller's vector would not change even if something were written through the
        // pointer.
        INTERNAL_set_compositionCursorPos(value);
    }

    void Input::INTERNAL_get_compositionCursorPos(Vector2& value)
    {
        TypeInit<Input>();
        QUORAX_ICALL("MorvaEngine.Input::INTERNAL_get_compositionCursorPos(MorvaEngine.Vector2&)", void (*)(Vector2*))(&value);
    }

    void Input::INTERNAL_set_compositionCursorPos(Vector2& value)
    {
        TypeInit<Input>();
        QUORAX_ICALL("MorvaEngine.Input::INTERNAL_set_compositionCursorPos(MorvaEngine.Vector2&)", void (*)(Vector2*))(&value);
    }
}

using namespace MorvaEngine;

QUORAX_REGISTER_TYPE(MorvaEngine::KeyCode, MorvaEngine::kImage);
QUORAX_REGISTER_TYPE(MorvaEngine::IMECompositionMode, MorvaEngine::kImage);
QUORAX_REGISTER_TYPE(MorvaEngine::TouchPhase, MorvaEngine::kImage);
QUORAX_REGISTER_TYPE(MorvaEngine::TouchType, MorvaEngine::kImage);

// Fields stand in memory order. The offsets add up from the sizes: one int (4), three vectors
// (24), then a float and an int (8) put m_Phase at 36, and the eight 4-byte fields from there end
// at 68.
QUORAX_REGISTER(MorvaEngine::Touch, MorvaEngine::kImage)
{
    QUORAX_FIELD(m_FingerId, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Position, QUORAX_PRIVATE);
    QUORAX_FIELD(m_RawPosition, QUORAX_PRIVATE);
    QUORAX_FIELD(m_PositionDelta, QUORAX_PRIVATE);
    QUORAX_FIELD(m_TimeDelta, QUORAX_PRIVATE);
    QUORAX_FIELD(m_TapCount, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Phase, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Type, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Pressure, QUORAX_PRIVATE);
    QUORAX_FIELD(m_maximumPossiblePressure, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Radius, QUORAX_PRIVATE);
    QUORAX_FIELD(m_RadiusVariance, QUORAX_PRIVATE);
    QUORAX_FIELD(m_AltitudeAngle, QUORAX_PRIVATE);
    QUORAX_FIELD(m_AzimuthAngle, QUORAX_PRIVATE);
    QUORAX_METHOD(get_fingerId);
    QUORAX_METHOD(get_position);
    QUORAX_METHOD(get_phase);
    QUORAX_METHOD(get_type);
}

// The Int and INTERNAL_ helpers are public in the C++ class yet carry QUORAX_PRIVATE here, so a
// new helper of that kind needs the mark too.
QUORAX_REGISTER(MorvaEngine::Input, MorvaEngine::kImage)
{
    QUORAX_FIELD(s_MainGyro, QUORAX_PRIVATE);
    QUORAX_METHOD(GetKeyDown);
    QUORAX_METHOD(GetKeyUp);
    QUORAX_METHOD(GetKeyDownInt, QUORAX_PRIVATE);
    QUORAX_METHOD(GetKeyUpInt, QUORAX_PRIVATE);
    QUORAX_METHOD(GetAxisRaw);
    QUORAX_METHOD(GetButtonDown);
    QUORAX_METHOD(GetMouseButton);
    QUORAX_METHOD(GetMouseButtonDown);
    QUORAX_METHOD(GetMouseButtonUp);
    QUORAX_METHOD(get_mousePosition);
    QUORAX_METHOD(INTERNAL_get_mousePosition, QUORAX_PRIVATE);
    QUORAX_METHOD(get_mouseScrollDelta);
    QUORAX_METHOD(INTERNAL_get_mouseScrollDelta, QUORAX_PRIVATE);
    QUORAX_METHOD(get_mousePresent);
    QUORAX_METHOD(GetTouch);
    QUORAX_METHOD(INTERNAL_CALL_GetTouch, QUORAX_PRIVATE);
    QUORAX_METHOD(get_touchCount);
    QUORAX_METHOD(get_touchSupported);
    QUORAX_METHOD(get_imeCompositionMode);
    QUORAX_METHOD(set_imeCompositionMode);
    QUORAX_METHOD(get_compositionString);
    QUORAX_METHOD(get_compositionCursorPos);
    QUORAX_METHOD(set_compositionCursorPos);
    QUORAX_METHOD(INTERNAL_get_compositionCursorPos, QUORAX_PRIVATE);
    QUORAX_METHOD(INTERNAL_set_compositionCursorPos, QUORAX_PRIVATE);
}
