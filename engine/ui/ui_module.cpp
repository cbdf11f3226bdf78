/*
 * Connects the interface to the engine loop and the renderer: the input phase feeds it touches and
 * the mouse, and an overlay drawer draws it.
 */
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/render/display.h"
#include "engine/render/renderer.h"
#include "engine/ui/ui_system.h"

namespace eng {

namespace {
UIModule& Module() {
  static UIModule m;
  return m;
}
// 0 means that no drawer is registered.
int g_overlay = 0;
}  // namespace

void UI::Install() {
  Engine::Get().AddModule(&Module());
  // Re-adding keeps exactly one drawer even after the renderer was reset.
  if (g_overlay) Renderer::RemoveOverlayDrawer(g_overlay);
  g_overlay = Renderer::AddOverlayDrawer(0, [](DrawList& list, int w, int h) {
    if (w > 0 && h > 0) UI::SetScreenSize(w, h);
    UI::Draw(list);
  });
}

void UI::Uninstall() {
  Engine::Get().RemoveModule(&Module());
  if (g_overlay) Renderer::RemoveOverlayDrawer(g_overlay);
  g_overlay = 0;
}

void UIModule::OnPhase(Phase phase) {
  if (phase != Phase::Input) return;
  // The size goes first, because ProcessPointers lays the canvases out with it before any hit
  // test.
  UI::SetScreenSize(Display::width(), Display::height());
  UI::ProcessPointers(Input::touches(), Input::primaryFingerId());
  UI::ProcessMouse(Input::mousePosition(), Input::mouseScrollDelta());
}

}  // namespace eng
