// GlRenderer: the frame passes (see gl_renderer.hpp for their order).
//
// Sections: [set-up]  [gathering]  [shadow pass]  [cameras]  [instancing]
//           [state cache]. What is drawn over the lit objects (outlines,
//           particles, the UI) is in gl_renderer_overlays.cpp.
#include "engine/render/gl_renderer.hpp"

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/engine.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/light.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/outline.hpp"
#include "engine/render/particle_burst.hpp"
#include "engine/render/point_light.hpp"
#include "engine/render/screenshot.hpp"
#include "engine/render/shadow_fit.hpp"
#include "engine/render/sky_gradient.hpp"

namespace eng {

namespace {

// A 1x1 texture of one colour, sampled without filtering.
GLuint onePixelTexture(std::array<std::uint8_t, 4> rgba) {
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  return name;
}

Material& defaultMaterial() {
  static Material m(glm::vec4(1.0f));
  return m;
}

// Equal looks share the lit shader's material uniforms (colour, gloss and
// specular are per instance).
bool sameLook(const Material& a, const Material& b) {
  return a.texture == b.texture && a.unlit == b.unlit && a.waves == b.waves;
}

// A variant of a program's source: `name` defined on the line after "#version 300 es".
std::string withDefine(const char* source, const char* name) {
  std::string s(source);
  const std::size_t eol = s.find('\n');
  return s.insert(eol + 1, std::string("#define ") + name + " 1\n");
}

bool flat(const Mesh& m) {
  glm::vec3 e = m.boundsMax() - m.boundsMin();
  return std::min({e.x, e.y, e.z}) < 1e-4f;
}

// The sphere around a mesh's bounds in world space: cheap to test against six
// planes and never smaller than the mesh however the model turns or stretches it.
void boundingSphere(const Mesh& m, const glm::mat4& model, glm::vec3& centre, float& radius) {
  const glm::vec3 lo = m.boundsMin(), hi = m.boundsMax();
  centre = glm::vec3(model * glm::vec4((lo + hi) * 0.5f, 1.0f));
  const float stretch = std::sqrt(std::max({glm::dot(glm::vec3(model[0]), glm::vec3(model[0])),
                                            glm::dot(glm::vec3(model[1]), glm::vec3(model[1])),
                                            glm::dot(glm::vec3(model[2]), glm::vec3(model[2]))}));
  radius = glm::length(hi - lo) * 0.5f * stretch;
}

// What goes into the shadow map. Flat meshes stay out: the floor they usually are
// would only shadow itself, and a plane the light meets edge-on covers nothing.
bool castsShadow(const GlRenderer::DrawItem& d) {
  return d.castShadows && !d.material->transparent() && !d.material->unlit && !flat(*d.mesh);
}
}  // namespace

// ---- [set-up] -------------------------------------------------------------------

bool GlRenderer::isCpuRasteriser(std::string_view rendererName) {
  for (std::string_view cpu : {"llvmpipe", "softpipe", "SwiftShader"})
    if (rendererName.find(cpu) != std::string_view::npos) return true;
  return false;
}

std::unique_ptr<GlRenderer> GlRenderer::create(glm::ivec2 screen, Options options) {
  std::unique_ptr<GlRenderer> r(new GlRenderer());
  gpu::setAvailable(true);
  if (!r->init(screen, options)) {
    r.reset();
    gpu::setAvailable(false);
    return nullptr;
  }
  return r;
}

bool GlRenderer::init(glm::ivec2 screen, Options o) {
  setScreenSize(screen);
  const std::string waterVertex = withDefine(shaders::kLitVertex, "WATER"),
                    waterFragment = withDefine(shaders::kLitFragment, "WATER");
  if (!lit_.build("lit", shaders::kLitVertex, shaders::kLitFragment) ||
      !litWater_.build("lit water", waterVertex.c_str(), waterFragment.c_str()) ||
      !depth_.build("shadow depth", shaders::kDepthVertex, shaders::kDepthFragment) ||
      !outline_.build("outline", shaders::kOutlineVertex, shaders::kOutlineFragment) ||
      !particle_.build("particles", shaders::kParticleVertex, shaders::kParticleFragment) ||
      !ui_.build("ui", shaders::kUiVertex, shaders::kUiFragment) ||
      !sky_.build("sky", shaders::kSkyVertex, shaders::kSkyFragment))
    return false;
  skyU_ = SkyUniforms::lookUp(sky_);
  glGenVertexArrays(1, &skyVao_);
  litU_ = LitUniforms::lookUp(lit_);
  glUseProgram(lit_.id());
  glUniform1i(litU_.texture, 0);
  glUniform1i(litU_.shadowMap, 1);
  litWaterU_ = LitUniforms::lookUp(litWater_);
  glUseProgram(litWater_.id());
  glUniform1i(litWaterU_.texture, 0);
  glUniform1i(litWaterU_.shadowMap, 1);
  depthU_ = DepthUniforms::lookUp(depth_);
  outlineU_ = OutlineUniforms::lookUp(outline_);
  particleU_ = ParticleUniforms::lookUp(particle_);
  glUseProgram(particle_.id());
  glUniform1i(particleU_.texture, 0);
  uiU_ = UiUniforms::lookUp(ui_);
  glUseProgram(ui_.id());
  glUniform1i(uiU_.texture, 0);
  glUniform1i(uiU_.texture2, 3);  // a batch's second texture (0 the lit passes', 1 shadows, 2 casters)
  glUseProgram(0);

  GLint maxSamples = 1;
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  samples_ = std::clamp(o.msaaSamples, 1, std::max(1, static_cast<int>(maxSamples)));
  shadowSize_ = std::clamp(o.shadowMapSize, 256, 8192);
  // The shadow map is made by the first shadow pass that needs it: a start-up
  // screen without a shadowing light does not wait for its memory.

  whiteTex_ = onePixelTexture({255, 255, 255, 255});
  // What a released image of a shared UI batch samples: its triangles draw as nothing.
  clearTex_ = onePixelTexture({0, 0, 0, 0});

  const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  if (isCpuRasteriser(name ? name : "")) pieceVertices_ = kCpuPieceVertices;

  createOverlayBuffers();
  // The multisampled screen buffer is made by render(): a first frame that draws no
  // camera to the screen (the splash) goes out without waiting for its memory.
  return true;
}

GlRenderer::~GlRenderer() {
  if (!gpu::available()) return;
  screenBuffer_.release();
  shadowMap_.release();
  casterBatch_.release();
  for (auto& b : litBatches_) b->release();
  for (KeptView& k : keptViews_) k.release();
  glDeleteTextures(1, &whiteTex_);
  glDeleteTextures(1, &clearTex_);
  GLuint vaos[] = {particleVao_, uiVao_, skyVao_};
  glDeleteVertexArrays(3, vaos);
  GLuint bufs[] = {particleVbo_, particleIbo_, uiVbo_};
  glDeleteBuffers(3, bufs);
  for (const InstanceBuffer& b : instanceBuffers_) glDeleteBuffers(1, &b.name);
  // Meshes and textures still alive keep names of this context: forget them.
  gpu::setAvailable(false);
}

// ---- [gathering] -------------------------------------------------------------------

void GlRenderer::gather(Engine& engine) {
  items_.clear();
  cameras_.clear();
  bursts_.clear();
  light_ = nullptr;
  skyGradient_ = nullptr;
  pointLightCount_ = 0;
  engine.forEachLoadedScene([&](const Scene& scene) {
    for (auto& o : scene.objects()) {
      if (o->isDestroyed() || !o->activeInHierarchy()) continue;
      for (auto& c : o->components()) {
        if (c->isDestroyed()) continue;
        Component* comp = c.get();
        if (auto* mr = dynamic_cast<MeshRenderer*>(comp)) {
          if (!mr->mesh || mr->mesh->indices.empty()) continue;
          Outline* outline = o->getComponent<Outline>();
          if (outline && !outline->showing()) outline = nullptr;
          // A disabled renderer still shapes its object's outline: an empty target
          // slot shows only its highlight while the player aims at it.
          const bool visible = mr->isLive();
          if (!visible && !outline) continue;
          const glm::mat4 model = o->transform().worldMatrix();
          // A zero scale (objects waiting their turn) covers no pixel and casts no
          // shadow: drawing it would only cost a call.
          if (std::abs(glm::determinant(glm::mat3(model))) < 1e-12f) continue;
          items_.push_back({mr->mesh.get(), mr->material ? mr->material.get() : &defaultMaterial(), outline,
                            model, glm::transpose(glm::inverse(glm::mat3(model))), o->layer,
                            mr->castShadows && visible, mr->receiveShadows, visible, 0.0f, glm::vec3(0.0f),
                            0.0f});
          boundingSphere(*mr->mesh, model, items_.back().centre, items_.back().radius);
          items_.back().litMesh = mr->mesh.get();
          continue;
        }
        if (!c->isLive()) continue;
        if (auto* cam = dynamic_cast<Camera*>(comp)) {
          cameras_.push_back(cam);
        } else if (auto* l = dynamic_cast<Light*>(comp)) {
          if (!light_) light_ = l;
        } else if (auto* pl = dynamic_cast<PointLight*>(comp)) {
          if (pointLightCount_ < PointLight::kMaxPointLights) pointLights_[pointLightCount_++] = pl;
        } else if (auto* sky = dynamic_cast<SkyGradient*>(comp)) {
          if (!skyGradient_) skyGradient_ = sky;
        } else if (auto* b = dynamic_cast<ParticleBurst*>(comp)) {
          if (b->isPlaying()) bursts_.push_back(b);
        }
      }
    }
  });
  pickDetail();
  // Opaque before transparent; within each, by batch key (look, then mesh), so
  // that equal draws sit side by side and become one instanced call. Opaque
  // shadow casters go before what casts none (floors, ground, backdrops): those
  // are mostly behind the casters, so their hidden pixels fail the depth test
  // before they are shaded, which a CPU rasterizer feels. What casts none but
  // shares its mesh with a caster (small scenery) goes with the casters, so it
  // joins their instanced call. Silhouette-only draws come last, so whatever
  // stands in front of them hides their mark.
  casterMeshes_.clear();
  for (const DrawItem& d : items_)
    if (d.visible && castsShadow(d)) casterMeshes_.push_back(d.litMesh);
  std::sort(casterMeshes_.begin(), casterMeshes_.end());
  casterMeshes_.erase(std::unique(casterMeshes_.begin(), casterMeshes_.end()), casterMeshes_.end());
  // Ranked once per item, not in every comparison of the sort.
  for (DrawItem& d : items_) {
    const bool withCasters =
        castsShadow(d) || std::binary_search(casterMeshes_.begin(), casterMeshes_.end(), d.litMesh);
    d.opaqueRank = !d.visible ? 2 : withCasters ? 0 : 1;
  }
  // items_ stays in scene order (the shadow casters are picked and matched in it);
  // the lit passes and outlines go through drawOrder_, sorted from last frame's.
  // Ties fall to scene order, so the order is one and the same however it was reached.
  drawOrder_.sort(items_.size(), [&](std::uint32_t ia, std::uint32_t ib) {
    const DrawItem &a = items_[ia], &b = items_[ib];
    const bool ta = a.visible && a.material->transparent(), tb = b.visible && b.material->transparent();
    if (ta != tb) return tb;
    if (!ta && a.opaqueRank != b.opaqueRank) return a.opaqueRank < b.opaqueRank;
    const auto ka = batchKey(a), kb = batchKey(b);
    if (ka != kb) return ka < kb;
    if (a.material->id() != b.material->id()) return a.material->id() < b.material->id();
    return ia < ib;
  });
  // Render-texture cameras first (their images may be shown by screen cameras),
  // then by depth; equal depths keep scene order. Insertion sort: stable, and
  // unlike std::stable_sort it needs no buffer (a frame allocates nothing).
  auto before = [](const Camera* a, const Camera* b) {
    const bool ra = a->targetTexture != nullptr, rb = b->targetTexture != nullptr;
    if (ra != rb) return ra;
    return a->depth < b->depth;
  };
  for (std::size_t i = 1; i < cameras_.size(); ++i)
    for (std::size_t j = i; j > 0 && before(cameras_[j], cameras_[j - 1]); --j)
      std::swap(cameras_[j], cameras_[j - 1]);
}

void GlRenderer::pickDetail() {
  // Pixels per world unit at clip depth w = 1, for each camera; a sphere then
  // spans radius * scale / w pixels. Outlined items keep their own mesh: the
  // hull drawn around the silhouette is made from it.
  struct View {
    glm::mat4 viewProjection;
    float scale;
  };
  std::array<View, 8> views{};
  std::size_t viewCount = 0;
  for (const Camera* cam : cameras_) {
    if (viewCount == views.size()) break;
    views[viewCount++] = {cam->viewProjection(),
                          std::abs(cam->projectionMatrix()[1][1]) * 0.5f * cam->pixelRect().w};
  }
  // Without a camera nothing is drawn lit; past the table's size, full detail.
  if (viewCount == 0 || cameras_.size() > views.size()) return;
  for (DrawItem& d : items_) {
    if (!d.mesh->coarser || d.outline) continue;
    float pixels = 0.0f;
    for (std::size_t v = 0; v < viewCount && pixels < 1e30f; ++v) {
      const float w = (views[v].viewProjection * glm::vec4(d.centre, 1.0f)).w;
      // Reaching the eye's plane: as large as it gets.
      pixels = w <= d.radius ? 1e30f : std::max(pixels, d.radius * views[v].scale / w);
    }
    d.litMesh = d.mesh->forScreenRadius(pixels);
  }
}

// ---- [shadow pass] -------------------------------------------------------------

void GlRenderer::shadowPass(Engine& engine) {
  shadowActive_ = false;
  if (!light_ || !light_->shadows || light_->shadowStrength <= 0.0f) return;
  if (!shadowMap_.ready() && !shadowMapTried_) {
    shadowMapTried_ = true;
    shadowMap_.create(shadowSize_);  // without one, shadows are off
  }
  if (!shadowMap_.ready()) return;
  glm::vec3 dir = light_->object().transform().forward();
  dir = glm::dot(dir, dir) > 0 ? glm::normalize(dir) : glm::vec3(0, -1, 0);
  // Fit the light's box to what the main camera sees of the receivers, up to the
  // light's shadow distance, so the map's texels go where the player looks.
  ShadowFit fit(dir);
  // A square is kept only in the light space it was fitted in.
  if (dir != shadowSquareLight_) shadowSquare_ = {};
  fit.keep(shadowSquare_);
  // A view that leaves its square gets a quarter of its width of room on every
  // side: an orbiting camera then keeps one map for many frames.
  fit.room(0.25f);
  int casters = 0;
  for (const DrawItem& d : items_) {
    const bool lit = d.visible && !d.material->transparent() && !d.material->unlit;
    if (lit && d.receiveShadows) fit.addReceiver(d.model, d.mesh->boundsMin(), d.mesh->boundsMax());
    if (!castsShadow(d)) continue;
    ++casters;
    fit.addCaster(d.model, d.mesh->boundsMin(), d.mesh->boundsMax());
  }
  if (casters == 0) return;
  stats_.shadowCasters = casters;
  bool fitted = false;
  if (Camera* cam = Camera::main(engine); cam && !cam->targetTexture) {
    fit.addView(ShadowFit::viewSlice(cam->viewProjection(), cam->nearClip, cam->farClip,
                                     std::max(light_->shadowDistance, cam->nearClip + 0.1f)));
    fitted = fit.fit(shadowSize_);
  }
  if (fitted) {
    lightViewProjection_ = fit.viewProjection();
    shadowTexelWorld_ = fit.texelWorld();
    shadowSquare_ = fit.square();
    shadowSquareLight_ = dir;
  } else {
    fitToCasters(dir);
    shadowSquare_ = {};
  }
  drawShadowCasters(dir);
}

void GlRenderer::fitToCasters(glm::vec3 dir) {
  // Without a main camera on the screen: a box around the casters. Flat meshes
  // (planes) are left out: they cannot shadow the ground they are, and a large
  // floor would spread the map's texels thin.
  glm::vec3 lo(1e30f), hi(-1e30f);
  for (const DrawItem& d : items_) {
    if (!castsShadow(d)) continue;
    const glm::vec3 bmin = d.mesh->boundsMin(), bmax = d.mesh->boundsMax();
    for (int i = 0; i < 8; ++i) {
      glm::vec3 p((i & 1) ? bmax.x : bmin.x, (i & 2) ? bmax.y : bmin.y, (i & 4) ? bmax.z : bmin.z);
      glm::vec3 w = glm::vec3(d.model * glm::vec4(p, 1.0f));
      lo = glm::min(lo, w);
      hi = glm::max(hi, w);
    }
  }
  if (lo.x > hi.x) lo = hi = glm::vec3(0);
  const glm::vec3 centre = (lo + hi) * 0.5f;
  const float radius = std::max(0.5f, glm::length(hi - lo) * 0.5f);
  const glm::vec3 up = std::abs(dir.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
  const glm::mat4 view = glm::lookAt(centre - dir * radius * 2.0f, centre, up);
  const glm::mat4 proj = glm::ortho(-radius, radius, -radius, radius, radius * 0.5f, radius * 3.5f);
  lightViewProjection_ = proj * view;
  shadowTexelWorld_ = 2.0f * radius / static_cast<float>(shadowSize_);
}

void GlRenderer::drawShadowCasters(glm::vec3 dir) {
  pickShadowCasters(dir);
  stats_.shadowCastersDrawn = static_cast<int>(shadowOrder_.size());
  // Both lists are in scene order (items_'s), which a change of detail elsewhere
  // in the draw order leaves alone: the kept casters are matched in it.
  shadowActive_ = true;
  // The map depends on the light's box and on the casters in it (mesh and place).
  // While those are unchanged and it holds every caster this frame's view needs,
  // last frame's map is this frame's: a caster drawn then whose shadow now falls
  // outside the view changes no pixel of it.
  bool same = shadowMapKept_ && keptLightViewProjection_ == lightViewProjection_ &&
              keptCasters_.size() == shadowInBox_.size();
  for (std::size_t k = 0, n = 0; same && k < shadowInBox_.size(); ++k) {
    const DrawItem& d = items_[shadowInBox_[k]];
    const KeptCaster& c = keptCasters_[k];
    const bool needed = n < shadowOrder_.size() && shadowOrder_[n] == shadowInBox_[k];
    n += needed ? 1 : 0;
    same =
        c.mesh == d.mesh && c.stamp == d.mesh->contentStamp() && c.model == d.model && (c.drawn || !needed);
  }
  if (same) return;
  // By mesh for the instanced draws (only a redraw needs it).
  const auto byMesh = [&](std::uint32_t a, std::uint32_t b) {
    return items_[a].mesh != items_[b].mesh ? items_[a].mesh < items_[b].mesh : a < b;
  };
  std::sort(shadowOrder_.begin(), shadowOrder_.end(), byMesh);
  keptLightViewProjection_ = lightViewProjection_;
  keptCasters_.clear();
  for (std::uint32_t i : shadowInBox_) {
    const bool drawn = std::binary_search(shadowOrder_.begin(), shadowOrder_.end(), i, byMesh);
    keptCasters_.push_back({items_[i].mesh, items_[i].mesh->contentStamp(), items_[i].model, drawn});
  }
  shadowMapKept_ = true;
  ++stats_.shadowMapDraws;
  ++shadowMapVersion_;

  shadowMap_.bindForDrawing();
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_STENCIL_TEST);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  glDepthFunc(GL_LESS);
  // The faces turned to the light go into the map, so a shadow starts right where
  // its caster meets the ground (back faces would leave a lit seam there). Lit
  // faces keep clear of their own depth by the slope offset here and the normal
  // offset of the lookup (kLitVertex). The light's view is right-handed GL, so
  // outward faces are counter-clockwise there.
  glEnable(GL_CULL_FACE);
  glFrontFace(GL_CCW);
  glCullFace(GL_BACK);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.5f, 2.0f);
  useProgram(depth_.id());
  glUniformMatrix4fv(depthU_.lightViewProjection, 1, GL_FALSE, glm::value_ptr(lightViewProjection_));
  if (casterBatchOn_ && drawShadowCastersBatched()) {
    glDisable(GL_POLYGON_OFFSET_FILL);
    return;
  }
  // Depth only: casters of one mesh are one draw, whatever they look like.
  instances_.clear();
  for (std::uint32_t i : shadowOrder_)
    instances_.push_back({items_[i].model, items_[i].normalMatrix, {}, {}});
  uploadInstances();
  for (std::size_t i = 0; i < shadowOrder_.size();) {
    Mesh* mesh = items_[shadowOrder_[i]].mesh;
    std::size_t j = i + 1;
    while (j < shadowOrder_.size() && items_[shadowOrder_[j]].mesh == mesh) ++j;
    drawInstances(mesh, i, j - i);
    ++stats_.shadowDrawCalls;
    i = j;
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
}

bool GlRenderer::drawShadowCastersBatched() {
  batchMeshes_.clear();
  batchTexels_.clear();
  for (std::uint32_t i : shadowOrder_) {
    batchMeshes_.push_back(items_[i].mesh);
    const glm::mat4& m = items_[i].model;
    batchTexels_.insert(batchTexels_.end(), {m[0], m[1], m[2], m[3]});
  }
  if (batchMeshes_.empty() || !MeshBatch::fits(batchMeshes_) || !casterBatch_.worthPreparing(batchMeshes_))
    return false;
  if (!depthBatchTried_) {
    depthBatchTried_ = true;
    if (depthBatch_.build("shadow depth batch", shaders::kDepthBatchVertex, shaders::kDepthFragment)) {
      depthBatchU_ = DepthUniforms::lookUp(depthBatch_);
      glUseProgram(depthBatch_.id());
      glUniform1i(depthBatchU_.models, 2);
      currentProgram_ = 0;  // the bound program is no longer the one the cache knows
    }
  }
  if (depthBatch_.id() == 0) return false;
  useProgram(depthBatch_.id());
  glUniformMatrix4fv(depthBatchU_.lightViewProjection, 1, GL_FALSE, glm::value_ptr(lightViewProjection_));
  // Texture unit 2: 0 is the lit passes' (cached), 1 the shadow map's.
  const int indexCount = casterBatch_.prepare(batchMeshes_, batchTexels_, 2);
  currentMesh_ = nullptr;  // its vertex array is bound now
  glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_INT, nullptr);
  ++stats_.drawCalls;
  ++stats_.shadowDrawCalls;
  return true;
}

