#pragma once
// The material filling of render nodes on job workers: the same entries as
// BaseRenderer::FillRenderNodeMaterials, but it resolves only loaded materials and takes only
// shared data already built, so it never loads, builds or makes a default material. False
// when any slot would need the main thread (the node then holds the entries taken so far,
// which ReleaseRenderNode gives back) or when no page comes.

class BaseRenderer;
class PagedLinearBuffer;
struct RenderNode;

bool FillRenderNodeMaterialsIfReady(BaseRenderer& renderer, PagedLinearBuffer& buffer, RenderNode& node);
