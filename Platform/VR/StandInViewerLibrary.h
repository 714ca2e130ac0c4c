#pragma once
// [SECTION] Our stand-in viewer library and the cardboard integration class that loads it.
// The library answers from a script: the recommended render size, per-eye fields of view,
// head poses keyed by time (the clock is the host's), multiview support, viewer names and a
// polynomial lens function (each colour channel at slightly different coefficients). Eyes
// sit 0.064 m apart; the neck model lifts and pulls back the head. The swap chain holds three
// images, each named by a framebuffer name of its own per buffer: with an OpenGL ES context
// current where it is made, real framebuffers (a colour texture of the buffer's size, RGBA8
// for colour format 0 and RGB565 otherwise, one sample and one layer, and a depth-stencil
// renderbuffer), else numbers counted from firstFramebufferName. Submitting a frame records
// its image and draws nothing. Every call is logged.
//
//   RegisterCardboardIntegrationClass();   // what linking the plug-in does on the device
//   StandInViewerScript().recommended = {2560, 1440};

#include <stdint.h>

#include <string>
#include <utility>
#include <vector>

#include "Platform/VR/ViewerLibrary.h"

namespace viewer
{
    struct StandInScript
    {
        Size recommended = {2560, 1440};
        bool multiview = false;
        FieldOfView fov[2] = {{45.0f, 40.0f, 42.0f, 44.0f}, {40.0f, 45.0f, 42.0f, 44.0f}};
        std::vector<std::pair<int64_t, Matrix>> poses;  // by time; before the first: identity
        std::string vendor = "Morva";
        std::string model = "Viewer One";
        // distortion(r) = r (1 + k1 r^2 + k2 r^4) around (0.5, 0.5), per colour channel
        float k1[3] = {0.44f, 0.45f, 0.46f};
        float k2[3] = {0.14f, 0.15f, 0.16f};
        int distortCalls = 0;  // entry 82
        bool createContextFails = false;
        bool loadSucceeds = true;
        int32_t firstFramebufferName = 100;
        std::vector<int32_t> submittedImages;  // entry 65: the image of each frame submitted
        std::vector<std::string> log;  // "entry N ..." per call, from any thread (read it once they are done)
    };
    StandInScript& StandInViewerScript();
    void ResetStandInViewer();

    // Fills the table's entries the library offers; the others stay null.
    void FillStandInLibrary(LibraryBlock& block);
    // The lens function of channel (0 red, 1 green, 2 blue).
    Point StandInDistortion(int channel, float u, float v);

    // The integration class under "MorvaGoogleVRCardboardIntegration": loadPlugin:withName:
    // (table address, library name "gvr") fills the table; setEnableTransitionView: and
    // onVRChangedEnableStatus: keep their argument.
    void RegisterCardboardIntegrationClass();
    struct IntegrationRecord
    {
        std::vector<std::string> loadedNames;
        std::vector<bool> transitionView;
        std::vector<bool> enableStatus;
    };
    IntegrationRecord& CardboardIntegrationRecord();
}
