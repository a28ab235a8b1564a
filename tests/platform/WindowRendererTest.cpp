#include <gtest/gtest.h>

#include "platform/desktop/WindowRenderer.h"

namespace {

TEST(WindowRenderer, TellsRasterisersThatRunOnTheCpuFromGraphicsHardware) {
  struct Case {
    const char* glRenderer;
    bool software;
  };
  const Case cases[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
      {"softpipe", true},
      {"Google SwiftShader", true},
      {"Android Emulator OpenGL ES Translator (Google SwiftShader)", true},
      {"Software Rasterizer", true},
      {"Apple Software Renderer", true},
      {"Microsoft Basic Render Driver", true},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
      {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false},
      {"Adreno (TM) 640", false},
      {"Mali-G78", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(rt::isSoftwareGlRenderer(c.glRenderer), c.software) << c.glRenderer;
}

}  // namespace
