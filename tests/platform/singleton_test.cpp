/*
 * Checks the life of a scene-backed singleton: made on the first ask, taken from the scene when an
 * object already holds one, and never made again once destroyed. Each test has its own Scene, but
 * the record of the instance belongs to the type and outlives it, so the fixture resets it around
 * each test.
 */
#include "platform/singleton.h"

#include <gtest/gtest.h>

#include "platform/log.h"

namespace {

class Probe : public platform::Singleton<Probe> {};

class SingletonTest : public ::testing::Test {
 protected:
  // The scene member is destroyed only after TearDown, so the state is cleared again here before
  // the next test asks for anything.
  void SetUp() override { Probe::ResetForTests(); }
  void TearDown() override { Probe::ResetForTests(); }
  platform::Scene scene{"test"};
};

TEST_F(SingletonTest, TheFirstAskCreatesOneAndLaterAsksFindIt) {
  Probe* first = Probe::Instance(scene);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Owner().Name(), "(singleton) (anonymous namespace)::Probe");
  EXPECT_EQ(Probe::Instance(scene), first);
  EXPECT_TRUE(Probe::HasInstance());
  EXPECT_EQ(scene.FindComponents<Probe>(true).size(), 1u);
}

TEST_F(SingletonTest, AnObjectPlacedInTheSceneIsUsed) {
  Probe& placed = scene.CreateObject("placed").AddComponent<Probe>();
  EXPECT_EQ(Probe::Instance(scene), &placed);
}

TEST_F(SingletonTest, ASecondOneDestroysItsOwnObject) {
  Probe& placed = scene.CreateObject("placed").AddComponent<Probe>();
  platform::SceneObject& second = scene.CreateObject("second");
  second.AddComponent<Probe>();
  EXPECT_TRUE(second.IsDestroyed());
  EXPECT_EQ(Probe::Instance(scene), &placed);
}

TEST_F(SingletonTest, AfterItIsDestroyedAtQuitItIsNeverMadeAgain) {
  Probe* first = Probe::Instance(scene);
  first->Owner().Destroy();
  scene.Collect();
  EXPECT_TRUE(Probe::IsDestroyed());
  EXPECT_EQ(Probe::Instance(scene), nullptr);
  EXPECT_TRUE(scene.FindComponents<Probe>(true).empty());
}

}  // namespace
