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
#include "lights/flame_light.h"
#include "particles/particle_objects.h"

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
    {u"Morning water", 0xfffbe8, true},
    {u"Daybreak on the lake", 0xfff1c1, false},
    {u"Twinkling night", 0xe8ecff, true},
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

// ---- The fire in the hearth -------------------------------------------------------------------------------

// The fireplace's opening in its picture: columns 98 to 1302 of 1400, from the top of its arch (row 370)
// down to its floor (row 760) of 1000.
struct PictureBox {
  double left, top, right, bottom;
};
const PictureBox kHearthOpening = {98, 370, 1302, 760};

// The flames, the pixels the fire changes (the same frame drawn with the fire switched off), burn inside
// the fireplace's opening, their base well above the frame's bottom edge, and a good share of the frame
// burns: a screen that cuts the fireplace below its logs shows only flame tips rising from its edge.
TEST_P(SlideOnScreen, HearthFlamesStandInTheOpening) {
  double t = 0;
  const int index = PlayFilled(u"Fire in the hearth", t);
  ASSERT_GE(index, 0);
  auto* light = LightOf<DS_FlameLight>(index);
  ASSERT_NE(light, nullptr);
  const int width = static_cast<int>(GetParam().width), height = static_cast<int>(GetParam().height);
  const FilledPicture fill(DemoSlideNamed(u"Fire in the hearth"), width, height);
  const int left = static_cast<int>(std::lround(fill.X(kHearthOpening.left)));
  const int right = static_cast<int>(std::lround(fill.X(kHearthOpening.right)));
  const int top = static_cast<int>(std::lround(fill.Y(kHearthOpening.top)));
  const int bottom = static_cast<int>(std::lround(fill.Y(kHearthOpening.bottom)));
  const int rounds = 3;
  int inside = 0, outside = 0, base = -1;  // base: the lowest row a flame burns in across, over all rounds
  for (int round = 0; round < rounds; ++round) {
    ASSERT_TRUE(Frame(t += 0.7));
    const lumi_test::Pixels drawn = g_demoFrame;
    ASSERT_EQ(drawn.width, GetParam().width);
    light->fireEnable = 0;
    ASSERT_TRUE(Frame(t));
    light->fireEnable = 1;
    const std::vector<char> flames = ChangedPixels(drawn, g_demoFrame, 24);
    for (int y = 0; y < height; ++y) {
      int row = 0;
      for (int x = 0; x < width; ++x) {
        if (!flames[y * width + x]) continue;
        ++row;
        (x >= left && x < right && y >= top && y < bottom ? inside : outside) += 1;
      }
      if (row >= width / 100) base = std::max(base, y);
    }
  }
  const double share = static_cast<double>(inside) / (rounds * width * height);
  std::printf("[ numbers  ] hearth at %s: opening x %d..%d, y %d..%d of %dx%d; flames %d inside, %d outside it "
              "over %d frames; base at row %d; %.1f %% of the frame burns\n",
              GetParam().name, left, right, top, bottom, width, height, inside, outside, rounds, base, 100 * share);
  EXPECT_LT(outside, inside / 1000 + 1) << "flame pixels outside the opening; inside: " << inside;
  EXPECT_GE(base, 0) << "no row burns across";
  EXPECT_LE(base, height - height / 25) << "the flames' base lies at the frame's bottom edge";
  EXPECT_LE(base, bottom) << "the flames' base below the opening's floor";
  EXPECT_GE(share, 0.08) << "the share of the frame that burns";
}

// ---- The rain slide: grass and flower on its bank, moon glint, lightning -------------------------------------

// The ground colour of the rain slide's bank (the generator's, before the picture was compressed).
const DWORD kRainBank = 0x2c3a2a;

// Green well above red and blue: the blade colour 60b040, alone or laid over the picture.
bool BladeGreen(DWORD c) {
  const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
  return g >= r + 30 && g >= b + 30;
}

