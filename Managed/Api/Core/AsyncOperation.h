#pragma once
// [SECTION] MorvaEngine.AsyncOperation: the handle of a background operation of the engine
// (scene loads, bundle loads, asset loads), which a coroutine can wait on. The engine makes
// the object and sets its handle; the finaliser releases the native operation from the
// runtime's finaliser thread (the engine's release is thread-safe).

#include "Managed/Api/Core/YieldInstruction.h"

namespace MorvaEngine
{
    class AsyncOperation : public YieldInstruction
    {
        QUORAX_CLASS(AsyncOperation, "MorvaEngine", "AsyncOperation", YieldInstruction)

    public:
        bool get_isDone();
        float get_progress();  // 0 to 1
        int32_t get_priority();
        void set_priority(int32_t value);
        bool get_allowSceneActivation();
        void set_allowSceneActivation(bool value);

        void* GetNativePtr() const { return m_Ptr; }

    protected:
        void Finalize() override;  // InternalDestroy, then the base finaliser (also when it raises)

    private:
        void InternalDestroy();

        void* m_Ptr;  // 16: the native operation
    };
}
