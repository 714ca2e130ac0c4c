/*
 * Answers the internal calls of the managed GUI classes (events, control IDs, controls, styles,
 * touch keyboards) from plain memory, and records what was drawn or asked for. Install hands the
 * table of names and functions to the runtime once; after that a managed call lands in a
 * GuiNatives function, which finds its native block through the wrapper's pointer slot and the
 * shared state through the one FakeGui. A test sets an event with SetCurrentEvent or queues one
 * with QueueEvent, runs managed GUI code, then reads the recorded lists. Blocks are freed by the
 * wrappers' cleanup calls under one lock, while Reset drops handles, queue and records between
 * tests. Install has to come before the first Reset or managed GUI call.
 */
#include "Managed/Api/Tests/FakeGui/FakeGui.h"

#include <math.h>
#include <mutex>
#include <string.h>

#include "Managed/Api/GUI/GUI.h"
#include "Managed/Api/GUI/GUISkin.h"
#include "Managed/Api/GUI/GUIStyle.h"
#include "Managed/Api/GUI/TouchScreenKeyboard.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Runtime/Text/GUIStyle.h"

namespace fake_gui
{
    namespace
    {
        // The native style: the core's record, then what the record keeps beside it.
        struct NativeStyle
        {
            ::GUIStyle record;
            Vector2f clipOffset{0, 0};
            // A handle owned by this block alone: SetFont frees the old one before storing the
            // next, and StyleCleanup frees the last. Copying the number into a second block would
            // have it freed twice.
            QuoraxGCHandle font = kQuoraxGCHandleNone;
        };

        // Live native blocks stay reachable from here, so a collector that never collects
        // leaves no leak behind; finalisers free from their own thread.
        std::mutex& BlocksMutex()
        {
            // A function-local static is built on first use, and C++ makes that first use
            // exclusive between threads, so the finaliser thread may be the first to arrive.
            static std::mutex s_Mutex;
            return s_Mutex;
        }
        std::vector<void*>& LiveBlocks()
        {
            static std::vector<void*> s_Blocks;
            return s_Blocks;
        }
        // Allocates a block and enters it in the live list. Whatever is made here has to end in
        // FreeBlock, or in ReleaseKeyboardLocked for keyboards, since those take the entry out
        // together with the memory.
        template<class T>
        T* NewBlock()
        {
            T* block = new T();
            std::lock_guard<std::mutex> lock(BlocksMutex());
            LiveBlocks().push_back(block);
            return block;
        }
        // Frees a block only if the live list still has it, and tells whether it did, so an
        // address that NewBlock never handed out is left alone. T must be the type the block was
        // made with: the list holds void pointers, and the delete needs the real type to run the
        // right destructor.
        template<class T>
        bool FreeBlock(T* block)
        {
            std::lock_guard<std::mutex> lock(BlocksMutex());
            std::vector<void*>& blocks = LiveBlocks();
            for (size_t i = 0; i < blocks.size(); ++i)
                if (blocks[i] == block)
                {
                    // The entry goes while the lock is held and before the memory does, so no
                    // other thread can find a listed pointer to a deleted block.
                    blocks.erase(blocks.begin() + (ptrdiff_t)i);
                    delete block;
                    return true;
                }
            return false;
        }

        // Event, style, state and keyboard wrappers are all taken to keep their native pointer 16
        // bytes into the object. It comes back by reference, so cleanup can clear it as well as
        // read it. If the wrapper layout changes, this offset has to follow, or other fields would
        // be read and overwritten.
        void*& NativeSlot(QuoraxObject* wrapper) { return *reinterpret_cast<void**>(reinterpret_cast<char*>(wrapper) + 16); }

        // Throws the managed exception rather than a C++ one of its own. Being noreturn, it lets
        // the callers below use the checked pointer straight after the test, with no return in
        // between.
        [[noreturn]] void RaiseNullReference()
        {
            Throw(New<System::NullReferenceException>(Ref<System::String>(QuoraxStringNew(""))));
        }

        // Converts in two passes: the first, with no output buffer, yields the byte count that
        // sizes the string, the second fills it. A null string gives an empty one, so callers
        // can't tell null from empty.
        std::string Utf8(const QuoraxObject* text)
        {
            if (text == nullptr)
                return std::string();
            const QuoraxString* s = reinterpret_cast<const QuoraxString*>(text);
            std::string out(QuoraxUTF16ToUTF8(QuoraxStringChars(s), (size_t)QuoraxStringLength(s), nullptr), '\0');
            QuoraxUTF16ToUTF8(QuoraxStringChars(s), (size_t)QuoraxStringLength(s), out.data());
            return out;
        }

        FakeGui& G() { return FakeGui::Get(); }

        // Resolves a wrapper to its event and raises a null reference in two cases: the wrapper
        // itself is null, or its slot is empty because EventInit has not run or EventCleanup
        // already has.
        GUIEvent* EventOf(QuoraxObject* self)
        {
            if (self == nullptr)
                RaiseNullReference();
            GUIEvent* e = static_cast<GUIEvent*>(NativeSlot(self));
            if (e == nullptr)
                RaiseNullReference();
            return e;
        }
        // The same two checks as EventOf, for calls that receive the managed style object.
        NativeStyle* StyleOf(QuoraxObject* self)
        {
            if (self == nullptr)
                RaiseNullReference();
            NativeStyle* s = static_cast<NativeStyle*>(NativeSlot(self));
            if (s == nullptr)
                RaiseNullReference();
            return s;
        }
        // For calls that receive the style's native pointer instead of its wrapper. Just null is
        // checked; the cast relies on the pointer being one that StyleInit or StyleInitCopy
        // stored.
        NativeStyle* StylePtr(void* ptr)
        {
            if (ptr == nullptr)
                RaiseNullReference();
            return static_cast<NativeStyle*>(ptr);
        }

        // The event types that FilteredType hides while a display ignores input: 0 to 5, 16, 20
        // and 21. Others, such as 7, on which the controls draw, pass through unchanged.
        bool IsMouseOrKey(int32_t type) { return (type >= 0 && type <= 5) || type == 16 || type == 20 || type == 21; }

        std::string ContentText(QuoraxObject* content)
        {
            if (content == nullptr)
                return std::string();
            Ref<MorvaEngine::GUIContent> c = Cast<MorvaEngine::GUIContent>(Ref<System::Object>(content));
            return Utf8(c->get_text().GetObject());
        }

        // Tests x, y, width, height with the left and top edges included and the right and bottom
        // ones excluded, so two rects side by side never both claim a point. For {10, 10, 20, 20},
        // x = 10 is inside and x = 30 is not; a rect of zero width contains nothing.
        bool Inside(const float rect[4], Vector2f p)
        {
            return p.x >= rect[0] && p.x < rect[0] + rect[2] && p.y >= rect[1] && p.y < rect[1] + rect[3];
        }

        // Words of text laid into lines no wider than width (no wrapping for width <= 0).
        int LineCount(const std::string& text, float width)
        {
            // Counting starts at one, so empty text still takes a line and a trailing newline adds
            // another. At 7 pixels a character, "ab cd" needs 14 + 7 + 14 = 35: width 35 keeps it
            // on one line, width 30 moves "cd" to a second.
            int lines = 1;
            float x = 0;
            size_t i = 0;
            while (i < text.size())
            {
                if (text[i] == '\n')
                {
                    ++lines;
                    x = 0;
                    ++i;
                    continue;
                }
                size_t end = i;
                while (end < text.size() && text[end] != ' ' && text[end] != '\n')
                    ++end;
                const float word = (float)(end - i) * kCharWidth;
                // The x > 0 test keeps a word that is wider than the whole line where it is: at
                // the start of a line wrapping would gain nothing and would count an empty line.
                if (width > 0 && x > 0 && x + word > width)
                {
                    ++lines;
                    x = 0;
                }
                x += word;
                i = end;
                // The space is added without a width check; if it passes the edge, the next word
                // wraps. Taking it here also moves i on when the word before it was empty, as with
                // two spaces in a row, and without that the loop would not end.
                if (i < text.size() && text[i] == ' ')
                {
                    x += kCharWidth;
                    ++i;
                }
            }
            return lines;
        }
    }

