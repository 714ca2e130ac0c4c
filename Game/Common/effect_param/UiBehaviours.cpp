/*
 * Carries UI events in two separate halves: components report their wake-up, start and channel
 * events to the installed hub, and a screen's dispatchers fan a channel out to overridable hooks.
 * Neither half calls the other here. UiHandlerBase also keeps one focus filter for the whole
 * process, a one-name array that SetFocus and BlockAll replace and IsInputOpen reads. The records
 * at the end hold data and answer for missing parts with defaults.
 */
#include "Game/Common/effect_param/UiBehaviours.h"

using MorvaEngine::Object;
using System::String;

namespace game
{
    namespace
    {
        Ref<String> DefaultText() { return effect_param_texts::Default(); }
    }

    // [SECTION] UiEventBehaviour
    UiEventBehaviour::UiEventBehaviour() : keyText(DefaultText()), flagA(false), index(-1), flagB(false), noteText(DefaultText()) {}

    // The order matters: keyText is reset first, so a text stored before waking is lost but one
    // set by OnAwakeHook stays, and the hub is told last, so it sees what the hook prepared.
    // noteText is not reset.
    void UiEventBehaviour::Awake()
    {
        keyText = DefaultText();
        OnAwakeHook();
        if (Ref<UiEventHub> hub = UiEventHub::Current)
            hub->OnComponentAwake(Ref<UiEventBehaviour>(this));
    }

    // The hook runs with or without a hub, so a subclass's set-up does not depend on one being
    // installed.
    void UiEventBehaviour::Start()
    {
        OnStartHook();
        if (Ref<UiEventHub> hub = UiEventHub::Current)
            hub->OnComponentStart(Ref<UiEventBehaviour>(this));
    }

    // Each forwarder reads Current anew, so a hub installed between two events gets the second
    // one. An override that leaves out the base call keeps the event from the hub.
    void UiEventBehaviour::OnChannel1(Ref<String> text)
    {
        if (Ref<UiEventHub> hub = UiEventHub::Current)
            hub->OnChannel1(Ref<UiEventBehaviour>(Ref<UiEventBehaviour>(this)), text);
    }
    void UiEventBehaviour::OnChannel2(Argument argument)
    {
        if (Ref<UiEventHub> hub = UiEventHub::Current)
            hub->OnChannel2(Ref<UiEventBehaviour>(Ref<UiEventBehaviour>(this)), argument);
    }
    void UiEventBehaviour::OnChannel3(Argument argument)
    {
        if (Ref<UiEventHub> hub = UiEventHub::Current)
            hub->OnChannel3(Ref<UiEventBehaviour>(Ref<UiEventBehaviour>(this)), argument);
    }
    void UiEventBehaviour::OnChannel4(Argument argument)
    {
        if (Ref<UiEventHub> hub = UiEventHub::Current)
            hub->OnChannel4(Ref<UiEventBehaviour>(Ref<UiEventBehaviour>(this)), argument);
    }
    void UiEventBehaviour::OnChannel5(float value)
    {
        if (Ref<UiEventHub> hub = UiEventHub::Current)
            hub->OnChannel5(Ref<UiEventBehaviour>(Ref<UiEventBehaviour>(this)), value);
    }
    void UiEventBehaviour::OnChannel6(float value)
    {
        if (Ref<UiEventHub> hub = UiEventHub::Current)
            hub->OnChannel6(Ref<UiEventBehaviour>(Ref<UiEventBehaviour>(this)), value);
    }
    void UiEventBehaviour::OnChannel7(Argument argument)
    {
        if (Ref<UiEventHub> hub = UiEventHub::Current)
            hub->OnChannel7(Ref<UiEventBehaviour>(Ref<UiEventBehaviour>(this)), argument);
    }

