#pragma once
// [SECTION] What loading asks of the procedural-material service. The service (the
// rendering library's SubstanceSystem) sits above the object model, so it installs itself
// here for as long as it exists. Without one, loads neither count nor wait for it.

#include <stdint.h>

class ProceduralMaterialSystem
{
public:
    // True while commands, delivered outputs or fences are outstanding (any thread).
    virtual bool HasPendingWork() const = 0;
    // The main-thread step; skipAnimation leaves the "$time" animation out.
    virtual void Update(bool skipAnimation) = 0;
    // Returns once no work is pending; on the main thread it runs Update meanwhile.
    virtual void WaitForAll() = 0;

    // Every load operation's perform step (loading thread).
    void IncrementLoadCounter() { __atomic_add_fetch(&m_LoadCounter, 1, __ATOMIC_SEQ_CST); }
    int32_t GetLoadCounter() const { return __atomic_load_n(&m_LoadCounter, __ATOMIC_SEQ_CST); }

protected:
    ~ProceduralMaterialSystem() = default;

private:
    int32_t m_LoadCounter = 0;
};

// Null removes it; the service must outlive its installation.
void SetProceduralMaterialSystem(ProceduralMaterialSystem* system);
ProceduralMaterialSystem* GetProceduralMaterialSystem();
