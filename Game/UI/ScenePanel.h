#pragma once
// [SECTION] ScenePanel: the panel view on the root of a screen that is a scene of the build
// ("Start", "Hall"): the registry binds it to the screen's record by the root's name, and the
// UiItems below it dispatch their clicks to the screen it carries (the screen component its
// controller adds). A scene goes only when another top-level screen replaces it
// (GameRoot::LoadScene in mode 0 closes its record): the panel actions that close every
// panel (GameUi::HideAllPanels, which each web request ends with) leave it open.
// Main thread only.

#include "Game/Common/PanelBase.h"

namespace game
{
    class ScenePanel final : public PanelBase
    {
        QUORAX_CLASS(ScenePanel, "", "ScenePanel", PanelBase)

    public:
        ScenePanel() {}
        void Close() override {}
    };
}
