// The slider's value kept inside its range (either way round) and rounded for whole numbers.
#include "Managed/UI/Tests/FoundationTestSupport.h"
#include "Managed/UI/Widgets/Slider.h"

using namespace ui_test;
using MorvaEngine::UI::Slider;

namespace
{
    class SliderTest : public FoundationTest
    {
    protected:
        // Adds the widget and runs its constructor as the engine does (keeping the binding).
        template<class T>
        Ref<T> Add(const char* name)
        {
            Ref<MorvaEngine::Component> c = Engine().AddComponent(Engine().CreateGameObject(name), ClassOf<T>());
            void** native = reinterpret_cast<void**>(reinterpret_cast<char*>(c.GetObject()) + 16);
            void* bound = *native;
            QuoraxObjectRunDefaultConstructor(c.GetObject());
            *native = bound;
            return Cast<T>(c);
        }
    };

    TEST_F(SliderTest, TheValueStaysInsideTheRangeAndRoundsForWholeNumbers)
    {
        Ref<Slider> slider = Add<Slider>("Slider");
        EXPECT_EQ(slider->get_maxValue(), 1.0f);
        struct Case
        {
            float min, max;
            bool whole;
            float set, read;
        };
        for (const Case& c : { Case{ 0, 1, false, 0.25f, 0.25f }, Case{ 0, 1, false, 2, 1 }, Case{ 0, 1, false, -1, 0 },
                               Case{ 10, 2, false, 1, 2 }, Case{ 0, 10, true, 3.6f, 4 }, Case{ 0, 10, true, 2.5f, 2 } })
        {
            slider->set_wholeNumbers(c.whole);
            slider->set_minValue(c.min);
            slider->set_maxValue(c.max);
            slider->set_value(c.set);
            EXPECT_EQ(slider->get_value(), c.read) << c.min << ".." << c.max << " set " << c.set;
        }
        slider->set_value(8);
        slider->set_maxValue(5);  // a narrower range takes the value with it
        EXPECT_EQ(slider->get_value(), 5);
    }
}
