#include "lights/glass_ball_light.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "lights/light_states.h"
#include "render/projection.h"
#include "scene/doc_res_manager.h"
#include "scene/readers.h"
#include "scene/render_device.h"
#include "scene/stream.h"

namespace {
// The class name that Save writes as its section header and that RegisterGlassBallLightReader
// registers, so one name serves both writing and reading.
const char16_t kClass[] = u"DS_GlassBallLight";
const char16_t kModule[] = u"basekit.dll";
const float kPi = 3.14159265f;
// The bump matrix's scales of the offsets: u by the map's first channel, v by its second.
const float kBumpU = 0.2f, kBumpV = 0.25f;

// The first frame of a link's set; null for an empty set.
ComRef<IDirect3DTexture9> FirstFrame(const DS_ImageFileLink& link) {
  // Without a document resource manager there is no texture set to read, so the light gets no
  // texture.
  if (!g_DocResManager) return nullptr;
  TextureInfo info;
  TextureInfo::FromTextureSet(g_DocResManager->GetTextureSet(link), info);
  return info.texture;
}

// Writes the four corners in strip order and gives each its texture coordinate. For the lens,
// corner (-256,-256) gets uv (0,1) and (-256,256) gets (0,0), so v runs downward while y runs
// upward.
void WriteBallQuad(DS_SimpleMesh<DX_V::PT2>& mesh, const float xy[4][2]) {
  const float uv[4][2] = {{0, 1}, {0, 0}, {1, 1}, {1, 0}};
  // If the lock fails, nothing is written and the mesh keeps its earlier contents.
  if (DX_V::PT2* v = mesh.LockVertices()) {
    for (int i = 0; i < 4; ++i) {
      // Clears every field first, so no field left out below keeps stale data.
      v[i] = DX_V::PT2{};
      v[i].x = xy[i][0];
      v[i].y = xy[i][1];
      v[i].u1 = uv[i][0];
      v[i].v1 = uv[i][1];
    }
    mesh.UnlockVertices();
  }
}

// Whether q is to be written into the buffer: not when it was last written there with these corners.
bool Moved(DS_GlassBallLight::WrittenQuad& written, const void* buffer, const ScreenQuad& q) {
  // A null buffer never counts as already written. A new buffer, or changed corners, also causes a
  // write. For example, after a device reset the buffer pointer differs, so the same quad is
  // written again.
  if (buffer && written.buffer == buffer && std::memcmp(&written.quad, &q, sizeof q) == 0) return false;
  written.buffer = buffer;
  written.quad = q;
  return true;
}

ScreenQuad Rect(float l, float t, float r, float b) {
  ScreenQuad q;
  ScreenQuad::Init(q);
  return ScreenQuad::SetRect(q, l, t, r, b);
}
}  // namespace

// ---- scroll quads -----------------------------------------------------------------------------------

void GlassBallScrollQuads::Make(const ScreenQuad& q) {
  // Both copies start at the same place. made_ records that Make ran, so CreateDeviceObjects can
  // rebuild the buffers after a loss.
  placed_[0] = placed_[1] = q;
  made_ = true;
  // While the device is lost, the buffers wait for CreateDeviceObjects; the places are kept in
  // placed_ meanwhile.
  if (!lost_) MakeBuffers();
}

void GlassBallScrollQuads::MakeBuffers() {
  for (int i = 0; i < 2; ++i) {
    TexQuad& quad = quads[i];
    const HRESULT hr =
        quad.CreateVertexBufferOf<DX_V::RHWCT>(4, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, D3DPOOL_DEFAULT);
    quad.primitiveType = D3DPT_TRIANGLESTRIP;
    // A failed creation leaves zero primitives, and PostRender skips any copy whose count is zero.
    quad.primitiveCount = SUCCEEDED(hr) ? 2 : 0;
    // Rewrites the stored place into the new buffer, so a copy keeps its position across a loss.
    Place(i, placed_[i]);
  }
}

void GlassBallScrollQuads::Place(int i, const ScreenQuad& q) {
  // The place is stored even when there is no buffer yet. MakeBuffers writes it later, and
  // CompositionRead reads it through Placed.
  placed_[i] = q;
  TexQuad& quad = quads[i];
  // Fewer than four vertices means the buffer was never made or was released; only the stored
  // place changes.
  if (quad.vertexCount < 4) return;
  // Discard means the whole buffer is rewritten, so all four corners and colours are set on every
  // call.
  if (DX_V::RHWCT* v = quad.LockVertices(D3DLOCK_DISCARD)) {
    WriteRhwTexQuadCorners(q, v);
    for (int k = 0; k < 4; ++k) v[k].color = 0xFFFFFFFF;
    quad.UnlockVertices();
  }
}

void GlassBallScrollQuads::InvalidateDeviceObjects() {
  // lost_ stops Make from creating buffers until CreateDeviceObjects clears it.
  lost_ = true;
  for (TexQuad& quad : quads) {
    quad.texture.Reset();  // the pair's textures, which go with the loss as well
    quad.ReleaseVertexBuffer();
    quad.primitiveCount = 0;
  }
}

void GlassBallScrollQuads::CreateDeviceObjects() {
  // Runs only after a recorded loss, so the buffers are never created twice over live ones.
  if (!lost_) return;
  lost_ = false;
  // Buffers are rebuilt only if Make had run before the loss; otherwise Make will build them
  // later.
  if (made_) MakeBuffers();
}

