#pragma once
// [SECTION] MorvaEngine.UI.InputField: the control that edits one text value, shown by a
// separate Text component (and a placeholder graphic while the value is empty).
//   - Editing model (InputField.cpp): the content preset forces the line, input, keyboard and
//     validation kinds; the text setter filters and cuts what it is given; the built-in
//     validation, the editing operations and the two events. Positions are clamped into
//     0..length; the internal ones count a pending input-method composition.
//   - Display (InputFieldDisplay.cpp): the label (composition spliced in, passwords masked),
//     the window of shown characters that follows the caret, the blinking caret and the
//     selection quads drawn on a caret object of its own, rebuilt only in the canvas's late
//     pre-render stage, and the layout answers.
//   - Focus and input (InputFieldInput.cpp): activation in the next late update, the
//     on-screen keyboard copied into the value once a frame, in-place key events where the
//     platform has no keyboard, the clipboard, pointer presses and drags.
//   field->set_contentType(InputField::ContentType::IntegerNumber);
//   field->get_onEndEdit()->AddListener(MorvaAction<Ref<String>>::Bind<&Panel::OnCode>(panel));
// Main thread only.

#include "Managed/Api/Events/MorvaEvent.h"
#include "Managed/UI/Core/CanvasUpdateRegistry.h"
#include "Managed/UI/Layout/LayoutInterfaces.h"
#include "Managed/UI/Widgets/Selectable.h"
#include "Platform/ClassLibrary/Delegate.h"

namespace MorvaEngine
{
    class CanvasRenderer;
    class Event;
    class Mesh;
    class TextGenerator;
    class TouchScreenKeyboard;
    struct UIVertex;
}

namespace MorvaEngine::EventSystems
{
    class BaseInput;
}

namespace MorvaEngine::UI
{
    class Graphic;
    class Text;
    class VertexHelper;

    class InputField : public Selectable
    {
        QUORAX_CLASS(InputField, "MorvaEngine.UI", "InputField", Selectable, EventSystems::IUpdateSelectedHandler,
                     EventSystems::IBeginDragHandler, EventSystems::IDragHandler, EventSystems::IEndDragHandler,
                     EventSystems::IPointerClickHandler, EventSystems::ISubmitHandler, ICanvasElement, ILayoutElement)
        QUORAX_CCTOR(InputField)

    public:
        enum class ContentType : int32_t
        {
            Standard = 0,
            Autocorrected = 1,
            IntegerNumber = 2,
            DecimalNumber = 3,
            Alphanumeric = 4,
            Name = 5,
            EmailAddress = 6,
            Password = 7,
            Pin = 8,
            Custom = 9,
        };
        friend QUORAX_ENUM(ContentType, "MorvaEngine.UI", "ContentType")
        enum class InputType : int32_t
        {
            Standard = 0,
            AutoCorrect = 1,
            Password = 2,
        };
        friend QUORAX_ENUM(InputType, "MorvaEngine.UI", "InputType")
        enum class CharacterValidation : int32_t
        {
            None = 0,
            Integer = 1,
            Decimal = 2,
            Alphanumeric = 3,
            Name = 4,
            EmailAddress = 5,
        };
        friend QUORAX_ENUM(CharacterValidation, "MorvaEngine.UI", "CharacterValidation")
        enum class LineType : int32_t
        {
            SingleLine = 0,
            MultiLineSubmit = 1,
            MultiLineNewline = 2,
        };
        friend QUORAX_ENUM(LineType, "MorvaEngine.UI", "LineType")
        enum class EditState : int32_t
        {
            Continue = 0,
            Finish = 1,
        };
        friend QUORAX_ENUM(EditState, "MorvaEngine.UI", "EditState")

        // (text, insertion index, typed character) -> the character to insert, 0 for none.
        class ValidateInputHandler final : public System::MulticastDelegate,
                                           public quorax::DelegateType<ValidateInputHandler, char16_t(Ref<System::String>, int32_t, char16_t)>
        {
            QUORAX_CLASS(ValidateInputHandler, "MorvaEngine.UI", "ValidateInputHandler", System::MulticastDelegate)
        };
        class EndEditEvent final : public Events::MorvaEvent<Ref<System::String>>
        {
            QUORAX_CLASS(EndEditEvent, "MorvaEngine.UI", "EndEditEvent", Events::MorvaEvent<Ref<System::String>>)

