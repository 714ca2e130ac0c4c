/*
 * Gives screens their shared control flow: fixed sequences of overridable hooks, and the path from
 * a clicked button to the panel registry. The hooks are empty here, so a derived screen acts by
 * overriding them and depends on the order in which the sequences call them. An ordinary button
 * may first leave a call for its target panel and is then dispatched, while a linked button runs
 * the record it carries.
 */
#include "Game/Common/ScreenCore.h"

#include "Game/Common/GameUi.h"
#include "Game/Common/PanelView.h"
#include "Game/Common/effect_param/ParamNode.h"
#include "Game/Common/PanelRegistry.h"
#include "Platform/ClassLibrary/String.h"

namespace game
{
    using MorvaEngine::Object;

    void ScreenCore::RefreshChildren() { GameUi::NotifyChildren(get_gameObject()); }

    void ScreenCore::RunHookTriple(Value a, Value b, Values rest)
    {
        // Only this hook receives rest, so an override must keep what TripleFirst and TripleLast
        // need from it.
        TripleMiddle(a, b, rest);
        TripleFirst(a, b);
        TripleLast(a, b);
    }

    void ScreenCore::DispatchButton(Ref<PanelAction> button) { PanelRegistry::Execute(button); }

    void PanelScreen::RunInitSequence(Value a, Value b, Value c, Value d, Value e, Value f)
    {
        // The six values go to HookA alone; later hooks see them only if an override stores them.
        // HookD has no place in this sequence.
        HookA(a, b, c, d, e, f);
        HookC();
        HookB();
        HookF();
        HookE();
        ExtraHook3(nullptr);
    }

    void PanelScreen::HideAllPanels() { GameUi::HideAllPanels(); }

    void PanelScreen::ShowPanelByName(Ref<MorvaEngine::Object> owner, Ref<System::Object> value, Values arguments)
    {
        Ref<MorvaEngine::GameObject> target = As<MorvaEngine::GameObject>(owner);
        // An owner that is not a game object is taken as a component, and its game object is used
        // instead.
        if (target.Get() == nullptr)
            target = Cast<MorvaEngine::Component>(owner)->get_gameObject();
        PanelRegistry::SendCall(target, value.Get() != nullptr ? value->ToString() : nullptr, arguments);
    }

    void PanelScreen::OnButton(Ref<PanelAction> button)
    {
        // The call has to be stored before the dispatch, since the dispatch may open the panel,
        // which takes its call on opening.
        if (!System::String::IsNullOrEmpty(button->TargetPanel))
            ShowPanelByName(Ref<PanelScreen>(this), button->TargetPanel, Array<Ref<System::Object>>::New(0));
        DispatchButton(button);
    }

    void PanelScreen::OnLinkedButton(Ref<MorvaEngine::Object> clicked)
    {
        Ref<PanelAction> button = As<PanelAction>(clicked);
        if (!Object::op_Implicit(button))
            return;
        Ref<ParamNode> holder = button->GetComponent<ParamNode>();
        if (!Object::op_Implicit(holder))
            return;
        Ref<LinkedScreenRecord> record = As<LinkedScreenRecord>(holder->GetValue());
        // The null test must precede IsEnabled. An enabled record on a button named "close" is
        // still ignored, because the name has to match as well.
        if (record.Get() == nullptr || !record->IsEnabled() || !System::String::op_Equality(button->get_name(), Ref<System::String>(QuoraxStringNew(kLinkedButtonName))))
            return;
        record->Activate(record->argument);
    }
}

QUORAX_REGISTER(game::ScreenCore, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(HookA);
    QUORAX_METHOD(HookB);
    QUORAX_METHOD(HookC);
    QUORAX_METHOD(HookD);
    QUORAX_METHOD(HookE);
    QUORAX_METHOD(HookF);
    QUORAX_METHOD(RefreshChildren);
    QUORAX_METHOD(TripleFirst);
    QUORAX_METHOD(TripleMiddle);
    QUORAX_METHOD(TripleLast);
    QUORAX_METHOD(RunHookTriple);
    QUORAX_METHOD(HookJ);
    QUORAX_METHOD(DispatchButton);
}

QUORAX_REGISTER(game::LinkedScreenRecord, game::kGameImage)
{
    QUORAX_FIELD(first);
    QUORAX_FIELD(second);
    QUORAX_FIELD(argument);
    QUORAX_FIELD(enabled);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(IsEnabled);
    QUORAX_METHOD(Activate);
}

QUORAX_REGISTER(game::PanelScreen, game::kGameImage)
{
    QUORAX_FIELD(linked);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(PanelHookA);
    QUORAX_METHOD(PanelHookB);
    QUORAX_METHOD(PanelHookC);
    QUORAX_METHOD(get_LinkedFirst);
    QUORAX_METHOD(get_LinkedSecond);
    QUORAX_METHOD(RunInitSequence);
    QUORAX_METHOD(HideAllPanels);
    QUORAX_METHOD(ShowPanelByName);
    QUORAX_METHOD(OnButton);
    QUORAX_METHOD(OnLinkedButton);
}