// ---- the light --------------------------------------------------------------------------------------

DS_GlassBallLight::DS_GlassBallLight()
    : overlay1(58, kModule), overlay2(59, kModule), shadow(60, kModule), background(5, kModule) {
  motionSpeed.SetScaling(0.02f, 1.0f);
  motionSpeed.SetValue(0, nullptr);
  ballOffset.Raw() = POINT{0, 0};
  ballSize = 100;
  refraction = 0;
  ballHidden = 0;
  overlay1On = 1;
  overlay2On = 1;
  shadowOn = 0;
  pictureBackground = 0;
  // Mode 3 is neither of the scrolling modes 1 and 2 that FrameMove, CompositionRead and
  // PostRender treat specially.
  motionMode = 3;
  gradientTop = 0;
  gradientBottom = 0;
  D3DXMatrixIdentity(&lensMatrix);
  // Derives ballZ, lensDepth and swayAmplitude from the default size and refraction.
  ComputeBallParams();
}

DS_GlassBallLight::~DS_GlassBallLight() = default;

void DS_GlassBallLight::Save(DS_IOF_Virtual** stream) {
  // Writes the header, then the four links, then the values, then the base. ReadFields reads them
  // back in exactly this order, so the two must change together.
  WriteSectionHeader(stream, kClass, kVersion);
  for (DS_ImageFileLink* link : {&overlay1, &overlay2, &shadow, &background}) {
    // Each image is registered with the manager before its link is written.
    if (g_DocResManager) g_DocResManager->RegisterImageForSave(*link);
    WriteFileLink(stream, *link);
  }
  DS_IOF_Virtual* s = *stream;
  s->WriteUInt(motionSpeed.GetValue());
  s->WritePoint(ballOffset.GetValue());
  s->WriteUInt(ballSize.GetValue());
  s->WriteUInt(refraction.GetValue());
  s->WriteInt(overlay1On.GetValue());
  s->WriteInt(overlay2On.GetValue());
  s->WriteInt(shadowOn.GetValue());
  s->WriteInt(pictureBackground.GetValue());
  s->WriteInt(motionMode.GetValue());
  s->WriteDword(gradientTop.GetValue());
  s->WriteDword(gradientBottom.GetValue());
  SaveBase(stream);
}

DS_GlassBallLight* DS_GlassBallLight::CreateAndRead(DS_IOF_Virtual** stream, DWORD) {
  // The unique_ptr deletes the light if ReadFields throws; release hands ownership to the caller.
  // The DWORD version argument is not used.
  std::unique_ptr<DS_GlassBallLight> light(new DS_GlassBallLight);
  ReadFields(stream, light.get());
  return light.release();
}

void DS_GlassBallLight::ReadFields(DS_IOF_Virtual** stream, DS_GlassBallLight* light) {
  for (DS_ImageFileLink* link : {&light->overlay1, &light->overlay2, &light->shadow, &light->background})
    ReadFileLink(stream, link);
  DS_IOF_Virtual* s = *stream;
  UINT v = 0;
  s->ReadUInt(&v);
  // The speed goes through Change, while every other value is read straight into its raw storage.
  light->motionSpeed.Change(v);
  s->ReadPoint(&light->ballOffset.Raw());
  s->ReadUInt(&light->ballSize.Raw());
  s->ReadUInt(&light->refraction.Raw());
  s->ReadInt(&light->overlay1On.Raw());
  s->ReadInt(&light->overlay2On.Raw());
  s->ReadInt(&light->shadowOn.Raw());
  s->ReadInt(&light->pictureBackground.Raw());
  s->ReadInt(&light->motionMode.Raw());
  s->ReadDword(&light->gradientTop.Raw());
  s->ReadDword(&light->gradientBottom.Raw());
  // The base fields come last, matching the order in which Save writes them.
  DS_2D_Light::ReadBase(stream, light);
}

void RegisterGlassBallLightReader() { RegisterClassReader<DS_GlassBallLight>(GetLightReaderRegistry(), kClass); }

void DS_GlassBallLight::ComputeBallParams() {
  // Uses sx and ky from the previous Resize. Resize calls this both before and after it recomputes
  // them.
  const GlassBallParams p = ::ComputeBallParams(ballSize.GetValue(), refraction.GetValue(), sx, ky);
  ballZ = p.ballZ;
  lensDepth = p.lensDepth;
  swayAmplitude = p.swayAmplitude;
}


// ---- device -----------------------------------------------------------------------------------------

