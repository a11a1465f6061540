// The demo document as the product carries it: "DDS" 107 of the program's own file, loaded on a device
// with the picture of every slide decoded through the texture cache at its own size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/reader_list.h"
#include "app/scene_host_win.h"
#include "demo_expectations.h"
#include "demo_playback_wintest.h"
#include "dxut/app_clock.h"
#include "dxut/d3d_device.h"
#include "dxut/dxut.h"
#include "lights/flame_light.h"
#include "lights/glass_ball_light.h"
#include "lights/lake_light.h"
#include "lights/light_2d.h"
#include "lights/slide.h"
#include "lights/slide_show.h"
#include "lights/underwater_light.h"
#include "lights/water_ring_light.h"
#include "objects3d/object_array.h"
#include "render/render_device_win.h"
#include "particles/particle_objects.h"
#include "scene/doc_res_manager.h"
#include "particles/fx_particle_ctrl.h"
#include "scene/module_resources_win.h"
#include "scene/readers.h"
#include "scene/scene_document.h"
#include "support/d3d_fixture_win.h"
#include "support/manual_counter.h"
#include "support/saved_global.h"

namespace {

using namespace demo_test;

class DemoSceneOnDevice : public lumi_test::D3DFixture {
 protected:
  void SetUp() override {
    D3DFixture::SetUp();
    RegisterAllReaders();
    SetModuleResources(&Win32ModuleResources());
    SetRenderDevice(&device_);
  }
  void TearDown() override {
    delete g_DocResManager;
    g_DocResManager = nullptr;
    SetRenderDevice(nullptr);
    SetModuleResources(nullptr);
    D3DFixture::TearDown();
  }
  lumi_test::SavedGlobal<DS_DocResManager*> savedManager_{g_DocResManager};
  D3D9RenderDevice device_;
};

TEST_F(DemoSceneOnDevice, EmbeddedDocumentLoadsWithEveryPicture) {
  std::unique_ptr<DS_SlideShow_Light> show(LoadSceneDocument());
  ASSERT_NE(show, nullptr);
  ASSERT_EQ(show->slides.size(), sizeof(kDemoSlides) / sizeof(kDemoSlides[0]));
  EXPECT_EQ(show->audioFiles.size(), sizeof(kDemoTracks) / sizeof(kDemoTracks[0]));
  // Read without decoding: each picture's size comes from its header, the same as decoding gives.
  for (size_t i = 0; i < show->slides.size(); ++i) {
    SCOPED_TRACE(i);
    const DocFileKey key(kDemoSlides[i].picture, 0);
    ASSERT_EQ(show->slides[i]->picture->picture.GetKey(), key);
    TextureInfo size;
    ASSERT_TRUE(g_DocResManager->PeekPictureSize(show->slides[i]->picture->picture, &size));
    EXPECT_EQ(size.texture, nullptr);
    EXPECT_EQ(size.width, kDemoSlides[i].width);
    EXPECT_EQ(size.height, kDemoSlides[i].height);
  }
  for (size_t i = 0; i < show->slides.size(); ++i) {
    SCOPED_TRACE(i);
    const TextureSet& set = g_DocResManager->GetTextureSet(show->slides[i]->picture->picture);
    ASSERT_EQ(set.frames.size(), 1u);
    EXPECT_NE(set.frames[0], nullptr) << "decoded";
    EXPECT_EQ(static_cast<UINT>(set.width), kDemoSlides[i].width);
    EXPECT_EQ(static_cast<UINT>(set.height), kDemoSlides[i].height);
    TextureInfo size;
    EXPECT_FALSE(g_DocResManager->PeekPictureSize(show->slides[i]->picture->picture, &size)) << "decoded once";
  }
}

TEST_F(DemoScenePlays, SlidesFollowEachOtherThroughBlackWithTheirPictures) {
  host_->SetRoot(LoadSceneDocument());
  ASSERT_NE(nullptr, host_->Root());
  host_->StartScene();
  host_->SetPicturePosition(1);  // Fit

  ASSERT_TRUE(Frame(0.0));
  EXPECT_FALSE(IsBlack(Centre())) << std::hex << Centre() << ": the first slide shows at once";
  EXPECT_EQ(0, CurrentSlide());
  EXPECT_EQ(-1, host_->Playlist().Current()) << "the sound starts after the first frame";
  ASSERT_TRUE(Frame(0.0));
  EXPECT_EQ(0, host_->Playlist().Current()) << "the first track plays";

  // Step through the first slide's time and into the second: a black frame at the switch, then the
  // upright second picture in Fit mode, with black bars beside it on the 4:3 window.
  bool sawBlack = false;
  double t = 0.0;
  while (CurrentSlide() == 0 && t < 30.0) {
    t += 0.1;
    ASSERT_TRUE(Frame(t)) << t;
    if (IsBlack(Centre())) sawBlack = true;
  }
  EXPECT_TRUE(sawBlack) << "the slides meet in black";
  ASSERT_EQ(1, CurrentSlide()) << "at " << t;
  const double second = t;
  const UINT secondFadeIn = kDemoSlides[1].fadeIn;
  ASSERT_TRUE(Frame(second + secondFadeIn + 0.5));
  EXPECT_FALSE(IsBlack(Centre())) << std::hex << Centre() << ": the second picture after its fade-in";
  EXPECT_TRUE(IsBlack(LeftEdge())) << std::hex << LeftEdge() << ": Fit leaves bars beside an upright picture";

  // Stretch fills the window with the same picture.
  host_->SetPicturePosition(0);
  ASSERT_TRUE(Frame(second + secondFadeIn + 0.6));
  EXPECT_FALSE(IsBlack(LeftEdge())) << std::hex << LeftEdge();
}

// The particle slides on a square window in Fit mode, so that every picture has black bars beside it.
class ParticleSlidesPlay : public DemoScenePlays {
 protected:
  UINT WindowWidth() const override { return 256; }
  UINT WindowHeight() const override { return 256; }
  // The rows the fitted picture covers on the square window (the pictures are all wider than tall).
  static void PictureRows(const DemoSlide& slide, UINT size, UINT* top, UINT* bottom) {
    const double h = static_cast<double>(size) * slide.height / slide.width;
    *top = static_cast<UINT>((size - h) / 2 + 1);
    *bottom = static_cast<UINT>((size + h) / 2 - 1);
  }
};

TEST_F(ParticleSlidesPlay, ParticlesDrawOverThePictureAndNothingOutsideIt) {
  StartWith({u"Sky over the lake", u"Rain over the hills", u"Sparks at night"});
  double t = 0;
  for (const DemoSlide& want : kDemoSlides) {
    const std::u16string name(want.name);
    if (name != u"Sky over the lake" && name != u"Rain over the hills" && name != u"Sparks at night") continue;
    SCOPED_TRACE(std::string(name.begin(), name.end()));
    const int index = PlayTo(want.name, t);
    ASSERT_GE(index, 0);
    ASSERT_TRUE(Frame(t += 0.1));
    const lumi_test::Pixels particles = g_demoFrame;
    const lumi_test::Pixels bare = BarePicture(index, t);
    UINT top, bottom;
    PictureRows(want, particles.height, &top, &bottom);
    const int inside = Differing(particles, bare, top, bottom);
    EXPECT_GT(inside, static_cast<int>(particles.width * (bottom - top) / 200)) << "particles over the picture";
    // The bars above and below the picture stay black.
    for (UINT y = 0; y + 2 < top; ++y)
      for (UINT x = 0; x < particles.width; ++x) ASSERT_TRUE(IsBlack(particles.at(x, y))) << x << "," << y;
    for (UINT y = bottom + 2; y < particles.height; ++y)
      for (UINT x = 0; x < particles.width; ++x) ASSERT_TRUE(IsBlack(particles.at(x, y))) << x << "," << y;
  }
}

TEST_F(ParticleSlidesPlay, BoltGlowsAndTheExplosionBurnsThroughTheirEffectsAndADeviceResetKeepsThemDrawing) {
  StartWith({u"Sparks at night"});
  double t = 0;
  const int index = PlayTo(u"Sparks at night", t);
  ASSERT_GE(index, 0);
  DS_SlideContainer& slide = *host_->Root()->slides[index];
  DS_GlowingObj* glow = nullptr;
  DS_FXObj* explosion = nullptr;
  std::vector<const DS_ABObj*> sprites;
  for (const CountedPtr<DS_ABObj>& o : slide.renderObjects) {
    if (auto* g = dynamic_cast<DS_GlowingObj*>(o.Get())) glow = g;
    if (auto* e = dynamic_cast<DS_FXObj*>(o.Get())) explosion = e;
    if (dynamic_cast<DS_SpriteArrayObj*>(o.Get())) sprites.push_back(o.Get());
  }
  ASSERT_NE(glow, nullptr);
  ASSERT_NE(explosion, nullptr);
  ASSERT_EQ(sprites.size(), 3u);  // sparkles, ghosts, discharge
  EXPECT_NE(glow->glowItem->effect, nullptr) << "effect 97 from the resource module";
  EXPECT_NE(explosion->effectItem->effect, nullptr) << "effect 99 from the resource module";
  EXPECT_EQ(glow->NeedsSourceTexture(), 0) << "the glow blends over the back buffer: no off-screen pass";

  const DemoSlide* want = nullptr;
  for (const DemoSlide& d : kDemoSlides)
    if (std::u16string(d.name) == u"Sparks at night") want = &d;
  ASSERT_NE(want, nullptr);
  UINT top, bottom;
  PictureRows(*want, 256, &top, &bottom);
  const double scale = 256.0 / want->width;
  // The bolt runs from (200, 250) to (700, 450) of the picture; the explosion sits at its centre.
  const UINT boltX = static_cast<UINT>(450 * scale), boltY = top + static_cast<UINT>(350 * scale);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round ? "after a device reset" : "before");
    if (round) {
      DXUTTestForceDeviceReset();
      for (int k = 0; k < 3; ++k) ASSERT_TRUE(Frame(t += 0.1));
    }
    ASSERT_TRUE(Frame(t += 0.1));
    const lumi_test::Pixels drawn = g_demoFrame;
    const lumi_test::Pixels noBolt = BarePicture(index, t, glow);
    EXPECT_GT(Differing(drawn, noBolt, boltY - 12, boltY + 12, boltX - 30, boltX + 30), 20) << "the bolt";
    const lumi_test::Pixels noExplosion = BarePicture(index, t, explosion);
    EXPECT_GT(Differing(drawn, noExplosion, 118, 138, 118, 138), 20) << "the explosion";
    // The sprite items' quads live in dynamic buffers that the reset makes anew.
    const lumi_test::Pixels noSprites = BarePicture(index, t, sprites);
    EXPECT_GT(Differing(drawn, noSprites, top, bottom), 20) << "the sprite items";
  }
}