        public:
            EndEditEvent() { RefreshEventTypeName(); }
        };
        class ValueChangedEvent final : public Events::MorvaEvent<Ref<System::String>>
        {
            QUORAX_CLASS(ValueChangedEvent, "MorvaEngine.UI", "ValueChangedEvent", Events::MorvaEvent<Ref<System::String>>)

        public:
            ValueChangedEvent() { RefreshEventTypeName(); }
        };

        InputField();

        // [SECTION] Editing model
        Ref<System::String> get_text() { return m_Text; }
        // Same text: nothing. Otherwise filtered, cut to the limit, positions clamped, the
        // keyboard told, onValueChanged and a label refresh.
        void set_text(Ref<System::String> value);
        bool get_isFocused() { return m_AllowInput; }
        float get_caretBlinkRate() { return m_CaretBlinkRate; }
        void set_caretBlinkRate(float value);
        int32_t get_caretWidth() { return m_CaretWidth; }
        void set_caretWidth(int32_t value);
        Ref<Text> get_textComponent() { return m_TextComponent; }
        void set_textComponent(Ref<Text> value);
        Ref<Graphic> get_placeholder() { return m_Placeholder; }
        void set_placeholder(Ref<Graphic> value);
        Color get_caretColor();
        void set_caretColor(Color value);
        bool get_customCaretColor() { return m_CustomCaretColor; }
        void set_customCaretColor(bool value);
        Color get_selectionColor() { return m_SelectionColor; }
        void set_selectionColor(Color value);
        Ref<EndEditEvent> get_onEndEdit() { return m_OnEndEdit; }
        void set_onEndEdit(Ref<EndEditEvent> value) { m_OnEndEdit = value; }
        Ref<ValueChangedEvent> get_onValueChange() { return m_OnValueChanged; }  // obsolete
        void set_onValueChange(Ref<ValueChangedEvent> value) { m_OnValueChanged = value; }  // obsolete
        Ref<ValueChangedEvent> get_onValueChanged() { return m_OnValueChanged; }
        void set_onValueChanged(Ref<ValueChangedEvent> value) { m_OnValueChanged = value; }
        Ref<ValidateInputHandler> get_onValidateInput() { return m_OnValidateInput; }
        void set_onValidateInput(Ref<ValidateInputHandler> value) { m_OnValidateInput = value; }
        int32_t get_characterLimit() { return m_CharacterLimit; }
        // Negative values store 0; the current value is not cut.
        void set_characterLimit(int32_t value);
        ContentType get_contentType() { return m_ContentType; }
        void set_contentType(ContentType value);
        LineType get_lineType() { return m_LineType; }
        void set_lineType(LineType value);
        InputType get_inputType() { return m_InputType; }
        void set_inputType(InputType value);
        int32_t get_keyboardType() { return m_KeyboardType; }
        void set_keyboardType(int32_t value);
        CharacterValidation get_characterValidation() { return m_CharacterValidation; }
        void set_characterValidation(CharacterValidation value);
        bool get_readOnly() { return m_ReadOnly; }
        void set_readOnly(bool value) { m_ReadOnly = value; }
        bool get_multiLine() { return m_LineType == LineType::MultiLineNewline || m_LineType == LineType::MultiLineSubmit; }
        char16_t get_asteriskChar() { return m_AsteriskChar; }
        void set_asteriskChar(char16_t value);
        bool get_wasCanceled() { return m_WasCanceled; }
        // hideMobileInput on the keyboard platforms that draw the field's own caret, else true.
        bool get_shouldHideMobileInput();
        void set_hideMobileInput(bool value) { m_HideMobileInput = value; }
        bool get_shouldActivateOnSelect();
        // The internal select position; setting moves both ends there.
        int32_t get_caretIndex() { return get_caretSelectPositionInternal(); }
        void set_caretIndex(int32_t value);
        // Ignored while a composition is pending.
        int32_t get_selectionAnchorPosition();
        void set_selectionAnchorPosition(int32_t value);
        int32_t get_selectionFocusPosition();
        void set_selectionFocusPosition(int32_t value);
        void ForceLabelUpdate() { UpdateLabel(); }

