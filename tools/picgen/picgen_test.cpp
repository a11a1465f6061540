#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "picgen/picture_files.h"
#include "picgen/picture_kinds.h"

namespace {

PictureRequest Request(const std::string& kind, int w, int h, std::map<std::string, std::string> options = {}) {
  PictureRequest r;
  r.kind = kind;
  r.width = w;
  r.height = h;
  r.options = std::move(options);
  return r;
}

uint32_t Rgb(const Picture& p, int x, int y) {
  const Rgba& c = p.At(x, y);
  auto b = [](float v) { return static_cast<uint32_t>(std::lround(v * 255)); };
  return b(c.r) << 16 | b(c.g) << 8 | b(c.b);
}

TEST(PictureRequestTest, ParsesKindSizeAndOptions) {
  PictureRequest r = ParsePictureRequest({"landscape", "1600x900", "seed=4", "palette=dusk"});
  EXPECT_EQ(r.kind, "landscape");
  EXPECT_EQ(r.width, 1600);
  EXPECT_EQ(r.height, 900);
  EXPECT_EQ(r.options.at("seed"), "4");
  EXPECT_EQ(r.options.at("palette"), "dusk");
}

TEST(PictureRequestTest, RejectsMalformedRequests) {
  const std::vector<std::vector<std::string>> bad = {
      {"target"},           {"target", "0x10"},          {"target", "10x"},      {"target", "x10"},
      {"target", "8193x1"}, {"target", "-4x4"},          {"target", "4x4x4"},    {"target", "4 x 4"},
      {"target", "4x4", "seed"}, {"target", "4x4", "=1"}, {"target", "4x4", "a=1", "a=2"},
  };
  for (const auto& args : bad) {
    std::string shown;
    for (const auto& a : args) shown += a + " ";
    EXPECT_THROW(ParsePictureRequest(args), PictureRequestError) << shown;
  }
}

TEST(PictureRequestTest, RejectsUnknownKindsOptionsAndValues) {
  const std::vector<PictureRequest> bad = {
      Request("sunset", 8, 8),
      Request("target", 8, 8, {{"seed", "1"}}),
      Request("flame", 8, 8, {{"tongues", "0"}}),
      Request("flame", 8, 8, {{"palette", "day"}}),
      Request("fire", 8, 8, {{"gather", "2"}}),
      Request("fire", 8, 8, {{"fade", "0.7"}}),
      Request("fire", 8, 8, {{"top", "0.5"}, {"base", "0.5"}}),
      Request("fire", 8, 8, {{"base", "0.2"}, {"below", "0.3"}}),
      Request("fire", 8, 8, {{"below", "0.1"}}),
      Request("fireplace", 8, 8, {{"floor", "0.97"}}),
      Request("fireplace", 8, 8, {{"mantel", "0.3"}, {"floor", "0.7"}}),
      Request("landscape", 8, 8, {{"palette", "noon"}}),
      Request("landscape", 8, 8, {{"seed", "-1"}}),
      Request("lakeside", 8, 8, {{"shore", "0.95"}}),
      Request("waterline", 8, 8, {{"shore", "0.1"}}),
      Request("waterline", 8, 8, {{"rise", "0.3"}}),
      Request("waterline", 8, 8, {{"seed", "1"}}),
      Request("landscape", 8, 8, {{"wrap", "2"}}),
      Request("noise", 8, 8, {{"cells", "0"}}),
      Request("haze", 8, 8, {{"strength", "0.9"}}),
      Request("gradient", 8, 8, {{"from", "12345"}}),
      Request("gradient", 8, 8, {{"to", "GGGGGG"}}),
      Request("gradient", 8, 8, {{"angle", "ninety"}}),
      Request("glyphs", 8, 8, {{"seed", "1.5"}}),
      Request("lens", 8, 8, {{"variant", "3"}}),
      Request("stars", 8, 8, {{"frame", "3"}}),
      Request("stars", 8, 8, {{"count", "0"}}),
      Request("mask", 8, 8, {{"shape", "ring"}}),
      Request("mask", 8, 8, {{"span", "0.6,0.4"}}),
      Request("mask", 8, 8, {{"soft", "0"}}),
      Request("seabed", 8, 8, {{"floor", "0.3"}}),
      Request("seabed", 8, 8, {{"floor", "high"}}),
      Request("seabed", 8, 8, {{"seed", "1.5"}}),
  };
  for (const auto& r : bad) EXPECT_THROW(DrawPicture(r), PictureRequestError) << r.kind;
}

// Every kind, at a size that is neither square nor a power of two: the size and transparency asked for,
// the same pixels on every draw, and PNG bytes that decode back to exactly those pixels.
TEST(PictureKindsTest, EveryKindIsDeterministicAndSurvivesPng) {
  const std::map<std::string, bool> alpha = {
      {"landscape", false}, {"lakeside", false}, {"target", false}, {"gradient", false}, {"noise", false}, {"haze", false},
      {"flame", true},      {"fire", true},      {"fireplace", false}, {"glyphs", true},  {"lens", true},      {"shadow", true},
      {"waterline", true},
      {"body", false},      {"wing", true},    {"clockface", true}, {"hand", true},    {"leaf", true},
      {"sprite", true},     {"bolt", true},
      {"seabed", false},    {"ripple", false},
      {"stars", true},      {"mask", true},
  };
  ASSERT_EQ(PictureKinds().size(), alpha.size()) << "a kind without a row here";
  for (const std::string& kind : PictureKinds()) {
    SCOPED_TRACE(kind);
    Picture a = DrawPicture(Request(kind, 37, 61));
    Picture b = DrawPicture(Request(kind, 37, 61));
    EXPECT_EQ(a.width(), 37);
    EXPECT_EQ(a.height(), 61);
    EXPECT_EQ(a.hasAlpha(), alpha.at(kind));
    EXPECT_EQ(a.Bytes(), b.Bytes());
    std::vector<uint8_t> png = EncodePng(a);
    EXPECT_EQ(png, EncodePng(b)) << "the file bytes depend on the pixels alone";
    DecodedPicture d = DecodePng(png);
    EXPECT_EQ(d.width, 37);
    EXPECT_EQ(d.height, 61);
    EXPECT_EQ(d.channels, alpha.at(kind) ? 4 : 3);
    EXPECT_EQ(d.bytes, a.Bytes());
  }
}

TEST(PictureFilesTest, JpegKeepsSizeAndColoursClosely) {
  Picture p = DrawPicture(Request("landscape", 120, 72, {{"palette", "dawn"}}));
  DecodedPicture d = DecodeJpeg(EncodeJpeg(p, 92));
  ASSERT_EQ(d.width, 120);
  ASSERT_EQ(d.height, 72);
  ASSERT_EQ(d.channels, 3);
  std::vector<uint8_t> original = p.Bytes();
  double error = 0;
  for (size_t i = 0; i < original.size(); ++i) error += std::abs(original[i] - d.bytes[i]);
  EXPECT_LT(error / original.size(), 3.0);
}

TEST(PictureFilesTest, FormatsAndErrors) {
  EXPECT_EQ(FormatOfPath("out/a.png"), PictureFormat::kPng);
  EXPECT_EQ(FormatOfPath("A.PNG"), PictureFormat::kPng);
  EXPECT_EQ(FormatOfPath("b.jpg"), PictureFormat::kJpeg);
  EXPECT_EQ(FormatOfPath("b.JPEG"), PictureFormat::kJpeg);
  EXPECT_EQ(FormatOfPath("bump.DDS"), PictureFormat::kDdsBump);
  for (const char* bad : {"c.bmp", "c.ddsx", "png", "c.png.txt"}) EXPECT_THROW(FormatOfPath(bad), PictureFileError) << bad;

  EXPECT_THROW(EncodeJpeg(DrawPicture(Request("flame", 8, 8)), 90), PictureFileError) << "transparency would be lost";
  EXPECT_THROW(EncodeJpeg(DrawPicture(Request("target", 8, 8)), 0), PictureFileError);
  const std::vector<uint8_t> garbage = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c'};
  EXPECT_THROW(DecodePng(garbage), PictureFileError);
  EXPECT_THROW(DecodeJpeg(garbage), PictureFileError);
  std::vector<uint8_t> cut = EncodePng(DrawPicture(Request("target", 16, 16)));
  cut.resize(cut.size() / 2);
  EXPECT_THROW(DecodePng(cut), PictureFileError);
  EXPECT_THROW(WritePictureFile("/nonexistent-folder/x.png", DrawPicture(Request("target", 4, 4)), 90), PictureFileError);
}

// The placement picture must read the same in both orientations: its circle is round in pixels, its
// corner markers tell which corners were cut off.
TEST(PictureKindsTest, TargetCircleIsRoundAndCornersAreMarked) {
  for (auto size : {std::make_pair(400, 200), std::make_pair(200, 400)}) {
    Picture p = DrawPicture(Request("target", size.first, size.second));
    const int cx = size.first / 2, cy = size.second / 2, r = static_cast<int>(0.42 * 200);
    SCOPED_TRACE(size.first);
    EXPECT_EQ(Rgb(p, cx + r, cy), 0xffffffu);
    EXPECT_EQ(Rgb(p, cx - r, cy), 0xffffffu);
    EXPECT_EQ(Rgb(p, cx, cy + r), 0xffffffu);
    EXPECT_EQ(Rgb(p, cx, cy - r), 0xffffffu);
    EXPECT_EQ(Rgb(p, cx, cy), 0xff5030u);
    const int in = 10;  // inside the corner marker, past the frame
    EXPECT_EQ(Rgb(p, in, in), 0xd83a3au);
    EXPECT_EQ(Rgb(p, size.first - 1 - in, in), 0x3ac25au);
    EXPECT_EQ(Rgb(p, in, size.second - 1 - in), 0x3a6ad8u);
    EXPECT_EQ(Rgb(p, size.first - 1 - in, size.second - 1 - in), 0xe8c83au);
  }
}

// The frame is a 50th of the shorter side by default, as wide as asked, or left out with frame=0.
TEST(PictureKindsTest, TargetFrameIsAsWideAsAsked) {
  const struct {
    const char* frame;  // null: the default
    int width;
  } cases[] = {{nullptr, 4}, {"10", 10}, {"0", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.frame ? c.frame : "default");
    std::map<std::string, std::string> options;
    if (c.frame) options["frame"] = c.frame;
    Picture p = DrawPicture(Request("target", 200, 300, options));
    for (int x = 0; x < 12; ++x) EXPECT_EQ(Rgb(p, x, 150) == 0xf0f0f0u, x < c.width) << x;
    EXPECT_EQ(Rgb(p, 199, 150) == 0xf0f0f0u, c.width > 0);
  }
  EXPECT_THROW(DrawPicture(Request("target", 8, 8, {{"frame", "-1"}})), PictureRequestError);
}

// A star tile is a pattern: it continues across its left and right and its top and bottom edges as smoothly
// as between neighbours inside, and is clear between its stars. Its three frames twinkle: the stars stay
// where they are (a clear pixel in one frame is nearly clear in every one), only their brightness changes.
TEST(PictureKindsTest, StarTileTilesBothWaysAndItsFramesTwinkleInPlace) {
  std::vector<Picture> frames;
  for (const char* f : {"0", "1", "2"}) frames.push_back(DrawPicture(Request("stars", 96, 80, {{"seed", "3"}, {"count", "40"}, {"frame", f}})));
  // Each pair of pixels across a join differs no more than the pixels beside it on either side do.
  auto joins = [](float a, float b, float beforeA, float afterB) {
    return std::fabs(a - b) <= 3 * std::max(std::fabs(a - beforeA), std::fabs(b - afterB)) + 0.02;
  };
  for (const Picture& p : frames) {
    const int w = p.width(), h = p.height();
    int clear = 0;
    for (int y = 0; y < h; ++y)
      EXPECT_TRUE(joins(p.At(w - 1, y).a, p.At(0, y).a, p.At(w - 2, y).a, p.At(1, y).a)) << "row " << y;
    for (int x = 0; x < w; ++x) {
      EXPECT_TRUE(joins(p.At(x, h - 1).a, p.At(x, 0).a, p.At(x, h - 2).a, p.At(x, 1).a)) << "column " << x;
      for (int y = 0; y < h; ++y) clear += p.At(x, y).a < 0.01;
    }
    EXPECT_GT(clear, w * h / 4) << "clear between the stars";
  }
  double twinkle = 0;
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 96; ++x) {
      if (frames[0].At(x, y).a < 0.01) {
        for (const Picture& p : frames) EXPECT_LT(p.At(x, y).a, 0.06) << x << "," << y;
      }
      twinkle = std::max(twinkle, static_cast<double>(std::fabs(frames[0].At(x, y).a - frames[1].At(x, y).a)));
    }
  EXPECT_GT(twinkle, 0.2) << "the stars' brightness changes from frame to frame";
}