// The mirror lake ripples with the bump map the document keeps under the light's key: its reflection
// moves from frame to frame while the picture above the horizon stays.
TEST_F(ParticleSlidesPlay, MirrorLakeRipplesWithItsStoredBumpMap) {
  StartWith({u"Mirror lake"});
  double t = 0;
  const int index = PlayTo(u"Mirror lake", t);
  ASSERT_GE(index, 0);
  auto* lake = LightOf<FakeLake2D>(index);
  ASSERT_NE(lake, nullptr);
  ASSERT_NE(lake->bumpTexture, nullptr) << "the document's bump picture under the lake's key";
  D3DSURFACE_DESC desc;
  ASSERT_EQ(lake->bumpTexture->GetLevelDesc(0, &desc), S_OK);
  EXPECT_EQ(desc.Format, D3DFMT_V8U8);
  UINT top, bottom;
  PictureRows(DemoSlideNamed(u"Mirror lake"), 256, &top, &bottom);
  // Horizon 30: the lake is the lower 35 % of the picture; the haze strip lies just above it.
  const UINT horizon = bottom - static_cast<UINT>(0.35 * (bottom - top));
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round ? "after a device reset" : "before");
    if (round) {
      DXUTTestForceDeviceReset();
      for (int k = 0; k < 3; ++k) ASSERT_TRUE(Frame(t += 0.1));
    }
    ASSERT_TRUE(Frame(t += 0.1));
    const lumi_test::Pixels a = g_demoFrame;
    ASSERT_TRUE(Frame(t += 0.3));
    const lumi_test::Pixels b = g_demoFrame;
    const int lake = Differing(a, b, horizon + 2, bottom);
    EXPECT_GT(lake, static_cast<int>(256 * (bottom - horizon) / 40)) << "the reflection moves";
    EXPECT_LT(Differing(a, b, top, horizon - 12), lake / 20) << "the picture above the horizon stays";
  }
}

// The underwater slide wobbles the whole picture from frame to frame.
TEST_F(ParticleSlidesPlay, UnderTheSeaWobblesTheWholePicture) {
  StartWith({u"Under the sea"});
  double t = 0;
  const int index = PlayTo(u"Under the sea", t);
  ASSERT_GE(index, 0);
  auto* light = LightOf<FakeUndervater>(index);
  ASSERT_NE(light, nullptr);
  EXPECT_NE(light->underwater.effect, nullptr) << "effect 88 from the resource module";
  UINT top, bottom;
  PictureRows(DemoSlideNamed(u"Under the sea"), 256, &top, &bottom);
  ASSERT_TRUE(Frame(t += 0.1));
  const lumi_test::Pixels a = g_demoFrame;
  ASSERT_TRUE(Frame(t += 0.3));
  const lumi_test::Pixels b = g_demoFrame;
  const UINT middle = (top + bottom) / 2;
  EXPECT_GT(Differing(a, b, top, middle), 100) << "the upper half moves";
  EXPECT_GT(Differing(a, b, middle, bottom), 100) << "the lower half moves";
  for (UINT y = 0; y + 2 < top; ++y) ASSERT_TRUE(IsBlack(b.at(128, y))) << "the bars stay black, row " << y;
}

