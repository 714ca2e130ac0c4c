#pragma once
// The managed UI's test fixtures: a handler interface of the tests' own, components that
// implement it (a behaviour and a plain component), the calls they received.

#include <math.h>

#include <vector>

#include "Managed/Api/Tests/ApiTestSupport.h"
#include "Managed/UI/EventSystems/ExecuteEvents.h"

namespace ui_test
{
    using namespace quorax;
    using namespace MorvaEngine;
    using namespace MorvaEngine::EventSystems;
    using namespace quorax_test;

    // The handlers' numbers in the order they were called (test memory: no references).
    std::vector<int32_t>& Calls();

    class ITestHandler
    {
        QUORAX_INTERFACE(ITestHandler, "", "ITestHandler", IEventSystemHandler)

    public:
        struct Table
        {
            void (*OnTest)(QuoraxObject* self, Ref<BaseEventData> data);
        };
        template<class C>
        static constexpr Table kTable = { [](QuoraxObject* self, Ref<BaseEventData> data) { Self<C>(self)->OnTest(data); } };
        void OnTest(Ref<BaseEventData> data) { QuoraxTable().OnTest(QuoraxThis(), data); }
    };

    // Records its number; raises InvalidOperationException when told to.
    class HandlerBehaviour final : public ManagedBehaviour
    {
        QUORAX_CLASS(HandlerBehaviour, "", "HandlerBehaviour", ManagedBehaviour, ITestHandler)

    public:
        void OnTest(Ref<BaseEventData> data);
        int32_t number;
        bool raises;
    };

    class HandlerComponent final : public Component
    {
        QUORAX_CLASS(HandlerComponent, "", "HandlerComponent", Component, ITestHandler)

    public:
        void OnTest(Ref<BaseEventData> data);
        int32_t number;
    };

    class OtherBehaviour final : public ManagedBehaviour
    {
        QUORAX_CLASS(OtherBehaviour, "", "OtherBehaviour", ManagedBehaviour)
    };

    class TestEventData final : public BaseEventData
    {
        QUORAX_CLASS(TestEventData, "", "TestEventData", BaseEventData)
    };

    using TestFunction = ExecuteEvents::EventFunction<ITestHandler>;
    Ref<TestFunction> CallOnTest();  // handler->OnTest(data)

    class UiTest : public api_test::ApiTest
    {
    protected:
        void SetUp() override
        {
            api_test::ApiTest::SetUp();
            Calls().clear();
        }
        Ref<HandlerBehaviour> AddBehaviour(Ref<GameObject> go, int32_t number, bool raises = false);
        Ref<HandlerComponent> AddPlain(Ref<GameObject> go, int32_t number);
    };
}
