// Small shared interface types.
#pragma once

namespace eng {

// Where content sits in its box: text alignment and layout-group child alignment.
enum class TextAnchor {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight,
};

// 0 left, 0.5 centre, 1 right.
inline float AnchorFractionX(TextAnchor a) { return static_cast<int>(a) % 3 * 0.5f; }
// 0 top, 0.5 middle, 1 bottom (measured downwards from the top).
inline float AnchorFractionDown(TextAnchor a) { return static_cast<int>(a) / 3 * 0.5f; }

}  // namespace eng
