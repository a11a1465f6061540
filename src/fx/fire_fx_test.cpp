/*
 * Tests of the fire effect item against the recording fake device of the shared fixture. FireTest
 * adds basekit.dll to the fake modules before any fire loads, and Load places the four corners,
 * calls LoadEffect and gives the textures and grid names in the fixture's log. The tests check the
 * default values, the textures and 9 x 9 grid, the order of the parameters set in Render, the
 * choice of technique, copying, reading a version-1 section, and that the fire.fx source reads its
 * offsets at kNoiseScale.
 */
#include "fx/fire_fx.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "fx/fx_shared.h"
#include "render/grid_indices.h"
#include "scene/readers.h"
#include "scene/stream.h"
#include "support/fake_module_resources.h"
#include "support/fx_fixture.h"
#include "support/saved_global.h"

namespace {

using namespace fx_test;

class FireTest : public FxTest {
 protected:
  // The fire's default pattern and noise links name basekit.dll, so the module must be added
  // before any test calls LoadEffect.
  void SetUp() override {
    FxTest::SetUp();
    modules.AddModule(u"basekit.dll");
  }
  // A fire loaded from the document over the area (x0, y0)-(x1, y1): corners top-left, bottom-left,
  // top-right, bottom-right.
  void Load(DS_FireFX& fire, float x0, float y0, float x1, float y1) {
    fire.area.corners[0].Raw() = D3DXVECTOR3(x0, y0, 0);
    fire.area.corners[1].Raw() = D3DXVECTOR3(x0, y1, 0);
    fire.area.corners[2].Raw() = D3DXVECTOR3(x1, y0, 0);
    fire.area.corners[3].Raw() = D3DXVECTOR3(x1, y1, 0);
    fire.LoadEffect(nullptr);
    // With these names the recorded calls read "texture Pattern=pattern" and
    // "DrawIndexedWithEffect grid fx" instead of showing raw pointers.
    log.names[fire.patternTexture] = "pattern";
    log.names[fire.noiseTexture] = "noise";
    log.names[&fire.grid] = "grid";
  }
  // Valid only after LoadEffect has made the grid, because it reads the fake vertex buffer as PT
  // vertices.
  const DX_V::PT* Vertices(DS_FireFX& fire) {
    return static_cast<lumi_test::FakeVertexBuffer*>(fire.grid.vertexBuffer.Get())->As<DX_V::PT>();
  }
  FakeModuleResources modules;
};

TEST_F(FireTest, DefaultValuesOfTheEffect) {
  DS_FireFX fire;
  float k1[3], k2[3];
  fire.ColourTerms(k1, k2);
  // The start colour is red and the end colour is yellow, so k1 = {255, 0, 0} / 255 and k2 =
  // ({255, 255, 0} - {255, 0, 0}) / 255 = {0, 1, 0}.
  EXPECT_EQ(std::vector<float>(k1, k1 + 3), (std::vector<float>{1, 0, 0}));
  EXPECT_EQ(std::vector<float>(k2, k2 + 3), (std::vector<float>{0, 1, 0}));
  EXPECT_FLOAT_EQ(fire.density.GetResult(), 0.0f);
  EXPECT_FLOAT_EQ(fire.brightness.GetResult(), 0.3f);
  // A density of 100 gives 0 and 150 gives 0.5; both points fit (value - 100) / 100.
  fire.density.SetValue(150, nullptr);
  EXPECT_FLOAT_EQ(fire.density.GetResult(), 0.5f);
  EXPECT_EQ(fire.patternLink.GetKey(), DocFileKey(u"basekit.dll", 93));
  EXPECT_EQ(fire.noiseLink.GetKey(), DocFileKey(u"basekit.dll", 8));
  for (const auto& c : fire.area.corners) EXPECT_EQ(c.GetValue(), D3DXVECTOR3(0, 0, 0));
}

TEST_F(FireTest, LoadingMakesTheTexturesAndTheGrid) {
  DS_FireFX fire;
  Load(fire, 0, 100, 800, 600);
  EXPECT_EQ(lumi_test::RecordingRenderDevice::Text(fire.patternTexture), "basekit.dll:93");
  EXPECT_EQ(lumi_test::RecordingRenderDevice::Text(fire.noiseTexture), "basekit.dll:8");
  EXPECT_EQ(fire.grid.columns, 8u);
  EXPECT_EQ(fire.grid.rows, 8u);
  EXPECT_EQ(fire.grid.vertexCount, 81u);
  EXPECT_EQ(fire.grid.triangleCount, 128u);
  EXPECT_EQ(fire.grid.primitiveType, D3DPT_TRIANGLELIST);
  const WORD* indices = static_cast<lumi_test::FakeIndexBuffer*>(fire.grid.indexBuffer.Get())->As<WORD>();
  ASSERT_NE(indices, nullptr);
  // The cell in row 2, column 3: (9*2+3, +1, +9) and (+9, +1, +10).
  const WORD* cell = indices + 6 * (2 * 8 + 3);
  EXPECT_EQ(std::vector<WORD>(cell, cell + 6), (std::vector<WORD>{21, 22, 30, 30, 22, 31}));
  const DX_V::PT* v = Vertices(fire);
  // Row r runs from the first corner towards the second (v 0..1), column i towards the third (u 0..1).
  EXPECT_FLOAT_EQ(v[0].x, 0);
  EXPECT_FLOAT_EQ(v[0].y, 100);
  EXPECT_FLOAT_EQ(v[8].x, 0);
  EXPECT_FLOAT_EQ(v[8].y, 600);
  EXPECT_FLOAT_EQ(v[8].u, 0);
  EXPECT_FLOAT_EQ(v[8].v, 1);
  EXPECT_FLOAT_EQ(v[80].x, 800);
  EXPECT_FLOAT_EQ(v[80].u, 1);
  // Vertex 40 is 4 x 9 + 4, the centre of the grid: x = 800 / 2 = 400 and y = (100 + 600) / 2 =
  // 350.
  EXPECT_FLOAT_EQ(v[40].x, 400);
  EXPECT_FLOAT_EQ(v[40].y, 350);
}

TEST_F(FireTest, TextureRepeatStretchesTheGridsU) {
  struct Case {
    UINT repeat;
    float lastU;
  } cases[] = {{100, 1.0f}, {50, 2.0f}, {200, 0.5f}};
  for (const Case& k : cases) {
    DS_FireFX fire;
    fire.textureRepeat.SetValue(k.repeat, nullptr);
    Load(fire, 0, 0, 10, 10);
    EXPECT_FLOAT_EQ(Vertices(fire)[80].u, k.lastU);
    EXPECT_FLOAT_EQ(Vertices(fire)[0].u, 0.0f);
  }
  // The default area is a point: every vertex at the origin.
  DS_FireFX point;
  point.LoadEffect(nullptr);
  // All four corners sit at the origin, so every x and y is 0 and so is their sum.
  for (UINT i = 0; i < 81; ++i) EXPECT_EQ(Vertices(point)[i].x + Vertices(point)[i].y, 0.0f);
}

TEST_F(FireTest, RenderSetsItsParametersInOrderAndDrawsTheGrid) {
  DS_FireFX fire;
  Load(fire, 0, 0, 100, 100);
  Attach(fire);
  // With the slide drawn off-screen, bg_scale_factor is {1, 1}, so the expected line does not
  // depend on the fixture's ratios.
  g_LetterboxProjection.mode = PicturePosition::OffscreenStretch;
  // Below the scrolls' common period the offsets are the clock's own; a clock that has run for months
  // hands what the same clock reduced by the period hands.
  const struct {
    double position;
    const char *c11, *c12, *c13;
  } cases[] = {
      {1.0, "floats c11=0,1.3", "floats c12=0,2.1", "floats c13=0,2.3"},
      {10.0, "floats c11=0,13", "floats c12=0,21", "floats c13=0,23"},
      {10000001.0, "floats c11=0,1.3", "floats c12=0,2.1", "floats c13=0,2.3"},
      {10000010.0, "floats c11=0,13", "floats c12=0,21", "floats c13=0,23"},
  };
  // 10000000 is 50000 x 200, so 10000001 and 10000010 reduce to 1 and 10. They must hand the same
  // offsets as the small clocks, for example 1.3 x 1 and 2.1 x 10.
  for (const auto& k : cases) {
    fire.clock.SetPosition(k.position);
    Lines calls = Render(fire);
    // Two matrices are followed by the fourteen lines below. Only the prefixes of the matrices are
    // compared, since their values come from the fixture's camera.
    ASSERT_EQ(calls.size(), 16u);
    EXPECT_EQ(calls[0].substr(0, 21), "matrix WorldViewProj=");
    EXPECT_EQ(calls[1].substr(0, 16), "matrix ViewProj=");
    const Lines rest(calls.begin() + 2, calls.end());
    const Lines expected = {"texture Noise=noise",      "texture Pattern=pattern",   k.c11,
                            k.c12,                      k.c13,                       "floats ColorK1=1,0,0",
                            "floats ColorK2=0,1,0",     "floats bg_scale_factor=1,1", "texture Mask=null",
                            "texture Background=source", "float Brightness=0.3",     "float Density=0",
                            "technique Main",           "DrawIndexedWithEffect grid fx"};
    EXPECT_EQ(rest, expected) << k.position;
  }
}

// The clock is reduced by a period worked out from the scales the effect's shader reads the noise at:
// every use of an offset there must be that offset times its scale.
TEST(FireEffectSource, ScalesTheOffsetsAsTheScrollPeriodAssumes) {
  std::ifstream in(std::string(LUMI_EFFECTS_DIR) + "/fire.fx");
  ASSERT_TRUE(in.good());
  std::stringstream text;
  text << in.rdbuf();
  // The source less its line comments.
  std::string source;
  // Everything from "//" to the end of a line is cut off, so an offset named only in a comment is
  // not counted; block comments remain.
  for (std::string line; std::getline(text, line);) source += line.substr(0, line.find("//")) + "\n";
  auto word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
  const char* names[3] = {"c11", "c12", "c13"};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(names[i]);
    int scaled = 0;
    for (size_t at = source.find(names[i]); at != std::string::npos; at = source.find(names[i], at + 1)) {
      size_t end = at + 3;
      // Skips a match that is part of a longer identifier, such as "c110" or "xc11".
      if ((at > 0 && word(source[at - 1])) || (end < source.size() && word(source[end]))) continue;
      while (end < source.size() && std::isspace(static_cast<unsigned char>(source[end]))) ++end;
      // A single "=" after the name marks its declaration, which carries no scale; "==" is still
      // treated as a read.
      if (source.compare(end, 1, "=") == 0 && source.compare(end, 2, "==") != 0) continue;  // the declaration
      // Every other use must be followed directly by "*" (after any spaces) and then a number.
      ASSERT_EQ(source.compare(end, 1, "*"), 0) << "an offset read other than offset x scale: "
                                               << source.substr(at, 40);
      char* after = nullptr;
      const double scale = std::strtod(source.c_str() + end + 1, &after);
      // Fails when the number runs into an identifier character, such as a suffix "f" or a name,
      // because the scale would then not be the whole factor.
      ASSERT_FALSE(word(*after)) << source.substr(at, 40);
      EXPECT_DOUBLE_EQ(scale, DS_FireFX::kNoiseScale[i]) << source.substr(at, 40);
      ++scaled;
    }
    // At least one scaled read is required, so a source that never reads an offset cannot pass.
    EXPECT_GT(scaled, 0);
  }
}

