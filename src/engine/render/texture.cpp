// Textures and render targets: CPU copy until first use, lazy GL upload.
#include "engine/render/texture.hpp"

#include <SDL.h>
#include <epoxy/gl.h>
#include <stb_image.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/core/log.hpp"

namespace eng {

namespace {
// Keeps each image as RGBA bytes on the CPU and turns it into a GL texture only when glName is
// called. The factories and updates fill pixels_ and set dirty_; glName then makes a name if there
// is none, sets the sampling state and uploads. The two values below are shared by every texture
// and let it tell a live GL name from one left by a destroyed context. Render targets take the
// same path with no pixels to upload, and bindFramebuffer attaches the resulting colour texture to
// a framebuffer with its own depth storage.
bool gAvailable = false;
unsigned gGeneration = 1;

// With both sides capped at 16384, an RGBA image takes at most 16384 * 16384 * 4 = 2^30 bytes.
bool validSize(int w, int h) { return w > 0 && h > 0 && w <= 16384 && h <= 16384; }
}  // namespace

namespace gpu {
bool available() { return gAvailable; }
void setAvailable(bool on) {
  // Only a change from on to off counts, so repeated calls with false leave the generation alone.
  if (gAvailable && !on) ++gGeneration;
  gAvailable = on;
}
unsigned generation() { return gGeneration; }
}  // namespace gpu

Texture::Texture(int width, int height, TextureFilter filter)
    : width_(width), height_(height), filter_(filter) {}

Texture::~Texture() { deleteGpu(); }

std::shared_ptr<Texture> Texture::fromRgba(int width, int height, const std::uint8_t* rgba,
                                           TextureFilter filter) {
  if (!validSize(width, height) || !rgba) {
    log::error("Texture: cannot make a " + std::to_string(width) + "x" + std::to_string(height) +
               " texture (size out of range or no pixels)");
    return nullptr;
  }
  std::shared_ptr<Texture> t(new Texture(width, height, filter));
  // The cast comes first so the whole product is computed as size_t. The bytes are copied, which
  // lets decodeImage free its buffer right after the call.
  t->pixels_.assign(rgba, rgba + static_cast<std::size_t>(width) * height * 4);
  t->dirty_ = true;
  return t;
}

std::shared_ptr<Texture> Texture::decodeImage(std::span<const std::uint8_t> bytes, std::string& problem,
                                              TextureFilter filter) {
  if (bytes.empty()) {
    problem = "no data";
    return nullptr;
  }
  // Must stay ahead of the cast to int below, which relies on the size being small enough to fit.
  if (bytes.size() > kMaxImageBytes) {
    problem = "the file has " + std::to_string(bytes.size()) + " bytes, more than the " +
              std::to_string(kMaxImageBytes >> 20) + " MiB an image may have";
    return nullptr;
  }
  int w = 0, h = 0, channels = 0;
  const int size = static_cast<int>(bytes.size());
  // Reads only the header, so the dimensions can be judged before memory for the pixels is
  // allocated.
  if (!stbi_info_from_memory(bytes.data(), size, &w, &h, &channels)) {
    const char* why = stbi_failure_reason();
    problem = std::string(why ? why : "unknown format") + "; expected PNG or JPEG";
    return nullptr;
  }
  // The product is taken in 64 bits. For example 5000x4000 is 20000000 pixels, above the limit of
  // 16777216, and is refused, while 4096x4096 just passes.
  if (w <= 0 || h <= 0 || static_cast<std::int64_t>(w) * h > kMaxImagePixels) {
    problem = "it announces " + std::to_string(w) + "x" + std::to_string(h) + " pixels, more than the " +
              std::to_string(kMaxImagePixels) + " an image may have";
    return nullptr;
  }
  // The final 4 makes the decoder deliver four channels whatever the file holds, as fromRgba
  // expects; channels receives the file's own count.
  stbi_uc* data = stbi_load_from_memory(bytes.data(), size, &w, &h, &channels, 4);
  if (!data) {
    const char* why = stbi_failure_reason();
    problem = std::string(why ? why : "unknown format") + "; expected PNG or JPEG";
    return nullptr;
  }
  auto t = fromRgba(w, h, data, filter);
  stbi_image_free(data);
  // Reached when a side is over 16384 although the pixel count is allowed, such as 20000x100.
  if (!t) problem = "the decoded picture is unusable";
  return t;
}

std::shared_ptr<Texture> Texture::fromImageBytes(std::span<const std::uint8_t> bytes,
                                                 std::string_view nameForLog, TextureFilter filter) {
  std::string problem;
  auto t = decodeImage(bytes, problem, filter);
  if (!t) log::error("Texture: cannot decode image '" + std::string(nameForLog) + "' (" + problem + ")");
  return t;
}

namespace {
// Converts to tightly packed RGBA (byte order R,G,B,A in memory).
bool surfaceToRgba(SDL_Surface* surface, std::vector<std::uint8_t>& out, int& w, int& h) {
  if (!surface) return false;
  // The conversion makes a new surface, which is freed below; the one passed in still belongs to
  // the caller.
  SDL_Surface* conv = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
  if (!conv) return false;
  w = conv->w;
  h = conv->h;
  out.resize(static_cast<std::size_t>(w) * h * 4);
  SDL_LockSurface(conv);
  // Copied row by row because a surface's pitch may be larger than w * 4, while the output has no
  // padding.
  for (int y = 0; y < h; ++y)
    std::memcpy(out.data() + static_cast<std::size_t>(y) * w * 4,
                static_cast<const std::uint8_t*>(conv->pixels) + static_cast<std::size_t>(y) * conv->pitch,
                static_cast<std::size_t>(w) * 4);
  SDL_UnlockSurface(conv);
  SDL_FreeSurface(conv);
  return validSize(w, h);
}
}  // namespace

std::shared_ptr<Texture> Texture::fromSurface(SDL_Surface* surface, TextureFilter filter) {
  std::vector<std::uint8_t> px;
  int w = 0, h = 0;
  if (!surfaceToRgba(surface, px, w, h)) {
    log::error(std::string("Texture: cannot convert surface to RGBA: ") +
               (surface ? SDL_GetError() : "no surface"));
    return nullptr;
  }
  return fromRgba(w, h, px.data(), filter);
}

// Keeps the GL name, so the next glName call uploads into the same texture. Clearing released_
// also brings a released texture back into use.
bool Texture::update(int width, int height, const std::uint8_t* rgba) {
  if (!validSize(width, height) || !rgba || isRenderTarget()) return false;
  width_ = width;
  height_ = height;
  pixels_.assign(rgba, rgba + static_cast<std::size_t>(width) * height * 4);
  dirty_ = true;
  released_ = false;
  ++contentVersion_;
  return true;
}

bool Texture::updateRegion(int x, int y, int width, int height, const std::uint8_t* rgba) {
  // The size test on pixels_ requires a complete CPU copy, since the region is written into that
  // copy and not straight to the GPU.
  if (!rgba || isRenderTarget() || released_ || x < 0 || y < 0 || width <= 0 || height <= 0 ||
      x + width > width_ || y + height > height_ ||
      pixels_.size() != static_cast<std::size_t>(width_) * height_ * 4)
    return false;
  const std::size_t row = static_cast<std::size_t>(width) * 4;
  // Each row lands at its own offset in the full image: for a region at (10, 2) in an image 100
  // wide, the first row starts at byte (2 * 100 + 10) * 4 = 840.
  for (int r = 0; r < height; ++r)
    std::copy_n(rgba + r * row, row, pixels_.data() + (static_cast<std::size_t>(y + r) * width_ + x) * 4);
  // The next glName call uploads the whole image again, not just this region.
  dirty_ = true;
  ++contentVersion_;
  return true;
}

bool Texture::updateFromSurface(SDL_Surface* surface) {
  std::vector<std::uint8_t> px;
  int w = 0, h = 0;
  if (!surfaceToRgba(surface, px, w, h)) return false;
  return update(w, h, px.data());
}

void Texture::release() {
  deleteGpu();
  pixels_.clear();
  // clear alone would keep the capacity, so this asks for the memory back.
  pixels_.shrink_to_fit();
  dirty_ = false;
  released_ = true;
  ++contentVersion_;
}

void Texture::deleteGpu() {
  // A name from an older generation is only dropped: in the current context the same number could
  // belong to another object.
  if (name_ != 0 && generation_ == gpu::generation() && gpu::available()) {
    GLuint n = name_;
    glDeleteTextures(1, &n);
  }
  name_ = 0;
}

unsigned Texture::glName() {
  if (released_ || !gpu::available()) return 0;
  if (name_ != 0 && generation_ != gpu::generation()) {
    name_ = 0;  // belonged to a context that is gone
    dirty_ = true;
  }
  if (name_ == 0) {
    GLuint n = 0;
    glGenTextures(1, &n);
    name_ = n;
    generation_ = gpu::generation();
    dirty_ = true;
  }
  glBindTexture(GL_TEXTURE_2D, name_);
  // wrap is a public field that can change without setting dirty_, so it is compared with the last
  // value applied. A change of wrap alone sets the parameters without another upload.
  if (dirty_ || uploadedWrap_ != wrap) {
    GLint f = filter_ == TextureFilter::Linear ? GL_LINEAR : GL_NEAREST;
    GLint wr = wrap == TextureWrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    // GL's default minifying filter needs mipmaps, and only level 0 is ever uploaded, so this has
    // to be set for the texture to be complete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, f);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, f);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wr);
    uploadedWrap_ = wrap;
  }
  if (dirty_) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // A null pointer allocates storage of this size with undefined contents, which is what a
    // render target needs before it is drawn into.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 isRenderTarget() || pixels_.empty() ? nullptr : pixels_.data());
    dirty_ = false;
    // The CPU copy stays: a new GL context (a test's, or a phone's after it lost
    // its context) uploads it again instead of showing an empty image.
  }
  return name_;
}

