// Tool templates: one row per tool; the line's painted tile is repeated along the tool.
#include "game/content/tool_templates.h"

#include <string>

#include "engine/core/enum_table.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/joint2d.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/render/line_renderer.h"
#include "engine/render/paint.h"
#include "game/content/procedural_art.h"

namespace content {
namespace {

using art::Hex;
using eng::Color;
namespace Paint = eng::Paint;
using TexPtr = std::shared_ptr<eng::Texture>;

enum class Look { Rope, Plank, Bar, Spring, Bandage };

struct ToolSpec {
  ToolType type;
  Look look;
  float width;      // world units across the line
  float damping;    // first joint of the spring tools
  float frequency;
  float tileWidths;  // one painted tile covers this many widths along the line
};

const ToolSpec kSpecs[] = {
    {ToolType::Rope, Look::Rope, 0.06f, ToolCore::kDefaultDamping, ToolCore::kDefaultFrequency, 4.0f},
    {ToolType::Wood, Look::Plank, 0.2f, 1.0f, 20.0f, 4.0f},
    {ToolType::Steel, Look::Bar, 0.12f, 1.0f, 40.0f, 2.0f},
    {ToolType::Spring, Look::Spring, 0.25f, 0.1f, 1.5f, 1.0f},
    {ToolType::Bandage, Look::Bandage, 0.15f, 0.5f, 4.0f, 4.0f},
};

// The tile painted along the line: x runs along the tool, y across it.
TexPtr PaintTile(Look look) {
  TexPtr t;
  switch (look) {
    case Look::Rope: {
      t = art::NewTexture(8, 2);
      const Color a = Hex(0x9C6B3A), b = Hex(0x6B4423);
      for (int x = 0; x < 8; ++x) {
        t->SetPixel(x, 0, (x / 2) % 2 ? a : b);
        t->SetPixel(x, 1, (x / 2) % 2 ? b : a);
      }
      break;
    }
    case Look::Plank:
      t = art::NewTexture(16, 4);
      t->Fill(art::palette::kWood);
      Paint::FillRect(*t, {0, 0, 16, 1}, art::palette::kWoodDark);
      Paint::FillRect(*t, {0, 3, 16, 1}, Paint::Shade(art::palette::kWood, 1.15f));
      Paint::Line(*t, 2, 2, 9, 2, Paint::Shade(art::palette::kWood, 0.8f));
      Paint::FillRect(*t, {14, 1, 1, 2}, art::palette::kWoodDark);  // a nail between boards
      break;
    case Look::Bar:
      t = art::NewTexture(8, 3);
      Paint::FillRect(*t, {0, 0, 8, 1}, art::palette::kSteelDark);
      Paint::FillRect(*t, {0, 1, 8, 1}, art::palette::kSteel);
      Paint::FillRect(*t, {0, 2, 8, 1}, Hex(0xD0D6DC));
      t->SetPixel(7, 1, art::palette::kSteelDark);
      break;
    case Look::Spring: {
      // One coil per tile: a zig-zag from one edge to the other and back.
      t = art::NewTexture(8, 8);
      const Color c = Hex(0xC8CED4), dark = art::palette::kSteelDark;
      Paint::Line(*t, 0, 0, 3, 7, c);
      Paint::Line(*t, 4, 7, 7, 0, c);
      Paint::Line(*t, 1, 0, 4, 7, dark);
      Paint::Line(*t, 5, 7, 7, 1, dark);
      break;
    }
    case Look::Bandage:
      t = art::NewTexture(16, 4);
      t->Fill(Hex(0xF4F1EA));
      Paint::FillRect(*t, {0, 0, 16, 1}, Hex(0xD8D2C4));
      Paint::FillRect(*t, {6, 0, 3, 4}, Hex(0xE02020));  // the cross: a bar across the band
      Paint::FillRect(*t, {4, 1, 7, 2}, Hex(0xE02020));  // and one along it
      break;
  }
  return t;
}

// The free end's knob: a small steel pin, so a hook hanging from the air can be seen and grabbed.
TexPtr PaintKnob() {
  TexPtr t = art::NewTexture(4, 4);
  Paint::FillCircle(*t, 2.0f, 2.0f, 2.0f, art::palette::kSteel);
  t->SetPixel(1, 2, Hex(0xE8ECEF));
  Paint::Outline(*t, 0.5f);
  return t;
}

void Build(eng::Object* root, const ToolSpec& s, const TexPtr& tile, const TexPtr& knob) {
  root->set_tag("Tool");
  root->set_layer(kToolLayer);
  ToolCore* core = nullptr;
  switch (s.type) {
    case ToolType::Rope: core = root->AddComponent<RopeTool>(); break;
    case ToolType::Wood: core = root->AddComponent<WoodTool>(); break;
    case ToolType::Steel: core = root->AddComponent<SteelTool>(); break;
    case ToolType::Spring: core = root->AddComponent<SpringTool>(); break;
    case ToolType::Bandage:
    case ToolType::None: core = root->AddComponent<BandageTool>(); break;
  }
  core->toolType = s.type;
  core->damping = s.damping;
  core->frequency = s.frequency;

  auto* line = root->AddComponent<eng::LineRenderer>();
  line->set_positionCount(2);
  line->set_widthMultiplier(s.width);
  line->useWorldSpace = true;
  line->texture = tile;
  line->textureMode = eng::LineTextureMode::Tile;
  line->textureScale = {1.0f / s.tileWidths, 1.0f};
  line->set_sortingOrder(art::kOrderObjects + 20);
  core->lineRenderer = line;

  eng::Object* end = art::SpriteObject("sPoint", root, knob, eng::Vector3::zero(), art::kOrderObjects + 21);
  end->set_tag("Tool");
  end->set_layer(kToolLayer);
  auto* rb = end->AddComponent<eng::Rigidbody2D>();
  rb->set_bodyType(eng::RigidbodyType2D::Static);
  rb->set_gravityScale(1.0f);
  end->AddComponent<eng::CircleCollider2D>()->set_radius(0.12f);
  for (int i = 0; i < 2; ++i) {
    if (s.type == ToolType::Rope)
      end->AddComponent<eng::DistanceJoint2D>();
    else
      end->AddComponent<eng::SpringJoint2D>();
  }
  core->sPoint = end;

  root->AddComponent<DynamicCollider>()->toolCore = core;
}

}  // namespace

std::vector<ToolSystem::ToolTemplate> ToolTemplates() {
  std::vector<ToolSystem::ToolTemplate> out;
  TexPtr knob;
  for (const ToolSpec& s : kSpecs) {
    const std::string path = "Tool/" + eng::EnumName(s.type);
    const ObjectTemplate* t = ObjectTemplate::Find(path);
    if (!t) {
      if (!knob) knob = PaintKnob();
      TexPtr tile = PaintTile(s.look);
      t = ObjectTemplate::Register(path, [s, tile, knob](eng::Object* root) { Build(root, s, tile, knob); });
    }
    out.push_back({s.type, t});
  }
  return out;
}

}  // namespace content
