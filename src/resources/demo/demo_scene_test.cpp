// The demo document as the build writes it: its slides with their times, lights and pictures, the
// pictures' formats and aspects (so that the picture positions look different), and its sound tracks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <typeinfo>

#include "demo_expectations.h"
#include "app/reader_list.h"
#include "fx/fire_fx.h"
#include "lights/light_2d.h"
#include "lights/slide.h"
#include "lights/slide_show.h"
#include "objects3d/butterfly.h"
#include "objects3d/clock.h"
#include "particles/effect_particles.h"
#include "particles/still_particles.h"
#include "particles/swimmers.h"
#include "picgen/picture_files.h"
#include "particles/particle_objects.h"
#include "scene/doc_res_manager.h"
#include "particles/fx_particle_ctrl.h"
#include "scene/particle.h"
#include "scene/readers.h"
#include "scene/scene_document.h"
#include "scene/screen_mapping.h"
#include "support/fake_module_resources.h"
#include "support/recording_render_device.h"
#include "support/saved_global.h"

namespace {

// The document the build wrote, or another copy of it named by LUMI_SCENE_DOCUMENT (the package check runs
// these tests on the document taken out of the shipped executable).
const char* DocumentPath() {
  const char* other = std::getenv("LUMI_SCENE_DOCUMENT");
  return other && *other ? other : LUMI_DEMO_DOCUMENT;
}

std::vector<BYTE> ReadDocument() {
  std::ifstream in(DocumentPath(), std::ios::binary);
  return std::vector<BYTE>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Mask pictures decode into textures that keep their bytes and encode back to the same bytes, so that a
// mask survives loading and saving unchanged, as it does on a device.
class MaskKeepingDevice : public lumi_test::RecordingRenderDevice {
 public:
  bool SaveTextureAsDds(IDirect3DTexture9* texture, std::vector<BYTE>* out) override {
    const std::string bytes = Text(texture);
    out->assign(bytes.begin(), bytes.end());
    return true;
  }
};

class DemoSceneTest : public testing::Test {
 protected:
  void SetUp() override {
    RegisterAllReaders();
    std::vector<BYTE> doc = ReadDocument();
    ASSERT_FALSE(doc.empty()) << DocumentPath();
    modules.AddDds(nullptr, kSceneDocumentId, doc);
    show.reset(LoadSceneDocument());
    ASSERT_NE(show, nullptr);
  }
  void TearDown() override {
    show.reset();
    delete g_DocResManager;
    g_DocResManager = nullptr;
  }
  MaskKeepingDevice device;
  FakeModuleResources modules;
  lumi_test::SavedGlobal<DS_DocResManager*> savedManager_{g_DocResManager};
  std::unique_ptr<DS_SlideShow_Light> show;
};

TEST_F(DemoSceneTest, SlidesHaveTheirTimesAndPictures) {
  const size_t n = sizeof(kDemoSlides) / sizeof(kDemoSlides[0]);
  ASSERT_EQ(show->slides.size(), n);
  std::set<float> aspects;
  std::set<std::u16string> pictures;
  std::set<std::string> formats;
  for (size_t i = 0; i < n; ++i) {
    const DemoSlide& want = kDemoSlides[i];
    SCOPED_TRACE(i);
    DS_SlideContainer& slide = *show->slides[i];
    EXPECT_EQ(slide.name.GetValue(), want.name);
    EXPECT_EQ(slide.fadeIn.GetValue(), want.fadeIn);
    EXPECT_EQ(slide.show.GetValue(), want.show);
    EXPECT_EQ(slide.fadeOut.GetValue(), want.fadeOut);
    ASSERT_TRUE(slide.picture);
    const DocFileKey key(want.picture, 0);
    EXPECT_EQ(slide.picture->picture.GetKey(), key);

    const DocRecordVector& records = g_DocResManager->Maps().resourceData[key];
    ASSERT_EQ(records.size(), 1u) << "one embedded picture";
    std::vector<uint8_t> bytes(records[0].blob.Data(), records[0].blob.Data() + records[0].blob.Size());
    const bool png = bytes.size() > 4 && bytes[1] == 'P' && bytes[2] == 'N' && bytes[3] == 'G';
    formats.insert(png ? "png" : "jpeg");
    DecodedPicture picture = png ? DecodePng(bytes) : DecodeJpeg(bytes);
    EXPECT_EQ(static_cast<UINT>(picture.width), want.width);
    EXPECT_EQ(static_cast<UINT>(picture.height), want.height);
    aspects.insert(static_cast<float>(want.height) / want.width);
    pictures.insert(want.picture);
  }
  EXPECT_EQ(formats.size(), 2u) << "both a JPEG and a PNG slide";
  EXPECT_EQ(aspects.size(), pictures.size()) << "every picture has an aspect of its own";
  std::set<UINT> shows;
  for (const DemoSlide& s : kDemoSlides) shows.insert(s.show);
  EXPECT_GT(shows.size(), 2u);
}

TEST_F(DemoSceneTest, TracksAreEmbeddedWavFiles) {
  const size_t n = sizeof(kDemoTracks) / sizeof(kDemoTracks[0]);
  ASSERT_EQ(show->audioFiles.size(), n);
  for (size_t i = 0; i < n; ++i) {
    SCOPED_TRACE(i);
    const DS_AudioFile& track = *show->audioFiles[i];
    EXPECT_EQ(track.name, kDemoTracks[i].name);
    EXPECT_EQ(track.FileName(), kDemoTracks[i].file);
    const std::string head(reinterpret_cast<const char*>(track.data.Data()), 4);
    EXPECT_EQ(head, "RIFF");
    EXPECT_EQ(static_cast<UINT>(track.data.Size()), 44 + kDemoTracks[i].milliseconds * 22050 / 1000 * 2);
  }
}

TEST_F(DemoSceneTest, SavingTheLoadedSceneGivesTheSameDocument) {
  // The document's two sections written again from what was read: the compiler and the reader agree.
  DS_IOF_W writer;
  DS_IOF_Virtual* stream = &writer;
  writer.WriteString(u"KTF v 4.0.0");
  show->Save(&stream);
  g_DocResManager->Save(&stream);
  EXPECT_EQ(writer.Bytes(), ReadDocument());
}

TEST_F(DemoSceneTest, ParticleSlidesShowEveryParticleClassAndKeepTheirParticlesNearTheirRectangles) {
  std::set<std::string> classes;
  for (const auto& slide : show->slides) {
    const DemoSlide* want = nullptr;
    for (const DemoSlide& d : kDemoSlides)
      if (slide->name.GetValue() == d.name) want = &d;
    ASSERT_NE(want, nullptr);
    ScreenMapping* mapping = GetScreenMapping();
    mapping->pictureWidth = static_cast<int>(want->width);
    mapping->pictureHeight = static_cast<int>(want->height);
    for (const auto& item : slide->items) {
      auto* particles = dynamic_cast<DS_ParticleSystemCtrl*>(item.get());
      if (!particles) continue;
      classes.insert(typeid(*particles).name());
      SCOPED_TRACE(std::string(typeid(*particles).name()));
      std::unique_ptr<DS_ABObj> object(particles->CreateRenderObject());
      auto* geometry = dynamic_cast<ParticleGeomArray*>(object.get());
      ASSERT_NE(geometry, nullptr);
      for (int frame = 1; frame <= 600; ++frame) object->Update(frame / 60.0);
      const DS_BaseSpriteProp& clone = *geometry->item;
      for (const Particle* p : geometry->particles) {
        const float margin = 2 * std::max(std::fabs(p->halfWidth), std::fabs(p->halfHeight)) + 50;
        ASSERT_TRUE(std::isfinite(p->centre.x) && std::isfinite(p->centre.y));
        EXPECT_GE(p->centre.x, clone.GetLeftPx() - margin);
        EXPECT_LE(p->centre.x, clone.GetRightPx() + margin);
        EXPECT_GE(p->centre.y, clone.GetTopPx() - margin);
        EXPECT_LE(p->centre.y, clone.GetBottomPx() + margin);
      }
    }
  }
  EXPECT_EQ(classes.size(), 15u) << "every particle class at least once";
  GetScreenMapping()->pictureWidth = GetScreenMapping()->pictureHeight = 0;
}

// The safe area is what Fill shows of a picture on the narrowest and on the widest screen at once: on every
// screen shape Fill keeps all of it, and on 5:4 it reaches the left and right edges of what shows, on 21:9
// the top and bottom ones.
TEST(SafeAreaTest, FillKeepsItOnEveryScreenShapeAndNoMoreAtTheNarrowestAndWidest) {
  for (const auto& size : {std::make_pair(1600.0, 1200.0), std::make_pair(1000.0, 1400.0), std::make_pair(2400.0, 800.0),
                           std::make_pair(1920.0, 1080.0), std::make_pair(3000.0, 1000.0)}) {
    const double w = size.first, h = size.second;
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    const SafeArea safe = SafeAreaOf(w, h);
    for (const ScreenShape& screen : kScreenShapes) {
      // Fill: the picture scaled by one factor to cover the screen, about its centre.
      const double scale = std::max(screen.width / w, screen.height / h);
      const double shownW = screen.width / scale / w, shownH = screen.height / scale / h;
      const double left = (1 - shownW) / 2, top = (1 - shownH) / 2;
      EXPECT_LE(left, safe.left + 1e-9) << screen.name;
      EXPECT_GE(1 - left, safe.right - 1e-9) << screen.name;
      EXPECT_LE(top, safe.top + 1e-9) << screen.name;
      EXPECT_GE(1 - top, safe.bottom - 1e-9) << screen.name;
      if (std::string(screen.name) == "5x4") {
        EXPECT_NEAR(std::max(left, 0.0), safe.left, 1e-9);
      }
      if (std::string(screen.name) == "21x9") {
        EXPECT_NEAR(std::max(top, 0.0), safe.top, 1e-9);
      }
    }
  }
  const SafeArea wide = SafeAreaOf(1920, 1080);  // 16:9: the middle 70 % across, 75 % down
  EXPECT_NEAR(wide.left, 0.1484375, 1e-9);
  EXPECT_NEAR(wide.top, 0.125, 1e-9);
}

// What a slide is about, as its item places it in picture pixels: the rectangle a roaming item keeps to,
// a still sprite's or the clock's square about its centre, the bolt's two ends, the fire's corners. It lies
// in the safe area of the slide's picture, so that Fill shows it on every screen shape.
struct PictureRect {
  double left, top, right, bottom;
};

bool PlacedRect(DS_ABObj_Constructor* item, double w, double h, PictureRect* out) {
  if (auto* clock = dynamic_cast<DS_ClockConstructor*>(item)) {
    const double half = clock->size.GetValue() / 2.0, x = clock->rect.centreX.GetValue(), y = clock->rect.centreY.GetValue();
    *out = {x - half, y - half, x + half, y + half};
  } else if (auto* still = dynamic_cast<DS_StatObjConstructor*>(item)) {
    const double half = still->size.GetValue() / 2.0;
    const double x = still->placement.centreX.GetValue(), y = still->placement.centreY.GetValue();
    *out = {x - half, y - half, x + half, y + half};
  } else if (auto* bolt = dynamic_cast<DS_DischargeFXConstructor*>(item)) {
    const D3DXVECTOR3 a = bolt->startPoint.GetValue(), b = bolt->endPoint.GetValue();
    *out = {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
  } else if (auto* fire = dynamic_cast<DS_FireFX*>(item)) {
    *out = {w, h, 0, 0};
    for (const auto& corner : fire->area.corners) {
      const D3DXVECTOR3 c = corner.GetValue();
      *out = {std::min<double>(out->left, c.x), std::min<double>(out->top, c.y), std::max<double>(out->right, c.x),
              std::max<double>(out->bottom, c.y)};
    }
  } else if (auto* view = dynamic_cast<DS_ViewObjCtrl*>(item)) {
    *out = {view->x0 * w, view->y0 * h, view->x1 * w, view->y1 * h};
  } else {
    return false;
  }
  return true;
}

struct SubjectItem {
  const char16_t* slide;
  const char16_t* item;
};

const SubjectItem kSubjectItems[] = {
    {u"Butterflies over the meadow", u"Butterflies"}, {u"The clock", u"Clock"},
    {u"Sky over the lake", u"Birds"},                 {u"Sky over the lake", u"Fish"},
    {u"Rain over the hills", u"Flower"},              {u"Rain over the hills", u"Moon glint"},
    {u"Rain over the hills", u"Lightning"},           {u"Sparks at night", u"Ghosts"},
    {u"Sparks at night", u"Discharge"},               {u"Sparks at night", u"Bolt"},
    {u"Night fire", u"Fire"},
};

TEST_F(DemoSceneTest, WhatEachSlideIsAboutLiesInTheSafeAreaOfItsPicture) {
  for (const SubjectItem& want : kSubjectItems) {
    const std::string label = std::string(want.slide, want.slide + std::char_traits<char16_t>::length(want.slide)) +
                              " / " + std::string(want.item, want.item + std::char_traits<char16_t>::length(want.item));
    SCOPED_TRACE(label);
    const DemoSlide* picture = nullptr;
    for (const DemoSlide& d : kDemoSlides)
      if (std::u16string(d.name) == want.slide) picture = &d;
    ASSERT_NE(picture, nullptr);
    DS_ABObj_Constructor* item = nullptr;
    for (const auto& slide : show->slides)
      if (slide->name.GetValue() == want.slide)
        for (const auto& candidate : slide->items)
          if (candidate->name == want.item) item = candidate.get();
    ASSERT_NE(item, nullptr);
    const double w = picture->width, h = picture->height;
    PictureRect r;
    ASSERT_TRUE(PlacedRect(item, w, h, &r)) << typeid(*item).name();
    const SafeArea safe = SafeAreaOf(w, h);
    EXPECT_GE(r.left, safe.left * w - 1);
    EXPECT_LE(r.right, safe.right * w + 1);
    EXPECT_GE(r.top, safe.top * h - 1);
    EXPECT_LE(r.bottom, safe.bottom * h + 1);
  }
}

}  // namespace
