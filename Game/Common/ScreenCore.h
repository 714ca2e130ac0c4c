#pragma once
// [SECTION] ScreenCore and PanelScreen: the screen base classes under the effect-parameter
// base behaviour (UiHandlerBase). ScreenBase (PanelBase.h) and PanelScreen derive from
// ScreenCore. What they define is a fixed set of overridable hooks with empty bodies, in
// this order after the base's: HookA to HookF (two request flows call HookC and HookD),
// RefreshChildren, TripleFirst, TripleMiddle, TripleLast, RunHookTriple, HookJ.
//   - RefreshChildren: GameUi.NotifyChildren on the screen's own object (every list view
//     under it rebinds).
//   - RunHookTriple(a, b, rest): TripleMiddle(a, b, rest), then TripleFirst(a, b), then
//     TripleLast(a, b).
//   - DispatchButton: the panel framework's dispatch of a button (PanelRegistry.Execute),
//     which performs the action its settings name and logs a misconfigured one.
//   - PanelScreen adds PanelHookA to PanelHookC and the linked record (LinkedFirst and
//     LinkedSecond read its first two references). RunInitSequence(six values): HookA with
//     them, HookC, HookB, HookF, HookE, and last the base's third hook (ExtraHook3, no
//     sender). OnButton: a button naming a target panel (its TargetPanel text) first has
//     ShowPanelByName(this, that name, no arguments); every button is then dispatched.
//     ShowPanelByName stores the call (the value's text, the arguments) in the record of the
//     panel named like the object; the framework hands it on when the panel opens.
//     OnLinkedButton: a framework button whose parameter holder carries an enabled linked
//     record and whose name is kLinkedButtonName activates the record with its argument.
// Main thread only.

#include "Game/Common/effect_param/UiBehaviours.h"

namespace MorvaEngine
{
    class GameObject;
}

namespace game
{
    class PanelAction;

    class ScreenCore : public UiHandlerBase
    {
        QUORAX_CLASS(ScreenCore, "", "ScreenCore", UiHandlerBase)

    public:
        using Value = Ref<System::Object>;
        using Values = Ref<Array<Ref<System::Object>>>;

        ScreenCore() {}
        virtual void HookA(Value, Value, Value, Value, Value, Value) {}
        virtual void HookB() {}
        virtual void HookC() {}
        virtual void HookD() {}
        virtual void HookE() {}
        virtual void HookF() {}
        virtual void RefreshChildren();
        virtual void TripleFirst(Value, Value) {}
        virtual void TripleMiddle(Value, Value, Values) {}
        virtual void TripleLast(Value, Value) {}
        virtual void RunHookTriple(Value a, Value b, Values rest);
        virtual void HookJ() {}

        static void DispatchButton(Ref<PanelAction> button);
    };

    // What a PanelScreen links to: its first two references, and the activation a linked
    // button runs while the record is enabled.
    class LinkedScreenRecord : public System::Object
    {
        QUORAX_CLASS(LinkedScreenRecord, "", "LinkedScreenRecord", System::Object)

    public:
        LinkedScreenRecord() {}
        virtual bool IsEnabled() { return enabled; }
        virtual void Activate(Ref<System::Object> argument) { (void)argument; }

        Ref<System::Object> first;
        Ref<System::Object> second;
        Ref<System::Object> argument;
        bool enabled;
    };

    class PanelScreen : public ScreenCore
    {
        QUORAX_CLASS(PanelScreen, "", "PanelScreen", ScreenCore)

    public:
        static constexpr const char* kLinkedButtonName = "linked";

        PanelScreen() {}
        virtual void PanelHookA() {}
        virtual void PanelHookB() {}
        virtual void PanelHookC() {}

        Ref<System::Object> get_LinkedFirst() { return linked->first; }
        Ref<System::Object> get_LinkedSecond() { return linked->second; }
        void RunInitSequence(Value a, Value b, Value c, Value d, Value e, Value f);
        static void HideAllPanels();
        static void ShowPanelByName(Ref<MorvaEngine::Object> owner, Ref<System::Object> value, Values arguments);
        void OnButton(Ref<PanelAction> button);
        void OnLinkedButton(Ref<MorvaEngine::Object> clicked);

        Ref<LinkedScreenRecord> linked;
    };
}
