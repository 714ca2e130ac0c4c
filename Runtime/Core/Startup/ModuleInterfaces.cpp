/*
 * Gives each module interface a null-initialised pointer with a getter and a setter, all stamped
 * out by one macro. The setter only stores the pointer: it neither deletes the previous module nor
 * takes ownership of the new one.
 */
#include "Runtime/Core/Startup/ModuleInterfaces.h"

// The name is pasted into all three identifiers: IVideo gives s_IVideo, GetIVideo and SetIVideo,
// which must match the header's declarations.
#define MORVA_MODULE_INTERFACE_SLOT(Interface) \
    namespace { constinit Interface* s_##Interface = nullptr; } \
    Interface* Get##Interface() { return s_##Interface; } \
    void Set##Interface(Interface* module) { s_##Interface = module; }

MORVA_MODULE_INTERFACE_SLOT(IAnimation)
MORVA_MODULE_INTERFACE_SLOT(IAnimationStateNetworkProvider)
MORVA_MODULE_INTERFACE_SLOT(IAudio)
MORVA_MODULE_INTERFACE_SLOT(ICloth)
MORVA_MODULE_INTERFACE_SLOT(IEnlighten)
MORVA_MODULE_INTERFACE_SLOT(IIMGUI)
MORVA_MODULE_INTERFACE_SLOT(IParticleSystem)
MORVA_MODULE_INTERFACE_SLOT(IPhysics)
MORVA_MODULE_INTERFACE_SLOT(IPhysics2D)
MORVA_MODULE_INTERFACE_SLOT(IRaycast)
MORVA_MODULE_INTERFACE_SLOT(ITerrainManager)
MORVA_MODULE_INTERFACE_SLOT(ITerrainPhysics)
MORVA_MODULE_INTERFACE_SLOT(TextRenderingModule)
MORVA_MODULE_INTERFACE_SLOT(IUmbra)
MORVA_MODULE_INTERFACE_SLOT(IVRDevice)
MORVA_MODULE_INTERFACE_SLOT(IVehicles)
MORVA_MODULE_INTERFACE_SLOT(IVideo)