// The fire in the hearth burns in the lower part of the picture and moves, the heat haze goes through
// the slide's off-screen pass, the bars stay black, and a device reset in the slide keeps it so.
TEST_F(ParticleSlidesPlay, FireInTheHearthBurnsInTheLowerPartAndAResetKeepsItDrawing) {
  StartWith({u"Fire in the hearth"});
  double t = 0;
  const int index = PlayTo(u"Fire in the hearth", t);
  ASSERT_GE(index, 0);
  auto* light = LightOf<DS_FlameLight>(index);
  ASSERT_NE(light, nullptr);
  EXPECT_NE(light->fire.effect, nullptr) << "effect 92 from the resource module";
  EXPECT_NE(light->haze.effect.Get(), nullptr) << "effect 63 from the resource module";
  EXPECT_TRUE(light->NeedsOffscreen());
  UINT top, bottom;
  PictureRows(DemoSlideNamed(u"Fire in the hearth"), 256, &top, &bottom);
  // The fire band: the lower 65 % of the picture.
  const UINT band = top + static_cast<UINT>(0.35 * (bottom - top)) + 2;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round ? "after a device reset" : "before");
    if (round) {
      DXUTTestForceDeviceReset();
      for (int k = 0; k < 3; ++k) ASSERT_TRUE(Frame(t += 0.1));
    }
    ASSERT_TRUE(Frame(t += 0.1));
    const lumi_test::Pixels a = g_demoFrame;
    ASSERT_TRUE(Frame(t += 0.3));
    const lumi_test::Pixels b = g_demoFrame;
    const int moving = Differing(a, b, band, bottom);
    EXPECT_GT(moving, static_cast<int>(256 * (bottom - band) / 40)) << "the flames move";
    // Without fire and haze the slide is the bare picture: the fire is in the band and not above it.
    light->fireEnable = 0;
    light->hazeEnable = 0;
    ASSERT_TRUE(Frame(t));
    const lumi_test::Pixels bare = g_demoFrame;
    light->fireEnable = 1;
    light->hazeEnable = 1;
    const int fire = Differing(b, bare, band, bottom);
    EXPECT_GT(fire, static_cast<int>(256 * (bottom - band) / 10)) << "the fire over the picture";
    EXPECT_LT(Differing(b, bare, top, band - 6), fire / 10) << "above the band only the haze's shimmer";
    for (UINT y = 0; y + 2 < top; ++y) ASSERT_TRUE(IsBlack(b.at(128, y))) << "the bars stay black, row " << y;
  }
}
// The generated fish's tail fin is tall where it ends and its head tapers: +1 when the blob's taller end
// is at the left (a fish facing right), -1 when at the right, 0 when the ends do not tell.
int Facing(const Blob& b) {
  const size_t k = std::max<size_t>(2, b.columns.size() / 8);
  int left = 0, right = 0;
  for (size_t i = 0; i < k; ++i) left += b.columns[i], right += b.columns[b.columns.size() - 1 - i];
  return left * 10 > right * 13 ? 1 : right * 10 > left * 13 ? -1 : 0;
}

// One slide played alone on a window of the given client size.
template <UINT W, UINT H>
class SlideAtSize : public ParticleSlidesPlay {
 protected:
  UINT WindowWidth() const override { return W; }
  UINT WindowHeight() const override { return H; }
};

// Fish swim head first: each fish's pixels (the frame with and without the fish item) are followed from
// one frame to the next, and the end of the fish that leads its motion is its head.
using FishSlide = SlideAtSize<1280, 640>;  // the 2:1 picture at about 0.8 of its size in Fit

TEST_F(FishSlide, FishSwimHeadFirst) {
  double t = 0;
  const int index = PlayAlone(u"Sky over the lake", t);
  ASSERT_GE(index, 0);
  const DS_ABObj* fish = ObjectNamed(index, u"Fish");
  ASSERT_NE(fish, nullptr);
  auto fishAt = [&](double when) {
    Frame(when);
    const lumi_test::Pixels drawn = g_demoFrame;
    return Blobs(ChangedPixels(drawn, BarePicture(index, when, fish), 24), drawn.width, drawn.height);
  };
  int headFirst = 0, tailFirst = 0;
  for (int round = 0; round < 4; ++round) {
    t += 1.0;
    const std::vector<Blob> before = fishAt(t), after = fishAt(t += 0.25);
    ASSERT_FALSE(before.empty()) << "fish at " << t;
    for (const Blob& a : before) {
      // A whole fish seen alone (about 38 by 19 pixels here), followed to the one nearest it.
      if (a.area < 100 || a.Width() < 25 || a.Width() > 55 || a.Height() > 30) continue;
      const Blob* b = nullptr;
      for (const Blob& c : after)
        if (std::fabs(c.y - a.y) < 6 && std::fabs(c.x - a.x) < 20 && (!b || std::fabs(c.x - a.x) < std::fabs(b->x - a.x)))
          b = &c;
      if (!b || std::fabs(b->x - a.x) < 2 || std::abs(static_cast<int>(b->area) - a.area) > a.area / 3) continue;
      const int moving = b->x > a.x ? 1 : -1, facing = Facing(a);
      if (facing == moving) ++headFirst;
      if (facing == -moving) ++tailFirst;
    }
  }
  EXPECT_GE(headFirst, 6) << "fish seen swimming head first; tail first: " << tailFirst;
  EXPECT_LE(tailFirst * 4, headFirst) << "tail first";
}

// The water rings show: frames half a second after a drop differ clearly over areas of the picture, not
// only in thin lines along the picture's edges, where a small shift shows most.
using PondSlide = SlideAtSize<480, 400>;  // the 6:5 picture at about 0.4 of its size in Fit

TEST_F(PondSlide, RainOnThePondShowsItsRingsOverAnArea) {
  double t = 0;
  const int index = PlayAlone(u"Rain on the pond", t);
  ASSERT_GE(index, 0);
  auto* light = LightOf<DS_WaterRingLight>(index);
  ASSERT_NE(light, nullptr);
  int areas = 0, blocks = 0;
  for (int round = 0; round < 2; ++round) {
    // Frames at 30 a second (the water moves a step a frame) until a drop falls, and half a second on.
    const float drop = light->lastDropTime;
    for (int k = 0; k < 150 && light->lastDropTime == drop; ++k) ASSERT_TRUE(Frame(t += 1.0 / 30));
    ASSERT_NE(light->lastDropTime, drop) << "a drop within 5 s";
    const lumi_test::Pixels atDrop = g_demoFrame;
    for (int k = 0; k < 15; ++k) ASSERT_TRUE(Frame(t += 1.0 / 30));
    const std::vector<char> changed = ChangedPixels(atDrop, g_demoFrame, 32);
    // Blocks of 8 x 8 pixels of which a third or more changed clearly: an area, not an edge's line.
    for (UINT by = 0; by + 8 <= atDrop.height; by += 8)
      for (UINT bx = 0; bx + 8 <= atDrop.width; bx += 8) {
        int n = 0;
        for (UINT y = by; y < by + 8; ++y)
          for (UINT x = bx; x < bx + 8; ++x) n += changed[y * atDrop.width + x];
        areas += n * 3 >= 64;
        ++blocks;
      }
  }
  EXPECT_GT(areas, blocks / 100) << "blocks of 8 x 8 pixels changed over a third or more, of " << blocks;
}

