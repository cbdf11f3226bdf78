// The characters' pictures as rows. Palette slots of every row: s skin, c shirt, p pants, f shoes,
// h hair (crest, fur, stalk...), a accent, e eyes. Flags a look may carry: grin, berries, sleeves,
// robot, fists, sneakers. Heads are painted with the look's hair in the place a row leaves for it.
#include "game/content/character_art.h"

#include <map>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "game/pixelart/pixel_art.h"

namespace content {

namespace {

using namespace pixelart;

// A solid fill with a light top and a darker bottom (two shades per material).
Look Body(char slot) { return {Fill(All(), slot), Gradient(All(), Ink(slot, 0.82f), Ink(slot, 1.08f)).OverOpaque()}; }

// The eye row of most heads.
const Expr kEyeRow = H * 5 / 9;

// A pair of pupils two pixels either side of the centre, optionally on whites.
Look Eyes(Expr y, bool whites) {
  // Mirroring maps column x to W - 1 - x, so one dot makes both eyes: columns 2 and 6 on a head 9
  // wide, 3 and 6 on one 10 wide.
  if (!whites) return {Dot(W / 2 - 2, y, 'e').Mirrored()};
  // With whites, the white columns stand where the plain pupils would and are two rows tall, y and
  // y + 1. The pupils move one column inwards, next to the whites: on a head 10 wide the whites
  // are columns 3 and 6 and the pupils columns 4 and 5.
  return {Dot(W / 2 - 2, y, kWhite).Mirrored(), Dot(W / 2 - 2, y + 1, kWhite).Mirrored(),
          Dot(W / 2 - 1, y, 'e').Mirrored()};
}

// A small smile: three pixels (two on an even width) with raised corners.
Look Smile(Expr y, Ink ink) {
  // The mirrored box overlaps itself at the centre. On width 9 it covers columns 3 and 4 and their
  // images 5 and 4, with the corners at 2 and 6. On width 10, columns 4 and 5 mirror onto each
  // other and the corners are at 3 and 6.
  return {Fill(Box(W / 2 - 1, y, W / 2 + 1, y + 1), ink).Mirrored(), Dot(W / 2 - 2, y + 1, ink).Mirrored()};
}

// The smile, or for grinning looks a wide mouth full of teeth.
Look Mouth(Expr y, Ink ink) {
  // Holds both mouths at once, because the row is built before any look is known. The "grin" flag
  // set by ContextOf picks one of them when the row is drawn. The Human and Log rows are the ones
  // that call this function; on the other heads bigGrin changes nothing.
  Look m;
  for (const Op& op : Smile(y, ink)) m.push_back(op.Unless("grin"));
  // The grin spans columns 1 to W - 2 on row y. The row above holds teeth from column 2 to W - 3,
  // closed by one ink pixel at either end.
  for (const Op& op : Look{Fill(Box(1, y, W / 2 + 1, y + 1), ink).Mirrored(),
                           Fill(Box(2, y + 1, W / 2 + 1, y + 2), kWhite).Mirrored(), Dot(1, y + 1, ink).Mirrored()})
    m.push_back(op.When("grin"));
  return m;
}

// Two rows of mouth from x0 to x1 (excluded), every other pixel of the upper one a tooth.
Look Teeth(Expr y, Expr x0, Expr x1, Ink mouth) {
  // The dark box goes first and the teeth are striped over its upper row. The Hammerhead look, 13
  // wide, passes y = 1, x0 = 4 and x1 = 9: the mouth fills columns 4 to 8 on rows 1 and 2, and the
  // teeth stand on row 2.
  return {Fill(Box(x0, y, x1, y + 2), mouth), Stripes(Box(x0, y + 1, x1, y + 2), kWhite, 2, 1, Direction::Vertical)};
}

struct HeadRow {
  HeadKind kind;
  // Written in terms of W and H, which take the size of the canvas being drawn, so a row isn't
  // tied to one head size. The eye row H * 5 / 9, for instance, is 4 at height 8, 5 at heights 9
  // and 10, and 6 at height 11.
  Look look;
};

// Row 0 is the bottom of the picture and H - 1 the top. Operations are painted in list order: a
// base shape, then shading and features over it, with kClear cutting pieces out of the silhouette.
// An operation moved ahead of one that covers the same pixels disappears under it.
const std::vector<HeadRow>& HeadRows() {
  // Goes into the rows while they are built on the first call; later calls return the same vector.
  const Ink pink = Rgb(0xF29AB0);
  // Human and Crest are the rows with a Part("hair") place, so a hair kind given to any other head
  // isn't drawn. Human has it before the eyes and mouth, which therefore stay on top of the hair.
  // Crest has it last, after the dithers that cut its spikes, so they can't cut the hair too.
  static const std::vector<HeadRow> rows = {
      {HeadKind::Human,
       Look{RoundRect(All(), 1, 's'), Gradient(All(), Ink('s', 0.86f), Ink('s', 1.05f)).OverOpaque(), Part("hair")} +
           Eyes(kEyeRow, false) + Mouth(2, Ink('s', 0.45f))},
      {HeadKind::Robot,
       Body('s') + Look{Fill(Box(1, kEyeRow - 1, W - 1, kEyeRow + 1), Ink('a', 0.7f)),  // visor
                        Dot(2, kEyeRow, 'a').Mirrored(),
                        Stripes(Box(2, 1, W - 2, 2), Ink('s', 0.5f), 2, 1, Direction::Vertical),  // grille
                        Fill(Row(H - 1), kClear), Dot(W / 2, H - 1, 'a')}},                       // antenna
      {HeadKind::Crest,
       Body('h') + Look{Dither(Row(H - 1), kClear, {".xx"}), Dither(Row(H - 2), kClear, {"..x"}),  // swept spikes
                        Ellipse(Box(1, 0, W - 1, H * 2 / 3), 's')} +
           Eyes(kEyeRow, true) + Look{Dot(W / 2, kEyeRow - 2, Ink('s', 0.4f))} + Smile(1, Ink('s', 0.45f)) +
           Look{Part("hair")}},
      {HeadKind::Round,
       Look{Ellipse(All(), 's'), Gradient(All(), Ink('s', 0.8f), Ink('s', 1.1f)).OverOpaque(),
            Dot(2, H - 3, Ink('s', 1.3f))} +
           Eyes(kEyeRow - 1, true) + Smile(2, Ink('s', 0.4f))},
      {HeadKind::Log,
       Body('s') + Look{Stripes(Box(1, 0, W, H - 2), Ink('s', 0.85f), 3, 1, Direction::Vertical),  // grain
                        Fill(Box(0, H - 2, W, H), 'a'),                                             // cut top
                        Dot(W / 2, H - 1, Ink('a', 0.7f)), Dot(W / 2 - 1, H - 2, Ink('a', 0.8f)),
                        Fill(Box(W / 2 - 2, kEyeRow, W / 2 - 1, kEyeRow + 2), 'e'),
                        Fill(Box(W / 2 + 2, kEyeRow, W / 2 + 3, kEyeRow + 2), 'e')} +
           Mouth(2, Ink('s', 0.35f))},
      {HeadKind::Shark,
       Body('s') + Look{Fill(Box(0, 0, W, H / 3), 'a'),  // pale jaw
                        Fill(Box(0, H - 1, W / 2 - 1, H), kClear), Fill(Box(W / 2 + 2, H - 1, W, H), kClear),  // fin
                        Fill(Box(0, H - 2, W / 2 - 2, H - 1), kClear), Fill(Box(W / 2 + 2, H - 2, W, H - 1), kClear),
                        Dot(1, kEyeRow, 'e').Mirrored()} +
           Teeth(1, 2, W - 2, Ink('s', 0.35f))},
      {HeadKind::Hammerhead,
       Body('s') + Look{Fill(Box(0, 0, 3, H - 3), kClear).Mirrored(),  // the hammer's ends stand out
                        Dot(0, H - 2, 'e').Mirrored(), Fill(Box(3, 0, W - 3, 2), 'a')} +
           Teeth(1, 4, W - 4, Ink('s', 0.35f))},
      {HeadKind::Croc,
       Body('s') + Look{Fill(Box(0, 0, W, 3), 'a'),                                       // jaw
                        Fill(Box(0, H - 1, 2, H), kClear).Mirrored(), Fill(Box(4, H - 1, W - 4, H), kClear),  // brows
                        Dot(2, H - 2, kWhite).Mirrored(), Dot(3, H - 2, 'e').Mirrored(),
                        Fill(Row(3), Ink('s', 0.4f)), Stripes(Row(3), kWhite, 2, 1, Direction::Vertical),  // teeth
                        Dot(W / 2 - 1, 1, Ink('a', 0.5f)), Dot(W / 2 + 1, 1, Ink('a', 0.5f))}},           // nostrils
      {HeadKind::Fruit,
       Look{Ellipse(Box(0, 0, W, H - 1), 's'),
            Gradient(Box(0, 0, W, H - 1), Ink('s', 0.82f), Ink('s', 1.1f)).OverOpaque(), Fill(Row(H - 1), kClear),
            Dot(W / 2, H - 1, Ink('h', 0.6f)), Dot(W / 2 + 1, H - 1, 'h'), Dot(W / 2 + 2, H - 1, 'h'),  // stalk
            Dot(2, 3, Ink('s', 0.9f)), Dot(W - 3, 4, Ink('s', 0.9f))} +                               // peel
           Eyes(kEyeRow - 1, true) + Smile(2, Ink('s', 0.4f))},
      {HeadKind::Cup,
       Look{Fill(Box(0, 0, W - 2, H), 's'), Gradient(Box(0, 0, W - 2, H), Ink('s', 0.85f), 's').OverOpaque(),
            Fill(Box(0, H - 2, W - 2, H), 'h'), Dot(2, H - 1, 'a'), Dot(3, H - 1, 'a'),  // coffee and froth
            Fill(Box(W - 2, 2, W, 6), Ink('s', 0.9f)), Dot(W - 2, 3, kClear), Dot(W - 2, 4, kClear),  // handle
            Dot((W - 2) / 2 - 2, kEyeRow - 1, 'e'), Dot((W - 2) / 2 + 2, kEyeRow - 1, 'e'),
            Fill(Box((W - 2) / 2 - 1, 2, (W - 2) / 2 + 2, 3), 'h')}},
      {HeadKind::Cat,
       Body('s') + Look{Fill(Box(2, H - 1, W - 2, H), kClear), Fill(Box(3, H - 2, W - 3, H - 1), kClear),  // ears
                        Dot(1, H - 2, pink).Mirrored(), Fill(Box(2, 0, W - 2, 3), 'a')} +
           Eyes(kEyeRow - 1, false) +
           Look{Dot(W / 2, 3, pink), Fill(Box(0, 2, 1, 4), Ink('a', 0.8f)).Mirrored(),  // nose, whiskers
                Stripes(Box(1, H - 3, W, H - 2), Ink('s', 0.75f), 3, 1, Direction::Vertical)}},
      {HeadKind::Elephant,
       Body('s') + Look{Fill(Box(0, 0, 2, 1), kClear).Mirrored(), Fill(Box(0, H - 1, 2, H), kClear).Mirrored(),  // ears
                        Fill(Box(0, 1, 1, H - 1), Ink('h', 0.9f)).Mirrored(),
                        Fill(Box(1, 1, 2, H - 1), Ink('h', 1.05f)).Mirrored(),
                        Fill(Box(W / 2, 0, W / 2 + 1, 4), Ink('s', 0.8f)),  // trunk
                        Fill(Box(W / 2 - 1, 0, W / 2, 4), Ink('s', 0.92f)),
                        Dot(3, H - 2, 'a').When("berries"), Dot(W - 4, H - 3, 'a').When("berries")} +
           Eyes(kEyeRow, false)},
      {HeadKind::Monkey,
       Body('s') + Look{Dot(0, H - 1, kClear).Mirrored(), Dot(0, 0, kClear).Mirrored(),
                        Ellipse(Box(2, 0, W - 2, H - 2), 'a'), Dot(0, kEyeRow, 'a').Mirrored()} +  // face and ears
           Eyes(kEyeRow, false) + Look{Fill(Box(W / 2 - 1, 3, W / 2 + 1, 4), Ink('a', 0.6f))} +
           Smile(1, Ink('s', 0.6f))},
      {HeadKind::Brain,
       Look{RoundRect(All(), 2, 's'), Dither(Box(0, H / 2, W, H), 'h', {"...", ".x.", "...", "x.."}),  // folds
            Fill(Box(W / 2, H - 2, W / 2 + 1, H), Ink('h', 0.8f))} +
           Eyes(3, true) + Smile(1, Ink('s', 0.45f))},
      {HeadKind::Jaw,
       Look{RoundRect(All(), 1, 's'), Gradient(All(), Ink('s', 0.85f), Ink('s', 1.08f)).OverOpaque(),
            Fill(Box(1, 1, W - 1, 5), Ink('s', 0.25f)),  // the open mouth and its fangs
            Stripes(Box(1, 4, W - 1, 5), 'a', 2, 1, Direction::Vertical),
            Stripes(Box(2, 1, W - 1, 2), 'a', 2, 1, Direction::Vertical)} +
           Eyes(H - 3, true)},
      {HeadKind::Dummy,
       Body('s') + Look{Circle(W / 2, H / 2, 3.0f, 'a'), Circle(W / 2, H / 2, 2.0f, Ink('s', 0.3f)),  // target
                        Circle(W / 2, H / 2, 1.0f, 'a')}},
      {HeadKind::Frost,
       Body('s') + Look{Fill(Box(0, H - 2, W, H), 'a'), Dither(Row(0), kClear, {"x.x"}),  // snow cap, icicles
                        Dot(2, H - 3, 'a').Mirrored()} +
           Eyes(kEyeRow, false) + Smile(2, Ink('e', 1.2f))},
      // The titans' heads, drawn for a canvas of about 22 pixels.
      {HeadKind::Speaker,
       Body('s') + Look{Frame(All(), Ink('s', 0.7f)),                                   // cabinet
                        Circle(W / 2, H * 3 / 8, 7.0f, Ink('a', 0.45f)), Circle(W / 2, H * 3 / 8, 5.5f, 'a'),
                        Circle(W / 2, H * 3 / 8, 3.0f, Ink('a', 0.7f)), Circle(W / 2, H * 3 / 8, 1.5f, Ink('a', 0.35f)),
                        Circle(W / 2, H * 4 / 5, 2.5f, Ink('a', 0.45f)), Circle(W / 2, H * 4 / 5, 1.5f, 'a'),  // tweeter
                        Dot(2, H - 3, 'e').Mirrored()}},                                   // two lights
      {HeadKind::Tv,
       Body('s') + Look{Fill(Row(H - 1), kClear), Fill(Row(H - 2), kClear), Fill(Row(H - 3), kClear),  // room for the aerial
                        Line({W / 2 - 1, H - 4}, {W / 2 - 5, H - 1}, 'h'), Line({W / 2, H - 4}, {W / 2 + 4, H - 1}, 'h'),
                        Fill(Box(2, 2, W - 5, H - 6), Ink('a', 0.35f)),                         // screen
                        Fill(Box(3, 3, W - 6, H - 7), 'a'),
                        Stripes(Box(3, 3, W - 6, H - 7), Ink('a', 0.85f), 2),                   // scan lines
                        Fill(Box(5, H / 2, 7, H / 2 + 2), 'e'), Fill(Box(W - 10, H / 2, W - 8, H / 2 + 2), 'e'),
                        Fill(Box(7, 5, W - 10, 6), 'e'),                                        // a flat mouth
                        Dot(W - 3, H - 8, Ink('h', 1.2f)), Dot(W - 3, H - 11, Ink('h', 1.2f)), // knobs
                        Stripes(Box(W - 4, 3, W - 2, 7), Ink('s', 0.6f), 2)}},
      {HeadKind::Camera,
       Body('s') + Look{Fill(Box(0, H - 4, W / 2 - 2, H), kClear), Fill(Box(W - 5, H - 4, W, H), kClear),  // flash bump
                        Fill(Box(W / 2 - 2, H - 4, W - 5, H), Ink('s', 0.8f)),
                        Circle(W / 2, H * 2 / 5, 7.0f, Ink('h', 0.6f)), Circle(W / 2, H * 2 / 5, 5.5f, 'h'),  // lens
                        Circle(W / 2, H * 2 / 5, 4.0f, 'a'), Circle(W / 2, H * 2 / 5, 2.0f, Ink('a', 0.35f)),
                        Dot(W / 2 - 2, H * 2 / 5 + 2, kWhite), Dot(2, H - 6, Rgb(0xE02020)),  // glint, record light
                        Fill(Box(W - 5, H - 7, W - 2, H - 5), Rgb(0xE8F4FF))}},
      {HeadKind::Clock,
       Look{Circle(W / 2, H / 2, 11.0f, 'h'), Circle(W / 2, H / 2, 9.0f, 's'),  // rim and face
            Gradient(All(), Ink('s', 0.88f), 's').OverOpaque(),
            Fill(Box(W / 2 - 1, H - 4, W / 2 + 1, H - 2), 'e'), Fill(Box(W / 2 - 1, 2, W / 2 + 1, 4), 'e'),  // 12, 6
            Fill(Box(2, H / 2 - 1, 4, H / 2 + 1), 'e'), Fill(Box(W - 4, H / 2 - 1, W - 2, H / 2 + 1), 'e'),  // 9, 3
            Line({W / 2, H / 2}, {W / 2, H - 6}, 'e', 1.5f), Line({W / 2, H / 2}, {W - 7, H / 2 - 3}, 'a', 1.5f),
            Circle(W / 2, H / 2, 1.5f, 'a')}},
      {HeadKind::Drill,
       Look{Polygon({{0, 0}, {W, 0}, {W / 2 + 1, H}, {W / 2 - 1, H}}, 's'),  // the bit
            Gradient(All(), Ink('s', 0.8f), Ink('s', 1.15f), Direction::Horizontal).OverOpaque(),
            Stripes(All(), Ink('s', 0.6f), 5, 2, Direction::Diagonal).OverOpaque(),  // the flutes
            Fill(Box(0, 0, W, 3), 'h'), Fill(Row(1), Ink('h', 1.2f)),              // collar
            Fill(Box(W / 2 - 5, 5, W / 2 - 2, 7), 'e'), Fill(Box(W / 2 + 2, 5, W / 2 + 5, 7), 'e')}},
      {HeadKind::Siren,
       Look{Fill(Box(1, 0, W - 1, H / 3), 's'), Gradient(Box(1, 0, W - 1, H / 3), Ink('s', 0.8f), 's').OverOpaque(),
            Ellipse(Box(3, H / 3 - 5, W - 3, H + 2), 'a'),                          // the dome
            Gradient(Box(3, H / 3, W - 3, H), Ink('a', 0.85f), Ink('a', 1.2f)).OverOpaque(),
            Fill(Box(W / 2 - 1, H / 3, W / 2 + 1, H - 2), Ink('a', 1.5f)),          // the lamp
            Fill(Box(0, 1, 2, H / 3 - 1), 'h').Mirrored(),                           // horns
            Fill(Box(5, 2, 8, 4), 'e'), Fill(Box(W - 8, 2, W - 5, 4), 'e')}},
  };
  return rows;
}

struct HairRow {
  HairKind kind;
  Look look;
};

// Hair is measured down from the top edge, so it follows the height of the head. Short on a head 9
// high fills rows 7 and 8 and adds sideburns in the first and last columns on rows 5 and 6.
const std::vector<HairRow>& HairRows() {
  // None has an empty row of its own so that Find succeeds for a bald look instead of logging an
  // error.
  static const std::vector<HairRow> rows = {
      {HairKind::None, {}},
      {HairKind::Short, {Fill(Box(0, H - 2, W, H), 'h'), Fill(Box(0, H - 4, 1, H - 2), 'h').Mirrored()}},
      {HairKind::Messy,
       {Fill(Box(0, H - 2, W, H), 'h'), Noise(Row(H - 3), Ink('h', 0.85f), "x."), Dot(1, H - 1, kClear),
        Dot(W - 3, H - 1, kClear)}},
      {HairKind::Spiky, {Fill(Box(0, H - 2, W, H), 'h'), Dither(Row(H - 1), kClear, {"x."})}},
      {HairKind::Band,
       {Fill(Box(0, H - 3, W, H), 'h'), Fill(Row(H - 3), 'a'), Fill(Box(0, 1, 1, H - 3), 'h').Mirrored()}},
      {HairKind::Braids,
       {Fill(Box(0, H - 2, W, H), 'h'), Fill(Box(0, 0, 1, H - 2), 'h').Mirrored(),
        Stripes(Box(0, 1, 1, H - 2), Ink('h', 1.3f), 2).Mirrored()}},
      {HairKind::Tails, {Dot(1, H - 1, Ink('h', 1.15f)).Mirrored(), Dot(1, H - 2, kWhite).Mirrored()}},
  };
  return rows;
}

// What a chest shows over the shirt, and the hips that go with it.
struct ChestRow {
  ChestKind kind;
  // Painted over the shirt fill on a canvas of bodyW by chestH.
  Look chest;
  // Painted over the trouser fill on a separate canvas of bodyW by pelvisH, so H here is not the H
  // of the chest beside it.
  Look hips;
};

const std::vector<ChestRow>& ChestRows() {
  // The buckle comes after the belt because it replaces one belt pixel. On hips 6 rows high the
  // belt is row 4 and the seam between the legs covers rows 0 to 2, which leaves row 3 as plain
  // cloth.
  const Look belt = {Fill(Row(H - 2), Ink('p', 0.55f)), Dot(W / 2, H - 2, Rgb(0xD9A441)),
                     Fill(Box(W / 2, 0, W / 2 + 1, H - 3), Ink('p', 0.8f))};
  // This ellipse touches the top of the hips, and the one in the Belly chest touches the bottom of
  // the chest, so the two pictures read as a single belly across the joint. Change them together.
  const Look belly = {Ellipse(Box(2, 2, W - 2, H), Ink('a', 0.95f))};
  // Stamp strings are listed from the top row down, although y counts upwards, and a dot leaves
  // the pixel beneath as it was. Number67 places two digits three columns wide with one free
  // column between them: on a chest 11 wide they take columns 2 to 4 and 6 to 8.
  static const std::vector<ChestRow> rows = {
      {ChestKind::Plain,
       {Fill(Box(W / 2 - 1, H - 1, W / 2 + 1, H), 's'), Dot(W / 2, H - 2, 's'),  // collar
        Stripes(Box(W / 2, 1, W / 2 + 1, H - 3), Ink('c', 0.7f), 2)},           // buttons
       belt},
      {ChestKind::Torn,
       {Scatter(Box(1, 1, W - 1, H - 1), 's', 5), Stripes(Row(0), 's', 2, 1, Direction::Vertical),
        Dot(W / 2, H - 1, 's')},
       belt},
      {ChestKind::Plates,
       {Fill(Row(H / 2), Ink('c', 0.7f)), Dot(1, 1, Ink('c', 1.3f)).Mirrored(), Dot(1, H - 2, Ink('c', 1.3f)).Mirrored(),
        Dot(W / 2, H / 2 + 2, 'a')},
       {Dot(1, H - 2, Ink('p', 1.3f)).Mirrored(), Fill(Box(W / 2, 0, W / 2 + 1, H - 2), Ink('p', 0.7f))}},
      {ChestKind::Streaks,
       {Stripes(All(), 'a', 5, 1, Direction::Diagonal), Ellipse(Box(2, 1, W - 2, H - 2), Rgb(0xF2D2A0))},
       belt},
      {ChestKind::Number67,
       {Stamp(W / 2 - 3, (H - 5) / 2, {"aaa", "a..", "aaa", "a.a", "aaa"}),
        Stamp(W / 2 + 1, (H - 5) / 2, {"aaa", "..a", "..a", "..a", "..a"})},
       belt},
      {ChestKind::TieBadge,
       {Fill(Box(W / 2, 0, W / 2 + 1, H - 1), 'a'), Dot(W / 2 - 1, H - 2, 'a'), Dot(W / 2 + 1, H - 2, 'a'),  // tie
        Dot(W / 2 - 1, H - 1, Ink('c', 0.8f)), Dot(W / 2 + 1, H - 1, Ink('c', 0.8f)),
        Fill(Box(1, H - 3, 3, H - 2), Rgb(0xF2C230)),  // badge
        Dot(0, 0, 'p').Mirrored()},
       belt},
      {ChestKind::Heart, {Stamp(W / 2 - 2, H / 2 - 2, {"aacaa", "aaaaa", ".aaa.", "..a.."})}, belt},
      {ChestKind::Straw,
       {Noise(All(), Ink('c', 0.86f), ".xx", {".", "x"}), Fill(Row(H / 2), 'a'), Dot(W / 2, H - 1, 's')},
       {Dither(All(), Ink('p', 0.85f), {"x.", ".."})}},
      {ChestKind::Wood,
       {Stripes(Box(1, 0, W, H), Ink('c', 0.85f), 3, 1, Direction::Vertical),
        Fill(Box(W / 2 - 1, H / 2, W / 2 + 1, H / 2 + 1), Ink('c', 0.6f))},
       belt},
      {ChestKind::Belly, {Ellipse(Box(2, 0, W - 2, H - 1), 'a')}, belly},
      {ChestKind::Berries, {Scatter(Box(1, 1, W - 1, H - 1), 'a', 6), Dot(W / 2, H - 2, Rgb(0x3A9A3A))}, belt},
      {ChestKind::Frost, {Scatter(All(), 'a', 7), Fill(Row(H - 1), 'a')}, belt},
  };
  return rows;
}

const Look& UpperArmRow() {
  // The sleeve covers the upper half of the arm: with a length of 5, H / 2 is 2 and rows 2 to 4
  // take the shirt colour. The elbow light is listed after it, so it stays visible on a robot with
  // sleeves.
  static const Look row = Body('s') + Look{Fill(Box(0, H / 2, W, H), 'c').When("sleeves"),  // sleeve
                                           Dot(W / 2, H / 2, 'a').When("robot")};         // elbow light
  return row;
}

const Look& ForearmRow() {
  // The flags give exactly one kind of hand: a glove for "fists", else a dark hand for "robot",
  // else a light one. With fists the canvas is two pixels wider than the arm, so the outer columns
  // are cleared above row 2. An arm 3 wide gets a canvas of 5: columns 1 to 3 remain as the arm
  // and the glove keeps all 5.
  static const Look row =
      Body('s') + Look{Fill(Box(0, 3, 1, H), kClear).Mirrored().When("fists"),  // a big glove on a slim arm
                       Fill(Box(0, 0, W, 3), kWhite).When("fists"), Dot(1, 1, Rgb(0xFFFFFF, 0.75f)).Mirrored().When("fists"),
                       Fill(Box(0, 0, W, 2), Ink('s', 0.7f)).When("robot").Unless("fists"),  // hand
                       Fill(Box(0, 0, W, 2), Ink('s', 1.08f)).Unless("robot").Unless("fists")};
  return row;
}

const Look& ThighRow() {
  static const Look row = Body('p') + Look{Dot(W / 2, H - 2, Ink('p', 0.8f))};
  return row;
}

const Look& ShinRow() {
  // The red dot lies on row 1, the same row as the lighter band of the shoe, so it has to follow
  // that band in the list.
  static const Look row = Body('p') + Look{Fill(Box(0, 0, W, 2), 'f'), Fill(Row(1), Ink('f', 1.2f)),  // shoe
                                           Dot(W / 2, 1, Rgb(0xD82020)).When("sneakers")};
  return row;
}

// Bones: a skull for the head, ribs for the chest, hips, and a long bone with knobs for a limb.
const std::array<Look, 4>& BoneRows() {
  // Fixed colours instead of palette slots, so the bones look alike for every character and can be
  // drawn without a Context.
  const Ink bone = Rgb(0xF4F0E0), dark = Rgb(0x8A8470);
  // The order matters: entries 0 to 2 match kHead, kChest and kPelvis, and entry 3 serves all the
  // limbs. There is no Body fill, so everything round the bones stays clear.
  static const std::array<Look, 4> rows = {
      Look{RoundRect(Box(1, 1, W - 1, H - 1), 1, bone), Dot(W / 2 - 2, H / 2, dark), Dot(W / 2 + 2, H / 2, dark),
           Fill(Box(W / 2 - 1, 2, W / 2 + 2, 3), dark)},
      Look{Fill(Column(W / 2), bone), Stripes(Box(1, 1, W - 1, H), bone, 2)},
      Look{Fill(Box(1, H / 2, W - 1, H / 2 + 2), bone), Fill(Column(W / 2), bone)},
      Look{Fill(Box(W / 2, 1, W / 2 + 1, H - 1), bone), Fill(Box(W / 2 - 1, 0, W / 2 + 2, 1), bone),
           Fill(Box(W / 2 - 1, H - 1, W / 2 + 2, H), bone)},
  };
  return rows;
}

template <typename Row, typename Kind>
const Row* Find(const std::vector<Row>& rows, Kind kind) {
  // A linear search in which the first row of a kind wins; a second row for the same kind would
  // never be reached.
  for (const Row& r : rows)
    if (r.kind == kind) return &r;
  // A kind without a row is logged and answered with null. CharacterArtFor then goes on without
  // that layer, so the other parts of the figure still get their pictures.
  eng::Log::Error("character art: no row for kind " + std::to_string(static_cast<int>(kind)));
  return nullptr;
}

Context ContextOf(const CharacterLook& l) {
  Context ctx;
  // These letters are the slots the rows paint with. A row that uses a new letter needs an entry
  // here as well.
  ctx.palette = {{'s', l.skin}, {'c', l.shirt}, {'p', l.pants}, {'f', l.shoes},
                 {'h', l.hair_}, {'a', l.accent}, {'e', l.eyes}};
  auto flag = [&ctx](bool on, const char* name) {
    if (on) ctx.flags.emplace_back(name);
  };
  flag(l.bigGrin, "grin");
  // Set from the chest but read by the Elephant head too: it puts accent dots on the strawberry
  // elephant and leaves the plain one without them.
  flag(l.chest == ChestKind::Berries, "berries");
  // A shirt in the skin colour means fur, bark or metal rather than clothing, so the upper arm
  // keeps one colour. Sprinky looks, for example, have equal colours and get no sleeves, while
  // Crest looks do.
  flag(l.shirt != l.skin, "sleeves");
  flag(l.robot, "robot");
  flag(l.bigFists, "fists");
  // Exact colour matches, not a test for light shoes: 0xE8F8FF doesn't count. Changing one of
  // these shoe colours in the table of looks also removes the red dot from the shin.
  flag(l.shoes == 0xF2F2F2 || l.shoes == 0xE8E8E8, "sneakers");
  return ctx;
}

}  // namespace

// Paints the seven parts of a look and then a bone picture for each. The id alone is the cache
// key: a look passed later with the same id but other colours or sizes gets the pictures painted
// first.
const CharacterArt& CharacterArtFor(const CharacterLook& l) {
  // A std::map keeps its elements in place when others are inserted, so references returned
  // earlier stay valid as more looks are painted.
  static std::map<int, CharacterArt> cache;
  auto it = cache.find(static_cast<int>(l.id));
  if (it != cache.end()) return it->second;

  // Every part wears the dark outline; glowing looks a bright one.
  const Look outline = {Outline(l.glow ? 1.6f : 0.6f)};
  // Used without a seed of its own for the hips and limbs, whose rows contain no Noise or Scatter.
  // A random operation added there would need a seeded copy, like the head and chest have.
  const Context base = ContextOf(l);
  const HeadRow* head = Find(HeadRows(), l.head);
  const HairRow* hair = Find(HairRows(), l.hair);
  const ChestRow* chest = Find(ChestRows(), l.chest);

  Context headCtx = base;
  // Derived from the id, so a look gets the same speckles in every run while different looks
  // differ. Id 2 gives 69 for the head and 37 for the chest.
  headCtx.seed = static_cast<uint64_t>(l.id) * 31u + 7u;
  if (hair) headCtx.parts.emplace_back("hair", hair->look);
  Context chestCtx = base;
  chestCtx.seed = static_cast<uint64_t>(l.id) * 17u + 3u;

  CharacterArt a;
  // Without a head row nothing but the outline operation is left, whereas the chest and hips below
  // still have their plain Body fill.
  a.part[kHead] = Draw(l.headW, l.headH, (head ? head->look : Look{}) + outline, headCtx);
  a.part[kChest] = Draw(l.bodyW, l.chestH, Body('c') + (chest ? chest->chest : Look{}) + outline, chestCtx);
  a.part[kPelvis] = Draw(l.bodyW, l.pelvisH, Body('p') + (chest ? chest->hips : Look{}) + outline, base);
  a.part[kUpperArm] = Draw(l.armW, l.armLen, UpperArmRow() + outline, base);
  // The two extra columns belong to the glove. ForearmRow clears them again beside the arm, so
  // this width and that row must change together.
  a.part[kForearm] = Draw(l.armW + (l.bigFists ? 2 : 0), l.armLen, ForearmRow() + outline, base);
  a.part[kThigh] = Draw(l.legW, l.legLen, ThighRow() + outline, base);
  a.part[kShin] = Draw(l.legW, l.legLen, ShinRow() + outline, base);
  for (int i = 0; i < kPartTexCount; ++i) {
    const auto& p = a.part[static_cast<size_t>(i)];
    // The size is read back from the painted part, so a forearm widened for fists gets a bone
    // picture of the same width. The index relies on PartTex starting with head, chest and pelvis:
    // kForearm is 4 and falls back to the shared limb bone, 3.
    a.bone[static_cast<size_t>(i)] = Draw(p->width(), p->height(), BoneRows()[static_cast<size_t>(i <= kPelvis ? i : 3)]);
  }
  return cache.emplace(static_cast<int>(l.id), std::move(a)).first->second;
}

}  // namespace content
