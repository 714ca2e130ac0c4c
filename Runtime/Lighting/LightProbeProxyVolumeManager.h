#pragma once
// [SECTION] LightProbeProxyVolumeManager: the engine-wide light-probe proxy volumes. First
// cut: made and destroyed by the lighting module's class hooks; the volumes, their records
// and their texture filling come with the proxy volume component.
//
// Main thread.

class LightProbeProxyVolumeManager
{
public:
    // How many volumes are registered (none until the component exists).
    int GetVolumeCount() const { return 0; }
};

LightProbeProxyVolumeManager* GetLightProbeProxyVolumeManagerPtr();
void InitializeLightProbeProxyVolumeManager();
void CleanupLightProbeProxyVolumeManager();
