/*
 * Runs two coroutines that wait for a point in the frame and then write a PNG, plus a colour
 * update made on each frame. The image routine goes from address to local file, to bytes, to PNG,
 * to disk, and the first check that fails logs and ends it before anything is written. The public
 * starters tie each routine to its object and hand back the handle. TestScene shares no state with
 * either routine.
 */
#include "game/framework/dev_helpers.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/core/files.h"
#include "engine/core/log.h"
#include "engine/core/text.h"
#include "engine/render/display.h"
#include "engine/render/image_codec.h"
#include "game/framework/file_handler.h"

namespace {

// The local file a file address names, or nullopt for any other address.
std::optional<std::string> LocalFile(const std::string& url) {
  // Only the seven characters of the prefix go, so the third slash stays as the root of an
  // absolute path.
  if (url.rfind("file://", 0) == 0) return url.substr(7);
  if (url.find("://") == std::string::npos && !url.empty()) return url;
  return std::nullopt;
}

// A plain file name: no folders, no way out of the data folder.
bool PlainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\\') == std::string::npos;
}

}  // namespace

eng::RoutineHandle ImageHandler::downloadImage(const std::string& url, const std::string& fileName) {
  return eng::Routines::Start(this, Download(url, fileName));
}

// Both strings are taken by value because the body resumes in a later frame, when the caller's
// arguments may be gone.
eng::Routine ImageHandler::Download(std::string url, std::string fileName) {
  co_await eng::WaitCache::nextFrame();  // the request answers in a later frame, as a real one does
  std::optional<std::string> file = LocalFile(url);
  if (!file) {
    eng::Log::Error("Cannot connect to destination host: " + url + " (the game fetches nothing from the network)");
    co_return;
  }
  if (!PlainName(fileName)) {
    eng::Log::Error("ImageHandler: \"" + fileName + "\" is not a plain file name");
    co_return;
  }
  std::optional<std::string> bytes = eng::File::Exists(*file) ? eng::File::TryReadAllText(*file) : std::nullopt;
  if (!bytes) {
    eng::Log::Error("HTTP/1.1 404 Not Found: " + url);
    co_return;
  }
  std::optional<std::string> png = eng::ImageCodec::ToPng(*bytes);
  if (!png) {
    eng::Log::Error("ImageHandler: " + url + " is not an image");
    co_return;
  }
  eng::File::WriteAllText(eng::DataFolders::Data() + "/" + fileName, *png);
}

eng::RoutineHandle ScreenShotManager::TakeScreenShot() { return eng::Routines::Start(this, TakeScreenShotCo()); }

eng::Routine ScreenShotManager::TakeScreenShotCo() {
  co_await eng::WaitCache::endOfFrame();
  // Shots land one level above the persistent folder: for /a/b the file goes into /a.
  const std::string folder = std::filesystem::path(eng::DataFolders::Persistent()).parent_path().string();
  const eng::DateTime now = eng::DateTime::FromTimePoint(StaticTimerHelper::Now());
  const std::string path = folder + "/" + eng::Format("Screenshot_{0:yyyyMMdd_Hmmss}.png", now);
  // A failed write ends the routine here, so lastPath_ keeps the last successful shot or stays
  // empty.
  if (!eng::Display::SaveScreenshotNow(path)) co_return;
  lastPath_ = path;
  eng::Log::Info("Screen Shot Captured");
  eng::Log::Info(eng::DataFolders::Persistent());
}

void TestScene::Update() {
  if (eng::Image* left = leftImage.Get()) left->set_color(originalColor);
  if (eng::Image* right = rightImage.Get()) {
    // Clamped as the engine clamps (NaN reads as none).
    const float t = std::isnan(tintStrength) ? 0.0f : std::min(1.0f, std::max(0.0f, tintStrength));
    // At 0.5 the right image is halfway from originalColor to white; 1.7 is cut to 1 and gives
    // white.
    right->set_color(eng::Color::Lerp(originalColor, eng::Color::white(), t));
  }
}
