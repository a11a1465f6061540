// The pictures the generator draws: named kinds of chosen size, each from a few options, all drawn
// procedurally and deterministically (the same request gives the same pixels on every run).
//
//   landscape  seed=N palette=dawn|day|dusk|night   sky, sun or moon, mountains, hills and a lake;
//              wrap=0|1                              1: continues across its left and right edges
//              bank=RRGGBB bank-top=F                with a bank of that colour in front of the lake, its
//                                                    top between F - 0.05 and F of the height (0.84)
//              sun=X,Y sun-size=F                    the sun's or moon's centre as shares of the width and
//                                                    height (by default drawn from the seed, at 0.33 of
//                                                    the height), its radius as a share of the shorter
//                                                    side (0.07)
//              horizon=F                             the far hills' foot at the share F of the height
//                                                    (0.3..0.86, 0.62); the near hills' and the lake's
//                                                    0.12 of the height lower
//   lakeside   seed=N palette=... shore=F            sky, a low soft-rimmed sun, hills standing on a
//                                                    straight shoreline at the share F of the height
//                                                    (0.2..0.9, 0.65), open water below mirroring them
//   target     from=RRGGBB to=RRGGBB frame=N         square checker, centred circle, coloured corners and a
//                                                    frame N pixels wide (0: none; by default a 50th of the
//                                                    shorter side): shows at a glance how a picture was placed
//   gradient   from=RRGGBB to=RRGGBB angle=DEG       linear gradient (0: left to right, 90: top to bottom)
//   noise      seed=N cells=N                        grey value noise that tiles in both directions
//   haze       seed=N cells=N strength=F             distortion map: red and green around 0.5, tiles
//   flame      tongues=N seed=N                      RGBA flame shape, transparent at the top; N tongues
//                                                    side by side of heights drawn from the seed
//   fire       tongues=N seed=N gather=F             RGBA fire pattern that tiles across: N soft tongues
//                                                    over a glowing bed, alpha the flame's density, colour
//                                                    its heat; tongues lower to the sides by gather (0..1)
//              inset=F fade=F top=F base=F           a fire standing alone instead: shares of the width
//                                                    clear at each side and of the height above and below
//                                                    it, fading out over the share fade of its width
//              below=F                               and over the share F of the height under its base
//                                                    (at most base; by default base / 3)
//   fireplace  seed=N                                a brick fireplace on a room's wall, its dark opening
//                                                    over the lower part of the picture
//              mantel=F floor=F                      the mantel shelf's top (0.05..0.4, 0.25) and the
//                                                    opening's floor (0.5..0.96, 0.96) as shares of the
//                                                    height; the arch follows the mantel, floorboards
//                                                    lie below a hearth that ends above the bottom edge
//   glyphs     seed=N                                white glyphs on transparent, height/width + 2 equal
//                                                    horizontal bands, one glyph a band
//   lens       variant=1|2                           RGBA highlight overlay of a glass ball
//   shadow     (none)                                RGBA soft elliptic shadow
//   waterline  shore=F rise=F                        RGBA effect mask of a lakeside's water: white, clear
//                                                    down to the shoreline at the share F of the height
//                                                    (0.2..0.9, 0.65), opaque from the share rise below it
//                                                    (0..0.2, 0.03) on, rising smoothly between
//   stars      seed=N count=N frame=0|1|2            RGBA tile of soft four-pointed stars that tiles in both
//              colour=RRGGBB                         directions; the frames are three twinkle phases
//   mask       shape=ellipse centre=X,Y size=W,H     white, alpha a soft ellipse (shares of the picture) or
//              shape=band span=T,B soft=F            a band across the width; edges fade over soft (0.3)
//   body, wing, clockface, hand, leaf                the 3D objects' textures (object_pictures.h)
//   sprite, bolt                                     particle pictures (sprite_kinds.h)
//   seabed, ripple                                   water pictures (water_pictures.h)
#pragma once

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "picgen/picture.h"

struct PictureRequest {
  std::string kind;
  int width = 0;
  int height = 0;
  std::map<std::string, std::string> options;
};

// Bad requests: an unknown kind or option, a malformed value or size.
class PictureRequestError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// "<W>x<H>", each 1..8192.
void ParsePictureSize(const std::string& text, int* width, int* height);
// kind, size, then name=value options.
PictureRequest ParsePictureRequest(const std::vector<std::string>& args);

// Draws the picture; throws PictureRequestError for an unknown kind or an option the kind does not take.
Picture DrawPicture(const PictureRequest& request);
std::vector<std::string> PictureKinds();

// Band count of a glyph sheet of that size.
int GlyphBandCount(int width, int height);

// Value noise in 0..1 over the unit square with `cells` lattice cells a side at the first of four
// octaves; periodic in u and v with period 1, so that pictures made from it tile.
double TileableNoise(double u, double v, int cells, uint32_t seed);