// ---- RenderTexture -----------------------------------------------------------

RenderTexture::RenderTexture(int width, int height) : Texture(width, height, TextureFilter::Linear) {
  dirty_ = true;
}

// Runs before the base destructor, so the framebuffer goes before the colour texture attached to
// it.
RenderTexture::~RenderTexture() { deleteFramebuffer(); }

std::shared_ptr<RenderTexture> RenderTexture::create(int width, int height) {
  if (!validSize(width, height)) {
    log::error("RenderTexture: size " + std::to_string(width) + "x" + std::to_string(height) +
               " is out of range");
    return nullptr;
  }
  return std::shared_ptr<RenderTexture>(new RenderTexture(width, height));
}

// Only records the new size: glName later reallocates the colour storage and bindFramebuffer
// rebuilds the depth storage. An invalid or unchanged size leaves the contents alone.
void RenderTexture::resize(int width, int height) {
  if (!validSize(width, height) || (width == width_ && height == height_)) return;
  width_ = width;
  height_ = height;
  dirty_ = true;
}

void RenderTexture::deleteFramebuffer() {
  if (fbo_ != 0 && fboGeneration_ == gpu::generation() && gpu::available()) {
    GLuint f = fbo_, d = depth_;
    glDeleteFramebuffers(1, &f);
    glDeleteRenderbuffers(1, &d);
  }
  fbo_ = depth_ = 0;
}