// An effect mask is opaque inside its shape, clear outside it, and fades in between: an ellipse where
// centre and size put it, a band across the whole width between its span's rows.
TEST(PictureKindsTest, MaskIsOpaqueInsideItsShapeAndClearOutsideIt) {
  struct Case {
    std::map<std::string, std::string> options;
    std::vector<std::pair<double, double>> opaque, clear;  // (u, v) shares of the picture
  };
  const Case cases[] = {
      {{{"centre", "0.6,0.7"}, {"size", "0.4,0.2"}, {"soft", "0.5"}},
       {{0.6, 0.7}, {0.69, 0.7}, {0.6, 0.74}},
       {{0.39, 0.7}, {0.81, 0.7}, {0.6, 0.59}, {0.6, 0.81}, {0.05, 0.05}, {0.95, 0.95}}},
      {{{"shape", "band"}, {"span", "0.2,0.4"}, {"soft", "0.4"}},
       {{0.0, 0.3}, {0.5, 0.3}, {0.99, 0.3}},
       {{0.5, 0.19}, {0.0, 0.41}, {0.99, 0.9}, {0.5, 0.0}}},
  };
  for (const Case& c : cases) {
    Picture p = DrawPicture(Request("mask", 200, 150, c.options));
    auto alpha = [&p](std::pair<double, double> at) {
      return p.At(static_cast<int>(at.first * p.width()), static_cast<int>(at.second * p.height())).a;
    };
    for (auto at : c.opaque) EXPECT_GT(alpha(at), 0.99) << at.first << "," << at.second;
    for (auto at : c.clear) EXPECT_LT(alpha(at), 0.01) << at.first << "," << at.second;
    double steepest = 0;
    for (int y = 0; y + 1 < p.height(); ++y)
      for (int x = 0; x + 1 < p.width(); ++x)
        steepest = std::max({steepest, static_cast<double>(std::fabs(p.At(x, y).a - p.At(x + 1, y).a)),
                             static_cast<double>(std::fabs(p.At(x, y).a - p.At(x, y + 1).a))});
    EXPECT_LT(steepest, 0.2) << "a soft edge";
  }
}

