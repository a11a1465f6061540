// The embedded demo scene played by the scene host on a device under Wine, for the tests that look at its
// frames: the fixture that plays it, and what they measure in a frame read back.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/reader_list.h"
#include "app/scene_host_win.h"
#include "demo_expectations.h"
#include "dxut/d3d_device.h"
#include "dxut/dxut.h"
#include "lights/slide.h"
#include "lights/slide_show.h"
#include "scene/doc_res_manager.h"
#include "scene/module_resources_win.h"
#include "scene/scene_document.h"
#include "support/d3d_fixture_win.h"
#include "support/manual_counter.h"
#include "support/saved_global.h"

namespace demo_test {

// How much a pixel differs between two frames: the largest change of a colour channel.
inline int ChannelChange(DWORD a, DWORD b) {
  int d = 0;
  for (int s = 0; s < 24; s += 8) d = std::max(d, std::abs(static_cast<int>((a >> s) & 0xFF) - static_cast<int>((b >> s) & 0xFF)));
  return d;
}

// The embedded demo scene played by the scene host as the product plays it, the application clock driven
// by the test and the frames the test looks at read back before they are presented.
inline lumi_test::Pixels g_demoFrame;
inline bool g_demoReadBack = true;

inline void RenderDemoAndReadBack(IDirect3DDevice9* device, double time, float elapsed) {
  OnD3D9FrameRender(device, time, elapsed);
  if (g_demoReadBack) lumi_test::ReadBackBuffer(device, g_demoFrame);
}

inline bool IsBlack(DWORD c) { return (c & 0x00FFFFFF) == 0; }

class DemoScenePlays : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterAllReaders();
    SetModuleResources(&Win32ModuleResources());
    window_ = MakeWindow();
    ASSERT_NE(nullptr, window_);
    host_.reset(new SceneHost(true));
    ASSERT_TRUE(host_->InitDevice(window_, window_));
    DXUTTestSetCounter(&counter_);
    DXUTSetCallbackFrameRender(RenderDemoAndReadBack);
  }
  void TearDown() override {
    host_.reset();
    DXUTShutdown();
    DXUTTestSetCounter(nullptr);
    g_D3DDevice = nullptr;
    delete g_DocResManager;
    g_DocResManager = nullptr;
    SetModuleResources(nullptr);
    if (window_) DestroyWindow(window_);
  }
  virtual UINT WindowWidth() const { return 64; }
  virtual UINT WindowHeight() const { return 48; }
  // The window the scene host draws into and takes its size from (its outer rectangle).
  virtual HWND MakeWindow() { return lumi_test::CreateTestWindow(WindowWidth(), WindowHeight()); }
  // Draws the frame at application time t, read back into g_demoFrame (and kept as a PNG) unless readBack
  // is false; false when nothing was read back.
  bool Frame(double t, bool readBack = true) {
    counter_.SetSeconds(t);
    g_demoFrame.argb.clear();
    g_demoReadBack = readBack;
    DXUTRender3DEnvironment();
    g_demoReadBack = true;
    return !g_demoFrame.argb.empty();
  }
  DWORD Centre() const { return g_demoFrame.at(g_demoFrame.width / 2, g_demoFrame.height / 2); }
  DWORD LeftEdge() const { return g_demoFrame.at(0, g_demoFrame.height / 2); }
  // The picture light of the slide at index as the light class it is; null when it is another.
  template <class Light>
  Light* LightOf(int index) const {
    return dynamic_cast<Light*>(host_->Root()->slides[index]->picture.Get());
  }
  int CurrentSlide() const {
    const DS_SlideShow_Light* show = host_->Root();
    for (size_t i = 0; i < show->slides.size(); ++i)
      if (show->slides[i].Get() == show->current.Get()) return static_cast<int>(i);
    return -1;
  }

  // The embedded scene with only the named slides, in their order, as the host's scene.
  void StartWith(std::initializer_list<const char16_t*> names) {
    DS_SlideShow_Light* show = LoadSceneDocument();
    ASSERT_NE(nullptr, show);
    std::vector<CountedPtr<DS_SlideContainer>> kept;
    for (const char16_t* name : names)
      for (const CountedPtr<DS_SlideContainer>& s : show->slides)
        if (s->name.GetValue() == name) kept.push_back(s);
    ASSERT_EQ(kept.size(), names.size());
    show->slides = kept;
    host_->SetRoot(show);
    host_->StartScene();
    host_->SetPicturePosition(1);  // Fit
  }
  // Plays frames 0.25 s apart from t until the named slide is current and past its fade-in; its index.
  int PlayTo(const char16_t* name, double& t) {
    DS_SlideShow_Light* show = host_->Root();
    int index = -1;
    for (size_t i = 0; i < show->slides.size(); ++i)
      if (show->slides[i]->name.GetValue() == name) index = static_cast<int>(i);
    if (index < 0) return -1;
    while (CurrentSlide() != index && t < 300.0) Frame(t += 0.25, false);
    const double start = t;
    while (t < start + show->slides[index]->fadeIn.GetValue() + 0.6) Frame(t += 0.25, false);
    return index;
  }
  // The frame at t with the slide's render object `without` taken away, or all of them (the bare picture).
  lumi_test::Pixels BarePicture(int index, double t, const DS_ABObj* without = nullptr) {
    return BarePicture(index, t, std::vector<const DS_ABObj*>{without});
  }
  // The frame at t with the slide's render objects `without` taken away (all of them for {null}).
  lumi_test::Pixels BarePicture(int index, double t, const std::vector<const DS_ABObj*>& without) {
    DS_SlideContainer& slide = *host_->Root()->slides[index];
    std::vector<CountedPtr<DS_ABObj>> objects = slide.renderObjects, kept;
    const bool all = without.size() == 1 && !without[0];
    for (const CountedPtr<DS_ABObj>& o : objects)
      if (!all && std::find(without.begin(), without.end(), o.Get()) == without.end()) kept.push_back(o);
    slide.renderObjects = kept;
    Frame(t);
    slide.renderObjects = objects;
    return g_demoFrame;
  }
  // Pixels of a and b whose colours differ by more than a little; in the rows top..bottom.
  static int Differing(const lumi_test::Pixels& a, const lumi_test::Pixels& b, UINT top, UINT bottom, UINT left = 0,
                       UINT right = 0xFFFF) {
    int n = 0;
    for (UINT y = top; y < bottom && y < a.height; ++y)
      for (UINT x = left; x < right && x < a.width; ++x) {
        if (ChannelChange(a.at(x, y), b.at(x, y)) > 8) ++n;
      }
    return n;
  }
  // The named slide alone, played until it is past its fade-in; its index, -1 when it is missing.
  int PlayAlone(const char16_t* name, double& t) {
    StartWith({name});
    t = 0;
    return PlayTo(name, t);
  }
  // The first render object of the slide at index that `which` picks; null when there is none.
  const DS_ABObj* Object(int index, bool (*which)(DS_ABObj*)) const {
    for (const CountedPtr<DS_ABObj>& o : host_->Root()->slides[index]->renderObjects)
      if (which(o.Get())) return o.Get();
    return nullptr;
  }
  // The render object of the item of that name.
  const DS_ABObj* ObjectNamed(int index, const ds_string& name) const {
    for (const CountedPtr<DS_ABObj>& o : host_->Root()->slides[index]->renderObjects)
      if (o && o->item && o->item->name == name) return o.Get();
    return nullptr;
  }

  lumi_test::ManualCounter counter_;
  lumi_test::SavedGlobal<DS_DocResManager*> savedManager_{g_DocResManager};
  lumi_test::SavedGlobal<IDirect3DDevice9*> savedDevice_{g_D3DDevice};
  HWND window_ = nullptr;
  std::unique_ptr<SceneHost> host_;
};

