#pragma once
// The immediate-mode GUI tests' fixture: the fake engine and the fake GUI installed and reset
// around each test, and readers of the native records behind styles and states.

#include "Managed/Api/GUI/Event.h"
#include "Managed/Api/GUI/GUI.h"
#include "Managed/Api/GUI/GUISkin.h"
#include "Managed/Api/GUI/GUIStyle.h"
#include "Managed/Api/GUI/GUIUtility.h"
#include "Managed/Api/Tests/ApiTestSupport.h"
#include "Managed/Api/Tests/FakeGui/FakeGui.h"

namespace gui_test
{
    using namespace api_test;
    using namespace MorvaEngine;
    using fake_gui::FakeGui;

    class GuiTest : public ApiTest
    {
    protected:
        void SetUp() override
        {
            ApiTest::SetUp();
            FakeGui::Get().Install();
        }
        void TearDown() override
        {
            FakeGui::Get().Reset();
            ApiTest::TearDown();
        }
        FakeGui& Gui() { return FakeGui::Get(); }
    };

    // The text colour of a native state record.
    inline fake_gui::StateColor TextColorOf(const Ref<MorvaEngine::GUIStyleState>& state)
    {
        return fake_gui::StateColorOf(state->GetNativePtr());
    }
}
