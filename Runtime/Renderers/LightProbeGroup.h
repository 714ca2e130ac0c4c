#pragma once
// [SECTION] LightProbeGroup: the component that marks a group of light probes in a scene
// (class 220). While it is enabled on an active game object it is linked at the front of
// the process list of enabled groups, which the lighting area walks. It stores only what
// Behaviour stores. Main thread.
//
//   for (LightProbeGroup* g = LightProbeGroup::GetFirstEnabled(); g != nullptr; g = g->GetNextEnabled()) ...

#include "Runtime/Objects/BaseObjects/Behaviour.h"

class LightProbeGroup : public Behaviour
{
    MORVA_OBJECT_CLASS(LightProbeGroup, Behaviour)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 220 };
    LightProbeGroup(MemLabelIdentifier label, CreationMode mode);

    // Links at the front (unlinked first when already linked); unlinks.
    void AddToManager() override;
    void RemoveFromManager() override;

    static LightProbeGroup* GetFirstEnabled();
    LightProbeGroup* GetNextEnabled() const { return m_Next; }
    bool IsLinked() const;

protected:
    ~LightProbeGroup() override;

private:
    LightProbeGroup* m_Previous = nullptr;
    LightProbeGroup* m_Next = nullptr;
};
