// SmartRotation spins its object: once started, every frame it turns by directionRotation x speed x
// frame time (Euler degrees), -90 degrees a second about z with the defaults. It does nothing until
// Init is called.
#pragma once

#include <string>

#include "engine/core/object.h"
#include "engine/math/math.h"

class SmartRotation : public eng::Component {
 public:
  std::string TypeName() const override { return "SmartRotation"; }

  float speed = -45.0f;
  bool IsActive = false;
  eng::Vector3 directionRotation{0.0f, 0.0f, 2.0f};

  // World rotation back to identity, then spinning.
  void Init();
  void Stop() { IsActive = false; }
  void Update() override;
};
