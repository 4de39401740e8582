// Each kind of collider's shape in world units; the mesh collider's triangles.
#include "engine/physics/collider_kinds.hpp"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {
// Below this a dimension has no volume: Bullet cannot build the shape, and a
// collider scaled to nothing (an object growing into view) is not there yet.
constexpr float kMinExtent = 1e-6f;
}  // namespace

// ---- shapes --------------------------------------------------------------------
std::optional<ColliderShape> BoxCollider::worldShape(const glm::vec3& worldScale) const {
  const glm::vec3 extents = glm::abs(size * worldScale);
  if (std::min({extents.x, extents.y, extents.z}) < kMinExtent) return std::nullopt;
  return ColliderShape{ColliderShape::Kind::Box, extents, 1, 0};
}

std::optional<ColliderShape> SphereCollider::worldShape(const glm::vec3& worldScale) const {
  const glm::vec3 s = glm::abs(worldScale);
  const float r = std::abs(radius) * std::max({s.x, s.y, s.z});
  if (r < kMinExtent) return std::nullopt;
  return ColliderShape{ColliderShape::Kind::Sphere, glm::vec3(r, 0.0f, 0.0f), 1, 0};
}

std::optional<ColliderShape> CapsuleCollider::worldShape(const glm::vec3& worldScale) const {
  const glm::vec3 s = glm::abs(worldScale);
  const int a = static_cast<int>(axis);
  const float across = std::max(s[(a + 1) % 3], s[(a + 2) % 3]);
  const float r = std::abs(radius) * across;
  const float h = std::max(std::abs(height) * s[a], 2.0f * r);
  if (r < kMinExtent) return std::nullopt;
  return ColliderShape{ColliderShape::Kind::Capsule, glm::vec3(r, h, 0.0f), a, 0};
}

void MeshCollider::setMesh(std::vector<glm::vec3> vertices, std::vector<std::uint32_t> indices) {
  vertices_ = std::move(vertices);
  indices_.clear();
  for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
    const bool valid = indices[i] < vertices_.size() && indices[i + 1] < vertices_.size() &&
                       indices[i + 2] < vertices_.size();
    if (valid) indices_.insert(indices_.end(), {indices[i], indices[i + 1], indices[i + 2]});
  }
  ++revision_;
}

void MeshCollider::setTriangles(std::vector<glm::vec3> corners) {
  corners.resize(corners.size() / 3 * 3);
  std::vector<std::uint32_t> indices(corners.size());
  for (std::size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<std::uint32_t>(i);
  setMesh(std::move(corners), std::move(indices));
}

void MeshCollider::onCreated() {
  // Fields read from a scene file land in the members directly; setMesh checks the
  // indices and marks the triangles as new.
  if (revision_ == 0 && !vertices_.empty()) setMesh(std::move(vertices_), std::move(indices_));
}

std::optional<ColliderShape> MeshCollider::worldShape(const glm::vec3& worldScale) const {
  const glm::vec3 s = glm::abs(worldScale);
  if (indices_.empty() || std::min({s.x, s.y, s.z}) < kMinExtent) return std::nullopt;
  return ColliderShape{ColliderShape::Kind::Mesh, worldScale, 1, revision_};
}

}  // namespace eng