// Red well above green and blue: the flower's ff70a0, alone or laid over the picture.
bool FlowerPink(DWORD c) {
  const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
  return r >= g + 40 && r >= b + 20;
}

// Below (x, y) in the bare picture lie a few rows of the bank, inside the frame.
bool BankBelow(const lumi_test::Pixels& bare, UINT x, UINT y) {
  for (UINT v = y + 2; v <= y + 4; ++v)
    if (v >= bare.height || !NearColour(bare.at(x, v), kRainBank, 16)) return false;
  return true;
}

// "Rain over the hills" stands its grass and a flower on a bank in front of the lake. On every screen the
// blades show, their feet on the bank inside the frame (a blade's lowest pixel in a column with bank ground
// below it), and the flower shows whole, clear of the edges, the foot of its stem on the bank. The bank
// drawn at the picture's bottom sixth left all of them below a 21:9 screen.
TEST_P(SlideOnScreen, BladesStandOnTheRainSlidesBankAndTheFlowerIsWhole) {
  double t = 0;
  const int index = PlayFilled(u"Rain over the hills", t);
  ASSERT_GE(index, 0);
  const DS_ABObj* grass = ObjectNamed(index, u"Grass");
  const DS_ABObj* flower = ObjectNamed(index, u"Flower");
  ASSERT_NE(grass, nullptr);
  ASSERT_NE(flower, nullptr);
  ASSERT_TRUE(Frame(t += 1.0));
  const lumi_test::Pixels drawn = g_demoFrame;
  ASSERT_EQ(drawn.width, GetParam().width);
  const lumi_test::Pixels bare = BarePicture(index, t), noGrass = BarePicture(index, t, grass),
                          noFlower = BarePicture(index, t, flower);
  const UINT w = drawn.width, h = drawn.height;

  // Blades: pixels the grass changes, blade green in the frame; per column the lowest is a blade's foot.
  std::vector<char> blades = ChangedPixels(drawn, noGrass, 24);
  for (size_t i = 0; i < blades.size(); ++i) blades[i] = blades[i] && BladeGreen(drawn.argb[i]);
  int columns = 0, standing = 0;
  UINT highestFoot = h, lowestFoot = 0;
  for (UINT x = 0; x < w; ++x) {
    UINT y = h;
    while (y > 0 && !blades[(y - 1) * w + x]) --y;
    if (y == 0) continue;
    const UINT foot = y - 1;
    ++columns;
    if (BankBelow(bare, x, foot)) {
      ++standing;
      highestFoot = std::min(highestFoot, foot), lowestFoot = std::max(lowestFoot, foot);
    }
  }
  std::printf("[ numbers  ] blades at %s: %d of %u columns, %d of them standing on the bank (feet at y %u..%u of %u)\n",
              GetParam().name, columns, w, standing, highestFoot, lowestFoot, h);
  EXPECT_GE(standing, static_cast<int>(w / 4)) << "columns with a blade standing on the bank";
  EXPECT_GE(standing, columns * 4 / 5) << "blade columns whose foot is on the bank, of " << columns;

  // The flower: the largest region it changes in its pink.
  std::vector<char> pink = ChangedPixels(drawn, noFlower, 24);
  for (size_t i = 0; i < pink.size(); ++i) pink[i] = pink[i] && FlowerPink(drawn.argb[i]);
  const std::vector<Blob> blobs = Blobs(pink, w, h);
  ASSERT_FALSE(blobs.empty()) << "no flower pixel";
  const Blob& f = *std::max_element(blobs.begin(), blobs.end(), [](const Blob& x, const Blob& y) { return x.area < y.area; });
  UINT sum = 0, n = 0;  // the stem's foot: the middle of the flower's lowest row
  for (UINT x = f.left; x <= f.right; ++x)
    if (pink[f.bottom * w + x]) sum += x, ++n;
  const UINT stem = n ? sum / n : f.left;
  const FilledPicture fill(DemoSlideNamed(u"Rain over the hills"), w, h);
  const double tall = 140 * fill.scale;  // the flower's size on this screen
  std::printf("[ numbers  ] flower at %s: x %u..%u, y %u..%u of %ux%u (%.0f tall whole), stem foot at x %u\n",
              GetParam().name, f.left, f.right, f.top, f.bottom, w, h, tall, stem);
  EXPECT_GE(f.left, 2u) << "the flower reaches the left edge";
  EXPECT_GE(f.top, 2u) << "the flower reaches the top edge";
  EXPECT_LE(f.right + 3, w) << "the flower reaches the right edge";
  EXPECT_LE(f.bottom + 3, h) << "the flower reaches the bottom edge";
  EXPECT_GE(f.Height(), 0.85 * tall) << "the flower's height: a cut flower is shorter";
  EXPECT_TRUE(BankBelow(bare, stem, f.bottom)) << "bank below the flower's stem";
}