void DS_GlassBallLight::GenerateBumpMap() {
  // Drops the old map first, so a failed creation leaves no map rather than a stale one.
  bumpMap.Reset();
  RenderDevice& d = GetRenderDevice();
  bumpMap.Adopt(d.CreateFilledTexture(256, 256, D3DFMT_V16U16, false, [](BYTE* bits, int pitch, D3DFORMAT made) {
    // Any other format the device hands back is refused by returning false.
    if (made != D3DFMT_V16U16) return false;
    GenerateBallBump(bits, pitch);
    return true;
  }));
  // A device without 16-bit offsets gets the same hemisphere in 8 bits, which every accepted device has.
  if (!bumpMap)
    bumpMap.Adopt(d.CreateFilledTexture(256, 256, D3DFMT_V8U8, false, [](BYTE* bits, int pitch, D3DFORMAT made) {
      if (made != D3DFMT_V8U8) return false;
      // The 16-bit hemisphere is built in a scratch buffer of 256 rows of 1024 bytes (four bytes
      // per texel) and then narrowed to two bytes per texel.
      std::vector<BYTE> wide(256 * 1024);
      GenerateBallBump(wide.data(), 1024);
      for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
          uint32_t v;
          std::memcpy(&v, &wide[static_cast<size_t>(y) * 1024 + x * 4], 4);
          // Keeps the high part of each signed 16-bit offset. For example, 16384 becomes 64 and
          // -512 becomes -2; -255 truncates to 0.
          const int du = static_cast<int16_t>(v & 0xFFFF) / 256, dv = static_cast<int16_t>(v >> 16) / 256;
          BYTE* t = bits + static_cast<ptrdiff_t>(y) * pitch + x * 2;
          t[0] = static_cast<BYTE>(static_cast<int8_t>(du));
          t[1] = static_cast<BYTE>(static_cast<int8_t>(dv));
        }
      return true;
    }));
}

void DS_GlassBallLight::GenerateDiscMask() {
  discMask.Reset();
  RenderDevice& d = GetRenderDevice();
  auto fill = [](BYTE* bits, int pitch, D3DFORMAT made) {
    // Tells the generator which layout it got: one alpha byte per texel, or four bytes per texel.
    if (made != D3DFMT_A8 && made != D3DFMT_A8R8G8B8) return false;
    ::GenerateDiscMask(bits, pitch, made == D3DFMT_A8R8G8B8);
    return true;
  };
  // A8 is tried first, and A8R8G8B8 is the fallback.
  discMask.Adopt(d.CreateFilledTexture(kDiscMaskSize, kDiscMaskSize, D3DFMT_A8, false, fill));
  if (!discMask) discMask.Adopt(d.CreateFilledTexture(kDiscMaskSize, kDiscMaskSize, D3DFMT_A8R8G8B8, false, fill));
}

void DS_GlassBallLight::GenerateGradient() {
  gradient.Reset();
  const DWORD top = gradientTop.GetValue(), bottom = gradientBottom.GetValue();
  // The colours are captured by value, so a later change to gradientTop or gradientBottom takes
  // effect only when this runs again.
  gradient.Adopt(GetRenderDevice().CreateFilledTexture(256, 256, D3DFMT_A8R8G8B8, true,
                                                  [top, bottom](BYTE* bits, int pitch, D3DFORMAT made) {
                                                    if (made != D3DFMT_A8R8G8B8 && made != D3DFMT_X8R8G8B8) return false;
                                                    ::GenerateGradient(bits, pitch, top, bottom);
                                                    return true;
                                                  }));
}

void DS_GlassBallLight::LoadBallPicture() {
  // Starts empty, so without a manager the background has zero size, which Resize treats as one
  // pixel.
  backgroundInfo = TextureInfo();
  if (g_DocResManager) TextureInfo::FromTextureSet(g_DocResManager->GetTextureSet(background), backgroundInfo);
  // The background quad takes the picture only in picture-background mode; otherwise it keeps the
  // gradient.
  if (pictureBackground.GetValue() == 1) {
    ScreenQuad full;
    ScreenQuad::Init(full);
    backgroundQuad.SetTexture(backgroundInfo.texture, ScreenQuad::FullBackBuffer(full));
    // Clearing the record forces the Resize below to write the corners.
    backgroundWritten = WrittenQuad();
    Resize(targetWidth, targetHeight);
  }
}

void DS_GlassBallLight::OnCreateDevice() {
  // A new device means new buffers, so the records are cleared and every quad is written at the
  // next Resize.
  backgroundWritten = WrittenQuad();
  for (WrittenQuad& w : barsWritten) w = WrittenQuad();
  DS_2D_Light::OnCreateDevice();
  LoadPendingPicture();  // this light works from the picture's texture from the start
  LoadOverlays();
  GenerateBumpMap();
  GenerateGradient();
  GenerateDiscMask();
  ScreenQuad full;
  ScreenQuad::Init(full);
  ScreenQuad::FullBackBuffer(full);
  // Starts on the gradient; below, the texture is chosen again once the mode is known.
  backgroundQuad.SetTexture(gradient.Get(), full);
  scroll.Make(full);
  // The bars and the lens are built only if the lens strip could be created, and the shadow only
  // if its own strip could too.
  if (SUCCEEDED(lens.CreateQuadStripOf<DX_V::PT2>())) {
    for (auto& bar : bars) BuildRhwColorQuad(bar, 0xFF000000, full);
    // A 512-unit square centred on the origin, which SetupBallCamera places and views.
    const float lensXY[4][2] = {{-256, -256}, {-256, 256}, {256, -256}, {256, 256}};
    WriteBallQuad(lens, lensXY);
    if (SUCCEEDED(shadowQuad.CreateQuadStripOf<DX_V::PT2>())) {
      const float shadowXY[4][2] = {
          {-230.4f, -372.19293f}, {-230.4f, -185.61412f}, {232.9f, -372.19293f}, {232.9f, -185.61412f}};
      WriteBallQuad(shadowQuad, shadowXY);
    }
  }
  D3DXMATRIX m;
  GetRenderDevice().SetTransform(TransformSlot::World, *D3DXMatrixIdentity(&m));
  // The default camera at z -2001 looks at the origin with a square aspect. SetupBallCamera
  // replaces all three transforms before the lens is drawn.
  const D3DXVECTOR3 eye(0, 0, -2001), at(0, 0, 0), up(0, 1, 0);
  GetRenderDevice().SetTransform(TransformSlot::View, *D3DXMatrixLookAtLH(&m, &eye, &at, &up));
  GetRenderDevice().SetTransform(TransformSlot::Projection, *D3DXMatrixPerspectiveFovLH(&m, kPi / 4, 1.0f, 1.0f, 3000.0f));
  // With a picture background the ball starts in mode 1; otherwise it is always mode 2, the same
  // rule the pass and position methods use.
  ballMode = pictureBackground.GetValue() == 1 ? 1 : 2;
  LoadBallPicture();
  // LoadBallPicture retextures only in picture mode; this sets the texture for both modes.
  if (pictureBackground.GetValue() == 1)
    backgroundQuad.SetTexture(backgroundInfo.texture, full);
  else
    backgroundQuad.SetTexture(gradient.Get(), full);
  backgroundWritten = WrittenQuad();  // a new buffer: written at the next Resize wherever it lies
  Resize(targetWidth, targetHeight);
}

