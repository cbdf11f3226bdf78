// The whole suite runs with the interface layout check on: every canvas layout the interface would
// skip is run anyway, and a pass that still changes something stops the test run with the stale
// element's name. Tests of the skip itself switch it off (or to Report) and back.
#include <gtest/gtest.h>

#include "engine/ui/ui_system.h"

namespace {

class LayoutCheckEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { eng::UI::SetLayoutCheck(eng::UI::LayoutCheck::Abort); }
};

[[maybe_unused]] ::testing::Environment* const kLayoutCheck =
    ::testing::AddGlobalTestEnvironment(new LayoutCheckEnvironment);

}  // namespace
