// The arena and its five looks, painted pixel by pixel at 16 pixels per unit.
#include "game/content/arena.h"

#include <cmath>
#include <string>

#include "engine/physics/collider2d.h"
#include "engine/render/paint.h"
#include "game/content/procedural_art.h"
#include "game/sandbox/block_manager.h"
#include "game/sandbox/game_map.h"

namespace content {
namespace {

using art::Hex;
using eng::Color;
using eng::Object;
using eng::RectInt;
using eng::Texture;
using eng::Vector3;
namespace Paint = eng::Paint;
using TexPtr = std::shared_ptr<Texture>;

// Size of the backdrop and the ground strip, in pixels (28 x 16 and 28 x 5 units): wide and tall
// enough for the KillThem layout, which shows more of the arena.
constexpr int kSkyW = 448, kSkyH = 256;
constexpr int kGroundW = 448, kGroundH = 80;
// Props stand a pixel into the ground, so no seam shows.
constexpr float kPropFoot = content::kFloorTopY - 1.0f / 16.0f;

// Builds the gradient and returns it without placing it, so a look can still paint stars into the
// texture before handing it to AddSky.
TexPtr Sky(Color bottom, Color top) {
  TexPtr t = art::NewTexture(kSkyW, kSkyH);
  t->Fill(bottom);
  Paint::VerticalGradient(*t, {0, 0, kSkyW, kSkyH}, bottom, top);
  return t;
}

// Scatters count stars at or above row minY; rows count up from the bottom of the texture. The
// stream is taken by reference, so changing the number of draws here also changes whatever the
// look paints later from the same stream.
void Stars(Texture& t, eng::RandomStream& rng, int count, Color c, int minY) {
  for (int i = 0; i < count; ++i) {
    int x = rng.Range(0, t.width());
    int y = rng.Range(minY, t.height());
    Color k = Paint::Shade(c, rng.Range(0.6f, 1.0f));
    t.SetPixel(x, y, k);
    // About one star in eight becomes a small cross. Its arms have 0.6 of the star's own
    // brightness, so a star shaded to 0.8 gets arms at about 0.48 of the base colour.
    if (rng.value() < 0.12f) {
      t.SetPixel(x + 1, y, Paint::Shade(k, 0.6f));
      t.SetPixel(x - 1, y, Paint::Shade(k, 0.6f));
      t.SetPixel(x, y + 1, Paint::Shade(k, 0.6f));
      t.SetPixel(x, y - 1, Paint::Shade(k, 0.6f));
    }
  }
}

// The ground strip: a top band (grass, leaves, neon, dust) over soil with specks.
TexPtr Ground(Color top, Color topDark, Color soil, Color soilDark, eng::RandomStream& rng, int band = 4) {
  // Row 0 is the deepest soil and row kGroundH - 1 the walkable surface. With the default band of
  // 4, the band fills rows 76 to 79, the dark line is row 75 and the tufts sit in row 74.
  TexPtr t = art::NewTexture(kGroundW, kGroundH);
  t->Fill(soil);
  Paint::VerticalGradient(*t, {0, 0, kGroundW, kGroundH - band}, Paint::Shade(soil, 0.7f), soil);
  // One speck per 18 pixels, which is 448 * 80 / 18 = 1991 draws. They stay below the band and
  // come before the dark line, which therefore covers any speck in its row.
  for (int i = 0; i < kGroundW * kGroundH / 18; ++i)
    t->SetPixel(rng.Range(0, kGroundW), rng.Range(0, kGroundH - band), soilDark);
  Paint::FillRect(*t, {0, kGroundH - band, kGroundW, band}, top);
  Paint::FillRect(*t, {0, kGroundH - band - 1, kGroundW, 1}, topDark);
  // A ragged edge: tufts above the band and notches into the soil.
  for (int x = 0; x < kGroundW; ++x) {
    if (rng.value() < 0.3f) t->SetPixel(x, kGroundH - band - 2, topDark);
  }
  return t;
}

// How far the art reaches from the arena's centre: the camera following an object at a wall or
// under the ceiling still shows art to the edge of its view, in every layout.
constexpr float kArtReach = 40.0f;

// A one-colour block scaled to cover a world rectangle (x0, y0)-(x1, y1) of the look.
Object* Block(Object* look, const std::string& name, Color c, float x0, float y0, float x1, float y1, int order) {
  // The single pixel is 1/16 unit wide, so the scale is the wanted extent times kPixelsPerUnit: a
  // block from x = 12.4 to 40 is scaled by 27.6 * 16 = 441.6. The pivot at the lower left corner
  // lets (x0, y0) serve directly as the position.
  TexPtr t = art::NewTexture(1, 1);
  t->Fill(c);
  Object* o = art::SpriteObject(name, look, t, {x0, y0, 0.0f}, order, {0.0f, 0.0f});
  o->transform()->SetLocalScale({(x1 - x0) * art::kPixelsPerUnit, (y1 - y0) * art::kPixelsPerUnit, 1.0f});
  return o;
}

// The pivot at the top centre puts the strip's top row at kFloorTopY, level with the top face of
// the floor collider that BuildArena makes.
void AddGround(Object* look, const TexPtr& t) {
  art::SpriteObject("Ground", look, t, {0.0f, content::kFloorTopY, 0.0f}, art::kOrderGround, {0.5f, 1.0f});
  // Below the strip, its deepest soil colour down to the reach of the view.
  const float stripBottom = content::kFloorTopY - static_cast<float>(kGroundH) / art::kPixelsPerUnit;
  // The strip is 80 / 16 = 5 units deep, so it ends at -9.7. The block overlaps it by 0.01 to hide
  // a seam and is ordered one lower, so the strip wins in the overlap. One pixel, the middle of
  // the bottom row, decides the colour of the whole block, so whatever a look paints there spreads
  // over all of it.
  Block(look, "Deep Ground", t->GetPixel(kGroundW / 2, 0), -kArtReach, -kArtReach, kArtReach, stripBottom + 0.01f,
        art::kOrderGround - 1);
}
// Centred at y = 1.5, the 28 x 16 unit picture spans x from -14 to 14 and y from -6.5 to 9.5. That
// reaches past the inner wall faces at 12.4, the ceiling at 4.8 and the floor at -4.7, so its
// edges end up behind the frame and the ground.
void AddSky(Object* look, const TexPtr& t) {
  art::SpriteObject("Sky", look, t, {0.0f, 1.5f, 0.0f}, art::kOrderSky, {0.5f, 0.5f});
}

// The walls and the ceiling: solid blocks from their inner faces out to the reach of the view, a
// lit rim along each inner face.
void AddFrame(Object* look, Color body, Color rim) {
  // The rims start one unit below the floor surface, at -5.7, so their lower ends do not stop at
  // the ground line.
  const float x = content::kWallInnerX, y = content::kCeilingY, floor = content::kFloorTopY - 1.0f;
  constexpr float kRim = 2.0f / art::kPixelsPerUnit, kSeam = 0.01f;
  const int order = art::kOrderGround + 1;
  Block(look, "Wall Right", body, x, -kArtReach, kArtReach, kArtReach, order);
  Block(look, "Wall Left", body, -kArtReach, -kArtReach, -x, kArtReach, order);
  // The ceiling reaches 0.01 into both walls so no gap opens at the corners. The blocks share a
  // colour and an order, so the overlap does not show.
  Block(look, "Ceiling", body, -x - kSeam, y, x + kSeam, kArtReach, order);
  // The rims lie outside the inner faces, on top of the wall and ceiling art, and take no room
  // from the play area. They need the higher order because they cover the same pixels as the
  // bodies.
  Block(look, "Wall Right Rim", rim, x, floor, x + kRim, y + kRim, order + 1);
  Block(look, "Wall Left Rim", rim, -x - kRim, floor, -x, y + kRim, order + 1);
  Block(look, "Ceiling Rim", rim, -x - kRim, y, x + kRim, y + kRim, order + 1);
}
// The pivot at the bottom centre makes x the middle of the prop and stands the texture's row 0 at
// kPropFoot, so a prop's picture has to begin at its lowest row.
void AddProp(Object* look, const std::string& name, const TexPtr& t, float x, int order = art::kOrderProps) {
  art::SpriteObject(name, look, t, {x, kPropFoot, 0.0f}, order, {0.5f, 0.0f});
}

// A round-topped tree: trunk and a canopy of overlapping discs, outlined.
TexPtr LeafyTree(Color leaf, Color trunk, eng::RandomStream& rng) {
  TexPtr t = art::NewTexture(40, 56);
  Paint::FillRect(*t, {17, 0, 6, 26}, trunk);
  Paint::FillRect(*t, {21, 0, 2, 26}, Paint::Shade(trunk, 0.75f));
  // The discs come after the trunk and hide its top: the main disc reaches down to about row 21
  // while the trunk runs up to row 25, so no gap can open between them.
  Paint::FillCircle(*t, 20, 36, 15, leaf);
  Paint::FillCircle(*t, 11, 30, 9, leaf);
  Paint::FillCircle(*t, 29, 30, 9, leaf);
  Paint::FillCircle(*t, 24, 42, 8, Paint::Shade(leaf, 1.15f));
  // A speck is painted only where the canopy is already opaque, so none floats beside the tree.
  // Both coordinates are drawn even on a miss, so a tree uses the same number of draws from the
  // look's stream whatever it hits.
  for (int i = 0; i < 40; ++i) {
    int x = rng.Range(6, 34), y = rng.Range(24, 50);
    if (t->GetPixel(x, y).a > 0.5f) t->SetPixel(x, y, Paint::Shade(leaf, 0.8f));
  }
  Paint::Outline(*t);
  return t;
}

// A leafless tree of branching lines.
TexPtr BareTree(Color bark, int seed) {
  // The tree has a stream of its own, made from seed, so it takes no draws from the look's stream
  // and adding or removing one leaves the rest of the look unchanged.
  TexPtr t = art::NewTexture(48, 64);
  eng::RandomStream rng = art::Painter(static_cast<uint64_t>(seed));
  Paint::FillRect(*t, {21, 0, 6, 30}, bark);
  struct Branch { int x, y, dx, dy, len; };
  Branch branches[] = {{24, 28, -1, 1, 16}, {24, 28, 1, 1, 14}, {24, 26, 0, 1, 26}, {22, 18, -1, 1, 10},
                       {26, 20, 1, 1, 12}};
  for (const Branch& b : branches) {
    int x = b.x, y = b.y;
    // A branch climbs one row per step and moves sideways on about 60 percent of them, so one of
    // 16 steps leans roughly 10 pixels. It is three pixels wide for the first half and two after
    // that. Even if every step moved sideways, the longest leaning branch would stay inside the 48
    // pixel canvas.
    for (int i = 0; i < b.len; ++i) {
      Paint::FillRect(*t, {x - 1, y, i < b.len / 2 ? 3 : 2, 1}, bark);
      y += b.dy;
      if (rng.value() < 0.6f) x += b.dx;
    }
  }
  Paint::Outline(*t, 0.7f);
  return t;
}

TexPtr Cloud(Color c) {
  TexPtr t = art::NewTexture(48, 20);
  Paint::FillEllipse(*t, {0, 0, 48, 12}, c);
  Paint::FillCircle(*t, 16, 10, 8, c);
  Paint::FillCircle(*t, 28, 12, 8, c);
  Paint::FillCircle(*t, 37, 8, 6, c);
  // Shades the underside: the bottom row has 0.85 of the cloud's brightness and the colour is back
  // to full by the top of the sixth row, so it meets the body without a step.
  Paint::VerticalGradient(*t, {0, 0, 48, 6}, Paint::Shade(c, 0.85f), c, true);
  return t;
}

// The fill is inset by one pixel on all sides, which leaves a one pixel ring of rim. The diameter
// must therefore be more than 2.
TexPtr Disc(int diameter, Color c, Color rim) {
  TexPtr t = art::NewTexture(diameter, diameter);
  Paint::FillEllipse(*t, {0, 0, diameter, diameter}, rim);
  Paint::FillEllipse(*t, {1, 1, diameter - 2, diameter - 2}, c);
  return t;
}

// ---- the five looks ----

void PaintDefault(Object* look) {
  // Each of the five looks starts a stream from its own seed, 1 to 5, so editing one look does not
  // reshuffle another. Inside a look the order of draws matters: here the two trees come before
  // the ground, so a change to the trees also moves the soil specks.
  eng::RandomStream rng = art::Painter(1);
  AddSky(look, Sky(Hex(0xCDEBFF), Hex(0x5FA8E8)));
  art::SpriteObject("Sun", look, Disc(28, Hex(0xFFE066), Hex(0xFFB62E)), {7.5f, 4.8f, 0.0f}, art::kOrderFar);
  const float clouds[][2] = {{-8.0f, 4.5f}, {-2.5f, 5.6f}, {3.0f, 3.6f}, {10.5f, 5.2f}};
  for (const auto& c : clouds)
    art::SpriteObject("Cloud", look, Cloud(Hex(0xFFFFFF)), {c[0], c[1], 0.0f}, art::kOrderFar);
  // Far hills.
  TexPtr hills = art::NewTexture(kSkyW, 48);
  // The ellipses start below row 0, so only their upper parts show as rounded hills. Their widths
  // overlap, 150 to 180 and 300 to 350, so the chain has no gap at its foot.
  Paint::FillEllipse(*hills, {-40, -30, 220, 78}, Hex(0x8FCB6B));
  Paint::FillEllipse(*hills, {150, -40, 200, 86}, Hex(0x7DBE5C));
  Paint::FillEllipse(*hills, {300, -34, 190, 76}, Hex(0x8FCB6B));
  AddProp(look, "Hills", hills, 0.0f, art::kOrderFar + 1);
  AddProp(look, "ParkTree", LeafyTree(Hex(0x3E9B3A), art::palette::kWoodDark, rng), -7.0f);
  AddProp(look, "ParkTree", LeafyTree(Hex(0x4BAE44), art::palette::kWoodDark, rng), 5.5f);
  // A park bench.
  TexPtr bench = art::NewTexture(32, 14);
  Paint::FillRect(*bench, {2, 0, 3, 8}, Hex(0x4A4A4A));
  Paint::FillRect(*bench, {27, 0, 3, 8}, Hex(0x4A4A4A));
  Paint::FillRect(*bench, {0, 6, 32, 3}, art::palette::kWood);
  Paint::FillRect(*bench, {0, 11, 32, 3}, art::palette::kWood);
  Paint::Outline(*bench);
  AddProp(look, "Bench", bench, -1.5f);
  AddGround(look, Ground(Hex(0x5DBB45), Hex(0x3E8E2F), Hex(0x8B5A2B), Hex(0x6E4520), rng));
  AddFrame(look, Hex(0x8A8F9C), Hex(0xC9CDD6));
}

void PaintAutumn(Object* look) {
  eng::RandomStream rng = art::Painter(2);
  AddSky(look, Sky(Hex(0xFFD9A0), Hex(0xE8864A)));
  art::SpriteObject("Sun", look, Disc(44, Hex(0xFFB347), Hex(0xF08A2C)), {-6.0f, 1.5f, 0.0f}, art::kOrderFar);
  art::SpriteObject("Cloud", look, Cloud(Hex(0xFBE3C4)), {4.0f, 4.8f, 0.0f}, art::kOrderFar);
  art::SpriteObject("Cloud", look, Cloud(Hex(0xFBE3C4)), {-9.5f, 5.5f, 0.0f}, art::kOrderFar);
  AddProp(look, "Bare Tree", BareTree(Hex(0x4A2C1A), 21), -8.0f);
  AddProp(look, "Bare Tree", BareTree(Hex(0x553220), 22), 3.5f);
  AddProp(look, "Bare Tree", BareTree(Hex(0x4A2C1A), 23), 8.5f);
  // A haystack and a scatter of fallen leaves.
  TexPtr hay = art::NewTexture(28, 18);
  // Of the ellipse's 32 rows the lowest 14 fall below the canvas; the remaining 18 fill it exactly
  // and give a flat-bottomed mound.
  Paint::FillEllipse(*hay, {0, -14, 28, 32}, Hex(0xE2B34A));
  Paint::Stripes(*hay, {0, 0, 28, 18}, Hex(0xC6952F), 4, 1, eng::Paint::StripeDirection::Diagonal);
  Paint::Outline(*hay);
  AddProp(look, "Haystack", hay, -2.0f);
  TexPtr ground = Ground(Hex(0xD9682B), Hex(0xA8441C), Hex(0x7A4B2A), Hex(0x5E381E), rng, 5);
  const Color leaves[] = {Hex(0xF2A53A), Hex(0xC2401E), Hex(0xE8D04A)};
  // The leaves land in rows 73 to 79: the five rows of the band, the dark line and the tuft row.
  // The upper bound of an integer Range is exclusive, which is what keeps the index into the three
  // colours valid.
  for (int i = 0; i < 260; ++i)
    ground->SetPixel(rng.Range(0, kGroundW), rng.Range(kGroundH - 7, kGroundH), leaves[rng.Range(0, 3)]);
  AddGround(look, ground);
  // Leaves in the air.
  TexPtr drift = art::NewTexture(kSkyW, 160);
  for (int i = 0; i < 40; ++i) {
    // Row 0 of this layer is at ground level, so starting at row 10 keeps the drifting leaves at
    // least 0.6 units above the ground.
    int x = rng.Range(0, kSkyW), y = rng.Range(10, 160);
    Color c = leaves[rng.Range(0, 3)];
    drift->SetPixel(x, y, c);
    drift->SetPixel(x + 1, y, Paint::Shade(c, 0.8f));
  }
  AddProp(look, "Falling Leaves", drift, 0.0f, art::kOrderFar + 2);
  AddFrame(look, Hex(0x6B4226), Hex(0xA8703E));
}

void PaintGame(Object* look) {
  eng::RandomStream rng = art::Painter(3);
  TexPtr sky = Sky(Hex(0x3A0F5C), Hex(0x0E0322));
  // Row 110 is world height -6.5 + 110 / 16 = 0.375, close to the top of the tallest tower, so the
  // glow at the horizon stays free of stars.
  Stars(*sky, rng, 120, Hex(0xFFFFFF), 110);
  AddSky(look, sky);
  // A striped neon sun sinking behind the horizon.
  TexPtr sun = art::NewTexture(72, 40);
  Paint::FillEllipse(*sun, {0, -32, 72, 72}, Hex(0xFF3FA4));
  Paint::VerticalGradient(*sun, {0, 0, 72, 40}, Hex(0xFF3FA4), Hex(0xFFD23F), true);
  // Cuts see-through slots at rows 2, 7, 12 and 17, with heights 1, 1, 2 and 3, through which the
  // sky shows. It runs last, on the finished gradient.
  for (int y = 2; y < 20; y += 5) Paint::FillRect(*sun, {0, y, 72, 1 + y / 8}, Color::clear());
  AddProp(look, "Neon Sun", sun, 0.0f, art::kOrderFar);
  // Neon tower outlines.
  const float towers[][3] = {{-8.5f, 20, 70}, {-5.5f, 14, 46}, {6.0f, 18, 84}, {9.0f, 12, 40}};
  for (const auto& tw : towers) {
    int w = static_cast<int>(tw[1]), h = static_cast<int>(tw[2]);
    TexPtr t = art::NewTexture(w, h);
    t->Fill(Hex(0x1A0836));
    // Windows sit on a grid of every fourth column and sixth row, inset from the edges. The 20 x
    // 70 tower has 4 x 11 = 44 places, of which about 24 are lit.
    for (int y = 4; y < h - 2; y += 6)
      for (int x = 3; x < w - 3; x += 4)
        if (rng.value() < 0.55f) t->SetPixel(x, y, Hex(0xFFE066));
    Paint::Outline(*t, 1.0f);
    Paint::OutlineOutside(*t, Hex(0x35F2FF));
    AddProp(look, "Neon Tower", t, tw[0]);
  }
  // Floating coin blocks.
  TexPtr block = art::NewTexture(16, 16);
  Paint::FillRect(*block, {0, 0, 16, 16}, Hex(0xF5A623));
  Paint::FillRect(*block, {6, 4, 4, 8}, Hex(0xFFF1B0));
  Paint::Outline(*block);
  art::SpriteObject("Coin Block", look, block, {-2.0f, 1.5f, 0.0f}, art::kOrderProps);
  art::SpriteObject("Coin Block", look, block, {-1.0f, 1.5f, 0.0f}, art::kOrderProps);
  // The grid floor.
  TexPtr ground = art::NewTexture(kGroundW, kGroundH);
  ground->Fill(Hex(0x1A0A33));
  // The gaps between the lines grow by 2 each time, giving rows 79, 77, 73, 67, 59, 49, 37, 23 and
  // 7. The widening towards the bottom makes the floor seem to come nearer.
  for (int y = kGroundH - 1, step = 2; y >= 0; y -= step, step += 2)
    Paint::FillRect(*ground, {0, y, kGroundW, 1}, Hex(0xFF3FA4));
  // Each line ends twice as far from the centre column as it starts: x = 240 at the top goes to
  // 256 at the bottom. The outer ones end beyond the strip; x = 0 runs to -224.
  for (int x = 0; x < kGroundW; x += 16) Paint::Line(*ground, x, kGroundH - 1, (x - kGroundW / 2) * 2 + kGroundW / 2, 0,
                                                      Hex(0xB02E8A));
  Paint::FillRect(*ground, {0, kGroundH - 2, kGroundW, 2}, Hex(0x35F2FF));
  AddGround(look, ground);
  AddFrame(look, Hex(0x1A0836), Hex(0x35F2FF));
}

void PaintSpace(Object* look) {
  eng::RandomStream rng = art::Painter(4);
  TexPtr sky = Sky(Hex(0x141B3A), Hex(0x03040C));
  Stars(*sky, rng, 420, Hex(0xFFFFFF), 0);
  Stars(*sky, rng, 60, Hex(0xFFE8A8), 0);
  AddSky(look, sky);
  // A ringed planet and a far blue world.
  TexPtr planet = art::NewTexture(64, 40);
  Paint::FillCircle(*planet, 32, 20, 14, Hex(0xD98C5F));
  Paint::Stripes(*planet, {0, 0, 64, 40}, Hex(0xB5683F), 6, 2, eng::Paint::StripeDirection::Horizontal);
  Paint::Outline(*planet);
  Paint::FillEllipse(*planet, {2, 16, 60, 8}, Hex(0xE9D6A5));
  // Clearing the inside of the ring also cuts through the planet in rows 18 to 21. The smaller
  // disc painted next closes the middle again and makes the planet stand in front of the ring
  // there.
  Paint::FillEllipse(*planet, {8, 18, 48, 4}, Color::clear());
  Paint::FillCircle(*planet, 32, 20, 9, Hex(0xD98C5F));
  art::SpriteObject("Planet", look, planet, {6.5f, 4.2f, 0.0f}, art::kOrderFar);
  TexPtr world = Disc(24, Hex(0x3C7BE0), Hex(0x1F4A9C));
  Paint::FillEllipse(*world, {5, 9, 9, 6}, Hex(0x4FB35A));
  Paint::FillEllipse(*world, {13, 4, 6, 5}, Hex(0x4FB35A));
  art::SpriteObject("Blue World", look, world, {-7.5f, 5.0f, 0.0f}, art::kOrderFar);
  // Rocks on the regolith.
  TexPtr rock = art::NewTexture(22, 12);
  Paint::FillEllipse(*rock, {0, -10, 22, 22}, Hex(0x7A7F88));
  Paint::FillEllipse(*rock, {4, 6, 8, 5}, Hex(0x9AA0AA));
  Paint::Outline(*rock);
  AddProp(look, "Rock", rock, -4.0f);
  AddProp(look, "Rock", rock, 7.5f);
  TexPtr ground = Ground(Hex(0xA3A8B2), Hex(0x7E838C), Hex(0x6D727B), Hex(0x565A62), rng, 3);
  // Craters: dark bowls with a lit rim.
  for (int i = 0; i < 14; ++i) {
    // x is limited by w so a crater never runs off the side. The highest one starts at row 65 and
    // is 11 rows tall, ending at row 75, just under the dark line in row 76. None goes below row
    // 8, so the pixel AddGround samples in row 0 stays soil.
    int w = rng.Range(14, 34), x = rng.Range(0, kGroundW - w), y = rng.Range(8, kGroundH - 14);
    Paint::FillEllipse(*ground, {x, y, w, w / 3}, Hex(0x8C919B));
    // The bowl shares its lowest row with the lighter ellipse but is two pixels narrower on each
    // side and one row shorter, so the rim shows at the sides and the top.
    Paint::FillEllipse(*ground, {x + 2, y, w - 4, w / 3 - 1}, Hex(0x4E525A));
  }
  AddGround(look, ground);
  AddFrame(look, Hex(0x3A3F4A), Hex(0x8C919B));
}

void PaintHalloween(Object* look) {
  eng::RandomStream rng = art::Painter(5);
  TexPtr sky = Sky(Hex(0x2D1B4E), Hex(0x07071A));
  Stars(*sky, rng, 140, Hex(0xDDD6FF), 90);
  AddSky(look, sky);
  TexPtr moon = Disc(36, Hex(0xF4EBC1), Hex(0xD8CC93));
  Paint::FillCircle(*moon, 12, 22, 4, Hex(0xDCD09C));
  Paint::FillCircle(*moon, 23, 12, 3, Hex(0xDCD09C));
  art::SpriteObject("Moon", look, moon, {-6.5f, 4.5f, 0.0f}, art::kOrderFar);
  // Bats.
  TexPtr bat = art::NewTexture(9, 4);
  const char* rows[] = {"X...X...X", "XX.XXX.XX", ".XXXXXXX.", "...X.X..."};
  // The strings list the top row first while texture rows count from the bottom, hence 3 - y.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 9; ++x)
      if (rows[y][x] == 'X') bat->SetPixel(x, 3 - y, Hex(0x0C0A12));
  const float bats[][2] = {{-3.5f, 5.2f}, {-2.3f, 4.6f}, {2.0f, 5.5f}, {8.0f, 3.8f}};
  for (const auto& b : bats) art::SpriteObject("Bat", look, bat, {b[0], b[1], 0.0f}, art::kOrderFar + 1);
  AddProp(look, "Dead Tree", BareTree(Hex(0x15101C), 51), 8.0f);
  // Tombstones.
  for (int i = 0; i < 4; ++i) {
    TexPtr stone = art::NewTexture(14, 18);
    // Starting six rows below the canvas hides the lower rounded corners, so the stone has a
    // square foot and a round top.
    Paint::FillRoundedRect(*stone, {0, -6, 14, 24}, 6, Hex(0x8A8F9C));
    Paint::FillRect(*stone, {6, 6, 2, 8}, Hex(0x5E6270));
    Paint::FillRect(*stone, {4, 10, 6, 2}, Hex(0x5E6270));
    Paint::VerticalGradient(*stone, {0, 0, 14, 6}, Hex(0x6E7280), Hex(0x8A8F9C), true);
    Paint::Outline(*stone);
    // The stones stand near -8.5, -5.3, -2.1 and 1.1. With up to 0.4 of shift each, two neighbours
    // stay at least 2.4 units apart, well over a stone's width of 0.875.
    AddProp(look, "Tombstone", stone, -8.5f + 3.2f * static_cast<float>(i) + rng.Range(-0.4f, 0.4f));
  }
  // Jack-o'-lanterns.
  TexPtr pumpkin = art::NewTexture(16, 14);
  Paint::FillEllipse(*pumpkin, {0, 0, 16, 13}, Hex(0xF07A1A));
  Paint::FillRect(*pumpkin, {7, 11, 2, 3}, Hex(0x3E7A2A));
  Paint::FillRect(*pumpkin, {4, 6, 2, 2}, Hex(0xFFE066));
  Paint::FillRect(*pumpkin, {10, 6, 2, 2}, Hex(0xFFE066));
  Paint::FillRect(*pumpkin, {4, 3, 8, 1}, Hex(0xFFE066));
  Paint::Outline(*pumpkin);
  AddProp(look, "Pumpkin", pumpkin, -3.2f);
  AddProp(look, "Pumpkin", pumpkin, 5.2f);
  AddGround(look, Ground(Hex(0x2E3B22), Hex(0x1C2615), Hex(0x3A2638), Hex(0x2A1A29), rng));
  AddFrame(look, Hex(0x241A2E), Hex(0x6A5A7A));
}

}  // namespace

Object* BuildMapLook(Object* parent, int map) {
  const GameMap m = static_cast<GameMap>(map);
  Object* look = Object::Create(eng::EnumName(m), parent);
  // A map number outside the enum matches no case and gives an object without any art.
  switch (m) {
    case GameMap::Default: PaintDefault(look); break;
    case GameMap::Autumn: PaintAutumn(look); break;
    case GameMap::Game: PaintGame(look); break;
    case GameMap::Space: PaintSpace(look); break;
    case GameMap::Halloween: PaintHalloween(look); break;
  }
  return look;
}

Object* BuildArena() {
  Object* arena = Object::Create("Arena");
  auto* block = arena->AddComponent<BlockManager>();
  // The looks first: they are the arena's first five children.
  for (int m = 0; m <= static_cast<int>(GameMap::Halloween); ++m) {
    // The index in mapObjects equals the GameMap value, so the order of creation matters. The loop
    // ends at Halloween; a map added after it needs this bound moved and a case in BuildMapLook.
    Object* look = BuildMapLook(arena, m);
    look->SetActive(m == static_cast<int>(GameMap::Default));
    block->mapObjects.emplace_back(look);
  }
  // Thick static boxes whose inner faces bound the play area; thick so nothing tunnels out.
  struct Box { float cx, cy, w, h; };
  // Each centre lies half a thickness outside the face it provides: the floor is centred at -6.7
  // and 4 high, so its top is at -4.7. Floor and ceiling are 40 wide and the walls 24 high, so the
  // boxes overlap at the corners and leave no gap.
  const Box boxes[] = {
      {0.0f, kFloorTopY - 2.0f, 40.0f, 4.0f},           // floor
      {0.0f, kCeilingY + 2.0f, 40.0f, 4.0f},            // ceiling
      {kWallInnerX + 2.0f, 1.0f, 4.0f, 24.0f},          // right wall
      {-kWallInnerX - 2.0f, 1.0f, 4.0f, 24.0f},         // left wall
  };
  for (const Box& b : boxes) {
    Object* o = Object::Create("Block Box", arena);
    // Blocks are "Object"s to the contact routing: a figure slammed into the floor or a wall is
    // hurt as by any hard object (arrows stop in them too).
    o->set_tag("Object");
    o->set_layer(kArenaLayer);
    o->transform()->SetLocalPosition({b.cx, b.cy, 0.0f});
    auto* col = o->AddComponent<eng::BoxCollider2D>();
    col->set_size({b.w, b.h});
    col->set_friction(0.6f);
    o->AddComponent<BlockBoxCollision>();
  }
  // Markers are empty children that carry just a position. They are made after the looks, which
  // keeps the looks the first five children.
  auto marker = [arena](const char* name, Vector3 p) {
    Object* o = Object::Create(name, arena);
    o->transform()->SetLocalPosition(p);
    return o;
  };
  // The order inside these lists counts: right before left here, and top, floor, drill floor
  // below. The drill floor has its own marker although it is at the same height as the floor.
  block->blockX = {marker("Block Right", {kWallInnerX, 0.0f, 0.0f}), marker("Block Left", {-kWallInnerX, 0.0f, 0.0f})};
  block->blockY = {marker("Block Top", {0.0f, kCeilingY, 0.0f}), marker("Block Floor", {0.0f, kFloorTopY, 0.0f}),
                   marker("Block Drill Floor", {0.0f, kFloorTopY, 0.0f})};
  block->offSet = 0.8f;
  // Each entry is a position and a scale, and the first leaves the arena as built. Applied to the
  // arena, the second puts the floor's top at -4.7 * 1.5 - 1.3 = -8.35 and the inner wall faces at
  // 12.4 * 1.5 = 18.6.
  block->MapInfos = {{{0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}}, {{0.0f, -1.3f, 0.0f}, {1.5f, 1.5f, 1.0f}}};
  return arena;
}

}  // namespace content
