/*
 * Runs text entry with the on-screen keyboard through a single delegate, which the shell reaches
 * by the handlers installed at the end. A create call loads the parameters and picks a text view
 * or a text field inside a toolbar; show then attaches that edit view hidden and asks for focus.
 * Keyboard notifications supply the frame that places and reveals it, and they also update the
 * active flag. The Done and Cancel buttons, the return key and the end of editing all lead to
 * hide, after which the shell reads the text and the done and canceled flags.
 */
#include "Classes/UI/Keyboard.h"

#include <string.h>

#include "Classes/Morva/DeviceFacts.h"
#include "Classes/MorvaAppController.h"
#include "Classes/UI/MorvaView.h"
#include "Platform/Host/HostAssertion.h"
#include "Platform/Host/HostDeviceFacts.h"
#include "Platform/Host/HostNotificationCenter.h"
#include "Platform/Host/HostShell.h"
#include "Platform/Host/HostPlatformQueues.h"

namespace
{
    // Set by the constructor and cleared by the destructor, so a non-null value means a live
    // delegate.
    KeyboardDelegate* s_Delegate = nullptr;
    host::View* s_MainViewOverride = nullptr;
    // The last hide-input request, and whether it still waits for the active keyboard.
    bool s_HideInput = false;
    bool s_HideInputPending = false;
    // What HostKeyboardGetText hands out.
    core::string s_TextBuffer;

    enum
    {
        kKeyboardTypeURL = 3,
        kKeyboardTypeEmailAddress = 7,
        kAutocapitalizationNone = 0,
        kAutocapitalizationSentences = 2,
        kReturnKeyDefault = 0,
        kReturnKeyDone = 9,
        kTextFieldBorderRoundedRect = 3,
        kTextFieldClearWhileEditing = 1,
    };

    // The override wins over the app controller's view. The result can be null when neither
    // exists, and callers have to check for that.
    host::View* MainView()
    {
        if (s_MainViewOverride != nullptr)
            return s_MainViewOverride;
        MorvaAppController* controller = MorvaAppController::Current();
        return controller != nullptr ? controller->morvaView() : nullptr;
    }

    // From window coordinates into the main view (frames only: the main view is not turned
    // within the window).
    host::Rect WindowToMainView(const host::Rect& rect)
    {
        host::Rect out = rect;
        // Subtracts the origin of the main view and of each ancestor below the window. With the
        // main view at (0, 20) directly in the window, a keyboard top at 264 becomes 244. Without
        // a main view the rectangle comes back unchanged.
        for (host::View* view = MainView(); view != nullptr; view = view->GetSuperview())
        {
            if (view->GetSuperview() == nullptr)
                break;  // the window itself
            out.origin.x -= view->GetFrame().origin.x;
            out.origin.y -= view->GetFrame().origin.y;
        }
        return out;
    }

    // Gives the smallest rectangle that holds both, by taking the lowest origins and the highest
    // far edges.
    host::Rect Union(const host::Rect& a, const host::Rect& b)
    {
        const double x0 = a.origin.x < b.origin.x ? a.origin.x : b.origin.x;
        const double y0 = a.origin.y < b.origin.y ? a.origin.y : b.origin.y;
        const double ax1 = a.origin.x + a.size.width, bx1 = b.origin.x + b.size.width;
        const double ay1 = a.origin.y + a.size.height, by1 = b.origin.y + b.size.height;
        return host::MakeRect(x0, y0, (ax1 > bx1 ? ax1 : bx1) - x0, (ay1 > by1 ? ay1 : by1) - y0);
    }

    bool IsSystemVersion7()
    {
        const char* version = HostDeviceSystemVersion();
        // Checking the character after the 7 accepts "7" and "7.1" but not "70".
        return version != nullptr && version[0] == '7' && (version[1] == '\0' || version[1] == '.');
    }

