// RaycastManager and DragManager: the touch phase machine and its hub events, the play-state
// corrections, touches that vanish or outlive a pause switch, taps on the interface, and the drag
// spring's attach, follow and release.
#include <string>
#include <vector>

#include "engine/core/time.h"
#include "engine/physics/joint2d.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/render/line_renderer.h"
#include "engine/ui/ui_builder.h"
#include "engine/ui/ui_system.h"
#include "game/sandbox/camera_handle.h"
#include "game/sandbox/drag_manager.h"
#include "game/sandbox/game_event.h"
#include "tests/sandbox/interface_spies.h"
#include "tests/sandbox/sandbox_scene.h"

namespace {

// One hub event as the fixture heard it. The state is copied inside the callback, so a test can
// tell what the game state was at the moment of the event and not only at the end of the frame.
struct Heard {
  std::string what;
  // The unit depends on the event: "began" stores the hit's point, "ended" is compared with
  // Screen() pixels, and "pause-began" has no point and leaves this at its default.
  eng::Vector2 at;
  Gameplay state;
};

// Puts a real RaycastManager in the scene and listens on the touch events of GameEvent. Tests
// script a finger, run frames and then read the order, points and states collected in heard.
class TouchTest : public SandboxSceneTest {
 protected:
  void SetUp() override {
    SandboxSceneTest::SetUp();
    BuildScene();
    reader = eng::Object::Create("RaycastManager")->AddComponent<RaycastManager>();
    reader->IngoreLayer = eng::Physics2D::MaskOf({9, 19, 20, 29});
    // Builds a listener that records under a fixed name. The inner lambda keeps only the pointer,
    // which stays valid because the names passed in are string literals.
    auto note = [this](const char* what) {
      return [this, what](eng::Vector2 p) { heard.push_back({what, p, gm->State}); };
    };
    // This event carries a raycast hit instead of a plain point, so it can't use note and records
    // the hit's point itself.
    GameEvent::OnTouchBegan.Add(nullptr, "t", [this](eng::RaycastHit2D h) {
      heard.push_back({"began", h.point, gm->State});
    });
    GameEvent::OnTouchPBegan.Add(nullptr, "t", note("pbegan"));
    GameEvent::OnTouchDrag.Add(nullptr, "t", note("drag"));
    GameEvent::OnTouchEnded.Add(nullptr, "t", note("ended"));
    GameEvent::OnTouchBeganPauseState.Add(nullptr, "t", [this](eng::Transform* t) {
      // A paused press may come with no transform; it is recorded as "none" so that the listener
      // doesn't dereference null.
      heard.push_back({"pause-began:" + (t ? t->gameObject()->name() : std::string("none")), {}, gm->State});
    });
    GameEvent::OnTouchMovePauseState.Add(nullptr, "t", note("pause-move"));
    GameEvent::OnTouchEndPauseState.Add(nullptr, "t", note("pause-end"));
  }

  std::vector<std::string> Names() const {
    std::vector<std::string> out;
    for (const Heard& h : heard) out.push_back(h.what);
    return out;
  }
  // Returns the first event of that name, or null if it was not heard. The pointer goes into
  // heard, so it is good only until the next event is recorded or the list is cleared.
  const Heard* Find(const std::string& what) const {
    for (const Heard& h : heard)
      if (h.what == what) return &h;
    return nullptr;
  }
  eng::Object* Box(eng::Vector2 at) {
    ObjectCore* c = spawn->SpawnWithId({at.x, at.y, 0}, PoolName::Wood);
    c->GetComponent<eng::Rigidbody2D>()->set_gravityScale(0.0f);
    return c->gameObject();
  }