// Over the base's start: the lens's samplers, its bump matrix (u and v scaled by the map's channels) and
// stage 1 showing the slide through the offsets, its alpha off.
const StateSet kGlassBallBaseline = {
    "glass ball baseline",
    {Samp(1, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP), Samp(1, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP),
     Samp(1, D3DSAMP_MINFILTER, D3DTEXF_LINEAR), Samp(1, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR),
     Samp(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR), Samp(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR),
     Samp(0, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR), Tss(0, D3DTSS_BUMPENVMAT00, StateFloat(kBumpU)),
     Tss(0, D3DTSS_BUMPENVMAT01, StateFloat(0.0f)), Tss(0, D3DTSS_BUMPENVMAT10, StateFloat(0.0f)),
     Tss(0, D3DTSS_BUMPENVMAT11, StateFloat(kBumpV)), Tss(0, D3DTSS_BUMPENVLSCALE, StateFloat(1.0f)),
     Tss(0, D3DTSS_BUMPENVLOFFSET, StateFloat(0.0f)), Tss(0, D3DTSS_COLORARG1, D3DTA_TEXTURE),
     Tss(1, D3DTSS_COLOROP, D3DTOP_SELECTARG1), Tss(1, D3DTSS_COLORARG1, D3DTA_TEXTURE),
     Tss(1, D3DTSS_COLORARG2, D3DTA_CURRENT), Tss(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE)}};
// Stage 1 looks the slide up at the camera-space position through the lens's texture matrix.
const StateSet kLensCoordinates = {"lens coordinates",
                                   {Tss(1, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2),
                                    Tss(1, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEPOSITION | 1)}};
// The bump-mapped lens: stage 0's bump map offsets stage 1's slide.
const StateSet kBumpMappedLens = {"bump-mapped lens",
                                  {Tss(0, D3DTSS_COLOROP, D3DTOP_BUMPENVMAP), Tss(0, D3DTSS_COLORARG2, D3DTA_CURRENT),
                                   Tss(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE)}};
// The lens's overlays and the disc mask: texture blended by its own alpha.
const StateSet kLensOverlays = {"lens overlays",
                                {Rs(D3DRS_ALPHABLENDENABLE, TRUE), Rs(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA),
                                 Rs(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA), Tss(0, D3DTSS_COLOROP, D3DTOP_MODULATE),
                                 Tss(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE), Tss(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1)}};

void DS_GlassBallLight::OnResetDevice() {
  DS_2D_Light::OnResetDevice();
  // Applied after the base's reset states, so these settings lie over the base's start.
  GetRenderDevice().ApplyStates(kGlassBallBaseline);
}

void DS_GlassBallLight::LoadOverlays() {
  // Each texture is null when there is no manager or the set is empty.
  overlay1Texture = FirstFrame(overlay1);
  overlay2Texture = FirstFrame(overlay2);
  shadowTexture = FirstFrame(shadow);
}

void DS_GlassBallLight::ReleasePictures() {
  DS_2D_Light::ReleasePictures();
  // The scroll copies only share the slide, so dropping them frees nothing of their own.
  for (TexQuad& q : scroll.quads) q.texture.Reset();
  // The picture is released only once, and only if the manager agrees. The quad drops it too when
  // it shows this same texture, so no reference is left.
  if (!backgroundReleased_ && backgroundInfo.texture && g_DocResManager && g_DocResManager->ReleasePicture(background)) {
    if (backgroundQuad.texture.Get() == backgroundInfo.texture.Get()) backgroundQuad.texture.Reset();
    backgroundInfo.texture.Reset();
    backgroundReleased_ = true;
  }
  // The overlays and the shadow, pictures of this light alone, go too when the manager lets go of them.
  const std::pair<ComRef<IDirect3DTexture9>*, const DS_ImageFileLink*> held[] = {
      {&overlay1Texture, &overlay1}, {&overlay2Texture, &overlay2}, {&shadowTexture, &shadow}};
  // One released picture is enough to set the flag, and RemakePictures then reloads all three.
  for (const auto& h : held)
    if (ReleaseHeldPicture(*h.first, *h.second)) overlaysReleased_ = true;
}

void DS_GlassBallLight::RemakePictures() {
  DS_2D_Light::RemakePictures();
  if (overlaysReleased_) {
    overlaysReleased_ = false;
    LoadOverlays();
  }
  // The background is reloaded only if ReleasePictures actually let it go.
  if (!backgroundReleased_) return;
  backgroundReleased_ = false;
  LoadBallPicture();
}

