// Flicker, spin and damaged patch.
#include "game/framework/visual_helpers.h"

#include <algorithm>
#include <cstdlib>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/render/sprite.h"

using eng::Color;

// ---- flicker ----

void FlameThrowerLightController::Update() {
  float now = eng::Time::time();
  // The flag lets the first update through whatever the clock reads. After that, with oldTime 2.0
  // and delay 0.1, an update at 2.05 returns and one at 2.1 or later changes the light.
  if (changedOnce_ && now - oldTime < delay) return;
  changedOnce_ = true;
  if (eng::Light2D* light = lightSource.Get()) {
    light->intensity = eng::Random::Range(minIntensity, maxIntensity);
    light->color = Color::Lerp(firstColor, secondColor, eng::Random::Range(0.0f, 1.0f));
  }
  delay = eng::Random::Range(minDelay, maxDelay);
  oldTime = now;
}

// ---- spin ----

void SmartRotation::Init() {
  transform()->SetRotation(eng::Quaternion::identity());
  IsActive = true;
}

void SmartRotation::Update() {
  if (!IsActive) return;
  // With the default speed of -45 and a z of 2, this is -90 degrees per second, so a 0.02 second
  // frame turns the object by -1.8 degrees.
  transform()->Rotate(directionRotation * (speed * eng::Time::deltaTime()));
}

// ---- damaged patch ----

void SquareHandle::Initialized() {
  // The source pixels are read once only, because ShowWorkingCopy later replaces the renderer's
  // sprite. Reading them again would take earlier damage as the original.
  if (!initializeForTheFirstFime) {
    initializeForTheFirstFime = true;
    spr = GetComponent<eng::SpriteRenderer>();
    eng::SpriteRenderer* r = spr.Get();
    if (!r || !r->sprite || !r->sprite->texture()) {
      eng::Log::Warning("[SquareHandle] no sprite to copy on " + gameObject()->name());
      return;
    }
    eng::Rect rect = r->sprite->rect();
    // A sprite may cover just part of its texture, so only its own rectangle is copied, cut to
    // whole pixels.
    eng::RectInt area{static_cast<int>(rect.x), static_cast<int>(rect.y), static_cast<int>(rect.width),
                      static_cast<int>(rect.height)};
    tex = eng::Texture::Create(area.width, area.height);
    tex->SetPixels(r->sprite->texture()->GetPixels(area));
    pixelPerUnit = r->sprite->pixelsPerUnit();
  }
  if (!tex) return;
  // Copying from the untouched tex discards the damage painted since the last call.
  _tex = tex->Copy();
  _tex->set_filterMode(eng::FilterMode::Point);
  ShowWorkingCopy();
  if (eng::SpriteRenderer* r = spr.Get()) r->color = Color::white();
}

void SquareHandle::ShowWorkingCopy() {
  eng::SpriteRenderer* r = spr.Get();
  if (!r || !_tex) return;
  r->sprite = eng::Sprite::Create(_tex, eng::Rect{0.0f, 0.0f, static_cast<float>(_tex->width()),
                                                  static_cast<float>(_tex->height())},
                                  {0.5f, 0.5f}, pixelPerUnit);
}

void SquareHandle::RandomDamagedArea() {
  if (!_tex) return;
  DamagedAreaAt(eng::Random::Range(0, _tex->width()), eng::Random::Range(0, _tex->height()));
}

void SquareHandle::DamagedAreaAt(int a, int b) {
  if (!_tex) return;
  const Color core{damageAreaColor.r, damageAreaColor.g, damageAreaColor.b, 0.0f};
  const Color faded{damageAreaColor.r, damageAreaColor.g, damageAreaColor.b, 0.3f};
  for (int j = 0; j < _tex->height(); ++j)
    for (int i = 0; i < _tex->width(); ++i) {
      Color c = _tex->GetPixel(i, j);
      // A pixel already equal to one of the three patch colours keeps it, so a faded pixel stays
      // faded even inside a later patch's core.
      if (c == damageAreaColor || c == core || c == faded) continue;
      // The larger of the two axis distances makes the patch square. With the default rates of 20
      // and 40, a pixel 15 across and 20 down has d = 20 and is faded, while one 15 across and 19
      // down has d = 19 and is core.
      int d = std::max(std::abs(a - i), std::abs(b - j));
      if (d < rateDamageArea)
        _tex->SetPixel(i, j, core);
      else if (d < rateAffectedArea)
        _tex->SetPixel(i, j, faded);
    }
  _tex->Apply();
  ShowWorkingCopy();
}