    // The functions behind the internal calls, with the argument shapes the bindings pass: the
    // wrapper first for instance calls, rects, vectors and colours as pointers to floats, style
    // pointers as void*. They keep nothing of their own; state lives in the native blocks and in
    // FakeGui.
    struct GuiNatives
    {
        // [SECTION] Event
        static void EventInit(QuoraxObject* self, int32_t display)
        {
            GUIEvent* e = NewBlock<GUIEvent>();
            e->Init(display);
            NativeSlot(self) = e;
        }
        // Reads the slot directly instead of through EventOf, because cleaning up a wrapper that
        // has no block must not raise. The slot is cleared first, so a second call finds null and
        // does nothing.
        static void EventCleanup(QuoraxObject* self)
        {
            GUIEvent* e = static_cast<GUIEvent*>(NativeSlot(self));
            NativeSlot(self) = nullptr;
            if (e != nullptr)
            {
                // A display may still have this event as its current one. That pointer has to go
                // before the block does, or CurrentEvent would hand out freed memory.
                for (GuiState& state : G().m_States)
                    if (state.current == e)
                        state.current = nullptr;
                FreeBlock(e);
            }
        }
        static int32_t RawType(QuoraxObject* self) { return EventOf(self)->type; }
        // Answers the type as managed code should see it: 11 in place of a mouse or key type while
        // the event's display ignores input. The event itself is not changed, so RawType still
        // tells the real type, and turning ignoreInput off brings it back.
        static int32_t FilteredType(QuoraxObject* self)
        {
            GUIEvent* e = EventOf(self);
            // An index outside 0 to kDisplayCount - 1 is read as display 0, which keeps the array
            // access below in range.
            const int display = e->displayIndex >= 0 && e->displayIndex < kDisplayCount ? e->displayIndex : 0;
            if (G().m_States[display].ignoreInput && IsMouseOrKey(e->type))
                return 11;
            return e->type;
        }
        static void SetType(QuoraxObject* self, int32_t type) { EventOf(self)->type = type; }
        static void MousePosition(QuoraxObject* self, float* value)
        {
            GUIEvent* e = EventOf(self);
            value[0] = e->mousePosition.x;
            value[1] = e->mousePosition.y;
        }
        static int32_t Modifiers(QuoraxObject* self) { return EventOf(self)->modifiers; }
        static void SetModifiers(QuoraxObject* self, int32_t value) { EventOf(self)->modifiers = value; }
        static int32_t ClickCount(QuoraxObject* self) { return EventOf(self)->clickCount; }
        static char16_t Character(QuoraxObject* self) { return (char16_t)EventOf(self)->character; }
        static void SetCharacter(QuoraxObject* self, char16_t value) { EventOf(self)->character = (uint16_t)value; }
        static QuoraxObject* CommandName(QuoraxObject* self)
        {
            GUIEvent* e = EventOf(self);
            return QuoraxStringNew(e->commandName != nullptr ? e->commandName : "");
        }
        static int32_t KeyCode(QuoraxObject* self) { return EventOf(self)->keyCode; }
        // Cut to 16 bits: 65536 would be stored as 0. QueueEvent and SetCurrentEvent cut key codes
        // the same way.
        static void SetKeyCode(QuoraxObject* self, int32_t value) { EventOf(self)->keyCode = (uint16_t)value; }
        static void SetDisplayIndex(QuoraxObject* self, int32_t value) { EventOf(self)->displayIndex = value; }
        // Makes an event current on the display it names and switches to that display. Null, or an
        // index out of range, selects display 0; with null that display is left without a current
        // event, while the other displays keep theirs.
        static void SetNativeEvent(void* ptr)
        {
            GUIEvent* e = static_cast<GUIEvent*>(ptr);
            const int display = e != nullptr && e->displayIndex >= 0 && e->displayIndex < kDisplayCount ? e->displayIndex : 0;
            G().m_CurrentDisplay = display;
            G().m_States[display].current = e;
        }
        // Type 12 marks the event as consumed. DoButton and DoToggle set the same value when they
        // take an event, so controls called later in the pass match none of their cases.
        static void Use(QuoraxObject* self) { EventOf(self)->type = 12; }
        // Resolves the target first, so a null wrapper raises before the queue has lost an event.
        // With an empty queue it answers false and leaves the wrapper's event as it was.
        static bool PopEvent(QuoraxObject* evt)
        {
            GUIEvent* e = EventOf(evt);
            GUIEvent next;
            if (!GetGUIEventManager().PopFront(next))
                return false;
            *e = next;
            return true;
        }

        // [SECTION] GUIUtility
        static float PixelsPerPoint() { return G().Current().pixelsPerPoint; }
        // Hands out IDs by counting up, whatever the hint, focus or rect, and logs each request
        // for the test. With the counter at 5 the first control gets 5 and the next 6. A control
        // that is to know itself again on the next event therefore needs the counter set back and
        // the same order of calls.
        static int32_t NextControlID(int32_t hint, int32_t focus, const float* rect)
        {
            GuiState& s = G().Current();
            ControlIDCall call;
            call.hint = hint;
            call.focus = focus;
            call.hasRect = rect != nullptr;
            // The floats are copied because the pointer belongs to the caller; hasRect tells a
            // request without a rect from one whose rect is all zeros.
            if (rect != nullptr)
                memcpy(call.rect, rect, sizeof(call.rect));
            call.id = s.nextControlID++;
            G().controlIDs.push_back(call);
            return call.id;
        }
        static int32_t GetControlID(int32_t hint, int32_t focus) { return NextControlID(hint, focus, nullptr); }
        static int32_t GetControlIDRect(int32_t hint, int32_t focus, const float* rect) { return NextControlID(hint, focus, rect); }
        static int32_t HotControl() { return G().Current().hotControl; }
        static void SetHotControl(int32_t value) { G().Current().hotControl = value; }
        static int32_t KeyboardControl() { return G().Current().keyboardControl; }
        static void SetKeyboardControl(int32_t value) { G().Current().keyboardControl = value; }
        static QuoraxObject* CopyBuffer() { return QuoraxStringNew(G().copyBuffer.c_str()); }
        // Keeps both the latest text and the history of writes. Setting null stores an empty
        // string and still counts as a write.
        static void SetCopyBuffer(QuoraxObject* text)
        {
            G().copyBuffer = Utf8(text);
            G().copyBufferWrites.push_back(G().copyBuffer);
        }
        // The index argument is ignored: each request gets the same lazily made skin.
        static QuoraxObject* DefaultSkin(int32_t) { return G().DefaultSkin().GetObject(); }
        // Counts the call and returns normally; nothing is thrown here to leave the GUI code.
        static void ExitGUI() { ++G().exitGUICalls; }
        static int32_t Depth() { return G().Current().depth; }
        static void SetTextFieldInput(bool value) { G().textFieldInput = value; }