    // Single code points that count as emoji.
    struct CodeRange
    {
        char16_t first, last;
    };
    // Both ends of a range are inclusive, so a single character is written twice. Entries are 16
    // bits wide; characters above 0xFFFF are handled by IsEmojiSequence instead. The lookup is a
    // linear scan and does not depend on the order.
    const CodeRange kEmojiUnits[] = {
        {0x00A9, 0x00A9}, {0x00AE, 0x00AE}, {0x203C, 0x203C}, {0x2049, 0x2049}, {0x2122, 0x2122}, {0x2139, 0x2139},
        {0x2194, 0x2199}, {0x21A9, 0x21AA}, {0x231A, 0x231B}, {0x2328, 0x2328}, {0x23CF, 0x23CF}, {0x23E9, 0x23F3},
        {0x23F8, 0x23FA}, {0x25AA, 0x25AB}, {0x25B6, 0x25B6}, {0x25C0, 0x25C0}, {0x25FB, 0x25FE}, {0x2600, 0x2604},
        {0x260E, 0x260E}, {0x2611, 0x2611}, {0x2614, 0x2615}, {0x2618, 0x2618}, {0x261D, 0x261D}, {0x2620, 0x2620},
        {0x2622, 0x2623}, {0x2626, 0x2626}, {0x262A, 0x262A}, {0x262E, 0x262F}, {0x2638, 0x263A}, {0x2648, 0x2653},
        {0x2660, 0x2660}, {0x2663, 0x2663}, {0x2665, 0x2666}, {0x2668, 0x2668}, {0x267B, 0x267B}, {0x267F, 0x267F},
        {0x2692, 0x2694}, {0x2696, 0x2697}, {0x2699, 0x2699}, {0x269B, 0x269C}, {0x26A0, 0x26A1}, {0x26AA, 0x26AB},
        {0x26B0, 0x26B1}, {0x26BD, 0x26BE}, {0x26C4, 0x26C5}, {0x26C8, 0x26C8}, {0x26CE, 0x26CF}, {0x26D1, 0x26D1},
        {0x26D3, 0x26D4}, {0x26E9, 0x26EA}, {0x26F0, 0x26F5}, {0x26F7, 0x26FA}, {0x26FD, 0x26FD}, {0x2702, 0x2702},
        {0x2705, 0x2705}, {0x2708, 0x270D}, {0x270F, 0x270F}, {0x2712, 0x2712}, {0x2714, 0x2714}, {0x2716, 0x2716},
        {0x271D, 0x271D}, {0x2721, 0x2721}, {0x2728, 0x2728}, {0x2733, 0x2734}, {0x2744, 0x2744}, {0x2747, 0x2747},
        {0x274C, 0x274C}, {0x274E, 0x274E}, {0x2753, 0x2755}, {0x2757, 0x2757}, {0x2763, 0x2764}, {0x2795, 0x2797},
        {0x27A1, 0x27A1}, {0x27B0, 0x27B0}, {0x27BF, 0x27BF}, {0x2934, 0x2935}, {0x2B05, 0x2B07}, {0x2B1B, 0x2B1C},
        {0x2B50, 0x2B50}, {0x2B55, 0x2B55}, {0x3030, 0x3030}, {0x303D, 0x303D}, {0x3297, 0x3297}, {0x3299, 0x3299},
    };

    bool IsEmojiUnit(char16_t unit)
    {
        for (const CodeRange& range : kEmojiUnits)
            if (unit >= range.first && unit <= range.last)
                return true;
        return false;
    }

    // Units that ComposedSequenceLength attaches to the character before them instead of starting
    // a new sequence.
    bool IsCombiningMark(char16_t unit)
    {
        return (unit >= 0x0300 && unit <= 0x036F) || (unit >= 0x20D0 && unit <= 0x20FF) || unit == 0xFE0F;
    }

    bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
    bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

    // Expects one sequence as measured by ComposedSequenceLength, with at least one unit, since
    // the first is read without a check.
    bool IsEmojiSequence(const char16_t* sequence, size_t length)
    {
        const char16_t u = sequence[0];
        if (IsHighSurrogate(u))
        {
            // A high surrogate at the very end of the text has no partner to combine with and does
            // not count as emoji.
            if (length < 2)
                return false;
            // Joins the surrogate pair into one code point. For 0xD83D 0xDE00 this is 0x3D * 0x400
            // + 0x200 + 0x10000 = 0x1F600, which lies inside the range below.
            const uint32_t codePoint = (uint32_t)(u - 0xD800) * 0x400 + (uint32_t)(sequence[1] - 0xDC00) + 0x10000;
            return codePoint >= 0x1D000 && codePoint <= 0x1F9FF;
        }
        // A plain character directly followed by the enclosing keycap mark counts, so "1" with
        // 0x20E3 is emoji although "1" alone is not.
        if (length >= 2 && sequence[1] == 0x20E3)
            return true;
        return IsEmojiUnit(u);
    }