TEST(PictureKindsTest, GradientRunsAlongItsAngle) {
  Picture across = DrawPicture(Request("gradient", 100, 50, {{"from", "000000"}, {"to", "ff0000"}}));
  EXPECT_LT(across.At(0, 25).r, 0.02f);
  EXPECT_GT(across.At(99, 25).r, 0.98f);
  EXPECT_FLOAT_EQ(across.At(50, 0).r, across.At(50, 49).r);
  Picture down = DrawPicture(Request("gradient", 100, 50, {{"from", "000000"}, {"to", "0000ff"}, {"angle", "90"}}));
  EXPECT_LT(down.At(50, 0).b, 0.02f);
  EXPECT_GT(down.At(50, 49).b, 0.98f);
  EXPECT_FLOAT_EQ(down.At(0, 20).b, down.At(99, 20).b);
}

TEST(PictureKindsTest, NoiseTilesAndStaysInRange) {
  for (double u : {0.0, 0.13, 0.5, 0.77})
    for (double v : {0.0, 0.31, 0.99}) {
      double n = TileableNoise(u, v, 4, 9);
      EXPECT_GE(n, 0.0);
      EXPECT_LE(n, 1.0);
      EXPECT_NEAR(n, TileableNoise(u + 1, v, 4, 9), 1e-12);
      EXPECT_NEAR(n, TileableNoise(u, v + 1, 4, 9), 1e-12);
    }
  EXPECT_NE(TileableNoise(0.3, 0.3, 4, 1), TileableNoise(0.3, 0.3, 4, 2)) << "the seed matters";
  // A tiled noise picture continues across its own edges as smoothly as inside.
  Picture p = DrawPicture(Request("noise", 128, 64, {{"cells", "2"}}));
  double seam = 0, inside = 0;
  for (int y = 0; y < 64; ++y) {
    seam = std::max(seam, static_cast<double>(std::fabs(p.At(0, y).r - p.At(127, y).r)));
    inside = std::max(inside, static_cast<double>(std::fabs(p.At(63, y).r - p.At(64, y).r)));
  }
  EXPECT_LT(seam, 0.15);
  EXPECT_LT(seam, 4 * inside + 0.02);
}

TEST(PictureKindsTest, HazeStaysAroundTheMiddle) {
  Picture p = DrawPicture(Request("haze", 64, 64, {{"strength", "0.2"}}));
  for (int y = 0; y < 64; y += 7)
    for (int x = 0; x < 64; x += 5) {
      EXPECT_NEAR(p.At(x, y).r, 0.5, 0.2001);
      EXPECT_NEAR(p.At(x, y).g, 0.5, 0.2001);
    }
}

TEST(PictureKindsTest, FlameTonguesStandSideBySide) {
  Picture p = DrawPicture(Request("flame", 200, 100, {{"tongues", "5"}, {"seed", "7"}}));
  const int y = 85;  // low in every tongue, whatever its height
  for (int t = 0; t < 5; ++t) {
    EXPECT_GT(p.At(40 * t + 20, y).a, 0.5f) << t;  // a tongue's middle
    EXPECT_LT(p.At(40 * t, y).a, 0.05f) << t;      // between two tongues
  }
  EXPECT_EQ(p.At(0, 0).a, 0.0f);
  // A single tongue is the flame as it always was.
  EXPECT_EQ(DrawPicture(Request("flame", 37, 61, {{"tongues", "1"}})).Bytes(), DrawPicture(Request("flame", 37, 61)).Bytes());
}

