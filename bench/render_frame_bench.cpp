// Render frame: the gameplay scene in play (the autoplay bot playing) through the
// offscreen GL driver at 1280x720: ms per frame, draw calls per frame, and the
// ratio to a bare loop that draws the same meshes with the same shaders and no
// engine (the engine's overhead). The bare loop replays one captured frame (the
// first timed one), a bare frame after each game frame: the
// shadow pass, every camera's lit draws into the multisampled buffer, the resolve
// and the UI triangles, straight GL calls from flat arrays. Like the renderer it
// draws each run of equal mesh and look as one instanced call, with the instance
// data uploaded every frame, into the renderer's own render targets (shadow map,
// multisampled screen buffer and its resolve).
// Prints render_frame_ms, draw_calls, shadow_map_draws, bare_frame_ms and render_overhead_ratio.
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/app/display_sdl.hpp"
#include "engine/app/runner.hpp"
#include "engine/core/log.hpp"
#include "engine/input/input.hpp"
#include "engine/io/data_folder.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/gl_program.hpp"
#include "engine/render/gl_renderer.hpp"
#include "engine/render/light.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/render_targets.hpp"
#include "engine/render/shader_sources.hpp"
#include "engine/render/ui_draw_list.hpp"
#include "game_run.hpp"

namespace {

using namespace bench_support;

constexpr int kWarmupFrames = 60;  // per level, after play begins
constexpr std::size_t kFrames = 600;
constexpr std::int64_t kFrameLimit = 20000;

struct BareDraw {
  eng::Mesh* mesh;
  glm::vec4 colour;
  unsigned texture;  // 0: the white texture
  float unlit, gloss, specular, receive;
  glm::mat4 model;
  glm::mat3 normal;
  bool castShadows, transparent;
};
// Per instance, as the lit and depth shaders read it (locations 4-12).
struct BareInstance {
  glm::mat4 model;
  glm::mat3 normal;
  glm::vec4 colour;
  glm::vec2 highlight;  // gloss, specular
};
static_assert(sizeof(BareInstance) == eng::shaders::kInstanceFloats * sizeof(float));
// One instanced call: `count` instances from `first` of the pass's instances.
struct BareRun {
  BareDraw look;  // mesh and material values of the run
  std::uint32_t first, count;
};
struct BarePass {
  std::vector<BareInstance> instances;
  std::vector<BareRun> runs;
  unsigned buffer = 0;  // its own, as the renderer has one per pass
};
struct BareCamera {
  glm::mat4 viewProjection;
  glm::vec3 eye;
  glm::ivec4 viewport;  // GL origin (bottom left)
  glm::vec4 clearColour;
  bool clearColourAndDepth;
  BarePass pass;
};

bool sameRun(const BareDraw& a, const BareDraw& b, bool depthOnly) {
  if (depthOnly) return a.mesh == b.mesh;
  return a.mesh == b.mesh && a.texture == b.texture && a.unlit == b.unlit && a.receive == b.receive &&
         a.transparent == b.transparent;
}

// Groups draws (already in drawing order) into runs of equal mesh and look.
BarePass makePass(const std::vector<BareDraw>& draws, bool depthOnly) {
  BarePass p;
  for (const BareDraw& d : draws) {
    if (p.runs.empty() || !sameRun(p.runs.back().look, d, depthOnly))
      p.runs.push_back({d, static_cast<std::uint32_t>(p.instances.size()), 0});
    ++p.runs.back().count;
    p.instances.push_back({d.model, d.normal, d.colour, {d.gloss, d.specular}});
  }
  return p;
}
// One frame of the scene as flat arrays, drawn without the engine.
class BareLoop {
 public:
  // The renderer's shadow map size and samples per pixel, so both draw as much.
  bool init(glm::ivec2 screen, int samples, int shadowSize) {
    screen_ = screen;
    if (!lit_.build("bare lit", eng::shaders::kLitVertex, eng::shaders::kLitFragment) ||
        !depth_.build("bare depth", eng::shaders::kDepthVertex, eng::shaders::kDepthFragment) ||
        !ui_.build("bare ui", eng::shaders::kUiVertex, eng::shaders::kUiFragment))
      return false;
    glUseProgram(lit_.id());
    glUniform1i(lit_.uniform("uTexture"), 0);
    glUniform1i(lit_.uniform("uShadowMap"), 1);
    glUseProgram(ui_.id());
    glUniform1i(ui_.uniform("uTexture"), 0);
    glUniform1i(ui_.uniform("uTexture2"), 3);
    glUseProgram(0);

    if (!shadowMap_.create(shadowSize)) return false;
    const bool complete = screenBuffer_.resize(screen, samples);

    const std::uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    glGenVertexArrays(1, &uiVao_);
    glGenBuffers(1, &uiVbo_);
    glBindVertexArray(uiVao_);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
    const auto stride = static_cast<GLsizei>(sizeof(eng::UiVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(eng::UiVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(eng::UiVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<void*>(offsetof(eng::UiVertex, colour)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 1, GL_UNSIGNED_BYTE, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(eng::UiVertex, page)));
    glBindVertexArray(0);
    return complete;
  }

  // Takes the scene as the renderer would draw it now.
  void capture(eng::Engine& engine) {
    cameras_.clear();
    casters_ = {};
    const eng::Light* light = engine.findFirst<eng::Light>();
    toLight_ = glm::vec3(0, 1, 0);
    lightColour_ = glm::vec3(0);
    ambient_ = glm::vec3(0.4f);
    if (light) {
      const glm::vec3 f = light->object().transform().forward();
      toLight_ = glm::dot(f, f) > 0 ? -glm::normalize(f) : glm::vec3(0, 1, 0);
      lightColour_ = light->colour * light->intensity;
      ambient_ = light->ambientColour;
      shadowStrength_ = light->shadowStrength;
    }
    std::vector<BareDraw> all, casters;
    std::vector<int> layers;
    for (auto* r : engine.findAll<eng::MeshRenderer>()) {
      if (!r->mesh || r->mesh->indices.empty() || !r->isLive()) continue;
      const glm::mat4 model = r->object().transform().worldMatrix();
      if (std::abs(glm::determinant(glm::mat3(model))) < 1e-12f) continue;  // not on offer yet
      const eng::Material* m = r->material.get();
      eng::Texture* tex = m && m->texture && !m->texture->released() ? m->texture.get() : nullptr;
      BareDraw d{r->mesh.get(),
                 m ? m->colour : glm::vec4(1.0f),
                 tex ? tex->glName() : 0u,
                 m && m->unlit ? 1.0f : 0.0f,
                 m ? m->gloss : 0.3f,
                 m ? m->specular : 0.0f,
                 r->receiveShadows ? 1.0f : 0.0f,
                 model,
                 glm::transpose(glm::inverse(glm::mat3(model))),
                 r->castShadows,
                 m && m->transparent()};
      all.push_back(d);
      layers.push_back(r->object().layer);
      if (d.castShadows && !d.transparent && d.unlit == 0.0f) casters.push_back(d);
    }
    std::stable_sort(casters.begin(), casters.end(),
                     [](const BareDraw& a, const BareDraw& b) { return a.mesh < b.mesh; });
    casters_ = makePass(casters, /*depthOnly=*/true);
    glm::vec3 lo(1e9f), hi(-1e9f);
    for (const BareDraw& d : all) {
      lo = glm::min(lo, glm::vec3(d.model[3]));
      hi = glm::max(hi, glm::vec3(d.model[3]));
    }
    const glm::vec3 centre = (lo + hi) * 0.5f;
    const float radius = std::max(1.0f, glm::length(hi - lo) * 0.5f + 2.0f);
    lightVp_ = glm::ortho(-radius, radius, -radius, radius, radius * 0.5f, radius * 3.5f) *
               glm::lookAt(centre + toLight_ * radius * 2.0f, centre, glm::vec3(0, 0, 1));

    for (auto* cam : engine.findAll<eng::Camera>()) {
      if (cam->targetTexture) continue;
      const glm::vec4 r = cam->pixelRect();
      BareCamera c;
      c.viewProjection = cam->viewProjection();
      c.eye = cam->object().transform().position();
      const int h = static_cast<int>(r.w);
      c.viewport = {static_cast<int>(r.x), screen_.y - static_cast<int>(r.y) - h, static_cast<int>(r.z), h};
      c.clearColour = cam->backgroundColour;
      c.clearColourAndDepth = cam->clear == eng::CameraClear::Colour;
      std::vector<BareDraw> draws;
      for (std::size_t i = 0; i < all.size(); ++i)
        if (cam->sees(layers[i])) draws.push_back(all[i]);
      // Opaque first, grouped by look and mesh; transparent after, as gathered.
      std::stable_sort(draws.begin(), draws.end(), [](const BareDraw& a, const BareDraw& b) {
        if (a.transparent != b.transparent) return b.transparent;
        if (a.transparent) return false;
        return std::tie(a.texture, a.unlit, a.mesh, a.receive) <
               std::tie(b.texture, b.unlit, b.mesh, b.receive);
      });
      c.pass = makePass(draws, /*depthOnly=*/false);
      cameras_.push_back(std::move(c));
    }
    const eng::UiDrawList& ui = eng::UiDrawList::of(engine);
    uiVertices_ = ui.vertices();
    uiBatches_.clear();
    for (const auto& b : ui.batches()) {
      eng::Texture* t = b.texture && !b.texture->released() ? b.texture.get() : nullptr;
      eng::Texture* second = b.second && !b.second->released() ? b.second.get() : nullptr;
      uiBatches_.push_back(
          {t ? t->glName() : 0u, second ? second->glName() : 0u, b.firstVertex, b.vertexCount});
    }
  }

  int drawCalls() const {
    std::size_t n = casters_.runs.size() + uiBatches_.size();
    for (const auto& c : cameras_) n += c.pass.runs.size();
    return static_cast<int>(n);
  }

  void frame() {
    // Shadow map.
    shadowMap_.bindForDrawing();
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    glCullFace(GL_FRONT);
    glClear(GL_DEPTH_BUFFER_BIT);
    glUseProgram(depth_.id());
    glUniformMatrix4fv(depth_.uniform("uLightViewProjection"), 1, GL_FALSE, glm::value_ptr(lightVp_));
    upload(casters_);
    for (const BareRun& r : casters_.runs) drawRun(r);
    shadowMap_.bindForSampling(1);

    // Cameras into the multisampled buffer.
    screenBuffer_.bindForDrawing();
    glClearColor(0, 0, 0, 1);
    glStencilMask(0xFF);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glUseProgram(lit_.id());
    const int uHasTex = lit_.uniform("uHasTexture"), uUnlit = lit_.uniform("uUnlit"),
              uShadowOn = lit_.uniform("uShadowOn");
    glUniform3fv(lit_.uniform("uToLight"), 1, glm::value_ptr(toLight_));
    glUniform3fv(lit_.uniform("uLightColour"), 1, glm::value_ptr(lightColour_));
    glUniform3fv(lit_.uniform("uAmbient"), 1, glm::value_ptr(ambient_));
    glUniformMatrix4fv(lit_.uniform("uLightViewProjection"), 1, GL_FALSE, glm::value_ptr(lightVp_));
    glUniform1f(lit_.uniform("uShadowStrength"), shadowStrength_);
    glUniform1f(lit_.uniform("uShadowTexel"), 1.0f / static_cast<float>(shadowMap_.size()));
    for (BareCamera& c : cameras_) {
      glViewport(c.viewport.x, c.viewport.y, c.viewport.z, c.viewport.w);
      glScissor(c.viewport.x, c.viewport.y, c.viewport.z, c.viewport.w);
      glEnable(GL_SCISSOR_TEST);
      glDepthMask(GL_TRUE);
      glClearColor(c.clearColour.r, c.clearColour.g, c.clearColour.b, c.clearColour.a);
      glClear(c.clearColourAndDepth ? GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT
                                    : GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
      glEnable(GL_DEPTH_TEST);
      glDepthFunc(GL_LEQUAL);
      glCullFace(GL_BACK);
      glFrontFace(GL_CW);
      glUniformMatrix4fv(lit_.uniform("uViewProjection"), 1, GL_FALSE, glm::value_ptr(c.viewProjection));
      glUniform3fv(lit_.uniform("uEye"), 1, glm::value_ptr(c.eye));
      bool blending = false;
      upload(c.pass);
      for (const BareRun& r : c.pass.runs) {
        const BareDraw& d = r.look;
        if (d.transparent && !blending) {
          glEnable(GL_BLEND);
          glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
          glDepthMask(GL_FALSE);
          blending = true;
        }
        glBindTexture(GL_TEXTURE_2D, d.texture ? d.texture : white_);
        glUniform1f(uHasTex, d.texture ? 1.0f : 0.0f);
        glUniform1f(uUnlit, d.unlit);
        glUniform1f(uShadowOn, d.receive);
        drawRun(r);
      }
      glDisable(GL_BLEND);
      glDepthMask(GL_TRUE);
    }
    glDisable(GL_SCISSOR_TEST);
    screenBuffer_.resolveToScreen();

    // UI triangles, uploaded each frame as the renderer does.
    glViewport(0, 0, screen_.x, screen_.y);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(ui_.id());
    glUniform2f(ui_.uniform("uScreen"), static_cast<float>(screen_.x), static_cast<float>(screen_.y));
    glUniform1f(ui_.uniform("uFlipV"), 0.0f);
    glBindVertexArray(uiVao_);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(uiVertices_.size() * sizeof(eng::UiVertex)),
                 uiVertices_.data(), GL_DYNAMIC_DRAW);
    for (const UiBatch& b : uiBatches_) {
      glActiveTexture(GL_TEXTURE3);
      glBindTexture(GL_TEXTURE_2D, b.second ? b.second : white_);
      glActiveTexture(GL_TEXTURE0);
      glBindTexture(GL_TEXTURE_2D, b.texture ? b.texture : white_);
      glDrawArrays(GL_TRIANGLES, static_cast<GLint>(b.first), static_cast<GLsizei>(b.count));
    }
    glDisable(GL_BLEND);
    glBindVertexArray(0);
  }

 private:
  void upload(BarePass& p) {
    if (p.buffer == 0) glGenBuffers(1, &p.buffer);
    instanceVbo_ = p.buffer;
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(p.instances.size() * sizeof(BareInstance)),
                 p.instances.data(), GL_STREAM_DRAW);
  }
  void drawRun(const BareRun& r) {
    r.look.mesh->bind();
    eng::shaders::bindInstanceAttributes(instanceVbo_, r.first);
    glDrawElementsInstanced(GL_TRIANGLES, r.look.mesh->indexCount(), GL_UNSIGNED_INT, nullptr,
                            static_cast<GLsizei>(r.count));
  }

  struct UiBatch {
    unsigned texture, second;  // the second: of a batch sharing the image page
    std::uint32_t first, count;
  };
  glm::ivec2 screen_{0};
  eng::GlProgram lit_, depth_, ui_;
  eng::ShadowMap shadowMap_;
  eng::ScreenBuffer screenBuffer_;
  unsigned white_ = 0;
  unsigned uiVao_ = 0, uiVbo_ = 0, instanceVbo_ = 0;
  std::vector<BareCamera> cameras_;
  BarePass casters_;
  std::vector<eng::UiVertex> uiVertices_;
  std::vector<UiBatch> uiBatches_;
  glm::vec3 toLight_{0, 1, 0}, lightColour_{0}, ambient_{0.4f};
  float shadowStrength_ = 0.0f;
  glm::mat4 lightVp_{1.0f};
};

}  // namespace

int main() {
  const std::string data = std::string(PS_SOURCE_DIR) + "/build/bench-data/render";
  bench_support::quietGameOn(data);

  eng::Engine engine;
  eng::Input::install(engine);
  registerGame(engine);
  eng::WindowOptions wo = bench_support::benchWindow();
  auto display = eng::SdlDisplay::open(engine, wo);
  if (!display) {
    std::fprintf(stderr, "render_frame: no GL window (the offscreen video driver is needed)\n");
    return 1;
  }
  eng::SdlDisplay& window = *display;
  const glm::ivec2 screen = window.size();
  eng::RunnerOptions ro;
  ro.headless = false;
  eng::Runner runner(engine, ro);
  runner.setDisplay(std::move(display));
  PlayDriver* driver = installPlayDriver(engine, AutoplayGoal::Win);
  // Measured without the frame cap (the splash asks for 60 frames per second).
  engine.hook(eng::FramePhase::BeginFrame, [&engine] { engine.time().uncapped = true; });
  if (!engine.loadSceneNow("SplashScreen")) {
    std::fprintf(stderr, "render_frame: the splash scene did not load\n");
    return 1;
  }

  // Each timed game frame is followed by one bare-loop frame, so both see the
  // same machine: run one after the other, a change in load between the two
  // phases moved the ratio by more than the engine's share.
  std::vector<double> us, bareUs;
  double drawCalls = 0, shadowDraws = 0, mapDraws = 0, objects = 0, casters = 0, uiBatches = 0, cameras = 0;
  BareLoop bare;
  bool captured = false;
  for (std::int64_t f = 0; us.size() < kFrames && f < kFrameLimit && !runner.finished(); ++f) {
    const bool timed = driver->inPlay() && driver->playFrames() >= kWarmupFrames;
    const auto start = std::chrono::steady_clock::now();
    runner.step();
    const double took = microsSince(start);
    if (!timed || !driver->inPlay()) continue;
    us.push_back(took);
    const eng::RenderStats& st = window.renderer().stats();
    drawCalls += st.drawCalls;
    shadowDraws += st.shadowDrawCalls;
    mapDraws += st.shadowMapDraws;
    objects += st.objectsDrawn;
    casters += st.shadowCasters;
    uiBatches += st.uiBatches;
    cameras += st.cameras;
    if (!captured) {
      if (!bare.init(screen, window.renderer().msaaSamples(), window.renderer().shadowMapSize())) {
        std::fprintf(stderr, "render_frame: the bare loop's buffers are incomplete\n");
        return 1;
      }
      bare.capture(engine);
      captured = true;
    }
    const auto bareStart = std::chrono::steady_clock::now();
    bare.frame();
    window.endFrame();
    window.beginFrame();  // the wait of the runner's frame: for the frame two back
    bareUs.push_back(microsSince(bareStart));
  }
  if (us.size() < kFrames || !captured) {
    std::fprintf(stderr, "render_frame: only %zu frames of play\n", us.size());
    return 1;
  }
  const double frames = static_cast<double>(us.size());
  const double median = percentile(us, 50) / 1000.0;
  const double bareMedian = percentile(bareUs, 50) / 1000.0;
  std::printf("render frame: %zu frames of play at %dx%d, MSAA %d; bare loop %d draws per frame\n", us.size(),
              screen.x, screen.y, window.renderer().msaaSamples(), bare.drawCalls());
  std::printf("per frame: %.1f cameras, %.1f objects drawn, %.1f shadow casters, %.1f UI batches\n",
              cameras / frames, objects / frames, casters / frames, uiBatches / frames);
  std::printf("shadow pass: map drawn in %.0f%% of frames, %.2f draws per frame\n", 100.0 * mapDraws / frames,
              shadowDraws / frames);
  std::printf("render_frame_ms=%.2f\n", median);
  std::printf("render_frame_p99_ms=%.2f\n", percentile(us, 99) / 1000.0);
  std::printf("draw_calls=%.1f\n", drawCalls / frames);
  // The share of frames of play that draw the shadow map (the others keep last frame's).
  std::printf("shadow_map_draws=%.3f\n", mapDraws / frames);
  std::printf("bare_frame_ms=%.2f\n", bareMedian);
  std::printf("render_overhead_ratio=%.3f\n", median / bareMedian);
  // The renderer's GL objects go while the window's context still exists.
  eng::Renderer::install(engine, std::make_unique<eng::NullRenderer>());
  std::filesystem::remove_all(data);
  return 0;
}