    // [SECTION] Shell functions (handlers of HostShell.h's keyboard functions)
    void ShellKeyboardCreate(int32_t typeIndex, bool autocorrection, bool multiline, bool secure, bool alert,
                             const char* text, const char* placeholder)
    {
        KeyboardParams params = {};
        // May be null; setKeyboardParams turns that into an empty text. The placeholder is
        // replaced here because it is passed on to the text field as it is.
        params.text = text;
        params.placeholder = placeholder != nullptr ? placeholder : "";
        // Types 0..7 are the platform's own numbers.
        params.keyboardType = typeIndex >= 0 && typeIndex <= 7 ? typeIndex : 0;
        // The trait is numbered the other way round from the flag: 0 means correction is allowed
        // and 1 means it is off.
        params.autocorrectionType = autocorrection ? 0 : 1;
        params.keyboardAppearance = alert ? 1 : 0;
        params.multiline = multiline;
        params.secure = secure;
        KeyboardDelegate::Instance()->setKeyboardParams(params);
    }

    void ShellKeyboardShow()
    {
        // Show and hide do nothing without a delegate, so they never create one, unlike the
        // create, set-text and get-text calls.
        if (KeyboardDelegate::Exists())
            KeyboardDelegate::Instance()->show();
    }

    void ShellKeyboardHide()
    {
        if (KeyboardDelegate::Exists())
            KeyboardDelegate::Instance()->hide();
    }

    void ShellKeyboardSetText(const char* text)
    {
        KeyboardDelegate::Instance()->setText(text);
    }

    const char* ShellKeyboardGetText()
    {
        // The copy in the static buffer keeps the returned pointer valid after the temporary is
        // gone. The next call overwrites it, so a caller that needs the text longer must copy it.
        s_TextBuffer = KeyboardDelegate::Instance()->getText();
        return s_TextBuffer.c_str();
    }

    bool ShellKeyboardIsActive() { return KeyboardDelegate::Exists() && KeyboardDelegate::Instance()->active(); }
    bool ShellKeyboardIsDone() { return KeyboardDelegate::Exists() && KeyboardDelegate::Instance()->done(); }
    bool ShellKeyboardWasCanceled() { return KeyboardDelegate::Exists() && KeyboardDelegate::Instance()->canceled(); }

    void ShellKeyboardSetInputHidden(bool hidden)
    {
        // The request is stored even when no keyboard is up. It is then applied by the next
        // updateInputHidden, which positionInput calls once the keyboard frame is known.
        s_HideInput = hidden;
        s_HideInputPending = true;
        if (KeyboardDelegate::Exists() && KeyboardDelegate::Instance()->active())
            KeyboardDelegate::Instance()->updateInputHidden();
    }

    bool ShellKeyboardExists() { return KeyboardDelegate::Exists(); }

    void ShellKeyboardGetSelection(int32_t* location, int32_t* length)
    {
        *location = 0;
        *length = 0;
        // The zeros written above are what the caller gets when there is no delegate.
        if (KeyboardDelegate::Exists())
            KeyboardDelegate::Instance()->querySelection(*location, *length);
    }
}

// [SECTION] Delegate
void KeyboardDelegate::Initialize()
{
    if (s_Delegate != nullptr)
    {
        HostHandleAssertionFailure("+[KeyboardDelegate Initialize]", "Keyboard.cpp", __LINE__,
                                   "[KeyboardDelegate Initialize] called after creating keyboard");
        return;
    }
    // The pointer is not kept here because the constructor registers the object in s_Delegate
    // itself.
    new KeyboardDelegate();
}

// Creates the delegate on first use. Callers that must not create one ask Exists first.
KeyboardDelegate* KeyboardDelegate::Instance()
{
    if (s_Delegate == nullptr)
        new KeyboardDelegate();
    return s_Delegate;
}

bool KeyboardDelegate::Exists()
{
    return s_Delegate != nullptr;
}