// The masked light of "Ripples in the light" brightens the waved picture inside its mask: with it the
// frame is nowhere darker than without it, as it would be where an unwaved copy of the picture showed
// through the waves (the ridges and the sun seen twice).
using RipplesSlide = SlideAtSize<256, 256>;

TEST_F(RipplesSlide, RipplesInTheLightShowTheWavedPictureOnce) {
  double t = 0;
  const int index = PlayAlone(u"Ripples in the light", t);
  ASSERT_GE(index, 0);
  const DS_ABObj* light = ObjectNamed(index, u"Pulsing glow");
  ASSERT_NE(light, nullptr);
  for (int round = 0; round < 3; ++round) {
    ASSERT_TRUE(Frame(t += 0.4));
    const lumi_test::Pixels lit = g_demoFrame, waves = BarePicture(index, t, light);
    // Darker than every pixel around it without the light: the light's pass over the scene composed off
    // the screen may place an edge a pixel aside.
    int darker = 0;
    for (UINT y = 1; y + 1 < lit.height; ++y)
      for (UINT x = 1; x + 1 < lit.width; ++x)
        for (int s = 0; s < 24; s += 8) {
          int lowest = 255;
          for (UINT v = y - 1; v <= y + 1; ++v)
            for (UINT u = x - 1; u <= x + 1; ++u) lowest = std::min(lowest, static_cast<int>((waves.at(u, v) >> s) & 0xFF));
          if (static_cast<int>((lit.at(x, y) >> s) & 0xFF) < lowest - 8) {
            ++darker;
            break;
          }
        }
    EXPECT_LT(darker, static_cast<int>(lit.argb.size() / 2000)) << "pixels the light makes darker, at " << t;
  }
}

// The butterflies are big enough to see on a 1920 x 1080 screen: each one's pixels (the frame with and
// without the butterfly item) span about 40 pixels or more, as the median over the butterflies of several
// frames, whichever way they fly and flap.
class ButterflySlide : public SlideAtSize<1920, 1080> {
 protected:
  // The scene host draws into the window's outer size, as the desktop view's child it sizes to its parent.
  UINT WindowWidth() const override { return 1920 - Border().right + Border().left; }
  UINT WindowHeight() const override { return 1080 - Border().bottom + Border().top; }
  static RECT Border() {
    RECT r = {0, 0, 0, 0};
    AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, FALSE);
    return r;
  }
  // The named slide alone, past its fade-in, its picture placed in Fill (the program's default); its index.
  int PlayFilled(const char16_t* name, double& t) {
    const int index = PlayAlone(name, t);
    host_->SetPicturePosition(2);
    return index;
  }
};

TEST_F(ButterflySlide, ButterfliesAreBigEnoughToSeeAt1920x1080) {
  double t = 0;
  const int index = PlayFilled(u"Butterflies over the meadow", t);
  ASSERT_GE(index, 0);
  const DS_ABObj* butterflies = Object(index, [](DS_ABObj* o) { return dynamic_cast<DS_3DObjArray*>(o) != nullptr; });
  ASSERT_NE(butterflies, nullptr);
  std::vector<UINT> spans;
  for (int round = 0; round < 3; ++round) {
    ASSERT_TRUE(Frame(t += 1.5));
    const lumi_test::Pixels drawn = g_demoFrame;
    ASSERT_EQ(drawn.width, 1920u);
    std::vector<char> wings = ChangedPixels(drawn, BarePicture(index, t, butterflies), 24);
    // The orange of the wings, not the thin body or the wings' dark rims, widened by two pixels so that
    // the two wings of one butterfly make one blob.
    for (size_t i = 0; i < wings.size(); ++i) {
      const int r = (drawn.argb[i] >> 16) & 0xFF, b = drawn.argb[i] & 0xFF;
      wings[i] = wings[i] && r > b + 80;
    }
    wings = Widened(wings, drawn.width, drawn.height, 2);
    for (const Blob& b : Blobs(wings, drawn.width, drawn.height))
      if (b.area >= 60) spans.push_back(std::max(b.Width(), b.Height()) - 4);
  }
  ASSERT_GE(spans.size(), 8u) << "butterflies seen";
  std::sort(spans.begin(), spans.end());
  EXPECT_GE(spans[spans.size() / 2], 40u) << "the median butterfly's span in pixels, of " << spans.size();
}

// The mirror lake as a 1920 x 1080 screen shows it in Fill, the program's default: the light's horizon
// lies on the picture's own shoreline, so that no hill is cut off by the lake and left as an island, and
// the rippled reflection still reads as the land and sun above it, mirrored.
using MirrorLakeSlide = ButterflySlide;

// Over every fourth column, rows y + k below the line against rows y - 1 - k above it (mirrored) and
// against rows y - rows + k above it (the same strip unturned), k < rows: the mean difference of the
// mirrored pairs over that of the unturned ones. Well below 1 where the picture is mirrored about y.
double MirrorMismatch(const lumi_test::Pixels& p, UINT y, UINT rows) {
  double mirrored = 0, unturned = 0;
  for (UINT k = 0; k < rows; ++k)
    for (UINT x = 0; x < p.width; x += 4) {
      const double below = Luma(p.at(x, y + k));
      mirrored += std::fabs(below - Luma(p.at(x, y - 1 - k)));
      unturned += std::fabs(below - Luma(p.at(x, y - rows + k)));
    }
  return mirrored / std::max(unturned, 1.0);
}

// Pearson correlation of the pixels' brightness in rows y + k against rows y - 1 - k, k < rows.
double MirrorCorrelation(const lumi_test::Pixels& p, UINT y, UINT rows) {
  double n = 0, sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
  for (UINT k = 0; k < rows; ++k)
    for (UINT x = 0; x < p.width; x += 2) {
      const double a = Luma(p.at(x, y + k)), b = Luma(p.at(x, y - 1 - k));
      n += 1, sa += a, sb += b, saa += a * a, sbb += b * b, sab += a * b;
    }
  const double va = saa - sa * sa / n, vb = sbb - sb * sb / n;
  return va > 0 && vb > 0 ? (sab - sa * sb / n) / std::sqrt(va * vb) : 0;
}