        // [SECTION] GUI, GUIClip, GUISettings
        static GUIEvent* CurrentEvent()
        {
            GUIEvent* e = G().Current().current;
            if (e == nullptr)
                RaiseNullReference();
            return e;
        }
        static void SetChanged(bool value) { G().Current().changed = value; }
        // Appends a draw call in the order made. Rect and text are copied, but the style is kept
        // as a bare pointer, good for comparing identities at any time and for reading through
        // (PaddingOf, StateSlotOf) only while that style lives.
        static void Record(const char* call, const float* rect, QuoraxObject* content, void* style, int32_t id = 0, bool on = false)
        {
            DrawCall d;
            d.call = call;
            d.text = ContentText(content);
            memcpy(d.rect, rect, sizeof(d.rect));
            d.controlID = id;
            d.on = on;
            d.style = style;
            G().draws.push_back(d);
        }
        // A label takes no control ID, so adding or removing one doesn't shift the IDs of the
        // controls around it. It records itself on type 7 and does nothing on other events.
        static void DoLabel(const float* rect, QuoraxObject* content, void* style)
        {
            if (CurrentEvent()->type == 7)
                Record("Label", rect, content, style);
        }
        // Returns true on one event only: the release, inside the rect, of a press that began on
        // this button. Pressing makes it the hot control, which is how the later release finds its
        // owner.
        static bool DoButton(const float* rect, QuoraxObject* content, void* style)
        {
            // Taken before looking at the event, even for types the button ignores, so the
            // controls after it get the same IDs on each pass.
            const int32_t id = NextControlID(kButtonHint, 0, rect);
            GuiState& s = G().Current();
            GUIEvent* e = CurrentEvent();
            switch (e->type)
            {
            case 0:
                if (Inside(rect, e->mousePosition))
                {
                    s.hotControl = id;
                    e->type = 12;
                }
                break;
            case 1:
                // The release belongs to whoever holds hotControl, wherever the mouse is now. The
                // hold ends and the event is consumed either way, but only a release inside counts
                // as a click: for the rect {0, 0, 100, 20}, pressing at (10, 10) and releasing at
                // (150, 10) answers false.
                if (s.hotControl == id)
                {
                    s.hotControl = 0;
                    e->type = 12;
                    return Inside(rect, e->mousePosition);
                }
                break;
            case 7:
                Record("Button", rect, content, style, id);
                break;
            default:
                break;
            }
            return false;
        }
        // Works like DoButton, except that the caller supplies the ID and the answer is the
        // toggle's value after the event, not whether it was clicked. The new value is not stored
        // here; the caller has to pass it back in next time.
        static bool DoToggle(const float* rect, int32_t id, bool value, QuoraxObject* content, void* style)
        {
            GuiState& s = G().Current();
            GUIEvent* e = CurrentEvent();
            bool flip = false;
            switch (e->type)
            {
            case 0:
                if (Inside(rect, e->mousePosition))
                {
                    s.hotControl = id;
                    e->type = 12;
                }
                break;
            case 1:
                if (s.hotControl == id)
                {
                    s.hotControl = 0;
                    e->type = 12;
                    flip = Inside(rect, e->mousePosition);
                }
                break;
            case 3:
                // While the toggle holds the mouse, it consumes type 3 events too, so no other
                // control reacts to them between press and release.
                if (s.hotControl == id)
                    e->type = 12;
                break;
            case 4:
                // Key code 32 flips the toggle at once, with no press and release pair, but only
                // while it has the keyboard control; hotControl is not touched.
                if (e->keyCode == 32 && s.keyboardControl == id)
                {
                    e->type = 12;
                    flip = true;
                }
                break;
            case 7:
                Record("Toggle", rect, content, style, id, value);
                break;
            default:
                break;
            }
            if (!flip)
                return value;
            // Set only when the value flips and never cleared here, so one flip stays visible
            // until SetChanged(false) or a Reset.
            s.changed = true;
            return !value;
        }
        static void SetMatrix(const float* m) { memcpy(G().Current().clipMatrix, m, sizeof(G().Current().clipMatrix)); }
        static float CursorFlashSpeed() { return G().cursorFlashSpeed; }