void GlRenderer::pickShadowCasters(glm::vec3 dir) {
  // A caster changes a pixel only where its shadow lands on a receiver in view:
  // its sphere (widened by the filter's reach) swept along the light no deeper
  // than the deepest such receiver. A caster whose sweep stays outside every
  // camera's view, or one outside the light's box, is left out.
  const Frustum lightView = Frustum::of(lightViewProjection_);
  cameraViews_.clear();
  for (const Camera* cam : cameras_) cameraViews_.push_back(Frustum::of(cam->viewProjection()));
  const auto inSomeView = [&](const DrawItem& d) {
    return std::any_of(cameraViews_.begin(), cameraViews_.end(),
                       [&](const Frustum& view) { return !view.excludesSphere(d.centre, d.radius); });
  };
  float deepest = -1e30f;  // along the light
  for (const DrawItem& d : items_)
    if (d.visible && d.receiveShadows && inSomeView(d))
      deepest = std::max(deepest, glm::dot(dir, d.centre) + d.radius);
  // The lookup reads a couple of texels around a point and fades over the softness.
  const float filterReach = 2.0f * shadowTexelWorld_ + std::max(light_->shadowSoftness, 0.0f);
  shadowOrder_.clear();
  shadowInBox_.clear();
  // A box with room for a moving view takes every caster in it, so the map still
  // holds what the view needs after it moves on inside the box.
  const bool all = shadowSquare_.roomy;
  for (std::uint32_t i = 0; i < items_.size(); ++i) {
    const DrawItem& d = items_[i];
    if (!castsShadow(d)) continue;
    if (lightView.excludesSphere(d.centre, d.radius)) continue;
    shadowInBox_.push_back(i);
    if (all) {
      shadowOrder_.push_back(i);
      continue;
    }
    const float r = d.radius + filterReach;
    const float reach = deepest - glm::dot(dir, d.centre) + r;
    if (reach < 0.0f) continue;  // every receiver in view lies before it
    const glm::vec3 end = d.centre + dir * reach;
    const bool seen = std::any_of(cameraViews_.begin(), cameraViews_.end(), [&](const Frustum& view) {
      return !view.excludesSweptSphere(d.centre, end, r);
    });
    if (seen) shadowOrder_.push_back(i);
  }
}