// The rain slide's moon glint and its lightning show whole on every screen: what each changes in the frame
// stays clear of the frame's edges, the glint at once and each of three flashes when it is bright.
TEST_P(SlideOnScreen, RainSlidesGlintAndLightningFlashesShowWhole) {
  double t = 0;
  const int index = PlayFilled(u"Rain over the hills", t);
  ASSERT_GE(index, 0);
  const DS_ABObj* glint = ObjectNamed(index, u"Moon glint");
  const auto* lightning = dynamic_cast<const DS_SpriteArrayObj*>(ObjectNamed(index, u"Lightning"));
  ASSERT_NE(glint, nullptr);
  ASSERT_NE(lightning, nullptr);
  const auto clear = [](const Blob& b, const lumi_test::Pixels& frame) {
    return b.area > 0 && b.left >= 2 && b.top >= 2 && b.right + 3 <= frame.width && b.bottom + 3 <= frame.height;
  };
  ASSERT_TRUE(Frame(t += 0.1));
  const lumi_test::Pixels drawn = g_demoFrame;
  const Blob g = ChangedBounds(drawn, BarePicture(index, t, glint), 24);
  std::printf("[ numbers  ] glint at %s: x %u..%u, y %u..%u of %ux%u\n", GetParam().name, g.left, g.right, g.top,
              g.bottom, drawn.width, drawn.height);
  EXPECT_TRUE(clear(g, drawn)) << "the glint whole inside the frame";
  int flashes = 0;
  for (int k = 0; k < 300 && flashes < 3; ++k) {
    Frame(t += 0.1, false);
    if (lightning->particles.empty() || lightning->particles[0]->phase < 0.9f) continue;
    ASSERT_TRUE(Frame(t));
    const lumi_test::Pixels lit = g_demoFrame;
    const Blob b = ChangedBounds(lit, BarePicture(index, t, lightning), 24);
    std::printf("[ numbers  ] flash at %s, t %.1f: x %u..%u, y %u..%u of %ux%u\n", GetParam().name, t, b.left, b.right,
                b.top, b.bottom, lit.width, lit.height);
    EXPECT_TRUE(clear(b, lit)) << "the flash whole inside the frame at " << t;
    ++flashes;
  }
  EXPECT_EQ(flashes, 3) << "flashes seen in 30 seconds";
}

// ---- Water over the morning lake -------------------------------------------------------------------------

