#pragma once
// [SECTION] MorvaEngine.UI.GraphicRegistry: for every canvas, the set of graphics that draw
// on it, so a hit test looks only at one canvas's graphics. A canvas has an entry while its
// set holds a graphic; a canvas that compares equal to null (null or destroyed) is ignored,
// so a destroyed canvas's entry stays. GetGraphicsForCanvas hands out the live set, or one
// shared empty list (read-only by convention). Main thread only.

#include "Managed/UI/Core/Graphic.h"
#include "Managed/UI/Utility/IndexedSet.h"

namespace MorvaEngine
{
    class Canvas;
}

namespace MorvaEngine::UI
{
    class GraphicRegistry final : public System::Object
    {
        QUORAX_CLASS(GraphicRegistry, "MorvaEngine.UI", "GraphicRegistry", System::Object)
        QUORAX_CCTOR(GraphicRegistry)

    public:
        using GraphicSet = IndexedSet<Ref<Graphic>>;
        using GraphicList = System::Collections::Generic::IList<Ref<Graphic>>;

        GraphicRegistry();

        static Ref<GraphicRegistry> get_instance();
        static void RegisterGraphicForCanvas(Ref<Canvas> c, Ref<Graphic> graphic);
        static void UnregisterGraphicForCanvas(Ref<Canvas> c, Ref<Graphic> graphic);
        static Ref<GraphicList> GetGraphicsForCanvas(Ref<Canvas> canvas);

    private:
        Ref<System::Collections::Generic::Dictionary<Ref<Canvas>, Ref<GraphicSet>>> m_Graphics;
        static inline Ref<GraphicRegistry> s_Instance;
        static inline Ref<System::Collections::Generic::List<Ref<Graphic>>> s_EmptyList;
    };
}
