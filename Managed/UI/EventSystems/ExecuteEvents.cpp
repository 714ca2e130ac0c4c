/*
 * Supplies the non-template half of the event dispatcher: one typed call per event kind, the
 * shared delegates and lists, the parent chain and the error reports. MORVA_UI_EVENT_KINDS is
 * expanded repeatedly with different macros, so a kind's call, delegate and registration all come
 * from one table row. The header's Execute invokes a delegate, which checks the event data and
 * then calls the handler.
 */
#include "Managed/UI/EventSystems/ExecuteEvents.h"

#include "Platform/ClassLibrary/Format.h"

namespace MorvaEngine::EventSystems
{
    namespace
    {
        // Chosen at compile time. Kinds that take BaseEventData skip the check, so null data
        // reaches their handlers, while for the other kinds null data raises an exception before
        // the handler is called.
        template<class D> Ref<D> DataFor(Ref<BaseEventData> data)
        {
            if constexpr (std::is_same_v<D, BaseEventData>)
                return data;
            else
                return ExecuteEvents::ValidateEventData<D>(data);
        }
    }

// A data mismatch is thrown inside the delegate's call, so Execute's catch logs it and goes on to
// the next handler.
#define MORVA_UI_FUNCTION_BODY(Interface, Method, Data, Property, Field)                                                     \
    void ExecuteEvents::Method(Ref<Interface> handler, Ref<BaseEventData> eventData) { handler->Method(DataFor<Data>(eventData)); }
    MORVA_UI_EVENT_KINDS(MORVA_UI_FUNCTION_BODY)
#undef MORVA_UI_FUNCTION_BODY

    void ExecuteEvents::StaticConstructor()
    {
// The delegate fields stay null until this has run, which is why the getters call TypeInit before
// they return one.
#define MORVA_UI_FUNCTION_MAKE(Interface, Method, Data, Property, Field) Field = EventFunction<Interface>::Bind<&ExecuteEvents::Method>();
        MORVA_UI_EVENT_KINDS(MORVA_UI_FUNCTION_MAKE)
#undef MORVA_UI_FUNCTION_MAKE
        s_HandlerListPool = New<UI::ObjectPool<HandlerList>>(nullptr, UI::ObjectPool<HandlerList>::Action::Bind<&ExecuteEvents::ClearList>());
        // 30 is only the starting capacity; a deeper hierarchy makes the list grow.
        s_InternalTransformList = New<TransformList>(30);
    }

    void ExecuteEvents::GetEventChain(Ref<GameObject> root, Ref<TransformList> eventChain)
    {
        // Clearing comes before the null test because the list is reused: a null root must not
        // leave the previous dispatch's chain for ExecuteHierarchy to walk.
        eventChain->Clear();
        if (Object::CompareObjects(root, nullptr))
            return;
        // For a button in a panel in a canvas the list is button, panel, canvas, so the nearest
        // object gets the first chance to handle the event.
        for (Ref<Transform> t = root->get_transform(); !Object::CompareObjects(t, nullptr); t = t->get_parent())
            eventChain->Add(t);
    }

    namespace
    {
        // Arguments are positional, and the two callers differ: the data message passes actual
        // then expected, the handler message expected then received.
        Ref<System::String> Fill(Ref<System::String> format, Ref<System::Object> a, Ref<System::Object> b)
        {
            System::detail::StringBuffer out;
            const Ref<System::Object> args[] = { a, b };
            System::detail::AppendFormat(out, format, args, 2);
            return out.ToString();
        }
    }

    void ExecuteEvents::ThrowDataMismatch(Ref<System::Object> data, Ref<System::Type> expected)
    {
        Ref<System::Type> actual = data->GetType();  // NullReferenceException for null data
        Throw(New<System::ArgumentException>(Fill(UI::UITexts::EventDataMismatch(), actual, expected)));
    }

    // Returns after logging so that Execute can continue its loop. The cast's own exception is
    // kept as the inner one.
    void ExecuteEvents::LogHandlerMismatch(Ref<System::Type> expected, Ref<IEventSystemHandler> handler, Ref<System::Exception> error)
    {
        Ref<System::Object> received = Ref<System::Object>(handler)->GetType()->get_Name();
        Debug::LogException(New<System::Exception>(Fill(UI::UITexts::HandlerTypeMismatch(), expected->get_Name(), received), error));
    }

    void ExecuteEvents::LogHandlerException(Ref<System::Exception> error) { Debug::LogException(error); }
}

QUORAX_REGISTER_TYPE(MorvaEngine::EventSystems::IEventSystemHandler, MorvaEngine::UI::kUiImage);
#define MORVA_UI_REGISTER_HANDLER(Interface, Method, Data, Property, Field)                                                  \
    QUORAX_REGISTER(MorvaEngine::EventSystems::Interface, MorvaEngine::UI::kUiImage) { QUORAX_METHOD(Method); }
MORVA_UI_EVENT_KINDS(MORVA_UI_REGISTER_HANDLER)
#undef MORVA_UI_REGISTER_HANDLER

QUORAX_REGISTER(MorvaEngine::EventSystems::ExecuteEvents, MorvaEngine::UI::kUiImage)
{
// The C++ functions have a different name per kind, but reflection sees them all as overloads of
// "Execute", told apart by their handler parameter.
#define MORVA_UI_FUNCTION_MEMBERS(Interface, Method, Data, Property, Field)                                                  \
    QUORAX_FIELD(Field, QUORAX_PRIVATE, QUORAX_READONLY);                                                                    \
    QUORAX_METHOD(get_##Property);                                                                                           \
    QUORAX_METHOD_NAMED(Method, "Execute", QUORAX_PRIVATE);
    MORVA_UI_EVENT_KINDS(MORVA_UI_FUNCTION_MEMBERS)
#undef MORVA_UI_FUNCTION_MEMBERS
    QUORAX_FIELD(s_HandlerListPool, QUORAX_PRIVATE, QUORAX_READONLY);
    QUORAX_FIELD(s_InternalTransformList, QUORAX_PRIVATE, QUORAX_READONLY);
    // Reflection reports this as private, although the C++ class declares it public.
    QUORAX_METHOD(GetEventChain, QUORAX_PRIVATE);
    QUORAX_METHOD(ClearList, QUORAX_PRIVATE);
}
