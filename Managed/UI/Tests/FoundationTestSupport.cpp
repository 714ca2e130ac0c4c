#include "Managed/UI/Tests/FoundationTestSupport.h"

#include <math.h>

#include "Managed/Api/UI/Canvas.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace ui_test
{
    using MorvaEngine::UI::CanvasUpdateRegistry;

    std::vector<std::string>& Trace()
    {
        static std::vector<std::string> s_Trace;
        return s_Trace;
    }

    namespace
    {
        std::string Letter(char16_t letter) { return std::string(1, (char)letter); }
    }

    void TraceElement::Rebuild(CanvasUpdate executing)
    {
        Trace().push_back(Letter(letter) + std::to_string((int)executing));
        if (action == RebuildAction::RecordFlags)
        {
            Trace().push_back(std::string("layout=") + (CanvasUpdateRegistry::IsRebuildingLayout() ? "1" : "0") +
                              " graphics=" + (CanvasUpdateRegistry::IsRebuildingGraphics() ? "1" : "0"));
            return;
        }
        if ((int32_t)executing != actionStage)
            return;
        switch (action)
        {
        case RebuildAction::None:
            break;
        case RebuildAction::Throw:
            Throw(New<System::InvalidOperationException>(QUORAX_STR("rebuild failed")));
        case RebuildAction::RegisterForGraphic:
            actionResult = CanvasUpdateRegistry::TryRegisterCanvasElementForGraphicRebuild(actionTarget);
            break;
        case RebuildAction::RegisterForLayout:
            actionResult = CanvasUpdateRegistry::TryRegisterCanvasElementForLayoutRebuild(actionTarget);
            break;
        case RebuildAction::Unregister:
            CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(actionTarget);
            break;
        case RebuildAction::DestroyTarget:
            fake_engine::FakeEngine::Get().Destroy(Ref<MorvaEngine::Object>::FromObject(actionTarget.GetObject()));
            break;
        case RebuildAction::RecordFlags:
            break;
        }
    }
    void TraceElement::LayoutComplete() { Trace().push_back(Letter(letter) + ":L"); }
    void TraceElement::GraphicUpdateComplete() { Trace().push_back(Letter(letter) + ":G"); }

    void ComponentElement::Rebuild(CanvasUpdate executing) { Trace().push_back(Letter(letter) + std::to_string((int)executing)); }
    void ComponentElement::LayoutComplete() { Trace().push_back(Letter(letter) + ":L"); }
    void ComponentElement::GraphicUpdateComplete() { Trace().push_back(Letter(letter) + ":G"); }

    void TraceClipper::PerformClipping() { Trace().push_back("K"); }

    void ProbeBehaviour::OnEnable() { Trace().push_back("OnEnable"); }
    void ProbeBehaviour::OnCanvasGroupChanged() { Trace().push_back("OnCanvasGroupChanged"); }
    void ProbeBehaviour::OnRectTransformDimensionsChange() { Trace().push_back("OnRectTransformDimensionsChange"); }

    // [SECTION] Rect transforms
    namespace
    {
        std::map<const QuoraxObject*, MorvaEngine::Rect>& Rects()
        {
            static std::map<const QuoraxObject*, MorvaEngine::Rect> s_Rects;
            return s_Rects;
        }
        void GetRect(QuoraxObject* self, MorvaEngine::Rect* value)
        {
            auto found = Rects().find(self);
            *value = found != Rects().end() ? found->second : MorvaEngine::Rect();
        }
        void SamePoint(QuoraxObject*, MorvaEngine::Vector3* position, MorvaEngine::Vector3* value) { *value = *position; }
        void CentredPivot(QuoraxObject*, MorvaEngine::Vector2* value) { *value = MorvaEngine::Vector2(0.5f, 0.5f); }
        // A pixel grid of one unit a pixel.
        void RoundedPoint(MorvaEngine::Vector2* point, QuoraxObject*, QuoraxObject*, MorvaEngine::Vector2* value)
        {
            *value = MorvaEngine::Vector2(roundf(point->x), roundf(point->y));
        }
    }

    void InstallRectNatives()
    {
        QuoraxAddInternalCall("MorvaEngine.RectTransform::INTERNAL_get_rect(MorvaEngine.Rect&)", reinterpret_cast<const void*>(&GetRect));
        QuoraxAddInternalCall("MorvaEngine.Transform::INTERNAL_CALL_TransformPoint(MorvaEngine.Transform,MorvaEngine.Vector3&,MorvaEngine.Vector3&)",
                              reinterpret_cast<const void*>(&SamePoint));
        QuoraxAddInternalCall(
            "MorvaEngine.Transform::INTERNAL_CALL_InverseTransformPoint(MorvaEngine.Transform,MorvaEngine.Vector3&,MorvaEngine.Vector3&)",
            reinterpret_cast<const void*>(&SamePoint));
        QuoraxAddInternalCall("MorvaEngine.RectTransformUtility::INTERNAL_CALL_PixelAdjustPoint(MorvaEngine.Vector2&,MorvaEngine.Transform,"
                              "MorvaEngine.Canvas,MorvaEngine.Vector2&)",
                              reinterpret_cast<const void*>(&RoundedPoint));
        QuoraxAddInternalCall("MorvaEngine.RectTransform::INTERNAL_get_pivot(MorvaEngine.Vector2&)", reinterpret_cast<const void*>(&CentredPivot));
    }

    void SetRect(Ref<RectTransform> t, MorvaEngine::Rect rect) { Rects()[t.GetObject()] = rect; }

    Ref<Component> AddScript(Ref<GameObject> go, const QuoraxClass* klass)
    {
        Ref<Component> component = fake_engine::FakeEngine::Get().AddComponent(go, klass);
        QuoraxObjectRunDefaultConstructor(component.GetObject());
        return component;
    }

    void SendEngineMessage(Ref<Component> component, const char* message)
    {
        QuoraxObject* target = component.GetObject();
        const MethodInfo* method = nullptr;
        for (const QuoraxClass* k = target->QuoraxGetClass(); k != nullptr && method == nullptr; k = QuoraxClassGetParent(k))
            method = QuoraxClassGetMethodFromName(k, message, 0);
        ASSERT_NE(method, nullptr) << message;
        QuoraxObject* exception = nullptr;
        QuoraxRuntimeInvoke(method, target, nullptr, &exception);
        EXPECT_EQ(exception, nullptr) << message;
    }

    // [SECTION] The fixture
    void FoundationTest::SetUp()
    {
        UiTest::SetUp();
        CoroutineDriver::Install();
        InstallRectNatives();
        Trace().clear();
    }

    void FoundationTest::TearDown()
    {
        CoroutineDriver::StopAll();
        Frame();  // leaves both queues empty for the next test
        Trace().clear();
        UiTest::TearDown();
    }

    Ref<TraceElement> FoundationTest::Element(char16_t letter, Ref<GameObject> go)
    {
        Ref<TraceElement> e = New<TraceElement>();
        e->letter = letter;
        e->actionStage = -1;
        if (go.Get() != nullptr)
            e->transform = go->get_transform();
        return e;
    }
}

QUORAX_REGISTER(ui_test::TraceElement, "Assembly-CSharp.dll") { QUORAX_CONSTRUCTOR(); }
QUORAX_REGISTER_TYPE(ui_test::ComponentElement, "Assembly-CSharp.dll");
QUORAX_REGISTER(ui_test::TraceClipper, "Assembly-CSharp.dll") { QUORAX_CONSTRUCTOR(); }
QUORAX_REGISTER_TYPE(ui_test::ProbeBehaviour, "Assembly-CSharp.dll");
QUORAX_REGISTER_TYPE(ui_test::TestGraphic, "Assembly-CSharp.dll");