// ---- [cameras] -------------------------------------------------------------------

void GlRenderer::render(Engine& engine) {
  stats_ = {};
  pieceSubmitted_ = 0;
  nextInstanceBuffer_ = 0;
  nextLitBatch_ = 0;
  measureFps(engine.time().unscaledDeltaTime);
  UiDrawList& ui = UiDrawList::of(engine);
  ui.setImageAtlasOn(uiImageAtlas_);
  ui.setPageSharing(uiImageAtlas_ && uiPageSharing_);
  ui.rebuild();
  currentProgram_ = 0;
  currentTexture0_ = ~0u;
  currentMesh_ = nullptr;
  currentMaterial_ = nullptr;
  glActiveTexture(GL_TEXTURE0);

  // The water's two swells repeat together every 20 pi seconds (kLitVertex).
  time_ = static_cast<float>(std::fmod(engine.time().time, 20.0 * 3.14159265358979));
  gather(engine);
  // Made (or remade at a new size) once a camera draws to the screen, and otherwise
  // on the frame after the first: a screen-space first frame is on the screen
  // sooner, and the next scene's first camera frame does not pay for the buffer.
  if (framesRendered_ > 0 ||
      std::any_of(cameras_.begin(), cameras_.end(), [](const Camera* c) { return !c->targetTexture; }))
    screenBuffer_.resize(screenSize_, samples_);
  ++framesRendered_;
  shadowPass(engine);
  shadowMap_.bindForSampling(1);

  bool screenCleared = false;
  for (KeptView& k : keptViews_) k.seen = k.drawn = k.kept = false;
  for (std::size_t c = 0; c < cameras_.size(); ++c) {
    Camera* cam = cameras_[c];
    KeptView* keep = nullptr;
    const bool kept = viewKeepOn_ && viewKept(c, keep);
    if (kept) ++stats_.viewsKept;
    if (cam->targetTexture) {
      if (!kept) {
        if (!cam->targetTexture->bindFramebuffer()) continue;
        currentTexture0_ = ~0u;  // bindFramebuffer may bind the colour texture
        drawCamera(*cam, cam->targetTexture->height());
        if (keep) keep->holds = true;  // the texture itself keeps the image
      }
    } else {
      screenBuffer_.bindForDrawing();
      if (!screenCleared) {
        // Whatever no camera covers is black, not last frame's image.
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0, 0, 0, 1);
        glDepthMask(GL_TRUE);
        glStencilMask(0xFF);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        screenCleared = true;
      }
      if (!kept) drawCamera(*cam, screenSize_.y);
    }
    if (keep) {
      keep->drawn = !kept;
      keep->kept = kept;
    }
    ++stats_.cameras;
  }
  // Views of cameras gone from the frame free their copies.
  keptViews_.erase(std::remove_if(keptViews_.begin(), keptViews_.end(),
                                  [](KeptView& k) {
                                    if (!k.seen) k.release();
                                    return !k.seen;
                                  }),
                   keptViews_.end());
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glDisable(GL_SCISSOR_TEST);
  if (screenCleared) {
    screenBuffer_.resolveToScreen();
    // Kept screen views: this frame's image copied out, or last frame's copied
    // back over what the resolve left there (before the UI goes on top).
    for (KeptView& k : keptViews_) {
      if (k.camera->targetTexture) continue;
      if (k.drawn)
        k.holds = k.copyFromScreen();
      else if (k.kept)
        k.copyToScreen();
    }
    currentTexture0_ = ~0u;  // the copies bind their texture
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  } else {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);

  drawUi(ui);
  if (fpsCounter == FpsCounterMode::Shown) {
    buildFpsOverlay();
    drawUi(fpsList_);
  }
  glBindVertexArray(0);
  currentMesh_ = nullptr;
}

