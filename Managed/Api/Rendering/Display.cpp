/*
 * Keeps the static list of displays and answers size and pointer queries through engine calls. The
 * class initialiser creates a one-element list, and the engine later swaps in a new one through
 * RecreateDisplayList. Announcing a change is a separate step, FireDisplaysUpdated, so replacing
 * the list does not itself run the handlers. The static state is reached after TypeInit, which
 * lets an engine callback be the first use of the class.
 */
#include "Managed/Api/Rendering/Display.h"

namespace MorvaEngine
{
    namespace
    {
        using SizeCall = void (*)(System::IntPtr, int32_t*, int32_t*);
    }

    void Display::StaticConstructor()
    {
        displays = DisplayArray::New(1);
        // The constructor calls TypeInit<Display>() while this initialiser is still running, so
        // that nested call has to return without starting it again.
        displays->at(0) = New<Display>();
        // The main display is the same object as element 0, not a second one with an equal handle.
        mainDisplay = displays->at(0);
        onDisplaysUpdated.Clear();
    }

    Display::Display()
    {
        TypeInit<Display>();
        nativeDisplay = System::IntPtr{ nullptr };
    }

    Display::Display(System::IntPtr nativeDisplay_)
    {
        TypeInit<Display>();
        nativeDisplay = nativeDisplay_;
    }

    int32_t Display::get_renderingWidth()
    {
        // The engine call yields both dimensions at once and this getter drops the height: for
        // 1920 by 1080 it returns 1920. The zeros are the result if the call writes nothing.
        int32_t w = 0, h = 0;
        GetRenderingExtImpl(nativeDisplay, w, h);
        return w;
    }

    int32_t Display::get_renderingHeight()
    {
        int32_t w = 0, h = 0;
        GetRenderingExtImpl(nativeDisplay, w, h);
        return h;
    }

    int32_t Display::get_systemWidth()
    {
        int32_t w = 0, h = 0;
        GetSystemExtImpl(nativeDisplay, w, h);
        return w;
    }

    int32_t Display::get_systemHeight()
    {
        int32_t w = 0, h = 0;
        GetSystemExtImpl(nativeDisplay, w, h);
        return h;
    }

    Vector3 Display::RelativeMouseAt(Vector3 inputMouseCoordinates)
    {
        TypeInit<Display>();
        int32_t rx = 0, ry = 0;
        // A point (10.7, -3.9, 0) is sent as x = 10, y = -3; the z of the input is not used. The
        // returned index travels back in the z of the result.
        const int32_t index = RelativeMouseAtImpl(FloatToInt<int32_t>(inputMouseCoordinates.x), FloatToInt<int32_t>(inputMouseCoordinates.y), rx, ry);
        return Vector3((float)rx, (float)ry, (float)index);
    }

    void Display::RecreateDisplayList(Ref<Array<System::IntPtr>> nativeDisplay)
    {
        TypeInit<Display>();
        const int32_t count = nativeDisplay->get_Length();
        displays = DisplayArray::New(count);
        // The parameter hides the field of the same name: here it is the array of handles, and
        // element i gives the handle of display i.
        for (int32_t i = 0; i < count; ++i)
            displays->at(i) = New<Display>(nativeDisplay->at(i));
        mainDisplay = displays->at(0);  // an empty list raises here, the array already replaced
    }

    void Display::FireDisplaysUpdated()
    {
        TypeInit<Display>();
        onDisplaysUpdated.Invoke();
    }

    void Display::GetRenderingExtImpl(System::IntPtr nativeDisplay, int32_t& w, int32_t& h)
    {
        TypeInit<Display>();
        // The references become plain pointers to the caller's variables, which the engine fills
        // before the call returns.
        QUORAX_ICALL("MorvaEngine.Display::GetRenderingExtImpl(System.IntPtr,System.Int32&,System.Int32&)", SizeCall)(nativeDisplay, &w, &h);
    }

    void Display::GetSystemExtImpl(System::IntPtr nativeDisplay, int32_t& w, int32_t& h)
    {
        TypeInit<Display>();
        QUORAX_ICALL("MorvaEngine.Display::GetSystemExtImpl(System.IntPtr,System.Int32&,System.Int32&)", SizeCall)(nativeDisplay, &w, &h);
    }

    int32_t Display::RelativeMouseAtImpl(int32_t x, int32_t y, int32_t& rx, int32_t& ry)
    {
        TypeInit<Display>();
        return QUORAX_ICALL("MorvaEngine.Display::RelativeMouseAtImpl(System.Int32,System.Int32,System.Int32&,System.Int32&)",
                            int32_t (*)(int32_t, int32_t, int32_t*, int32_t*))(x, y, &rx, &ry);
    }
}

QUORAX_REGISTER(MorvaEngine::Display, MorvaEngine::kImage)
{
    QUORAX_FIELD(nativeDisplay);
    QUORAX_FIELD(displays);
    QUORAX_FIELD(mainDisplay, QUORAX_PRIVATE);
    QUORAX_FIELD(onDisplaysUpdated);
    QUORAX_CONSTRUCTOR();
    QUORAX_CONSTRUCTOR(System::IntPtr);
    QUORAX_METHOD(get_renderingWidth);
    QUORAX_METHOD(get_renderingHeight);
    QUORAX_METHOD(get_systemWidth);
    QUORAX_METHOD(get_systemHeight);
    QUORAX_METHOD(RelativeMouseAt);
    QUORAX_METHOD(RecreateDisplayList, QUORAX_PRIVATE);
    QUORAX_METHOD(FireDisplaysUpdated, QUORAX_PRIVATE);
    QUORAX_METHOD(GetRenderingExtImpl, QUORAX_PRIVATE);
    QUORAX_METHOD(GetSystemExtImpl, QUORAX_PRIVATE);
    QUORAX_METHOD(RelativeMouseAtImpl, QUORAX_PRIVATE);
    QUORAX_NESTED(MorvaEngine::Display::DisplaysUpdatedHandler);
}

QUORAX_REGISTER(MorvaEngine::Display::DisplaysUpdatedHandler, MorvaEngine::kImage)
{
    QUORAX_METHOD(Invoke);
    QUORAX_METHOD(BeginInvoke);
    QUORAX_METHOD(EndInvoke);
}
