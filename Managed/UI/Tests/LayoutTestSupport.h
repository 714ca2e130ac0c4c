#pragma once
// The layout suites' recording components: a layout element with set sizes and priority, a
// group and a self controller, each writing its passes into the shared trace ("E<id>h" an
// element's horizontal input, "G<id>v" a group's vertical set, "S<id>h" a self controller's).

#include "Managed/UI/Layout/LayoutInterfaces.h"
#include "Managed/UI/Tests/FoundationTestSupport.h"

namespace ui_test
{
    // Reports its minimum and preferred width, its preferred height and a priority; the other
    // sizes are not set (-1).
    class RecordingElement final : public ManagedBehaviour
    {
        QUORAX_CLASS(RecordingElement, "", "RecordingElement", ManagedBehaviour, MorvaEngine::UI::ILayoutElement)

    public:
        void CalculateLayoutInputHorizontal() { Trace().push_back("E" + std::to_string(id) + "h"); }
        void CalculateLayoutInputVertical() { Trace().push_back("E" + std::to_string(id) + "v"); }
        float get_minWidth() { return minWidth; }
        float get_preferredWidth() { return preferredWidth; }
        float get_flexibleWidth() { return -1; }
        float get_minHeight() { return -1; }
        float get_preferredHeight() { return preferredHeight; }
        float get_flexibleHeight() { return -1; }
        int32_t get_layoutPriority() { return priority; }
        int32_t id, priority;
        float minWidth, preferredWidth, preferredHeight;
    };

    class RecordingGroup final : public ManagedBehaviour
    {
        QUORAX_CLASS(RecordingGroup, "", "RecordingGroup", ManagedBehaviour, MorvaEngine::UI::ILayoutGroup)

    public:
        void SetLayoutHorizontal() { Trace().push_back("G" + std::to_string(id) + "h"); }
        void SetLayoutVertical() { Trace().push_back("G" + std::to_string(id) + "v"); }
        int32_t id;
    };

    class RecordingSelfController final : public ManagedBehaviour
    {
        QUORAX_CLASS(RecordingSelfController, "", "RecordingSelfController", ManagedBehaviour, MorvaEngine::UI::ILayoutSelfController)

    public:
        void SetLayoutHorizontal() { Trace().push_back("S" + std::to_string(id) + "h"); }
        void SetLayoutVertical() { Trace().push_back("S" + std::to_string(id) + "v"); }
        int32_t id;
    };
}