void KeyboardDelegate::Destroy()
{
    // Deleting null does nothing, and the destructor clears s_Delegate, so calling this twice is
    // harmless. The hide request is dropped too, while the main view override stays.
    delete s_Delegate;
    s_HideInput = false;
    s_HideInputPending = false;
}

void KeyboardDelegate::StartReorientation()
{
    if (s_Delegate == nullptr)
        return;
    // Counts each reorientation, but the rotating flag is raised only for an active keyboard.
    // While it is up, systemHideKeyboard ignores hide events, so turning the device does not end
    // the input.
    ++s_Delegate->m_Reorientations;
    if (s_Delegate->m_Active)
        s_Delegate->m_Rotating = true;
}

void KeyboardDelegate::FinishReorientation()
{
    if (s_Delegate != nullptr)
        s_Delegate->m_Rotating = false;
}

void KeyboardDelegate::SetMainViewOverride(host::View* view)
{
    s_MainViewOverride = view;
}

KeyboardDelegate::KeyboardDelegate()
{
    if (s_Delegate != nullptr)
    {
        HostHandleAssertionFailure("-[KeyboardDelegate init]", "Keyboard.cpp", __LINE__,
                                   "You can have only one instance of KeyboardDelegate");
        return;
    }
    // Registered before the views are built, so Instance called from here on finds this object and
    // does not make a second one.
    s_Delegate = this;

    m_TextView = new host::TextView(host::MakeRect(0, 480, 480, 30));
    m_TextView->delegate = this;
    m_TextView->fontSize = 18;
    m_TextView->SetHidden(true);

    m_TextField = new host::TextField(host::MakeRect(0, 0, 120, 30));
    m_TextField->delegate = this;
    m_TextField->borderStyle = kTextFieldBorderRoundedRect;
    m_TextField->fontSize = 20;
    m_TextField->clearButtonMode = kTextFieldClearWhileEditing;

    // The text view gets a toolbar with buttons only, while the field is placed inside its own
    // toolbar. The field must therefore exist before the second call.
    m_ViewToolbar = createToolbarWithView(nullptr).toolbar;
    m_FieldToolbar = createToolbarWithView(m_TextField).toolbar;

    host::NotificationCenter& center = host::NotificationCenter::Default();
    center.AddObserver(this, &OnNotification, host::kKeyboardDidShowNotification);
    center.AddObserver(this, &OnNotification, host::kKeyboardWillHideNotification);
    center.AddObserver(this, &OnNotification, host::kKeyboardDidChangeFrameNotification);
    center.AddObserver(this, &OnNotification, host::kTextFieldTextDidEndEditingNotification);
}

KeyboardDelegate::~KeyboardDelegate()
{
    // An instance that the constructor turned away never registered itself, so it must not tear
    // down the views or clear the pointer of the real one.
    if (s_Delegate != this)
        return;
    // Observers go first, so no notification can reach the delegate while its views are being
    // deleted.
    host::NotificationCenter::Default().RemoveObserver(this);
    delete m_TextField;
    delete m_TextView;
    delete m_FieldToolbar;
    delete m_ViewToolbar;
    s_Delegate = nullptr;
}

// Builds a toolbar with the optional view first, then Done and Cancel. The buttons carry this as
// their target, which OnDone and OnCancel cast back. The toolbar is allocated here and deleted by
// the destructor.
CreateToolbarResult KeyboardDelegate::createToolbarWithView(host::View* view)
{
    CreateToolbarResult result;
    result.toolbar = new host::Toolbar(host::MakeRect(0, 160, 320, 40));
    SetViewTouchProcessing(result.toolbar, 0);
    result.toolbar->SetHidden(false);
    if (view != nullptr)
        result.items.push_back({view, -1, nullptr, nullptr});
    result.items.push_back({nullptr, host::kBarButtonSystemItemDone, &OnDone, this});
    result.items.push_back({nullptr, host::kBarButtonSystemItemCancel, &OnCancel, this});
    result.toolbar->SetItems(result.items);
    return result;
}

