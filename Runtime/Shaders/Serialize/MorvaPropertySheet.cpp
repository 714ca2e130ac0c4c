/*
 * Moves values between a material's saved maps and a runtime sheet. Applying writes only to
 * properties the sheet already has, and the two merging methods add only names the record lacks,
 * so saved values are never overwritten by them.
 */
#include "Runtime/Shaders/Serialize/MorvaPropertySheet.h"

#include "Runtime/Shaders/Base/ShaderPropertySheet.h"
#include "Runtime/Textures/Texture.h"

void MorvaPropertySheet::ApplyToRuntimeSheet(ShaderPropertySheet& sheet) const
{
    for (const auto& entry : m_Floats)
    {
        if (sheet.FindProperty(entry.first.index, kShaderPropFloat) >= 0)
            sheet.SetFloat(entry.first.index, 0, entry.second);
    }
    for (const auto& entry : m_Colors)
    {
        // The kind has to match as well: a saved colour whose name the sheet holds only as a float
        // is skipped.
        if (sheet.FindProperty(entry.first.index, kShaderPropVector) >= 0)
        {
            const ColorRGBAf& c = entry.second;
            sheet.SetVector(entry.first.index, Vector4f(c.r, c.g, c.b, c.a), 0);
        }
    }
    for (const auto& entry : m_TexEnvs)
    {
        if (sheet.FindProperty(entry.first.index, kShaderPropTexture) < 0)
            continue;
        const MorvaTexEnv& env = entry.second;
        // An instance ID of 0 means no reference, so there is nothing to resolve and null is
        // passed on.
        const Texture* texture = env.m_Texture.GetInstanceID() != 0 ? env.m_Texture.Get() : nullptr;
        sheet.SetTextureWithScaleOffset(entry.first.index, texture, env.m_Scale, env.m_Offset);
    }
}

bool MorvaPropertySheet::AddMissingFromRuntimeSheet(const ShaderPropertySheet& sheet)
{
    bool added = false;
    for (int i = sheet.GetKindBegin(kShaderPropFloat); i < sheet.GetKindEnd(kShaderPropFloat); ++i)
        added |= m_Floats.try_emplace(FastPropertyName(sheet.GetNameID(i)), sheet.GetFloat(i)).second;

    for (int i = sheet.GetKindBegin(kShaderPropVector); i < sheet.GetKindEnd(kShaderPropVector); ++i)
    {
        // Companion vectors belong to a texture and are saved through its entry below, not as
        // colours of their own.
        if ((sheet.GetDescriptor(i) & kShaderPropAuxiliary) != 0)
            continue;
        const FastPropertyName name(sheet.GetNameID(i));
        if (m_Colors.find(name) != m_Colors.end())
            continue;
        const Vector4f v = sheet.GetVector(i);
        m_Colors.emplace(name, ColorRGBAf(v.x, v.y, v.z, v.w));
        added = true;
    }

    for (int i = sheet.GetKindBegin(kShaderPropTexture); i < sheet.GetKindEnd(kShaderPropTexture); ++i)
    {
        const FastPropertyName name(sheet.GetNameID(i));
        if (m_TexEnvs.find(name) != m_TexEnvs.end())
            continue;
        // Only scale and offset are taken from the sheet; m_Texture keeps its default. Without a
        // companion the scale stays (1, 1) and the offset (0, 0).
        MorvaTexEnv env;
        Vector4f st;  // as stored: a companion is never colour-converted
        if (sheet.GetTextureAuxiliary(name.index, kTextureAuxScaleOffset, st))
        {
            // A stored (2, 3, 0.5, 0) gives scale (2, 3) and offset (0.5, 0).
            env.m_Scale = Vector2f(st.x, st.y);
            env.m_Offset = Vector2f(st.z, st.w);
        }
        m_TexEnvs.emplace(name, env);
        added = true;
    }
    return added;
}

void MorvaPropertySheet::AddMissingFrom(const MorvaPropertySheet& other)
{
    // emplace leaves an existing entry as it is, so this record's value wins over the other's.
    for (const auto& entry : other.m_Floats)
        m_Floats.emplace(entry.first, entry.second);
    for (const auto& entry : other.m_Colors)
        m_Colors.emplace(entry.first, entry.second);
    for (const auto& entry : other.m_TexEnvs)
        m_TexEnvs.emplace(entry.first, entry.second);
}
