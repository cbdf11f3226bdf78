/*
 * Turns polygons cut from a sprite into separate physics objects. ReadLook captures the source's
 * appearance and surface settings, and MakePiece applies them to a new object, using ShiftedSprite
 * to keep the texels in place under the piece's own origin. Mesh and collider are built from the
 * same outlines, so the visible and the solid shape agree.
 */
#include "engine/render/fx_cutout.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/render/polygon_renderer.h"
#include "engine/render/sprite_renderer.h"

namespace eng::fx {

// `out` is written just on success, so a false return leaves the caller's struct as it was. A
// SpriteRenderer wins over a PolygonRenderer.
bool ReadLook(const Object* source, PieceLook* out) {
  if (!source || !out) return false;
  PieceLook look;
  const Renderer2D* r = nullptr;
  if (auto* sr = source->GetComponent<SpriteRenderer>()) {
    look.sprite = sr->sprite;
    look.color = sr->color;
    r = sr;
  } else if (auto* pr = source->GetComponent<PolygonRenderer>()) {
    look.sprite = pr->sprite;
    look.color = pr->color;
    r = pr;
  }
  if (!r) return false;
  look.sortingLayerID = r->sortingLayerID();
  look.sortingOrder = r->sortingOrder();
  look.layer = source->layer();
  look.tag = source->tag();
  for (Collider2D* c : source->GetComponents<Collider2D>()) {
    if (c->isTrigger()) continue;
    look.hasMaterial = true;
    look.density = c->density();
    look.friction = c->friction();
    look.bounciness = c->bounciness();
    break;
  }
  *out = std::move(look);
  return true;
}

std::shared_ptr<Sprite> ShiftedSprite(const std::shared_ptr<Sprite>& s, Vector2 origin) {
  if (!s || !s->texture()) return nullptr;
  Rect r = s->rect();
  // The pivot is a fraction of the rect, so units become pixels and then a fraction: 0.5 units at
  // 32 pixels per unit on a 64-pixel rect adds 0.25.
  Vector2 pv = s->pivot();
  float ppu = s->pixelsPerUnit();
  // A zero-sized rect has no pivot scale; its texels do not move anyway.
  if (r.width > 0) pv.x += origin.x * ppu / r.width;
  if (r.height > 0) pv.y += origin.y * ppu / r.height;
  auto out = Sprite::Create(s->texture(), r, pv, ppu);
  if (out) out->name = s->name;
  return out;
}

// The piece is returned still inactive, at `origin` in the parent's frame; the caller has to
// activate it.
Object* MakePiece(const std::string& name, Object* parent, const std::vector<Poly>& parts, Vector2 origin,
                  const PieceLook& look) {
  // Build inactive so the body first reads the final pose and shape.
  Object* o = Object::Create(name, parent);
  o->SetActive(false);
  o->transform()->SetLocalPositionAndRotation(Vector3(origin.x, origin.y, 0), Quaternion::identity());
  o->transform()->SetLocalScale(Vector3::one());
  o->set_layer(look.layer);
  o->set_tag(look.tag);

  std::vector<Vector2> verts;
  std::vector<int> tris;
  for (const Poly& part : parts) {
    if (part.size() < 3) continue;
    // Indices are offset per part, fanning from its first vertex, which needs convex outlines: a
    // quad at base 4 gives (4,5,6) and (4,6,7).
    int base = static_cast<int>(verts.size());
    Poly ccw = MakeCCW(part);
    for (const Vector2& v : ccw) verts.push_back(v);
    for (int i = 1; i + 1 < static_cast<int>(ccw.size()); ++i) tris.insert(tris.end(), {base, base + i, base + i + 1});
  }
  auto* pr = o->AddComponent<PolygonRenderer>();
  pr->sprite = ShiftedSprite(look.sprite, origin);
  pr->color = look.color;
  pr->set_sortingLayerID(look.sortingLayerID);
  pr->set_sortingOrder(look.sortingOrder);
  pr->SetMesh(verts, tris);

  auto* pc = o->AddComponent<PolygonCollider2D>();
  // Counted with the same test as the loop below, so the path indices exactly fill the count.
  int paths = 0;
  for (const Poly& part : parts)
    if (part.size() >= 3) ++paths;
  pc->set_pathCount(paths);
  int k = 0;
  for (const Poly& part : parts)
    if (part.size() >= 3) pc->SetPath(k++, MakeCCW(part));
  if (look.hasMaterial) {
    pc->set_density(look.density);
    pc->set_friction(look.friction);
    pc->set_bounciness(look.bounciness);
  }
  o->AddComponent<Rigidbody2D>()->set_bodyType(RigidbodyType2D::Dynamic);
  return o;
}

}  // namespace eng::fx
