#pragma once
// [SECTION] Lens flares: camera-facing sprites strung along the screen-space line from a
// bright point to the screen centre. A `Flare` asset (class 121) lists the sprites (image of
// its shared texture, place on the line, size, colour); a `LensFlare` component (class 123)
// places one flare at its game object, or towards its forward direction for a directional
// light; a `FlareLayer` (class 124) on a camera's game object makes that camera draw flares.
// The one `FlareManager` keeps a record per lens flare and, per camera with a flare layer, a
// faded brightness per record. Each render of such a camera updates every record's fade for
// it (an occlusion ray per candidate, in job batches of at most 10), then builds the quads in
// one geometry job per drawn flare and draws them with the lens-flare material, one draw per
// run of flares sharing a texture. Main thread; the jobs write only their own slots.
//
//   FlareManager& flares = FlareManager::Get();
//   const int handle = flares.AddFlare();
//   flares.UpdateFlare(handle, flare, position, false, color, ignoreLayers, 1.0f, 3.0f);
//   flares.RenderFlares(camera.GetWorldToCameraMatrix());   // the current camera
//
// Index: [SECTION] Flare, LensFlare, FlareLayer, FlareManager, geometry.

#include <stdint.h>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Objects/BaseObjects/Behaviour.h"
#include "Runtime/Objects/BaseObjects/NamedObject.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"

class Camera;
class Material;
class Texture;
struct MessageData;

// [SECTION] Flare (class 121)
// One sprite. Serialized inside Flare in this order, bools unaligned.
struct FlareElement
{
    uint32_t m_ImageIndex = 0;
    float m_Position = 0.0f;  // 0 at the flare, 1 at the screen centre
    float m_Size = 0.0f;      // percent of the flare's view depth
    ColorRGBAf m_Color{0, 0, 0, 0};
    bool m_UseLightColor = false;
    bool m_Rotate = false;  // turns with the flare's direction from the centre
    bool m_Zoom = false;    // size times brightness
    bool m_Fade = false;    // with m_UseLightColor, colour times brightness

    static const char* GetTypeString() { return "FlareElement"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_ImageIndex, "m_ImageIndex");
        transfer.Transfer(m_Position, "m_Position");
        transfer.Transfer(m_Size, "m_Size");
        transfer.Transfer(m_Color, "m_Color");
        transfer.Transfer(m_UseLightColor, "m_UseLightColor");
        transfer.Transfer(m_Rotate, "m_Rotate");
        transfer.Transfer(m_Zoom, "m_Zoom");
        transfer.Transfer(m_Fade, "m_Fade");
    }
};

// Stored: the name, "m_FlareTexture", "m_TextureLayout", "m_Elements", "m_UseFog".
class Flare : public NamedObject
{
    MORVA_OBJECT_CLASS(Flare, NamedObject)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 121 };
    Flare(MemLabelIdentifier label, CreationMode mode);

    // One element {image 0, position 0, size 0.5, colour (1, 1, 1, 0), light colour, zoom and
    // fade on, rotate off}, layout 0, fog on.
    void Reset() override;

    const dynamic_array<FlareElement>& GetElements() const { return m_Elements; }
    dynamic_array<FlareElement>& GetElements() { return m_Elements; }
    Texture* GetTexture() const;
    void SetTexture(Texture* texture);
    int GetTextureLayout() const { return m_TextureLayout; }
    void SetTextureLayout(int layout) { m_TextureLayout = layout; }
    bool GetUseFog() const { return m_UseFog; }
    void SetUseFog(bool useFog) { m_UseFog = useFog; }

protected:
    ~Flare() override;

private:
    dynamic_array<FlareElement> m_Elements;
    PPtr<Texture> m_FlareTexture;
    int32_t m_TextureLayout = 0;
    bool m_UseFog = true;
};

// [SECTION] LensFlare (class 123)
// Stored after the Behaviour fields: "m_Flare", "m_Color", "m_Brightness", "m_FadeSpeed",
// "m_IgnoreLayers", "m_Directional" (unaligned); no version of its own.
class LensFlare : public Behaviour
{
    MORVA_OBJECT_CLASS(LensFlare, Behaviour)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 123 };
    LensFlare(MemLabelIdentifier label, CreationMode mode);

    // The "OnTransformChanged" handler.
    static void InitializeClass();
    static void CleanupClass() {}

    // Colour (1, 1, 1, 0), brightness 1, fade speed 3, ignore layers 6, not directional.
    void Reset() override;
    // After the base: a registered flare sends its state again unless mode bit 0 is set.
    void AwakeAfterLoad(int mode) override;
    // A record of the manager, then its state; leaving frees the record (handle -1).
    void AddToManager() override;
    void RemoveFromManager() override;

    Flare* GetFlare() const;
    void SetFlare(Flare* flare);
    const ColorRGBAf& GetColor() const { return m_Color; }
    void SetColor(const ColorRGBAf& color);
    float GetBrightness() const { return m_Brightness; }
    void SetBrightness(float brightness);
    float GetFadeSpeed() const { return m_FadeSpeed; }
    void SetFadeSpeed(float fadeSpeed);
    uint32_t GetIgnoreLayers() const { return m_IgnoreLayers; }
    void SetIgnoreLayers(uint32_t layers);
    bool GetDirectional() const { return m_Directional; }
    void SetDirectional(bool directional);
    int GetHandle() const { return m_Handle; }

