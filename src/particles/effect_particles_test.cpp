/*
 * Tests the lightning-bolt item and the explosion item that drive effect particles. Each test
 * seeds the C runtime generator with ResetCrtRand and uses a Replay on the same seed, so it can
 * repeat the item's draws in the same order and compute the expected path, skew or flicker by
 * hand. The bolt keeps two paths, previous and current. Its particles take positions between the
 * two paths, and UpdateEffect rebuilds the current path on a fixed interval. The explosion fixture
 * puts a fresh DS_DocResManager in the g_DocResManager global and files fake textures under
 * document keys. This lets LoadEffect and ApplyEffectParams be checked through the calls that a
 * RecordingEffect logs.
 */
#include "particles/effect_particles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "particles/particle_objects.h"
#include "scene/doc_res_manager.h"
#include "scene/particle.h"
#include "support/fake_geometry.h"
#include "support/particle_fixture.h"
#include "support/recording_effect.h"
#include "support/recording_render_device.h"
#include "support/saved_global.h"

namespace {

using lumi_test::CallLog;
using lumi_test::FakeTexture;
using lumi_test::RecordingEffect;
using lumi_test::Replay;
using lumi_test::ScopedPicture;
using lumi_test::StateWithCoin;
typedef std::vector<std::string> Lines;

// The test uses this length to normalise the expected skewed directions and to split the remaining
// distance between the remaining segments.
float Length(const D3DXVECTOR3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// A bolt copy with count segments between two points.
std::unique_ptr<DS_DischargeFXConstructor> Bolt(UINT count, D3DXVECTOR3 s, D3DXVECTOR3 e) {
  // The values are set on a stack item and the test works on its clone. The clone's two paths are
  // sized to the count by hand, because only CreateRenderObject sizes them, and these tests call
  // BuildBoltPath and UpdateParticle directly.
  DS_DischargeFXConstructor bolt;
  bolt.count.Raw() = count;
  bolt.startPoint.Raw() = s;
  bolt.endPoint.Raw() = e;
  std::unique_ptr<DS_DischargeFXConstructor> copy(static_cast<DS_DischargeFXConstructor*>(bolt.Clone()));
  copy->previousPath.resize(count);
  copy->currentPath.resize(count);
  return copy;
}

TEST(Bolt, DefaultsAndTheEndPointFromThePictureAtConstruction) {
  ScopedPicture picture(800, 600);
  DS_DischargeFXConstructor bolt;
  EXPECT_EQ(bolt.size.GetValue(), 50u);
  EXPECT_EQ(bolt.blendMode.GetValue(), 1);
  EXPECT_EQ(bolt.colour.GetValue(), 0xFFFFCCu);
  EXPECT_EQ(bolt.glowColour.GetValue(), 0xFF9900u);
  EXPECT_EQ(bolt.effectLink.GetName(), u"basekit.dll");
  EXPECT_EQ(bolt.effectLink.GetStamp(), 97);
  // On an 800 x 600 picture the end point is placed 100 pixels in from the right and bottom edges,
  // giving 700, 500.
  EXPECT_FLOAT_EQ(bolt.endPoint.GetValue().x, 700);
  EXPECT_FLOAT_EQ(bolt.endPoint.GetValue().y, 500);
  EXPECT_FLOAT_EQ(bolt.jitter.GetResult(), 0.5f);
  EXPECT_NEAR(bolt.flickerInterval.GetResult(), 0.0f, 1e-6);
  EXPECT_FLOAT_EQ(bolt.followSpeed.GetResult(), 5.0f);
}

TEST(Bolt, OneSegmentGoesStraightFromStartToEnd) {
  auto bolt = Bolt(1, D3DXVECTOR3(100, 100, 0), D3DXVECTOR3(400, 500, 0));
  ResetCrtRand(4);
  bolt->BuildBoltPath(bolt->currentPath);
  // The build has already run from seed 4, so the next value must equal the first value of a fresh
  // replay of seed 4. That holds only if building a single segment drew nothing.
  const int next = CrtRand();
  Replay r(4);
  EXPECT_EQ(next, CrtRand());  // no skew drawn
  const BoltPoint& p = bolt->currentPath[0];
  // The path from (100, 100) to (400, 500) is (300, 400), so its length is 500 and its direction
  // is (0.6, 0.8). The particle sits at the midpoint (250, 300).
  EXPECT_FLOAT_EQ(p.length, 500);
  EXPECT_FLOAT_EQ(p.position.x, 250);
  EXPECT_FLOAT_EQ(p.position.y, 300);
  EXPECT_NEAR(p.direction.x, 0.6f, 1e-6);
  EXPECT_NEAR(p.direction.y, 0.8f, 1e-6);
}

TEST(Bolt, SegmentsAreSkewedByTwoDrawsEachExceptTheLastWhichEndsAtTheEnd) {
  auto bolt = Bolt(4, D3DXVECTOR3(100, 100, 0), D3DXVECTOR3(500, 100, 0));
  ResetCrtRand(17);
  bolt->BuildBoltPath(bolt->currentPath);
  Replay r(17);
  D3DXVECTOR3 p(100, 100, 0);
  const D3DXVECTOR3 e(500, 100, 0);
  // Repeats the build by hand. Each segment aims from the current point p at the end and takes the
  // remaining length divided by the remaining segments. The first segment from (100, 100) to (500,
  // 100) takes 400 / 4 = 100. Every segment except the last is skewed by two uniform draws, so the
  // last one always lands exactly on the end.
  for (int g = 0; g < 4; ++g) {
    SCOPED_TRACE(g);
    const BoltPoint& point = bolt->currentPath[static_cast<size_t>(g)];
    const D3DXVECTOR3 d = e - p;
    D3DXVECTOR3 w = d;
    if (g < 3) {
      const float r1 = r.U(-0.5f, 0.5f), r2 = r.U(-0.5f, 0.5f);
      // Each draw skews one component by the other component scaled. In this flat path d.y and d.z
      // start at zero, so the first skew turns only the y component.
      w = D3DXVECTOR3(d.x + r1 * d.y, d.y + r2 * d.x, 2 * d.z);
    }
    const float step = Length(d) / static_cast<float>(4 - g);
    EXPECT_NEAR(point.direction.x, w.x / Length(w), 1e-5);
    EXPECT_NEAR(point.direction.y, w.y / Length(w), 1e-5);
    EXPECT_NEAR(point.length, step, 1e-3);
    EXPECT_FLOAT_EQ(point.side.x, 0);
    // The side vector stays (0, -1) even for the skewed segments, so it does not follow each
    // segment's direction.
    EXPECT_FLOAT_EQ(point.side.y, -1);
    const D3DXVECTOR3 q = p + point.direction * step;
    EXPECT_NEAR(point.position.x, (p.x + q.x) / 2, 1e-3);
    p = q;
  }
  EXPECT_NEAR(p.x, 500, 1e-3);
  EXPECT_NEAR(p.y, 100, 1e-3);
}

TEST(Bolt, ParticlesFollowTheNewPathUnclampedWithEndCapsAtBothEnds) {
  auto bolt = Bolt(3, D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(300, 0, 0));
  // The blend factor is (clock - lastRebuildTime) * 10 = 1.2, and it is not clamped to 1, so the
  // particles run past the current path. For example y = 0 + 1.2 * 20 = 24, and the length is 100
  // + 1.2 * 20 = 124, giving a half width of 62. The half height of 25 is half the default size of
  // 50.
  bolt->followSpeed.Change(100);  // 10 per item second
  for (int g = 0; g < 3; ++g) {
    bolt->previousPath[g] = BoltPoint{D3DXVECTOR3(50.0f + 100 * g, 0, 0), D3DXVECTOR3(1, 0, 0), D3DXVECTOR3(0, -1, 0), 100};
    bolt->currentPath[g] = BoltPoint{D3DXVECTOR3(50.0f + 100 * g, 20, 0), D3DXVECTOR3(1, 0, 0), D3DXVECTOR3(0, -1, 0), 120};
  }
  bolt->lastRebuildTime = 1.0f;
  bolt->clock = 1.12f;  // t = 1.2: beyond the current path
  bolt->pointCounter = 0;
  const struct {
    float u0, u1;
  } caps[] = {{0, 0.805f}, {0.195f, 0.805f}, {0.195f, 1}};
  std::vector<Particle> ps(3);
  for (int g = 0; g < 3; ++g) {
    bolt->UpdateParticle(&ps[static_cast<size_t>(g)]);
    const Particle& p = ps[static_cast<size_t>(g)];
    EXPECT_NEAR(p.centre.y, 24, 1e-4);
    EXPECT_NEAR(p.halfWidth, 62, 1e-4);
    EXPECT_FLOAT_EQ(p.halfHeight, 25);
    EXPECT_FLOAT_EQ(p.axisY.y, -1);
    EXPECT_FLOAT_EQ(p.uRange[0], caps[g].u0);
    EXPECT_FLOAT_EQ(p.uRange[1], caps[g].u1);
  }
  // Each UpdateParticle call advances the point counter once, so the counter indexes the path
  // entry for the next particle.
  EXPECT_EQ(bolt->pointCounter, 3);
  // With one segment, that one particle is both the first and the last, so it gets the whole u
  // range from 0 to 1.
  auto single = Bolt(1, D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(300, 0, 0));
  Particle p;
  single->UpdateParticle(&p);
  EXPECT_FLOAT_EQ(p.uRange[0], 0);
  EXPECT_FLOAT_EQ(p.uRange[1], 1);
}

TEST(Bolt, PathRebuildsEveryTenthOfAnItemSecondKeepingTheOldOneAsPrevious) {
  auto bolt = Bolt(2, D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(300, 0, 0));
  bolt->BuildBoltPath(bolt->currentPath);
  const float firstX = bolt->currentPath[0].position.x;
  // The rebuild needs strictly more than 0.1 item seconds since the last one. UpdateEffect still
  // resets the point counter on every call, with or without a rebuild.
  bolt->clock = 0.1f;
  bolt->pointCounter = 5;
  bolt->UpdateEffect();
  EXPECT_EQ(bolt->pointCounter, 0);
  EXPECT_EQ(bolt->lastRebuildTime, 0.0f);  // 0.1 is not more than 0.1
  // At 0.11 the path is rebuilt. The old current path becomes the previous path, so a particle
  // blending between them starts from where the bolt was drawn before.
  bolt->clock = 0.11f;
  bolt->UpdateEffect();
  EXPECT_FLOAT_EQ(bolt->lastRebuildTime, 0.11f);
  EXPECT_FLOAT_EQ(bolt->previousPath[0].position.x, firstX);
}

TEST(Bolt, FlickerPicksAVariantWheneverApplicationTimeAdvancedPastTheInterval) {
  auto bolt = Bolt(1, D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(300, 0, 0));
  Particle p;
  bolt->UpdateParticle(&p);  // no application time yet: the full range stays
  EXPECT_FLOAT_EQ(p.vRange[0], 0);
  EXPECT_FLOAT_EQ(p.vRange[1], 1);
  // Application time now passes the default flicker interval of about zero. The update then makes
  // two coin draws. The first odd draw picks the lower half of the texture, and the second odd
  // draw swaps the range so the variant is flipped.
  bolt->Advance(0.02f);
  ResetCrtRand(29);
  bolt->pointCounter = 0;
  bolt->UpdateParticle(&p);
  Replay r(29);
  float v[2] = {0.5f, 1.0f};
  if (r.Odd()) v[0] = 0, v[1] = 0.5f;
  if (r.Odd()) std::swap(v[0], v[1]);
  EXPECT_FLOAT_EQ(p.vRange[0], v[0]);
  EXPECT_FLOAT_EQ(p.vRange[1], v[1]);
  EXPECT_FLOAT_EQ(p.lastChangeTime, 0.02f);
}

TEST(Bolt, ParticlesBeyondTheSegmentsAreLeftAlone) {
  auto bolt = Bolt(2, D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(300, 0, 0));
  bolt->BuildBoltPath(bolt->previousPath);
  bolt->BuildBoltPath(bolt->currentPath);
  // The paths stay two long while the count drops to one. Particles are matched to path entries
  // through the counter, so the second particle is still updated. Only the third, which has no
  // path entry, keeps the centre it was constructed with.
  bolt->count.Raw() = 1;  // the list keeps a surplus particle
  Particle ps[3];
  for (Particle& p : ps) bolt->UpdateParticle(&p);
  EXPECT_EQ(bolt->pointCounter, 3);
  EXPECT_FLOAT_EQ(ps[2].centre.x, 100);  // untouched
  EXPECT_NE(ps[1].centre.x, 100);
}

TEST(Bolt, ParticlesMadeByTheGeometrySizeBothPaths) {
  ScopedPicture picture(800, 600);
  DS_DischargeFXConstructor item;
  item.count.Raw() = 5;
  // CreateRenderObject clones the item into a DS_GlowingObj and sizes both of the clone's paths to
  // the count of 5.
  std::unique_ptr<DS_ABObj> object(item.CreateRenderObject());
  auto* glow = dynamic_cast<DS_GlowingObj*>(object.get());
  ASSERT_NE(glow, nullptr);
  auto* bolt = static_cast<DS_DischargeFXConstructor*>(glow->glowItem);
  EXPECT_EQ(bolt->currentPath.size(), 5u);
  EXPECT_EQ(bolt->previousPath.size(), 5u);
  EXPECT_EQ(bolt->effect, nullptr);  // no document: no effect, and nothing to draw
  EXPECT_EQ(glow->NeedsSourceTexture(), 0);
  glow->Update(0.05);
  // The last segment ends at the end point (both paths do; a quarter of the way between them the blend
  // of their directions is not quite a unit vector).
  const Particle& last = *glow->particles[4];
  EXPECT_NEAR(last.centre.x + last.halfWidth * last.axisX.x, 700, 0.5);
  EXPECT_NEAR(last.centre.y + last.halfWidth * last.axisX.y, 500, 0.5);
}

class ExplosionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    manager.reset(new DS_DocResManager);
    g_DocResManager = manager.get();
  }
  void TearDown() override {
    g_DocResManager = nullptr;
    manager.reset();
  }
  // Files a new fake texture as one frame of the set under key and names it in the log. Adding it
  // to the set takes a reference, which is counted in the refs checks.
  FakeTexture* Picture(const DocFileKey& key, const std::string& name) {
    textures.emplace_back(new FakeTexture);
    FakeTexture* t = textures.back().get();
    log.names[t] = name;
    manager->Maps().textureSets[key].frames.push_back(ComRef<IDirect3DTexture9>::Shared(t));
    return t;
  }