glm::ivec4 GlRenderer::glViewRect(const Camera& cam, int th) const {
  const glm::vec4 r = cam.pixelRect();
  const int x = static_cast<int>(std::lround(r.x)), w = static_cast<int>(std::lround(r.z));
  const int h = static_cast<int>(std::lround(r.w));
  const int y = th - static_cast<int>(std::lround(r.y)) - h;  // GL counts rows from the bottom
  return {x, y, w, h};
}

bool GlRenderer::viewKept(std::size_t index, KeptView*& keep) {
  keep = nullptr;
  Camera& cam = *cameras_[index];
  // Only a view that clears all of itself is its own image: one drawn over what
  // is already there would need that too.
  if (cam.clear != CameraClear::Colour && cam.clear != CameraClear::Sky) return false;
  glm::ivec4 rect(0);
  if (!cam.targetTexture) {
    if (windowSampleBuffers_ < 0) {
      // The copies are plain blits from and to the window's framebuffer.
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      GLint n = 0;
      glGetIntegerv(GL_SAMPLE_BUFFERS, &n);
      windowSampleBuffers_ = n;
    }
    if (windowSampleBuffers_ != 0) return false;
    rect = glViewRect(cam, screenSize_.y);
    if (rect.z <= 0 || rect.w <= 0 || rect.x < 0 || rect.y < 0 || rect.x + rect.z > screenSize_.x ||
        rect.y + rect.w > screenSize_.y)
      return false;
    // A later screen camera that draws into this view covers part of it after
    // the copy would have been taken.
    for (std::size_t j = index + 1; j < cameras_.size(); ++j) {
      if (cameras_[j]->targetTexture) continue;
      const glm::ivec4 o = glViewRect(*cameras_[j], screenSize_.y);
      if (o.z > 0 && o.w > 0 && o.x < rect.x + rect.z && rect.x < o.x + o.z && o.y < rect.y + rect.w &&
          rect.y < o.y + o.w)
        return false;
    }
  }
  auto found =
      std::find_if(keptViews_.begin(), keptViews_.end(), [&](const KeptView& k) { return k.camera == &cam; });
  if (found == keptViews_.end()) {
    keptViews_.emplace_back();
    found = keptViews_.end() - 1;
    found->camera = &cam;
  }
  KeptView& k = *found;
  k.seen = true;
  if (!writeViewStamp(cam, viewStamp_)) {
    k.holds = false;
    return false;
  }
  keep = &k;
  if (k.holds && (cam.targetTexture || (k.rect == rect && k.copyReady())) && viewStamp_ == k.stamp)
    return true;
  k.stamp.swap(viewStamp_);
  k.rect = rect;
  k.holds = false;  // until this frame's image is taken
  return false;
}