TEST_F(FireTest, BackgroundScaleIsOneOffScreenAndTheScreenToPictureRatiosOtherwise) {
  // A screen wider than the picture.
  lumi_test::SavedGlobal<float> fitX(g_LetterboxProjection.screenToFitX, 1.4f);
  lumi_test::SavedGlobal<float> fitY(g_LetterboxProjection.screenToFitY, 1.0f);
  for (int mode : {PicturePosition::Stretch, PicturePosition::Fit, PicturePosition::Fill}) {
    g_LetterboxProjection.mode = mode;
    float bg[2];
    DS_FireFX::BackgroundScale(bg);
    EXPECT_FLOAT_EQ(bg[0], 1.4f);
    EXPECT_FLOAT_EQ(bg[1], 1.0f);
  }
  g_LetterboxProjection.mode = PicturePosition::OffscreenStretch;
  float bg[2];
  DS_FireFX::BackgroundScale(bg);
  EXPECT_FLOAT_EQ(bg[0], 1.0f);
  EXPECT_FLOAT_EQ(bg[1], 1.0f);
}

TEST_F(FireTest, InMainFxModeTheSceneBehindComesFirst) {
  DS_FireFX fire;
  Load(fire, 0, 0, 100, 100);
  Attach(fire);
  // In mainFX mode the source quad is drawn before the fire, but the grid still uses "Main" and no
  // "Scale" is set.
  fire.mainFX = 1;
  const Lines calls = Render(fire);
  EXPECT_EQ(calls.front(), "DrawPulsingQuad source");
  EXPECT_EQ(calls.back(), "DrawIndexedWithEffect grid fx");
  EXPECT_EQ(log.With("technique"), Lines{"technique Main"});  // never "MainFX", never "Scale"
  EXPECT_TRUE(log.With("floats Scale").empty());
}