  CallLog log;
  lumi_test::RecordingRenderDevice docDevice;
  lumi_test::SavedGlobal<DS_DocResManager*> savedManager_{g_DocResManager};
  std::unique_ptr<DS_DocResManager> manager;
  std::vector<std::unique_ptr<FakeTexture>> textures;
};

TEST_F(ExplosionTest, ParametersOfOneDrawAndTheNoiseSwapOncePerWholeSecond) {
  DS_ExplosionConstructor item;
  // Colours are stored with red in the low byte. 0x804000 gives red 0, green 0x40 / 255 = 0.25098
  // and blue 0x80 / 255 = 0.501961, matching the logged color2.
  item.colour = 0x0000FF;  // pure red
  item.secondColour = 0x804000;
  item.image.Raw() = DocFileKey(u"gradient.png", 1);
  item.secondImage.Raw() = DocFileKey(u"noise.png", 2);
  Picture(item.image.GetKey(), "gradient");
  Picture(item.secondImage.GetKey(), "noise");
  item.noiseLink.Raw() = DocFileKey(u"noise2.png", 3);
  Picture(item.noiseLink.GetKey(), "noise2");
  item.LoadEffect();
  RecordingEffect effect(log, "explosion");
  item.effect.Share(&effect);
  item.clock = 3.4f;
  item.lastWholeSecond = 3;
  // The clock 3.4 is still within whole second 3, so nothing swaps, both noise shifts stay at
  // zero, and the handed time is 0.7.
  item.ApplyEffectParams();
  EXPECT_EQ(log.calls, (Lines{"technique Main", "texture GradientTex=gradient", "texture NoiseTex1=noise",
                              "texture NoiseTex2=noise2", "floats color1=1,0,0", "floats color2=0,0.25098,0.501961",
                              "floats noise_shift1=0,0", "floats noise_shift2=0,0", "float time=0.7"}));
  log.calls.clear();
  // At 4.05 the clock has passed whole second 4. The two noise textures trade slots, and two
  // uniform draws give the newer shift. The older shift keeps its previous value of zero.
  item.clock = 4.05f;
  ResetCrtRand(13);
  item.ApplyEffectParams();
  Replay r(13);
  const float sx = r.U(0, 1), sy = r.U(0, 1);
  EXPECT_EQ(item.lastWholeSecond, 4);
  EXPECT_EQ(log.With("texture NoiseTex"), (Lines{"texture NoiseTex1=noise2", "texture NoiseTex2=noise"}));
  EXPECT_FLOAT_EQ(item.noiseShift2[0], sx);
  EXPECT_FLOAT_EQ(item.noiseShift2[1], sy);
  EXPECT_EQ(log.With("floats noise_shift1"), (Lines{"floats noise_shift1=0,0"}));
  // The next second the newer shift becomes the older one.
  log.calls.clear();
  item.clock = 5.0f;
  // One more whole second passes, so the newer shift moves into the older slot.
  item.ApplyEffectParams();
  EXPECT_FLOAT_EQ(item.noiseShift1[0], sx);
  EXPECT_FLOAT_EQ(item.noiseShift1[1], sy);
  item.effect = nullptr;
  // Clearing the item's effect leaves only the test's own reference, so nothing else kept one.
  EXPECT_EQ(effect.refs, 1);
}