void DS_GlassBallLight::SetPicturePosition(int mode) {
  // Only a picture background follows the requested mode; a gradient always uses mode 2.
  ballMode = pictureBackground.GetValue() == 1 ? mode : 2;
  Resize(targetWidth, targetHeight);
}

void DS_GlassBallLight::BeginTargetPass(RenderTargetChain* target, int mode) {
  inTargetPass = true;
  // The mode is saved so EndTargetPass can restore it after the pass.
  savedBallMode = ballMode;
  ballMode = pictureBackground.GetValue() == 1 ? mode : 2;
  // This Resize uses the current size with the new mode. That size is then saved, and a non-null
  // target replaces it for the pass.
  Resize(targetWidth, targetHeight);
  savedWidth = targetWidth;
  savedHeight = targetHeight;
  if (target) Resize(target->width, target->height);
  DS_2D_Light::BeginTargetPass(target, mode);
}

void DS_GlassBallLight::EndTargetPass() {
  // The flag is cleared first, so the Resize below scales to the back buffer again.
  inTargetPass = false;
  DS_2D_Light::EndTargetPass();
  ballMode = pictureBackground.GetValue() == 1 ? savedBallMode : 2;
  Resize(savedWidth, savedHeight);
}

void DS_GlassBallLight::Resize(int w, int h) {
  DS_2D_Light::Resize(w, h);
  // The shared projection is set to this light's mode only for this computation and set back to
  // mode 1 at the end.
  LetterboxProjection& p = g_LetterboxProjection;
  p.SetProjection(w, h, backgroundInfo, ballMode, false);
  ComputeBallParams();
  // A background without size is placed as one pixel.
  const float bw = backgroundInfo.width ? static_cast<float>(backgroundInfo.width) : 1.0f;
  const float bh = backgroundInfo.height ? static_cast<float>(backgroundInfo.height) : 1.0f;
  ScreenQuad r;
  ScreenQuad::Init(r);
  ScreenQuad::FitImage(r, backgroundInfo, w, h);
  // During a target pass the rectangle stays in the target's pixels.
  if (!inTargetPass) ScreenQuad::ScaleToBackBuffer(r, w, h);
  const float x0 = r.Left(), y0 = r.Top();
  D3DXMATRIX a, b;
  // sx and sy are the diagonal scales of zoom times mode offset times mode scale.
  D3DXMatrixMultiply(&a, &p.zoom, &p.modeOffset);
  D3DXMatrixMultiply(&b, &a, &p.modeScale);
  sx = b._11;
  sy = b._22;
  // Turns the zoom offset from picture pixels into screen pixels. For example, a 1000-pixel-wide
  // picture fitted into 500 pixels, with sx 2 and offset 10, gives 10·2·500/1000 = 10.
  offX = p.GetZoomOffsetX() * sx * (r.Right() - r.Left()) / bw;
  offY = p.GetZoomOffsetY() * sy * (r.Bottom() - r.Top()) / bh;
  ScreenQuad placed = r;
  for (ScreenQuadVertex& v : placed.v) {
    // Scales about the rectangle's top-left corner and then shifts. With x0 100, sx 2 and v.x 300,
    // the result is 600 − 100 = 500, plus offX.
    v.x = sx * v.x + (x0 - sx * x0) + offX;
    v.y = sy * v.y + (y0 - sy * y0) + offY;
  }
  if (Moved(backgroundWritten, backgroundQuad.vertexBuffer, placed))
    if (DX_V::RHWCT* v = backgroundQuad.LockVertices()) {
      WriteRhwTexQuadCorners(placed, v);
      backgroundQuad.UnlockVertices();
    }
  // kx and ky are kept for the camera input and for the mask matrix in PostRender.
  const BallShares shares = ComputeBallShares(r.Left(), r.Top(), r.Right(), r.Bottom(), sx, sy);
  kx = shares.kx;
  ky = shares.ky;
  const float left = std::trunc(r.Left()) + 1, top = std::trunc(r.Top()) + 1;
  const float width = std::trunc(r.Right() - r.Left()), height = std::trunc(r.Bottom() - r.Top());
  // Two side bars as wide as the left margin and two horizontal bars as tall as the top margin.
  // They are drawn only for a picture background in mode 1.
  const ScreenQuad barRects[4] = {Rect(0, 0, left, height), Rect(r.Right(), 0, r.Right() + left, height),
                                  Rect(0, 0, width, top), Rect(0, r.Bottom(), width, r.Bottom() + top)};
  for (int i = 0; i < 4; ++i)
    if (Moved(barsWritten[i], bars[i].vertexBuffer, barRects[i])) SetRhwQuadRect(bars[i], barRects[i]);
  ComputeBallParams();
  p.SetProjection(w, h, backgroundInfo, 1, false);
}