        // [SECTION] GUIStyle
        static void StyleInit(QuoraxObject* self) { NativeSlot(self) = NewBlock<NativeStyle>(); }
        static void StyleInitCopy(QuoraxObject* self, QuoraxObject* other)
        {
            // Resolved before anything is allocated, so a null or cleaned-up source raises without
            // leaving a new block behind.
            NativeStyle* source = StyleOf(other);
            NativeStyle* copy = NewBlock<NativeStyle>();
            // Copied by value: later changes to either style don't reach the other, and the two
            // blocks are freed independently.
            copy->record = source->record;
            copy->clipOffset = source->clipOffset;
            NativeSlot(self) = copy;
        }
        // Tolerates an empty slot, and clears the slot before freeing so that a repeated call
        // stops at the null test.
        static void StyleCleanup(QuoraxObject* self)
        {
            NativeStyle* s = static_cast<NativeStyle*>(NativeSlot(self));
            NativeSlot(self) = nullptr;
            if (s == nullptr)
                return;
            // The block is the one place that knows this handle, so it must be released before the
            // block goes; otherwise the font would stay alive for good.
            QuoraxGCHandleFree(s->font);
            // Counts blocks really freed, not calls, unlike stateCleanups, which goes up on each
            // call.
            if (FreeBlock(s))
                ++FakeGui::stylesFreed;
        }
        static QuoraxObject* StyleName(QuoraxObject* self) { return QuoraxStringNew(StyleOf(self)->record.m_Name.c_str()); }
        static void SetStyleName(QuoraxObject* self, QuoraxObject* name) { StyleOf(self)->record.m_Name = Utf8(name).c_str(); }
        // Maps the index to a state inside the record: 0 to 3 are normal, hover, active and
        // focused, and adding 4 gives the matching "on" state, so 5 is m_OnHover. The result
        // points into the style's block and dies with it. An index outside 0 to 7 throws the
        // managed range exception.
        static ::GUIStyleState* StateAt(NativeStyle* s, int32_t index)
        {
            ::GUIStyleState* states[] = { &s->record.m_Normal,   &s->record.m_Hover,   &s->record.m_Active,   &s->record.m_Focused,
                                          &s->record.m_OnNormal, &s->record.m_OnHover, &s->record.m_OnActive, &s->record.m_OnFocused };
            if (index < 0 || index > 7)
                Throw(New<System::IndexOutOfRangeException>());
            return states[index];
        }
        // Index 0 is border, 1 margin, 2 padding and 3 overflow; others throw. As with StateAt,
        // the pointer leads into the style's own block, so writing through it changes the style
        // and nobody may free it separately.
        static ::RectOffset* OffsetAt(NativeStyle* s, int32_t index)
        {
            ::RectOffset* offsets[] = { &s->record.m_Border, &s->record.m_Margin, &s->record.m_Padding, &s->record.m_Overflow };
            if (index < 0 || index > 3)
                Throw(New<System::IndexOutOfRangeException>());
            return offsets[index];
        }
        // Gives managed code the address inside the style, not a copy, so the style keeps
        // ownership and must outlive the use of the pointer.
        static void StatePtr(QuoraxObject* style, int32_t index, void** out) { *out = StateAt(StyleOf(style), index); }
        // Copies the source's contents into the style's own state, so the source may be freed
        // afterwards without harm to the style.
        static void AssignState(QuoraxObject* self, int32_t index, void* source)
        {
            if (source == nullptr)
                RaiseNullReference();
            *StateAt(StyleOf(self), index) = *static_cast<::GUIStyleState*>(source);
        }
        static void OffsetPtr(QuoraxObject* style, int32_t index, void** out) { *out = OffsetAt(StyleOf(style), index); }
        static void AssignOffset(QuoraxObject* self, int32_t index, void* source)
        {
            if (source == nullptr)
                RaiseNullReference();
            *OffsetAt(StyleOf(self), index) = *static_cast<::RectOffset*>(source);
        }
        using NativeRecord = ::GUIStyle;
        // The field is a template argument, so each property gets its own plain function with its
        // own address to register, and no accessor is written by hand. T must be the field's exact
        // type; a table entry naming bool for an int32_t field won't compile.
        template<class T, T NativeRecord::*Field>
        static T Get(QuoraxObject* self)
        {
            return StyleOf(self)->record.*Field;
        }
        template<class T, T NativeRecord::*Field>
        static void Set(QuoraxObject* self, T value)
        {
            StyleOf(self)->record.*Field = value;
        }
        static void ContentOffset(QuoraxObject* self, float* v)
        {
            v[0] = StyleOf(self)->record.m_ContentOffset.x;
            v[1] = StyleOf(self)->record.m_ContentOffset.y;
        }
        static void SetContentOffset(QuoraxObject* self, const float* v) { StyleOf(self)->record.m_ContentOffset = Vector2f(v[0], v[1]); }
        static void ClipOffset(QuoraxObject* self, float* v)
        {
            v[0] = StyleOf(self)->clipOffset.x;
            v[1] = StyleOf(self)->clipOffset.y;
        }
        static void SetClipOffset(QuoraxObject* self, const float* v) { StyleOf(self)->clipOffset = Vector2f(v[0], v[1]); }
        // The scripted value is answered whichever style asks. Text measuring uses kLineHeight
        // instead, so changing nativeLineHeight has no effect on CalcSize or CalcHeight.
        static float LineHeight(void*) { return G().nativeLineHeight; }
        // The old handle is freed before it is overwritten, or its font could never be collected.
        // Null leaves the style with no handle, which GetFont answers as null.
        static void SetFont(QuoraxObject* self, QuoraxObject* font)
        {
            NativeStyle* s = StyleOf(self);
            QuoraxGCHandleFree(s->font);
            s->font = font != nullptr ? QuoraxGCHandleNew(font, false) : kQuoraxGCHandleNone;
        }
        static QuoraxObject* GetFont(QuoraxObject* self)
        {
            NativeStyle* s = StyleOf(self);
            return s->font != kQuoraxGCHandleNone ? QuoraxGCHandleGetTarget(s->font) : nullptr;
        }
        // Owns one handle for the whole fake, replaced here and freed by Reset. The counter goes
        // up for null as well, so a test can tell "set to null" from "never set".
        static void SetDefaultFont(QuoraxObject* font)
        {
            QuoraxGCHandleFree(G().defaultFont);
            G().defaultFont = font != nullptr ? QuoraxGCHandleNew(font, false) : kQuoraxGCHandleNone;
            ++G().setDefaultFontCalls;
        }
        static void Draw(QuoraxObject* content, const MorvaEngine::Internal_DrawArguments* args)
        {
            DrawCall d;
            d.call = "Draw";
            d.text = ContentText(content);
            // Copies the position's leading floats as x, y, width and height, so the managed
            // struct has to begin with these in that order.
            memcpy(d.rect, &args->position, sizeof(d.rect));
            d.isHover = args->isHover;
            d.isActive = args->isActive;
            // The argument struct carries this as a number, and a value other than zero counts as
            // on.
            d.on = args->on != 0;
            d.hasKeyboardFocus = args->hasKeyboardFocus;
            d.style = args->target;
            G().draws.push_back(d);
        }
        // StylePtr runs while the arguments are evaluated, so a null style raises before anything
        // is recorded. DrawPrefixLabel and DrawCursor behave alike.
        static void Draw2(void* style, const float* rect, QuoraxObject* content, int32_t id, bool on)
        {
            Record("Draw2", rect, content, StylePtr(style), id, on);
        }
        static void DrawPrefixLabel(void* style, const float* rect, QuoraxObject* content, int32_t id, bool on)
        {
            Record("PrefixLabel", rect, content, StylePtr(style), id, on);
        }
        // Registered so that the call resolves, but it leaves no trace for a test to read.
        static void Tooltip(QuoraxObject*, QuoraxObject*, const float*) {}
        static float FlashOffset() { return G().cursorFlashOffset; }
        static void DrawCursor(void* style, const float* rect, QuoraxObject* content, int32_t index, const float* color)
        {
            // The cursor's text index is passed in the ID position, so a test finds it in the
            // call's controlID.
            Record("DrawCursor", rect, content, StylePtr(style), index);
            // Completes the entry that Record has just appended; nothing may be drawn between the
            // two lines, or the colour would go to the wrong call.
            memcpy(G().draws.back().color, color, sizeof(float) * 4);
        }
        // Fills the entry itself because Record has no parameters for the range, the colours and
        // the flags. The positions are kept as given, neither ordered nor clamped to the text.
        static void DrawWithTextSelection(QuoraxObject* content, const MorvaEngine::Internal_DrawWithTextSelectionArguments* args)
        {
            DrawCall d;
            d.call = "DrawWithTextSelection";
            d.text = ContentText(content);
            memcpy(d.rect, &args->position, sizeof(d.rect));
            d.first = args->firstPos;
            d.last = args->lastPos;
            memcpy(d.color, &args->cursorColor, sizeof(d.color));
            memcpy(d.selection, &args->selectionColor, sizeof(d.selection));
            d.isHover = args->isHover;
            d.isActive = args->isActive;
            d.on = args->on != 0;
            d.hasKeyboardFocus = args->hasKeyboardFocus;
            d.asComposition = args->drawSelectionAsComposition;
            d.style = args->target;
            G().draws.push_back(d);
        }
        static const ::RectOffset& Padding(void* style) { return StylePtr(style)->record.m_Padding; }
        // Fixed metrics: 7 pixels a character on one line; the content's text only.
        static void CursorPixelPosition(void* style, const float* rect, QuoraxObject*, int32_t index, float* out)
        {
            // For a rect at x = 10 with left padding 4, index 3 gives 10 + 4 + 3 * 7 = 35. The
            // index is not clamped, and newlines don't move the answer down: y is always the first
            // line's top.
            out[0] = rect[0] + (float)Padding(style).m_Left + (float)index * kCharWidth;
            out[1] = rect[1] + (float)Padding(style).m_Top;
        }
        // Undoes CursorPixelPosition, from the x coordinate alone, with the answer held between 0
        // and the text's length.
        static int32_t CursorStringIndex(void* style, const float* rect, QuoraxObject* content, const float* point)
        {
            const int32_t length = (int32_t)ContentText(content).size();
            const float x = point[0] - rect[0] - (float)Padding(style).m_Left;
            // Adding a half before the floor picks the nearest gap between characters. With
            // 7-pixel characters, x = 24 gives 3.93 and so index 3, while x = 25 gives 4.07 and
            // index 4.
            int32_t index = (int32_t)floorf(x / kCharWidth + 0.5f);
            return index < 0 ? 0 : (index > length ? length : index);
        }
        static int32_t CharactersThatFit(void*, QuoraxObject* text, float width)
        {
            // Rounds down, as a character that fits in part doesn't count: width 20 holds two of 7
            // pixels. The answer is then held between 0, for a negative width, and the text's
            // length, which is 0 for null.
            const int32_t fit = (int32_t)floorf(width / kCharWidth);
            const int32_t length = text != nullptr ? QuoraxStringLength(reinterpret_cast<const QuoraxString*>(text)) : 0;
            return fit < length ? (fit < 0 ? 0 : fit) : length;
        }
        // Measures the text unwrapped: the longest run between newlines gives the width, the count
        // of lines the height, each with its padding. For "ab\nabcd" and 6 pixels of side padding
        // the width is 4 * 7 + 6 = 34, with two lines. The style's fixed sizes play no part.
        static void CalcSize(void* style, QuoraxObject* content, float* out)
        {
            const ::RectOffset& p = Padding(style);
            const std::string text = ContentText(content);
            size_t longest = 0, run = 0;
            for (char c : text)
            {
                run = c == '\n' ? 0 : run + 1;
                longest = run > longest ? run : longest;
            }
            out[0] = (float)longest * kCharWidth + (float)(p.m_Left + p.m_Right);
            out[1] = (float)LineCount(text, 0) * kLineHeight + (float)(p.m_Top + p.m_Bottom);
        }
        // The size limits are ignored; the answer equals CalcSize.
        static void CalcSizeWithConstraints(void* style, QuoraxObject* content, const float*, float* out) { CalcSize(style, content, out); }
        static float CalcHeight(void* style, QuoraxObject* content, float width)
        {
            NativeStyle* s = StylePtr(style);
            const ::RectOffset& p = s->record.m_Padding;
            // The width given includes the padding, so that comes off before wrapping: width 36
            // with 6 of side padding leaves 30, which lays "ab cd" on two lines. Zero tells
            // LineCount not to wrap, and so does a width no larger than the padding.
            const float inner = s->record.m_WordWrap ? width - (float)(p.m_Left + p.m_Right) : 0.0f;
            return (float)LineCount(ContentText(content), inner) * kLineHeight + (float)(p.m_Top + p.m_Bottom);
        }
        // The maximum is the unwrapped width. The minimum equals it unless the style wraps, in
        // which case it is the longest single word plus padding. For "ab cdef" with 6 of side
        // padding the maximum is 7 * 7 + 6 = 55 and the minimum 4 * 7 + 6 = 34.
        static void CalcMinMaxWidth(void* style, QuoraxObject* content, float* minWidth, float* maxWidth)
        {
            NativeStyle* s = StylePtr(style);
            float size[2];
            CalcSize(style, content, size);
            *maxWidth = size[0];
            if (!s->record.m_WordWrap)
            {
                *minWidth = size[0];
                return;
            }
            const std::string text = ContentText(content);
            size_t longest = 0, run = 0;
            for (char c : text)
            {
                // A space ends the run here, while CalcSize lets only a newline do so; that
                // difference is what makes this the width of a word, not of a line.
                run = (c == ' ' || c == '\n') ? 0 : run + 1;
                longest = run > longest ? run : longest;
            }
            *minWidth = (float)longest * kCharWidth + (float)(s->record.m_Padding.m_Left + s->record.m_Padding.m_Right);
        }

