// The framework's image and screenshot helpers and its development aids. ImageHandler saves an
// image given by a local file address (file:///... or a plain path) as a PNG in the data folder;
// it never reaches the network, and any other address fails as a network error would.
// ScreenShotManager writes the screen at the end of the frame as a PNG into the data folder.
// CapsuleCastExample and SlerpySlerp are editor drawings with nothing to do in the game;
// testCanvas has four empty operations; TestScene shows a colour and its tint toward white.
#pragma once

#include <string>

#include "engine/core/routine.h"
#include "engine/math/color.h"
#include "engine/ui/image.h"
#include "game/framework/mono_singleton.h"

class ImageHandler : public MonoSingleton<ImageHandler> {
 public:
  std::string TypeName() const override { return "ImageHandler"; }
  // Starts the download routine on this object and returns it.
  eng::RoutineHandle downloadImage(const std::string& url, const std::string& fileName);

  static ImageHandler* Current() { return m_Instance.Get(); }

 private:
  eng::Routine Download(std::string url, std::string fileName);
};

class ScreenShotManager : public MonoSingleton<ScreenShotManager> {
 public:
  std::string TypeName() const override { return "ScreenShotManager"; }
  // Starts TakeScreenShotCo on this object; the path is "" until the shot is written.
  eng::RoutineHandle TakeScreenShot();
  eng::Routine TakeScreenShotCo();
  const std::string& lastPath() const { return lastPath_; }

  static ScreenShotManager* Current() { return m_Instance.Get(); }

 private:
  std::string lastPath_;
};

class CapsuleCastExample : public eng::Component {
 public:
  std::string TypeName() const override { return "CapsuleCastExample"; }
  float castDistance = 5.0f;
  bool capsuleDirectionHorizontal = true;
  float capsuleSize = 1.0f;
};

class SlerpySlerp : public eng::Component {
 public:
  std::string TypeName() const override { return "SlerpySlerp"; }
  eng::Ref<eng::Object> start, end;
  int count = 10;
};

class testCanvas : public eng::Component {
 public:
  std::string TypeName() const override { return "testCanvas"; }
  void Inter() {}
  void Banner() {}
  void Open() {}
  void Start() override {}
};

class TestScene : public eng::Component {
 public:
  std::string TypeName() const override { return "TestScene"; }
  eng::Color originalColor = eng::Color::white();
  float tintStrength = 0.5f;
  eng::Ref<eng::Image> leftImage, rightImage;
  void Update() override;
};