// The fire pattern is a density for the fire effect to shape flames from: it tiles across (the effect
// repeats it and bends its tongues over the edges), is clear at the top, densest low down and shaded
// throughout: no patch of one value, no jump between neighbours.
TEST(PictureKindsTest, FirePatternTilesAcrossAndIsShadedThroughout) {
  const int w = 160, h = 96;
  Picture p = DrawPicture(Request("fire", w, h, {{"tongues", "4"}, {"seed", "3"}}));
  for (int y = 0; y < h; ++y) {
    // The column beyond the right edge is the left edge's: as alike as neighbours inside.
    EXPECT_NEAR(p.At(w - 1, y).a, p.At(0, y).a, 0.05f) << y;
    EXPECT_LT(p.At(w / 2, y).a, 0.999f) << "never quite solid";
  }
  for (int x = 0; x < w; ++x) EXPECT_LT(p.At(x, 0).a, 0.01f) << "clear at the top";
  double top = 0, low = 0;
  int jumps = 0, flat = 0;
  for (int x = 0; x < w; ++x) {
    top += p.At(x, h / 4).a;
    low += p.At(x, h - 4).a;
    for (int y = h / 2; y + 1 < h; ++y) {
      jumps += std::fabs(p.At(x, y + 1).a - p.At(x, y).a) > 0.1f ? 1 : 0;
      flat += p.At(x, y + 1).a == p.At(x, y).a && p.At(x, y).a > 0.2f ? 1 : 0;
    }
  }
  EXPECT_GT(low, 4 * top) << "densest low down";
  EXPECT_EQ(jumps, 0);
  EXPECT_LT(flat, w * h / 2 / 50);
  // The colour is the density's heat: the densest texel is the hottest.
  EXPECT_GT(p.At(w / 2, h - 4).g + p.At(w / 2, h - 4).b, p.At(w / 2, h / 3).g + p.At(w / 2, h / 3).b);
}

// A fire standing alone in its box: nothing outside it, nothing at the box's sides (it fades out towards
// them, with no step between neighbours), and its flames inside; without the options it tiles as before.
TEST(PictureKindsTest, FireStandingAloneFadesOutAtItsSidesAndStaysInItsBox) {
  const int w = 200, h = 100;
  Picture p = DrawPicture(
      Request("fire", w, h, {{"tongues", "5"}, {"seed", "3"}, {"inset", "0.1"}, {"fade", "0.2"}, {"top", "0.3"}, {"base", "0.2"}}));
  double inside = 0;
  int jumps = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x <= w / 10; ++x) {
      EXPECT_LT(p.At(x, y).a, 0.01f) << x << "," << y << ": left of the box or at its side";
      EXPECT_LT(p.At(w - 1 - x, y).a, 0.01f) << x << "," << y << ": right of the box or at its side";
    }
    for (int x = 0; x + 1 < w; ++x) jumps += std::fabs(p.At(x + 1, y).a - p.At(x, y).a) > 0.1f ? 1 : 0;
    if (y >= 0.3 * h && y < 0.8 * h)
      for (int x = 2 * w / 5; x < 3 * w / 5; ++x) inside += p.At(x, y).a;
  }
  for (int x = 0; x < w; ++x) {
    for (int y = 0; y <= 0.3 * h; ++y) EXPECT_LT(p.At(x, y).a, 0.01f) << x << "," << y << ": above the box";
    for (int y = static_cast<int>(0.87 * h); y < h; ++y) EXPECT_LT(p.At(x, y).a, 0.01f) << x << "," << y << ": below its base";
  }
  EXPECT_EQ(jumps, 0);
  EXPECT_GT(inside / (w / 5 * h / 2), 0.2) << "the flames' mean density in the middle of the box";
  EXPECT_EQ(DrawPicture(Request("fire", 37, 29, {{"inset", "0"}, {"fade", "0"}, {"top", "0"}, {"base", "0"}})).Bytes(),
            DrawPicture(Request("fire", 37, 29)).Bytes());
}

// The band a fire fades out over below its base: nothing under it, flames just above the base; none
// given: a hard cut at the base.
TEST(PictureKindsTest, FireFadesOutOverTheBandBelowItsBase) {
  const int w = 100, h = 200;
  struct Case {
    const char* below;
    double clearUnder;  // share of the height above the bottom edge under which no flame is left
  } cases[] = {{"0.1", 0.3}, {"0.02", 0.38}, {"0", 0.4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.below);
    Picture p = DrawPicture(Request("fire", w, h, {{"tongues", "3"}, {"seed", "5"}, {"base", "0.4"}, {"below", c.below}}));
    double flames = 0;
    for (int x = 0; x < w; ++x) {
      for (int y = static_cast<int>(std::ceil((1 - c.clearUnder) * h)); y < h; ++y)
        EXPECT_LT(p.At(x, y).a, 0.01f) << x << "," << y << ": under the band below the base";
      flames += p.At(x, static_cast<int>(0.58 * h)).a;
    }
    EXPECT_GT(flames / w, 0.2) << "the flames' mean density just above the base";
  }
}

TEST(PictureKindsTest, FireplaceOpeningIsDarkAboveItsFloorAndTheWallAboveIsNot) {
  Picture p = DrawPicture(Request("fireplace", 320, 200));
  auto level = [&](int x, int y) { return p.At(x, y).r + p.At(x, y).g + p.At(x, y).b; };
  EXPECT_LT(level(160, 110), 0.2);   // inside the opening, high up: soot
  EXPECT_GT(p.At(30, 188).r, 0.3);   // its floor glows
  EXPECT_GT(level(14, 120), 0.5);    // bricks beside it
  EXPECT_GT(level(160, 60), 0.2);    // the mantel shelf
}

// Raised mantel and floor: the arch, the opening's glowing floor and the grey hearth move with them, and
// floorboards lie below the hearth instead of stone down to the bottom edge.
TEST(PictureKindsTest, FireplaceMovesItsOpeningAndHearthWithMantelAndFloor) {
  Picture p = DrawPicture(Request("fireplace", 320, 200, {{"mantel", "0.15"}, {"floor", "0.7"}}));
  auto level = [&](int x, int y) { return p.At(x, y).r + p.At(x, y).g + p.At(x, y).b; };
  auto grey = [&](int x, int y) { return std::fabs(p.At(x, y).r - p.At(x, y).b) < 0.05f && level(x, y) > 0.6f; };
  EXPECT_GT(level(160, 36), 0.2);    // the mantel shelf, 0.15..0.21
  EXPECT_LT(level(160, 64), 0.2);    // the opening under its arch (top at 0.3): soot
  EXPECT_GT(p.At(30, 136).r, 0.3);   // the opening's floor glows
  EXPECT_TRUE(grey(160, 144));       // the hearth, 0.7..0.75
  EXPECT_FALSE(grey(160, 180));      // floorboards
  EXPECT_FALSE(grey(160, 196));
  EXPECT_GT(p.At(160, 180).r, p.At(160, 180).b);
}

