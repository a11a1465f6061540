/*
 * Drives two shader particle effects, both loaded from basekit.dll. The discharge bolt is a
 * jittered chain of segments from a start point to an end point, with one particle per segment.
 * Its path is rebuilt at most every 0.1 s of the clock and each frame blends the previous path
 * into the current one. The explosion is a single ball whose shader gets a gradient and two noise
 * textures. The two noise textures swap and a fresh shift is drawn each whole second of the clock.
 * Save and ReadFields keep the same field order, with the base section last, and each LoadEffect
 * loads the effect before its textures.
 */
#include "particles/effect_particles.h"

#include <cmath>
#include <utility>

#include "platform/periodic.h"
#include "render/mesh.h"
#include "scene/doc_res_manager.h"
#include "scene/particle.h"
#include "scene/screen_mapping.h"
#include "scene/readers.h"

namespace {

const char16_t kModule[] = u"basekit.dll";

D3DXVECTOR3 Normalized(const D3DXVECTOR3& v) {
  D3DXVECTOR3 out;
  D3DXVec3Normalize(&out, &v);
  return out;
}

// Returns a at t 0 and b at t 1; t is not clamped, so values outside 0..1 extrapolate.
D3DXVECTOR3 Lerp(const D3DXVECTOR3& a, const D3DXVECTOR3& b, float t) {
  return D3DXVECTOR3(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z));
}

}  // namespace

// The low byte goes to out[0] and the top byte is ignored: 0xFF9900 gives {0, 0.6, 1}.
void ColourToFloats(DWORD colour, float out[3]) {
  out[0] = static_cast<float>(colour & 0xFF) / 255.0f;
  out[1] = static_cast<float>((colour >> 8) & 0xFF) / 255.0f;
  out[2] = static_cast<float>((colour >> 16) & 0xFF) / 255.0f;
}

// ---- bolt

DS_DischargeFXConstructor::DS_DischargeFXConstructor() {
  size = 50;
  blendMode = 1;
  colour = 0xFFFFCC;
  glowColour = 0xFF9900;
  effectLink = DS_HLSLEffectFile(kEffect, kModule);
  startPoint = D3DXVECTOR3(100, 100, 0);
  const ScreenMapping* m = GetScreenMapping();
  // Places the end point 100 pixels short, on each axis, of the picture size scaled by x1 and y1.
  endPoint = D3DXVECTOR3(x1 * static_cast<float>(m->pictureWidth) - 100.0f,
                         y1 * static_cast<float>(m->pictureHeight) - 100.0f, 0.0f);
  jitter.SetScaling(0.01f, 0.0f);
  jitter.SetValue(50, nullptr);
  mainImageChoice = 1;
  flickerInterval.SetScaling(-0.001f, 0.1f);
  flickerInterval.SetValue(100, nullptr);
  followSpeed.SetScaling(0.1f, 0.0f);
  followSpeed.SetValue(50, nullptr);
}

// Writes both points as three floats each, then jitter, image choice, flicker interval and follow
// speed; ReadFields must read them back in exactly this order.
void DS_DischargeFXConstructor::Save(DS_IOF_Virtual** stream) {
  WriteSectionHeader(stream, u"DS_DischargeFXConstructor", kVersion);
  DS_IOF_Virtual* s = *stream;
  for (const D3DXVECTOR3* p : {&startPoint.GetValue(), &endPoint.GetValue()}) {
    s->WriteFloat(p->x);
    s->WriteFloat(p->y);
    s->WriteFloat(p->z);
  }
  s->WriteUInt(jitter.GetValue());
  s->WriteInt(mainImageChoice.GetValue());
  s->WriteUInt(flickerInterval.GetValue());
  s->WriteUInt(followSpeed.GetValue());
  DS_GlowEffectCtrl::SaveBase(stream);
}

void DS_DischargeFXConstructor::ReadFields(DS_IOF_Virtual** stream, DWORD) {
  DS_IOF_Virtual* s = *stream;
  for (D3DXVECTOR3* p : {&startPoint.Raw(), &endPoint.Raw()}) {
    s->ReadFloat(&p->x);
    s->ReadFloat(&p->y);
    s->ReadFloat(&p->z);
  }
  UINT v = 0;
  s->ReadUInt(&v);
  // One scratch value is reused for each ranged field, so every read must be passed on before the
  // next.
  jitter.Change(v);
  s->ReadInt(&mainImageChoice.Raw());
  s->ReadUInt(&v);
  flickerInterval.Change(v);
  s->ReadUInt(&v);
  followSpeed.Change(v);
  DS_GlowEffectCtrl::ReadBase(stream);
}

void DS_DischargeFXConstructor::LoadEffect() {
  DS_FXParticleSystemCtrl::LoadEffect();
  // The image key is chosen here, after the base load, so that LoadTextures below loads the chosen
  // picture.
  image.Raw() = DS_FileLink3(mainImageChoice.GetValue() != 0 ? kMainImage : kOtherMainImage, kModule).GetKey();
  LoadTextures();
}