inline const DemoSlide& DemoSlideNamed(const char16_t* name) {
  for (const DemoSlide& d : kDemoSlides)
    if (std::u16string(d.name) == name) return d;
  throw std::runtime_error("no such demo slide");
}

// Pixels where two frames differ by more than `threshold` in any channel, as 0 or 1 row by row.
inline std::vector<char> ChangedPixels(const lumi_test::Pixels& a, const lumi_test::Pixels& b, int threshold) {
  std::vector<char> mask(a.argb.size(), 0);
  for (size_t i = 0; i < a.argb.size(); ++i) mask[i] = ChannelChange(a.argb[i], b.argb[i]) > threshold;
  return mask;
}

// A connected set of marked pixels: its bounds, centre and how many pixels each of its columns holds.
struct Blob {
  UINT left = 0xFFFF, right = 0, top = 0xFFFF, bottom = 0;
  double x = 0, y = 0;
  int area = 0;
  std::vector<int> columns;
  UINT Width() const { return right - left + 1; }
  UINT Height() const { return bottom - top + 1; }
};

inline std::vector<Blob> Blobs(std::vector<char> mask, UINT width, UINT height) {
  std::vector<Blob> blobs;
  std::vector<UINT> stack, pixels;
  for (UINT start = 0; start < mask.size(); ++start) {
    if (!mask[start]) continue;
    Blob b;
    pixels.clear();
    stack.assign(1, start);
    mask[start] = 0;
    while (!stack.empty()) {
      const UINT i = stack.back(), x = i % width, y = i / width;
      stack.pop_back();
      pixels.push_back(i);
      b.left = std::min(b.left, x), b.right = std::max(b.right, x), b.top = std::min(b.top, y), b.bottom = std::max(b.bottom, y);
      b.x += x, b.y += y;
      const UINT next[] = {x > 0 ? i - 1 : i, x + 1 < width ? i + 1 : i, y > 0 ? i - width : i, y + 1 < height ? i + width : i};
      for (UINT n : next)
        if (mask[n]) mask[n] = 0, stack.push_back(n);
    }
    b.area = static_cast<int>(pixels.size());
    b.x /= b.area, b.y /= b.area;
    b.columns.assign(b.Width(), 0);
    for (UINT i : pixels) ++b.columns[i % width - b.left];
    blobs.push_back(b);
  }
  return blobs;
}

