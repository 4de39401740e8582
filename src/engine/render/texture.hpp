// Textures: RGBA8 images on the GPU (decoded files, text surfaces, video frames)
// and render targets that cameras draw into. The image is kept on the CPU and
// uploaded when the renderer first needs it (again after a change or a new GL
// context), so textures can be made headless or before a context exists.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

struct SDL_Surface;

namespace eng {

enum class TextureFilter { Linear, Nearest };
enum class TextureWrap { Clamp, Repeat };

class Texture {
 public:
  // Copies w*h*4 bytes of straight (not premultiplied) RGBA, rows top to bottom.
  // Returns nullptr (and logs) for a non-positive size or missing bytes.
  static std::shared_ptr<Texture> fromRgba(int width, int height, const std::uint8_t* rgba,
                                           TextureFilter filter = TextureFilter::Linear);
  // Decodes PNG or JPEG bytes; `nameForLog` names the source in the failure line.
  static std::shared_ptr<Texture> fromImageBytes(std::span<const std::uint8_t> bytes,
                                                 std::string_view nameForLog,
                                                 TextureFilter filter = TextureFilter::Linear);
  // The same without a log line: on failure `problem` says why (for callers that
  // report at their own level, e.g. a downloaded creative).
  static std::shared_ptr<Texture> decodeImage(std::span<const std::uint8_t> bytes, std::string& problem,
                                              TextureFilter filter = TextureFilter::Linear);
  // Limits checked before decoding: a file this large, or a header announcing more
  // pixels than this, is refused without allocating the picture (a small file can
  // announce a huge image).
  static constexpr std::size_t kMaxImageBytes = 32u << 20;
  static constexpr std::int64_t kMaxImagePixels = 4096ll * 4096ll;
  // Copies any SDL surface (e.g. from SDL2_ttf), converting it to RGBA.
  static std::shared_ptr<Texture> fromSurface(SDL_Surface* surface,
                                              TextureFilter filter = TextureFilter::Linear);

  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;
  virtual ~Texture();

  // Replaces the whole image in place (the size may change); handles held by
  // draw lists and materials stay valid. Returns false for bad input.
  bool update(int width, int height, const std::uint8_t* rgba);
  bool updateFromSurface(SDL_Surface* surface);
  // Replaces a w*h part of the image at (x, y) (tightly packed RGBA); false when it
  // does not lie inside the image.
  bool updateRegion(int x, int y, int width, int height, const std::uint8_t* rgba);

  int width() const { return width_; }
  int height() const { return height_; }
  TextureFilter filter() const { return filter_; }
  TextureWrap wrap = TextureWrap::Clamp;

  // Frees the GPU copy and the pixels; the texture then draws as transparent.
  void release();
  bool released() const { return released_; }
  // Changes whenever the image's pixels do (update, updateRegion, release), so a
  // copy of them (the UI image atlas) knows when to copy again.
  std::uint32_t contentVersion() const { return contentVersion_; }

  // The image, RGBA top row first (empty for render textures and after release).
  const std::vector<std::uint8_t>& pendingPixels() const { return pixels_; }

  // ---- renderer side (GL context current) ----------------------------------
  // GL name, uploading pending pixels first; 0 when released or without GL.
  unsigned glName();
  virtual bool isRenderTarget() const { return false; }

 protected:
  Texture(int width, int height, TextureFilter filter);
  void deleteGpu();

  int width_ = 0;
  int height_ = 0;
  TextureFilter filter_;
  std::vector<std::uint8_t> pixels_;
  bool dirty_ = false;
  bool released_ = false;
  std::uint32_t contentVersion_ = 0;
  unsigned name_ = 0;
  unsigned generation_ = 0;  // GL context generation the name belongs to
  TextureWrap uploadedWrap_ = TextureWrap::Clamp;
};

// A colour texture with a depth buffer that a camera renders into (and a UI raw
// image or material can then show). Storage is made on the first draw.
class RenderTexture : public Texture {
 public:
  static std::shared_ptr<RenderTexture> create(int width, int height);
  ~RenderTexture() override;
  bool isRenderTarget() const override { return true; }
  // Changes the size; the contents are lost.
  void resize(int width, int height);

  // Renderer side: binds the framebuffer (creating it if needed); false without GL.
  bool bindFramebuffer();
  unsigned framebufferName() const { return fbo_; }

 private:
  RenderTexture(int width, int height);
  void deleteFramebuffer();
  unsigned fbo_ = 0;
  unsigned depth_ = 0;
  unsigned fboGeneration_ = 0;
  int fboWidth_ = 0;
  int fboHeight_ = 0;
};

namespace gpu {
// True while a GL context made by the renderer is current on this thread.
bool available();
// Called by the GL renderer when it makes (true) or destroys (false) its context.
// Destroying bumps a generation counter, so GPU names from a dead context are
// forgotten instead of deleted.
void setAvailable(bool on);
unsigned generation();
}  // namespace gpu

}  // namespace eng
