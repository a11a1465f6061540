// What the demo scene holds (demo.scene), for the tests that load its document.
#pragma once

#include <algorithm>

#include "platform/types.h"

struct DemoSlide {
  const char16_t* name;
  const char16_t* picture;  // the picture's key name (stamp 0)
  UINT fadeIn, show, fadeOut;
  UINT width, height;  // of the picture
};

const DemoSlide kDemoSlides[] = {
    {u"Dusk over the lake", u"demo\\dusk.jpg", 2, 8, 1, 1600, 1200},
    {u"Daybreak on the lake", u"demo\\daybreak.jpg", 1, 6, 2, 1000, 1400},
    {u"Night panorama", u"demo\\night.png", 3, 10, 3, 2400, 800},
    {u"Bright morning", u"demo\\morning.jpg", 0, 5, 1, 1024, 1024},
    {u"Butterflies over the meadow", u"demo\\meadow.jpg", 1, 9, 1, 1366, 768},
    {u"The clock", u"demo\\clock.png", 1, 7, 1, 1500, 1000},
    {u"Autumn leaves", u"demo\\autumn.jpg", 1, 9, 2, 1100, 1400},
    {u"Sky over the lake", u"demo\\lake_sky.jpg", 1, 8, 1, 1600, 800},
    {u"Rain over the hills", u"demo\\rain_hills.jpg", 1, 8, 1, 1280, 1024},
    {u"Sparks at night", u"demo\\night_sparks.jpg", 1, 8, 1, 1440, 1000},
    {u"Ripples in the light", u"demo\\dusk.jpg", 1, 6, 1, 1600, 1200},
    {u"Morning water", u"demo\\lake_morning.jpg", 1, 6, 1, 1600, 1100},
    {u"Twinkling night", u"demo\\stars.jpg", 1, 6, 1, 1600, 1040},
    {u"Night fire", u"demo\\night.png", 1, 6, 1, 2400, 800},
    {u"Code in the night", u"demo\\street.jpg", 1, 8, 1, 1600, 900},
    {u"Mirror lake", u"demo\\lake.jpg", 1, 8, 1, 1600, 1000},
    {u"Rain on the pond", u"demo\\pond.jpg", 1, 8, 1, 1200, 1000},
    {u"Glass ball, upright", u"demo\\upright.jpg", 1, 7, 1, 900, 1200},
    {u"Glass ball, wide", u"demo\\wide.jpg", 1, 7, 1, 1800, 1000},
    {u"Fire in the hearth", u"demo\\fireplace.jpg", 1, 8, 1, 1400, 1000},
    {u"Under the sea", u"demo\\seabed.jpg", 1, 8, 1, 1500, 900},
};

// Where the lake of "Morning water" begins, as a share of its picture's height: its shoreline. The slide's
// water effects are masked to what lies below it.
const double kMorningWaterShore = 0.58;

struct DemoTrack {
  const char16_t* name;
  const char16_t* file;
  UINT milliseconds;  // 22050 Hz mono 16-bit
};

const DemoTrack kDemoTracks[] = {
    {u"Chime", u"tones/chime.wav", 1600},
    {u"Low bell", u"tones/bell.wav", 2400},
};

// The screen shapes the scene is composed for, from 5:4 to 21:9 (2560 x 1080 is 64:27), at a size each that
// users have.
struct ScreenShape {
  const char* name;
  UINT width, height;
};

const ScreenShape kScreenShapes[] = {
    {"4x3", 1024, 768}, {"5x4", 1280, 1024}, {"16x10", 1920, 1200}, {"16x9", 1920, 1080}, {"21x9", 2560, 1080},
};

// The part of a picture that Fill keeps on every one of those screens, as shares of its width and height:
// the centred min(1, (5/4) / a) of its width (5:4 is the narrowest) and min(1, a / (64/27)) of its height
// (21:9 the widest), for its aspect a (width over height). What a slide is about lies in it.
struct SafeArea {
  double left, top, right, bottom;
};

inline SafeArea SafeAreaOf(double width, double height) {
  const double a = width / height;
  const double across = std::min(1.0, (5.0 / 4.0) / a), down = std::min(1.0, a / (64.0 / 27.0));
  return SafeArea{(1 - across) / 2, (1 - down) / 2, (1 + across) / 2, (1 + down) / 2};
}
