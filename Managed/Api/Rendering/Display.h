#pragma once
// [SECTION] MorvaEngine.Display: the displays the application renders to (the device screen
// and any connected one). Index 0 is the main display. Until the engine first calls
// RecreateDisplayList the list holds one placeholder (native handle 0); each call replaces
// the whole list (old Display objects keep their handles). Sizes come from the shell's
// display manager. Main thread.

#include "Managed/Api/Core/DelegateHelpers.h"
#include "Managed/Api/Math/Vector.h"
#include "Platform/ClassLibrary/Delegate.h"

namespace MorvaEngine
{
    class Display final : public System::Object
    {
        QUORAX_CLASS(Display, "MorvaEngine", "Display", System::Object)
        QUORAX_CCTOR(Display)

    public:
        class DisplaysUpdatedHandler final : public System::MulticastDelegate,
                                             public quorax::DelegateType<DisplaysUpdatedHandler, void()>,
                                             public AsyncInvoke<DisplaysUpdatedHandler, void()>
        {
            QUORAX_CLASS(DisplaysUpdatedHandler, "MorvaEngine", "DisplaysUpdatedHandler", System::MulticastDelegate)
        };
        using DisplayArray = Array<Ref<Display>>;

        Display();  // the placeholder: handle 0
        explicit Display(System::IntPtr nativeDisplay);

        int32_t get_renderingWidth();
        int32_t get_renderingHeight();
        int32_t get_systemWidth();
        int32_t get_systemHeight();

        // (x, y, index of the display under the point) for the integer parts of the point's
        // coordinates (truncated toward zero).
        static Vector3 RelativeMouseAt(Vector3 inputMouseCoordinates);

        // Called by the engine by name.
        static void RecreateDisplayList(Ref<Array<System::IntPtr>> nativeDisplay);
        static void FireDisplaysUpdated();

        static void GetRenderingExtImpl(System::IntPtr nativeDisplay, int32_t& w, int32_t& h);
        static void GetSystemExtImpl(System::IntPtr nativeDisplay, int32_t& w, int32_t& h);
        static int32_t RelativeMouseAtImpl(int32_t x, int32_t y, int32_t& rx, int32_t& ry);

        // C++ reads of the class state (they run the class initialiser first).
        static Ref<DisplayArray> Displays()
        {
            TypeInit<Display>();
            return displays;
        }
        static Ref<Display> MainDisplay()
        {
            TypeInit<Display>();
            return mainDisplay;
        }
        static quorax::Event<DisplaysUpdatedHandler>& OnDisplaysUpdated()
        {
            TypeInit<Display>();
            return onDisplaysUpdated;
        }
        System::IntPtr get_nativeDisplay() const { return nativeDisplay; }

    private:
        System::IntPtr nativeDisplay;

        static inline Ref<DisplayArray> displays;
        static inline Ref<Display> mainDisplay;
        static inline quorax::Event<DisplaysUpdatedHandler> onDisplaysUpdated;
    };
}