    protected:
        Ref<System::String> get_compositionString();
        // Stored unchanged (composition not subtracted), clamped into 0..length.
        int32_t get_caretPositionInternal();
        void set_caretPositionInternal(int32_t value);
        int32_t get_caretSelectPositionInternal();
        void set_caretSelectPositionInternal(int32_t value);
        bool get_hasSelection() { return get_caretPositionInternal() != get_caretSelectPositionInternal(); }
        Ref<System::String> get_clipboard();
        void set_clipboard(Ref<System::String> value);

        void EnforceContentType();
                void SetToCustom();
        void EnforceTextHOverflow();

        Ref<System::String> GetSelectedString();
        void Delete();
        void Backspace();
        void ForwardSpace();
        void Insert(char16_t c);
        void SendOnValueChangedAndUpdateLabel();
        void SendOnValueChanged();
        void SendOnSubmit();
        // In-place editing only; the overridable step every typed or pasted character takes.
        virtual void Append(Ref<System::String> input);
        virtual void Append(char16_t input);
        void SelectAll();
        void OnFocus() { SelectAll(); }

    public:
        // The built-in filter: the character to insert, 0 to refuse it.
        char16_t Validate(Ref<System::String> text, int32_t pos, char16_t ch);

        // [SECTION] Display
        // The label: composition spliced in, masked, the shown window cut; placeholder shown
        // exactly while empty.
        void UpdateLabel();
        // The canvas element's steps: the caret mesh in the late pre-render stage only.
        virtual void Rebuild(CanvasUpdate executing);
        virtual void LayoutComplete() {}
        virtual void GraphicUpdateComplete() {}
        // The layout element's answers.
        virtual void CalculateLayoutInputHorizontal() {}
        virtual void CalculateLayoutInputVertical() {}
        virtual float get_minWidth() { return 0.0f; }
        virtual float get_preferredWidth();
        virtual float get_flexibleWidth() { return -1.0f; }
        virtual float get_minHeight() { return 0.0f; }
        virtual float get_preferredHeight();
        virtual float get_flexibleHeight() { return -1.0f; }
        virtual int32_t get_layoutPriority() { return 1; }

    protected:
        void OnEnable() override;
        void OnDisable() override;
        void MarkGeometryDirty();
        void UpdateGeometry();
        void UpdateCaretMaterial();
        void AlignCaretTransform();
        void FillCaretMesh(Ref<Mesh> mesh);
        void GenerateCaret(Ref<VertexHelper> vh, Vector2 roundingOffset);
        void CreateCursorVerts();
        void GenerateSelection(Ref<VertexHelper> vh, Vector2 roundingOffset);
        void FitDrawRange(int32_t caretPos);
        void StartCaretBlink();
        void RestartCaretBlink();
        int32_t LineOfCharacter(int32_t charPos, Ref<TextGenerator> generator);
        static int32_t LineStart(Ref<TextGenerator> generator, int32_t line);
        static int32_t LineEnd(Ref<TextGenerator> generator, int32_t line);
        int32_t LineAt(Vector2 pos, Ref<TextGenerator> generator);
        int32_t CharacterIndexAt(Vector2 pos);
        Ref<TextGenerator> get_inputTextGenerator();

    public:
        // [SECTION] Focus and input
        void ActivateInputField();
        void DeactivateInputField();
        virtual void OnSelect(Ref<EventSystems::BaseEventData> eventData) override;
        virtual void OnPointerClick(Ref<EventSystems::PointerEventData> eventData);
        virtual void OnDeselect(Ref<EventSystems::BaseEventData> eventData) override;
        virtual void OnSubmit(Ref<EventSystems::BaseEventData> eventData);
        virtual void OnUpdateSelected(Ref<EventSystems::BaseEventData> eventData);
        virtual void OnBeginDrag(Ref<EventSystems::PointerEventData> eventData);
        virtual void OnDrag(Ref<EventSystems::PointerEventData> eventData);
        virtual void OnEndDrag(Ref<EventSystems::PointerEventData> eventData);
        virtual void OnPointerDown(Ref<EventSystems::PointerEventData> eventData) override;
        void ProcessEvent(Ref<Event> e) { KeyPressed(e); }
        // Obsolete: the point in the text component's local space.
        Vector2 ScreenToLocal(Vector2 screen);