void DS_GlassBallLight::FrameMove(double seconds) {
  camera.Update(seconds);
  // Resize runs every frame so the camera's zoom reaches the quads; Moved skips writes that would
  // change nothing.
  Resize(targetWidth, targetHeight);
  const int mode = motionMode.GetValue();
  GlassBallMotion& motion = SharedGlassBallMotion();
  // The motion object comes from SharedGlassBallMotion, not from this light. It advances with the
  // mode, the frame time and the speed's scaled result.
  motion.Advance(mode, seconds, motionSpeed.GetResult());
  sway = motion.Sway(mode);
  if (mode == 1 || mode == 2) {
    const BackBufferSize bb = GetRenderDevice().GetBackBufferSize();
    const float W = static_cast<float>(bb.width), H = static_cast<float>(bb.height);
    // The two copies tile the width. With W 800 and f 0.25, copy 0 spans 200 to 1000 and copy 1
    // spans -600 to 200.
    const float f = motion.ScrollShare(mode);
    scroll.Place(0, Rect(W * f, 0, W * f + W, H));
    scroll.Place(1, Rect(-(1 - f) * W, 0, f * W, H));
  }
}

BallCameraInput DS_GlassBallLight::CameraInput() const {
  BallCameraInput in = {};
  in.ballZ = ballZ;
  in.lensDepth = lensDepth;
  in.swayAmplitude = swayAmplitude;
  in.sway = sway;
  in.px = static_cast<float>(ballOffset.GetValue().x);
  in.py = static_cast<float>(ballOffset.GetValue().y);
  in.sx = sx;
  in.sy = sy;
  in.kx = kx;
  in.ky = ky;
  in.offX = offX;
  in.offY = offY;
  // A target pass is measured in the target's size; otherwise the back buffer's size is used.
  if (inTargetPass) {
    in.width = static_cast<float>(targetWidth);
    in.height = static_cast<float>(targetHeight);
  } else {
    const BackBufferSize bb = GetRenderDevice().GetBackBufferSize();
    in.width = static_cast<float>(bb.width);
    in.height = static_cast<float>(bb.height);
  }
  // A zero height gives aspect 1 rather than a division by zero.
  in.targetAspect = targetHeight ? static_cast<float>(targetWidth) / static_cast<float>(targetHeight) : 1.0f;
  in.pictureBackground = pictureBackground.GetValue() == 1;
  in.refraction = refraction.GetValue();
  in.pictureWidth = pictureQuad.info.width;
  in.pictureHeight = pictureQuad.info.height;
  return in;
}

D3DXMATRIX DS_GlassBallLight::LensTextureMatrix(const BallCamera& c, bool lensOn) const {
  // The lens looks up the slide picture. The flat pass uses the background picture when there is
  // one.
  const TextureInfo& pic = (lensOn || pictureBackground.GetValue() == 0) ? pictureQuad.info : backgroundInfo;
  const float a2 = pic.width && pic.height ? static_cast<float>(pic.width) / static_cast<float>(pic.height) : 1.0f;
  D3DXMATRIX P, m;
  D3DXMatrixPerspectiveFovLH(&P, kPi / 4, a2, 1, 3000);
  D3DXMatrixIdentity(&m);
  m._12 = m._21 = m._31 = m._32 = 0;
  // Only the fractional part of u0 counts, since stage 1 wraps. For example, u0 2.3 gives 0.8.
  m._41 = (c.u0 - std::floor(c.u0)) + 0.5f;
  m._42 = c.v0 + 0.5f;
  const float d = c.s * std::fabs(ballZ);
  const float q = P._33 * d + P._34;
  m._11 = P._11 / q * 0.5f;
  // v is negated because texture v grows downward while camera-space y grows upward.
  m._22 = P._22 / q * -0.5f;
  return m;
}

void DS_GlassBallLight::SetupBallCamera(bool lensOn) {
  const BallCameraInput in = CameraInput();
  // The same camera drives the world translation here and the texture matrix below, so the square
  // and what it shows move together.
  const BallCamera c = ComputeBallCamera(in, lensOn);
  D3DXMATRIX m;
  GetRenderDevice().SetTransform(TransformSlot::World, *D3DXMatrixTranslation(&m, c.xc, c.yc, 0));
  const D3DXVECTOR3 eye(0, 0, ballZ), at(0, 0, 0), up(0, 1, 0);
  GetRenderDevice().SetTransform(TransformSlot::View, *D3DXMatrixLookAtLH(&m, &eye, &at, &up));
  GetRenderDevice().SetTransform(TransformSlot::Projection, *D3DXMatrixPerspectiveFovLH(&m, kPi / 4, in.targetAspect, 1, 3000));
  lensMatrix = LensTextureMatrix(c, lensOn);
  RenderDevice& dev = GetRenderDevice();
  // The transform only takes effect with the camera-space coordinates set by kLensCoordinates.
  dev.SetTextureTransform(1, lensMatrix);
  dev.ApplyStates(kLensCoordinates);
}

void DS_GlassBallLight::LensReads(TexelSpans* columns, TexelSpans* rows) const {
  const BallCamera c = ComputeBallCamera(CameraInput(), true);
  const D3DXMATRIX m = LensTextureMatrix(c, true);
  *columns = LensReadSpans(m._11, m._41, c.xc, kBumpU * kBallBumpOffsetMax, renderTargets.width);
  *rows = LensReadSpans(m._22, m._42, c.yc, kBumpV * kBallBumpOffsetMax, renderTargets.height);
}

