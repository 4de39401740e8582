// Program binaries cached on disk: a second build of the same program comes from
// the file, and a file of another driver or shader source, or one cut short or
// damaged, is ignored, compiled anew and rewritten; the program works either way.
#include "engine/render/program_cache.hpp"

#include <epoxy/gl.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/io/files.hpp"
#include "engine/render/gl_program.hpp"
#include "gl_fixture.hpp"
#include "support/temp_dir.hpp"

namespace render_test {
namespace {

// The text starts right after the opening bracket because GLSL ES wants the #version directive on
// the very first line.
constexpr const char* kVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
void main() { gl_Position = vec4(aPosition, 1.0); }
)";
constexpr const char* kFragment = R"(#version 300 es
precision mediump float;
uniform vec4 uColour;
out vec4 fragColour;
void main() { fragColour = uColour; }
)";
// Differs from kFragment only in the order of the colour channels. The uniform stays in use, so
// build() can check it for either source.
constexpr const char* kOtherFragment = R"(#version 300 es
precision mediump float;
uniform vec4 uColour;
out vec4 fragColour;
void main() { fragColour = uColour.bgra; }
)";

class ProgramCacheTest : public GlFixture {
 protected:
  void SetUp() override {
    // The base fixture goes first, since the GL query below needs a current context.
    GlFixture::SetUp();
    GLint formats = 0;
    glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
    // Skipping here leaves SetUp before the cache is configured and keeps the test body from
    // running. TearDown still runs, and its resets do no harm then.
    if (formats <= 0) GTEST_SKIP() << "this GL driver offers no program binary format";
    eng::ProgramCache::setFolder(dir.path() / "shader-cache");
    // A fixed driver text makes the outcome independent of the machine's real driver and lets a
    // test pretend that the driver changed.
    eng::ProgramCache::setDriverOverride("Test vendor|Test renderer|OpenGL ES 3.0 driver 1");
  }
  void TearDown() override {
    // The folder and the driver override are static settings that outlive the fixture, so later
    // tests in this process would inherit them if they were not reset.
    eng::ProgramCache::setFolder({});
    eng::ProgramCache::setDriverOverride(std::nullopt);
    GlFixture::TearDown();
  }
  // Builds the program once and says how it was made: "loaded" or "compiled".
  std::string build(const char* fragment = kFragment) {
    // The counts are shared by all builds, so they are zeroed first to describe this build alone.
    eng::ProgramCache::counts() = {};
    eng::GlProgram program;
    EXPECT_TRUE(program.build("probe", kVertex, fragment));
    EXPECT_NE(program.uniform("uColour"), -1) << "a usable program either way";
    const auto& c = eng::ProgramCache::counts();
    if (c.loaded == 1 && c.compiled == 0) return "loaded";
    // Plain "compiled" also means that the file was written exactly once, so tests comparing with
    // that word check the rewrite too.
    if (c.compiled == 1 && c.loaded == 0) return c.written == 1 ? "compiled" : "compiled, not written";
    return "loaded " + std::to_string(c.loaded) + ", compiled " + std::to_string(c.compiled);
  }
  // The path is asked for by program name alone, without driver or source. A changed driver or
  // shader therefore meets the old file, which has to be rejected by its content.
  std::filesystem::path file() const { return eng::ProgramCache::fileFor("probe"); }

  testing_support::TempDir dir;
};

TEST_F(ProgramCacheTest, TheSecondBuildComesFromTheFile) {
  EXPECT_EQ(build(), "compiled");
  ASSERT_TRUE(std::filesystem::exists(file()));
  EXPECT_EQ(build(), "loaded");
  EXPECT_EQ(build(), "loaded");
}

TEST_F(ProgramCacheTest, AnotherDriverOrSourceOrABrokenFileIsCompiledAnewAndRewritten) {
  struct Case {
    const char* name;
    // Spoils the cache, or changes the driver, between the first build and the second. The lambdas
    // capture nothing, so they convert to this plain function pointer.
    void (*change)(const std::filesystem::path& file);
    const char* fragment;
  };
  const Case cases[] = {
      {"another driver",
       [](const std::filesystem::path&) {
         eng::ProgramCache::setDriverOverride("Test vendor|Test renderer|OpenGL ES 3.0 driver 2");
       },
       kFragment},
      {"another shader source", [](const std::filesystem::path&) {}, kOtherFragment},
      {"a file cut short",
       [](const std::filesystem::path& f) {
         std::filesystem::resize_file(f, std::filesystem::file_size(f) - 7);
       },
       kFragment},
      {"a file cut inside its header",
       [](const std::filesystem::path& f) { std::filesystem::resize_file(f, 10); }, kFragment},
      {"a damaged binary",
       [](const std::filesystem::path& f) {
         auto bytes = *eng::files::readBytes(f, 64u << 20);
         // XOR with a nonzero value always changes the byte, and the file keeps its length, so a
         // check of the size alone would not notice the damage.
         bytes[bytes.size() / 2] ^= 0x5A;
         ASSERT_TRUE(eng::files::writeAtomic(f, bytes));
       },
       kFragment},
      {"an empty file", [](const std::filesystem::path& f) { std::ofstream(f, std::ios::trunc).flush(); },
       kFragment},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The first case leaves driver 2 in place, so every case sets driver 1 again before its own
    // first build.
    eng::ProgramCache::setDriverOverride("Test vendor|Test renderer|OpenGL ES 3.0 driver 1");
    // Without the folder there is no file from the previous case, so the first build below has to
    // compile and write a fresh one for the case to spoil.
    std::filesystem::remove_all(dir.path() / "shader-cache");
    ASSERT_EQ(build(), "compiled");
    c.change(file());
    EXPECT_EQ(build(c.fragment), "compiled") << "the old file is not used";
    EXPECT_EQ(build(c.fragment), "loaded") << "the rewritten file is";
  }
}

TEST_F(ProgramCacheTest, TheKeyFollowsDriverAndBothSources) {
  const auto key = eng::ProgramCache::keyOf("d", "vs", "fs");
  EXPECT_EQ(key, eng::ProgramCache::keyOf("d", "vs", "fs"));
  EXPECT_NE(key, eng::ProgramCache::keyOf("e", "vs", "fs"));
  // A single trailing space is enough to give another key.
  EXPECT_NE(key, eng::ProgramCache::keyOf("d", "vs ", "fs"));
  EXPECT_NE(key, eng::ProgramCache::keyOf("d", "vs", "fs2"));
  // Joined end to end, both pairs read "dvsfs". The key must therefore also depend on where the
  // vertex source ends, not just on the combined text.
  EXPECT_NE(key, eng::ProgramCache::keyOf("d", "vsf", "s")) << "text moved between the sources";
}

}  // namespace
}  // namespace render_test
