/*
 * Measures interface elements, writes the rects of their children, and tracks which layout
 * settings have changed. UiLayout::Run walks a subtree from the top: an element takes its own size
 * first, then places its children, then each child does the same. Measuring goes the other way,
 * because PreferredSize and a group's CalcPreferredSize call each other down through nested groups
 * before a parent decides on a size. Apart from this, the settings watches register themselves in
 * one shared list, and AnyChanged polls it.
 */
#include "engine/ui/layout.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"

namespace eng {

namespace {
// Never freed: components can outlive static destruction at exit.
std::vector<LayoutSettingsWatch*>& Watches() {
  // Built on first use, so a watch constructed during static initialisation already finds the
  // list.
  static auto* w = new std::vector<LayoutSettingsWatch*>();
  return *w;
}
// Flags, enums and counts are compared as floats alongside the real ones; an int converts exactly
// up to a magnitude of 16,777,216.
float F(bool b) { return b ? 1.0f : 0.0f; }
float F(int i) { return static_cast<float>(i); }
}  // namespace

// The index is read before the push, so it equals the slot this watch is about to fill.
LayoutSettingsWatch::LayoutSettingsWatch() : index_(Watches().size()) { Watches().push_back(this); }

// With watches in slots 0, 1 and 2, destroying the first moves the third into slot 0 and corrects
// its index_, so removal never searches. Destroying the last one just assigns it to itself before
// the pop. The bump is needed because a watch that is gone can no longer report a change.
LayoutSettingsWatch::~LayoutSettingsWatch() {
  // Swap-remove: the last watch takes this one's place.
  auto& w = Watches();
  LayoutSettingsWatch* last = w.back();
  w[index_] = last;
  last->index_ = index_;
  w.pop_back();
  interface_epoch::Bump();
}

bool LayoutSettingsWatch::AnyChanged() {
  bool any = false;
  // SettingsChanged stands left of the ||, so short-circuiting cannot skip it once one watch has
  // reported a change.
  for (LayoutSettingsWatch* w : Watches()) any = w->SettingsChanged() || any;
  return any;
}

LayoutElement::LayoutElement() { SetTickFlags(kTickNone); }

// A new layout field has to join this list and widen seen_, otherwise writes to it go unnoticed.
bool LayoutElement::SettingsChanged() {
  return seen_.Take({F(ignoreLayout), minWidth, minHeight, preferredWidth, preferredHeight});
}

std::array<float, 5> LayoutGroup::BaseSettings() const {
  return {padding.left, padding.right, padding.top, padding.bottom, F(static_cast<int>(childAlignment))};
}

// The five base values come first, then this class's own five, filling Seen<10>. A list shorter
// than the array would still compile, padded with zeros.
bool HorizontalOrVerticalLayoutGroup::SettingsChanged() {
  auto b = BaseSettings();
  return seen_.Take({b[0], b[1], b[2], b[3], b[4], spacing, F(childControlWidth), F(childControlHeight),
                     F(childForceExpandWidth), F(childForceExpandHeight)});
}

// constraintCount is compared even under Flexible, where ColumnCount does not use it, so writing
// it still reports a change.
bool GridLayoutGroup::SettingsChanged() {
  auto b = BaseSettings();
  return seen_.Take({b[0], b[1], b[2], b[3], b[4], cellSize.x, cellSize.y, spacing.x, spacing.y,
                     F(static_cast<int>(constraint)), F(constraintCount)});
}

bool ContentSizeFitter::SettingsChanged() {
  return seen_.Take({F(static_cast<int>(horizontalFit)), F(static_cast<int>(verticalFit))});
}

LayoutGroup::LayoutGroup() { SetTickFlags(kTickNone); }
GridLayoutGroup::GridLayoutGroup() = default;
ContentSizeFitter::ContentSizeFitter() { SetTickFlags(kTickNone); }

// The result is this group's own buffer and is refilled by the next call on the same group, so
// callers must not keep it. Measuring a child while looping over it is fine, since a nested group
// fills its own buffer.
const std::vector<RectTransform*>& LayoutGroup::LayoutChildren() const {
  std::vector<RectTransform*>& out = children_;
  out.clear();
  for (Transform* t : transform()->children()) {
    Object* o = t->gameObject();
    if (!o->activeSelf()) continue;
    auto* le = o->GetComponent<LayoutElement>();
    // A disabled LayoutElement does not take its child out of layout.
    if (le && le->enabled() && le->ignoreLayout) continue;
    if (auto* rt = o->GetComponent<RectTransform>()) out.push_back(rt);
  }
  return out;
}

// Pinning both anchors to the parent's top-left corner makes the size delta equal the size and the
// anchored position an offset from that corner. The offset points at the pivot, with y up: x 10,
// yDown 20, size 100 by 40 and a centred pivot give (60, -40).
void LayoutGroup::SetChildRect(RectTransform* child, const Rect& pr, float x, float yDown, float w, float h) {
  (void)pr;
  Vector2 piv = child->pivot();
  if (child->anchorMin() != Vector2{0, 1} || child->anchorMax() != Vector2{0, 1}) child->SetAnchors({0, 1}, {0, 1});
  Vector2 size{w, h};
  // The setters run only when a value differs, so a child already in place is not written again.
  if (child->sizeDelta() != size) child->set_sizeDelta(size);
  Vector2 ap{x + piv.x * w, -(yDown + (1.0f - piv.y) * h)};
  if (child->anchoredPosition() != ap) child->set_anchoredPosition(ap);
}

// Adds sizes along the main axis and takes the largest across it. Three children 50 wide with
// spacing 10 and side padding of 5 each want 150 + 20 + 10 = 180.
Vector2 HorizontalOrVerticalLayoutGroup::CalcPreferredSize() {
  const auto& kids = LayoutChildren();
  int main = vertical_ ? 1 : 0;
  bool controlMain = vertical_ ? childControlHeight : childControlWidth;
  bool controlCross = vertical_ ? childControlWidth : childControlHeight;
  float sumMain = 0, maxCross = 0;
  for (RectTransform* k : kids) {
    Vector2 pref = UiLayout::PreferredSize(k);
    Vector2 cur = k->size();
    // On an axis the group does not control, the child's present size counts, because SetChildren
    // will leave it at that size.
    float m = main == 0 ? (controlMain ? pref.x : cur.x) : (controlMain ? pref.y : cur.y);
    float c = main == 0 ? (controlCross ? pref.y : cur.y) : (controlCross ? pref.x : cur.x);
    sumMain += m;
    maxCross = std::max(maxCross, c);
  }
  // The guard matters: with no children the unsigned count minus one would wrap to a huge number.
  if (kids.size() > 1) sumMain += spacing * static_cast<float>(kids.size() - 1);
  float padMain = vertical_ ? padding.top + padding.bottom : padding.left + padding.right;
  float padCross = vertical_ ? padding.left + padding.right : padding.top + padding.bottom;
  return vertical_ ? Vector2{maxCross + padCross, sumMain + padMain} : Vector2{sumMain + padMain, maxCross + padCross};
}

void HorizontalOrVerticalLayoutGroup::SetChildren() {
  const auto& kids = LayoutChildren();
  if (kids.empty()) return;
  RectTransform* self = RectTransform::Of(gameObject());
  Rect r = self->rect();
  float innerW = r.width - padding.left - padding.right;
  float innerH = r.height - padding.top - padding.bottom;
  std::vector<Vector2>& sizes = sizes_;
  sizes.clear();
  for (RectTransform* k : kids) {
    Vector2 pref = UiLayout::PreferredSize(k);
    Vector2 cur = k->size();
    // The present size is read before SetChildRect replaces the anchors, so a stretched child the
    // group does not control keeps the size it had.
    Vector2 s{childControlWidth ? pref.x : cur.x, childControlHeight ? pref.y : cur.y};
    // Cross axis: a controlled, force-expanded child fills the row (or column).
    if (!vertical_ && childControlHeight && childForceExpandHeight) s.y = innerH;
    if (vertical_ && childControlWidth && childForceExpandWidth) s.x = innerW;
    sizes.push_back(s);
  }
  float gaps = spacing * static_cast<float>(kids.size() - 1);
  float total = gaps;
  for (const Vector2& s : sizes) total += vertical_ ? s.y : s.x;
  float inner = vertical_ ? innerH : innerW;
  bool expand = vertical_ ? (childControlHeight && childForceExpandHeight) : (childControlWidth && childForceExpandWidth);
  // Only spare room is shared; children that overflow are not shrunk. In an inner width of 300,
  // children of 50 and 100 with spacing 10 total 160, so each gains 70 and they become 120 and
  // 170.
  if (expand && total < inner) {
    float extra = (inner - total) / static_cast<float>(kids.size());
    for (Vector2& s : sizes) (vertical_ ? s.y : s.x) += extra;
    total = inner;
  }
  float fx = AnchorFractionX(childAlignment), fd = AnchorFractionDown(childAlignment);
  // After expansion total equals inner and alignment adds no offset here. When the children
  // overflow the offset is negative: inner 100, total 140 and a fraction of 0.5 start them 20
  // before the padded area.
  float pos = vertical_ ? padding.top + (innerH - total) * fd : padding.left + (innerW - total) * fx;
  for (size_t i = 0; i < kids.size(); ++i) {
    Vector2 s = sizes[i];
    if (vertical_) {
      float x = padding.left + (innerW - s.x) * fx;
      SetChildRect(kids[i], r, x, pos, s.x, s.y);
      pos += s.y + spacing;
    } else {
      float y = padding.top + (innerH - s.y) * fd;
      SetChildRect(kids[i], r, pos, y, s.x, s.y);
      pos += s.x + spacing;
    }
  }
}

int GridLayoutGroup::ColumnCount(int n) const {
  // Clamped to at least 1, as the count is a divisor below.
  int count = std::max(1, constraintCount);
  switch (constraint) {
    case Constraint::FixedColumnCount: return count;
    // Rounds up: 7 children in 3 rows need (7 + 2) / 3 = 3 columns.
    case Constraint::FixedRowCount: return std::max(1, (n + count - 1) / count);
    case Constraint::Flexible: break;
  }
  Rect r = RectTransform::Of(gameObject())->rect();
  float inner = r.width - padding.left - padding.right;
  float step = cellSize.x + spacing.x;
  // A zero or negative step cannot be divided by, so all children go in one row.
  if (step <= 0) return std::max(1, n);
  // The last column needs no gap after it, hence the added spacing: inner 320 with cells of 100
  // and spacing 10 gives 330 / 110 = 3. The small term stops rounding from losing a column that
  // just fits.
  return std::max(1, static_cast<int>(std::floor((inner + spacing.x + 1e-3f) / step)));
}

Vector2 GridLayoutGroup::CalcPreferredSize() {
  int n = static_cast<int>(LayoutChildren().size());
  int cols = ColumnCount(n);
  int rows = n == 0 ? 0 : (n + cols - 1) / cols;
  float w = padding.left + padding.right;
  // A flexible grid derives its columns from its current width, so it asks for that width and only
  // its height follows the content.
  if (constraint == Constraint::Flexible)
    w = RectTransform::Of(gameObject())->rect().width;
  else
    w += cols * cellSize.x + std::max(0, cols - 1) * spacing.x;
  float h = padding.top + padding.bottom + rows * cellSize.y + std::max(0, rows - 1) * spacing.y;
  return {w, h};
}

void GridLayoutGroup::SetChildren() {
  const auto& kids = LayoutChildren();
  int n = static_cast<int>(kids.size());
  if (n == 0) return;
  int cols = ColumnCount(n);
  // Alignment uses the columns actually filled: two 100-wide cells without spacing in an inner
  // width of 500, at a fraction of 0.5, start at 150 even though five columns fit.
  int usedCols = std::min(cols, n);
  int rows = (n + cols - 1) / cols;
  Rect r = RectTransform::Of(gameObject())->rect();
  float innerW = r.width - padding.left - padding.right;
  float innerH = r.height - padding.top - padding.bottom;
  float blockW = usedCols * cellSize.x + (usedCols - 1) * spacing.x;
  float blockH = rows * cellSize.y + (rows - 1) * spacing.y;
  float x0 = padding.left + (innerW - blockW) * AnchorFractionX(childAlignment);
  float y0 = padding.top + (innerH - blockH) * AnchorFractionDown(childAlignment);
  for (int i = 0; i < n; ++i) {
    int cx = i % cols, cy = i / cols;
    SetChildRect(kids[i], r, x0 + cx * (cellSize.x + spacing.x), y0 + cy * (cellSize.y + spacing.y), cellSize.x,
                 cellSize.y);
  }
}

// Both axes are measured before either is written, so the height is chosen from content measured
// at the old width.
void ContentSizeFitter::Apply() {
  if (horizontalFit == FitMode::Unconstrained && verticalFit == FitMode::Unconstrained) return;
  RectTransform* rt = RectTransform::Of(gameObject());
  Vector2 pref = UiLayout::PreferredSize(rt);
  Vector2 mn = UiLayout::MinSize(rt);
  Vector2 cur = rt->size();
  if (horizontalFit != FitMode::Unconstrained) {
    float w = horizontalFit == FitMode::PreferredSize ? pref.x : mn.x;
    // The tolerance keeps rounding noise from rewriting the size, and so signalling a change, on
    // each pass.
    if (std::fabs(w - cur.x) > 1e-4f) rt->SetSizeWithCurrentAnchors(0, w);
  }
  if (verticalFit != FitMode::Unconstrained) {
    float h = verticalFit == FitMode::PreferredSize ? pref.y : mn.y;
    if (std::fabs(h - cur.y) > 1e-4f) rt->SetSizeWithCurrentAnchors(1, h);
  }
}

namespace UiLayout {

// Each axis is settled separately, with a negative value meaning unset. A LayoutElement with
// preferred width 200 and height -1 over a text wanting 150 by 30 gives 200 by 30. An enabled
// group hides the object's graphics, and several graphics combine by their larger extents.
Vector2 PreferredSize(RectTransform* rt) {
  if (!rt) return {};
  Object* o = rt->gameObject();
  Vector2 out{-1, -1};
  if (auto* le = o->GetComponent<LayoutElement>(); le && le->enabled()) out = {le->preferredWidth, le->preferredHeight};
  if (out.x >= 0 && out.y >= 0) return out;
  Vector2 content{-1, -1};
  if (auto* g = o->GetComponent<LayoutGroup>(); g && g->enabled()) {
    content = g->CalcPreferredSize();
  } else {
    float k = UiScaleOf(o);
    for (const auto& comp : o->components()) {
      auto* gr = dynamic_cast<Graphic*>(comp.get());
      if (!gr || !gr->enabled()) continue;
      Vector2 p = gr->PreferredSize(k);
      content = Vector2::Max(content, p);
    }
  }
  Vector2 cur = rt->size();
  if (out.x < 0) out.x = content.x >= 0 ? content.x : cur.x;
  if (out.y < 0) out.y = content.y >= 0 ? content.y : cur.y;
  return out;
}

// Only an enabled LayoutElement supplies a minimum, so a MinSize fit without one shrinks that axis
// to 0.
Vector2 MinSize(RectTransform* rt) {
  if (!rt) return {};
  auto* le = rt->gameObject()->GetComponent<LayoutElement>();
  if (le && le->enabled()) return {std::max(0.0f, le->minWidth), std::max(0.0f, le->minHeight)};
  return {};
}

// The order matters: Sync places the element in its parent's finished rect, the fitter settles its
// size before the group divides that size, and children run after the group has sized them.
// PostLayout comes last, when the whole subtree is in place.
void Run(RectTransform* rt) {
  if (!rt) return;
  Object* o = rt->gameObject();
  rt->Sync();
  if (auto* f = o->GetComponent<ContentSizeFitter>(); f && f->enabled()) f->Apply();
  if (auto* g = o->GetComponent<LayoutGroup>(); g && g->enabled()) g->SetChildren();
  // By index: the list is read again each step, so a change made while laying out cannot leave it.
  Transform* tf = o->transform();
  for (int i = 0; i < tf->childCount(); ++i) {
    Object* c = tf->GetChild(i)->gameObject();
    if (!c->activeSelf()) continue;
    // A child without a RectTransform ends the descent, so nothing beneath it is laid out from
    // here.
    if (auto* crt = c->GetComponent<RectTransform>()) Run(crt);
  }
  for (const auto& comp : o->components())
    if (auto* s = dynamic_cast<ILayoutSelfController*>(comp.get()); s && comp->enabled()) s->PostLayout();
}

}  // namespace UiLayout

}  // namespace eng
