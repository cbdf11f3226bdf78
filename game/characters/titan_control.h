// TitanControl: the root of a titan, a large ragdoll the player can steer from the titan-control
// screen. It lives and reacts as a ragdoll character does, with these differences: it holds and
// looks for no weapon and ignores the auto-attack, walk, freeze and active actions; while steered
// it answers the attack stick even once broken; pushes sent through its root do not move it; the
// acid, dead, superman and zombie syringes leave it unchanged, and the heart syringe heals its live
// parts even after it broke.
#pragma once

#include <string>
#include <vector>

#include "game/characters/character_control.h"

class TitanControl : public CharacterControl {
 public:
  std::string TypeName() const override { return "TitanControl"; }

  void Initialized(PoolName id, bool isReverse) override;
  void Update() override;

  // The gravity scale of the first part.
  float GetGravityRate() const override;
  // The object defaults: no stored rates.
  float GetAutoSizeRate() const override { return ObjectCore::GetAutoSizeRate(); }
  void GetAutoSizeRate(float value) override { ObjectCore::GetAutoSizeRate(value); }
  void SetGravityRate(float value) override { ObjectCore::SetGravityRate(value); }
  void OnReciveMessage(std::string message, std::vector<std::string> args) override {
    UtilityCore::OnReciveMessage(std::move(message), std::move(args));
  }
  // Only the action word is toggled.
  void OnActionActive() override { UtilityCore::OnActionActive(); }
  void OnActionFrezze() override { UtilityCore::OnActionFrezze(); }
  void OnActionAuto(float distance) override { UtilityCore::OnActionAuto(distance); }
  void OnActionWalk() override { UtilityCore::OnActionWalk(); }

  void OnAcidSyringe(eng::Color, float) override {}
  void OnDeadSyringe(eng::Color, float) override {}
  void OnSupermanSyringe() override {}
  void OnZombieSyringe(eng::Color color) override { UtilityCore::OnZombieSyringe(color); }
  void OnHeartSyringe() override;

  // Pushes through the root do nothing; pushes reach a titan through its parts.
  void AddForce(eng::Vector2, float) override {}
  eng::Vector2 GetVelocity() override { return eng::Vector2::zero(); }
};
