// The board camera's viewpoints, locking, presets and zoom, on the virtual clock.
#include <gtest/gtest.h>

#include "platform/chess_utils_prefs.h"
#include "platform/frame_loop.h"
#include "platform/prefs.h"
#include "presentation/camera_rotate.h"

using namespace presentation;
using platform::Vec2;
using platform::Vec3;

namespace {

// Puts a camera with its viewpoints in a scene driven by a frame loop. Time passes only when a
// test calls Run or steps the loop, so flights can be checked before, during and after.
class CameraTest : public ::testing::Test {
 protected:
  void SetUp() override { Build(); }
  // The camera's collaborators and viewpoints are all in place before Initialize is called, and
  // the scene joins the loop last.
  void Build() {
    scene = std::make_unique<platform::Scene>();
    auto& object = scene->CreateObject("Camera");
    camera = &object.AddComponent<CameraRotate>(*store, board);
    camera->cameraTransform = &object;
    camera->_camera = &object.AddComponent<platform::Camera>();
    camera->tweens = &loop.GetTweens();
    // Work put off to the next frame goes through the loop, so it happens only after a test
    // advances it.
    camera->nextFrame = [this](std::function<void()> fn) { loop.NextFrame(std::move(fn)); };
    PlaceDefaultViewpoints(*camera, *scene, Vec3(0));
    camera->Initialize();
    sub = scene->AttachTo(loop);
  }
  void Run(double seconds) { loop.RunFor(seconds); }