bool GlRenderer::writeViewStamp(Camera& cam, ViewStamp& s) {
  s.clear();
  const glm::mat4 vp = cam.viewProjection();
  pickViewLights(cam, vp);
  s.add(&cam);
  s.add(vp);
  s.add(cam.object().transform().position());
  s.add(cam.clear);
  s.add(cam.backgroundColour);
  s.add(cam.cullingMask);
  s.add(cam.pixelRect());
  s.add(screenSize_);
  s.add(samples_);
  s.add(litJoinOn_);  // the same pixels either way, but a switched renderer draws anew
  if (RenderTexture* t = cam.targetTexture.get()) {
    s.add(t->width());
    s.add(t->height());
    s.add(t->framebufferName());
  }
  if (cam.clear == CameraClear::Sky && skyGradient_) {
    s.add(skyGradient_->zenithColour);
    s.add(skyGradient_->horizonColour);
    s.add(skyGradient_->groundColour);
  }
  s.add(light_);
  if (light_) {
    s.add(light_->object().transform().forward());
    s.add(light_->colour);
    s.add(light_->intensity);
    s.add(light_->ambientColour);
    s.add(light_->shadowStrength);
    s.add(light_->shadowSoftness);
  }
  s.add(shadowActive_);
  if (shadowActive_) {
    s.add(lightViewProjection_);
    s.add(shadowTexelWorld_);
    s.add(shadowMapVersion_);
  }
  s.add(viewLampCount_);
  for (int i = 0; i < viewLampCount_; ++i) {
    const PointLight& p = *viewLamps_[static_cast<std::size_t>(i)];
    s.add(p.object().transform().position());
    s.add(p.colour);
    s.add(p.intensity);
    s.add(p.range);
  }
  s.add(viewFog_);
  if (viewFog_) {
    s.add(skyGradient_->horizonColour);
    s.add(skyGradient_->fogStart);
    s.add(skyGradient_->fogEnd);
  }
  // Particles move every frame.
  for (const ParticleBurst* b : bursts_)
    if (cam.sees(b->object().layer) && !b->particles().empty()) return false;
  const Frustum view = Frustum::of(vp);
  for (const DrawItem& d : items_) {
    // An outline's hull reaches past its object's sphere, and it is drawn unculled.
    if (!cam.sees(d.layer) || (!d.outline && view.excludesSphere(d.centre, d.radius))) continue;
    const Material& m = *d.material;
    if (d.visible && m.waves > 0 && !m.unlit) return false;  // water swells with time
    const Texture* t = m.texture.get();
    if (t && t->isRenderTarget()) return false;  // drawn again this frame, maybe
    s.add(d.mesh);
    s.add(d.mesh->contentStamp());
    s.add(d.litMesh);
    s.add(d.litMesh->contentStamp());
    s.add(d.material);
    s.add(m.colour);
    s.add(m.gloss);
    s.add(m.specular);
    s.add(m.unlit);
    s.add(m.waves);
    s.add(t);
    if (t) {
      s.add(t->contentVersion());
      s.add(t->released());
      s.add(t->wrap);
    }
    s.add(d.model);
    s.add(d.receiveShadows);
    s.add(d.visible);
    s.add(d.outline);
    if (d.outline) {
      s.add(d.outline->colour);
      s.add(d.outline->width);
    }
  }
  return true;
}