  RaycastManager* reader = nullptr;
  std::vector<Heard> heard;
};

TEST_F(TouchTest, EmptySpaceRaisesOnlyTheScreenPointAndKeepsTheState) {
  // Spawn is a state that a hit would turn into Ingame, as the next test shows, so finding it
  // unchanged proves that the correction needs a hit.
  gm->State = Gameplay::Spawn;
  TouchDown({0, 0});
  Frames(1);
  EXPECT_EQ(Names(), std::vector<std::string>{"pbegan"});
  EXPECT_EQ(gm->State, Gameplay::Spawn);
}

TEST_F(TouchTest, HitIsAnnouncedFirstAfterTheStateCorrection) {
  struct Case {
    Gameplay before;
    ToolType tool;
    Gameplay heardAs;
  } cases[] = {
      {Gameplay::Spawn, ToolType::None, Gameplay::Ingame},
      {Gameplay::Tool, ToolType::None, Gameplay::Ingame},
      {Gameplay::Tool, ToolType::Rope, Gameplay::Tool},
      {Gameplay::Power, ToolType::None, Gameplay::Power},
      {Gameplay::Remove, ToolType::None, Gameplay::Remove},
  };
  Box({1, 1});
  // Stands in for the player's tool choice. The Tool state survives a hit only while a tool is
  // chosen: None falls back to Ingame, Rope stays in Tool.
  auto* tools = eng::Object::Create("ToolSystem")->AddComponent<ToolChoiceSpy>();
  for (const Case& c : cases) {
    SCOPED_TRACE(eng::EnumName(c.before));
    heard.clear();
    gm->State = c.before;
    tools->chosen = c.tool;
    TouchDown({1, 1});
    TouchUp(1);
    // Runs the release through as well, so the next case starts with no finger down. The third
    // event required below is the one that follows began and pbegan.
    Frames(3);
    ASSERT_GE(heard.size(), 3u);
    EXPECT_EQ(heard[0].what, "began");
    EXPECT_EQ(heard[0].state, c.heardAs);
    EXPECT_EQ(heard[1].what, "pbegan");
  }
}

TEST_F(TouchTest, PhasesBecomeDragsEveryFrameAndOneEnd) {
  TouchDown({0, 0});
  TouchMove({1, 0}, 1);
  TouchUp(4);
  Frames(6);
  // One scripted move gives three drags because a resting finger still raises one in each frame
  // until it lifts. The extra frame at the end shows that the end is not repeated.
  EXPECT_EQ(Names(), (std::vector<std::string>{"pbegan", "drag", "drag", "drag", "ended"}));
  EXPECT_NEAR(heard.back().at.x, Screen({1, 0}).x, 0.5f);
}

TEST_F(TouchTest, VanishedTouchEndsWhereItWasLastSeen) {
  TouchDown({0, 0});
  TouchMove({2, 1}, 1);
  Frames(3);
  eng::Input::CancelAllTouches();
  Frames(1);  // Canceled: nothing yet
  EXPECT_EQ(Find("ended"), nullptr);
  Frames(1);  // gone
  const Heard* end = Find("ended");
  ASSERT_NE(end, nullptr);
  EXPECT_NEAR(end->at.x, Screen({2, 1}).x, 0.5f);
  EXPECT_NEAR(end->at.y, Screen({2, 1}).y, 0.5f);
}

TEST_F(TouchTest, PauseSwitchMidTouchEndsTheRunningTouch) {
  TouchDown({0, 0});
  TouchMove({1, 1}, 1);
  Frames(3);
  // The switch comes while the finger is still down, so the end expected one frame later can't
  // come from a release.
  gm->GameState = GameState::Pause;
  Frames(1);
  ASSERT_NE(Find("ended"), nullptr) << "the drag would stay attached through the pause";
  EXPECT_NEAR(Find("ended")->at.x, Screen({1, 1}).x, 0.5f);
  TouchUp();
  Frames(2);
  int ends = 0;
  // Counts both kinds of end together: the real release after the switch must not add a second
  // one, neither as a play event nor as a pause event.
  for (const Heard& h : heard) ends += h.what == "ended" || h.what == "pause-end";
  EXPECT_EQ(ends, 1);

  // And the other way: a paused press running when play resumes.
  heard.clear();
  // The game is still paused from the first half, so this press is announced through the pause
  // events.
  Box({3, 0});
  TouchDown({3, 0});
  Frames(2);
  ASSERT_NE(Find("pause-began:Wood"), nullptr);
  gm->GameState = GameState::Default;
  Frames(1);
  // The touch ends through the events it began with, although play has already resumed, and it
  // never turns into a play drag.
  EXPECT_NE(Find("pause-end"), nullptr);
  EXPECT_EQ(Find("drag"), nullptr);
}

TEST_F(TouchTest, NewTouchWhileOneRunsEndsTheOldOneFirst) {
  TouchDown({0, 0});
  Frames(2);
  // The release and the new press are scripted for the same frame and the same finger, so no frame
  // passes with the finger up in between.
  eng::Input::Script().TouchUp(eng::Time::frameCount() + 1, 0);
  eng::Input::Script().TouchDown(eng::Time::frameCount() + 1, 0, Screen({1, 0}));
  Frames(2);
  std::vector<std::string> n = Names();
  ASSERT_GE(n.size(), 3u);
  // Whatever the input layer made of the finger, no second began comes without an end before it.
  int open = 0;
  // The count goes to 1 at a pbegan and back to 0 at an ended. A pbegan that finds it at 1 means a
  // touch was started over one still running.
  for (const std::string& s : n) {
    if (s == "pbegan") {
      EXPECT_EQ(open, 0);
      ++open;
    }
    if (s == "ended") --open;
  }
}

TEST_F(TouchTest, PausedPressBecomesThePauseEvents) {
  Box({2, 0});
  gm->GameState = GameState::Pause;
  // With the time scale at zero, scaled time stands still, so the pause events have to come from
  // the frames alone.
  eng::Time::SetTimeScale(0.0f);
  TouchDown({2, 0});
  TouchMove({3, 0}, 1);
  TouchUp(2);
  Frames(4);
  EXPECT_EQ(Names(), (std::vector<std::string>{"pause-began:Wood", "pause-move", "pause-move", "pause-end"}));
}

TEST_F(TouchTest, TapOnTheInterfaceRaisesNothing) {
  eng::UI::Install();
  eng::UI::SetScreenSize(1280, 720);
  eng::Canvas* canvas = eng::UiBuilder::MakeCanvas("HUD");
  eng::UiBuilder::MakePanel(canvas->gameObject(), "Panel", eng::UiRect::At({0, 0}, {300, 300}, {0, 0}),
                            eng::Color::white());
  Frames(1);
  // Scripted directly in screen pixels, since the panel is laid out in pixels while the fixture's
  // TouchDown takes world points. The pixel (20, 20) lies within the 300 by 300 panel.
  eng::Input::Script().TouchDown(eng::Time::frameCount() + 1, 0, {20, 20});
  Frames(1);
  EXPECT_TRUE(Names().empty());
  eng::Input::Script().TouchUp(eng::Time::frameCount() + 1, 0);
  Frames(2);
  EXPECT_TRUE(Names().empty()) << "the touch that began on the interface leaked into the game";
  // The checks above are all EXPECT, which doesn't leave the test on failure, so this reset of the
  // shared interface state is still reached.
  eng::UI::ResetForTests();
}

// ---- dragging ----

class DragTest : public TouchTest {
 protected:
  // The base SetUp comes first and supplies the RaycastManager, so a scripted finger reaches
  // DragManager by the same events as in play. The carrier and the line start inactive, which lets
  // the tests read a running drag from their active flags.
  void SetUp() override {
    TouchTest::SetUp();
    eng::Object* rig = eng::Object::Create("Rig");
    rig->AddComponent<CameraHandle>();
    carrier = eng::Object::Create("Joint2D Carrier");
    carrier->set_layer(31);
    // Kinematic, so the carrier goes where it is put and the body on the spring can't pull it
    // back.
    carrier->AddComponent<eng::Rigidbody2D>()->set_bodyType(eng::RigidbodyType2D::Kinematic);
    spring = carrier->AddComponent<eng::SpringJoint2D>();
    carrier->SetActive(false);
    line = eng::Object::Create("Drag Line");
    line->AddComponent<eng::LineRenderer>();
    line->SetActive(false);
    eng::Object* marker = eng::Object::Create("Drag Point");
    drag = eng::Object::Create("DragManager")->AddComponent<DragManager>();
    drag->joint2DObject = carrier;
    drag->lineRender2DObject = line;
    drag->lineObjectPoint = marker;
    drag->jointDefault = {"", 0.05f, 1.0f, 5.0f};
    // Each row is tag, distance, damping ratio, frequency. "Object" appears twice on purpose, to
    // fix which row wins.
    drag->jointDatas = {{"People", 0.05f, 0.8f, 3.0f}, {"Object", 0.2f, 0.5f, 2.0f}, {"Object", 0.1f, 0.7f, 4.0f}};
    drag->IngoreTags = {"Tool", "Bullet"};
    Frames(1);
  }