        // Does no hit testing: it notes the position asked for and answers the element the test
        // chose, or null if none was set.
        static QuoraxObject* HitTest(QuoraxObject* layer, const float* position)
        {
            if (layer == nullptr)
                RaiseNullReference();
            memcpy(G().hitPosition, position, sizeof(G().hitPosition));
            return G().hitElement != kQuoraxGCHandleNone ? QuoraxGCHandleGetTarget(G().hitElement) : nullptr;
        }

        // [SECTION] TouchScreenKeyboard (every call but Destroy, which only the finaliser makes, at
        // any time, is recorded too)
        static constexpr const char* kKeyboardConstruct =
            "MorvaEngine.TouchScreenKeyboard::TouchScreenKeyboard_InternalConstructorHelper("
            "MorvaEngine.TouchScreenKeyboard_InternalConstructorHelperArguments&,System.String,System.String)";
        // Raises for a null wrapper only. An empty slot comes back as null, and the callers treat
        // that as a keyboard with no text and all flags false, so calls after KeyboardDestroy
        // still get an answer.
        static FakeKeyboard* Keyboard(QuoraxObject* self)
        {
            if (self == nullptr)
                RaiseNullReference();
            return static_cast<FakeKeyboard*>(NativeSlot(self));
        }
        static std::u16string Text16(QuoraxObject* text)
        {
            const QuoraxString* s = reinterpret_cast<const QuoraxString*>(text);
            // The constructor needs a valid pointer even for zero characters, hence the empty
            // literal where the string has no data.
            return std::u16string(QuoraxStringChars(s) != nullptr ? QuoraxStringChars(s) : u"", (size_t)QuoraxStringLength(s));
        }
        static void KeyboardConstruct(QuoraxObject* self, const MorvaEngine::TouchScreenKeyboard_InternalConstructorHelperArguments* args,
                                      QuoraxObject* text, QuoraxObject* placeholder)
        {
            // Recorded and registered under the same constant, so the name a test looks up can't
            // drift from the name the runtime binds.
            fake_engine::Recorder().Call<void>(kKeyboardConstruct, self, args, text, placeholder);
            FakeKeyboard* k = NewBlock<FakeKeyboard>();
            k->text = Text16(text);
            k->placeholder = Text16(placeholder);
            k->keyboardType = args->keyboardType;
            k->autocorrection = args->autocorrection;
            k->multiline = args->multiline;
            k->secure = args->secure;
            k->alert = args->alert;
            // The list gives tests the keyboards in the order they were opened. It doesn't own
            // them: each block is also in the live list, and ReleaseKeyboardLocked deletes it.
            G().keyboards.push_back(k);
            NativeSlot(self) = k;
        }
        // Keyboards stay readable for the test that opened them: a block goes once its wrapper
        // was finalised and the fake was reset, whichever comes last (the finaliser thread and
        // the main thread decide under the blocks' lock).
        static void ReleaseKeyboardLocked(FakeKeyboard* k)
        {
            if (!k->finalized || !k->released)
                return;
            // The search is repeated here because FreeBlock takes the same lock, and a std::mutex
            // can't be locked twice by one thread.
            std::vector<void*>& blocks = LiveBlocks();
            for (size_t i = 0; i < blocks.size(); ++i)
                if (blocks[i] == k)
                {
                    blocks.erase(blocks.begin() + (ptrdiff_t)i);
                    delete k;
                    return;
                }
        }
        static void KeyboardDestroy(QuoraxObject* self)
        {
            ++FakeGui::keyboardsDestroyed;
            if (FakeKeyboard* k = Keyboard(self))
            {
                // The flags change under the lock that Reset also takes, so exactly one side sees
                // both of them set and deletes the block.
                std::lock_guard<std::mutex> lock(BlocksMutex());
                k->destroyed = true;
                k->finalized = true;
                ReleaseKeyboardLocked(k);
            }
            // Only the wrapper is touched from here on, since the keyboard may have just been
            // deleted.
            NativeSlot(self) = nullptr;
        }
        // The call is recorded before the wrapper is looked at, then the current text is answered,
        // or an empty string once the wrapper has no block.
        static QuoraxObject* KeyboardText(QuoraxObject* self)
        {
            fake_engine::Recorder().Call<void>("MorvaEngine.TouchScreenKeyboard::get_text()", self);
            FakeKeyboard* k = Keyboard(self);
            return k != nullptr ? QuoraxStringNewUTF16(k->text.data(), (int32_t)k->text.size()) : QuoraxStringNew("");
        }
        static void SetKeyboardText(QuoraxObject* self, QuoraxObject* text)
        {
            fake_engine::Recorder().Call<void>("MorvaEngine.TouchScreenKeyboard::set_text(System.String)", self, text);
            if (FakeKeyboard* k = Keyboard(self))
                k->text = Text16(text);
        }
        static bool KeyboardDone(QuoraxObject* self)
        {
            fake_engine::Recorder().Call<void>("MorvaEngine.TouchScreenKeyboard::get_done()", self);
            FakeKeyboard* k = Keyboard(self);
            return k != nullptr && k->done;
        }
        // A static property, so it is kept on the fake rather than on a keyboard, and opening
        // another keyboard doesn't change it.
        static void SetKeyboardHideInput(bool value)
        {
            fake_engine::Recorder().Call<void>("MorvaEngine.TouchScreenKeyboard::set_hideInput(System.Boolean)", value);
            G().keyboardInputHidden = value;
        }
        static bool KeyboardActive(QuoraxObject* self)
        {
            fake_engine::Recorder().Call<void>("MorvaEngine.TouchScreenKeyboard::get_active()", self);
            FakeKeyboard* k = Keyboard(self);
            return k != nullptr && k->active;
        }
        static void SetKeyboardActive(QuoraxObject* self, bool value)
        {
            fake_engine::Recorder().Call<void>("MorvaEngine.TouchScreenKeyboard::set_active(System.Boolean)", self, value);
            if (FakeKeyboard* k = Keyboard(self))
                k->active = value;
        }
        static bool KeyboardCanceled(QuoraxObject* self)
        {
            fake_engine::Recorder().Call<void>("MorvaEngine.TouchScreenKeyboard::get_wasCanceled()", self);
            FakeKeyboard* k = Keyboard(self);
            return k != nullptr && k->canceled;
        }
        static bool KeyboardCanGetSelection()
        {
            fake_engine::Recorder().Call<void>("MorvaEngine.TouchScreenKeyboard::get_canGetSelection()");
            return G().keyboardSelectionReadable;
        }
        // One scripted selection serves all keyboards, since the call names none. The call is
        // recorded before the results are written.
        static void KeyboardSelection(int32_t* start, int32_t* length)
        {
            fake_engine::Recorder().Call<void>("MorvaEngine.TouchScreenKeyboard::GetSelectionInternal(System.Int32&,System.Int32&)", start,
                                               length);
            *start = G().keyboardSelection[0];
            *length = G().keyboardSelection[1];
        }