// The effect blends the older noise into the newer by frac(2 time): where the handed time rounds up to a
// whole second of the clock (or to a whole cycle) before the clock gets there, the noises must already
// have changed over, or the older noise flashes back for a frame.
TEST_F(ExplosionTest, TheNoisesChangeOverWhereTheHandedTimeStartsTheirBlendAgain) {
  const struct {
    double clock;
    int lastWholeSecond;  // the item's before the call
    bool beforeHalf;  // the handed time below 0.5
    int changedOver;  // the item's after the call
  } cases[] = {
      {4.5, 4, true, 4},          // within a second: no change
      {5.0 - 1e-9, 4, false, 5},  // the time rounds up to the second: 0.5
      {6.0 - 1e-9, 5, true, 6},   // the time rounds up to the next cycle: 0
      {5.0 - 1e-6, 4, true, 4},   // clearly before the second
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.clock);
    DS_ExplosionConstructor item;
    RecordingEffect effect(log, "explosion");
    item.effect.Share(&effect);
    item.clock = k.clock;
    item.lastWholeSecond = k.lastWholeSecond;
    log.calls.clear();
    // Each case starts from a fresh item, so the only difference between cases is the clock and
    // the whole second recorded before the call.
    item.ApplyEffectParams();
    const Lines time = log.With("float time=");
    ASSERT_EQ(time.size(), 1u);
    // The logged line starts with the 11 characters of "float time=", so the number is read from
    // just after them.
    EXPECT_EQ(std::strtod(time[0].c_str() + 11, nullptr) < 0.5, k.beforeHalf) << time[0];
    EXPECT_EQ(item.lastWholeSecond, k.changedOver);
    item.effect = nullptr;
  }
}