TEST(PictureKindsTest, GlyphSheetKeepsEachGlyphInsideItsBand) {
  EXPECT_EQ(GlyphBandCount(32, 320), 12);
  EXPECT_EQ(GlyphBandCount(64, 640), 12);
  EXPECT_EQ(GlyphBandCount(64, 64), 3);
  EXPECT_EQ(GlyphBandCount(64, 63), 2);
  Picture p = DrawPicture(Request("glyphs", 32, 320));
  const int bands = 12;
  std::vector<std::vector<uint8_t>> seen;
  for (int g = 0; g < bands; ++g) {
    const int top = static_cast<int>(std::ceil(g * 320.0 / bands)), bottom = static_cast<int>((g + 1) * 320.0 / bands);
    int opaque = 0;
    std::vector<uint8_t> shape;
    for (int y = top; y < bottom; ++y)
      for (int x = 0; x < 32; ++x) {
        opaque += p.At(x, y).a > 0.5f;
        shape.push_back(p.At(x, y).a > 0.5f);
      }
    EXPECT_GT(opaque, 0) << "band " << g << " is empty";
    for (int x = 0; x < 32; ++x) {
      EXPECT_EQ(p.At(x, top).a, 0.0f) << "glyph " << g << " touches its band's top";
      EXPECT_EQ(p.At(x, bottom - 1).a, 0.0f) << "glyph " << g << " touches its band's bottom";
    }
    seen.push_back(shape);
  }
  for (int g = 1; g < bands; ++g) EXPECT_NE(seen[g], seen[g - 1]) << "glyphs " << g - 1 << " and " << g << " look alike";
}

TEST(PictureKindsTest, OverlaysFadeWhereTheyShould) {
  Picture flame = DrawPicture(Request("flame", 64, 128));
  for (int x = 0; x < 64; ++x) EXPECT_LT(flame.At(x, 0).a, 0.01f) << "the flame's top is transparent";
  EXPECT_GT(flame.At(32, 90).a, 0.9f);
  EXPECT_LT(flame.At(0, 90).a, 0.05f);

  Picture lens = DrawPicture(Request("lens", 64, 64));
  EXPECT_EQ(lens.At(0, 0).a, 0.0f) << "outside the ball";
  EXPECT_GT(lens.At(20, 19).a, lens.At(40, 40).a) << "the highlight is at the top left";

  Picture shadow = DrawPicture(Request("shadow", 80, 40));
  EXPECT_EQ(shadow.At(0, 0).a, 0.0f);
  EXPECT_GT(shadow.At(40, 20).a, 0.6f);
  EXPECT_EQ(shadow.At(40, 20).r, 0.0f);
}

// The water's mask leaves every row of land and sky alone, and the lakeside's first row of water at the
// same share too (a mask sampled between rows would bleed onto the land otherwise); past its rise it
// covers the water fully, rising steadily between.
TEST(PictureKindsTest, WaterlineIsClearAboveTheShoreAndOpaqueBelowItsRise) {
  struct Case {
    const char* shore;
    const char* rise;
    int height;
  } cases[] = {{"0.6", "0.03", 512}, {"0.65", "0", 250}, {"0.2", "0.2", 100}, {"0.9", "0.05", 1000}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.shore) + " " + k.rise);
    const Picture p = DrawPicture(Request("waterline", 7, k.height, {{"shore", k.shore}, {"rise", k.rise}}));
    const double shore = std::atof(k.shore), rise = std::atof(k.rise);
    const int shoreRow = static_cast<int>(std::lround(shore * k.height));
    const int opaqueRow = static_cast<int>(std::ceil((shore + rise + 0.006) * k.height));
    for (int y = 0; y < k.height; ++y)
      for (int x = 0; x < 7; ++x) {
        const float a = p.At(x, y).a;
        if (y <= shoreRow) {
          ASSERT_EQ(a, 0.0f) << x << "," << y;
        }
        if (y >= opaqueRow) {
          ASSERT_EQ(a, 1.0f) << x << "," << y;
        }
        if (y > 0) {
          ASSERT_GE(a, p.At(x, y - 1).a) << "rises downwards, at " << y;
        }
      }
  }
}

TEST(PictureKindsTest, LandscapesDifferBySeedAndPalette) {
  std::vector<uint8_t> base = DrawPicture(Request("landscape", 80, 45)).Bytes();
  EXPECT_NE(base, DrawPicture(Request("landscape", 80, 45, {{"seed", "2"}})).Bytes());
  EXPECT_NE(base, DrawPicture(Request("landscape", 80, 45, {{"palette", "night"}})).Bytes());
}

// The lakeside's land ends on a straight shoreline at the share asked for: every column's last row
// above it is land, darker than the sky, and below it the water mirrors the rows above, so that the
// brightness down the water follows the brightness up from the shore. The sun's rim fades over pixels.
TEST(PictureKindsTest, LakesideStandsOnAStraightShorelineAndTheWaterMirrorsIt) {
  auto luma = [](const Rgba& c) { return 0.3 * c.r + 0.59 * c.g + 0.11 * c.b; };
  for (const char* share : {"0.6", "0.65", "0.7"}) {
    SCOPED_TRACE(share);
    const Picture p = DrawPicture(Request("lakeside", 400, 250, {{"palette", "dusk"}, {"shore", share}}));
    const int shore = static_cast<int>(std::lround(std::atof(share) * 250));
    for (int x = 0; x < 400; ++x) ASSERT_LT(luma(p.At(x, shore - 1)), luma(p.At(x, 0)) + 0.05) << x;
    // Rows up from the shore against rows down from it, as column means, over a fifth of the height.
    std::vector<double> up, down;
    for (int k = 0; k < 50; ++k) {
      double a = 0, b = 0;
      for (int x = 0; x < 400; ++x) a += luma(p.At(x, shore - 1 - k)), b += luma(p.At(x, shore + k));
      up.push_back(a), down.push_back(b);
    }
    double mu = 0, md = 0;
    for (int k = 0; k < 50; ++k) mu += up[k] / 50, md += down[k] / 50;
    double suv = 0, su = 0, sd = 0;
    for (int k = 0; k < 50; ++k)
      suv += (up[k] - mu) * (down[k] - md), su += (up[k] - mu) * (up[k] - mu), sd += (down[k] - md) * (down[k] - md);
    EXPECT_GT(suv / std::sqrt(su * sd), 0.9) << "the water mirrors the land and sky above the shore";
  }
  // The sun: along its row, from its brightest pixel outwards, more than two pixels lie between the
  // sun's colour and the sky's beside it.
  const Picture p = DrawPicture(Request("lakeside", 800, 500, {{"palette", "dusk"}}));
  double brightest = 0, cx = 0, cy = 0, n = 0;
  for (int y = 0; y < 325; ++y)
    for (int x = 0; x < 800; ++x) brightest = std::max(brightest, luma(p.At(x, y)));
  for (int y = 0; y < 325; ++y)
    for (int x = 0; x < 800; ++x)
      if (luma(p.At(x, y)) > brightest - 0.01) cx += x, cy += y, ++n;
  const int sx = static_cast<int>(cx / n), sy = static_cast<int>(cy / n);  // the sun's centre
  const double inside = luma(p.At(sx, sy)), outside = luma(p.At(std::min(799, sx + 60), sy));
  int rim = 0;
  for (int x = sx; x < std::min(800, sx + 60); ++x) {
    const double l = luma(p.At(x, sy));
    rim += l < inside - 0.1 * (inside - outside) && l > outside + 0.3 * (inside - outside);
  }
  EXPECT_GT(rim, 2) << "pixels of the sun's rim";
}

