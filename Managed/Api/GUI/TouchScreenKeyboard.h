#pragma once
// [SECTION] MorvaEngine.TouchScreenKeyboard: the platform's on-screen keyboard (its text,
// visibility, completion and selection, all native). The text field's editing state is
// MorvaEngine.TextEditor (TextEditor.h).

#include "Managed/Api/Math/Geometry.h"

namespace MorvaEngine
{
    class GUIContent;
    class GUIStyle;
    class Event;

    struct TouchScreenKeyboard_InternalConstructorHelperArguments
    {
        QUORAX_STRUCT(TouchScreenKeyboard_InternalConstructorHelperArguments, "MorvaEngine",
                      "TouchScreenKeyboard_InternalConstructorHelperArguments")
        uint32_t keyboardType;
        uint32_t autocorrection;
        uint32_t multiline;
        uint32_t secure;
        uint32_t alert;
    };

    class TouchScreenKeyboard final : public System::Object
    {
        QUORAX_CLASS(TouchScreenKeyboard, "MorvaEngine", "TouchScreenKeyboard", System::Object)

    public:
        TouchScreenKeyboard(Ref<System::String> text, int32_t keyboardType, bool autocorrection, bool multiline, bool secure, bool alert,
                            Ref<System::String> textPlaceholder);
        // True on the platforms with an on-screen keyboard (this player among them).
        static bool get_isSupported();
        static Ref<TouchScreenKeyboard> Open(Ref<System::String> text, int32_t keyboardType, bool autocorrection, bool multiline, bool secure,
                                             bool alert, Ref<System::String> textPlaceholder);
        static Ref<TouchScreenKeyboard> Open(Ref<System::String> text, int32_t keyboardType, bool autocorrection, bool multiline, bool secure);
        static Ref<TouchScreenKeyboard> Open(Ref<System::String> text, int32_t keyboardType, bool autocorrection, bool multiline);

        Ref<System::String> get_text();
        void set_text(Ref<System::String> value);
        static void set_hideInput(bool value);
        bool get_active();
        void set_active(bool value);
        bool get_done();
        bool get_wasCanceled();
        bool get_canGetSelection();
        // (start, length) of the selection.
        void GetSelection(int32_t* start, int32_t* length);
        void* GetNativePtr() const { return m_Ptr; }

    protected:
        void Finalize() override;  // Destroy, then the base finaliser (also when it raises)

    private:
        void Destroy();
        void* m_Ptr;  // 16: the native keyboard, zero when there is none
    };
}
