#pragma once
// [SECTION] MorvaEngine.CullingGroup: the handle of a native culling group and the callback
// that receives its visibility and distance changes. The engine delivers them with
// SendEvents. A group must be disposed on the main thread; one that is finalized with its
// handle still set makes the engine report it (FinalizerFailure) and release it.

#include "Managed/Api/Core/DelegateHelpers.h"
#include "Platform/ClassLibrary/Delegate.h"

namespace MorvaEngine
{
    // One change of one bounding sphere; the engine writes these records (8 bytes each).
    struct CullingGroupEvent
    {
        QUORAX_STRUCT(CullingGroupEvent, "MorvaEngine", "CullingGroupEvent")
        int32_t m_Index;
        uint8_t m_PrevState;
        uint8_t m_ThisState;
    };
    static_assert(sizeof(CullingGroupEvent) == 8, "the engine's event record");

    class CullingGroup final : public System::Object
    {
        QUORAX_CLASS(CullingGroup, "MorvaEngine", "CullingGroup", System::Object)

    public:
        class StateChanged final : public System::MulticastDelegate,
                                   public quorax::DelegateType<StateChanged, void(CullingGroupEvent)>,
                                   public AsyncInvoke<StateChanged, void(CullingGroupEvent)>
        {
            QUORAX_CLASS(StateChanged, "MorvaEngine", "StateChanged", System::MulticastDelegate)
        };

        Ref<StateChanged> get_onStateChanged() const { return m_OnStateChanged; }
        void set_onStateChanged(Ref<StateChanged> value) { m_OnStateChanged = value; }

        // Destroys and frees the native group and clears the handle. Main thread.
        void Dispose();
        // Called by the engine: the count records at events, each to the callback as it is
        // when the record's turn comes (one that clears it ends the delivery with
        // NullReferenceException). Nothing without a callback or for a count of 0 or less.
        static void SendEvents(Ref<CullingGroup> cullingGroup, System::IntPtr eventsPtr, int32_t count);

        void* GetHandle() const { return m_Ptr; }

    protected:
        void Finalize() override;

    private:
        void FinalizerFailure();

        void* m_Ptr;  // 16: the native group; zero once disposed
        Ref<StateChanged> m_OnStateChanged;
    };
}