protected:
    ~LensFlare() override;

private:
    // Position (or forward direction), asset, colour and settings into the record.
    void SendState();
    static void OnTransformChangedMessage(Object* receiver, int, MessageData&);

    PPtr<Flare> m_Flare;
    ColorRGBAf m_Color{0, 0, 0, 0};
    float m_Brightness = 0.0f;
    float m_FadeSpeed = 3.0f;
    uint32_t m_IgnoreLayers = 0;
    int32_t m_Handle = -1;
    bool m_Directional = false;
};

// [SECTION] FlareLayer (class 124): its camera's brightness list while enabled.
class FlareLayer : public Behaviour
{
    MORVA_OBJECT_CLASS(FlareLayer, Behaviour)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 124 };
    FlareLayer(MemLabelIdentifier label, CreationMode mode);

    void AddToManager() override;
    void RemoveFromManager() override;

protected:
    ~FlareLayer() override;

private:
    // The camera the list was made for: the game object's camera may go first.
    Camera* m_Camera = nullptr;
};

// [SECTION] FlareManager
struct FlareRecord
{
    ColorRGBAf color{0, 0, 0, 0};
    Vector3f position{0, 0, 0};  // world position, or a directional flare's forward direction
    InstanceID flare = 0;
    uint32_t ignoreLayers = 0xFFFFFFFFu;
    float brightness = 0.0f;
    float fadeSpeed = 3.0f;
    uint8_t directional = 0;
    uint8_t used = 1;
};

class FlareManager
{
public:
    enum { kRecordsPerVisibilityJob = 10 };

    // Made on first use (renderer label); Destroy at engine shut-down.
    static FlareManager& Get();
    static FlareManager* GetIfExists();
    static void Destroy();

    FlareManager();
    ~FlareManager();
    FlareManager(const FlareManager&) = delete;
    FlareManager& operator=(const FlareManager&) = delete;

    // The first free record again (brightness 0 for every camera), else a new one; its index.
    int AddFlare();
    // Overwrites the record and marks it used; nothing for a handle out of range.
    void UpdateFlare(int handle, Flare* flare, const Vector3f& position, bool directional, const ColorRGBAf& color,
                     uint32_t ignoreLayers, float brightness, float fadeSpeed);
    // Frees the record for the next AddFlare.
    void DeleteFlare(int handle);
    // The camera's list emptied and filled with one 0 per record.
    void AddCamera(Camera& camera);
    void RemoveCamera(Camera& camera);

    // Visibility and fade for the render manager's current camera.
    void Update();
    // Draws the current camera's flares with the lens-flare material.
    void RenderFlares(const Matrix4x4f& worldToCamera);

    const FlareRecord* GetRecord(int handle) const;
    int GetRecordCount() const { return (int)m_Records.size(); }
    // The camera's faded brightness of the record; -1 without a list or record.
    float GetBrightness(const Camera& camera, int handle) const;
    bool HasCamera(const Camera& camera) const;
    // How many visibility jobs the last Update ran, and how many flares the last render drew.
    int GetLastVisibilityJobCount() const { return m_LastVisibilityJobs; }
    int GetLastDrawnFlareCount() const { return m_LastDrawnFlares; }
    Material* GetMaterial() const;

private:
    struct CameraBrightness
    {
        const Camera* camera;
        dynamic_array<float>* brightness;
    };
    CameraBrightness* FindCamera(const Camera& camera) const;

    dynamic_array<CameraBrightness> m_Cameras;  // by address
    dynamic_array<FlareRecord> m_Records;
    InstanceID m_Material = kInstanceIDNone;
    int m_LastVisibilityJobs = 0;
    int m_LastDrawnFlares = 0;
};

// [SECTION] Geometry
// The image's texture rectangle: u0, v0 (from the top), u1, v1, each edge shrunk by half a
// texel (halfTexel in u and v) except the left and top edges of layout 1's images 0-2.
Vector4f GetFlareImageRect(int layout, uint32_t image, const Vector2f& halfTexel);

// What one flare's geometry job reads.
struct FlareGeometryInput
{
    Matrix4x4f worldToCamera;
    Matrix4x4f cameraToWorld;
    Vector3f cameraPosition;
    Vector3f cameraUp;  // world space
    ColorRGBAf color;   // the record's
    Vector3f position;  // the record's
    float brightness;   // record x camera
    float fogDensity;
    float twiceNear;
    Vector2f halfTexel;
    const FlareElement* elements;
    int32_t elementCount;
    int32_t layout;
    uint32_t firstVertex;  // of this flare in the chunk
    bool directional;
    bool useFog;
    bool stereo;
    bool linear;  // linear colour space
};

struct FlareVertex
{
    Vector3f position;
    ColorRGBA32 color;
    Vector2f uv;
};
static_assert(sizeof(FlareVertex) == 24);

// Four vertices and six indices (from firstVertex) per element.
void BuildFlareGeometry(const FlareGeometryInput& input, FlareVertex* vertices, uint16_t* indices);

// The right and up axes of a frame looking along forward with up as the hint, fallbackUp
// when that fails; false (identity axes) when both fail.
bool BuildFacingBasis(const Vector3f& forward, const Vector3f& up, const Vector3f& fallbackUp, Vector3f& right,
                      Vector3f& outUp);
