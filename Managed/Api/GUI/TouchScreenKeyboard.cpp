/*
 * Wraps the native on-screen keyboard: the accessors forward to engine functions named by their
 * full signature, and no text or state is cached here. The Open overloads fill in defaults and end
 * in the constructor, which packs the flags into a plain argument struct and hands the new object
 * to the engine. Instance calls pass the object first, while set_hideInput and the selection
 * queries pass none and so are not tied to one keyboard. Finalize releases the native side through
 * Destroy.
 */
#include "Managed/Api/GUI/TouchScreenKeyboard.h"

#include <stddef.h>

#include "Managed/Api/Application/Application.h"
#include "Managed/Api/Input/Input.h"
#include "Managed/Api/GUI/Event.h"
#include "Managed/Api/GUI/GUI.h"
#include "Managed/Api/GUI/GUIStyle.h"
#include "Managed/Api/GUI/GUIUtility.h"
#include "Platform/ClassLibrary/Char.h"

namespace MorvaEngine
{
    // [SECTION] TouchScreenKeyboard
    TouchScreenKeyboard::TouchScreenKeyboard(Ref<System::String> text, int32_t keyboardType, bool autocorrection, bool multiline, bool secure,
                                             bool alert, Ref<System::String> textPlaceholder)
    {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
        static_assert(offsetof(TouchScreenKeyboard, m_Ptr) == 16, "the keyboard travels as its pointer");
#pragma GCC diagnostic pop
        // The struct has no initialiser, so all five fields are set before its address goes out.
        // The bools widen to 32-bit words holding 1 or 0: keyboardType 4 with only multiline true
        // gives 4, 0, 1, 0, 0.
        TouchScreenKeyboard_InternalConstructorHelperArguments arguments;
        arguments.keyboardType = (uint32_t)keyboardType;
        arguments.autocorrection = autocorrection ? 1u : 0u;
        arguments.multiline = multiline ? 1u : 0u;
        arguments.secure = secure ? 1u : 0u;
        arguments.alert = alert ? 1u : 0u;
        // The signature string omits the object, but the function type takes it first; string and
        // type must change together.
        QUORAX_ICALL("MorvaEngine.TouchScreenKeyboard::TouchScreenKeyboard_InternalConstructorHelper("
                     "MorvaEngine.TouchScreenKeyboard_InternalConstructorHelperArguments&,System.String,System.String)",
                     void (*)(QuoraxObject*, TouchScreenKeyboard_InternalConstructorHelperArguments*, QuoraxObject*, QuoraxObject*))(
            this, &arguments, text.GetObject(), textPlaceholder.GetObject());
    }

    bool TouchScreenKeyboard::get_isSupported()
    {
        // The cast lets plain numbers serve as case labels. A platform not listed falls to
        // default: 11 gives true, 12 gives false.
        switch ((int32_t)Application::get_platform())
        {
        case 8: case 11: case 23: case 26: case 30: case 31: case 32:
            return true;
        default:
            return false;
        }
    }

    Ref<TouchScreenKeyboard> TouchScreenKeyboard::Open(Ref<System::String> text, int32_t keyboardType, bool autocorrection, bool multiline,
                                                       bool secure, bool alert, Ref<System::String> textPlaceholder)
    {
        return New<TouchScreenKeyboard>(text, keyboardType, autocorrection, multiline, secure, alert, textPlaceholder);
    }
    Ref<TouchScreenKeyboard> TouchScreenKeyboard::Open(Ref<System::String> text, int32_t keyboardType, bool autocorrection, bool multiline,
                                                       bool secure)
    {
        return Open(text, keyboardType, autocorrection, multiline, secure, false, System::String::Empty());
    }
    Ref<TouchScreenKeyboard> TouchScreenKeyboard::Open(Ref<System::String> text, int32_t keyboardType, bool autocorrection, bool multiline)
    {
        // Goes straight to the seven-argument overload, with secure and alert both false, so a
        // change to the five-argument overload's defaults does not reach this call.
        return Open(text, keyboardType, autocorrection, multiline, false, false, System::String::Empty());
    }