    protected:
        void LateUpdate();
        void DoStateTransition(SelectionState state, bool instant) override;
        EditState KeyPressed(Ref<Event> evt);
        bool IsValidChar(char16_t c);
        bool MayDrag(Ref<EventSystems::PointerEventData> eventData);
        void ActivateInputFieldInternal();
        void TakeCaretFromKeyboard();
        // Takes the keyboard's text when it differs from the field's (filtered, limited,
        // written back); false when a newline of a submit field ended the editing.
        bool TakeTextFromKeyboard();
        void MoveLeft(bool shift, bool ctrl);
        void MoveRight(bool shift, bool ctrl);
        void MoveUp(bool shift) { MoveUp(shift, true); }
        void MoveUp(bool shift, bool goToFirstChar);
        void MoveDown(bool shift) { MoveDown(shift, true); }
        void MoveDown(bool shift, bool goToLastChar);
        void MoveTextStart(bool shift);
        void MoveTextEnd(bool shift);
        int32_t FindPreviousWordStart();
        int32_t FindNextWordStart();
        int32_t LineUpPosition(int32_t originalPos, bool goToFirstChar);
        int32_t LineDownPosition(int32_t originalPos, bool goToLastChar);

    private:
        static Ref<System::Collections::IEnumerator> CaretBlink(Ref<InputField> field);
        static Ref<System::Collections::IEnumerator> MouseDragOutsideRect(Ref<InputField> field, Ref<EventSystems::PointerEventData> eventData);
        bool InPlaceEditing();
        Ref<EventSystems::BaseInput> CurrentInput();

    protected:
        Ref<TouchScreenKeyboard> m_Keyboard;
        Ref<Text> m_TextComponent;
        Ref<Graphic> m_Placeholder;
        ContentType m_ContentType;
        InputType m_InputType;
        char16_t m_AsteriskChar;
        int32_t m_KeyboardType;
        LineType m_LineType;
        bool m_HideMobileInput;
        CharacterValidation m_CharacterValidation;
        int32_t m_CharacterLimit;
        Ref<EndEditEvent> m_OnEndEdit;
        Ref<ValueChangedEvent> m_OnValueChanged;
        Ref<ValidateInputHandler> m_OnValidateInput;
        Color m_CaretColor;
        bool m_CustomCaretColor;
        Color m_SelectionColor;
        Ref<System::String> m_Text;
        float m_CaretBlinkRate;
        int32_t m_CaretWidth;
        bool m_ReadOnly;
        int32_t m_CaretPosition;
        int32_t m_CaretSelectPosition;
        Ref<RectTransform> m_CaretRectTransform;
        Ref<Array<UIVertex>> m_CursorVerts;
        Ref<TextGenerator> m_InputTextGenerator;
        Ref<CanvasRenderer> m_CaretRenderer;
        bool m_PreventFontCallback;
        Ref<Mesh> m_CaretMesh;
        bool m_AllowInput;
        bool m_ShouldActivateNextUpdate;
        bool m_UpdateDrag;
        bool m_DragPositionOutOfBounds;
        bool m_CaretVisible;
        Ref<System::Collections::IEnumerator> m_BlinkCoroutine;
        float m_BlinkStartTime;
        int32_t m_DrawStart;
        int32_t m_DrawEnd;
        Ref<System::Collections::IEnumerator> m_DragCoroutine;
        Ref<System::String> m_OriginalText;
        bool m_WasCanceled;
        bool m_HasDoneFocusTransition;
        Ref<Event> m_ProcessingEvent;

        static inline Ref<Array<char16_t>> kSeparators;
    };
}