TEST_F(MirrorLakeSlide, TheLakesHorizonLiesOnThePicturesShorelineAndTheReflectionReadsAsOne) {
  double t = 0;
  const int index = PlayFilled(u"Mirror lake", t);
  ASSERT_GE(index, 0);
  auto* lake = LightOf<FakeLake2D>(index);
  ASSERT_NE(lake, nullptr);
  ASSERT_TRUE(Frame(t += 0.5));
  const lumi_test::Pixels lit = g_demoFrame;
  ASSERT_EQ(lit.width, 1920u);
  ASSERT_EQ(lit.height, 1080u);
  // The horizon's row on the screen.
  const DemoSlide& slide = DemoSlideNamed(u"Mirror lake");
  ASSERT_EQ(lake->pictureQuad.info.width, slide.width);
  const FilledPicture fill(slide, lit.width, lit.height);
  const UINT horizon = static_cast<UINT>(std::lround(fill.Y(slide.height * (1 - lake->HorizonShare()))));
  ASSERT_GT(horizon, 100u);
  ASSERT_LT(horizon + 100, lit.height);

  // The picture alone (the lake's band taken away by a horizon at the bottom): its land ends on the
  // horizon's row and its water below mirrors it, which it does not when hills run on below the row.
  const UINT value = lake->horizon.GetValue();
  lake->horizon.Change(100);
  ASSERT_TRUE(Frame(t));
  const lumi_test::Pixels bare = g_demoFrame;
  lake->horizon.Change(value);
  const double shoreline = MirrorMismatch(bare, horizon, 120);
  EXPECT_LT(shoreline, 0.35) << "the picture's own mirror mismatch about the horizon's row " << horizon;

  // With the lake: the rows below the horizon, rippled, still follow the rows above it, mirrored.
  double least = 1;
  for (int round = 0; round < 3; ++round) {
    ASSERT_TRUE(Frame(t += 0.7));
    least = std::min(least, MirrorCorrelation(g_demoFrame, horizon, std::min(lit.height - horizon, 300u)));
  }
  EXPECT_GT(least, 0.8) << "the least correlation of the reflection with the land above, of three frames";
  std::printf("[ numbers  ] horizon row %u: picture's mirror mismatch %.3f, reflection correlation %.3f\n", horizon,
              shoreline, least);
}

// "Sparks at night" on a 1920 x 1080 screen in Fill, the program's default: the bolt's glow and the
// discharge's glow fade out toward the edges of their quads instead of ending there in a hard line.

class SparksAtNight : public ButterflySlide {  // the same 1920 x 1080 screen
 protected:
  // Plays the slide in Fill until it is past its fade-in; the render object of the named item, null when
  // the slide or the item of that type is missing.
  template <class Object>
  const Object* PlayWith(const char16_t* itemName) {
    index_ = PlayFilled(u"Sparks at night", t_);
    if (index_ < 0) return nullptr;
    return dynamic_cast<const Object*>(ObjectNamed(index_, itemName));
  }
  // The frame `later` seconds on and how much each of its pixels differs from the frame without `object`.
  std::vector<int> ChangeMadeBy(const DS_ABObj* object, double later) {
    Frame(t_ += later);
    const lumi_test::Pixels drawn = g_demoFrame, without = BarePicture(index_, t_, object);
    std::vector<int> change(drawn.argb.size());
    for (size_t i = 0; i < change.size(); ++i) change[i] = ChannelChange(drawn.argb[i], without.argb[i]);
    return change;
  }

  const FilledPicture picture{DemoSlideNamed(u"Sparks at night"), 1920, 1080};
  int index_ = -1;
  double t_ = 0;
};

// Across each segment of the bolt (along its side axis through the segment's centre, a screen pixel a
// step) the bolt's light falls off gradually toward the quad's long edges: no step between neighbouring
// pixels near an edge, where a glow that covers the whole quad stops at once.
TEST_F(SparksAtNight, BoltFadesOutAcrossItsRibbon) {
  const DS_GlowingObj* bolt = PlayWith<DS_GlowingObj>(u"Bolt");
  ASSERT_NE(bolt, nullptr);
  std::vector<int> edgeSteps;
  int brightest = 0;
  for (int round = 0; round < 3; ++round) {
    const std::vector<int> change = ChangeMadeBy(bolt, 0.7);
    ASSERT_EQ(change.size(), 1920u * 1080u);
    for (UINT k = 0; k < bolt->DrawnCount(); ++k) {
      const Particle& p = *bolt->particles[k];
      const double h = std::fabs(p.halfHeight), step = 1 / picture.scale;
      int previous = -1, edgeStep = 0;
      for (double s = -1.4 * h; s <= 1.4 * h; s += step) {
        const double x = picture.X(p.centre.x + s * p.axisY.x);
        const double y = picture.Y(p.centre.y + s * p.axisY.y);
        if (x < 0 || y < 0 || x >= 1920 || y >= 1080) continue;
        const int c = change[static_cast<size_t>(y) * 1920 + static_cast<size_t>(x)];
        brightest = std::max(brightest, c);
        if (previous >= 0 && std::fabs(s) > 0.8 * h && std::fabs(s) < 1.2 * h)
          edgeStep = std::max(edgeStep, std::abs(c - previous));
        previous = c;
      }
      edgeSteps.push_back(edgeStep);
    }
  }
  ASSERT_GE(edgeSteps.size(), 12u);
  EXPECT_GT(brightest, 100) << "the bolt shows";
  std::sort(edgeSteps.begin(), edgeSteps.end());
  EXPECT_LT(edgeSteps[edgeSteps.size() / 2], 16)
      << "median over the segments of the largest step between neighbouring pixels near the quad's edges; "
      << "the largest " << edgeSteps.back();
}

// The discharge's glow has no hard horizontal cut: in the rows around its quad's top and bottom edges the
// discharge's light changes little from one row to the next, in every column of the quad.
TEST_F(SparksAtNight, DischargeGlowFadesOutAtItsTopAndBottom) {
  const DS_SpriteArrayObj* discharge = PlayWith<DS_SpriteArrayObj>(u"Discharge");
  ASSERT_NE(discharge, nullptr);
  int worst = 0, brightest = 0;
  for (int round = 0; round < 4; ++round) {
    const std::vector<int> change = ChangeMadeBy(discharge, 0.35);
    ASSERT_EQ(change.size(), 1920u * 1080u);
    const QuadBounds& quad = discharge->Bounds();
    ASSERT_FALSE(quad.empty);
    const int left = static_cast<int>(picture.X(quad.low.x));
    const int right = static_cast<int>(picture.X(quad.high.x));
    const int edges[] = {static_cast<int>(picture.Y(quad.low.y)),
                         static_cast<int>(picture.Y(quad.high.y))};
    ASSERT_GT(right - left, 100);
    for (int x = std::max(left, 0); x <= right && x < 1920; ++x) {
      for (int y = edges[0]; y <= edges[1]; ++y)
        if (y >= 0 && y < 1080) brightest = std::max(brightest, change[static_cast<size_t>(y) * 1920 + x]);
      for (int edge : edges)
        for (int y = std::max(edge - 6, 1); y <= edge + 6 && y < 1080; ++y)
          worst = std::max(worst, std::abs(change[static_cast<size_t>(y) * 1920 + x] -
                                           change[static_cast<size_t>(y - 1) * 1920 + x]));
    }
  }
  EXPECT_GT(brightest, 100) << "the discharge shows";
  EXPECT_LT(worst, 16) << "the largest change from one row to the next around the quad's top and bottom";
}