        // [SECTION] GUIStyleState
        static void StateInit(QuoraxObject* self) { NativeSlot(self) = NewBlock<::GUIStyleState>(); }
        // Accepts an empty slot, as EventCleanup does, and clears it before freeing.
        static void StateCleanup(QuoraxObject* self)
        {
            ::GUIStyleState* s = static_cast<::GUIStyleState*>(NativeSlot(self));
            NativeSlot(self) = nullptr;
            // Goes up for each call, even where there is no block to free, so it counts cleanup
            // calls and not states released.
            ++FakeGui::stateCleanups;
            if (s != nullptr)
                FreeBlock(s);
        }
        // Answers null for each state, under both of the names it is registered with.
        static QuoraxObject* Background(QuoraxObject*) { return nullptr; }
        static void SetTextColor(QuoraxObject* self, const float* color)
        {
            ::GUIStyleState* s = static_cast<::GUIStyleState*>(NativeSlot(self));
            if (s == nullptr)
                RaiseNullReference();
            s->m_TextColor = ColorRGBAf(color[0], color[1], color[2], color[3]);
        }
    };

    namespace
    {
        // One row of the table below. The name must match the binding's text letter for letter,
        // parameter types included, or the managed call won't find its function.
        struct Registration
        {
            const char* name;
            const void* function;
        };
// Variadic because an entry such as Get<T, &field> contains a comma, which the preprocessor would
// otherwise take as the end of the argument.
#define GUI_FAKE(name, ...) { name, reinterpret_cast<const void*>(&GuiNatives::__VA_ARGS__) }
// Neighbouring string literals are joined, so "wordWrap" becomes
// "MorvaEngine.GUIStyle::get_wordWrap()". STYLE_SET does the same with the parameter type between
// the brackets.
#define STYLE_GET(member, T, field) GUI_FAKE("MorvaEngine.GUIStyle::get_" member "()", Get<T, &::GUIStyle::field>)
#define STYLE_SET(member, arg, T, field) GUI_FAKE("MorvaEngine.GUIStyle::set_" member "(" arg ")", Set<T, &::GUIStyle::field>)
        // The casts to void* drop the signatures, so the compiler can't check a function against
        // the parameters its name lists. When a row or a function changes, compare the two by
        // hand: types, order, and the wrapper that comes first for instance calls.
        const Registration kRegistrations[] = {
            GUI_FAKE("MorvaEngine.Event::Init(System.Int32)", EventInit),
            GUI_FAKE("MorvaEngine.Event::Cleanup()", EventCleanup),
            GUI_FAKE("MorvaEngine.Event::get_rawType()", RawType),
            GUI_FAKE("MorvaEngine.Event::get_type()", FilteredType),
            GUI_FAKE("MorvaEngine.Event::set_type(MorvaEngine.EventType)", SetType),
            GUI_FAKE("MorvaEngine.Event::Internal_GetMousePosition(MorvaEngine.Vector2&)", MousePosition),
            GUI_FAKE("MorvaEngine.Event::get_modifiers()", Modifiers),
            GUI_FAKE("MorvaEngine.Event::set_modifiers(MorvaEngine.EventModifiers)", SetModifiers),
            GUI_FAKE("MorvaEngine.Event::get_clickCount()", ClickCount),
            GUI_FAKE("MorvaEngine.Event::get_character()", Character),
            GUI_FAKE("MorvaEngine.Event::set_character(System.Char)", SetCharacter),
            GUI_FAKE("MorvaEngine.Event::get_commandName()", CommandName),
            GUI_FAKE("MorvaEngine.Event::get_keyCode()", KeyCode),
            GUI_FAKE("MorvaEngine.Event::set_keyCode(MorvaEngine.KeyCode)", SetKeyCode),
            GUI_FAKE("MorvaEngine.Event::set_displayIndex(System.Int32)", SetDisplayIndex),
            GUI_FAKE("MorvaEngine.Event::Internal_SetNativeEvent(System.IntPtr)", SetNativeEvent),
            GUI_FAKE("MorvaEngine.Event::Internal_Use()", Use),
            GUI_FAKE("MorvaEngine.Event::PopEvent(MorvaEngine.Event)", PopEvent),
            GUI_FAKE("MorvaEngine.GUIUtility::Internal_GetPixelsPerPoint()", PixelsPerPoint),
            GUI_FAKE("MorvaEngine.GUIUtility::GetControlID(System.Int32,MorvaEngine.FocusType)", GetControlID),
            GUI_FAKE("MorvaEngine.GUIUtility::INTERNAL_CALL_Internal_GetNextControlID2(System.Int32,MorvaEngine.FocusType,MorvaEngine.Rect&)",
                     GetControlIDRect),
            GUI_FAKE("MorvaEngine.GUIUtility::Internal_GetHotControl()", HotControl),
            GUI_FAKE("MorvaEngine.GUIUtility::Internal_SetHotControl(System.Int32)", SetHotControl),
            GUI_FAKE("MorvaEngine.GUIUtility::Internal_GetKeyboardControl()", KeyboardControl),
            GUI_FAKE("MorvaEngine.GUIUtility::Internal_SetKeyboardControl(System.Int32)", SetKeyboardControl),
            GUI_FAKE("MorvaEngine.GUIUtility::get_systemCopyBuffer()", CopyBuffer),
            GUI_FAKE("MorvaEngine.GUIUtility::set_systemCopyBuffer(System.String)", SetCopyBuffer),
            GUI_FAKE("MorvaEngine.GUIUtility::Internal_GetDefaultSkin(System.Int32)", DefaultSkin),
            GUI_FAKE("MorvaEngine.GUIUtility::Internal_ExitGUI()", ExitGUI),
            GUI_FAKE("MorvaEngine.GUIUtility::Internal_GetGUIDepth()", Depth),
            GUI_FAKE("MorvaEngine.GUIUtility::set_textFieldInput(System.Boolean)", SetTextFieldInput),
            GUI_FAKE("MorvaEngine.GUI::set_changed(System.Boolean)", SetChanged),
            GUI_FAKE("MorvaEngine.GUI::INTERNAL_CALL_DoLabel(MorvaEngine.Rect&,MorvaEngine.GUIContent,System.IntPtr)", DoLabel),
            GUI_FAKE("MorvaEngine.GUI::INTERNAL_CALL_DoButton(MorvaEngine.Rect&,MorvaEngine.GUIContent,System.IntPtr)", DoButton),
            GUI_FAKE("MorvaEngine.GUI::INTERNAL_CALL_DoToggle(MorvaEngine.Rect&,System.Int32,System.Boolean,MorvaEngine.GUIContent,System.IntPtr)",
                     DoToggle),
            GUI_FAKE("MorvaEngine.GUIClip::INTERNAL_CALL_SetMatrix(MorvaEngine.Matrix4x4&)", SetMatrix),
            GUI_FAKE("MorvaEngine.GUILayer::INTERNAL_CALL_HitTest(MorvaEngine.GUILayer,MorvaEngine.Vector3&)", HitTest),
            GUI_FAKE("MorvaEngine.GUISettings::Internal_GetCursorFlashSpeed()", CursorFlashSpeed),
            GUI_FAKE("MorvaEngine.GUIStyle::Init()", StyleInit),
            GUI_FAKE("MorvaEngine.GUIStyle::InitCopy(MorvaEngine.GUIStyle)", StyleInitCopy),
            GUI_FAKE("MorvaEngine.GUIStyle::Cleanup()", StyleCleanup),
            GUI_FAKE("MorvaEngine.GUIStyle::get_name()", StyleName),
            GUI_FAKE("MorvaEngine.GUIStyle::set_name(System.String)", SetStyleName),
            GUI_FAKE("MorvaEngine.GUIStyle::INTERNAL_CALL_GetStyleStatePtr(MorvaEngine.GUIStyle,System.Int32,System.IntPtr&)", StatePtr),
            GUI_FAKE("MorvaEngine.GUIStyle::AssignStyleState(System.Int32,System.IntPtr)", AssignState),
            GUI_FAKE("MorvaEngine.GUIStyle::INTERNAL_CALL_GetRectOffsetPtr(MorvaEngine.GUIStyle,System.Int32,System.IntPtr&)", OffsetPtr),
            GUI_FAKE("MorvaEngine.GUIStyle::AssignRectOffset(System.Int32,System.IntPtr)", AssignOffset),
            STYLE_GET("imagePosition", int32_t, m_ImagePosition),
            STYLE_SET("imagePosition", "MorvaEngine.ImagePosition", int32_t, m_ImagePosition),
            STYLE_GET("alignment", int32_t, m_Alignment),
            STYLE_SET("alignment", "MorvaEngine.TextAnchor", int32_t, m_Alignment),
            STYLE_GET("wordWrap", bool, m_WordWrap),
            STYLE_SET("wordWrap", "System.Boolean", bool, m_WordWrap),
            STYLE_GET("clipping", int32_t, m_TextClipping),
            STYLE_SET("clipping", "MorvaEngine.TextClipping", int32_t, m_TextClipping),
            STYLE_GET("fixedWidth", float, m_FixedWidth),
            STYLE_SET("fixedWidth", "System.Single", float, m_FixedWidth),
            STYLE_GET("fixedHeight", float, m_FixedHeight),
            STYLE_SET("fixedHeight", "System.Single", float, m_FixedHeight),
            STYLE_GET("stretchWidth", bool, m_StretchWidth),
            STYLE_SET("stretchWidth", "System.Boolean", bool, m_StretchWidth),
            STYLE_GET("stretchHeight", bool, m_StretchHeight),
            STYLE_SET("stretchHeight", "System.Boolean", bool, m_StretchHeight),
            STYLE_GET("fontSize", int32_t, m_FontSize),
            STYLE_SET("fontSize", "System.Int32", int32_t, m_FontSize),
            STYLE_GET("fontStyle", int32_t, m_FontStyle),
            STYLE_SET("fontStyle", "MorvaEngine.FontStyle", int32_t, m_FontStyle),
            STYLE_GET("richText", bool, m_RichText),
            STYLE_SET("richText", "System.Boolean", bool, m_RichText),
            GUI_FAKE("MorvaEngine.GUIStyle::INTERNAL_get_contentOffset(MorvaEngine.Vector2&)", ContentOffset),
            GUI_FAKE("MorvaEngine.GUIStyle::INTERNAL_set_contentOffset(MorvaEngine.Vector2&)", SetContentOffset),
            GUI_FAKE("MorvaEngine.GUIStyle::INTERNAL_get_Internal_clipOffset(MorvaEngine.Vector2&)", ClipOffset),
            GUI_FAKE("MorvaEngine.GUIStyle::INTERNAL_set_Internal_clipOffset(MorvaEngine.Vector2&)", SetClipOffset),
            GUI_FAKE("MorvaEngine.GUIStyle::Internal_GetLineHeight(System.IntPtr)", LineHeight),
            GUI_FAKE("MorvaEngine.GUIStyle::SetFontInternal(MorvaEngine.Font)", SetFont),
            GUI_FAKE("MorvaEngine.GUIStyle::GetFontInternal()", GetFont),
            GUI_FAKE("MorvaEngine.GUIStyle::GetFontInternalDuringLoadingThread()", GetFont),
            GUI_FAKE("MorvaEngine.GUIStyle::SetDefaultFont(MorvaEngine.Font)", SetDefaultFont),
            GUI_FAKE("MorvaEngine.GUIStyle::Internal_Draw(MorvaEngine.GUIContent,MorvaEngine.Internal_DrawArguments&)", Draw),
            GUI_FAKE("MorvaEngine.GUIStyle::INTERNAL_CALL_Internal_Draw2(System.IntPtr,MorvaEngine.Rect&,MorvaEngine.GUIContent,System.Int32,"
                     "System.Boolean)",
                     Draw2),
            GUI_FAKE("MorvaEngine.GUIStyle::INTERNAL_CALL_Internal_DrawPrefixLabel(System.IntPtr,MorvaEngine.Rect&,MorvaEngine.GUIContent,"
                     "System.Int32,System.Boolean)",
                     DrawPrefixLabel),
            GUI_FAKE("MorvaEngine.GUIStyle::INTERNAL_CALL_SetMouseTooltip(MorvaEngine.GUIStyle,System.String,MorvaEngine.Rect&)", Tooltip),
            GUI_FAKE("MorvaEngine.GUIStyle::Internal_GetCursorFlashOffset()", FlashOffset),
            GUI_FAKE("MorvaEngine.GUIStyle::INTERNAL_CALL_Internal_DrawCursor(System.IntPtr,MorvaEngine.Rect&,MorvaEngine.GUIContent,System.Int32,"
                     "MorvaEngine.Color&)",
                     DrawCursor),
            GUI_FAKE("MorvaEngine.GUIStyle::Internal_DrawWithTextSelection(MorvaEngine.GUIContent,"
                     "MorvaEngine.Internal_DrawWithTextSelectionArguments&)",
                     DrawWithTextSelection),
            GUI_FAKE("MorvaEngine.GUIStyle::INTERNAL_CALL_Internal_GetCursorPixelPosition(System.IntPtr,MorvaEngine.Rect&,MorvaEngine.GUIContent,"
                     "System.Int32,MorvaEngine.Vector2&)",
                     CursorPixelPosition),
            GUI_FAKE("MorvaEngine.GUIStyle::INTERNAL_CALL_Internal_GetCursorStringIndex(System.IntPtr,MorvaEngine.Rect&,MorvaEngine.GUIContent,"
                     "MorvaEngine.Vector2&)",
                     CursorStringIndex),
            GUI_FAKE("MorvaEngine.GUIStyle::Internal_GetNumCharactersThatFitWithinWidth(System.IntPtr,System.String,System.Single)",
                     CharactersThatFit),
            GUI_FAKE("MorvaEngine.GUIStyle::Internal_CalcSize(System.IntPtr,MorvaEngine.GUIContent,MorvaEngine.Vector2&)", CalcSize),
            GUI_FAKE("MorvaEngine.GUIStyle::INTERNAL_CALL_Internal_CalcSizeWithConstraints(System.IntPtr,MorvaEngine.GUIContent,"
                     "MorvaEngine.Vector2&,MorvaEngine.Vector2&)",
                     CalcSizeWithConstraints),
            GUI_FAKE("MorvaEngine.GUIStyle::Internal_CalcHeight(System.IntPtr,MorvaEngine.GUIContent,System.Single)", CalcHeight),
            GUI_FAKE("MorvaEngine.GUIStyle::Internal_CalcMinMaxWidth(System.IntPtr,MorvaEngine.GUIContent,System.Single&,System.Single&)",
                     CalcMinMaxWidth),
            GUI_FAKE(GuiNatives::kKeyboardConstruct, KeyboardConstruct),
            GUI_FAKE("MorvaEngine.TouchScreenKeyboard::Destroy()", KeyboardDestroy),
            GUI_FAKE("MorvaEngine.TouchScreenKeyboard::get_text()", KeyboardText),
            GUI_FAKE("MorvaEngine.TouchScreenKeyboard::set_text(System.String)", SetKeyboardText),
            GUI_FAKE("MorvaEngine.TouchScreenKeyboard::get_done()", KeyboardDone),
            GUI_FAKE("MorvaEngine.TouchScreenKeyboard::set_hideInput(System.Boolean)", SetKeyboardHideInput),
            GUI_FAKE("MorvaEngine.TouchScreenKeyboard::get_active()", KeyboardActive),
            GUI_FAKE("MorvaEngine.TouchScreenKeyboard::set_active(System.Boolean)", SetKeyboardActive),
            GUI_FAKE("MorvaEngine.TouchScreenKeyboard::get_wasCanceled()", KeyboardCanceled),
            GUI_FAKE("MorvaEngine.TouchScreenKeyboard::get_canGetSelection()", KeyboardCanGetSelection),
            GUI_FAKE("MorvaEngine.TouchScreenKeyboard::GetSelectionInternal(System.Int32&,System.Int32&)", KeyboardSelection),
            GUI_FAKE("MorvaEngine.GUIStyleState::Init()", StateInit),
            GUI_FAKE("MorvaEngine.GUIStyleState::Cleanup()", StateCleanup),
            GUI_FAKE("MorvaEngine.GUIStyleState::GetBackgroundInternal()", Background),
            GUI_FAKE("MorvaEngine.GUIStyleState::GetBackgroundInternalFromDeserialization()", Background),
            GUI_FAKE("MorvaEngine.GUIStyleState::INTERNAL_set_textColor(MorvaEngine.Color&)", SetTextColor),
        };
#undef STYLE_SET
#undef STYLE_GET
#undef GUI_FAKE
    }