void DS_DischargeFXConstructor::UpdateEffect() {
  // UpdateParticle takes its segment index from this counter, so particles are numbered by call
  // order after each reset.
  pointCounter = 0;
  if (clock - lastRebuildTime > 0.1f) {
    lastRebuildTime = clock;
    // The old path is kept as the start of the blend toward the new one.
    previousPath = currentPath;
    BuildBoltPath(currentPath);
  }
}

void DS_DischargeFXConstructor::InitParticle(Particle*) {
  const size_t n = count.GetValue();
  // Both paths are built at once so the first frames blend between two complete paths.
  previousPath.resize(n);
  currentPath.resize(n);
  BuildBoltPath(previousPath);
  BuildBoltPath(currentPath);
}

void DS_DischargeFXConstructor::BuildBoltPath(BoltPath& path) {
  const int n = static_cast<int>(path.size());
  if (n < 1) return;
  const D3DXVECTOR3 s = startPoint.GetValue(), e = endPoint.GetValue();
  const D3DXVECTOR3 whole = e - s;
  // The side axis is the start-to-end line turned a quarter turn in the screen plane and is shared
  // by every segment.
  const D3DXVECTOR3 side = Normalized(D3DXVECTOR3(whole.y, -whole.x, 0.0f));
  const float j = jitter.GetResult();
  D3DXVECTOR3 p = s;
  // Segments left are counted on the path, which is sized to the particle count when particles are made.
  for (int g = 0; g < n; ++g) {
    const D3DXVECTOR3 d = e - p;
    const float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // Each step is the distance still left to the end over the segments still left, so earlier
    // jitter is corrected later. For example, 400 pixels over 4 segments gives a first step of
    // 100.
    const float step = len / static_cast<float>(n - g);
    D3DXVECTOR3 w = d;
    // The last segment is not jittered and points straight at the end, so its step of len / 1
    // lands exactly on e.
    if (g + 1 != n) {
      const float r1 = RandomFloat(-j, j);
      const float r2 = RandomFloat(-j, j);
      w = D3DXVECTOR3(d.x + r1 * d.y, d.y + r2 * d.x, 2.0f * d.z);
    }
    BoltPoint& point = path[static_cast<size_t>(g)];
    point.direction = Normalized(w);
    point.side = side;
    const D3DXVECTOR3 q = p + point.direction * step;
    // A segment's point is its midpoint, which is where its quad is centred.
    point.position = (p + q) * 0.5f;
    point.length = step;
    p = q;
  }
}

BoltPoint DS_DischargeFXConstructor::LerpPathPoint(int index, float t) const {
  const BoltPoint& a = previousPath[static_cast<size_t>(index)];
  const BoltPoint& b = currentPath[static_cast<size_t>(index)];
  BoltPoint out;
  out.position = Lerp(a.position, b.position, t);
  out.direction = Lerp(a.direction, b.direction, t);
  out.side = Lerp(a.side, b.side, t);
  out.length = a.length + t * (b.length - a.length);
  return out;
}

void DS_DischargeFXConstructor::UpdateParticle(Particle* p) {
  const int i = pointCounter++;
  // Particles kept beyond a smaller count have no segment.
  if (static_cast<size_t>(i) >= currentPath.size() || static_cast<size_t>(i) >= previousPath.size()) return;
  // The blend weight grows with the time since the last rebuild, scaled by the follow speed.
  const BoltPoint q = LerpPathPoint(i, static_cast<float>(clock - lastRebuildTime) * followSpeed.GetResult());
  // Each particle is a quad lying along its segment, half its length wide and half the size high,
  // with no motion of its own.
  p->halfWidth = q.length * 0.5f;
  p->axisX = q.direction;
  p->axisY = q.side;
  p->halfHeight = static_cast<float>(size.GetValue()) * 0.5f;
  p->bounce = D3DXVECTOR3(0, 0, 0);
  p->velocity = D3DXVECTOR3(0, 0, 0);
  p->centre = q.position;
  if (flickerInterval.GetResult() < GetLast() - p->lastChangeTime) {
    p->lastChangeTime = GetLast();
    // The image holds two bolts one above the other; each segment picks one, possibly upside down.
    if (CoinIsOdd()) {
      p->vRange[0] = 0.0f;
      p->vRange[1] = 0.5f;
    } else {
      p->vRange[0] = 0.5f;
      p->vRange[1] = 1.0f;
    }
    if (CoinIsOdd()) std::swap(p->vRange[0], p->vRange[1]);
  }
  // Inner segments use the middle of the image width; the first starts at its left edge and the
  // last ends at its right edge.
  const int last = static_cast<int>(count.GetValue()) - 1;
  p->uRange[0] = i == 0 ? 0.0f : 0.195f;
  p->uRange[1] = i == last ? 1.0f : 0.805f;
  p->UpdateColor(*this);
}