// The water of "Morning water" lies on its lake alone: over the frames of a few moments, nothing above the
// shoreline (the sky, the sun, the hills) holds a group of pixels much darker than the bare picture there,
// while the lake below it shows the water. Water laid over the whole picture darkens the sky and hills
// in blotches of its relief and turns the sun into a grey lump.
TEST_P(SlideOnScreen, MorningSkyShowsNoDarkBlotch) {
  const DemoSlide& slide = DemoSlideNamed(u"Morning water");
  double t = 0;
  const int index = PlayFilled(slide.name, t);
  ASSERT_GE(index, 0);
  const UINT width = GetParam().width, height = GetParam().height;
  const double shore = FilledPicture(slide, width, height).Y(kMorningWaterShore * slide.height);
  ASSERT_GT(shore, 0.5 * height) << "the shoreline lies in the lower half of the screen";
  // The sky's rows stop 2 pixels short of the shoreline (filtering), the lake's start 4 pixels below it.
  const UINT skyBottom = static_cast<UINT>(shore) - 2, lakeTop = std::min(height, static_cast<UINT>(shore) + 4);
  int largest = 0;
  UINT at = 0;
  double leastLake = 1;
  for (int round = 0; round < 5; ++round) {
    ASSERT_TRUE(Frame(t += 0.4));
    const lumi_test::Pixels drawn = g_demoFrame, bare = BarePicture(index, t);
    ASSERT_EQ(drawn.width, width);
    std::vector<char> darker(drawn.argb.size(), 0);
    for (UINT i = 0; i < skyBottom * width; ++i) darker[i] = Luma(bare.argb[i]) - Luma(drawn.argb[i]) > 24;
    for (const Blob& b : Blobs(darker, width, height))
      if (b.area > largest) largest = b.area, at = static_cast<UINT>(b.y);
    leastLake = std::min(leastLake, Differing(drawn, bare, lakeTop, height) / (double(width) * (height - lakeTop)));
  }
  std::printf("[ numbers  ] Morning water at %s: shoreline at y %.0f; largest darker group above it %d pixels (y %u); "
              "lake changed %.2f\n", GetParam().name, shore, largest, at, leastLake);
  EXPECT_LT(largest, 20) << "pixels of the largest group above the shoreline darker than the bare picture";
  EXPECT_GT(leastLake, 0.2) << "share of the lake's pixels the water changes, in its quietest frame";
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

// ---- Masked effects ---------------------------------------------------------------------------------------

// An effect item whose mask gives it a shape of its own, and the frame's edges its shape must stay clear
// of: an ellipse shows whole, a band across the sky keeps its soft top and bottom.
struct MaskedEffect {
  const char16_t* slide;
  const char16_t* item;
  bool sides;  // the left and right edges too
};

const MaskedEffect kMaskedEffects[] = {
    {u"Twinkling night", u"Shifted copy", true},
    {u"Twinkling night", u"Tiles", false},
};

// What the item changes (the frame with it against the frame without it) lies inside the frame, as far
// from the edges it must keep clear of as its soft edge needs: a mask that reaches past what Fill keeps
// shows its shape cut straight by the screen's edge.
TEST_P(SlideOnScreen, MaskedEffectsKeepTheirShapeInsideTheFrame) {
  for (const MaskedEffect& effect : kMaskedEffects) {
    const std::string name = Narrow(effect.slide) + " / " + Narrow(effect.item);
    SCOPED_TRACE(name);
    double t = 0;
    const int index = PlayFilled(effect.slide, t);
    ASSERT_GE(index, 0);
    const DS_ABObj* item = ObjectNamed(index, effect.item);
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(Frame(t += 0.5));
    const lumi_test::Pixels drawn = g_demoFrame, without = BarePicture(index, t, item);
    ASSERT_EQ(drawn.width, GetParam().width);
    const Blob shown = ChangedBounds(drawn, without, 8);
    ASSERT_GT(shown.area, 0) << "the item changes nothing";
    std::printf("[ numbers  ] %s at %s: changes x %u..%u, y %u..%u of %ux%u, %d pixels\n", name.c_str(), GetParam().name,
                shown.left, shown.right, shown.top, shown.bottom, drawn.width, drawn.height, shown.area);
    const UINT margin = std::max(4u, drawn.height / 100);
    EXPECT_GE(shown.top, margin) << "it reaches the top edge";
    EXPECT_LE(shown.bottom + margin, drawn.height) << "it reaches the bottom edge";
    if (!effect.sides) continue;
    EXPECT_GE(shown.left, margin) << "it reaches the left edge";
    EXPECT_LE(shown.right + margin, drawn.width) << "it reaches the right edge";
  }
}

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

}  // namespace
