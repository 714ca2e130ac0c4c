#pragma once
// [SECTION] MorvaEngine.GUIUtility: the static hub of the immediate-mode GUI on the managed
// side (control IDs, hot and keyboard control, clipboard, pixels per point, the GUI depth)
// and the entry points the native GUI driver runs a script's GUI pass through: BeginGUI,
// then the script's GUI method, then EndGUI, or EndGUIFromException when it threw.
// Control IDs and focus live in the native GUI state of the current display; the managed
// side keeps only the pass's skin mode and owner and the per-control state objects.
// GUITargetAttribute puts a GUI method on a mask of displays; GUIPassExitException leaves a
// GUI pass early and is dropped silently by the driver.

#include "Managed/Api/Math/Geometry.h"

namespace MorvaEngine
{
    class GUISkin;

    enum class FocusType : int32_t
    {
        Native = 0,
        Keyboard = 1,
        Passive = 2,
    };
    QUORAX_ENUM(FocusType, "MorvaEngine", "FocusType")

    class GUIPassExitException final : public System::Exception
    {
        QUORAX_CLASS(GUIPassExitException, "MorvaEngine", "GUIPassExitException", System::Exception)
    };

    class GUITargetAttribute final : public System::Attribute
    {
        QUORAX_CLASS(GUITargetAttribute, "MorvaEngine", "GUITargetAttribute", System::Attribute)

    public:
        GUITargetAttribute() { displayMask = -1; }
        explicit GUITargetAttribute(int32_t mask) { displayMask = mask; }
        // The display mask of klass's instance method methodName; -1 without the attribute
        // or without the method.
        static int32_t GetGUITargetAttrValue(Ref<System::Type> klass, Ref<System::String> methodName);

        int32_t displayMask;
    };

    class GUIUtility final : public System::Object
    {
        QUORAX_CLASS(GUIUtility, "MorvaEngine", "GUIUtility", System::Object)
        QUORAX_CCTOR(GUIUtility)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)

        static float get_pixelsPerPoint();
        static int32_t GetControlID(FocusType focus);
        static int32_t GetControlID(int32_t hint, FocusType focus);
        static int32_t GetControlID(int32_t hint, FocusType focus, Rect position);
        static int32_t get_hotControl();
        static void set_hotControl(int32_t value);
        static int32_t get_keyboardControl();
        static void set_keyboardControl(int32_t value);
        static Ref<System::String> get_systemCopyBuffer();
        static void set_systemCopyBuffer(Ref<System::String> value);
        static void set_textFieldInput(bool value);
        static Ref<GUISkin> GetDefaultSkin();
        static int32_t Internal_GetGUIDepth();

        // The object stored for controlID, or a new instance of type (parameterless
        // constructor) stored in its place when none is stored or its exact type differs.
        static Ref<System::Object> GetStateObject(Ref<System::Type> type, int32_t controlID);
        // ArgumentException outside a GUI pass.
        static void CheckInsideGUIPass();
        static void set_isExitingGUI(bool value) { TypeInit<GUIUtility>(); s_IsExitingGUI = value; }
        static bool get_isExitingGUI() { TypeInit<GUIUtility>(); return s_IsExitingGUI; }
        static int32_t get_currentSkinMode() { TypeInit<GUIUtility>(); return s_CurrentSkinMode; }
        static int32_t get_currentOwnerID() { TypeInit<GUIUtility>(); return s_CurrentOwnerID; }

        // [SECTION] The native driver's entry points
        static void BeginGUI(int32_t skinMode, int32_t instanceID, int32_t useGUILayout);
        static void EndGUI(int32_t layoutType);
        static bool EndGUIFromException(Ref<System::Exception> exception);
        static bool EndContainerGUIFromException(Ref<System::Exception> exception);
        static bool ProcessEvent(int32_t instanceID, System::IntPtr nativeEventPtr);
        // A GUIPassExitException itself (not a subclass), also inside any number of
        // target-invocation wrappers.
        static bool IsGUIExitException(Ref<System::Exception> exception);

    private:
        static float Internal_GetPixelsPerPoint();
        static int32_t Internal_GetNextControlID2(int32_t hint, FocusType focus, Rect rect);
        static int32_t Internal_GetHotControl();
        static void Internal_SetHotControl(int32_t value);
        static int32_t Internal_GetKeyboardControl();
        static void Internal_SetKeyboardControl(int32_t value);
        static Ref<GUISkin> Internal_GetDefaultSkin(int32_t skinMode);
        static void Internal_ExitGUI();

        static inline int32_t s_CurrentSkinMode;
        static inline int32_t s_CurrentOwnerID;
        static inline bool s_IsExitingGUI;
        static inline Vector2 s_ScreenPointOffset;
        static inline Ref<System::Object> s_StateTable;  // control ID -> state object
    };
}