// ---- explosion

DS_ExplosionConstructor::DS_ExplosionConstructor() {
  size = 250;
  effectLink = DS_HLSLEffectFile(kEffect, kModule);
}

DS_ExplosionConstructor::DS_ExplosionConstructor(const DS_ExplosionConstructor& o)
    : DS_StatBaseFXCtrl(o),
      noiseLink(o.noiseLink),
      gradientTexture(o.gradientTexture),
      noiseTexture1(o.noiseTexture1),
      noiseTexture2(o.noiseTexture2),
      lastWholeSecond(o.lastWholeSecond) {
  for (int k = 0; k < 2; ++k) {
    noiseShift1[k] = o.noiseShift1[k];
    noiseShift2[k] = o.noiseShift2[k];
  }
}

DS_ExplosionConstructor::~DS_ExplosionConstructor() = default;

void DS_ExplosionConstructor::Save(DS_IOF_Virtual** stream) {
  WriteSectionHeader(stream, u"DS_ExplosionConstructor", kVersion);
  DS_StatBaseFXCtrl::SaveBase(stream);
}

void DS_ExplosionConstructor::LoadEffect() {
  DS_FXParticleSystemCtrl::LoadEffect();
  LoadTextures();
}

void DS_ExplosionConstructor::LoadTextures() {
  gradientTexture.Share(FirstFrameOf(image));
  noiseTexture1.Share(FirstFrameOf(secondImage));
  IDirect3DTexture9* noise2 = FirstFrameOf(noiseLink);
  // Without a picture of its own, noise 2 shares noise 1's texture.
  noiseTexture2.Share(noise2 ? noise2 : noiseTexture1.Get());
}

bool DS_ExplosionConstructor::ReleaseTextures() {
  bool released = ReleaseHeldPicture(gradientTexture, image);
  // Noise 2 may be noise 1 itself (no picture of its own): it goes with it.
  const bool sharesNoise1 = noiseTexture2 && noiseTexture2.Get() == noiseTexture1.Get();
  if (ReleaseHeldPicture(noiseTexture1, secondImage)) {
    released = true;
    // Emptied with noise 1 so that the release for noiseLink below has no texture of its own to
    // let go of.
    if (sharesNoise1) noiseTexture2.Reset();
  }
  // The call comes first so it runs even when an earlier release already made the result true.
  return ReleaseHeldPicture(noiseTexture2, noiseLink) || released;
}

void DS_ExplosionConstructor::UpdateParticle(Particle* p) {
  p->centre = position.GetValue();
  p->SetHalfSize(size.GetValue());
}

void DS_ExplosionConstructor::ApplyEffectParams() {
  float colour1[3], colour2[3];
  ColourToFloats(colour.GetValue(), colour1);
  ColourToFloats(secondColour.GetValue(), colour2);
  // The ball grows over two seconds of the clock, again and again: the clock reduced by 2, narrowed to
  // the "time" the effect gets. The noises change over where the effect's blend of them, frac(2 time),
  // starts again: by the narrowed time, which can round up to the whole second a hair before the clock.
  const double inCycle = ReduceModulo(clock, 2.0);
  float time = static_cast<float>(inCycle) * 0.5f;
  // For clock 5.3: inCycle is 1.3, time 0.65, cycleStart 2 x round(2) = 4, and whole is 4 +
  // floor(1.3) = 5.
  double cycleStart = 2.0 * std::round((clock - inCycle) * 0.5);
  if (time >= 1.0f) {
    time = 0.0f;
    cycleStart += 2.0;
  }
  const double whole = cycleStart + std::floor(2.0 * static_cast<double>(time));
  // The swap runs once per whole second: noise 2 and its shift move to slot 1 and slot 2 gets a
  // fresh shift.
  if (static_cast<double>(lastWholeSecond) < whole) {
    noiseShift1[0] = noiseShift2[0];
    noiseShift1[1] = noiseShift2[1];
    std::swap(noiseTexture1, noiseTexture2);
    noiseShift2[0] = RandomFloat(0.0f, 1.0f);
    noiseShift2[1] = RandomFloat(0.0f, 1.0f);
    lastWholeSecond = static_cast<int>(whole);
  }
  // The noise bookkeeping above runs even without an effect, so it stays in step with the clock.
  if (!effect) return;
  effect->SetTechnique("Main");
  effect->SetTexture("GradientTex", gradientTexture);
  effect->SetTexture("NoiseTex1", noiseTexture1);
  effect->SetTexture("NoiseTex2", noiseTexture2);
  effect->SetFloatArray("color1", colour1, 3);
  effect->SetFloatArray("color2", colour2, 3);
  effect->SetFloatArray("noise_shift1", noiseShift1, 2);
  effect->SetFloatArray("noise_shift2", noiseShift2, 2);
  effect->SetFloat("time", time);
}