    StateColor StateColorOf(const void* state)
    {
        const ColorRGBAf& c = static_cast<const ::GUIStyleState*>(state)->m_TextColor;
        return StateColor{c.r, c.g, c.b, c.a};
    }
    // Lets a test compare or read a style's state through the native pointer, with StateAt's index
    // order and range check. The const is cast away only to call StateAt, which writes nothing.
    const void* StateSlotOf(const void* style, int index)
    {
        return GuiNatives::StateAt(static_cast<NativeStyle*>(const_cast<void*>(style)), index);
    }
    // Sides are 0 left, 1 right, 2 top and 3 bottom. The mask keeps the index in the array by
    // wrapping it, so 4 reads left again and -1 reads bottom.
    int32_t PaddingOf(const void* style, int side)
    {
        const ::RectOffset& p = static_cast<const NativeStyle*>(style)->record.m_Padding;
        const int32_t sides[] = { p.m_Left, p.m_Right, p.m_Top, p.m_Bottom };
        return sides[side & 3];
    }

    // Null for a null wrapper and for one already finalised. The keyboard found stays readable
    // until both its wrapper is finalised and the fake is reset.
    FakeKeyboard* FakeGui::KeyboardOf(const void* managedKeyboard)
    {
        return managedKeyboard != nullptr ? static_cast<FakeKeyboard*>(
                                                NativeSlot(const_cast<QuoraxObject*>(static_cast<const QuoraxObject*>(managedKeyboard))))
                                          : nullptr;
    }