    // [SECTION] UiHandlerBase's dispatchers
    void UiHandlerBase::OnChannel1(Sender sender, Text text)
    {
        // The hooks return nothing, so none can stop the next by its result; one that throws
        // leaves the later ones uncalled. Each sees what the earlier ones did: here C runs after
        // B's changes, and A after both.
        ClickHookB(sender, text);
        ClickHookC(sender, text);
        ClickHookA(sender, text);
        ClickHookD(sender, text);
    }
    // An override of a dispatcher replaces the whole sequence, so a subclass that still wants the
    // hooks must call the base.
    void UiHandlerBase::OnChannel2(Sender sender, Argument argument)
    {
        Channel2HookB(sender, argument);
        Channel2HookA(sender, argument);
        Channel2HookC(sender, argument);
    }
    void UiHandlerBase::OnChannel3(Sender sender, Argument argument)
    {
        Channel3HookB(sender, argument);
        Channel3HookA(sender, argument);
        Channel3HookC(sender, argument);
    }
    void UiHandlerBase::OnChannel4(Sender sender, Argument argument)
    {
        Channel4HookB(sender, argument);
        Channel4HookA(sender, argument);
        Channel4HookC(sender, argument);
    }
    void UiHandlerBase::OnChannel5(Sender sender, float value)
    {
        Channel5HookB(sender, value);
        Channel5HookA(sender, value);
        Channel5HookC(sender, value);
    }
    void UiHandlerBase::OnChannel6(Sender sender, float value)
    {
        Channel6HookB(sender, value);
        Channel6HookA(sender, value);
        Channel6HookC(sender, value);
    }
    void UiHandlerBase::OnChannel7(Sender sender, Argument argument)
    {
        Channel7HookB(sender, argument);
        Channel7HookA(sender, argument);
        Channel7HookC(sender, argument);
    }

    // [SECTION] The focus filter
    bool UiHandlerBase::IsInputOpen()
    {
        // Only a one-element array holding the marker blocks. A focus on an object named "Ok"
        // still gives true: the name is not compared here, so true does not mean that a given
        // object has the focus.
        const Ref<Array<Ref<String>>> names = focusNames;
        return names.Get() == nullptr || names->get_Length() != 1 || names->at(0) != effect_param_texts::BlockAll();
    }

    void UiHandlerBase::ClearFocus() { focusNames = nullptr; }

    void UiHandlerBase::SetFocus(Ref<Object> target)
    {
        // Tested before get_name, which a destroyed object cannot answer. Such a target lifts
        // whatever filter was set, a block-all included.
        if (!Object::op_Implicit(target))
        {
            focusNames = nullptr;
            return;
        }
        Ref<Array<Ref<String>>> names = Array<Ref<String>>::New(1);
        // The filter keeps the name read now, not the object: a later rename or destruction leaves
        // it unchanged until the filter is set or cleared again.
        names->at(0) = target->get_name();
        focusNames = names;
    }

    void UiHandlerBase::BlockAll()
    {
        Ref<Array<Ref<String>>> names = Array<Ref<String>>::New(1);
        names->at(0) = effect_param_texts::BlockAll();
        // Replaces a focus set before without keeping it, so ClearFocus afterwards leaves no
        // filter rather than the former one.
        focusNames = names;
    }

    // [SECTION] TextPartsRecord
    int32_t TextPartsRecord::PartCount() { return parts.Get() != nullptr ? parts->get_Length() : 0; }

    // With one part, GetPart0 returns it and GetPart1 gives the default; with null parts both give
    // the default.
    Ref<String> TextPartsRecord::GetPart0() { return PartCount() >= 1 ? parts->at(0) : DefaultText(); }
    Ref<String> TextPartsRecord::GetPart1() { return PartCount() >= 2 ? parts->at(1) : DefaultText(); }

    bool TextPartsRecord::PartMatches(int32_t index)
    {
        // A missing part counts as a match. With 4 parts, index 3 is compared with the marker,
        // while index 4 gives true without a look. A negative index would get past this test, so
        // callers must pass 0 or more.
        if (PartCount() <= index)
            return true;
        return parts->at(index) == effect_param_texts::PartMarker();
    }
    bool TextPartsRecord::Part3Matches() { return PartMatches(3); }
    bool TextPartsRecord::Part4Matches() { return PartMatches(4); }

    // [SECTION] SlotArrayBehaviour
    SlotArrayBehaviour::SlotArrayBehaviour() : cursor(0), secondCursor(-1), slots(Array<Ref<System::Object>>::New(Capacity)) {}
}

// No constructor is listed: the hub is abstract, so only a subclass can be created.
QUORAX_REGISTER(game::UiEventHub, game::kEffectParamImage)
{
    QUORAX_METHOD(Forward);
    QUORAX_METHOD(NotifyNumbered);
    QUORAX_METHOD(OnChannel1);
    QUORAX_METHOD(OnChannel2);
    QUORAX_METHOD(OnChannel3);
    QUORAX_METHOD(OnChannel4);
    QUORAX_METHOD(OnChannel5);
    QUORAX_METHOD(OnChannel6);
    QUORAX_METHOD(OnChannel7);
    QUORAX_METHOD(OnComponentStart);
    QUORAX_METHOD(OnComponentAwake);
    QUORAX_FIELD(Current);
}

