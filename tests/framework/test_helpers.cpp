/*
 * Checks the free-standing helpers of the game framework: list loops and random picks, text,
 * colour and date conversions, child lookups, vector geometry, Bezier sampling and a guarded
 * function call. The tests build their own input, call a helper and compare the result, with no
 * state kept in the fixture between them. Where a logged error is expected, a LogCapture is opened
 * before the call that logs, because the messages are read back from it. Random helpers are judged
 * by frequency, by range or after sorting, so the results do not hang on a particular seed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "game/framework/linq_extensions.h"
#include "game/framework/static_variable.h"
#include "game/sandbox/game_map.h"
#include "tests/framework/spine_fixture.h"

namespace {

using eng::Object;
using eng::Transform;
using eng::Vector2;
using eng::Vector3;

class HelpersTest : public SpineTest {};

// ---------------------------------------------------------------- LinqExtensions

TEST_F(HelpersTest, LoopsSkipAnAbsentActionAndVisitAppendedElements) {
  std::vector<int> list{1, 2, 3};
  // An empty std::function throws std::bad_function_call when invoked, so the loops have to test
  // it before the first step.
  std::function<void(int&)> none;
  LinqExtensions::SimpleForEach(list, none);  // calls nothing, crashes nothing
  // Despite its name the array holds one element; it covers the form for built-in arrays, where a
  // missing check would reach the call.
  int empty[1] = {0};
  LinqExtensions::SimpleForEach(empty, none);

  std::vector<int> seen;
  LinqExtensions::SimpleForEach(list, [&](int& v) {
    seen.push_back(v);
    // The append may reallocate the vector and leave v dangling, so v must not be used after it.
    if (v == 1) list.push_back(4);  // the count is read again before each step
  });
  // Step one sees 1 and raises the count from 3 to 4, so a fourth step runs and sees the new 4.
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4}));

  std::vector<std::pair<int, int>> indexed;
  // The action gets the value first and the index second, the opposite of ForChild, which passes
  // the index first.
  LinqExtensions::ForEach(std::vector<int>{7, 8}, [&](int v, int i) { indexed.push_back({v, i}); });
  EXPECT_EQ(indexed, (std::vector<std::pair<int, int>>{{7, 0}, {8, 1}}));

  std::vector<int> reversed;
  LinqExtensions::ForEachReverse(list, [&](int v) { reversed.push_back(v); });
  EXPECT_EQ(reversed, (std::vector<int>{4, 3, 2, 1}));
}

TEST_F(HelpersTest, ForChildReverseVisitsEveryChildOnceWhileTheyAreDetached) {
  Object* parent = Object::Create("parent");
  for (int i = 0; i < 4; ++i) Object::Create("c" + std::to_string(i), parent);
  std::vector<std::string> visited;
  // Going backwards is what makes detaching possible. A forward loop would take c0 away, c1 would
  // slide to index 0, and the next step at index 1 would visit c2 and miss c1.
  LinqExtensions::ForChildReverse(parent->transform(), [&](Transform* t) {
    visited.push_back(t->gameObject()->name());
    t->SetParent(nullptr);
  });
  EXPECT_EQ(visited, (std::vector<std::string>{"c3", "c2", "c1", "c0"}));
  EXPECT_EQ(parent->transform()->childCount(), 0);

  Object* p2 = Object::Create("p2");
  Object::Create("a", p2);
  Object::Create("b", p2);
  std::vector<int> indices;
  LinqExtensions::ForChild(p2, [&](int i, Transform*) { indices.push_back(i); });
  EXPECT_EQ(indices, (std::vector<int>{0, 1}));
}

TEST_F(HelpersTest, WeightedPickFavoursEarlierElements) {
  std::vector<char> items{'a', 'b', 'c'};
  std::map<char, int> counts;
  // 70000 draws split into expected counts of 40000, 20000 and 10000. The standard deviation of a
  // share is below 0.002, so the 0.01 tolerance is more than five of them and a chance failure is
  // very rare.
  const int n = 70000;
  for (int i = 0; i < n; ++i) ++counts[LinqExtensions::GetRandomWithReduceFactor(items, 0.5f)];
  // The factor 0.5 halves the weight at each step: 1, 0.5 and 0.25, in total 1.75. The first share
  // is therefore 1 / 1.75 = 4/7, and the next two are 2/7 and 1/7.
  EXPECT_NEAR(counts['a'] / double(n), 4.0 / 7.0, 0.01);
  EXPECT_NEAR(counts['b'] / double(n), 2.0 / 7.0, 0.01);
  EXPECT_NEAR(counts['c'] / double(n), 1.0 / 7.0, 0.01);
}

TEST_F(HelpersTest, PicksWithoutReplacementAreLazyPermutations) {
  std::vector<int> five{1, 2, 3, 4, 5};
  auto picks = LinqExtensions::GetRandom(five, 5);
  std::vector<int> got = picks.ToList();
  // The order is random, so sorting leaves just the question of whether each element came out
  // once.
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, five);

  eng::LogCapture log;
  auto tooMany = LinqExtensions::GetRandom(five, 6);
  EXPECT_EQ(log.size(), 0u) << "nothing happens at the call";
  // Drawing starts in ToList, and that is where six wanted from five is noticed. The result is
  // then empty, not a shorter list of five.
  EXPECT_TRUE(tooMany.ToList().empty());
  EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "fewer elements"));
}

TEST_F(HelpersTest, PicksFromNothingGiveTheDefault) {
  std::vector<int> none;
  // Starts at a value that no call here would give, so the -1 below proves that the index was
  // written.
  int index = 5;
  EXPECT_EQ(LinqExtensions::GetRandomOrDefault(none), 0);
  EXPECT_EQ(LinqExtensions::GetRandom(none, &index), 0);
  EXPECT_EQ(index, -1);
  EXPECT_EQ(LinqExtensions::GetRandomWithReduceFactor(none, 0.5f), 0);
  // A single element makes the random pick predictable.
  std::vector<std::string> one{"x"};
  EXPECT_EQ(LinqExtensions::GetRandom(one, &index), "x");
  EXPECT_EQ(index, 0);
}

TEST_F(HelpersTest, GetAndRemoveAndMapHelpers) {
  std::vector<int> list{10, 20, 30};
  // Positions past the end and below zero give the default of the element type and leave the list
  // as it was. A caller cannot tell this 0 from a stored 0.
  EXPECT_EQ(LinqExtensions::GetAndRemove(list, 7), 0);
  EXPECT_EQ(LinqExtensions::GetAndRemove(list, -1), 0);
  EXPECT_EQ(list.size(), 3u);
  EXPECT_EQ(LinqExtensions::GetAndRemove(list, 1), 20);
  EXPECT_EQ(list, (std::vector<int>{10, 30}));
  std::vector<std::string> words{"a", "b", "a"};
  // Here the argument is matched by value, not used as a position. The first match goes and the
  // later "a" stays.
  EXPECT_EQ(LinqExtensions::GetAndRemove(words, std::string("a")), "a");
  EXPECT_EQ(words, (std::vector<std::string>{"b", "a"}));
  EXPECT_EQ(LinqExtensions::GetAndRemove(words, std::string("z")), "");

  std::map<std::string, int> m;
  LinqExtensions::AddOrUpdate(m, std::string("k"), 1);
  LinqExtensions::AddOrUpdate(m, std::string("k"), 2);
  EXPECT_EQ(m.size(), 1u);
  EXPECT_EQ(LinqExtensions::GetOrDefault(m, std::string("k")), 2);
  EXPECT_EQ(LinqExtensions::GetOrDefault(m, std::string("missing")), 0);
}

TEST_F(HelpersTest, FindOnceSkipsAbsentEntries) {
  Object* a = Object::Create("a");
  Object* b = Object::Create("b");
  b->SetActive(false);
  std::vector<Transform*> list{nullptr, a->transform(), b->transform()};
  // The flag is the active state to look for, and the entry found is switched to the opposite
  // state. The null entry is passed over, a is active and does not match, so b is returned and
  // switched on.
  EXPECT_EQ(LinqExtensions::FindOnce(list, false), b->transform());
  EXPECT_TRUE(b->activeSelf());
  EXPECT_EQ(LinqExtensions::FindOnce(list, false), nullptr) << "all active now";
  // Now both are active, so the first match is a, which is switched off.
  EXPECT_EQ(LinqExtensions::FindOnce(list, true), a->transform());
  EXPECT_FALSE(a->activeSelf());
}

// ---------------------------------------------------------------- StaticVariable

TEST_F(HelpersTest, AddSpaceBeforeUppercase) {
  struct Case {
    const char* in;
    const char* out;
  };
  // A space goes before an uppercase letter unless it is the first character. Digits and
  // underscores do not count as a word start, so AK47 is split before K alone and the underscore
  // in Mode2_SawBlade is followed by a space.
  for (Case c : {Case{"TankT90", "Tank T90"}, Case{"AK47", "A K47"}, Case{"Mode2_SawBlade", "Mode2_ Saw Blade"},
                 Case{"", ""}, Case{"x", "x"}})
    EXPECT_EQ(StaticVariable::AddSpaceBeforeUppercase(c.in), c.out) << c.in;
}

TEST_F(HelpersTest, ToColorParsesHtmlHexOrGivesWhite) {
  EXPECT_EQ(StaticVariable::toColor("FF0000"), eng::Color(1, 0, 0, 1));
  EXPECT_EQ(StaticVariable::toColor("F00"), eng::Color(1, 0, 0, 1));
  // In the short form each digit is doubled, so F008 means FF000088 and both alphas come from 88
  // hexadecimal, 136 / 255.
  EXPECT_EQ(StaticVariable::toColor("F008").a, StaticVariable::toColor("FF000088").a);
  eng::LogCapture log;
  EXPECT_EQ(StaticVariable::toColor("zz"), eng::Color::white());
  EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "Invalid hexadecimal color value: zz"));
}

TEST_F(HelpersTest, MonthsDaysAndRounding) {
  EXPECT_EQ(StaticVariable::ConvertMonthIntToString(1), "Jan");
  EXPECT_EQ(StaticVariable::ConvertMonthIntToString(12), "Dec");
  EXPECT_EQ(StaticVariable::ConvertMonthIntToString(13), "");
  EXPECT_EQ(StaticVariable::ConvertMonthIntToString(0), "");
  // The text form reads a number first; text that is no number ends like a month out of range,
  // with an empty string.
  EXPECT_EQ(StaticVariable::ConvertMonthIntToString("3"), "Mar");
  EXPECT_EQ(StaticVariable::ConvertMonthIntToString("x"), "");
  EXPECT_EQ(StaticVariable::ConvertDateTimeToDayOfWeek(2024, 1, 1), 1);  // a Monday
  // A leap day in a century year that is divisible by 400; it was a Tuesday.
  EXPECT_EQ(StaticVariable::ConvertDateTimeToDayOfWeek(2000, 2, 29), 2);
  // The second argument is the number of trailing decimal digits to clear: 1234 / 100 = 12, times
  // 100 = 1200. Negative values go towards zero, so -1234 gives -1200 and not -1300.
  EXPECT_EQ(PrimitiveExtensions::FloorTo(1234, 2), 1200);
  EXPECT_EQ(PrimitiveExtensions::FloorTo(-1234, 2), -1200);
  EXPECT_EQ(PrimitiveExtensions::FloorTo(1234, 0), 1234);
  // 10 to the power of 12 does not fit a 32-bit int, so a large digit count must end in 0 without
  // computing that power as an int.
  EXPECT_EQ(PrimitiveExtensions::FloorTo(1234, 12), 0);
  EXPECT_EQ(PrimitiveExtensions::FloorTo(1234, -1), 1234);
}

TEST_F(HelpersTest, ChildLookups) {
  Object* root = Object::Create("root");
  Object* a = Object::Create("a", root);
  // Two objects share the name "target" at the same depth, one under a and one under b, so the
  // lookups below show which branch is searched first.
  Object* deep = Object::Create("target", a);
  Object* b = Object::Create("b", root);
  Object* direct = Object::Create("target", b);
  EXPECT_EQ(StaticVariable::FindChildByParent(root, "b"), b->transform());
  // The cast picks the Object overload, since a bare nullptr has no pointee type to choose by.
  EXPECT_EQ(StaticVariable::FindChildByParent(static_cast<Object*>(nullptr), "b"), nullptr);
  EXPECT_TRUE(StaticVariable::IsChild(root, "a"));
  // Direct children count, deeper ones do not.
  EXPECT_FALSE(StaticVariable::IsChild(root, "target"));
  EXPECT_EQ(StaticVariable::FindChildByRecursion(root, "a/target"), deep->transform());
  EXPECT_EQ(StaticVariable::FindChildByRecursion(root, "target"), deep->transform()) << "depth first, in order";
  EXPECT_EQ(StaticVariable::FindChildByRecursion(b, "target"), direct->transform());
  EXPECT_EQ(StaticVariable::FindChild(root, 5), nullptr);
  EXPECT_EQ(StaticVariable::FindChild(root, 1), b->transform());
  EXPECT_EQ(StaticVariable::GetChild(root, 9), nullptr);
  EXPECT_EQ(StaticVariable::FindChildByRecursion<eng::Transform>(root), nullptr);

  StaticVariable::Hide(a);
  // deep itself was not switched off. It reads as inactive because its parent a is hidden, so the
  // answer follows the whole chain of parents.
  EXPECT_FALSE(StaticVariable::IsActive(deep));
  StaticVariable::Show(a->transform());
  EXPECT_TRUE(StaticVariable::IsActive(deep->transform()));
  EXPECT_FALSE(StaticVariable::IsActive(static_cast<Object*>(nullptr)));
  root->transform()->SetPosition({3, 4, 5});
  EXPECT_EQ(StaticVariable::position(root), Vector2(3, 4));
}

TEST_F(HelpersTest, ArrayHelpers) {
  std::vector<int> v{1, 2, 3};
  // Moves the last element to the front, while SetToLast below moves the first element to the end;
  // the others keep their order.
  StaticVariable::SetToFirst(v);
  EXPECT_EQ(v, (std::vector<int>{3, 1, 2}));
  v = {1, 2, 3};
  StaticVariable::SetToLast(v);
  EXPECT_EQ(v, (std::vector<int>{2, 3, 1}));
  std::vector<int> empty;
  EXPECT_EQ(StaticVariable::SetToFirst(empty), nullptr);
  EXPECT_EQ(StaticVariable::GetOnce(empty), 0);
  // v is {2, 3, 1} here, so 3 is already present and the size stays 3; the 9 below is new and goes
  // to the end.
  EXPECT_EQ(StaticVariable::OnlyAdd(v, 3).size(), 3u);
  EXPECT_EQ(StaticVariable::OnlyAdd(v, 9).back(), 9);
  std::vector<int> shuffled{1, 2, 3, 4, 5, 6};
  StaticVariable::Shuffle(shuffled);
  std::sort(shuffled.begin(), shuffled.end());
  EXPECT_EQ(shuffled, (std::vector<int>{1, 2, 3, 4, 5, 6}));
  // Names match without regard to case, and the second argument is the fallback for empty or
  // unknown text. The fallback differs from the expected value here, so a failed match would show.
  EXPECT_EQ(StaticVariable::ToEnum("default", GameMap::Space), GameMap::Default);
  EXPECT_EQ(StaticVariable::ToEnum("HALLOWEEN", GameMap::Default), GameMap::Halloween);
  EXPECT_EQ(StaticVariable::ToEnum("", GameMap::Space), GameMap::Space);
  EXPECT_EQ(StaticVariable::ToEnum("nope", GameMap::Autumn), GameMap::Autumn);
}

TEST_F(HelpersTest, Geometry) {
  // The distance is the larger of the two axis gaps, max(3, 4) = 4, not the straight line of 5.
  EXPECT_FLOAT_EQ(VectorExtensions::BoxDistance({0, 0}, {3, -4}), 4.0f);
  EXPECT_EQ(VectorExtensions::WithY(Vector3(1, 2, 3), 9), Vector3(1, 9, 3));
  EXPECT_EQ(VectorExtensions::AddX(Vector3(1, 2, 3), 1), Vector3(2, 2, 3));
  EXPECT_EQ(ColorExtensions::WithAlpha(eng::Color::red(), 0.25f), eng::Color(1, 0, 0, 0.25f));
  // Euler angles are read back in the range from 0 to 360, so -30 shows as 330, and adding 40
  // wraps 370 to 10.
  eng::Quaternion z = VectorExtensions::WithZ(eng::Quaternion::identity(), -30.0f);
  EXPECT_NEAR(z.eulerAngles().z, 330.0f, 1e-3f);
  EXPECT_NEAR(VectorExtensions::AddZ(z, 40.0f).eulerAngles().z, 10.0f, 1e-3f);
  Vector3 ry = VectorExtensions::RandomY(Vector3(5, 0, 1), 2.0f, 0.5f);
  EXPECT_GE(ry.y, 1.5f);
  EXPECT_LE(ry.y, 2.5f);
  EXPECT_EQ(ry.x, 5.0f);
  // A quarter of the circle's arc, clockwise as seen from the camera.
  Vector2 moved = StaticVariable::travelAlongCircle({1, 0}, {0, 0}, 2.0f * eng::Mathf::PI / 4.0f);
  EXPECT_NEAR(moved.x, 0.0f, 1e-5f);
  // An arc of pi / 2 on a circle of radius 1 is a turn of 90 degrees, which takes (1, 0) onto the
  // y axis. fabs accepts either end of that axis.
  EXPECT_NEAR(std::fabs(moved.y), 1.0f, 1e-5f);
  // With radius 0 the angle, arc length over radius, would be a division by zero.
  Vector2 centre = StaticVariable::travelAlongCircle({2, 2}, {2, 2}, 1.0f);
  EXPECT_EQ(centre, Vector2(2, 2)) << "no circle around its own centre, and no NaN";
  for (int i = 0; i < 20; ++i) {
    Vector3 c = StaticVariable::GetCirclePosition(10.0, {0.5f, 0.5f, 0});
    EXPECT_EQ(c.x, std::trunc(c.x));
    EXPECT_EQ(c.z, 0.0f);
  }
  EXPECT_NEAR(StaticVariable::GetRandomDirection().y, 0.0f, 1e-5f);
}

TEST_F(HelpersTest, BezierSampling) {
  std::vector<Vector3> pts{{0, 0, 0}, {1, 2, 0}, {2, 0, 0}};
  auto quarter = BezierCurve::PointList3(0.25f, pts);
  ASSERT_EQ(quarter.size(), 5u);
  EXPECT_EQ(quarter.front(), pts.front());
  EXPECT_EQ(quarter.back(), pts.back());
  // At t = 0.5 the three weights are 0.25, 0.5 and 0.25: x = 0.5 * 1 + 0.25 * 2 = 1 and y = 0.5 *
  // 2 = 1.
  EXPECT_EQ(quarter[2], Vector3(1, 1, 0));
  // The samples lie at 0, 0.3, 0.6, 0.9 and 1.2, so the last one is beyond the end point.
  auto past = BezierCurve::PointList3(0.3f, pts);
  EXPECT_EQ(past.size(), 5u) << "the last sample may fall one interval past 1";

  eng::LogCapture log;
  // A step of zero would not advance, a negative one would move away from 1, and NaN fails every
  // ordered comparison. Each is refused with one logged error.
  for (float bad : {0.0f, -0.5f, std::nanf("")}) EXPECT_TRUE(BezierCurve::PointList3(bad, pts).empty());
  // The limit is 17 control points; this refusal is the fourth error counted below.
  EXPECT_TRUE(BezierCurve::PointList3(0.5f, std::vector<Vector3>(18)).empty());
  EXPECT_EQ(BezierCurve::PointList3(0.5f, std::vector<Vector3>(17)).size(), 3u);
  EXPECT_EQ(log.Count(eng::LogLevel::Error), 4);
}

TEST_F(HelpersTest, SetPostionsResizesTheLine) {
  auto* line = Object::Create("flicker")->AddComponent<eng::LineRenderer>();
  StaticVariable::SetPostions(line, {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}});
  EXPECT_EQ(line->positionCount(), 3);
  StaticVariable::SetPostions(line, {{5, 5, 0}});
  EXPECT_EQ(line->positionCount(), 1);
  StaticVariable::SetPostions(nullptr, {});
}

TEST_F(HelpersTest, PromiseFunctionRunsTheErrorPathInsteadOfThrowing) {
  bool error = false;
  // Throws an int, so the guard must catch more than std::exception.
  StaticVariable::PromiseFunction([] { throw 1; }, [&] { error = true; });
  EXPECT_TRUE(error);
  // An absent function is not an error: the error action does not run and the flag keeps its
  // earlier true.
  StaticVariable::PromiseFunction(nullptr, [&] { error = false; });
  EXPECT_TRUE(error);
}

}  // namespace