// Without a mask the fire draws with its twin, where the effect has it; both modes keep to "Main" else.
TEST_F(FireTest, WithoutAMaskTheTwinOfMainDrawsTheGrid) {
  struct Case {
    int mainFX;
    bool masked;
    bool offered;
    const char* technique;
  } cases[] = {
      {0, false, true, "MainNoMask"}, {1, false, true, "MainNoMask"}, {0, true, true, "Main"},
      {1, true, true, "Main"},        {0, false, false, "Main"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "MainFX " << k.mainFX << " mask " << k.masked << " offered " << k.offered);
    DS_FireFX fire;
    Load(fire, 0, 0, 100, 100);
    Attach(fire);
    fire.mainFX = k.mainFX;
    if (k.masked) {
      fire.mask.Share(&maskTexture);
    }
    // The list of techniques the fake effect reports it has.
    effect.offered = k.offered ? std::vector<std::string>{"MainNoMask"} : std::vector<std::string>{};
    const Lines calls = Render(fire);
    EXPECT_EQ(log.With("technique"), Lines{std::string("technique ") + k.technique});
    EXPECT_EQ(log.With("texture Mask"), Lines{k.masked ? "texture Mask=mask" : "texture Mask=null"});
    EXPECT_EQ(calls.back(), "DrawIndexedWithEffect grid fx");
  }
  effect.offered.clear();
}

