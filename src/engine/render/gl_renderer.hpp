// GlRenderer: draws the loaded scenes with OpenGL ES 3.0 (through libepoxy).
//
// One frame:
//   pass         what                                   target
//   shadow       shadow casters, depth only, all in     shadow map (light's ortho view,
//                one draw (MeshBatch; one instanced      fitted to the main camera's view)
//                draw per mesh past its size); casters
//                whose shadow cannot reach any camera's
//                view are left out
//   (every pass skips objects outside its frustum by their bounding sphere)
//   (the lit passes draw objects small on every camera's screen with their
//    mesh's coarser copy, Mesh::coarser; the shadow pass keeps the full mesh)
//   cameras      render-texture cameras, then screen    camera target; screen cameras into
//                cameras, each group by depth           the multisampled buffer
//     sky        the sky gradient, for cameras clearing to it
//     opaque     lit draws sorted by look and mesh; each run of equal mesh and
//                look is one instanced draw (position and colour per instance),
//                and runs next to each other that differ only in mesh are one
//                draw together (MeshBatch); on a CPU rasteriser handed over
//                in pieces as they are submitted (setWorkPieces)
//     transparent  back to front, blended, runs joined the same way
//     outline    hulls of outlined objects, stencil-masked to their silhouette
//     particles  one draw per burst
//   resolve      multisampled buffer to the screen
//   overlay      UI draw list, then the FPS counter      screen
// Screenshots are read from the screen afterwards, before the display swaps.
// Its parts: render_targets.hpp (shadow map, screen buffer), shader_sources.hpp,
// program_uniforms.hpp, batch_key.hpp; the overlays are in gl_renderer_overlays.cpp.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/batch_key.hpp"
#include "engine/render/frustum.hpp"
#include "engine/render/gl_program.hpp"
#include "engine/render/kept_order.hpp"
#include "engine/render/mesh_batch.hpp"
#include "engine/render/program_uniforms.hpp"
#include "engine/render/render_targets.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/shadow_fit.hpp"
#include "engine/render/ui_draw_list.hpp"
#include "engine/render/view_keep.hpp"

namespace eng {

class Camera;
class Light;
class Mesh;
class Material;
class MeshRenderer;
class Outline;
class ParticleBurst;
class PointLight;
class SkyGradient;

class GlRenderer : public Renderer {
 public:
  struct Options {
    int msaaSamples = 4;  // clamped to what the driver offers; 1 or less: none
    int shadowMapSize = 2048;
  };
  // Needs the GL ES 3 context current (Window::open). nullptr with a log line when
  // the shaders do not build.
  static std::unique_ptr<GlRenderer> create(glm::ivec2 screenSize, Options options);
  static std::unique_ptr<GlRenderer> create(glm::ivec2 screenSize) { return create(screenSize, Options{}); }
  ~GlRenderer() override;

  bool hasGpu() const override { return true; }
  void render(Engine& engine) override;

