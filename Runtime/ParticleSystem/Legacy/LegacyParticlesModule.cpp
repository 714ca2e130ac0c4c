// The legacy particle module (entry 11 of the module list). Its classes do their own set-up
// through their class hooks (the update phase, the re-seeding after scene loads), so the
// module's start-up and shut-down have nothing left to do.
#include "Runtime/Objects/BaseObjects/ClassList.h"

namespace
{
    enum { kLegacyParticlesModuleNumber = 11 };

    void InitializeLegacyParticlesModule() {}
    void CleanupLegacyParticlesModule() {}
}

static ModuleHookAttachment s_LegacyParticlesModuleHooks(kLegacyParticlesModuleNumber, &InitializeLegacyParticlesModule,
                                                         &CleanupLegacyParticlesModule);
