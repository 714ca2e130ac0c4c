#pragma once
// The renderer box the navigation components fit their size to when reset in context.

class GameObject;
struct AABB;

// The object's renderer bounds in its local space (its world bounds through the
// world-to-local matrix); false and a zero box without a renderer or with empty bounds.
bool CalculateNavMeshLocalAABB(GameObject& gameObject, AABB& bounds);