  // The screen as last rendered, RGBA, top row first (read it before the swap).
  std::vector<std::uint8_t> readScreen() const;
  int msaaSamples() const { return samples_; }
  // The multisampled screen buffer exists (made by the first frame that needs it).
  bool screenBufferMade() const { return screenBuffer_.size().x > 0; }
  int shadowMapSize() const { return shadowSize_; }  // texels a side
  // The UI's small images and plain colour from one shared page (UiImageAtlas),
  // so they share batches; on by default (off: each image its own texture).
  void setUiImageAtlas(bool on) { uiImageAtlas_ = on; }
  // With the atlas, a UI batch of the image page also samples one other texture
  // (the glyph page), so text and images share a call; on by default.
  void setUiPageSharing(bool on) { uiPageSharing_ = on; }
  // A shadow-map redraw draws all its casters in one call (MeshBatch); on by
  // default (off: one instanced call per mesh).
  void setShadowCasterBatch(bool on) { casterBatchOn_ = on; }
  // Times the batched casters' meshes were copied into its buffer.
  int casterBatchBuilds() const { return casterBatch_.geometryBuilds(); }
  // Lit runs next to each other that differ only in mesh draw as one call
  // (MeshBatch); on by default (off: one instanced call per run).
  void setLitRunJoining(bool on) { litJoinOn_ = on; }
  // Hands the driver a view's lit draws in pieces of about `vertices` each (a
  // flush between draws; joined draws no larger than one piece): a CPU rasteriser
  // then shades the first pieces on its worker threads while this thread still
  // submits the rest, instead of starting on the whole view at the resolve.
  // 0: one piece. On by default only on a CPU rasteriser (isCpuRasteriser): a GPU
  // gains nothing, and a tiling one can lose by a flush in the middle of a pass.
  void setWorkPieces(int vertices) { pieceVertices_ = std::max(0, vertices); }
  int workPieces() const { return pieceVertices_; }
  static constexpr int kCpuPieceVertices = 8192;
  // By the driver's GL_RENDERER string.
  static bool isCpuRasteriser(std::string_view rendererName);
  // Times a joined lit draw's meshes were copied, over all of them.
  int litBatchBuilds() const;
  // A camera that clears its whole view, shows nothing animated and draws the same
  // inputs as last frame keeps last frame's image (RenderStats::viewsKept); on by
  // default (off: every camera draws every frame).
  void setViewKeeping(bool on) { viewKeepOn_ = on; }

 public:
  // One mesh draw of a frame, as gathered from the scenes.
  struct DrawItem {
    Mesh* mesh;
    Material* material;
    Outline* outline;  // showing outline, or null
    glm::mat4 model;
    glm::mat3 normalMatrix;
    int layer;
    bool castShadows;
    bool receiveShadows;
    bool visible;      // false: renderer disabled, only its outline is drawn
    float sortDepth;   // distance from the camera, for transparent draws
    glm::vec3 centre;  // world bounding sphere, for culling
    float radius;
    Mesh* litMesh = nullptr;  // what the lit passes draw: `mesh` or, when small on screen, a coarser copy
    // Opaque draw order: 0 casters and what shares their mesh, 1 the rest, 2 outline only.
    std::uint8_t opaqueRank = 0;
  };

 private:
  // One copy of an instanced draw, as the lit and depth shaders read it
  // (attribute locations 4-7 model, 8-10 normal matrix, 11 colour, 12 gloss
  // and specular).
  struct InstanceData {
    glm::mat4 model;
    glm::mat3 normalMatrix;
    glm::vec4 colour;
    glm::vec2 highlight;
  };

  GlRenderer() = default;
  bool init(glm::ivec2 screen, Options options);
  void createOverlayBuffers();  // the particle and UI vertex arrays
  void gather(Engine& engine);
  // Picks each item's lit mesh by its largest size on any camera's screen.
  void pickDetail();
  void shadowPass(Engine& engine);
  void fitToCasters(glm::vec3 lightDirection);
  void drawShadowCasters(glm::vec3 dir);
  // Draws shadowOrder_ as one call; false when it cannot (too large, no program).
  bool drawShadowCastersBatched();
  // shadowInBox_: the casters in the light's box; shadowOrder_: those of them
  // whose shadow can reach a camera's view (all of them in a box fitted with
  // room for a moving view). Both in items_ (scene) order.
  void pickShadowCasters(glm::vec3 dir);
  void drawSky(Camera& camera);
  // Whether cameras_[index] may show last frame's image: writes its stamp and
  // compares it with the kept one. Null: draw it (and its KeptView, when it can
  // be kept from now on, is returned through `keep`).
  bool viewKept(std::size_t index, KeptView*& keep);
  // The camera's view in GL's screen rows (x, y from the bottom, w, h), or w = 0.
  glm::ivec4 glViewRect(const Camera& camera, int targetHeight) const;
  // Every input of the camera's draw into `stamp`; false when the view shows
  // something that moves on its own (water, particles, a render texture).
  bool writeViewStamp(Camera& camera, ViewStamp& stamp);
  // targetHeight: rows of the target, to turn the top-left viewport into GL's.
  void drawCamera(Camera& camera, int targetHeight);
  void drawItemsLit(Camera& camera, const glm::mat4& viewProjection, bool transparent);
  // The camera's and the lights' uniforms of a lit pass, into the bound program.
  void setLitPassUniforms(const LitUniforms& u, const glm::mat4& viewProjection, glm::vec3 eye);
  // What of the lamps and the fog can reach a pixel of this camera's view
  // (viewLamps_, viewFog_): lamps whose range meets its frustum, fog when its
  // far corners lie past the fog's start.
  void pickViewLights(const Camera& camera, const glm::mat4& viewProjection);
  // The lit program for a pass with (or without) lamps and fog: the full one, or
  // a lean copy, made here on first need.
  const GlProgram& litProgram(bool water, bool lamps, bool fog, const LitUniforms*& uniforms);
  void drawOutlines(Camera& camera, const glm::mat4& viewProjection, glm::vec2 viewportSize);
  void drawParticles(Camera& camera, const glm::mat4& viewProjection);
  void drawUi(const UiDrawList& list);
  void buildFpsOverlay();
  // Draws with equal keys share one instanced call in the lit passes; draws are
  // sorted by it (within opaque and transparent) so that equal ones sit together.
  static BatchKey batchKey(const DrawItem& d);
  // Sends instances_ to this pass's own instance buffer.
  void uploadInstances();
  // Draws instances_[first, first + count) of `mesh` with the current program.
  void drawInstances(Mesh* mesh, std::size_t first, std::size_t count);
  void useProgram(unsigned id);
  void bindTexture0(Texture* texture);
  void bindMesh(Mesh* mesh);