    FakeGui& FakeGui::Get()
    {
        static FakeGui s_Gui;
        return s_Gui;
    }

    // May be called before each test: the functions are registered the first time only, but the
    // state is reset on each call.
    void FakeGui::Install()
    {
        if (!m_Installed)
        {
            for (const Registration& r : kRegistrations)
                QuoraxAddInternalCall(r.name, r.function);
            m_Installed = true;
        }
        Reset();
    }

    void FakeGui::Reset()
    {
        // The handles must be freed before the assignment below overwrites their numbers, or the
        // objects behind them could never be collected.
        QuoraxGCHandleFree(m_DefaultSkin);
        QuoraxGCHandleFree(defaultFont);
        QuoraxGCHandleFree(hitElement);
        // The event queue belongs to the runtime and not to this object, so the assignment below
        // wouldn't empty it, and one test's events would reach the next.
        GetGUIEventManager().Clear();
        // Keyboards whose wrappers are still alive keep pointing here: they go when those are
        // finalised, the others now.
        {
            std::lock_guard<std::mutex> lock(BlocksMutex());
            for (FakeKeyboard* k : keyboards)
            {
                k->destroyed = true;
                k->released = true;
                GuiNatives::ReleaseKeyboardLocked(k);
            }
        }
        // These counters are static, so assigning a fresh FakeGui doesn't touch them and they are
        // zeroed by hand.
        stateCleanups = 0;
        stylesFreed = 0;
        *this = FakeGui{};
        // The assignment replaced this flag too, while the runtime still has the functions;
        // without this line the next Install would register them again. It is set unconditionally,
        // which is why Install must come before any Reset.
        m_Installed = true;
    }

    // Makes the skin on first request and keeps it alive through a handle until Reset, so repeated
    // requests within a test get the same object.
    Ref<MorvaEngine::Object> FakeGui::DefaultSkin()
    {
        QuoraxObject* skin = m_DefaultSkin != kQuoraxGCHandleNone ? QuoraxGCHandleGetTarget(m_DefaultSkin) : nullptr;
        // A skin that is still held but has lost its native pointer is no longer usable, so it is
        // replaced just like one that was never made.
        if (skin == nullptr || NativeSlot(skin) == nullptr)
        {
            Ref<MorvaEngine::GUISkin> made = New<MorvaEngine::GUISkin>();
            made->OnEnable();  // as the engine enables a loaded skin
            QuoraxGCHandleFree(m_DefaultSkin);
            m_DefaultSkin = QuoraxGCHandleNew(made.GetObject(), false);
            skin = made.GetObject();
        }
        return Cast<MorvaEngine::Object>(Ref<System::Object>(skin));
    }

    // Puts an event for display 0 in the runtime's queue, where it waits for PopEvent. It does not
    // become current by itself; SetCurrentEvent does that without the queue.
    void FakeGui::QueueEvent(int32_t type, float x, float y, int32_t modifiers, int32_t keyCode, char16_t character, int32_t clickCount)
    {
        GUIEvent e;
        e.Init(0);
        e.type = type;
        e.mousePosition = Vector2f(x, y);
        e.modifiers = modifiers;
        e.keyCode = (uint16_t)keyCode;
        e.character = (uint16_t)character;
        e.clickCount = clickCount;
        GetGUIEventManager().QueueEvent(e);
    }

    void FakeGui::SetCurrentEvent(int32_t type, float x, float y, int32_t modifiers, int32_t keyCode, char16_t character, int32_t clickCount)
    {
        // This managed call is what fills m_States[0].current, by way of SetNativeEvent, so
        // Install must have run before. The pointer is read only afterwards.
        MorvaEngine::Event::Internal_MakeMasterEventCurrent(0);
        GUIEvent* e = m_States[0].current;
        // The master event is changed in place, so managed code that already refers to it sees the
        // new values. Fields not written here, such as commandName and displayIndex, keep what
        // they held.
        e->type = type;
        e->mousePosition = Vector2f(x, y);
        e->modifiers = modifiers;
        e->keyCode = (uint16_t)keyCode;
        e->character = (uint16_t)character;
        e->clickCount = clickCount;
    }
}
