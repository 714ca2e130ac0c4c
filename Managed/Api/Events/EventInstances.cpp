// The event, call and listener-delegate instances that the API's own code and the UI system
// use, made here once. A reference-type argument stands for any Ref<T>.
#include "Managed/Api/Events/MorvaEvent.h"

#include "Managed/Api/Core/Object.h"
#include "Managed/Api/Math/Color.h"

namespace MorvaEngine::Events
{
    using Any = Ref<System::Object>;

    template class MorvaAction<bool>;
    template class MorvaAction<int32_t>;
    template class MorvaAction<float>;
    template class MorvaAction<Any>;
    template class MorvaAction<Color>;
    template class MorvaAction<Vector2>;
    template class MorvaAction<Any, Any>;
    template class MorvaAction<Any, Any, Any>;
    template class MorvaAction<Any, Any, Any, Any>;

    template class DelegateCall<bool>;
    template class DelegateCall<int32_t>;
    template class DelegateCall<float>;
    template class DelegateCall<Any>;
    template class DelegateCall<Color>;
    template class DelegateCall<Vector2>;
    template class DelegateCall<Any, Any>;
    template class DelegateCall<Any, Any, Any>;
    template class DelegateCall<Any, Any, Any, Any>;

    template class FixedArgumentCall<bool>;
    template class FixedArgumentCall<int32_t>;
    template class FixedArgumentCall<float>;
    template class FixedArgumentCall<Ref<System::String>>;

    template class MorvaEvent<bool>;
    template class MorvaEvent<int32_t>;
    template class MorvaEvent<float>;
    template class MorvaEvent<Any>;
    template class MorvaEvent<Ref<System::String>>;
    template class MorvaEvent<Color>;
    template class MorvaEvent<Vector2>;
    template class MorvaEvent<Any, Any>;
    template class MorvaEvent<Any, Any, Any>;
    template class MorvaEvent<Any, Any, Any, Any>;
}