// ---- The glass balls' pictures join themselves where they turn round ---------------------------------
// Inside a glass ball the slide turns round: the wide one scrolls a whole width by every 32 s, the upright
// one sways an eighth of its width either way, and the lens reads across the slide's right edge into its
// left. The pictures continue across that join: the hill line (the sky's lower edge) steps between
// neighbouring columns of the ball no more than the hills' own slopes make it, in every frame over a
// whole turn, on a 1920 x 1080 screen in Fill (the program's default).
using GlassBallOnScreen = ButterflySlide;

// The hill line of each column of the frame from left to right (excluded): the first row from the top of
// the column's span where the colour changes by more than 36 (the sum over the channels) across six rows,
// below the sun (pixels near white with full red, and 8 pixels more around them). A median over five
// columns takes away a column where a faint edge was missed; -1 where no line was found.
std::vector<int> HillLines(const lumi_test::Pixels& f, int left, int right, const std::vector<int>& tops,
                           const std::vector<int>& bottoms) {
  auto channel = [](DWORD c, int shift) { return static_cast<int>((c >> shift) & 0xFF); };
  const int n = right - left, k = 3, reach = 8;
  std::vector<int> sun(n, -1), raw(n, -1), lines(n, -1);
  for (int i = 0; i < n; ++i)
    for (int y = tops[i]; y < bottoms[i]; ++y) {
      const DWORD c = f.at(left + i, y);
      if (channel(c, 16) >= 245 && channel(c, 8) >= 225 && channel(c, 0) >= 180) sun[i] = y;
    }
  for (int i = 0; i < n; ++i) {
    int from = tops[i];
    for (int j = std::max(0, i - reach); j < std::min(n, i + reach + 1); ++j)
      if (sun[j] >= 0) from = std::max(from, sun[j] + reach);
    for (int y = from + k; y + k < bottoms[i] && raw[i] < 0; ++y) {
      int change = 0;
      for (int s = 0; s < 24; s += 8) change += std::abs(channel(f.at(left + i, y - k), s) - channel(f.at(left + i, y + k), s));
      if (change > 36) raw[i] = y;
    }
  }
  for (int i = 2; i + 2 < n; ++i) {
    std::vector<int> five(raw.begin() + i - 2, raw.begin() + i + 3);
    if (*std::min_element(five.begin(), five.end()) < 0) continue;
    std::nth_element(five.begin(), five.begin() + 2, five.end());
    lines[i] = five[2];
  }
  return lines;
}

TEST_F(GlassBallOnScreen, GlassBallHillsRunOnWhereThePictureJoinsOverAWholeTurn) {
  struct Case {
    const char16_t* slide;
    const char* label;
  };
  for (const Case& c : {Case{u"Glass ball, upright", "upright"}, Case{u"Glass ball, wide", "wide"}}) {
    SCOPED_TRACE(c.label);
    double t = 0;
    const int index = PlayFilled(c.slide, t);
    ASSERT_GE(index, 0);
    const auto* light = LightOf<const DS_GlassBallLight>(index);
    ASSERT_NE(light, nullptr);
    int worst = 0, frames = 0, columns = 0, found = 0;
    double worstAt = 0;
    int worstX = 0;
    // A whole turn (32 s at the default speed) and more, in the frames that the slide's fades leave alone.
    for (const double end = t + 34; t < end;) {
      ASSERT_TRUE(Frame(t += 0.75));
      if (host_->Root()->FadeAlpha() != 0) continue;
      ++frames;
      const lumi_test::Pixels& f = g_demoFrame;
      // The ball's disc where the light puts it: the columns of its inner 0.8 across, each down the inner
      // 0.9 of its height there, clear of the rim's highlight.
      const BallCameraInput in = light->CameraInput();
      const LensSquare sq = ProjectLensSquare(ComputeBallCamera(in, true), light->ballZ, in.targetAspect, in.width, in.height);
      ASSERT_TRUE(sq.valid);
      const double cx = (sq.left + sq.right) / 2, cy = (sq.top + sq.bottom) / 2;
      const double rx = (sq.right - sq.left) * kDiscMaskRadius / kDiscMaskSize;
      const double ry = (sq.bottom - sq.top) * kDiscMaskRadius / kDiscMaskSize;
      const int left = std::max(0, static_cast<int>(cx - 0.8 * rx));
      const int right = std::min(static_cast<int>(f.width), static_cast<int>(cx + 0.8 * rx) + 1);
      ASSERT_GT(right - left, 100);
      std::vector<int> tops, bottoms;
      for (int x = left; x < right; ++x) {
        const double u = (x - cx) / rx, half = 0.9 * ry * std::sqrt(1 - u * u);
        tops.push_back(std::max(0, static_cast<int>(cy - half)));
        bottoms.push_back(std::min(static_cast<int>(f.height), static_cast<int>(cy + half)));
      }
      const std::vector<int> lines = HillLines(f, left, right, tops, bottoms);
      for (size_t i = 0; i < lines.size(); ++i) {
        ++columns;
        found += lines[i] >= 0;
        if (i > 0 && lines[i] >= 0 && lines[i - 1] >= 0 && std::abs(lines[i] - lines[i - 1]) > worst) {
          worst = std::abs(lines[i] - lines[i - 1]);
          worstAt = t;
          worstX = left + static_cast<int>(i);
        }
      }
    }
    EXPECT_GE(frames, 30) << "frames over the turn";
    EXPECT_GT(found, columns * 9 / 10) << "columns with a hill line, of " << columns;
    EXPECT_LE(worst, 12) << "the largest step of the hill line between neighbouring columns, at x = " << worstX
                         << ", t = " << worstAt;
  }
}

// The two fires at 1920 x 1080 in Fill, the program's default, each against its slide's picture with the
// fire taken away at the same moment.
class FireSlides : public ButterflySlide {
 protected:
  // The frame column and row of a point of the picture placed in Fill.
  static int Column(const FilledPicture& fill, double x) { return static_cast<int>(std::lround(fill.X(x))); }
  static int Row(const FilledPicture& fill, double y) { return static_cast<int>(std::lround(fill.Y(y))); }
  // Marked pixels of the rows top..bottom and columns left..right (clipped to the frame).
  static int Count(const std::vector<char>& mask, const lumi_test::Pixels& frame, int left, int right, int top, int bottom) {
    int n = 0;
    for (int y = std::max(0, top); y < std::min(bottom, static_cast<int>(frame.height)); ++y)
      for (int x = std::max(0, left); x < std::min(right, static_cast<int>(frame.width)); ++x) n += mask[y * frame.width + x];
    return n;
  }
};

