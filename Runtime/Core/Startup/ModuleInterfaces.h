#pragma once
// [SECTION] Module interface slots.
// Modules reach each other only through these interfaces. A module stores its object in
// its slot when it initialises and null when it shuts down; callers treat null as an absent
// module. Written on the main thread at start-up and shut-down, read while the engine runs.

class IAnimation;
class IAnimationStateNetworkProvider;
class IAudio;
class ICloth;
class IEnlighten;
class IIMGUI;
class IParticleSystem;
class IPhysics;
class IPhysics2D;
class IRaycast;
class ITerrainManager;
class ITerrainPhysics;
class TextRenderingModule;
class IUmbra;
class IVRDevice;
class IVehicles;
class IVideo;

IAnimation* GetIAnimation();
void SetIAnimation(IAnimation* module);
IAnimationStateNetworkProvider* GetIAnimationStateNetworkProvider();
void SetIAnimationStateNetworkProvider(IAnimationStateNetworkProvider* module);
IAudio* GetIAudio();
void SetIAudio(IAudio* module);
ICloth* GetICloth();
void SetICloth(ICloth* module);
IEnlighten* GetIEnlighten();
void SetIEnlighten(IEnlighten* module);
IIMGUI* GetIIMGUI();
void SetIIMGUI(IIMGUI* module);
IParticleSystem* GetIParticleSystem();
void SetIParticleSystem(IParticleSystem* module);
IPhysics* GetIPhysics();
void SetIPhysics(IPhysics* module);
IPhysics2D* GetIPhysics2D();
void SetIPhysics2D(IPhysics2D* module);
IRaycast* GetIRaycast();
void SetIRaycast(IRaycast* module);
ITerrainManager* GetITerrainManager();
void SetITerrainManager(ITerrainManager* module);
ITerrainPhysics* GetITerrainPhysics();
void SetITerrainPhysics(ITerrainPhysics* module);
TextRenderingModule* GetTextRenderingModule();
void SetTextRenderingModule(TextRenderingModule* module);
IUmbra* GetIUmbra();
void SetIUmbra(IUmbra* module);
IVRDevice* GetIVRDevice();
void SetIVRDevice(IVRDevice* module);
IVehicles* GetIVehicles();
void SetIVehicles(IVehicles* module);
IVideo* GetIVideo();
void SetIVideo(IVideo* module);
