// The ragdoll character templates: every character that is not a titan, built from one table of
// looks (palette, head, chest pattern, proportions, face). Each is a root tagged "People" with a
// CharacterControl and eleven flat body parts on limited hinges (head, chest "body-0", torso
// "body-1", upper and lower arms and legs), the standing ones balanced, every part drawn as a
// tight pixel-art rectangle at 16 pixels per unit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "game/framework/pool_name.h"

class CharacterLocomotion;

namespace content {

// Physics layer of body parts, and of their query-only "raycast" children.
inline constexpr int kBodyPartLayer = 6;
inline constexpr int kQueryLayer = 29;
// Pool maxima: the capped characters share the sandbox cap; the others are few at a time.
inline constexpr int kCappedCharacterMax = 10;
inline constexpr int kOtherCharacterMax = 3;

// Head shapes and faces.
enum class HeadKind {
  Human, Robot, Crest, Round, Log, Shark, Hammerhead, Croc, Fruit, Cup, Cat, Elephant, Monkey, Brain,
  Jaw, Dummy, Frost,
  // The titans' themed heads.
  Speaker, Tv, Camera, Clock, Drill, Siren,
};
enum class HairKind { None, Short, Spiky, Band, Braids, Tails, Messy };
// What the chest shows.
enum class ChestKind { Plain, Torn, Plates, Streaks, Number67, TieBadge, Heart, Straw, Wood, Belly, Berries, Frost };

// One character's look and build. Colours are 0xRRGGBB.
struct CharacterLook {
  PoolName id = PoolName::None;
  HeadKind head = HeadKind::Human;
  HairKind hair = HairKind::Short;
  ChestKind chest = ChestKind::Plain;
  uint32_t skin = 0xE8B48A;
  uint32_t shirt = 0x3A6FD8;
  uint32_t pants = 0x2E3A55;
  uint32_t shoes = 0x3B2A20;
  uint32_t hair_ = 0x5A3A22;  // hair, crest or the look's accent
  uint32_t accent = 0xFFFFFF;  // belly, patterns, trims
  uint32_t eyes = 0x1A1A2A;
  // Sizes in pixels.
  int headW = 9, headH = 9;
  int bodyW = 9;
  int chestH = 8, pelvisH = 7;
  int armW = 3, armLen = 7;
  int legW = 4, legLen = 8;
  bool bigFists = false;
  bool bigGrin = false;
  bool glow = false;   // a bright outline instead of a darker one
  bool robot = false;  // metal: spark hits, dark "wounds", the robot spawn sound
};

// Every ragdoll character id, in id order, with its look.
const std::vector<CharacterLook>& CharacterLooks();
// The look of an id; nullptr when it is no ragdoll character.
const CharacterLook* FindCharacterLook(PoolName id);

// How sturdy a ragdoll's body is.
struct RagdollBuild {
  float hp = 130.0f;           // each part's hit points
  float motorTorque = 150.0f;  // the hinge motors' most torque
};

// Builds a character of this look on a fresh root (the pool's builder).
void BuildCharacter(eng::Object* root, const CharacterLook& look);
// The root's tag, the eleven body parts, their hinges and links, and IgnoreCollision; no
// controller (the caller adds it).
void BuildRagdollBody(eng::Object* root, const CharacterLook& look, const RagdollBuild& build);

// The walk, the hover parts and the stand-in animator on a ragdoll built by BuildRagdollBody.
void AddLocomotion(eng::Object* root, CharacterLocomotion* move);

// Adds a pool row per character (ids already in the table are left alone).
void RegisterCharacterTemplates();

}  // namespace content
