// The embedded scene on every screen shape users have, from 4:3 to 21:9, in Fill (the program's default):
// each slide played alone, as a screen of that size shows it, and what the slide is about seen whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "demo_expectations.h"
#include "demo_playback_wintest.h"

// The shape's name in the tests' names and messages.
void PrintTo(const ScreenShape& shape, std::ostream* out) { *out << shape.name; }

namespace {

using namespace demo_test;

class SlideOnScreen : public DemoScenePlays, public ::testing::WithParamInterface<ScreenShape> {
 protected:
  UINT WindowWidth() const override { return GetParam().width; }
  UINT WindowHeight() const override { return GetParam().height; }
  HWND MakeWindow() override { return lumi_test::CreateTestPopup(WindowWidth(), WindowHeight()); }
  // The named slide alone, past its fade-in, its picture placed in Fill; its index, -1 when it is missing.
  int PlayFilled(const char16_t* name, double& t) {
    const int index = PlayAlone(name, t);
    host_->SetPicturePosition(2);
    return index;
  }
};

std::string ShapeName(const ::testing::TestParamInfo<ScreenShape>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Shapes, SlideOnScreen, ::testing::ValuesIn(kScreenShapes), ShapeName);

std::string Narrow(const char16_t* text) {
  std::string out;
  for (; *text; ++text) out += *text < 128 ? static_cast<char>(*text) : '?';
  return out;
}

// ---- Suns and moons ---------------------------------------------------------------------------------------

// A slide whose picture shows a sun or a moon, and the disc's colour (the generator's, before the picture
// was compressed). The disc is looked for in the bare picture, the slide's items taken away, unless the
// items are what may spoil it.
struct SkyDisc {
  const char16_t* slide;
  DWORD colour;
  bool withItems;
};

const SkyDisc kSkyDiscs[] = {
    {u"Dusk over the lake", 0xffd27f, false},
    {u"Butterflies over the meadow", 0xfffbe8, false},
    {u"The clock", 0xfff1c1, false},
    {u"Rain over the hills", 0xfff1c1, false},
    {u"Sparks at night", 0xe8ecff, false},
    {u"Mirror lake", 0xffd27f, false},
};

bool NearColour(DWORD a, DWORD b, int tolerance) { return ChannelChange(a, b) <= tolerance; }

// The largest region of the frame in the disc's colour: a sun or moon shown whole is round, filled, and
// clear of the frame's edges; one the screen's edge cuts touches it and is flattened on that side.
TEST_P(SlideOnScreen, EverySunAndMoonIsWholeInsideTheFrame) {
  for (const SkyDisc& disc : kSkyDiscs) {
    const std::string name = Narrow(disc.slide);
    SCOPED_TRACE(name);
    double t = 0;
    const int index = PlayFilled(disc.slide, t);
    ASSERT_GE(index, 0);
    t += 0.5;
    lumi_test::Pixels frame;
    if (disc.withItems) {
      ASSERT_TRUE(Frame(t));
      frame = g_demoFrame;
    } else {
      frame = BarePicture(index, t);
    }
    ASSERT_EQ(frame.width, GetParam().width);
    std::vector<char> mask(frame.argb.size());
    for (size_t i = 0; i < mask.size(); ++i) mask[i] = NearColour(frame.argb[i], disc.colour, 16);
    const std::vector<Blob> blobs = Blobs(mask, frame.width, frame.height);
    ASSERT_FALSE(blobs.empty()) << "no pixel of the disc's colour";
    const Blob& b = *std::max_element(blobs.begin(), blobs.end(), [](const Blob& x, const Blob& y) { return x.area < y.area; });
    const UINT w = b.Width(), h = b.Height();
    std::printf("[ numbers  ] %s at %s: disc at x %u..%u, y %u..%u of %ux%u, %d pixels\n", name.c_str(), GetParam().name,
                b.left, b.right, b.top, b.bottom, frame.width, frame.height, b.area);
    EXPECT_GE(std::min(w, h), 20u) << "the disc's size";
    EXPECT_GE(b.left, 2u) << "the disc reaches the left edge";
    EXPECT_GE(b.top, 2u) << "the disc reaches the top edge";
    EXPECT_LE(b.right + 3, frame.width) << "the disc reaches the right edge";
    EXPECT_LE(b.bottom + 3, frame.height) << "the disc reaches the bottom edge";
    EXPECT_LE(std::max(w, h) - std::min(w, h), std::max(3u, std::max(w, h) / 12)) << "a round disc: " << w << " x " << h;
    EXPECT_GE(b.area, 0.7 * 3.14159 * w * h / 4) << "a filled disc";
  }
}


// ---- Glass balls ------------------------------------------------------------------------------------------

// A glass ball slide, whether its ball casts a shadow, and the least share of the screen's height its disc
// spans: the ball is as large as the screen lets it be whole, less where its shadow needs room below it.
struct BallSlide {
  const char16_t* slide;
  bool shadow;
  double leastDiameter;
};

const BallSlide kBallSlides[] = {
    {u"Glass ball, upright", false, 0.85},
    {u"Glass ball, wide", true, 0.7},
};

// The ball stands on a background that varies down the screen only, so a pixel belongs to the ball (or its
// shadow) where it differs from the pixel at the left edge of its row. The disc is as wide as those pixels
// reach across and starts at the first such row; a round disc ends a diameter further down. The disc, and
// the shadow where there is one, lie inside the frame with a margin of 2 % of the screen's height on every
// side; the shadow shows below the disc, darker than the background beside it.
TEST_P(SlideOnScreen, BothGlassBallsAreWholeWithAMargin) {
  for (const BallSlide& ball : kBallSlides) {
    const std::string name = Narrow(ball.slide);
    SCOPED_TRACE(name);
    double t = 0;
    ASSERT_GE(PlayFilled(ball.slide, t), 0);
    ASSERT_TRUE(Frame(t += 0.5));
    const lumi_test::Pixels& f = g_demoFrame;
    ASSERT_EQ(f.width, GetParam().width);
    Blob marked;
    for (UINT y = 0; y < f.height; ++y)
      for (UINT x = 1; x < f.width; ++x)
        if (ChannelChange(f.at(x, y), f.at(0, y)) > 24) {
          marked.left = std::min(marked.left, x), marked.right = std::max(marked.right, x);
          marked.top = std::min(marked.top, y), marked.bottom = std::max(marked.bottom, y);
          ++marked.area;
        }
    ASSERT_GT(marked.area, 0) << "no ball";
    const int W = static_cast<int>(f.width), H = static_cast<int>(f.height);
    const int diameter = static_cast<int>(marked.Width());
    const int top = static_cast<int>(marked.top), bottom = top + diameter - 1;
    const int left = static_cast<int>(marked.left), right = static_cast<int>(marked.right);
    const int lowest = static_cast<int>(marked.bottom);  // the disc's or its shadow's last row
    const int margin = static_cast<int>(std::ceil(0.02 * H));
    std::printf("[ numbers  ] %s at %s: disc x %d..%d, y %d..%d (%.3f of the height), marked down to row %d of %dx%d; "
                "margins left %d, right %d, top %d, bottom %d\n",
                name.c_str(), GetParam().name, left, right, top, bottom, static_cast<double>(diameter) / H, lowest, W, H,
                left, W - 1 - right, top, H - 1 - lowest);
    EXPECT_GE(left, margin) << "the disc's left edge";
    EXPECT_GE(W - 1 - right, margin) << "the disc's right edge";
    EXPECT_GE(top, margin) << "the disc's top";
    EXPECT_GE(H - 1 - lowest, margin) << (ball.shadow ? "the shadow's bottom" : "the disc's bottom");
    EXPECT_GE(diameter, ball.leastDiameter * H) << "the disc's diameter";
    if (!ball.shadow) {
      EXPECT_NEAR(lowest, bottom, std::max(4, diameter / 50)) << "a round disc and nothing below it";
      continue;
    }
    // The shadow: below the disc in the centre column, the darkest pixel against its row's left edge.
    const UINT centre = static_cast<UINT>((left + right) / 2);
    double darkest = 0;
    int darkestRow = -1;
    for (int y = bottom + 2; y <= lowest; ++y) {
      const double d = Luma(f.at(0, static_cast<UINT>(y))) - Luma(f.at(centre, static_cast<UINT>(y)));
      if (d > darkest) darkest = d, darkestRow = y;
    }
    std::printf("[ numbers  ] %s at %s: shadow %d rows below the disc, darkest %.0f below the background at row %d\n",
                name.c_str(), GetParam().name, lowest - bottom, darkest, darkestRow);
    EXPECT_GE(lowest - bottom, diameter / 10) << "the shadow shows below the disc";
    EXPECT_GE(darkest, 20) << "the shadow is darker than the background beside it";
  }
}

}  // namespace