// No set is filed under the gradient key, so the gradient stays null. The noise link has no set
// filed either, so the second noise slot reuses the first noise texture.
TEST_F(ExplosionTest, MissingPicturesGiveNullTexturesAndTheUnstoredNoiseTakesTheFirstNoise) {
  DS_ExplosionConstructor item;
  item.secondImage.Raw() = DocFileKey(u"noise.png", 2);
  FakeTexture* noise = Picture(item.secondImage.GetKey(), "noise");
  item.LoadEffect();  // the module effect is not there: no effect
  EXPECT_EQ(item.effect, nullptr);
  EXPECT_EQ(item.gradientTexture, nullptr);
  EXPECT_EQ(item.noiseTexture1, noise);
  EXPECT_EQ(item.noiseTexture2, noise);
  item.clock = 2.5f;
  item.ApplyEffectParams();  // without an effect: no call, no crash
  {
    std::unique_ptr<DS_ExplosionConstructor> copy(static_cast<DS_ExplosionConstructor*>(item.Clone()));
    EXPECT_EQ(copy->noiseTexture1, noise);
  }
  // The test holds one reference and the set holds one. The item holds two, because the same
  // texture fills both of its noise slots. The clone's references are gone again after the inner
  // scope.
  EXPECT_EQ(noise->refs, 4);  // ours, the set's and the item's two
}

