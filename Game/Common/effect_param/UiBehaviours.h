#pragma once
// [SECTION] The UI base behaviours and plain records of the "effect_param" assembly:
//   - UiEventHub: the receiver the game installs in Current; every UiEventBehaviour reports
//     its wake-up, its start and the seven UI event channels to it (nothing without one:
//     earlier events are neither reported nor queued);
//   - UiEventBehaviour: the base of the game's UI components; each channel forwarder only
//     tells the hub, the game's components then call their screen's dispatcher;
//   - UiHandlerBase: the base of the game's screens: per channel a dispatcher calling its
//     hooks in a fixed order (channel 1: B, C, A, D; channels 2 to 7: B, A, C), and the
//     process-wide input-focus filter. A panel's screen also keeps four open arguments (the
//     panel registry copies the pending ones, sharedRefs, into them when its panel binds) and
//     runs OnFirstShow once and OnShow each time its panel's layout is shown;
//   - ListEntryBase, PairRecord, TextPartsRecord, SlotArrayBehaviour.
// Main thread only; nothing is locked.

#include "Game/Common/effect_param/EffectParam.h"
#include "Managed/Api/Components/Components.h"

namespace game
{
    class UiEventBehaviour;

    class UiEventHub : public System::Object
    {
        QUORAX_CLASS(UiEventHub, "", "UiEventHub", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kQuoraxClassAbstract)
        using Sender = Ref<UiEventBehaviour>;
        using Argument = Ref<System::Object>;

        UiEventHub() {}
        virtual Ref<System::Object> Forward(Ref<System::Object> argument) = 0;
        virtual void NotifyNumbered(int32_t number, Ref<System::Object> argument) = 0;
        virtual void OnChannel1(Sender sender, Ref<System::String> text) = 0;
        virtual void OnChannel2(Sender sender, Argument argument) = 0;
        virtual void OnChannel3(Sender sender, Argument argument) = 0;
        virtual void OnChannel4(Sender sender, Argument argument) = 0;
        virtual void OnChannel5(Sender sender, float value) = 0;
        virtual void OnChannel6(Sender sender, float value) = 0;
        virtual void OnChannel7(Sender sender, Argument argument) = 0;
        virtual void OnComponentStart(Sender sender) = 0;
        virtual void OnComponentAwake(Sender sender) = 0;

        static inline Ref<UiEventHub> Current;  // null until the game installs its hub
    };

    class UiEventBehaviour : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(UiEventBehaviour, "", "UiEventBehaviour", MorvaEngine::ManagedBehaviour)

    public:
        using Argument = Ref<System::Object>;

        UiEventBehaviour();
        virtual void OnStartHook() {}
        virtual void OnAwakeHook() {}
        // Engine messages; subclasses override and call these.
        virtual void Awake();
        virtual void Start();
        virtual void OnChannel1(Ref<System::String> text);
        virtual void OnChannel2(Argument argument);
        virtual void OnChannel3(Argument argument);
        virtual void OnChannel4(Argument argument);
        virtual void OnChannel5(float value);
        virtual void OnChannel6(float value);
        virtual void OnChannel7(Argument argument);