void KeyboardDelegate::setTextInputTraits(host::TextInput& input, const KeyboardParams& params, int64_t autocapitalization)
{
    input.traits.keyboardType = params.keyboardType;
    input.traits.autocorrectionType = params.autocorrectionType;
    input.traits.secureTextEntry = params.secure;
    input.traits.keyboardAppearance = params.keyboardAppearance;
    input.traits.autocapitalizationType = autocapitalization;
}

void KeyboardDelegate::setKeyboardParams(const KeyboardParams& params)
{
    // Must run before the new values are stored: hide works on the edit view of the previous
    // session, and it sets m_Done, which is reset further down.
    if (m_Active)
        hide();
    // Kept apart from the input's own text so that getText can return it after a cancel.
    m_InitialText = params.text != nullptr ? params.text : "";
    m_KeyboardType = params.keyboardType;
    // Addresses are typed without automatic capitals; the other keyboard types capitalize
    // sentences.
    const int64_t autocapitalization = m_KeyboardType == kKeyboardTypeURL || m_KeyboardType == kKeyboardTypeEmailAddress
                                           ? kAutocapitalizationNone
                                           : kAutocapitalizationSentences;
    m_Multiline = params.multiline;
    if (m_Multiline)
    {
        m_TextView->SetText(m_InitialText.c_str());
        setTextInputTraits(*m_TextView, params, autocapitalization);
    }
    else
    {
        m_TextField->SetText(m_InitialText.c_str());
        setTextInputTraits(*m_TextField, params, autocapitalization);
        m_TextField->SetPlaceholder(params.placeholder);
    }
    // The input view takes focus and text, while the edit view is what gets attached and moved.
    // They are the same object for multiline input; otherwise the edit view is the toolbar around
    // the field.
    m_InputView = m_Multiline ? static_cast<host::TextInput*>(m_TextView) : m_TextField;
    m_EditView = m_Multiline ? static_cast<host::View*>(m_TextView) : m_FieldToolbar;
    shouldHideInput(s_HideInput);
    m_Done = false;
    m_Canceled = false;
    m_Active = true;
}

void KeyboardDelegate::show()
{
    showUI();
}

void KeyboardDelegate::showUI()
{
    if (m_EditView == nullptr)
        return;
    if (host::View* main = MainView())
        main->AddSubview(m_EditView);
    // Stays hidden until the keyboard reports its frame, since the right position is not known
    // yet. updateInputHidden then reveals it, unless the input is to stay hidden.
    m_EditView->SetHidden(true);
    m_InputView->BecomeFirstResponder();
}

// Marks the session as done but leaves m_Active alone; that flag is cleared by systemHideKeyboard.
void KeyboardDelegate::hide()
{
    hideUI();
    m_Done = true;
}

void KeyboardDelegate::hideUI()
{
    if (m_EditView == nullptr)
        return;
    m_InputView->ResignFirstResponder();
    m_EditView->RemoveFromSuperview();
    m_EditView->SetHidden(true);
}

void KeyboardDelegate::textInputDone()
{
    hide();
}

void KeyboardDelegate::textInputCancel()
{
    // Set before hide, so anything that reacts to the loss of focus already sees the cancel. A
    // canceled session ends with both m_Canceled and m_Done true.
    m_Canceled = true;
    hide();
}

bool KeyboardDelegate::ShouldReturn(host::TextInput&)
{
    hide();
    return true;
}

bool KeyboardDelegate::ShouldBeginEditing(host::TextInput& input)
{
    // Only the text view needs the toolbar as an accessory, because the field already sits in one.
    if (&input == m_TextView)
        m_TextView->inputAccessoryView = m_ViewToolbar;
    return true;
}

bool KeyboardDelegate::ShouldChangeText(host::TextInput&, size_t, size_t, const std::u16string& replacement)
{
    // One emoji rejects the whole replacement, including a longer pasted text. Deleting passes,
    // since an empty replacement contains none.
    return !StringContainsEmoji(replacement.data(), replacement.size());
}

void KeyboardDelegate::keyboardDidShow(const host::PropertyList* userInfo)
{
    host::Rect frame;
    if (m_InputView == nullptr || !host::GetKeyboardEndFrame(userInfo, frame))
        return;
    const host::Rect rect = WindowToMainView(frame);
    positionInput(rect, rect.origin.x, rect.origin.y);
    m_Active = true;
}