std::vector<RECT> DS_GlassBallLight::CompositionRead() const {
  std::vector<RECT> rects;
  // An empty list means draw the whole background. That happens when cutting is off, something
  // else reads the composition, the light is not offscreen, there is no current target, or the
  // ball is hidden.
  if (!cutPasses || compositionReaders != 0 || !Offscreen() || !renderTargets.current || ballHidden.GetValue() != 0)
    return rects;
  const int W = renderTargets.width, H = renderTargets.height;
  TexelSpans columns, rows;
  LensReads(&columns, &rows);
  std::vector<TexelSpan> across, down;
  const int mode = motionMode.GetValue();
  if (mode == 1 || mode == 2) {
    // The lens reads the copies; each copy's texels come from the composition moved back by its place.
    std::vector<CopyPlace> placesAcross, placesDown;
    for (int i = 0; i < 2; ++i) {
      const ScreenQuad& q = scroll.Placed(i);
      placesAcross.push_back(CopyPlace{q.Left(), q.Right() - q.Left()});
      placesDown.push_back(CopyPlace{q.Top(), q.Bottom() - q.Top()});
    }
    // Maps the lens's spans back through each copy's place into the composition's texels.
    across = CopiedSpans(columns, placesAcross, W);
    down = CopiedSpans(rows, placesDown, H);
  } else {
    for (int i = 0; i < columns.count; ++i) across.push_back(TexelSpan{columns.first[i], columns.last[i]});
    for (int i = 0; i < rows.count; ++i) down.push_back(TexelSpan{rows.first[i], rows.last[i]});
  }
  // One span covering the whole target would gain nothing from the scissor.
  const bool whole = across.size() == 1 && across[0].first == 0 && across[0].last == W && down.size() == 1 &&
                     down[0].first == 0 && down[0].last == H;
  // An empty side also falls back to one full draw.
  if (across.empty() || down.empty() || whole) return rects;
  for (const TexelSpan& a : across)
    for (const TexelSpan& d : down) rects.push_back(RECT{a.first, d.first, a.last, d.last});
  return rects;
}

void DS_GlassBallLight::RenderBackground() {
  // Nothing drawn over the picture: the same composition every frame while the picture stays put, kept
  // whole in its texture rather than drawn again.
  if (cutPasses && nothingOverPicture) {
    RenderKeptPicture();
    return;
  }
  const std::vector<RECT> read = CompositionRead();
  if (read.empty()) {
    DS_2D_Light::RenderBackground();
    return;
  }
  // Texels outside these keep whatever they held: nothing reads them this frame.
  RenderDevice& d = GetRenderDevice();
  // The base draws once per rectangle, each clipped by its own scissor.
  d.ApplyStates(kScissorOn);
  for (const RECT& r : read) {
    d.SetScissorRect(r);
    DS_2D_Light::RenderBackground();
  }
  d.ApplyStates(kScissorOff);
}

void DS_GlassBallLight::DrawBackground() {
  RenderDevice& d = GetRenderDevice();
  // The texture is set even when nothing is drawn.
  d.SetTexture(0, backgroundQuad.texture);
  if (!backgroundQuad.vertexBuffer || backgroundQuad.primitiveCount == 0) return;
  BindStreamRHWCT(backgroundQuad);
  // The lens square is drawn next, unblended, over whatever lies under it: the background is drawn only
  // in the bands around the pixels it covers for certain, which saves filling them twice.
  const BallCameraInput in = CameraInput();
  // With no lens buffer there is no hole, so the background is drawn whole.
  const LensPixels hole = lens.vertexBuffer
                              ? LensInterior(ComputeBallCamera(in, true), ballZ, in.targetAspect, in.width, in.height)
                              : LensPixels{0, 0, 0, 0};
  if (hole.right <= hole.left || hole.bottom <= hole.top) {
    d.DrawPrimitive(backgroundQuad.primitiveType, 0, backgroundQuad.primitiveCount);
    return;
  }
  const LONG W = static_cast<LONG>(in.width), H = static_cast<LONG>(in.height);
  // With W 800, H 600 and a hole of 300,200 to 500,400, the bands are rows 0–200 and 400–600 at
  // full width, plus columns 0–300 and 500–800 between rows 200 and 400.
  const RECT bands[4] = {{0, 0, W, hole.top},
                         {0, hole.bottom, W, H},
                         {0, hole.top, hole.left, hole.bottom},
                         {hole.right, hole.top, W, hole.bottom}};
  d.ApplyStates(kScissorOn);
  for (const RECT& band : bands) {
    // Skips bands that are empty, such as when the hole touches an edge.
    if (band.right <= band.left || band.bottom <= band.top) continue;
    d.SetScissorRect(band);
    d.DrawPrimitive(backgroundQuad.primitiveType, 0, backgroundQuad.primitiveCount);
  }
  d.ApplyStates(kScissorOff);
}