TEST_F(FireTest, SetFireParamsNeedsAnEffectAndUsesTheMeshsWorld) {
  DS_FireFX fire;
  DS_Frame frame;
  // Without an effect, and with a null fire, nothing is recorded.
  DS_FireFX::SetFireParams(frame, &fire);  // no effect: nothing, no crash
  DS_FireFX::SetFireParams(frame, nullptr);
  Attach(fire);
  log.calls.clear();
  DS_FireFX::SetFireParams(frame, &fire);
  // Seven calls: WorldViewProj, ViewProj, Noise, Pattern, c11, c12 and c13. The clock is still at
  // 0, so each offset is {0, 0}.
  EXPECT_EQ(log.calls.size(), 7u);
  EXPECT_EQ(log.calls.back(), "floats c13=0,0");
}

TEST_F(FireTest, AVersionOneSectionKeepsTheDefaults) {
  DS_IOF_W w;
  DS_IOF_Virtual* ws = &w;
  // A version-1 section has no fields of the fire's own, so only the base section follows the
  // header.
  WriteSectionHeader(&ws, u"DS_FireFX", 1);
  // This light's base section is written only to stand in for an effect item's base section.
  DS_LightFX base;  // any effect item's base section
  base.clock.SetValue(20, nullptr);
  base.DS_FX_Constructor::SaveBase(&ws);
  RegisterFxReaders();
  ResourceBuffer buf(w.Bytes().data(), w.Bytes().size());
  DS_IOF_R<ResourceBuffer> r(&buf);
  DS_IOF_Virtual* s = &r;
  std::unique_ptr<DS_ABObj_Constructor> read(DS_ABObj_Constructor::CreateFromStream(&s));
  auto* fire = dynamic_cast<DS_FireFX*>(read.get());
  ASSERT_NE(fire, nullptr);
  // Nothing is left in the buffer, which shows that reading version 1 reads exactly the base
  // section.
  EXPECT_EQ(buf.Remaining(), 0u);
  EXPECT_EQ(fire->clock.GetValue(), 20u);
  // The default end colour is yellow, COLORREF 0x0000FFFF.
  EXPECT_EQ(fire->endColour.GetValue(), 0x0000FFFFu);
  EXPECT_EQ(fire->patternLink.GetKey(), DocFileKey(u"basekit.dll", 93));
  EXPECT_FLOAT_EQ(fire->textureRepeat.GetResult(), 1.0f);
  EXPECT_EQ(fire->area.corners[3].GetValue(), D3DXVECTOR3(0, 0, 0));
}

TEST_F(FireTest, AssignAndCopyShareTexturesAndGrid) {
  DS_FireFX from;
  Load(from, 0, 0, 50, 50);
  // In COLORREF order this is blue, since red is held in the low byte.
  from.startColour = 0x00FF0000;
  from.brightness.SetValue(40, nullptr);
  from.patternLink.Raw() = DocFileKey(u"basekit.dll", 7);
  DS_FireFX to;
  to.Assign(from);
  EXPECT_EQ(to.patternTexture, from.patternTexture);
  EXPECT_EQ(to.grid.vertexBuffer, from.grid.vertexBuffer);
  EXPECT_EQ(to.grid.columns, 8u);
  EXPECT_EQ(to.startColour.GetValue(), 0x00FF0000u);
  // The default brightness of 15 gives 0.3 and 40 gives 0.8; both fit value / 50.
  EXPECT_FLOAT_EQ(to.brightness.GetResult(), 0.8f);
  EXPECT_EQ(to.patternLink.GetKey(), DocFileKey(u"basekit.dll", 7));
  EXPECT_EQ(to.area.corners[3].GetValue(), D3DXVECTOR3(50, 50, 0));
  std::unique_ptr<DS_FX_Constructor> clone(from.Clone());
  auto* copy = dynamic_cast<DS_FireFX*>(clone.get());
  EXPECT_EQ(copy->noiseTexture, from.noiseTexture);
  EXPECT_EQ(copy->grid.indexBuffer, from.grid.indexBuffer);
  EXPECT_EQ(copy->grid.rows, 8u);
  // Assigning a fire to itself must leave its textures as they were.
  to.Assign(to);
  EXPECT_EQ(to.patternTexture, from.patternTexture);
}

}  // namespace