// A wrapped landscape continues across its join: in every row, its last column and its first differ no
// more than the most that two neighbouring columns differ elsewhere in that row, in every palette (the
// night's stars too) and at widths that are no whole number of the ridges' cells. Unwrapped, the same
// picture has the join the option takes away. Wrapping leaves the rows' sky and lake as they were.
TEST(PictureKindsTest, WrappedLandscapeJoinsItsLeftAndRightEdges) {
  struct Case {
    int w, h;
    const char* palette;
    const char* seed;
  };
  const Case cases[] = {{300, 200, "day", "23"}, {150, 200, "dawn", "19"}, {410, 90, "night", "5"}, {97, 61, "dusk", "3"}};
  // The per-row excess of the join's step over the largest step between neighbours inside (0 when none).
  auto joinExcess = [](const Picture& p) {
    double worst = 0;
    for (int y = 0; y < p.height(); ++y) {
      auto step = [&](int a, int b) {
        const Rgba &c = p.At(a, y), &d = p.At(b, y);
        return std::max({std::fabs(c.r - d.r), std::fabs(c.g - d.g), std::fabs(c.b - d.b)});
      };
      float inside = 0;
      for (int x = 0; x + 1 < p.width(); ++x) inside = std::max(inside, step(x, x + 1));
      worst = std::max(worst, static_cast<double>(step(p.width() - 1, 0) - inside));
    }
    return worst;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.palette);
    const Picture wrapped = DrawPicture(Request("landscape", c.w, c.h, {{"palette", c.palette}, {"seed", c.seed}, {"wrap", "1"}}));
    EXPECT_LE(joinExcess(wrapped), 1.0 / 255);
    const Picture plain = DrawPicture(Request("landscape", c.w, c.h, {{"palette", c.palette}, {"seed", c.seed}}));
    EXPECT_GT(joinExcess(plain), 0.05) << "the unwrapped picture's join";
    EXPECT_EQ(Rgb(wrapped, c.w / 2, 0), Rgb(plain, c.w / 2, 0)) << "the same sky";
  }
  // wrap=0 is the landscape as it always was.
  EXPECT_EQ(DrawPicture(Request("landscape", 80, 45, {{"wrap", "0"}})).Bytes(), DrawPicture(Request("landscape", 80, 45)).Bytes());
}

// The bank covers the lake from 0.84 of the height down and leaves the picture above 0.79 as it was.
TEST(PictureKindsTest, LandscapeBankCoversTheBottomOnly) {
  const Picture plain = DrawPicture(Request("landscape", 200, 100, {{"seed", "5"}}));
  const Picture banked = DrawPicture(Request("landscape", 200, 100, {{"seed", "5"}, {"bank", "204080"}}));
  for (int x = 0; x < 200; ++x) {
    for (int y = 0; y < 79; ++y) ASSERT_EQ(banked.At(x, y).g, plain.At(x, y).g) << x << "," << y;
    for (int y = 85; y < 100; ++y) ASSERT_NEAR(banked.At(x, y).b, 0x80 / 255.0f, 1e-3f) << x << "," << y;
  }
  EXPECT_THROW(DrawPicture(Request("landscape", 20, 10, {{"bank", "green"}})), PictureRequestError);
}

// A landscape composed for a screen: its sun where sun=X,Y puts it and as large as sun-size makes it, its
// hills from the horizon asked and its bank from bank-top; the default values give the picture as it was.
TEST(PictureKindsTest, LandscapePlacesItsSunHorizonAndBankWhereAsked) {
  const Picture p = DrawPicture(Request("landscape", 400, 200,
                                        {{"seed", "5"}, {"sun", "0.25,0.3"}, {"sun-size", "0.1"}, {"horizon", "0.75"},
                                         {"bank", "204080"}, {"bank-top", "0.95"}}));
  const uint32_t sun = 0xfffbe8;  // the day palette's
  EXPECT_EQ(Rgb(p, 100, 60), sun) << "the centre";
  EXPECT_EQ(Rgb(p, 100 + 18, 60), sun) << "inside the radius of 20";
  EXPECT_NE(Rgb(p, 100 + 22, 60), sun) << "outside it";
  EXPECT_NE(Rgb(p, 100, 60 + 22), sun);
  // The far hills (blue 0.72 in the day palette, the sky 0.77 and more) stand from 0.75 - 0.24 of the
  // height down: none in the rows above; with the horizon at 0.62 some reach into them.
  auto hillsAbove = [](const Picture& q, int row) {
    int n = 0;
    for (int x = 0; x < q.width(); ++x)
      for (int y = 0; y < row; ++y) n += q.At(x, y).b < 0.75f;
    return n;
  };
  EXPECT_EQ(hillsAbove(p, 101), 0);
  EXPECT_GT(hillsAbove(DrawPicture(Request("landscape", 400, 200, {{"seed", "5"}, {"sun", "0.25,0.3"}})), 101), 0);
  for (int x = 0; x < 400; ++x)
    for (int y = 192; y < 200; ++y) ASSERT_NEAR(p.At(x, y).b, 0x80 / 255.0f, 1e-3f) << "the bank at " << x << "," << y;
  EXPECT_EQ(DrawPicture(Request("landscape", 80, 45, {{"horizon", "0.62"}, {"bank", "204080"}, {"bank-top", "0.84"}})).Bytes(),
            DrawPicture(Request("landscape", 80, 45, {{"bank", "204080"}})).Bytes());
  for (const char* bad : {"0.5", "0.5,", ",0.5", "0.5;0.5", "1.5,0.5", "0.5,0.5,0.5"})
    EXPECT_THROW(DrawPicture(Request("landscape", 20, 10, {{"sun", bad}})), PictureRequestError) << bad;
}

}  // namespace

