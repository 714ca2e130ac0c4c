#pragma once
// [SECTION] ScreenParts: parts added to the tile-game screens through their callers' own
// factories. The roles the operations test for are the classes below; the screen, owner and
// part types are the callers'.
//   - AddPart<T>(screen, name, argument): screen->CreatePart<T>(name, argument); a
//     TrackedPart joins the screen's `parts` list; a panel part (PanelBase) with a canvas has
//     that canvas's sorting override turned off.
//   - AddPartAt<T>(screen, name, index): the same factory without an argument; a panel
//     part's transform moves to that sibling index.
//   - AddOwnedPart<T>(owner, a, b): T::Create(a, b); a live OwnedPart takes the owner as its
//     owner link, and its three hooks join the three lists of the owner's `events`.
//   - CreateWithTransform<T>(component, argument): T::Create(component, argument, the
//     component's transform).
// A null screen or owner raises NullReferenceException; what the factories raise passes.

#include "Game/Common/PanelBase.h"
#include "Managed/Api/UI/Canvas.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace game
{
    // A part its screen keeps in its part list.
    class TrackedPart : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(TrackedPart, "", "TrackedPart", MorvaEngine::ManagedBehaviour)

    public:
        TrackedPart() {}
    };

    // The three callback lists of a part owner.
    class PartEvents final : public System::Object
    {
        QUORAX_CLASS(PartEvents, "", "PartEvents", System::Object)

    public:
        PartEvents() {}
        quorax::Event<System::Action<>> first;
        quorax::Event<System::Action<>> second;
        quorax::Event<System::Action<>> third;
    };

    // A part that follows its owner's three events.
    class OwnedPart : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(OwnedPart, "", "OwnedPart", MorvaEngine::ManagedBehaviour)

    public:
        OwnedPart() {}
        virtual void OnFirst() {}
        virtual void OnSecond() {}
        virtual void OnThird() {}

        Ref<System::Object> owner;
    };

    struct ScreenParts
    {
        template<class T, class Screen>
        static Ref<T> AddPart(Ref<Screen> screen, Ref<System::String> name, Ref<System::Object> argument)
        {
            Ref<T> part = screen->template CreatePart<T>(name, argument);
            if (Ref<TrackedPart> tracked = As<TrackedPart>(part))
                screen->parts->Add(tracked);
            Ref<PanelBase> panel = As<PanelBase>(part);
            if (MorvaEngine::Object::op_Implicit(panel))
            {
                Ref<MorvaEngine::Canvas> canvas = panel->template GetComponent<MorvaEngine::Canvas>();
                if (MorvaEngine::Object::op_Implicit(canvas))
                    canvas->set_overrideSorting(false);
            }
            return part;
        }

        template<class T, class Screen>
        static Ref<T> AddPartAt(Ref<Screen> screen, Ref<System::String> name, int32_t index)
        {
            Ref<T> part = screen->template CreatePart<T>(name, nullptr);
            Ref<PanelBase> panel = As<PanelBase>(part);
            if (MorvaEngine::Object::op_Implicit(panel))
                panel->get_transform()->SetSiblingIndex(index);
            return part;
        }

        template<class T, class Owner, class A, class B>
        static Ref<T> AddOwnedPart(Ref<Owner> owner, A a, B b)
        {
            if (owner.Get() == nullptr)
                quorax::detail::ThrowNullReference();
            Ref<T> part = T::Create(a, b);
            Ref<OwnedPart> owned = As<OwnedPart>(part);
            if (MorvaEngine::Object::op_Implicit(owned))
            {
                owned->owner = owner;
                Ref<PartEvents> events = owner->events;
                events->first.Add(System::Action<>::Bind<&OwnedPart::OnFirst>(owned));
                events->second.Add(System::Action<>::Bind<&OwnedPart::OnSecond>(owned));
                events->third.Add(System::Action<>::Bind<&OwnedPart::OnThird>(owned));
            }
            return part;
        }

        template<class T, class A>
        static auto CreateWithTransform(Ref<MorvaEngine::Component> component, A argument)
        {
            return T::Create(component, argument, component->get_transform());
        }
    };
}