    void TouchScreenKeyboard::Destroy() { QUORAX_ICALL("MorvaEngine.TouchScreenKeyboard::Destroy()", void (*)(QuoraxObject*))(this); }

    void TouchScreenKeyboard::Finalize()
    {
        try
        {
            Destroy();
        }
        catch (const QuoraxExceptionWrapper&)
        {
            // The base finaliser has to run before the rethrow, since nothing after it executes;
            // the bare throw passes on the same exception.
            System::Object::Finalize();
            throw;
        }
        System::Object::Finalize();
    }

    Ref<System::String> TouchScreenKeyboard::get_text()
    {
        return Ref<System::String>(QUORAX_ICALL("MorvaEngine.TouchScreenKeyboard::get_text()", QuoraxString* (*)(QuoraxObject*))(this));
    }
    void TouchScreenKeyboard::set_text(Ref<System::String> value)
    {
        QUORAX_ICALL("MorvaEngine.TouchScreenKeyboard::set_text(System.String)", void (*)(QuoraxObject*, QuoraxObject*))(this, value.GetObject());
    }
    void TouchScreenKeyboard::set_hideInput(bool value)
    {
        QUORAX_ICALL("MorvaEngine.TouchScreenKeyboard::set_hideInput(System.Boolean)", void (*)(bool))(value);
    }
    bool TouchScreenKeyboard::get_active() { return QUORAX_ICALL("MorvaEngine.TouchScreenKeyboard::get_active()", bool (*)(QuoraxObject*))(this); }
    void TouchScreenKeyboard::set_active(bool value)
    {
        QUORAX_ICALL("MorvaEngine.TouchScreenKeyboard::set_active(System.Boolean)", void (*)(QuoraxObject*, bool))(this, value);
    }
    bool TouchScreenKeyboard::get_done() { return QUORAX_ICALL("MorvaEngine.TouchScreenKeyboard::get_done()", bool (*)(QuoraxObject*))(this); }
    bool TouchScreenKeyboard::get_wasCanceled()
    {
        return QUORAX_ICALL("MorvaEngine.TouchScreenKeyboard::get_wasCanceled()", bool (*)(QuoraxObject*))(this);
    }
    bool TouchScreenKeyboard::get_canGetSelection()
    {
        // Static on the engine side: it asks the shell's one keyboard.
        return QUORAX_ICALL("MorvaEngine.TouchScreenKeyboard::get_canGetSelection()", bool (*)())();
    }
    void TouchScreenKeyboard::GetSelection(int32_t* start, int32_t* length)
    {
        // The engine function has a different name, GetSelectionInternal, and writes both results
        // straight into the caller's integers; no object is passed, so m_Ptr plays no part.
        QUORAX_ICALL("MorvaEngine.TouchScreenKeyboard::GetSelectionInternal(System.Int32&,System.Int32&)",
                     void (*)(int32_t*, int32_t*))(start, length);
    }
}

QUORAX_REGISTER(MorvaEngine::TouchScreenKeyboard_InternalConstructorHelperArguments, MorvaEngine::kImage)
{
    QUORAX_FIELD(keyboardType);
    QUORAX_FIELD(autocorrection);
    QUORAX_FIELD(multiline);
    QUORAX_FIELD(secure);
    QUORAX_FIELD(alert);
}

QUORAX_REGISTER(MorvaEngine::TouchScreenKeyboard, MorvaEngine::kImage)
{
    QUORAX_FIELD(m_Ptr, QUORAX_PRIVATE);
    // The constructor is listed by its parameter types, so this list follows the seven in the
    // declaration, in order.
    QUORAX_CONSTRUCTOR(quorax::Ref<System::String>, int32_t, bool, bool, bool, bool, quorax::Ref<System::String>);
    QUORAX_METHOD(get_isSupported);
    QUORAX_METHOD(get_text);
    QUORAX_METHOD(set_text);
    QUORAX_METHOD(set_hideInput);
    QUORAX_METHOD(get_active);
    QUORAX_METHOD(set_active);
    QUORAX_METHOD(get_done);
    QUORAX_METHOD(get_wasCanceled);
    QUORAX_METHOD(get_canGetSelection);
}