TEST(PictureKindsTest, BoltHoldsTwoVariantsWithEndCapsThatFadeOut) {
  Picture bolt = DrawPicture(Request("bolt", 256, 64));
  auto columnAlpha = [&](int x, int y0, int y1) {
    double sum = 0;
    for (int y = y0; y < y1; ++y) sum += bolt.At(x, y).a;
    return sum;
  };
  // Both halves carry a bolt across the middle part; the outermost columns are (nearly) empty.
  for (int half = 0; half < 2; ++half) {
    EXPECT_GT(columnAlpha(128, half * 32, half * 32 + 32), 1.0) << half;
    EXPECT_LT(columnAlpha(0, half * 32, half * 32 + 32), 0.3) << half;
    EXPECT_LT(columnAlpha(255, half * 32, half * 32 + 32), 0.3) << half;
  }
  bool differ = false;
  for (int y = 0; y < 32 && !differ; ++y) differ = bolt.At(100, y).a != bolt.At(100, y + 32).a;
  EXPECT_TRUE(differ) << "the two variants are different bolts";
}

TEST(PictureKindsTest, SpriteSheetsHoldOneShapeAFrameAndRejectUnknownShapes) {
  Picture sheet = DrawPicture(Request("sprite", 128, 32, {{"shape", "flash"}, {"frames", "4"}}));
  bool differ = false;
  for (int y = 0; y < 32 && !differ; ++y)
    for (int x = 0; x < 32 && !differ; ++x) differ = sheet.At(x, y).a != sheet.At(x + 32, y).a;
  EXPECT_TRUE(differ) << "frames of a flash sheet differ";
  Picture fish = DrawPicture(Request("sprite", 64, 32, {{"shape", "fish"}, {"colour", "ff8000"}}));
  EXPECT_GT(fish.At(24, 16).a, 0.9f);
  EXPECT_FLOAT_EQ(fish.At(24, 16).g, fish.At(24, 16).r * 128.0f / 255.0f);
  EXPECT_THROW(DrawPicture(Request("sprite", 8, 8, {{"shape", "cube"}})), PictureRequestError);
  EXPECT_THROW(DrawPicture(Request("sprite", 8, 8, {{"frames", "9"}})), PictureRequestError);
}

// The flash's branches run into its frame's top and bottom; the spark is the same flash fading out there.
TEST(PictureKindsTest, SparkIsTheFlashFadingOutAtItsFramesTopAndBottom) {
  const Picture flash = DrawPicture(Request("sprite", 256, 64, {{"shape", "flash"}, {"frames", "4"}}));
  const Picture spark = DrawPicture(Request("sprite", 256, 64, {{"shape", "spark"}, {"frames", "4"}}));
  float flashEdge = 0, sparkEdge = 0;
  for (int x = 0; x < 256; ++x)
    for (int y : {0, 63}) {
      flashEdge = std::max(flashEdge, flash.At(x, y).a);
      sparkEdge = std::max(sparkEdge, spark.At(x, y).a);
    }
  EXPECT_GT(flashEdge, 0.5f);
  EXPECT_LT(sparkEdge, 0.01f);
  for (int x = 0; x < 256; ++x) EXPECT_FLOAT_EQ(spark.At(x, 32).a, flash.At(x, 32).a) << "the middle is the flash's";
}

// The bolt's glow is laid out as the bolt strip: a band in each half, fading out toward the half's top and
// bottom and toward the strip's two ends, even along the middle part that segments repeat.
TEST(PictureKindsTest, BeamIsABandAHalfWithTheBoltStripsEndCaps) {
  const Picture beam = DrawPicture(Request("sprite", 128, 128, {{"shape", "beam"}}));
  for (int half = 0; half < 2; ++half) {
    SCOPED_TRACE(half);
    const int top = half * 64, middle = top + 32;
    EXPECT_GT(beam.At(64, middle).a, 0.95f);
    EXPECT_LT(beam.At(64, top).a, 0.01f);
    EXPECT_LT(beam.At(64, top + 63).a, 0.01f);
    EXPECT_GT(beam.At(64, middle - 16).a, 0.3f) << "fades, does not stop";
    EXPECT_LT(beam.At(64, middle - 16).a, 0.7f);
    EXPECT_LT(beam.At(0, middle).a, 0.01f);
    EXPECT_LT(beam.At(127, middle).a, 0.01f);
    for (int x = 26; x < 102; ++x) EXPECT_FLOAT_EQ(beam.At(x, middle).a, beam.At(64, middle).a) << x;
  }
}

// A lightning sprite is one bolt from top to bottom that fades out at both ends instead of ending in a cut.
TEST(PictureKindsTest, LightningRunsTopToBottomAndFadesAtItsEnds) {
  Picture bolt = DrawPicture(Request("sprite", 32, 64, {{"shape", "lightning"}}));
  auto rowAlpha = [&](int y) {
    double sum = 0;
    for (int x = 0; x < 32; ++x) sum += bolt.At(x, y).a;
    return sum;
  };
  for (int y = 8; y < 56; ++y) EXPECT_GT(rowAlpha(y), 1.0) << "the bolt crosses row " << y;
  EXPECT_LT(rowAlpha(0), 0.1);
  EXPECT_LT(rowAlpha(63), 0.1);
}