  int samples_ = 1;
  int shadowSize_ = 2048;
  GlProgram lit_, litWater_, depth_, outline_, particle_, ui_, sky_;
  LitUniforms litU_, litWaterU_;
  // Copies of lit_ (row 0) and litWater_ (row 1) without point lights (column 0),
  // without fog (1) or without both (2), each made on first need; a copy that
  // fails to build is not retried and its pass draws with the full program.
  struct LeanLit {
    GlProgram program;
    LitUniforms uniforms;
    bool tried = false;
  };
  std::array<std::array<LeanLit, 3>, 2> leanLit_;
  GlProgram depthBatch_;  // the casters of a redraw in one call, made on first need
  bool depthBatchTried_ = false;
  DepthUniforms depthBatchU_;
  MeshBatch casterBatch_{MeshBatch::Layout::DepthOnly};
  std::vector<Mesh*> batchMeshes_;
  std::vector<glm::vec4> batchTexels_;
  bool casterBatchOn_ = true;
  // Joined lit runs: one batch for each joined draw of a frame, in drawing order
  // (the same draws land on the same batch frame after frame, so its copy holds).
  // Their programs read a MeshBatch: the full lit program (0) and its copies
  // without lamps (1), fog (2) or both (3), each made on first need.
  std::array<LeanLit, 4> litJoin_;
  std::vector<std::unique_ptr<MeshBatch>> litBatches_;
  std::size_t nextLitBatch_ = 0;
  bool litJoinOn_ = true;
  int pieceVertices_ = 0;           // setWorkPieces
  std::size_t pieceSubmitted_ = 0;  // vertices drawn since the last flush
  // The joined program for a view's lamps and fog; its id is 0 when it failed to build.
  const GlProgram& joinProgram(bool lamps, bool fog, const LitUniforms*& uniforms);
  // Builds the lit program's copy for water or not, without lamps and/or fog, joined
  // or not into `slot`, once (a failed build leaves its id 0).
  void buildLitVariant(LeanLit& slot, bool water, bool lamps, bool fog, bool joined);
  // Draws passOrder_[first, end) (runs differing only in mesh; their meshes in
  // batchMeshes_) as one call of `batch`.
  void drawJoined(std::size_t first, std::size_t end, MeshBatch& batch);
  SkyUniforms skyU_;
  DepthUniforms depthU_;
  OutlineUniforms outlineU_;
  ParticleUniforms particleU_;
  UiUniforms uiU_;