        Ref<System::String> keyText;
        bool flagA;
        int32_t index;  // -1 when not set
        bool flagB;
        Ref<System::String> noteText;
    };

    class UiHandlerBase : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(UiHandlerBase, "", "UiHandlerBase", MorvaEngine::ManagedBehaviour)

    public:
        using Sender = Ref<UiEventBehaviour>;
        using Argument = Ref<System::Object>;
        using Text = Ref<System::String>;

        UiHandlerBase() {}
        virtual void ExtraHook1(Sender) {}
        virtual void ExtraHook2(Sender) {}
        virtual void ExtraHook3(Sender) {}
        virtual void ExtraHook4(Sender) {}
        virtual void ClickHookA(Sender, Text) {}
        virtual void ClickHookB(Sender, Text) {}
        virtual void ClickHookC(Sender, Text) {}
        virtual void ClickHookD(Sender, Text) {}
        virtual void OnChannel1(Sender sender, Text text);
        virtual void Channel2HookA(Sender, Argument) {}
        virtual void Channel2HookB(Sender, Argument) {}
        virtual void Channel2HookC(Sender, Argument) {}
        virtual void OnChannel2(Sender sender, Argument argument);
        virtual void Channel3HookA(Sender, Argument) {}
        virtual void Channel3HookB(Sender, Argument) {}
        virtual void Channel3HookC(Sender, Argument) {}
        virtual void OnChannel3(Sender sender, Argument argument);
        virtual void Channel4HookA(Sender, Argument) {}
        virtual void Channel4HookB(Sender, Argument) {}
        virtual void Channel4HookC(Sender, Argument) {}
        virtual void OnChannel4(Sender sender, Argument argument);
        virtual void Channel5HookA(Sender, float) {}
        virtual void Channel5HookB(Sender, float) {}
        virtual void Channel5HookC(Sender, float) {}
        virtual void OnChannel5(Sender sender, float value);
        virtual void Channel6HookA(Sender, float) {}
        virtual void Channel6HookB(Sender, float) {}
        virtual void Channel6HookC(Sender, float) {}
        virtual void OnChannel6(Sender sender, float value);
        virtual void Channel7HookA(Sender, Argument) {}
        virtual void Channel7HookB(Sender, Argument) {}
        virtual void Channel7HookC(Sender, Argument) {}
        virtual void OnChannel7(Sender sender, Argument argument);
        virtual void ExtraHook5(Sender) {}
        virtual void ExtraHook6(Sender) {}
        virtual void OnFirstShow() {}
        virtual void OnShow() {}

        // [SECTION] The input-focus filter: null, no filter; one block-all marker, all
        // input blocked; one object name, focus on that object.
        static bool IsInputOpen();
        static void ClearFocus();
        static void SetFocus(Ref<MorvaEngine::Object> target);  // null or destroyed: no filter
        static void BlockAll();
        // The current target is the focus filter: a press on the UI drops it.
        static void ClearTarget() { ClearFocus(); }

        Ref<System::Object> OpenArg1;
        Ref<System::Object> OpenArg2;
        Ref<System::Object> OpenArg3;
        Ref<System::Object> OpenArg4;
        bool Started;  // OnFirstShow has run

        // The pending open arguments: the UI framework's own, copied into a screen at binding.
        static inline Ref<System::Object> sharedRefs[4];
        static inline Ref<Array<Ref<System::String>>> focusNames;
    };

    class ListEntryBase : public System::Object
    {
        QUORAX_CLASS(ListEntryBase, "", "ListEntryBase", System::Object)

    public:
        ListEntryBase() {}
    };

    class PairRecord : public System::Object
    {
        QUORAX_CLASS(PairRecord, "", "PairRecord", System::Object)

    public:
        PairRecord() {}
        Ref<System::Object> owner;
        Ref<System::Array> parts;
    };

    // Readers never index past the end of parts (null counts as no parts).
    class TextPartsRecord : public System::Object
    {
        QUORAX_CLASS(TextPartsRecord, "", "TextPartsRecord", System::Object)

    public:
        TextPartsRecord() {}
        Ref<System::String> GetPart0();
        Ref<System::String> GetPart1();
        bool Part3Matches();  // true with fewer than 4 parts
        bool Part4Matches();  // true with fewer than 5 parts

        Ref<System::Object> first;
        Ref<System::Object> second;
        Ref<Array<Ref<System::String>>> parts;

    private:
        int32_t PartCount();
        bool PartMatches(int32_t index);
    };

    class SlotArrayBehaviour : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(SlotArrayBehaviour, "", "SlotArrayBehaviour", MorvaEngine::ManagedBehaviour)

    public:
        SlotArrayBehaviour();

        static inline int32_t Capacity = 48;
        static inline Ref<SlotArrayBehaviour> Current;  // set by the subclass

        int32_t cursor;
        int32_t secondCursor;
        Ref<Array<Ref<System::Object>>> slots;  // Capacity elements of the subclass's records
    };
}