  eng::Object* carrier = nullptr;
  eng::Object* line = nullptr;
  eng::SpringJoint2D* spring = nullptr;
  DragManager* drag = nullptr;
};

TEST_F(DragTest, GrabAttachesTheSpringAtTheTouchedPointWithTheLastSettingsOfTheTag) {
  eng::Object* box = Box({2, 1});
  TouchDown({2.25f, 1.25f});
  Frames(1);
  ASSERT_TRUE(drag->isConnected);
  EXPECT_EQ(drag->dragState, DragState::Selection);
  EXPECT_TRUE(carrier->activeSelf());
  EXPECT_TRUE(line->activeSelf());
  EXPECT_EQ(spring->connectedBody(), box->GetComponent<eng::Rigidbody2D>());
  eng::Object* point = box->FindChild("point");
  ASSERT_NE(point, nullptr);
  EXPECT_NEAR(point->transform()->position().x, 2.25f, 0.02f);
  // The anchor is in the box's own frame: the touch at 2.25 minus the box centre at 2 gives 0.25,
  // and y works out the same way.
  EXPECT_NEAR(spring->connectedAnchor().x, 0.25f, 0.02f);
  EXPECT_NEAR(spring->connectedAnchor().y, 0.25f, 0.02f);
  // Two rows for "Object": the later one.
  EXPECT_FLOAT_EQ(spring->distance(), 0.1f);
  EXPECT_FLOAT_EQ(spring->dampingRatio(), 0.7f);
  EXPECT_FLOAT_EQ(spring->frequency(), 4.0f);
}

TEST_F(DragTest, SpringEndFollowsTheFingerHalfAUnitTowardTheCentreAndReleaseFreesTheBody) {
  eng::Object* box = Box({2, 1});
  TouchDown({2, 1});
  // Twenty steps of 0.1 on both axes take the finger from (2, 1) to (4, 3). The 21 frames cover
  // the press and every step.
  for (int i = 1; i <= 20; ++i) TouchMove({2.0f + 0.1f * i, 1.0f + 0.1f * i}, i);
  Frames(21);
  // The finger is right of the rig (x 0): the spring end sits 0.5 to its left.
  EXPECT_NEAR(carrier->transform()->position().x, 4.0f - 0.5f, 0.02f);
  EXPECT_NEAR(carrier->transform()->position().y, 3.0f, 0.02f);
  auto* lr = line->GetComponent<eng::LineRenderer>();
  // The line starts at the finger itself, x 4, and not at the shifted spring end, x 3.5.
  EXPECT_NEAR(lr->GetPosition(0).x, 4.0f, 0.02f);
  eng::Vector3 grab = box->FindChild("point")->transform()->position();
  EXPECT_NEAR(lr->GetPosition(1).x, grab.x, 0.2f);
  Frames(30);  // the spring pulls the box along
  EXPECT_GT(box->transform()->position().y, 1.8f);

  TouchUp();
  Frames(1);
  EXPECT_FALSE(drag->isConnected);
  EXPECT_EQ(drag->dragState, DragState::None);
  EXPECT_FALSE(carrier->activeSelf());
  EXPECT_FALSE(line->activeSelf());
}

// An object removed while a finger holds it ends the drag at once, whether the finger moves on
// or rests: no spring, no line to where it was.
TEST_F(DragTest, RemovingTheHeldObjectEndsTheDrag) {
  for (bool fingerMoves : {true, false}) {
    SCOPED_TRACE(fingerMoves ? "finger moving" : "finger resting");
    ObjectCore* held = spawn->SpawnWithId({2, 1, 0}, PoolName::Character);
    ASSERT_TRUE(held);
    Frames(1);
    // Read after a frame has run, so the touch lands on the arm where it is now.
    const eng::Vector3 at = held->gameObject()->FindChild("arm")->transform()->position();
    TouchDown({at.x, at.y});
    // Ten moves are scripted but only three frames run before the removal, so the finger is still
    // active when the object goes. In the resting case every move repeats the same point.
    for (int i = 1; i <= 10; ++i) TouchMove({at.x + (fingerMoves ? 0.05f * i : 0.0f), at.y}, i);
    Frames(3);
    ASSERT_TRUE(drag->isConnected);
    ASSERT_TRUE(line->activeSelf());
    // The finger is not lifted until after the checks, so only the removal can have ended the
    // drag.
    held->RemoveObject();
    Frames(2);
    EXPECT_FALSE(drag->isConnected);
    EXPECT_EQ(drag->dragState, DragState::None);
    EXPECT_FALSE(line->activeSelf()) << "the drag line outlived the object";
    EXPECT_FALSE(carrier->activeSelf());
    EXPECT_EQ(drag->draggedBody(), nullptr);
    TouchUp();
    // Lets the leftover moves and the release play out before the second round scripts its own
    // touch.
    Frames(10);
  }
}

TEST_F(DragTest, CharactersHangAtTheFingerAndOnTheLeftTheShiftIsToTheRight) {
  ObjectCore* person = spawn->SpawnWithId({-3, -1, 0}, PoolName::Character);
  TouchDown({-2.4f, 0.0f});  // the arm
  TouchMove({-2.0f, 1.0f}, 1);
  Frames(3);
  ASSERT_TRUE(drag->isConnected);
  EXPECT_TRUE(drag->isPeople);
  // The spring holds the body of the limb that was touched, here the arm, and not one on the
  // character's root.
  EXPECT_EQ(spring->connectedBody(), person->gameObject()->FindChild("arm")->GetComponent<eng::Rigidbody2D>());
  EXPECT_FLOAT_EQ(spring->frequency(), 3.0f);
  EXPECT_NEAR(carrier->transform()->position().x, -2.0f, 0.02f);
  TouchUp();
  Frames(1);

  Box({-4, 2});
  TouchDown({-4, 2});
  TouchMove({-4, 2.5f}, 1);
  Frames(3);
  // Left of the rig the shift changes sign: a finger at -4 puts the spring end at -3.5. The
  // character above was also on the left but got no shift.
  EXPECT_NEAR(carrier->transform()->position().x, -4.0f + 0.5f, 0.02f);
}

TEST_F(DragTest, WeaponKeepsItsGripPoint) {
  ObjectCore* gun = spawn->SpawnWithId({1, 1, 0}, PoolName::Pistol);
  gun->GetComponent<eng::Rigidbody2D>()->set_gravityScale(0);
  // Made before the touch under the name that a grab looks for. The finger lands at about (0.4,
  // 0.3) from the gun's centre, yet the child stays at -0.3 and the spring anchors there.
  eng::Object* grip = eng::Object::Create("point", gun->gameObject());
  grip->transform()->SetLocalPosition({-0.3f, 0.0f, 0.0f});
  TouchDown({1.4f, 1.3f});
  Frames(1);
  ASSERT_TRUE(drag->isConnected);
  EXPECT_NEAR(grip->transform()->localPosition().x, -0.3f, 1e-4f);
  EXPECT_NEAR(spring->connectedAnchor().x, -0.3f, 0.02f);
}

TEST_F(DragTest, NothingIsGrabbedOutsidePlayOrAimOrIgnoredOrWithoutABody) {
  eng::Object* box = Box({2, 1});
  struct Case {
    const char* why;
    std::function<void()> arrange;
  } cases[] = {
      {"spawn state", [&] { gm->State = Gameplay::Spawn; }},
      {"aiming selection", [&] {
         box->GetComponent<ObjectCore>()->Actions = {"Aim"};
         gm->ObjectSelection = box;
       }},
      {"ignored tag", [&] { box->set_tag("Bullet"); }},
      {"KillThem object", [&] { gm->Mode = GameMode::KillThem; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // Each case changes one of these, so they are put back first; otherwise an earlier refusal
    // could hide that a later one doesn't work.
    gm->State = Gameplay::Ingame;
    gm->Mode = GameMode::Default;
    gm->ObjectSelection = nullptr;
    box->set_tag("Object");
    c.arrange();
    eng::RaycastHit2D hit;
    hit.collider = box->GetComponent<eng::Collider2D>();
    hit.point = {2, 1};
    // Called directly with a hand-made hit, because RaycastManager would turn the Spawn state into
    // Ingame before announcing the touch and the first case would never be tested.
    drag->OnTouchBegan(hit);
    EXPECT_FALSE(drag->isConnected);
  }
  // A static collider with no body anywhere: refused, not a spring to nothing.
  gm->State = Gameplay::Ingame;
  // The last case left the mode at KillThem. With play conditions restored, the refusal below has
  // to come from the missing body.
  gm->Mode = GameMode::Default;
  box->set_tag("Object");
  eng::Object* wall = eng::Object::Create("wall");
  auto* col = wall->AddComponent<eng::BoxCollider2D>();
  eng::RaycastHit2D hit;
  hit.collider = col;
  drag->OnTouchBegan(hit);
  EXPECT_FALSE(drag->isConnected);
  EXPECT_FALSE(carrier->activeSelf());
}

TEST_F(DragTest, ChildColliderDragsTheBodyItBelongsTo) {
  eng::Object* box = Box({2, 1});
  eng::Object* lid = eng::Object::Create("lid", box);
  lid->transform()->SetLocalPosition({0, 0.75f, 0});
  auto* col = lid->AddComponent<eng::BoxCollider2D>();
  col->set_size({1, 0.5f});
  lid->set_tag("Object");
  Frames(1);
  eng::RaycastHit2D hit;
  hit.collider = col;
  // The lid is 0.5 high and centred 0.75 above the box, so it spans y 1.5 to 2.0 and this point
  // lies on it.
  hit.point = {2.0f, 1.8f};
  drag->OnTouchBegan(hit);
  ASSERT_TRUE(drag->isConnected);
  EXPECT_EQ(spring->connectedBody(), box->GetComponent<eng::Rigidbody2D>());
  // The anchor is in the body's frame, not the lid's.
  EXPECT_NEAR(spring->connectedAnchor().y, 0.8f, 0.02f);
}

}  // namespace