void GlRenderer::drawCamera(Camera& cam, int th) {
  const glm::ivec4 rect = glViewRect(cam, th);
  const int x = rect.x, y = rect.y, w = rect.z, h = rect.w;
  if (w <= 0 || h <= 0) return;
  glViewport(x, y, w, h);
  glScissor(x, y, w, h);
  glEnable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glStencilMask(0xFF);
  GLbitfield clear = GL_STENCIL_BUFFER_BIT;
  if (cam.clear == CameraClear::Colour || cam.clear == CameraClear::Sky) {
    const glm::vec4 c = cam.backgroundColour;
    glClearColor(c.r, c.g, c.b, c.a);
    clear |= GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT;
  } else if (cam.clear == CameraClear::DepthOnly) {
    clear |= GL_DEPTH_BUFFER_BIT;
  }
  glClear(clear);
  if (cam.clear == CameraClear::Sky && skyGradient_) drawSky(cam);

  const glm::mat4 vp = cam.viewProjection();
  pickViewLights(cam, vp);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  // Cameras look along +Z with +X right, a mirror of GL's eye space: faces that
  // are counter-clockwise seen from outside reach the screen clockwise.
  glFrontFace(GL_CW);
  glDisable(GL_BLEND);
  drawItemsLit(cam, vp, false);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  drawItemsLit(cam, vp, true);
  drawOutlines(cam, vp, {w, h});
  drawParticles(cam, vp);
  glDepthMask(GL_TRUE);
  glDisable(GL_STENCIL_TEST);
}

void GlRenderer::drawSky(Camera& cam) {
  const SkyGradient& s = *skyGradient_;
  useProgram(sky_.id());
  const glm::mat4 inv = glm::inverse(cam.viewProjection());
  glUniformMatrix4fv(skyU_.inverseViewProjection, 1, GL_FALSE, glm::value_ptr(inv));
  glUniform3fv(skyU_.zenith, 1, glm::value_ptr(s.zenithColour));
  glUniform3fv(skyU_.horizon, 1, glm::value_ptr(s.horizonColour));
  glUniform3fv(skyU_.ground, 1, glm::value_ptr(s.groundColour));
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDepthMask(GL_FALSE);
  glBindVertexArray(skyVao_);
  currentMesh_ = nullptr;
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++stats_.drawCalls;
  glDepthMask(GL_TRUE);
}

void GlRenderer::setLitPassUniforms(const LitUniforms& u, const glm::mat4& vp, glm::vec3 eye) {
  const auto& L = u;
  glUniformMatrix4fv(L.viewProjection, 1, GL_FALSE, glm::value_ptr(vp));
  glUniform3fv(L.eye, 1, glm::value_ptr(eye));
  glm::vec3 toLight(0, 1, 0), lightColour(0), ambient(0.4f);
  if (light_) {
    glm::vec3 f = light_->object().transform().forward();
    toLight = glm::dot(f, f) > 0 ? -glm::normalize(f) : glm::vec3(0, 1, 0);
    lightColour = light_->colour * light_->intensity;
    ambient = light_->ambientColour;
  }
  glUniform3fv(L.toLight, 1, glm::value_ptr(toLight));
  glUniform3fv(L.lightColour, 1, glm::value_ptr(lightColour));
  glUniform3fv(L.ambient, 1, glm::value_ptr(ambient));
  glUniformMatrix4fv(L.lightViewProjection, 1, GL_FALSE, glm::value_ptr(lightViewProjection_));
  glUniform1f(L.shadowStrength, light_ ? std::clamp(light_->shadowStrength, 0.0f, 1.0f) : 0.0f);
  glUniform1f(L.shadowTexel, 1.0f / static_cast<float>(shadowSize_));
  glUniform1f(L.normalOffset, 1.5f * shadowTexelWorld_);
  // The softness in map coordinates: world units over the map's side.
  const float side = shadowTexelWorld_ * static_cast<float>(shadowSize_);
  glUniform1f(L.shadowRadius,
              light_ && side > 0 ? 0.5f * std::max(light_->shadowSoftness, 0.0f) / side : 0.0f);
  glUniform1f(L.time, time_);
  std::array<glm::vec3, PointLight::kMaxPointLights> pointPosition{}, pointColour{};
  std::array<float, PointLight::kMaxPointLights> pointRange{};
  for (int i = 0; i < viewLampCount_; ++i) {
    const PointLight& p = *viewLamps_[static_cast<std::size_t>(i)];
    pointPosition[static_cast<std::size_t>(i)] = p.object().transform().position();
    pointColour[static_cast<std::size_t>(i)] = p.colour * std::max(p.intensity, 0.0f);
    pointRange[static_cast<std::size_t>(i)] = std::max(p.range, 1e-3f);
  }
  glUniform1i(L.pointCount, viewLampCount_);
  if (viewLampCount_ > 0) {
    glUniform3fv(L.pointPosition, viewLampCount_, glm::value_ptr(pointPosition[0]));
    glUniform3fv(L.pointColour, viewLampCount_, glm::value_ptr(pointColour[0]));
    glUniform1fv(L.pointRange, viewLampCount_, pointRange.data());
  }
  glm::vec3 fogColour(0);
  glm::vec2 fog(0);
  if (viewFog_) {
    fogColour = skyGradient_->horizonColour;
    fog = {skyGradient_->fogStart, skyGradient_->fogEnd};
  }
  glUniform3fv(L.fogColour, 1, glm::value_ptr(fogColour));
  glUniform2fv(L.fog, 1, glm::value_ptr(fog));
}

void GlRenderer::pickViewLights(const Camera& cam, const glm::mat4& vp) {
  // A lamp adds nothing past its range, so one whose range lies outside the view
  // lights no pixel of it (the tray's lamp and the level's views, for one).
  const Frustum view = Frustum::of(vp);
  viewLampCount_ = 0;
  for (int i = 0; i < pointLightCount_; ++i) {
    PointLight* p = pointLights_[static_cast<std::size_t>(i)];
    if (!view.excludesSphere(p->object().transform().position(), std::max(p->range, 1e-3f)))
      viewLamps_[static_cast<std::size_t>(viewLampCount_++)] = p;
  }
  // Fog is nothing nearer than its start; the view's farthest points are the
  // corners of its far plane (a little margin for rounding).
  viewFog_ = skyGradient_ && skyGradient_->fogEnd > 0;
  if (viewFog_) {
    const glm::mat4 inverse = glm::inverse(vp);
    const glm::vec3 eye = cam.object().transform().position();
    float farthest = 0.0f;
    for (int k = 0; k < 4; ++k) {
      const glm::vec4 c = inverse * glm::vec4((k & 1) ? 1.0f : -1.0f, (k & 2) ? 1.0f : -1.0f, 1.0f, 1.0f);
      farthest = std::max(farthest, glm::length(glm::vec3(c) / c.w - eye));
    }
    viewFog_ = !(farthest * 1.01f < skyGradient_->fogStart);
  }
}

