/*
 * Runs the managed side of a GUI pass and forwards control IDs, focus and clipboard access to
 * native calls. BeginGUI records the pass's skin mode and owner, resets the skin, the exit flag
 * and the changed flag, and opens the layout if asked. EndGUI or, after an exception,
 * EndGUIFromException then closes the pass through Internal_ExitGUI. IsGUIExitException tells both
 * exception entry points whether the exception was only an early exit. State objects sit in one
 * static table keyed by control ID that outlasts the pass, so a control finds its object again
 * while its ID stays the same.
 */
#include "Managed/Api/GUI/GUIUtility.h"

#include "Managed/Api/ApiTexts.h"
#include "Managed/Api/GUI/Event.h"
#include "Managed/Api/GUI/GUI.h"
#include "Managed/Api/GUI/GUILayout.h"
#include "Managed/Api/GUI/GUISkin.h"
#include "Platform/ClassLibrary/Collections/Dictionary.h"

namespace MorvaEngine
{
    namespace
    {
        using StateTable = System::Collections::Generic::Dictionary<int32_t, Ref<System::Object>>;
    }

    // Until this has run s_StateTable is null, which is why members that touch the statics
    // directly begin with TypeInit.
    void GUIUtility::StaticConstructor()
    {
        s_ScreenPointOffset = Vector2(0, 0);
        s_StateTable = New<StateTable>();
    }

    // [SECTION] Internal calls
    float GUIUtility::Internal_GetPixelsPerPoint()
    {
        // The string names the native function with its managed parameter types, and the function
        // pointer type beside it has to agree with that signature. The same holds for each
        // internal call below.
        return QUORAX_ICALL("MorvaEngine.GUIUtility::Internal_GetPixelsPerPoint()", float (*)())();
    }
    int32_t GUIUtility::GetControlID(int32_t hint, FocusType focus)
    {
        return QUORAX_ICALL("MorvaEngine.GUIUtility::GetControlID(System.Int32,MorvaEngine.FocusType)", int32_t (*)(int32_t, int32_t))(
            hint, (int32_t)focus);
    }
    int32_t GUIUtility::Internal_GetNextControlID2(int32_t hint, FocusType focus, Rect rect)
    {
        // The rectangle goes over by address, as the Rect& in the signature asks. It is this
        // call's own by-value copy, so the address is good only until the call returns.
        return QUORAX_ICALL("MorvaEngine.GUIUtility::INTERNAL_CALL_Internal_GetNextControlID2(System.Int32,MorvaEngine.FocusType,"
                            "MorvaEngine.Rect&)",
                            int32_t (*)(int32_t, int32_t, Rect*))(hint, (int32_t)focus, &rect);
    }
    int32_t GUIUtility::Internal_GetHotControl()
    {
        return QUORAX_ICALL("MorvaEngine.GUIUtility::Internal_GetHotControl()", int32_t (*)())();
    }
    void GUIUtility::Internal_SetHotControl(int32_t value)
    {
        QUORAX_ICALL("MorvaEngine.GUIUtility::Internal_SetHotControl(System.Int32)", void (*)(int32_t))(value);
    }
    int32_t GUIUtility::Internal_GetKeyboardControl()
    {
        return QUORAX_ICALL("MorvaEngine.GUIUtility::Internal_GetKeyboardControl()", int32_t (*)())();
    }
    void GUIUtility::Internal_SetKeyboardControl(int32_t value)
    {
        QUORAX_ICALL("MorvaEngine.GUIUtility::Internal_SetKeyboardControl(System.Int32)", void (*)(int32_t))(value);
    }
    Ref<System::String> GUIUtility::get_systemCopyBuffer()
    {
        return Ref<System::String>(QUORAX_ICALL("MorvaEngine.GUIUtility::get_systemCopyBuffer()", QuoraxString* (*)())());
    }
    void GUIUtility::set_systemCopyBuffer(Ref<System::String> value)
    {
        QUORAX_ICALL("MorvaEngine.GUIUtility::set_systemCopyBuffer(System.String)", void (*)(QuoraxObject*))(value.GetObject());
    }
    void GUIUtility::set_textFieldInput(bool value)
    {
        QUORAX_ICALL("MorvaEngine.GUIUtility::set_textFieldInput(System.Boolean)", void (*)(bool))(value);
    }
    Ref<GUISkin> GUIUtility::Internal_GetDefaultSkin(int32_t skinMode)
    {
        QuoraxObject* skin = QUORAX_ICALL("MorvaEngine.GUIUtility::Internal_GetDefaultSkin(System.Int32)", QuoraxObject* (*)(int32_t))(skinMode);
        return Cast<GUISkin>(Ref<System::Object>(skin));
    }
    void GUIUtility::Internal_ExitGUI() { QUORAX_ICALL("MorvaEngine.GUIUtility::Internal_ExitGUI()", void (*)())(); }
    int32_t GUIUtility::Internal_GetGUIDepth()
    {
        return QUORAX_ICALL("MorvaEngine.GUIUtility::Internal_GetGUIDepth()", int32_t (*)())();
    }