bool RenderTexture::bindFramebuffer() {
  if (released_ || !gpu::available()) return false;
  // The depth buffer has a fixed size, so a resize needs a new pair just as a new context does.
  if (fbo_ != 0 && (fboGeneration_ != gpu::generation() || fboWidth_ != width_ || fboHeight_ != height_))
    deleteFramebuffer();
  // Comes before the framebuffer is built because the colour texture must already have storage of
  // the current size when it is attached.
  unsigned colour = glName();
  if (colour == 0) return false;
  if (fbo_ == 0) {
    GLuint f = 0, d = 0;
    glGenFramebuffers(1, &f);
    glGenRenderbuffers(1, &d);
    glBindRenderbuffer(GL_RENDERBUFFER, d);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width_, height_);
    glBindFramebuffer(GL_FRAMEBUFFER, f);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, d);
    // The new names stay in locals until this check passes, so a failure leaves fbo_ at 0 and the
    // next call tries again.
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      log::error("RenderTexture: framebuffer incomplete; the target is left blank");
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      glDeleteFramebuffers(1, &f);
      glDeleteRenderbuffers(1, &d);
      return false;
    }
    fbo_ = f;
    depth_ = d;
    fboGeneration_ = gpu::generation();
    fboWidth_ = width_;
    fboHeight_ = height_;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  return true;
}

}  // namespace eng