// The fire in the hearth burns inside the fireplace's opening: columns 98 to 1302 of the 1400 x 1000
// picture, from the top of its arch (row 370) down to its floor (row 760). The flames change no pixel
// over the brick pillars beside it or the wall above it.
TEST_F(FireSlides, FireInTheHearthBurnsInsideTheOpening) {
  double t = 0;
  const int index = PlayFilled(u"Fire in the hearth", t);
  ASSERT_GE(index, 0);
  auto* light = LightOf<DS_FlameLight>(index);
  ASSERT_NE(light, nullptr);
  int inside = 0, outside = 0;
  for (int round = 0; round < 3; ++round) {
    ASSERT_TRUE(Frame(t += 0.7));
    const lumi_test::Pixels drawn = g_demoFrame;
    ASSERT_EQ(drawn.width, 1920u);
    light->fireEnable = 0;
    ASSERT_TRUE(Frame(t));
    light->fireEnable = 1;
    const std::vector<char> flames = ChangedPixels(drawn, g_demoFrame, 24);
    const FilledPicture fill(DemoSlideNamed(u"Fire in the hearth"), drawn.width, drawn.height);
    const int left = Column(fill, 98), right = Column(fill, 1302), top = Row(fill, 370), bottom = Row(fill, 760);
    const int all = Count(flames, drawn, 0, drawn.width, 0, drawn.height);
    const int in = Count(flames, drawn, left, right, top, bottom);
    inside += in;
    outside += all - in;
  }
  std::printf("[ numbers  ] flame pixels over three frames: %d inside the opening, %d outside it\n", inside, outside);
  EXPECT_GT(inside, 3 * 1920 * 1080 / 40) << "flame pixels in the opening, over three frames";
  EXPECT_LT(outside, inside / 1000) << "flame pixels outside the opening, over three frames; inside: " << inside;
}

// The night fire fades out towards the sides of its area (columns 800 to 1600 of the 2400 x 800 panorama,
// rows 300 down to its bottom): along the area's side edges the flames have faded away, instead of
// ending in a wall of flame cut straight down.
TEST_F(FireSlides, NightFireFadesOutAtTheSidesOfItsArea) {
  double t = 0;
  const int index = PlayFilled(u"Night fire", t);
  ASSERT_GE(index, 0);
  const DS_ABObj* fire = ObjectNamed(index, u"Fire");
  ASSERT_NE(fire, nullptr);
  const int strip = 8;  // columns along each side edge, inside the area
  int edges = 0, middle = 0;
  for (int round = 0; round < 3; ++round) {
    ASSERT_TRUE(Frame(t += 0.7));
    const lumi_test::Pixels drawn = g_demoFrame;
    ASSERT_EQ(drawn.width, 1920u);
    const std::vector<char> flames = ChangedPixels(drawn, BarePicture(index, t, fire), 24);
    const FilledPicture fill(DemoSlideNamed(u"Night fire"), drawn.width, drawn.height);
    const int left = Column(fill, 800), right = Column(fill, 1600), top = Row(fill, 300), bottom = Row(fill, 800);
    ASSERT_GT(left, strip);
    ASSERT_LT(right + strip, static_cast<int>(drawn.width));
    edges += Count(flames, drawn, left, left + strip, top, bottom) + Count(flames, drawn, right - strip, right, top, bottom);
    const int centre = (left + right) / 2;
    middle += Count(flames, drawn, centre - strip, centre + strip, top, bottom);
  }
  std::printf("[ numbers  ] flame pixels over three frames: %d along the side edges, %d in the middle\n", edges, middle);
  EXPECT_GT(middle, 3 * 2 * strip * 1080 / 16) << "flame pixels in the middle of the area, over three frames";
  EXPECT_LT(edges, middle / 100) << "flame pixels along the area's side edges, over three frames; middle: " << middle;
}

// "Rain over the hills" as a 1920 x 1080 screen shows it in Fill, the program's default: the 5:4 picture
// loses its top and bottom eighths there. Each item's pixels are the frame with and without its object.
using RainSlide = ButterflySlide;

// The lightning shows one bolt at a time, a tall one, not a row of small ones (a whole sprite sheet).
TEST_F(RainSlide, LightningFlashesOneBoltAtATime) {
  double t = 0;
  const int index = PlayFilled(u"Rain over the hills", t);
  ASSERT_GE(index, 0);
  const auto* lightning = dynamic_cast<const DS_SpriteArrayObj*>(ObjectNamed(index, u"Lightning"));
  ASSERT_NE(lightning, nullptr);
  int flashes = 0;
  for (int k = 0; k < 200 && flashes < 3; ++k) {
    ASSERT_TRUE(Frame(t += 0.1));
    if (lightning->particles.empty() || lightning->particles[0]->phase < 0.6f) continue;
    const lumi_test::Pixels drawn = g_demoFrame;
    // The bolt's glow, widened by three pixels, joins its branches: bright regions of 200 pixels or more
    // are bolts.
    const std::vector<char> bright = ChangedPixels(drawn, BarePicture(index, t, lightning), 24);
    std::string heights;
    int bolts = 0;
    UINT tallest = 0;
    for (const Blob& b : Blobs(Widened(bright, drawn.width, drawn.height, 3), drawn.width, drawn.height))
      if (b.area >= 200) ++bolts, tallest = std::max(tallest, b.Height() - 6), heights += " " + std::to_string(b.Height() - 6);
    EXPECT_EQ(bolts, 1) << "bright regions where the lightning flashes at " << t << ", their heights:" << heights;
    EXPECT_GE(tallest, 200u) << "the bolt's height in pixels at " << t;
    ++flashes;
  }
  EXPECT_EQ(flashes, 3) << "flashes seen in 20 seconds";
}

// The grass blades stand on the bank's grass line (picture row 768, the grass rectangle's bottom), above
// the screen's bottom edge, and the flower stands whole above that edge.
TEST_F(RainSlide, GrassAndFlowerStandOnTheVisibleGround) {
  double t = 0;
  const int index = PlayFilled(u"Rain over the hills", t);
  ASSERT_GE(index, 0);
  const DS_ABObj* grass = ObjectNamed(index, u"Grass");
  const DS_ABObj* flower = ObjectNamed(index, u"Flower");
  ASSERT_NE(grass, nullptr);
  ASSERT_NE(flower, nullptr);
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(Frame(t += 1.0));
    const lumi_test::Pixels drawn = g_demoFrame;
    ASSERT_EQ(drawn.height, 1080u);
    // Blades: the columns of the 12 rows above the grass line where the grass changes the frame; none below.
    const std::vector<char> blades = ChangedPixels(drawn, BarePicture(index, t, grass), 24);
    const FilledPicture fill(DemoSlideNamed(u"Rain over the hills"), drawn.width, drawn.height);
    const UINT line = static_cast<UINT>(std::lround(fill.Y(768)));
    ASSERT_LT(line + 20, drawn.height) << "the grass line on the screen";
    int columns = 0, below = 0;
    for (UINT x = 0; x < drawn.width; ++x) {
      bool any = false;
      for (UINT y = line - 12; y < line && !any; ++y) any = blades[y * drawn.width + x] != 0;
      columns += any;
      for (UINT y = line + 2; y < drawn.height; ++y) below += blades[y * drawn.width + x];
    }
    EXPECT_GE(columns, 60) << "columns with blade pixels along the grass line, at " << t;
    EXPECT_EQ(below, 0) << "blade pixels below the grass line, at " << t;
    // The flower: 140 picture pixels tall, 210 on the screen, its stem's foot above the bottom edge.
    const Blob shown = ChangedBounds(drawn, BarePicture(index, t, flower), 24);
    ASSERT_GT(shown.area, 0) << "the flower shows";
    EXPECT_LE(shown.bottom, drawn.height - 6) << "the flower's lowest row";
    EXPECT_GE(shown.Height(), 190u) << "the flower's height";
  }
}