    // [SECTION] Managed members
    float GUIUtility::get_pixelsPerPoint() { return Internal_GetPixelsPerPoint(); }
    int32_t GUIUtility::GetControlID(FocusType focus) { return GetControlID(0, focus); }
    int32_t GUIUtility::GetControlID(int32_t hint, FocusType focus, Rect position) { return Internal_GetNextControlID2(hint, focus, position); }
    int32_t GUIUtility::get_hotControl() { return Internal_GetHotControl(); }
    void GUIUtility::set_hotControl(int32_t value) { Internal_SetHotControl(value); }
    int32_t GUIUtility::get_keyboardControl() { return Internal_GetKeyboardControl(); }
    void GUIUtility::set_keyboardControl(int32_t value) { Internal_SetKeyboardControl(value); }
    // The skin follows the mode recorded by the latest BeginGUI.
    Ref<GUISkin> GUIUtility::GetDefaultSkin() { return Internal_GetDefaultSkin(get_currentSkinMode()); }

    // There is one entry per control ID. If ID 12 holds a TextEditor and another type is asked
    // for, the editor is replaced in the table, and asking for a TextEditor again later builds a
    // fresh one without the earlier state.
    Ref<System::Object> GUIUtility::GetStateObject(Ref<System::Type> type, int32_t controlID)
    {
        TypeInit<GUIUtility>();
        Ref<StateTable> table = Cast<StateTable>(s_StateTable);
        Ref<System::Object> state;
        // The order of the tests matters: GetType is reached only with a stored, non-null object.
        // Types are compared for identity, so a stored subclass of type does not match either.
        if (!table->TryGetValue(controlID, state) || state.Get() == nullptr || state->GetType() != type)
        {
            // The parameterless constructor (MissingMethodException through reflection without one).
            Ref<System::Reflection::ConstructorInfo> constructor = type->GetConstructor(Array<Ref<System::Type>>::New(0));
            if (constructor.Get() == nullptr)
                Throw(New<System::MissingMethodException>());
            // The table is written only after the constructor has succeeded, so a constructor that
            // throws leaves the old entry in place.
            state = constructor->Invoke(Array<Ref<System::Object>>::New(0));
            table->set_Item(controlID, state);
        }
        return state;
    }

    void GUIUtility::CheckInsideGUIPass()
    {
        // A depth of 1 passes; 0 or less throws.
        if (Internal_GetGUIDepth() <= 0)
            Throw(New<System::ArgumentException>(ApiTexts::OutsideGUIPass()));
    }

    void GUIUtility::BeginGUI(int32_t skinMode, int32_t instanceID, int32_t useGUILayout)
    {
        TypeInit<GUIUtility>();
        // Mode and owner are recorded first because they are read back during the pass, the mode
        // by GetDefaultSkin and the owner by EndGUI.
        s_CurrentSkinMode = skinMode;
        s_CurrentOwnerID = instanceID;
        GUI::set_skin(nullptr);
        // Cleared for each pass, so an exit flagged in an earlier one does not carry over.
        s_IsExitingGUI = false;
        if (useGUILayout != 0)
            GUILayoutUtility::BeginLayout(instanceID);
        GUI::set_changed(false);
    }

    // layoutType picks the layout work: 1 calls RunLayout, 2 calls RunFullScreenLayout, and other
    // values call neither.
    void GUIUtility::EndGUI(int32_t layoutType)
    {
        try
        {
            // With layoutType 0 the current event is not even read. With 1 or 2 the layout runs on
            // a Layout event only.
            if (layoutType != 0 && Event::get_current()->get_type() == EventType::Layout)
            {
                if (layoutType == 1)
                    GUILayoutUtility::RunLayout();
                else if (layoutType == 2)
                    GUILayoutUtility::RunFullScreenLayout();
            }
            // These two steps run for every event type, and after the layout, which may still need
            // the set it worked on.
            GUILayoutUtility::SelectLayoutSet(get_currentOwnerID(), false);
            GUIContent::ClearTemporaryContents();
        }
        catch (const QuoraxExceptionWrapper&)
        {
            // The native pass has to be closed on the failing path too. The bare throw then hands
            // the same exception on to the caller.
            Internal_ExitGUI();
            throw;
        }
        Internal_ExitGUI();
    }

    // Takes the place of EndGUI after an exception: it closes the native pass but runs no layout
    // and does not clear the temporary contents. True marks a deliberate early exit.
    bool GUIUtility::EndGUIFromException(Ref<System::Exception> exception)
    {
        Internal_ExitGUI();
        return IsGUIExitException(exception);
    }