void KeyboardDelegate::keyboardDidChangeFrame(const host::PropertyList* userInfo)
{
    // Set first, because systemHideKeyboard below may work out a different value and must have the
    // last word.
    m_Active = true;
    host::Rect frame;
    if (!host::GetKeyboardEndFrame(userInfo, frame))
        return;
    const host::Rect rect = WindowToMainView(frame);
    host::View* main = MainView();
    const double mainHeight = main != nullptr ? main->GetBounds().size.height : 0.0;
    // A keyboard whose top is at or below the bottom of the main view is off screen. With a height
    // of 480, a top of 480 hides the input and a top of 264 positions it. Without a main view the
    // height is 0, so a top of 0 or more counts as hidden.
    if (rect.origin.y >= mainHeight)
        systemHideKeyboard();
    else
        positionInput(rect, rect.origin.x, rect.origin.y);
}

void KeyboardDelegate::systemHideKeyboard()
{
    if (m_Rotating)
        return;
    const host::TextInput* edit = dynamic_cast<const host::TextInput*>(m_EditView);
    // A multiline text view that still has focus keeps the session active. An edit view that is
    // not a text input gives a null cast and makes it inactive.
    m_Active = edit != nullptr && edit->IsFirstResponder();
    if (m_EditView != nullptr)
        m_EditView->SetHidden(true);
    // An empty area tells queryArea's callers that no keyboard covers the view.
    m_Area = host::Rect{};
}

void KeyboardDelegate::positionInput(const host::Rect& keyboard, double x, double y)
{
    if (m_EditView == nullptr)
        return;
    if (m_Multiline)
    {
        const double height = MultilineInputHeight(DeviceScreenDpi());
        // The input sits directly on top of the keyboard and takes its width. With a keyboard top
        // of 264 and a height of 100 it runs from 164 to 264.
        m_EditView->SetFrame(host::MakeRect(0, y - height, keyboard.size.width, height));
    }
    else
    {
        m_EditView->SetFrame(host::MakeRect(0, y - 40, keyboard.size.width, 40));
        host::Rect field = m_TextField->GetFrame();
        // The field gets what the toolbar's other content leaves over: for a keyboard 320 wide,
        // 320 - 54 - 100 = 166. Its origin and height stay as they were.
        field.size.width = keyboard.size.width - 54 - 100;
        m_TextField->SetFrame(field);
    }
    m_Area = host::MakeRect(x, y, keyboard.size.width, keyboard.size.height);
    updateInputHidden();
}

// Works out the flag only; the views change in updateInputHidden. For a keyboard type outside the
// list the request is ignored and the input stays visible.
void KeyboardDelegate::shouldHideInput(bool hide)
{
    // Only the text keyboards can type without a visible input.
    const bool textKeyboard = m_KeyboardType == 0 || m_KeyboardType == 1 || m_KeyboardType == 2 ||
                              m_KeyboardType == 3 || m_KeyboardType == 7;
    m_InputHidden = hide && textKeyboard;
}

void KeyboardDelegate::updateInputHidden()
{
    // A waiting request is taken over before the flag is used below, and only once.
    if (s_HideInputPending)
    {
        shouldHideInput(s_HideInput);
        s_HideInputPending = false;
    }
    // With the input hidden its toolbar buttons are hidden too, so the return key is labelled as
    // the way to finish.
    m_TextField->traits.returnKeyType = m_InputHidden ? kReturnKeyDone : kReturnKeyDefault;
    if (m_EditView != nullptr)
        m_EditView->SetHidden(m_InputHidden);
    if (m_InputView != nullptr)
        m_InputView->SetHidden(m_InputHidden);
}

host::Rect KeyboardDelegate::queryArea() const
{
    // A hidden edit view keeps its last frame, so it must not be added. When visible, a keyboard
    // at (0, 264, 320, 216) and a toolbar at (0, 224, 320, 40) give (0, 224, 320, 256).
    if (m_EditView == nullptr || m_EditView->IsHidden())
        return m_Area;
    return Union(m_Area, m_EditView->GetFrame());
}

void KeyboardDelegate::querySelection(int32_t& location, int32_t& length) const
{
    const host::TextInput* input = m_Multiline ? static_cast<host::TextInput*>(m_TextView) : m_TextField;
    location = (int32_t)input->GetSelectionStart();
    // The length is end minus start, so a bare cursor gives 0.
    length = (int32_t)(input->GetSelectionEnd() - input->GetSelectionStart());
}

