// Pictures of water, drawn procedurally like every kind:
//
//   seabed  seed=N floor=F         opaque underwater view: light shafts from the surface, a sandy floor
//                                  with stones, swaying weed and rising bubbles; the floor's wavy
//                                  edge lies from F - 0.07 down to F of the height (F 0.4..0.95,
//                                  by default 0.8)
//   ripple  seed=N normals=A       grey height field of crossing ripples that tiles in both directions;
//                                  with normals=A (1..100) the picture is instead its normal map at that
//                                  amplitude: x in red, y in green, around 0.5 (a .dds file keeps red and
//                                  green as the signed offsets of a bump map); streaks=N (2..128)
//                                  turns the ripples into waves across the picture, N/2 to N of them
//                                  down its height
#pragma once

#include "picgen/picture_kinds.h"

Picture SeabedPicture(const PictureRequest& r);
Picture RipplePicture(const PictureRequest& r);
