// Water: the picture seen through a water surface. A tiling bump picture perturbs the lookup by its slope
// turned by BampTrans, which rotates over time, a wave runs along Direction1 with the displacement
// Direction2, and the surface is tinted by Color, darkened by its turned slope and lit by a highlight along
// Vhalf as far as Shadows says, so that the relief's light and shade move with the turning.
// P1 and P2 are the numerator and denominator of a perspective row map: the bump lies on a plane seen in
// perspective, at its own size at the bottom row and foreshortened towards the top.
// "MainNoMask" and "MainFXNoMask" are the twins the item draws with when it has no mask and Shadows is 0:
// every point is covered and the slope and highlight terms are nothing, so both write the tinted water
// opaque without reading a mask, blending or lighting.
// "MainUnlit" and "MainFXUnlit" are the twins of "Main" and "MainFX" it draws with when it has a mask and
// Shadows is 0: the same mask and blend, without the slope and highlight terms, which are then nothing.

float2 Scale = {1, 1};
texture BumpMap;
float4 BampTrans = {0.02, 0, 0, 0.02};
float3 P1 = {-0.998, -1, -0.998};
float3 P2 = {1, 1.0327, 1};
float Time = 0;
float2 Direction1 = {-34.82, -29.22};
float2 Direction2 = {-0.0019, -0.0016};
float Shadows = 0;
float3 Vhalf = {0.4472, 0.8944, 0};
float3 Color = {1, 1, 1};
texture Mask;
texture Background;

sampler BumpSampler = sampler_state {
  Texture = <BumpMap>;
  AddressU = WRAP;
  AddressV = WRAP;
  MinFilter = LINEAR;
  MagFilter = LINEAR;
  MipFilter = NONE;
};
sampler BackgroundSampler = sampler_state {
  Texture = <Background>;
  AddressU = MIRROR;
  AddressV = MIRROR;
  MinFilter = LINEAR;
  MagFilter = LINEAR;
  MipFilter = NONE;
};
sampler MaskSampler = sampler_state {
  Texture = <Mask>;
  AddressU = CLAMP;
  AddressV = CLAMP;
  MinFilter = LINEAR;
  MagFilter = LINEAR;
  MipFilter = NONE;
};

// Where uv lies on the water plane, in picture units at the bottom row. The perspective row map
// D(v) = (P1.x v + P1.y) / (P2.x v + P2.y), taken relative to the bottom row and divided by its slope there,
// is (v - 1) k with k = (P2.x + P2.y) / (P2.x v + P2.y), the numerator cancelling: every row is scaled by
// its k about the bottom row's middle, across and along, so that the bottom keeps the picture's scale and
// rows above it are narrowed by k and squeezed by k squared. (D itself, as a row, would lay the whole
// picture on nearly one line of the bump, which draws it as vertical streaks.)
float2 Plane(float2 uv) {
  float k = (P2.x + P2.y) / mad(P2.x, uv.y, P2.y);
  return mad(uv - float2(0.5, 1), k, float2(0.5, 1));
}

// The bump's signed slope at uv.
float2 Bump(float2 uv) {
  return mad(tex2D(BumpSampler, Plane(uv) * Scale).rg, 2, -1);
}

// The slope n turned by BampTrans (row vector times matrix): the bump's displacement of the lookup.
float2 Turned(float2 n) {
  return mad(n.x, BampTrans.xy, n.y * BampTrans.zw);
}

// The picture seen through the surface of bump n at uv, tinted.
float3 Seen(float2 uv, float2 n) {
  float2 d = mad(Direction2, sin(dot(uv, Direction1) + Time), Turned(n));
  return tex2D(BackgroundSampler, uv + d).rgb * Color;
}

// x to the 32nd power by five squarings: pow compiles to a logarithm and an exponential, which cost a
// software rasteriser several times as much for every pixel.
float Pow32(float x) {
  float x2 = x * x;
  float x4 = x2 * x2;
  float x8 = x4 * x4;
  float x16 = x8 * x8;
  return x16 * x16;
}

float3 Water(float2 uv) {
  float2 n = Bump(uv);
  float3 c = Seen(uv, n);
  // The relief as the turning leaves it now (the turn alone, without the amplitude): its shade and highlight
  // move over the picture instead of standing where the bump picture has them.
  float2 t = Turned(n) * rsqrt(max(dot(BampTrans.xy, BampTrans.xy), 1e-12));
  float slope = saturate(t.x + t.y);
  float highlight = Pow32(saturate(dot(normalize(float3(t, 1)), Vhalf)));
  return c * (1 - Shadows * slope) + highlight * Shadows;
}

float4 WaterPS(float2 uv : TEXCOORD0) : COLOR0 {
  return float4(Water(uv), tex2D(MaskSampler, uv).a);
}

float4 WaterNoMaskPS(float2 uv : TEXCOORD0) : COLOR0 {
  return float4(Seen(uv, Bump(uv)), 1);
}

float4 WaterFXPS(float2 uv : TEXCOORD0) : COLOR0 {
  float3 scene = tex2D(BackgroundSampler, uv).rgb;
  return float4(lerp(scene, Water(uv), tex2D(MaskSampler, uv).a), 1);
}

float4 WaterUnlitPS(float2 uv : TEXCOORD0) : COLOR0 {
  return float4(Seen(uv, Bump(uv)), tex2D(MaskSampler, uv).a);
}

float4 WaterFXUnlitPS(float2 uv : TEXCOORD0) : COLOR0 {
  float3 scene = tex2D(BackgroundSampler, uv).rgb;
  return float4(lerp(scene, Seen(uv, Bump(uv)), tex2D(MaskSampler, uv).a), 1);
}

technique Main {
  pass P0 {
    AlphaBlendEnable = TRUE;
    SrcBlend = SRCALPHA;
    DestBlend = INVSRCALPHA;
    BlendOp = ADD;
    CullMode = NONE;
    ZEnable = FALSE;
    PixelShader = compile ps_2_0 WaterPS();
  }
}

technique MainFX {
  pass P0 {
    AlphaBlendEnable = FALSE;
    CullMode = NONE;
    ZEnable = FALSE;
    PixelShader = compile ps_2_0 WaterFXPS();
  }
}

technique MainUnlit {
  pass P0 {
    AlphaBlendEnable = TRUE;
    SrcBlend = SRCALPHA;
    DestBlend = INVSRCALPHA;
    BlendOp = ADD;
    CullMode = NONE;
    ZEnable = FALSE;
    PixelShader = compile ps_2_0 WaterUnlitPS();
  }
}

technique MainFXUnlit {
  pass P0 {
    AlphaBlendEnable = FALSE;
    CullMode = NONE;
    ZEnable = FALSE;
    PixelShader = compile ps_2_0 WaterFXUnlitPS();
  }
}

technique MainNoMask {
  pass P0 {
    AlphaBlendEnable = FALSE;
    CullMode = NONE;
    ZEnable = FALSE;
    PixelShader = compile ps_2_0 WaterNoMaskPS();
  }
}

technique MainFXNoMask {
  pass P0 {
    AlphaBlendEnable = FALSE;
    CullMode = NONE;
    ZEnable = FALSE;
    PixelShader = compile ps_2_0 WaterNoMaskPS();
  }
}