core::string KeyboardDelegate::getText() const
{
    // Cancel discards the edits: a session opened with "Ann" and changed to "Anna" returns "Ann".
    if (m_Canceled)
        return m_InitialText;
    return m_Multiline ? m_TextView->GetText() : m_TextField->GetText();
}

void KeyboardDelegate::setTextWorkaround(host::TextInput& input, const char* text)
{
    // The temporary field serves to convert the text to the 16-bit form that InsertText takes.
    // Selecting everything first makes the insertion replace the old text.
    host::TextField scratch(host::Rect{});
    scratch.SetText(text);
    input.SelectAll();
    input.InsertText(scratch.GetText16());
}

void KeyboardDelegate::setText(const char* text)
{
    host::TextInput& input = m_Multiline ? static_cast<host::TextInput&>(*m_TextView) : *m_TextField;
    if (IsSystemVersion7())
        setTextWorkaround(input, text);
    input.SetText(text);
}

// The single entry point for all four observed notifications. The observer is the pointer the
// constructor registered, and names are compared by content, not by address.
void KeyboardDelegate::OnNotification(void* observer, const host::Notification& notification)
{
    KeyboardDelegate* self = static_cast<KeyboardDelegate*>(observer);
    if (strcmp(notification.name, host::kKeyboardDidShowNotification) == 0)
        self->keyboardDidShow(notification.userInfo);
    else if (strcmp(notification.name, host::kKeyboardDidChangeFrameNotification) == 0)
        self->keyboardDidChangeFrame(notification.userInfo);
    else if (strcmp(notification.name, host::kKeyboardWillHideNotification) == 0)
        self->systemHideKeyboard();
    else if (strcmp(notification.name, host::kTextFieldTextDidEndEditingNotification) == 0)
        self->textInputDone();
}

void KeyboardDelegate::OnDone(void* target)
{
    static_cast<KeyboardDelegate*>(target)->textInputDone();
}

void KeyboardDelegate::OnCancel(void* target)
{
    static_cast<KeyboardDelegate*>(target)->textInputCancel();
}

double MultilineInputHeight(float screenDpi)
{
    // The limit itself belongs to the larger size: 326 dpi gives 75, while 300 and 264 give 100.
    return screenDpi > 300.0f ? 75.0 : 100.0;
}

// [SECTION] Emoji test
size_t ComposedSequenceLength(const char16_t* text, size_t length, size_t offset)
{
    if (text == nullptr || offset >= length)
        return 0;
    size_t end = offset + 1;
    // Takes the second half only when it really is a low surrogate, so an unpaired high surrogate
    // stays a unit of its own.
    if (IsHighSurrogate(text[offset]) && end < length && IsLowSurrogate(text[end]))
        ++end;
    while (end < length && IsCombiningMark(text[end]))
        ++end;
    return end - offset;
}

bool StringContainsEmoji(const char16_t* text, size_t length)
{
    bool found = false;
    // Every sequence is looked at, as the platform's enumeration does.
    for (size_t offset = 0, n; (n = ComposedSequenceLength(text, length, offset)) != 0; offset += n)
        found |= IsEmojiSequence(text + offset, n);
    return found;
}

// [SECTION] Shell functions
void InstallKeyboardHandlers(HostShellHandlers& handlers)
{
    handlers.keyboardCreate = &ShellKeyboardCreate;
    handlers.keyboardShow = &ShellKeyboardShow;
    handlers.keyboardHide = &ShellKeyboardHide;
    handlers.keyboardSetText = &ShellKeyboardSetText;
    handlers.keyboardGetText = &ShellKeyboardGetText;
    handlers.keyboardIsActive = &ShellKeyboardIsActive;
    handlers.keyboardIsDone = &ShellKeyboardIsDone;
    handlers.keyboardWasCanceled = &ShellKeyboardWasCanceled;
    handlers.keyboardSetInputHidden = &ShellKeyboardSetInputHidden;
    handlers.keyboardExists = &ShellKeyboardExists;
    handlers.keyboardGetSelection = &ShellKeyboardGetSelection;
}
