#pragma once
// What every touch scenario in the headless player shares, whatever its scripts (the managed
// UI's and the game's): the shell's main view handing its touches to the engine's touch store,
// one finger injected through the host, and a managed exception out of the play turned into a
// failed check.
#include <stdint.h>
#include <stdio.h>

#include <string>

#include "Platform/Host/HostPlatformQueues.h"
#include "Platform/Host/HostRunLoop.h"
#include "Platform/Host/HostTouch.h"
#include "Platform/Host/HostViews.h"
#include "Runtime/Scripting/Tests/Scenarios/PlayerScenarioSupport.h"

namespace touchscenario
{
    // The shell's main view: its touches go to the engine's touch store.
    struct MainView : host::View
    {
        using host::View::View;
        void TouchesBegan(const host::TouchSet& touches, const host::Event& event) override { UpdateTouches(touches, event.allTouches); }
        void TouchesMoved(const host::TouchSet& touches, const host::Event& event) override { UpdateTouches(touches, event.allTouches); }
        void TouchesEnded(const host::TouchSet& touches, const host::Event& event) override { UpdateTouches(touches, event.allTouches); }
    };

    // One finger of the given identity at the view point (x, y), handed to the run loop.
    inline void Finger(host::View* view, int32_t identity, int32_t phase, host::TouchEventKind kind, double x, double y)
    {
        host::Touch finger;
        finger.identity = identity;
        finger.phase = phase;
        finger.view = view;
        finger.location = finger.previousLocation = host::Point{x, y};
        host::InjectTouches(kind, &finger, 1);
        host::RunLoop::Main().AcceptInput();
    }

    // Runs play; a managed exception out of it (an unbound call raises one) fails the scenario
    // with its text.
    inline void PlayReportingExceptions(void (*play)(const std::string&, int, char**), const std::string& bundle, int argc,
                                        char** argv)
    {
        try
        {
            play(bundle, argc, argv);
        }
        catch (const QuoraxExceptionWrapper& w)
        {
            printf("%s\n", scenario::Utf8(w.Exception()->ToString()).c_str());
            CHECK(!"a managed exception left the scenario");
        }
    }
}