void DS_GlassBallLight::PostRender() {
  RenderDevice& d = GetRenderDevice();
  // A hidden ball leaves everything to the base.
  if (ballHidden.GetValue() != 0) {
    DS_2D_Light::PostRender();
    return;
  }
  d.ApplyStates(kBlendOff);
  // Nothing below draws into the composition's texture: the copies go into the pair's other one.
  if (cutPasses && nothingOverPicture) KeepPicture();
  const int mode = motionMode.GetValue();
  if (mode == 1 || mode == 2) {
    // The texture just finished becomes the slide the copies show.
    IDirect3DTexture9** finished = d.NextTarget(renderTargets);
    IDirect3DTexture9* slide = finished ? *finished : nullptr;
    // The copies are drawn only over the texels the lens may read of them (where the lens texture matrix
    // takes the square, widened by the bump's offsets), the rest of the target staying clear.
    const int W = renderTargets.width, H = renderTargets.height;
    TexelSpans columns, rows;
    LensReads(&columns, &rows);
    // Cutting needs the slide and at least one span each way, and is pointless when a single span
    // covers the whole target.
    const bool cut = cutPasses && slide && columns.count > 0 && rows.count > 0 &&
                     !(columns.count == 1 && columns.last[0] - columns.first[0] == W && rows.count == 1 &&
                       rows.last[0] - rows.first[0] == H);
    if (cut) d.ApplyStates(kScissorOn);
    for (TexQuad& q : scroll.quads) q.texture.Share(slide);
    // Without cutting, both loops run once and nothing is scissored.
    for (int i = 0; i < (cut ? columns.count : 1); ++i)
      for (int j = 0; j < (cut ? rows.count : 1); ++j) {
        if (cut) d.SetScissorRect(RECT{columns.first[i], rows.first[j], columns.last[i], rows.last[j]});
        for (TexQuad& q : scroll.quads) {
          d.SetTexture(0, q.texture);
          if (q.vertexBuffer && q.primitiveCount > 0) {
            BindStreamRHWCT(q);
            d.DrawPrimitive(q.primitiveType, 0, q.primitiveCount);
          }
        }
      }
    if (cut) d.ApplyStates(kScissorOff);
  }
  RenderTargetChain* chain = EndOffscreen(false);
  // The slide the lens shows is the chain's current texture after offscreen drawing ends; in the
  // scroll modes that is the target holding the copies.
  const ComRef<IDirect3DTexture9> slide = chain ? chain->current : nullptr;
  auto drawStrip = [&](DS_SimpleMesh<DX_V::PT2>& mesh) {
    if (!mesh.vertexBuffer) return;
    d.BindStream(mesh.vertexBuffer, DX_V::PT2::FVF, sizeof(DX_V::PT2));
    d.DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
  };
  DrawBackground();
  // The lens: the slide behind the ball seen through the hemisphere's offsets.
  SetupBallCamera(true);
  // The lens and its overlays are drawn where the disc mask leaves them, the mask where it paints (the
  // same triangles, cut by the scissor, so each pixel drawn is the one the whole square would give).
  const BallCameraInput in = CameraInput();
  const LensSquare square =
      ProjectLensSquare(ComputeBallCamera(in, true), ballZ, in.targetAspect, in.width, in.height);
  // Splitting needs a validly projected square; otherwise each pass draws the whole square once.
  const bool split = cutPasses && square.valid;
  const DiscScissors scissors = split ? SplitLensAtDisc(square, static_cast<int>(in.width),
                                                        static_cast<int>(in.height), kDiscStrips)
                                      : DiscScissors();
  auto drawLens = [&](const std::vector<RECT>& rects) {
    if (!split) {
      drawStrip(lens);
      return;
    }
    for (const RECT& r : rects) {
      d.SetScissorRect(r);
      drawStrip(lens);
    }
  };
  if (split) d.ApplyStates(kScissorOn);
  // Stage 0's bump map offsets the lookup into stage 1's slide.
  d.SetTexture(0, bumpMap);
  d.SetTexture(1, slide);
  d.ApplyStates(kBumpMappedLens);
  drawLens(scissors.disc);
  // Recomputes the camera and texture matrix without the lens, for the overlays and the mask.
  SetupBallCamera(false);
  // Overlays, blended.
  d.ApplyStates(kLensOverlays);
  // Stage 1 is unbound so the overlays show only their own textures.
  d.SetTexture(1, nullptr);
  if (overlay1On.GetValue() != 0) {
    d.SetTexture(0, overlay1Texture);
    drawLens(scissors.disc);
  }
  if (overlay2On.GetValue() != 0) {
    d.SetTexture(0, overlay2Texture);
    drawLens(scissors.disc);
  }
  // Outside the disc the background again, over the lens's corners (the flat texture matrix, moved as the
  // background is).
  d.SetTexture(0, discMask);
  d.SetTexture(1, backgroundQuad.texture);
  // Undoes the background's scale and offset so the rim shows the background where it lies. For
  // example, _41 0.8 with offX 40, W 800, kx 1 and sx 2 gives (0.8 − 0.05)/2 = 0.375.
  D3DXMATRIX mask = lensMatrix;
  const float W = in.width > 0 ? in.width : 1, H = in.height > 0 ? in.height : 1;
  // Any zero divisor is replaced by 1.
  const float ksx = sx != 0 ? sx : 1, ksy = sy != 0 ? sy : 1;
  const float kkx = kx != 0 ? kx : 1, kky = ky != 0 ? ky : 1;
  mask._11 = mask._11 / ksx;
  mask._22 = mask._22 / ksy;
  mask._41 = (mask._41 - offX / W / kkx) / ksx;
  mask._42 = (mask._42 - offY / H / kky) / ksy;
  d.SetTextureTransform(1, mask);
  drawLens(scissors.rim);
  if (split) d.ApplyStates(kScissorOff);
  d.SetTexture(1, nullptr);
  // The shadow is drawn with the transforms left by the flat camera.
  if (shadowOn.GetValue() != 0) {
    d.SetTexture(0, shadowTexture);
    drawStrip(shadowQuad);
  }
  d.SetTexture(0, nullptr);
  // The bars are drawn only for a picture background placed in mode 1.
  if (pictureBackground.GetValue() == 1 && ballMode == 1)
    for (auto& bar : bars) DrawColorQuadRHW(&bar);
}
