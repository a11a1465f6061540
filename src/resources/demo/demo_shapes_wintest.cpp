// The embedded scene on every screen shape users have, from 4:3 to 21:9, in Fill (the program's default):
// each slide played alone, as a screen of that size shows it, and what the slide is about seen whole.
#include <gtest/gtest.h>

#include <algorithm>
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
    {u"Autumn leaves", 0xffd27f, false},
    {u"Bright morning", 0xfffbe8, false},
    {u"Night panorama", 0xe8ecff, false},
    {u"Night fire", 0xe8ecff, false},
    {u"Sky over the lake", 0xfffbe8, false},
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

}  // namespace

// ---- Items that roam or burn inside the part every screen keeps -------------------------------------------

// An item drawn inside its slide's picture, not up to its edges: the night fire fades out at the sides of its
// area (it stands on the picture's bottom edge), the birds and fish over the lake turn back where every screen
// still shows them.
struct InsideItem {
  const char16_t* slide;
  const char16_t* item;
  bool onBottomEdge;  // the item stands on the picture's bottom edge by design
};

const InsideItem kInsideItems[] = {
    {u"Night fire", u"Fire", true},
    {u"Sky over the lake", u"Birds", false},
    {u"Sky over the lake", u"Fish", false},
};

// The item's pixels (the frame with and without its render object) over six seconds keep clear of the frame's
// edges: none in the outer two rows and columns, where a screen's edge would cut the item.
TEST_P(SlideOnScreen, RoamingAndBurningItemsKeepClearOfTheFramesEdges) {
  for (const InsideItem& inside : kInsideItems) {
    const std::string name = Narrow(inside.slide) + " / " + Narrow(inside.item);
    SCOPED_TRACE(name);
    double t = 0;
    const int index = PlayFilled(inside.slide, t);
    ASSERT_GE(index, 0);
    const DS_ABObj* object = ObjectNamed(index, inside.item);
    ASSERT_NE(object, nullptr);
    const UINT margin = 2;
    int drawn = 0, atEdges = 0;
    Blob bounds;
    for (int round = 0; round < 12; ++round) {
      ASSERT_TRUE(Frame(t += 0.5));
      const lumi_test::Pixels frame = g_demoFrame;
      ASSERT_EQ(frame.width, GetParam().width);
      const std::vector<char> mine = ChangedPixels(frame, BarePicture(index, t, object), 24);
      for (size_t i = 0; i < mine.size(); ++i) {
        if (!mine[i]) continue;
        const UINT x = static_cast<UINT>(i % frame.width), y = static_cast<UINT>(i / frame.width);
        ++drawn;
        bounds.left = std::min(bounds.left, x), bounds.right = std::max(bounds.right, x);
        bounds.top = std::min(bounds.top, y), bounds.bottom = std::max(bounds.bottom, y);
        const bool side = x < margin || x + margin >= frame.width;
        const bool topOrBottom = y < margin || (y + margin >= frame.height && !inside.onBottomEdge);
        if (side || topOrBottom) ++atEdges;
      }
    }
    std::printf("[ numbers  ] %s at %s: %d pixels over 12 frames, %d at the frame's edges, within x %u..%u, y %u..%u\n",
                name.c_str(), GetParam().name, drawn, atEdges, bounds.left, bounds.right, bounds.top, bounds.bottom);
    EXPECT_GT(drawn, 12 * 100) << "the item's pixels over 12 frames";
    EXPECT_EQ(atEdges, 0) << "the item's pixels at the frame's edges over 12 frames";
  }
}