  ScreenBuffer screenBuffer_;
  std::int64_t framesRendered_ = 0;
  ShadowMap shadowMap_;
  bool uiImageAtlas_ = true;
  bool uiPageSharing_ = true;
  bool shadowMapTried_ = false;  // made once, on first need; a failure is not retried
  unsigned whiteTex_ = 0;
  unsigned clearTex_ = 0;  // transparent
  unsigned particleVao_ = 0, particleVbo_ = 0, particleIbo_ = 0;
  std::size_t particleVboBytes_ = 0, particleQuadCapacity_ = 0;
  unsigned uiVao_ = 0, uiVbo_ = 0;
  unsigned skyVao_ = 0;  // no attributes: the sky's vertices come from their index
  std::size_t uiVboBytes_ = 0;
  // One instance buffer per pass of a frame: refilling a buffer that queued draws
  // of this frame still read makes a deferred (tiling) GPU flush its work early.
  struct InstanceBuffer {
    unsigned name = 0;
    std::size_t bytes = 0;
  };
  std::vector<InstanceBuffer> instanceBuffers_;
  std::size_t nextInstanceBuffer_ = 0;  // the next pass's, counted from 0 each frame
  unsigned boundInstances_ = 0;         // the buffer this pass's draws read

  // Per-frame state, kept between frames so steady frames do not allocate.
  std::vector<DrawItem> items_;           // in the scenes' order
  KeptOrder drawOrder_;                   // items_ in the lit passes' order, kept across frames
  std::vector<std::uint32_t> passOrder_;  // this pass's draws, in drawing order
  std::vector<std::uint32_t> shadowOrder_;
  std::vector<const Mesh*> casterMeshes_;  // the lit meshes of this frame's shadow casters, sorted
  std::vector<std::uint32_t> shadowInBox_;
  std::vector<InstanceData> instances_;
  std::vector<Camera*> cameras_;
  std::vector<Frustum> cameraViews_;  // the cameras' frusta, for culling shadow casters
  std::vector<ParticleBurst*> bursts_;
  struct ParticleVertex {
    glm::vec3 position;
    glm::vec2 uv;
    glm::u8vec4 colour;
  };
  std::vector<ParticleVertex> particleVerts_;
  Light* light_ = nullptr;
  SkyGradient* skyGradient_ = nullptr;
  std::array<PointLight*, 8> pointLights_{};
  int pointLightCount_ = 0;
  std::array<PointLight*, 8> viewLamps_{};  // of pointLights_, those the drawn camera's view can show
  int viewLampCount_ = 0;
  bool viewFog_ = false;
  float time_ = 0.0f;  // seconds, wrapped where the water's motion repeats
  bool shadowActive_ = false;
  float shadowTexelWorld_ = 0.0f;
  glm::mat4 lightViewProjection_{1.0f};
  ShadowFit::Square shadowSquare_;     // last frame's, kept while it covers the view
  glm::vec3 shadowSquareLight_{0.0f};  // the light's direction it was fitted for
  // What the shadow map holds: the light's box and each caster drawn into it.
  struct KeptCaster {
    Mesh* mesh;
    std::uint64_t stamp;  // mesh->contentStamp()
    glm::mat4 model;
    bool drawn;  // false: in the box, but its shadow could not reach the view
  };
  bool shadowMapKept_ = false;
  glm::mat4 keptLightViewProjection_{1.0f};
  std::vector<KeptCaster> keptCasters_;
  UiDrawList fpsList_;
  // Kept views, one per camera that could be kept last frame or this one.
  std::vector<KeptView> keptViews_;
  ViewStamp viewStamp_;  // this frame's stamp of the camera being looked at
  bool viewKeepOn_ = true;
  int windowSampleBuffers_ = -1;        // of the window's framebuffer; -1 not asked yet
  std::uint64_t shadowMapVersion_ = 0;  // counts the shadow map's redraws

  // Bound-state cache to skip redundant changes.
  unsigned currentProgram_ = 0;
  unsigned currentTexture0_ = ~0u;
  Mesh* currentMesh_ = nullptr;
  const Material* currentMaterial_ = nullptr;  // whose look (texture, shading) is bound
};

}  // namespace eng