// The fish item mirrors the sprite of a fish that swims left, so the picture must face right: the tail
// fin, tall where it ends, at the left of the opaque span and the head, tapering to its tip, at the right,
// with the eye (a hole inside the body) in the right half.
TEST(PictureKindsTest, FishFacesRight) {
  const int w = 64, h = 32;
  Picture fish = DrawPicture(Request("sprite", w, h, {{"shape", "fish"}}));
  std::vector<double> column(w, 0.0);
  for (int x = 0; x < w; ++x)
    for (int y = 0; y < h; ++y) column[x] += fish.At(x, y).a;
  int first = 0, last = w - 1;
  while (first < w && column[first] < 0.5) ++first;
  while (last > first && column[last] < 0.5) --last;
  ASSERT_GT(last - first, w / 2);
  const int end = (last - first + 1) / 8;
  double tailEnd = 0, headEnd = 0;
  for (int i = 0; i < end; ++i) {
    tailEnd += column[first + i];
    headEnd += column[last - i];
  }
  EXPECT_GT(tailEnd, 1.5 * headEnd) << "the tall end of the tail fin is at the left";

  int eyes = 0;
  for (int y = 3; y + 3 < h; ++y)
    for (int x = 3; x + 3 < w; ++x) {
      const bool enclosed = fish.At(x - 3, y).a > 0.9f && fish.At(x + 3, y).a > 0.9f && fish.At(x, y - 3).a > 0.9f &&
                            fish.At(x, y + 3).a > 0.9f;
      if (enclosed && fish.At(x, y).a < 0.5f) {
        ++eyes;
        EXPECT_GT(x, w / 2) << "the eye at " << x << "," << y;
      }
    }
  EXPECT_GT(eyes, 0) << "the fish has an eye";
}

// A bump map as DDS: the header the loaders need (signed two-channel format, one level) and each texel's
// red and green as signed u and v offsets, 0.5 being none.
TEST(PictureFilesTest, DdsBumpMapKeepsRedAndGreenAsSignedOffsets) {
  Picture p(3, 2, false);
  p.Set(0, 0, Rgba{0.5f, 0.5f, 0, 1});
  p.Set(1, 0, Rgba{1.0f, 0.0f, 0, 1});
  p.Set(2, 0, Rgba{0.75f, 0.25f, 0, 1});
  const std::vector<uint8_t> dds = EncodeDdsBump(p);
  ASSERT_EQ(dds.size(), 128u + 3 * 2 * 2);
  auto dword = [&dds](size_t at) {
    return static_cast<uint32_t>(dds[at] | dds[at + 1] << 8 | dds[at + 2] << 16 | dds[at + 3] << 24);
  };
  EXPECT_EQ(std::string(dds.begin(), dds.begin() + 4), "DDS ");
  EXPECT_EQ(dword(4), 124u);
  EXPECT_EQ(dword(12), 2u);           // height
  EXPECT_EQ(dword(16), 3u);           // width
  EXPECT_EQ(dword(20), 6u);           // pitch
  EXPECT_EQ(dword(80), 0x80000u);     // signed offsets
  EXPECT_EQ(dword(88), 16u);
  EXPECT_EQ(dword(92), 0xFFu);
  EXPECT_EQ(dword(96), 0xFF00u);
  const int8_t* texels = reinterpret_cast<const int8_t*>(dds.data() + 128);
  const int expected[] = {0, 0, 127, -127, 64, -64};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(texels[i], expected[i]) << i;
}

// The ripple height field tiles, and its normal map leans against the slope: red below 0.5 where the
// field rises to the right.
TEST(PicturesTest, RippleTilesAndItsNormalsFollowTheSlope) {
  const Picture heights = DrawPicture(Request("ripple", 64, 64, {{"seed", "2"}}));
  const Picture normals = DrawPicture(Request("ripple", 64, 64, {{"seed", "2"}, {"normals", "25"}}));
  int leaning = 0, rising = 0;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      const double slope = heights.At((x + 1) % 64, y).r - heights.At((x + 63) % 64, y).r;
      if (std::fabs(slope) < 0.02) continue;
      ++rising;
      leaning += (slope > 0) == (normals.At(x, y).r < 0.5f) ? 1 : 0;
    }
  ASSERT_GT(rising, 100);
  EXPECT_EQ(leaning, rising);
  // Across the wrap the field continues as inside it.
  double seam = 0, inside = 0;
  for (int y = 0; y < 64; ++y) {
    seam += std::fabs(heights.At(0, y).r - heights.At(63, y).r);
    inside += std::fabs(heights.At(32, y).r - heights.At(31, y).r);
  }
  EXPECT_LT(seam, 2.5 * inside + 0.5);
  EXPECT_THROW(DrawPicture(Request("ripple", 8, 8, {{"normals", "0"}})), PictureRequestError);
}

// With streaks the ripples become waves across the picture: the field changes far more down a column
// than along a row, and still tiles in both directions.
TEST(PicturesTest, RippleStreaksRunAcrossThePicture) {
  const Picture p = DrawPicture(Request("ripple", 64, 64, {{"seed", "2"}, {"streaks", "16"}}));
  double down = 0, along = 0, seamDown = 0, seamAlong = 0;
  for (int a = 0; a < 64; ++a) {
    for (int b = 0; b + 1 < 64; ++b) {
      down += std::fabs(p.At(a, b + 1).r - p.At(a, b).r);
      along += std::fabs(p.At(b + 1, a).r - p.At(b, a).r);
    }
    seamDown += std::fabs(p.At(a, 0).r - p.At(a, 63).r);
    seamAlong += std::fabs(p.At(0, a).r - p.At(63, a).r);
  }
  EXPECT_GT(down, 3 * along);
  EXPECT_LT(seamDown, 2.5 * down / 63 + 0.5) << "tiles down";
  EXPECT_LT(seamAlong, 2.5 * along / 63 + 0.5) << "tiles along";
  EXPECT_THROW(DrawPicture(Request("ripple", 8, 8, {{"streaks", "1"}})), PictureRequestError);
}

// The seabed's sandy floor starts where asked: below its edge the rows are sand (redder than blue) across
// nearly the whole width, above it water; by default the floor lies lower, leaving those rows water.
TEST(PicturesTest, SeabedFloorLiesWhereAsked) {
  auto sandyShare = [](const Picture& p, int y) {
    int sandy = 0;
    for (int x = 0; x < p.width(); ++x) sandy += p.At(x, y).r > p.At(x, y).b ? 1 : 0;
    return static_cast<double>(sandy) / p.width();
  };
  const Picture raised = DrawPicture(Request("seabed", 300, 200, {{"seed", "3"}, {"floor", "0.6"}}));
  const Picture plain = DrawPicture(Request("seabed", 300, 200, {{"seed", "3"}}));
  EXPECT_GT(sandyShare(raised, 136), 0.8);  // 0.68 of the height
  EXPECT_LT(sandyShare(raised, 100), 0.1);  // 0.5: water above the floor's edge (0.53..0.6)
  EXPECT_LT(sandyShare(plain, 136), 0.1);
  EXPECT_GT(sandyShare(plain, 176), 0.8);  // 0.88
}