    // Only classifies the exception; unlike EndGUIFromException it leaves the native pass open.
    bool GUIUtility::EndContainerGUIFromException(Ref<System::Exception> exception) { return IsGUIExitException(exception); }

    bool GUIUtility::ProcessEvent(int32_t, System::IntPtr) { return false; }

    // Unwraps one level per round. A wrapper around a wrapper around a GUIPassExitException takes
    // three rounds and gives true.
    bool GUIUtility::IsGUIExitException(Ref<System::Exception> exception)
    {
        const QuoraxClass* wrapper = ClassOf<System::Reflection::TargetInvocationException>();
        const QuoraxClass* exitClass = ClassOf<GUIPassExitException>();
        while (exception.Get() != nullptr)
        {
            const QuoraxClass* klass = QuoraxObjectGetClass(exception.GetObject());
            // Stops at the first exception that is not a wrapper, or at a wrapper with nothing
            // inside, which gives false.
            if (klass != wrapper || exception->get_InnerException().Get() == nullptr)
                return klass == exitClass;
            exception = exception->get_InnerException();
        }
        // Reached only for a null argument, since the loop moves on only to an inner exception
        // that is not null.
        return false;
    }

    int32_t GUITargetAttribute::GetGUITargetAttrValue(Ref<System::Type> klass, Ref<System::String> methodName)
    {
        using System::Reflection::BindingFlags;
        // Both public and non-public instance methods are searched, so a private GUI method is
        // found while a static one is not.
        Ref<System::Reflection::MethodInfo> method =
            klass->GetMethod(methodName, BindingFlags::Instance | BindingFlags::Public | BindingFlags::NonPublic);
        if (method.Get() == nullptr)
            return -1;
        Ref<Array<Ref<System::Object>>> attributes = method->GetCustomAttributes(true);
        if (attributes.Get() == nullptr)
            return -1;
        // The first attribute of exactly this class decides. The parameterless constructor also
        // sets -1, so a default mask and a missing attribute read the same to the caller.
        for (int32_t i = 0; i < attributes->get_Length(); ++i)
        {
            Ref<System::Object> attribute = attributes->at(i);
            if (attribute.Get() != nullptr && QuoraxObjectGetClass(attribute.GetObject()) == ClassOf<GUITargetAttribute>())
                return Cast<GUITargetAttribute>(attribute)->displayMask;
        }
        return -1;
    }
}

QUORAX_REGISTER_TYPE(MorvaEngine::FocusType, MorvaEngine::kImage);

QUORAX_REGISTER(MorvaEngine::GUIPassExitException, MorvaEngine::kImage)
{
    QUORAX_CONSTRUCTOR();
}

QUORAX_REGISTER(MorvaEngine::GUITargetAttribute, MorvaEngine::kImage)
{
    QUORAX_FIELD(displayMask);
    QUORAX_CONSTRUCTOR();
    QUORAX_CONSTRUCTOR(int32_t);
    QUORAX_METHOD(GetGUITargetAttrValue);
}

QUORAX_REGISTER(MorvaEngine::GUIUtility, MorvaEngine::kImage)
{
    QUORAX_FIELD(s_CurrentSkinMode, QUORAX_PRIVATE);
    QUORAX_FIELD(s_CurrentOwnerID, QUORAX_PRIVATE);
    QUORAX_FIELD(s_IsExitingGUI, QUORAX_PRIVATE);
    QUORAX_FIELD(s_ScreenPointOffset, QUORAX_PRIVATE);
    QUORAX_FIELD(s_StateTable, QUORAX_PRIVATE);
    QUORAX_METHOD(get_pixelsPerPoint);
    // The three overloads share one name, so each is registered with its full signature.
    QUORAX_OVERLOAD(GetControlID, int32_t(MorvaEngine::FocusType));
    QUORAX_OVERLOAD(GetControlID, int32_t(int32_t, MorvaEngine::FocusType));
    QUORAX_OVERLOAD(GetControlID, int32_t(int32_t, MorvaEngine::FocusType, MorvaEngine::Rect));
    QUORAX_METHOD(get_hotControl);
    QUORAX_METHOD(set_hotControl);
    QUORAX_METHOD(get_keyboardControl);
    QUORAX_METHOD(set_keyboardControl);
    QUORAX_METHOD(GetStateObject);
    QUORAX_METHOD(CheckInsideGUIPass);
    QUORAX_METHOD(BeginGUI);
    QUORAX_METHOD(EndGUI);
    QUORAX_METHOD(EndGUIFromException);
    QUORAX_METHOD(EndContainerGUIFromException);
    QUORAX_METHOD(ProcessEvent);
    QUORAX_METHOD(IsGUIExitException);
}