// ---- "Morning water" and "Twinkling night" on a 1920 x 1080 screen in Fill ----------------------------

// The scene host's outer size 1920 x 1080, as the butterflies' slide.
using ScreenSlide = ButterflySlide;

// The mean over the rows from `top` down of each column of `of` minus `less`, in grey levels.
std::vector<double> ColumnMeans(const lumi_test::Pixels& of, const lumi_test::Pixels& less, UINT top = 0) {
  std::vector<double> mean(of.width, 0.0);
  for (UINT y = top; y < of.height; ++y)
    for (UINT x = 0; x < of.width; ++x) mean[x] += Grey(of.at(x, y)) - Grey(less.at(x, y));
  for (double& m : mean) m /= of.height - top;
  return mean;
}

// How far each column lies below the columns around it (20 to 80 pixels aside): a dark band's depth.
std::vector<double> BelowNeighbours(const std::vector<double>& mean) {
  const int n = static_cast<int>(mean.size()), gap = 20, reach = 80;
  std::vector<double> below(mean.size(), 0.0);
  for (int x = reach; x + reach < n; ++x) {
    double around = 0;
    for (int d = gap; d <= reach; ++d) around += mean[x - d] + mean[x + d];
    below[x] = around / (2 * (reach - gap + 1)) - mean[x];
  }
  return below;
}

// The water over the morning lake leaves no standing dark band: over the lake's rows, where the water
// lies, the columns it darkens more than their neighbours move with the turning relief from frame to
// frame. A bump picture laid on nearly one row streaks it into vertical bands whose slope shade stays put,
// 6 levels below their neighbours in every frame when the water covered the whole screen; the moving
// relief leaves about 2.
TEST_F(ScreenSlide, MorningWaterLeavesNoStandingDarkBand) {
  double t = 0;
  const int index = PlayFilled(u"Morning water", t);
  ASSERT_GE(index, 0);
  ASSERT_NE(ObjectNamed(index, u"Water over the scene"), nullptr);
  // The lake's rows: the water lies there alone.
  const DemoSlide& slide = DemoSlideNamed(u"Morning water");
  const UINT lakeTop = static_cast<UINT>(FilledPicture(slide, 1920, 1080).Y(kMorningWaterShore * slide.height)) + 4;
  ASSERT_LT(lakeTop, 1000u);
  std::vector<double> standing;  // per column, the least depth over the frames
  for (int round = 0; round < 6; ++round) {
    ASSERT_TRUE(Frame(t += 0.25));
    const lumi_test::Pixels drawn = g_demoFrame, bare = BarePicture(index, t);
    ASSERT_EQ(drawn.width, 1920u);
    const std::vector<double> below = BelowNeighbours(ColumnMeans(bare, drawn, lakeTop));
    if (standing.empty()) standing = below;
    for (size_t x = 0; x < below.size(); ++x) standing[x] = std::min(standing[x], below[x]);
  }
  const auto deepest = std::max_element(standing.begin(), standing.end());
  std::printf("[ numbers  ] a lake column stays %.1f grey levels below its neighbours at most (x %d)\n", *deepest,
              static_cast<int>(deepest - standing.begin()));
  EXPECT_LT(*deepest, 4.0) << "grey levels a column stays darker than its neighbours, at x "
                           << deepest - standing.begin();
}

// The shifted copy over the night's hills and shore shows the picture's content moved, with no pale
// hard-edged strip where the copy's edge lies inside its mask (its ellipse reaches past the point whose
// copy is the picture's right edge, a quarter of the width from it): what the copy adds to the column
// means steps by little from the four columns left of a column to the four right of it. This picture
// with a pale frame a 50th of its height wide shows the frame, and its mirror image past the edge, as a
// strip 21 levels up; without it the copied hills and their mirror image step by less than 1.
TEST_F(ScreenSlide, ShiftedCopyShowsNoPaleStripAtItsEdge) {
  double t = 0;
  const int index = PlayFilled(u"Twinkling night", t);
  ASSERT_GE(index, 0);
  const DS_ABObj* copy = ObjectNamed(index, u"Shifted copy");
  ASSERT_NE(copy, nullptr);
  ASSERT_TRUE(Frame(t += 0.1));
  const lumi_test::Pixels drawn = g_demoFrame, withoutCopy = BarePicture(index, t, copy);
  ASSERT_EQ(drawn.width, 1920u);
  const std::vector<double> added = ColumnMeans(drawn, withoutCopy);
  double step = 0;
  size_t at = 0;
  for (size_t x = 4; x + 4 < added.size(); ++x) {
    double left = 0, right = 0;
    for (size_t d = 1; d <= 4; ++d) {
      left += added[x - d];
      right += added[x + d];
    }
    if (std::fabs(right - left) / 4 > step) {
      step = std::fabs(right - left) / 4;
      at = x;
    }
  }
  EXPECT_LT(step, 16.0) << "grey levels the copy's column means step by, at x " << at;
  // The copy is there: it changes the picture inside its mask (the soft ellipse over 0.28..0.88 of the
  // picture's width and 0.62..0.82 of its height), where the hills it shows differ from those it covers.
  const DemoSlide& slide = DemoSlideNamed(u"Twinkling night");
  const FilledPicture on(slide, drawn.width, drawn.height);
  const UINT left = static_cast<UINT>(on.X(0.28 * slide.width)), right = static_cast<UINT>(on.X(0.88 * slide.width));
  const UINT top = static_cast<UINT>(on.Y(0.62 * slide.height)), bottom = static_cast<UINT>(on.Y(0.82 * slide.height));
  const int inside = Differing(drawn, withoutCopy, top, bottom, left, right);
  std::printf("[ numbers  ] shifted copy: column means step by %.1f at x %zu; %d pixels changed inside its mask\n", step,
              at, inside);
  EXPECT_GT(inside, 10000) << "the copy inside its mask";
}

}  // namespace