const GlProgram& GlRenderer::litProgram(bool water, bool lamps, bool fog, const LitUniforms*& uniforms) {
  const GlProgram& full = water ? litWater_ : lit_;
  uniforms = water ? &litWaterU_ : &litU_;
  if (lamps && fog) return full;
  LeanLit& lean = leanLit_[water ? 1 : 0][!lamps && !fog ? 2 : lamps ? 1 : 0];
  buildLitVariant(lean, water, lamps, fog, false);
  if (lean.program.id() == 0) return full;
  uniforms = &lean.uniforms;
  return lean.program;
}

void GlRenderer::drawItemsLit(Camera& cam, const glm::mat4& vp, bool transparent) {
  const glm::vec3 eye = cam.object().transform().position();
  const Frustum view = Frustum::of(vp);
  passOrder_.clear();
  for (const std::uint32_t i : drawOrder_.order()) {
    DrawItem& d = items_[i];
    const bool blended = d.visible && d.material->transparent();
    if (blended != transparent || !cam.sees(d.layer) || view.excludesSphere(d.centre, d.radius)) continue;
    if (transparent) {
      d.sortDepth = glm::length(glm::vec3(d.model[3]) - eye);
    }
    passOrder_.push_back(i);
  }
  if (passOrder_.empty()) return;
  if (transparent)
    std::sort(passOrder_.begin(), passOrder_.end(),
              [&](std::uint32_t a, std::uint32_t b) { return items_[a].sortDepth > items_[b].sortDepth; });

  const LitUniforms* litUniforms = nullptr;
  const GlProgram& litProgram = this->litProgram(false, viewLampCount_ > 0, viewFog_, litUniforms);
  useProgram(litProgram.id());
  currentMaterial_ = nullptr;  // camera uniforms changed; material ones are per program anyway
  setLitPassUniforms(*litUniforms, vp, eye);
  bool waterReady = false;  // the water program's pass uniforms are set on its first use
  bool joinReady = false;   // the same for the joined draws' program
  const LitUniforms* joinUniforms = nullptr;
  const GlProgram* joinProgram =
      litJoinOn_ ? &this->joinProgram(viewLampCount_ > 0, viewFog_, joinUniforms) : nullptr;
  const bool canJoin = joinProgram && joinProgram->id() != 0;
  // A joined draw is at most one piece of work (setWorkPieces).
  const std::size_t joinMost = pieceVertices_ > 0
                                   ? std::min<std::size_t>(MeshBatch::kMaxVertices, pieceVertices_)
                                   : MeshBatch::kMaxVertices;

  instances_.clear();
  for (std::uint32_t i : passOrder_) {
    const DrawItem& d = items_[i];
    instances_.push_back(
        {d.model, d.normalMatrix, d.material->colour, {d.material->gloss, d.material->specular}});
  }
  uploadInstances();

  bool stencilOn = false;
  bool lastReceive = false;
  bool first = true;
  for (std::size_t i = 0; i < passOrder_.size();) {
    const DrawItem& d = items_[passOrder_[i]];
    std::size_t j = i + 1;
    while (j < passOrder_.size() && batchKey(d) == batchKey(items_[passOrder_[j]])) ++j;
    const Material& m = *d.material;
    // Water draws with its own program; the others with the plain one.
    const bool water = m.waves > 0 && !m.unlit;
    // The runs after this one that differ from it only in mesh join its call, in
    // their order (so the pixels are those of one call each).
    bool joined = false;
    MeshBatch* joinBatch = nullptr;
    if (canJoin && !water && j < passOrder_.size()) {
      BatchKey key = batchKey(d);
      std::size_t k = j, vertices = 0;
      for (std::size_t n = i; n < j; ++n) vertices += items_[passOrder_[n]].litMesh->vertices.size();
      for (; k < passOrder_.size(); ++k) {
        const DrawItem& e = items_[passOrder_[k]];
        key.mesh = e.litMesh;
        vertices += e.litMesh->vertices.size();
        if (key != batchKey(e) || vertices > joinMost) break;
      }
      if (k > j) {
        // The nth joined draw of a frame has the nth batch, whether it joins or not.
        if (nextLitBatch_ == litBatches_.size())
          litBatches_.push_back(std::make_unique<MeshBatch>(MeshBatch::Layout::Lit));
        joinBatch = litBatches_[nextLitBatch_++].get();
        batchMeshes_.clear();
        for (std::size_t n = i; n < k; ++n) batchMeshes_.push_back(items_[passOrder_[n]].litMesh);
        joined = joinBatch->worthPreparing(batchMeshes_);
        if (joined) j = k;
      }
    }
    const bool wantStencil = d.outline != nullptr;
    if (wantStencil != stencilOn) {
      // Outlined objects mark their pixels so the outline hull draws only around them.
      if (wantStencil) {
        glEnable(GL_STENCIL_TEST);
        glStencilFunc(GL_ALWAYS, 1, 0xFF);
        glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
        glStencilMask(0xFF);
      } else {
        glDisable(GL_STENCIL_TEST);
      }
      stencilOn = wantStencil;
    }
    const LitUniforms* waterUniforms = nullptr;
    const GlProgram& program = water    ? this->litProgram(true, viewLampCount_ > 0, viewFog_, waterUniforms)
                               : joined ? *joinProgram
                                        : litProgram;
    const LitUniforms& L = water ? *waterUniforms : joined ? *joinUniforms : *litUniforms;
    if (currentProgram_ != program.id()) {
      useProgram(program.id());
      if (water && !waterReady) setLitPassUniforms(L, vp, eye);
      if (joined && !joinReady) setLitPassUniforms(L, vp, eye);
      waterReady = waterReady || water;
      joinReady = joinReady || joined;
      first = true;  // this program's shadow switch is not known
    }
    if (!currentMaterial_ || !sameLook(*currentMaterial_, m)) {
      Texture* tex = m.texture && !m.texture->released() ? m.texture.get() : nullptr;
      bindTexture0(tex);
      glUniform1f(L.hasTexture, tex ? 1.0f : 0.0f);
      glUniform1f(L.unlit, m.unlit ? 1.0f : 0.0f);
      glUniform1f(L.waves, m.waves);
      currentMaterial_ = &m;
      ++stats_.materialChanges;
    }
    const bool receive = d.receiveShadows && shadowActive_;
    if (first || receive != lastReceive) {
      glUniform1f(L.shadowOn, receive ? 1.0f : 0.0f);
      lastReceive = receive;
      first = false;
    }
    if (!d.visible) {
      // Marks the silhouette for the outline without drawing colour or depth.
      glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
      glDepthMask(GL_FALSE);
    }
    if (joined) {
      drawJoined(i, j, *joinBatch);
    } else {
      drawInstances(d.litMesh, i, j - i);
    }
    if (pieceVertices_ > 0) {
      for (std::size_t n = i; n < j; ++n) pieceSubmitted_ += items_[passOrder_[n]].litMesh->vertices.size();
      if (pieceSubmitted_ >= static_cast<std::size_t>(pieceVertices_)) {
        glFlush();
        ++stats_.flushes;
        pieceSubmitted_ = 0;
      }
    }
    if (!d.visible) {
      glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
      glDepthMask(transparent ? GL_FALSE : GL_TRUE);
    } else {
      stats_.objectsDrawn += static_cast<int>(j - i);
      for (std::size_t n = i; n < j; ++n) {
        const DrawItem& e = items_[passOrder_[n]];
        if (e.litMesh != e.mesh) ++stats_.coarserObjectsDrawn;
      }
    }
    i = j;
  }
  if (stencilOn) glDisable(GL_STENCIL_TEST);
}

