#include "Managed/UI/EventSystems/ExecuteEvents.h"

#include "Platform/ClassLibrary/Format.h"

namespace MorvaEngine::EventSystems
{
    void ExecuteEvents::StaticConstructor()
    {
        s_HandlerListPool = New<UI::ObjectPool<HandlerList>>(nullptr, UI::ObjectPool<HandlerList>::Action::Bind<&ExecuteEvents::ClearList>());
        s_InternalTransformList = New<TransformList>(30);
    }

    void ExecuteEvents::GetEventChain(Ref<GameObject> root, Ref<TransformList> eventChain)
    {
        eventChain->Clear();
        if (Object::CompareObjects(root, nullptr))
            return;
        for (Ref<Transform> t = root->get_transform(); !Object::CompareObjects(t, nullptr); t = t->get_parent())
            eventChain->Add(t);
    }

    namespace
    {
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

    void ExecuteEvents::LogHandlerMismatch(Ref<System::Type> expected, Ref<IEventSystemHandler> handler, Ref<System::Exception> error)
    {
        Ref<System::Object> received = Ref<System::Object>(handler)->GetType()->get_Name();
        Debug::LogException(New<System::Exception>(Fill(UI::UITexts::HandlerTypeMismatch(), expected->get_Name(), received), error));
    }

    void ExecuteEvents::LogHandlerException(Ref<System::Exception> error) { Debug::LogException(error); }
}

QUORAX_REGISTER_TYPE(MorvaEngine::EventSystems::IEventSystemHandler, MorvaEngine::UI::kUiImage);

QUORAX_REGISTER(MorvaEngine::EventSystems::ExecuteEvents, MorvaEngine::UI::kUiImage)
{
    QUORAX_FIELD(s_HandlerListPool, QUORAX_PRIVATE, QUORAX_READONLY);
    QUORAX_FIELD(s_InternalTransformList, QUORAX_PRIVATE, QUORAX_READONLY);
    QUORAX_METHOD(GetEventChain, QUORAX_PRIVATE);
    QUORAX_METHOD(ClearList, QUORAX_PRIVATE);
}