// The mask with every marked pixel widened into a square of 2 * by + 1 pixels.
inline std::vector<char> Widened(const std::vector<char>& mask, UINT width, UINT height, UINT by) {
  std::vector<char> out(mask.size(), 0);
  for (UINT y = 0; y < height; ++y)
    for (UINT x = 0; x < width; ++x)
      if (mask[y * width + x])
        for (UINT v = y > by ? y - by : 0; v <= y + by && v < height; ++v)
          for (UINT u = x > by ? x - by : 0; u <= x + by && u < width; ++u) out[v * width + u] = 1;
  return out;
}

// Where the picture lies on a frame in Fill: picture pixel (x, y) is screen pixel (left + x s, top + y s).
struct FilledPicture {
  FilledPicture(const DemoSlide& slide, UINT width, UINT height)
      : scale(std::max(static_cast<double>(width) / slide.width, static_cast<double>(height) / slide.height)),
        left((width - slide.width * scale) / 2),
        top((height - slide.height * scale) / 2) {}
  // The frame's x and y of the picture's point (x, y).
  double X(double x) const { return left + scale * x; }
  double Y(double y) const { return top + scale * y; }
  double scale, left, top;
};

inline double Luma(DWORD c) { return 0.3 * ((c >> 16) & 0xFF) + 0.59 * ((c >> 8) & 0xFF) + 0.11 * (c & 0xFF); }

inline int Grey(DWORD c) { return (((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF)) / 3; }

// Bounds of every pixel that differs between the two frames.
inline Blob ChangedBounds(const lumi_test::Pixels& a, const lumi_test::Pixels& b, int threshold) {
  const std::vector<char> changed = ChangedPixels(a, b, threshold);
  Blob bounds;
  for (UINT i = 0; i < changed.size(); ++i)
    if (changed[i]) {
      const UINT x = i % a.width, y = i / a.width;
      bounds.left = std::min(bounds.left, x), bounds.right = std::max(bounds.right, x);
      bounds.top = std::min(bounds.top, y), bounds.bottom = std::max(bounds.bottom, y);
      ++bounds.area;
    }
  return bounds;
}

}  // namespace demo_test