TEST(Explosion, TheRenderObjectsCloneSitsAtThePictureCentreOnceThePictureIsPlaced) {
  // The position is read when the item is constructed. No picture is placed yet, so this item
  // keeps (0, 0). The clone, made while the 800 x 600 picture is placed, takes the centre (400,
  // 300).
  DS_ExplosionConstructor item;  // read before any picture: the document item keeps (0, 0)
  EXPECT_FLOAT_EQ(item.position.GetValue().x, 0);
  ScopedPicture picture(800, 600);
  std::unique_ptr<DS_ABObj> object(item.CreateRenderObject());
  auto* fx = dynamic_cast<DS_FXObj*>(object.get());
  ASSERT_NE(fx, nullptr);
  auto* clone = static_cast<DS_ExplosionConstructor*>(fx->effectItem);
  EXPECT_FLOAT_EQ(clone->position.GetValue().x, 400);
  EXPECT_FLOAT_EQ(clone->position.GetValue().y, 300);
  EXPECT_FLOAT_EQ(item.position.GetValue().x, 0);
  fx->Update(0.1);
  EXPECT_FLOAT_EQ(fx->particles[0]->centre.x, 400);
  EXPECT_FLOAT_EQ(fx->particles[0]->halfWidth, 125);
  // A set position is kept by copies.
  item.SetPosition(D3DXVECTOR3(10, 20, 0));
  std::unique_ptr<DS_ABObj> placed(item.CreateRenderObject());
  EXPECT_FLOAT_EQ(static_cast<DS_ExplosionConstructor*>(placed->item)->position.GetValue().x, 10);
}

}  // namespace
