#pragma once
// What the particle scenarios that draw share: the vertex-colour material of the scene's own,
// a black orthographic camera 4 units high, the camera's square target (the player has no
// back buffer: a surfaceless context), the target read back and a pixel's character in the
// records' text maps.

#include <stdint.h>

#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/ParticleSystem/Tests/ParticleShaderTestSupport.h"
#include "Runtime/Scripting/Tests/Scenarios/PlayerScenarioSupport.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/Image/ImageView.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TextureFormat.h"

namespace particlescenario
{
    // The shader and its material as level objects; material gets the material's ID.
    inline void MakeVertexColorMaterial(const char* shaderName, std::vector<Object*>& assets, InstanceID& material)
    {
        Shader* shader = particletest::BuildVertexColorParticleShader(shaderName, false);
        CHECK(shader != nullptr);
        if (shader == nullptr)
            return;
        Material* made = Material::CreateMaterial(shader, 0);
        material = made->GetInstanceID();
        assets = {shader, made};
    }

    // Orthographic, 4 units high, drawn after the others, cleared to black.
    inline void SetBlackOrthographicView(GameObject& view, void*)
    {
        Camera* camera = view.QueryComponent<Camera>();
        camera->SetOrthographic(true);
        camera->SetOrthographicSize(2.0f);
        camera->SetClearFlags(2);
        camera->SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));
        camera->SetDepth(10.0f);
        camera->SetHDR(false);
        camera->SetAllowMSAA(false);
    }

    // A size x size target the camera draws into; the caller destroys it.
    inline RenderTexture* MakeCameraTarget(Camera& camera, int size)
    {
        RenderTexture* target = MORVA_NEW(RenderTexture, kMemTexture)(kMemTexture, kCreateObjectDefault);
        target->AssignNewInstanceID();
        target->SetWidth(size);
        target->SetHeight(size);
        target->AwakeAfterLoad(0);
        camera.SetTargetTexture(target);
        return target;
    }

    // The target's pixels as RGBA bytes, bottom row first; false when the device read nothing.
    inline bool ReadTarget(RenderTexture& target, int size, std::vector<uint8_t>& rgba)
    {
        rgba.assign((size_t)size * size * 4, 0);
        ImageView view(size, size, size * 4, kTexFormatRGBA32, rgba.data());
        RenderTexture::SetActive(&target);
        const bool read = GetGraphicsDevice().ReadbackImage(view, 0, 0, size, size, 0, 0);
        RenderTexture::SetActive(nullptr);
        return read;
    }

    // A pixel in a text map: '.' dark, 'r', 'g' or 'b' when that channel is more than twice
    // the others, else 'w'.
    inline char PixelCharacter(const uint8_t* rgba)
    {
        const int r = rgba[0], g = rgba[1], b = rgba[2];
        const int most = r > g ? (r > b ? r : b) : (g > b ? g : b);
        if (most < 48)
            return '.';
        if (r > 2 * b && r > 2 * g)
            return 'r';
        if (b > 2 * r && b > 2 * g)
            return 'b';
        if (g > 2 * r && g > 2 * b)
            return 'g';
        return 'w';
    }
}