QUORAX_REGISTER(game::UiEventBehaviour, game::kEffectParamImage)
{
    QUORAX_FIELD(keyText);
    QUORAX_FIELD(flagA);
    QUORAX_FIELD(index);
    QUORAX_FIELD(flagB);
    QUORAX_FIELD(noteText);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(OnStartHook, QUORAX_PROTECTED);
    QUORAX_METHOD(OnAwakeHook, QUORAX_PROTECTED);
    QUORAX_METHOD(Awake, QUORAX_PROTECTED);
    QUORAX_METHOD(Start, QUORAX_PROTECTED);
    QUORAX_METHOD(OnChannel1);
    QUORAX_METHOD(OnChannel2);
    QUORAX_METHOD(OnChannel3);
    QUORAX_METHOD(OnChannel4);
    QUORAX_METHOD(OnChannel5);
    QUORAX_METHOD(OnChannel6);
    QUORAX_METHOD(OnChannel7);
}

QUORAX_REGISTER(game::UiHandlerBase, game::kEffectParamImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(ExtraHook1);
    QUORAX_METHOD(ExtraHook2);
    QUORAX_METHOD(ExtraHook3);
    QUORAX_METHOD(ExtraHook4);
    QUORAX_METHOD(ClickHookA);
    QUORAX_METHOD(ClickHookB);
    QUORAX_METHOD(ClickHookC);
    QUORAX_METHOD(ClickHookD);
    QUORAX_METHOD(OnChannel1);
    QUORAX_METHOD(Channel2HookA);
    QUORAX_METHOD(Channel2HookB);
    QUORAX_METHOD(Channel2HookC);
    QUORAX_METHOD(OnChannel2);
    QUORAX_METHOD(Channel3HookA);
    QUORAX_METHOD(Channel3HookB);
    QUORAX_METHOD(Channel3HookC);
    QUORAX_METHOD(OnChannel3);
    QUORAX_METHOD(Channel4HookA);
    QUORAX_METHOD(Channel4HookB);
    QUORAX_METHOD(Channel4HookC);
    QUORAX_METHOD(OnChannel4);
    QUORAX_METHOD(Channel5HookA);
    QUORAX_METHOD(Channel5HookB);
    QUORAX_METHOD(Channel5HookC);
    QUORAX_METHOD(OnChannel5);
    QUORAX_METHOD(Channel6HookA);
    QUORAX_METHOD(Channel6HookB);
    QUORAX_METHOD(Channel6HookC);
    QUORAX_METHOD(OnChannel6);
    QUORAX_METHOD(Channel7HookA);
    QUORAX_METHOD(Channel7HookB);
    QUORAX_METHOD(Channel7HookC);
    QUORAX_METHOD(OnChannel7);
    QUORAX_METHOD(ExtraHook5);
    QUORAX_METHOD(ExtraHook6);
    QUORAX_METHOD(OnFirstShow);
    QUORAX_METHOD(OnShow);
    QUORAX_FIELD(OpenArg1);
    QUORAX_FIELD(OpenArg2);
    QUORAX_FIELD(OpenArg3);
    QUORAX_FIELD(OpenArg4);
    QUORAX_FIELD(Started);
    QUORAX_METHOD(IsInputOpen);
    QUORAX_METHOD(ClearFocus);
    QUORAX_METHOD(SetFocus);
    QUORAX_METHOD(BlockAll);
    QUORAX_METHOD(ClearTarget);
    QUORAX_FIELD(focusNames);
}

// Has no data of its own; ListViewBase reads only how many entries there are, so subclasses decide
// what an entry holds.
QUORAX_REGISTER(game::ListEntryBase, game::kEffectParamImage) { QUORAX_CONSTRUCTOR(); }

QUORAX_REGISTER(game::PairRecord, game::kEffectParamImage)
{
    QUORAX_FIELD(owner);
    QUORAX_FIELD(parts);
    QUORAX_CONSTRUCTOR();
}

QUORAX_REGISTER(game::TextPartsRecord, game::kEffectParamImage)
{
    QUORAX_FIELD(first);
    QUORAX_FIELD(second);
    QUORAX_FIELD(parts);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(GetPart0);
    QUORAX_METHOD(GetPart1);
    QUORAX_METHOD(Part3Matches);
    QUORAX_METHOD(Part4Matches);
}

QUORAX_REGISTER(game::SlotArrayBehaviour, game::kEffectParamImage)
{
    QUORAX_FIELD(cursor);
    QUORAX_FIELD(secondCursor);
    QUORAX_FIELD(slots);
    // Read once per object, at construction: 48 gives an array of 48 slots, and a later change
    // affects only objects made afterwards.
    QUORAX_FIELD(Capacity);
    QUORAX_FIELD(Current);
    QUORAX_CONSTRUCTOR();
}
