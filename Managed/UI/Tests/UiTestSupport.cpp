/*
 * Gives the tests handlers whose calls can be read back in order. AddBehaviour and AddPlain put
 * numbered components on an object; dispatching CallOnTest's function reaches OnTest, which adds
 * the number to the one shared list behind Calls. The registrations at the end make the types and
 * their OnTest methods known to the runtime.
 */
#include "Managed/UI/Tests/UiTestSupport.h"

namespace ui_test
{
    std::vector<int32_t>& Calls()
    {
        static std::vector<int32_t> s_Calls;
        return s_Calls;
    }

    void HandlerBehaviour::OnTest(Ref<BaseEventData>)
    {
        // Recorded before the raise, so a handler that fails still counts as called.
        Calls().push_back(number);
        if (raises)
            Throw(New<System::InvalidOperationException>(QUORAX_STR("handler failed")));
    }

    void HandlerComponent::OnTest(Ref<BaseEventData>) { Calls().push_back(number); }

    namespace
    {
        // Adapts the interface call to the shape Bind expects: handler first, then the event data.
        void Forward(Ref<ITestHandler> handler, Ref<BaseEventData> data) { handler->OnTest(data); }
    }
    Ref<TestFunction> CallOnTest() { return TestFunction::Bind<&Forward>(); }

    Ref<HandlerBehaviour> UiTest::AddBehaviour(Ref<GameObject> go, int32_t number, bool raises)
    {
        Ref<HandlerBehaviour> b = Cast<HandlerBehaviour>(Engine().AddComponent(go, ClassOf<HandlerBehaviour>()));
        b->number = number;
        b->raises = raises;
        return b;
    }
    Ref<HandlerComponent> UiTest::AddPlain(Ref<GameObject> go, int32_t number)
    {
        Ref<HandlerComponent> c = Cast<HandlerComponent>(Engine().AddComponent(go, ClassOf<HandlerComponent>()));
        c->number = number;
        return c;
    }
}

QUORAX_REGISTER_TYPE(ui_test::ITestHandler, "Assembly-CSharp.dll");
QUORAX_REGISTER(ui_test::HandlerBehaviour, "Assembly-CSharp.dll") { QUORAX_METHOD(OnTest); }
QUORAX_REGISTER(ui_test::HandlerComponent, "Assembly-CSharp.dll") { QUORAX_METHOD(OnTest); }
QUORAX_REGISTER_TYPE(ui_test::OtherBehaviour, "Assembly-CSharp.dll");
QUORAX_REGISTER_TYPE(ui_test::TestEventData, "Assembly-CSharp.dll");
