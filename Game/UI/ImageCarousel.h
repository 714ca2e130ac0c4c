#pragma once
// [SECTION] ImageCarousel: a row of pictures shown one at a time, with an indicator button per
// picture and two arrow buttons. The pictures are the shared static list set with SetPages
// before the carousel is shown; it builds on every enable from that list and clears on
// every disable. Picture i sits at x = width × i; a slide moves every picture by the same
// x offset (Tween.MoveBy, slideTime seconds) so the chosen one ends where the carousel is.
// The indicators sit indicatorSize + indicatorGap apart in their container, which is
// centred under the pictures at y = -60. current is kept across showings. Main thread only.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"

namespace System::Collections::Generic
{
    template<class T> class List;
}

namespace MorvaEngine
{
    class Sprite;
    namespace UI
    {
        class Button;
    }
}

namespace game
{
    class ImageCarousel final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(ImageCarousel, "", "ImageCarousel", MorvaEngine::ManagedBehaviour)

    public:
        static constexpr const char* kIndicatorContainerName = "Indicators";
        static constexpr const char* kPageName = "Page";
        static constexpr float kIndicatorRowY = -60.0f;

        ImageCarousel();
        static void SetPages(Ref<Array<Ref<MorvaEngine::Sprite>>> sprites) { pageSprites = sprites; }
        void Awake() { MeasureSize(); }
        void Start() { BindArrows(); }
        void OnEnable() { Build(); }
        void OnDisable() { Clear(); }
        void MeasureSize();
        void BindArrows();
        void Build();
        void Clear();
        void GoTo(int32_t index);
        void Step(int32_t delta);
        void Previous();
        void Next();

        Ref<System::Collections::Generic::List<Ref<MorvaEngine::GameObject>>> pages;
        Ref<System::Collections::Generic::List<Ref<MorvaEngine::UI::Button>>> indicators;
        Ref<MorvaEngine::UI::Button> indicatorPrefab;
        float slideTime;
        Ref<Array<Ref<MorvaEngine::UI::Button>>> arrows;  // 0 previous, 1 next
        float width;
        float height;
        int32_t count;
        int32_t current;
        Ref<MorvaEngine::Transform> indicatorContainer;
        int32_t indicatorSize;
        int32_t indicatorGap;

        static inline Ref<Array<Ref<MorvaEngine::Sprite>>> pageSprites;
    };

    // An indicator's click: the carousel slides to its picture.
    class CarouselIndicatorClick final : public System::Object
    {
        QUORAX_CLASS(CarouselIndicatorClick, "", "CarouselIndicatorClick", System::Object)

    public:
        CarouselIndicatorClick() {}
        CarouselIndicatorClick(Ref<ImageCarousel> owner, int32_t page) : carousel(owner), index(page) {}
        void Click() { carousel->GoTo(index); }

        Ref<ImageCarousel> carousel;
        int32_t index;
    };
}