const GlProgram& GlRenderer::joinProgram(bool lamps, bool fog, const LitUniforms*& uniforms) {
  // Made on first need (a start-up screen does not wait for them); without one
  // every run of that view draws alone.
  LeanLit& join = litJoin_[(lamps ? 0 : 1) + (fog ? 0 : 2)];
  uniforms = &join.uniforms;
  buildLitVariant(join, false, lamps, fog, true);
  return join.program;
}

void GlRenderer::buildLitVariant(LeanLit& slot, bool water, bool lamps, bool fog, bool joined) {
  // Made on first need, so a start-up screen does not wait for it; tried once.
  if (slot.tried) return;
  slot.tried = true;
  std::string vertex = shaders::kLitVertex, fragment = shaders::kLitFragment;
  if (water) {
    vertex = withDefine(vertex.c_str(), "WATER");
    fragment = withDefine(fragment.c_str(), "WATER");
  }
  if (joined) vertex = withDefine(vertex.c_str(), "BATCHED");
  if (!lamps) fragment = withDefine(fragment.c_str(), "NO_LAMPS");
  if (!fog) fragment = withDefine(fragment.c_str(), "NO_FOG");
  std::string name = water ? "lit water" : "lit";
  name += !lamps && !fog ? " plain" : !lamps ? " no lamps" : !fog ? " no fog" : "";
  if (joined) name += " joined";
  if (!slot.program.build(name.c_str(), vertex.c_str(), fragment.c_str())) return;
  slot.uniforms = LitUniforms::lookUp(slot.program);
  glUseProgram(slot.program.id());
  glUniform1i(slot.uniforms.texture, 0);
  glUniform1i(slot.uniforms.shadowMap, 1);
  if (joined) glUniform1i(slot.uniforms.instances, 2);
  glUseProgram(currentProgram_);  // the state cache's program stays bound
}

void GlRenderer::drawJoined(std::size_t first, std::size_t end, MeshBatch& batch) {
  // batchMeshes_ holds their meshes; instances_ the pass's copies in passOrder_ order.
  batchTexels_.clear();
  for (std::size_t n = first; n < end; ++n) {
    const InstanceData& c = instances_[n];
    batchTexels_.insert(batchTexels_.end(),
                        {c.model[0], c.model[1], c.model[2], c.model[3], glm::vec4(c.normalMatrix[0], 0.0f),
                         glm::vec4(c.normalMatrix[1], 0.0f), glm::vec4(c.normalMatrix[2], 0.0f), c.colour,
                         glm::vec4(c.highlight, 0.0f, 0.0f)});
  }
  // Texture unit 2: 0 is the look's texture, 1 the shadow map.
  const int indexCount = batch.prepare(batchMeshes_, batchTexels_, 2);
  currentMesh_ = nullptr;  // its vertex array is bound now
  glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_INT, nullptr);
  ++stats_.drawCalls;
}

int GlRenderer::litBatchBuilds() const {
  int n = 0;
  for (const auto& b : litBatches_) n += b->geometryBuilds();
  return n;
}

std::vector<std::uint8_t> GlRenderer::readScreen() const {
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  return readPixelsTopFirst(screenSize_.x, screenSize_.y);
}

// ---- [instancing] -------------------------------------------------------------------

BatchKey GlRenderer::batchKey(const DrawItem& d) {
  return BatchKey::of(*d.material, d.litMesh, d.outline != nullptr, d.visible, d.receiveShadows);
}

void GlRenderer::uploadInstances() {
  if (instances_.empty()) return;
  if (nextInstanceBuffer_ == instanceBuffers_.size()) {
    InstanceBuffer fresh;
    glGenBuffers(1, &fresh.name);
    instanceBuffers_.push_back(fresh);
  }
  InstanceBuffer& buffer = instanceBuffers_[nextInstanceBuffer_++];
  glBindBuffer(GL_ARRAY_BUFFER, buffer.name);
  const std::size_t bytes = instances_.size() * sizeof(InstanceData);
  if (bytes > buffer.bytes) {
    buffer.bytes = std::max(bytes, buffer.bytes * 2);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(buffer.bytes), nullptr, GL_STREAM_DRAW);
  }
  boundInstances_ = buffer.name;
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), instances_.data());
}

void GlRenderer::drawInstances(Mesh* mesh, std::size_t first, std::size_t count) {
  static_assert(sizeof(InstanceData) == shaders::kInstanceFloats * sizeof(float),
                "the shaders' instance layout, tightly packed");
  bindMesh(mesh);
  shaders::bindInstanceAttributes(boundInstances_, first);
  glDrawElementsInstanced(GL_TRIANGLES, mesh->indexCount(), GL_UNSIGNED_INT, nullptr,
                          static_cast<GLsizei>(count));
  ++stats_.drawCalls;
}

// ---- [state cache] -------------------------------------------------------------------

void GlRenderer::useProgram(unsigned id) {
  if (id == currentProgram_) return;
  glUseProgram(id);
  currentProgram_ = id;
  currentMaterial_ = nullptr;
  ++stats_.programChanges;
}

void GlRenderer::bindTexture0(Texture* t) {
  // glName binds as a side effect when it uploads, so always go through it.
  unsigned name = t ? t->glName() : whiteTex_;
  if (name == 0) name = whiteTex_;
  if (name == currentTexture0_) return;
  glBindTexture(GL_TEXTURE_2D, name);
  currentTexture0_ = name;
  ++stats_.textureBinds;
}

void GlRenderer::bindMesh(Mesh* m) {
  if (m == currentMesh_) return;
  m->bind();
  currentMesh_ = m;
  ++stats_.meshBinds;
}

}  // namespace eng