  std::unique_ptr<PrefsStore> store = PrefsStore::InMemory();
  platform::FrameLoop loop;
  std::unique_ptr<platform::Scene> scene;
  // Not owned: the component belongs to an object of the scene, and Build sets the pointer anew
  // with each scene.
  CameraRotate* camera = nullptr;
  platform::Disposable sub;
  // The board the camera follows; the tests change it as they go.
  struct Board : ICameraBoard {
    // References to the fixture's own fields: a test assigns firstMove or boardHeight and the
    // camera sees the new value the next time it asks.
    const PieceColor& firstMove;
    const float& height;
    bool pieceHeld = false;
    Board(const PieceColor& side, const float& h) : firstMove(side), height(h) {}
    PieceColor FirstMoveColor() const override { return firstMove; }
    float BoardHeight() const override { return height; }
    bool PieceHeldWithRotation() const override { return pieceHeld; }
    bool MenuBlocksRotation() const override { return false; }
  };
  PieceColor firstMove = PieceColor::White;
  float boardHeight = 0;
  Board board{firstMove, boardHeight};
};

TEST_F(CameraTest, FlightToASideEndsAtItsViewpointAndASecondRequestIsIgnoredUnlessForced) {
  camera->RotateTo(CameraState::White);
  EXPECT_EQ(camera->CurrentSate, CameraState::White);
  // Rotation is locked for the duration of the flight and released on arrival, so this flag tells
  // the checks below whether a flight is under way.
  EXPECT_FALSE(camera->_enableRotation);
  Run(1.0);
  EXPECT_TRUE(camera->_enableRotation);
  const Vec3 atWhite = camera->cameraTransform->Position();
  EXPECT_NEAR(glm::length(atWhite - camera->_targetPointWhite->Position()), 0, 0.05f);
  EXPECT_GT(atWhite.z, 5);  // white's side
  // Looking at the board's centre from 12.5 away.
  EXPECT_NEAR(glm::length(atWhite - Vec3(0, -0.65f, 0)), 12.5f, 0.05f);
  camera->RotateTo(CameraState::White, false);
  EXPECT_TRUE(camera->_enableRotation) << "no new flight";
  camera->RotateTo(CameraState::White, true);
  EXPECT_FALSE(camera->_enableRotation) << "flies again";
  // The forced flight to White is still under way here, as no time has passed; the new request
  // must replace it.
  camera->RotateTo(CameraState::Black);
  Run(1.0);
  EXPECT_LT(camera->cameraTransform->Position().z, -5);
}

TEST_F(CameraTest, ASecondRequestForTheSideItFliesToKeepsTheFlightFromTheTopView) {
  // Leaving the 2D view asks for the side twice (the look switch and the screen's preset).
  camera->RotateTo(CameraState::TwoD, true);
  // Starts the flight out of the top view, and no time passes before the next request.
  camera->RotateTo(CameraState::White, true);
  // The unforced repeat must leave the running flight alone. If it cancelled it, the camera would
  // stay where the top view left it.
  camera->RotateTo(CameraState::White, false);
  Run(1.0);
  EXPECT_TRUE(camera->_enableRotation);
  EXPECT_EQ(camera->_camera->projection, platform::Camera::Projection::Perspective);
  EXPECT_NEAR(
      glm::length(camera->cameraTransform->Position() - camera->_targetPointWhite->Position()), 0,
      0.05f);
  // Straight down would be -1, so the limit proves that the view has tilted.
  EXPECT_GT(camera->cameraTransform->Forward().y, -0.9f) << "not looking straight down";
}

TEST_F(CameraTest, TopViewIsOrthographicAndTurnedForBlack) {
  for (PieceColor color : {PieceColor::White, PieceColor::Black}) {
    firstMove = color;
    camera->RotateTo(CameraState::TwoD, true);
    // Checked without advancing the clock: the switch to the top view takes effect at once.
    EXPECT_EQ(camera->_camera->projection, platform::Camera::Projection::Orthographic);
    EXPECT_FALSE(camera->_enableRotation);
    // The camera's own up axis in world space shows which side of the board is at the top of the
    // screen.
    const Vec3 up = camera->cameraTransform->Rotation() * Vec3(0, 1, 0);
    // White sees rank 8 (-z) at the top, black sees rank 1 (+z) there.
    EXPECT_NEAR(up.z, color == PieceColor::White ? -1 : 1, 1e-4f);
    const Vec3 forward = camera->cameraTransform->Forward();
    EXPECT_NEAR(forward.y, -1, 1e-4f);
  }
  camera->RotateTo(CameraState::White, true);
  EXPECT_EQ(camera->_camera->projection, platform::Camera::Projection::Perspective);
}

TEST_F(CameraTest, ZoomIsRefusedWhileTheCameraIsLocked) {
  camera->SetDistance(12.5f);
  camera->Zoom();
  EXPECT_LT(camera->scrollDistance, 12.5f);
  camera->SetDistance(12.5f);
  // The lock is written straight to the store after Initialize, so the camera must notice a change
  // it was not told about.
  ChessUtils::SetBool(*store, kEnableRotationKey, false);
  camera->Zoom();
  camera->Unzoom();
  camera->Scroll(3);
  EXPECT_FLOAT_EQ(camera->scrollDistance, 12.5f);
}

TEST_F(CameraTest, ScrollClampsToTheDistanceRange) {
  // A negative amount moves the camera away and a positive one brings it closer. Both amounts far
  // exceed the range, so the distance must stop exactly at its ends.
  camera->Scroll(-100);
  EXPECT_FLOAT_EQ(camera->scrollDistance, camera->distanceMax);
  camera->Scroll(100);
  EXPECT_FLOAT_EQ(camera->scrollDistance, camera->distanceMin);
}

TEST_F(CameraTest, LockingStoresThePoseAndUnlockingKeepsTheStoredTextForTheNextRun) {
  camera->RotateTo(CameraState::Black);
  Run(1.0);
  // Raised before locking to show that the pose is stored relative to the board: a camera at
  // height 9 over a board at 2 is stored with y = 7.
  boardHeight = 2;
  camera->SetEnableRotation(false);
  // The default of 1 makes a missing key fail the check.
  EXPECT_EQ(store->GetInt(kEnableRotationKey, 1), 0);
  ASSERT_TRUE(camera->Presets().ActivePreset());
  // Copied, because unlocking below removes the active preset while the value is still needed.
  const Vec3 stored = camera->Presets().ActivePreset()->position;
  EXPECT_NEAR(stored.y, camera->cameraTransform->Position().y - 2, 1e-4f);
  camera->SetEnableRotation(true);
  // Unlocking forgets the pose in memory only; the stored text stays, which the reload below
  // depends on.
  EXPECT_FALSE(camera->Presets().ActivePreset());
  EXPECT_FALSE(store->GetString(kCameraPresetsKey).empty());
  // A new run loads the stored pose again.
  CameraPresets fresh(*store);
  ASSERT_TRUE(fresh.ActivePreset());
  EXPECT_NEAR(glm::length(fresh.ActivePreset()->position - stored), 0, 1e-4f);
}

// Each camera keeps the poses of its own store: a second game's camera sees none of the first's.
TEST_F(CameraTest, TwoCamerasShareNoPresets) {
  auto otherStore = PrefsStore::InMemory();
  CameraPresets other(*otherStore);
  camera->Presets().AddPreset(DataTransform(Vec3(1, 2, 3), platform::Quat(1, 0, 0, 0), Vec3(1)));
  EXPECT_TRUE(camera->Presets().ActivePreset());
  EXPECT_FALSE(other.ActivePreset());
  // Adding to the second list must not change the first, so sharing is checked in both directions.
  other.AddPreset(DataTransform(Vec3(4, 5, 6), platform::Quat(1, 0, 0, 0), Vec3(1)));
  EXPECT_EQ(camera->Presets().List().size(), 1u);
  EXPECT_EQ(camera->Presets().ActivePreset()->position, Vec3(1, 2, 3));
}

TEST_F(CameraTest, PresetsRoundTripThroughJsonAndBadTextGivesNone) {
  DataTransformList list;
  list.DataTransforms.push_back(
      DataTransform(Vec3(1, 2, 3), platform::Quat(0.5f, 0.5f, 0.5f, 0.5f), Vec3(1)));
  const std::string text = DataTransformListToJson(list);
  // These names are part of the stored text: renaming them would make poses saved earlier
  // unreadable.
  EXPECT_NE(text.find("\"DataTransforms\""), std::string::npos);
  EXPECT_NE(text.find("\"defaultPosition\""), std::string::npos);
  const DataTransformList back = DataTransformListFromJson(text);
  ASSERT_EQ(back.DataTransforms.size(), 1u);
  EXPECT_EQ(back.DataTransforms[0], list.DataTransforms[0]);
  // An empty text, a cut-off one, a wrong outer type, a wrong list type and a wrong element type
  // must each give an empty list, not an exception.
  for (const char* bad : {"", "{", "[]", "{\"DataTransforms\": 3}", "{\"DataTransforms\": [1]}"})
    EXPECT_TRUE(DataTransformListFromJson(bad).DataTransforms.empty()) << bad;
}

TEST_F(CameraTest, OneFingerDragStartsARotationEventButOnlyTwoFingersTurn) {
  camera->RotateTo(CameraState::White);
  Run(1.0);
  int started = 0, ended = 0;
  camera->OnStartRotation.Add([&] { ++started; });
  camera->OnEndRotation.Add([&] { ++ended; });
  const float look = camera->lookAngle;
  camera->OnDrag(Vec2(40, 0), 1);
  // One finger announces a rotation but leaves the angle as it was.
  EXPECT_EQ(started, 1);
  EXPECT_FLOAT_EQ(camera->lookAngle, look);
  camera->OnDrag(Vec2(40, 10), 2);
  EXPECT_EQ(started, 2);
  // Half a degree for each unit of horizontal drag: 40 units turn the view by 20 degrees.
  EXPECT_FLOAT_EQ(camera->lookAngle, look + 20);
  EXPECT_TRUE(camera->isRotation);
  Run(2.0);
  // Two starts are followed by a single end once the drag has been quiet for a while.
  EXPECT_EQ(ended, 1);
  // A held piece with the session's rotation flag blocks the drag.
  board.pieceHeld = true;
  // A blocked drag raises no further start event, so the counter stays at 2.
  camera->OnDrag(Vec2(40, 0), 2);
  EXPECT_EQ(started, 2);
  EXPECT_FALSE(camera->isRotation);
}

TEST_F(CameraTest, AfterADragTheCameraComesToRestWithinAFewFrames) {
  camera->RotateTo(CameraState::White);
  Run(1.0);
  // A ten-degree step of a drag, then the hand stops: the camera eases into the new angle and
  // then stands still to the last bit, so the next frame drawn is the sharp one.
  for (const auto& [fps, most] : {std::pair{60.0, 20}, {30.0, 8}}) {
    // Adds the frame rate to a failure message, since both rates run through the same checks.
    SCOPED_TRACE(fps);
    const float look = camera->lookAngle;
    // 20 units of drag make the ten degrees; no frame has been stepped yet, so the camera has
    // still to move.
    camera->OnDrag(Vec2(20, 0), 2);
    int lastChange = 0;
    for (int frame = 1; frame <= 120; ++frame) {
      const platform::Quat q = camera->cameraTransform->Rotation();
      const Vec3 p = camera->cameraTransform->Position();
      loop.Step(1.0 / fps);
      // Compared exactly on purpose, as even the smallest drift would count as movement.
      // lastChange ends as the last frame in which anything moved.
      if (camera->cameraTransform->Rotation() != q || camera->cameraTransform->Position() != p)
        lastChange = frame;
    }
    // 20 frames at 60 per second are a third of a second, and 8 frames at 30 are about as long:
    // the easing must follow time and not the number of frames.
    EXPECT_LE(lastChange, most);
    EXPECT_GT(lastChange, 1) << "eased, not jumped";
    EXPECT_FLOAT_EQ(camera->lookAngle, look + 10);
    EXPECT_LT(glm::length(camera->cameraTransform->Rotation() - camera->rotation), 1e-6f);
  }
}

TEST_F(CameraTest, ColourChangeWhileLockedTurnsHalfwayAndStoresTheNewPoseNextFrame) {
  camera->RotateTo(CameraState::White);
  Run(1.0);
  camera->SetEnableRotation(false);
  const Vec3 before = camera->cameraTransform->Position();
  // Takes effect at once, with no flight: half a turn about the vertical axis changes the sign of
  // x and z, so (1, 9) would become (-1, -9).
  camera->RotateToNewColor(CameraState::Black);
  const Vec3 after = camera->cameraTransform->Position();
  EXPECT_NEAR(after.z, -before.z, 1e-3f);
  EXPECT_NEAR(after.x, -before.x, 1e-3f);
  // The new pose is stored by work put off to a later frame, so the loop has to run before the
  // presets are read.
  loop.Step();
  loop.Step();
  EXPECT_FALSE(camera->_enableRotation);
  // The new pose replaces the one stored by locking and is not added beside it.
  ASSERT_EQ(camera->Presets().List().size(), 1u);
  EXPECT_LT(camera->Presets().List()[0].position.z, 0);
}

TEST_F(CameraTest, PinchOfTwoTouchesScrolls) {
  camera->SetDistance(12.5f);
  CameraZoom& zoom = camera->_zoom;
  // The first argument holds the positions and the second the movement since the last update.
  // Fingers that rest, here 100 apart, do not zoom.
  zoom.Update({Vec2(100, 100), Vec2(200, 100)}, {Vec2(0), Vec2(0)}, *camera);
  EXPECT_FALSE(zoom.Zoomed());
  // The fingers spread: zoom in.
  zoom.Update({Vec2(80, 100), Vec2(220, 100)}, {Vec2(-20, 0), Vec2(20, 0)}, *camera);
  EXPECT_TRUE(zoom.Zoomed());
  EXPECT_LT(camera->scrollDistance, 12.5f);
  // Lifting the fingers clears the flag, so the next pinch starts afresh.
  zoom.Update({}, {}, *camera);
  EXPECT_FALSE(zoom.Zoomed());
}

}  // namespace
