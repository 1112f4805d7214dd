/*
 * Feeds PointerInput scripted presses, moves and releases over a chessboard scene and compares the
 * events that reach scene objects with an expected text log. InputBoard joins scene, camera and
 * input and puts a Recorder on each square; the recorders share one log, so its order is the order
 * of delivery across objects. The tests turn squares into screen points, pass these to the input,
 * then read the log, the touch count or the recorded drags. The camera gesture test runs a frame
 * loop as well, because gesture values last for one frame.
 */
#include "platform/input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board_scene.h"
#include "platform/frame_loop.h"

using namespace platform;
using testboard::BoardScene;
using testboard::SquareCenter;

namespace {

// Logs "<object>:<event>" for every pointer event it gets, with the touch count at that time.
class Recorder : public Component, public IPointerHandler {
 public:
  // Both pointers are borrowed: the board owns the log and the input, which must exist whenever an
  // event arrives.
  Recorder(std::vector<std::string>* log, const PointerInput* input) : _log(log), _input(input) {}
  // Copies of the drag events, for checks on positions, deltas and rays that the text log leaves
  // out.
  std::vector<PointerEventData> drags;
  void OnPointerDown(const PointerEventData& e) override { Note("down", e); }
  void OnDrag(const PointerEventData& e) override {
    drags.push_back(e);
    Note("drag", e);
  }
  void OnPointerUp(const PointerEventData& e) override { Note("up", e); }
  void OnClick(const PointerEventData& e) override { Note("click", e); }

 private:
  // Reads the touch count while the event is being delivered, which shows whether a pointer still
  // counts during its own release. The target must be the object holding the handler, even when
  // the ray hit a child of it.
  void Note(const char* what, const PointerEventData& e) {
    _log->push_back(Owner().Name() + ":" + what + "/" + std::to_string(_input->TouchCount()));
    EXPECT_EQ(e.target, &Owner());
  }
  std::vector<std::string>* _log;
  const PointerInput* _input;
};

// The scene lives in the base class, so it is built before the input that points to it and
// destroyed after it.
struct InputBoard : BoardScene {
  PointerInput input;
  std::vector<std::string> log;
  InputBoard() {
    input.SetScene(&scene);
    input.SetCamera(camera);
    input.SetRaycast(100);
    // With a recorder on each square, a press that slips past a piece shows up in the log under
    // the square's name.
    for (SceneObject* sq : squares) sq->AddComponent<Recorder>(&log, &input);
  }
  // A piece standing on a square: handlers on the piece, the collider on its model child.
  SceneObject& AddPiece(const std::string& name, int square) {
    SceneObject& piece = scene.CreateObject(name);
    piece.SetPosition(SquareCenter(square));
    piece.AddComponent<Recorder>(&log, &input);
    // The ray hits this child, which has no handler, so the piece gets the event only if the input
    // climbs from the hit object to its parent.
    SceneObject& model = piece.CreateChild("model");
    auto& box = model.AddComponent<BoxCollider>();
    box.size = Vec3(0.6f, 1, 0.6f);
    box.center = Vec3(0, 0.5f, 0);
    return piece;
  }
  // Aims at the middle of the box, which spans heights 0 to 1, so the ray is sure to pass through
  // it.
  Vec2 PieceScreen(int square) const { return ScreenOf(SquareCenter(square) + Vec3(0, 0.5f, 0)); }
};

using Log = std::vector<std::string>;

}  // namespace

// The pressed object keeps the pointer until release: the drags over e3 and e4 and the final up go
// to the pawn, not to the squares below. Square indices run from a8 = 0 along the ranks, so 52 is
// row 6, column 4, which is e2.
TEST(PointerInput, PressDragReleaseReachThePressedPiece) {
  InputBoard b;
  SceneObject& pawn = b.AddPiece("pawn", 52);  // e2
  b.input.Press(b.PieceScreen(52));
  EXPECT_EQ(b.input.TouchCount(), 1);
  const Vec2 mid = b.ScreenOfSquare(44), to = b.ScreenOfSquare(36);  // e3, e4
  b.input.MoveTo(mid);
  b.input.MoveTo(mid);  // no movement, no drag
  b.input.MoveTo(to);
  b.input.Release(to);
  EXPECT_EQ(b.input.TouchCount(), 0);
  EXPECT_EQ(b.log, (Log{"pawn:down/1", "pawn:drag/1", "pawn:drag/1", "pawn:up/1"}))
      << "released over e4: no click";

  auto* rec = pawn.GetComponent<Recorder>();
  ASSERT_EQ(rec->drags.size(), 2u);
  EXPECT_EQ(rec->drags[1].position, to);
  // The delta is counted from the previous pointer position, not from the press.
  EXPECT_EQ(rec->drags[1].delta, to - mid);
  EXPECT_EQ(rec->drags[1].pressPosition, b.PieceScreen(52));
  // The press hit names the object with the collider, while the event's target is the piece with
  // the handler.
  EXPECT_EQ(rec->drags[0].pressHit.object->Name(), "model");
  // The drag ray goes through the pointer: it finds e4 under the finger.
  auto under = Raycast(b.scene, rec->drags[1].ray, 100);
  ASSERT_TRUE(under);
  EXPECT_EQ(under->object, b.squares[36]);
}

TEST(PointerInput, ATapIsAClickOnTheSameObject) {
  InputBoard b;
  b.AddPiece("knight", 62);             // g1
  b.input.Press(b.ScreenOfSquare(21));  // f6, an empty square
  // Two pixels across and one down already count as movement, so a drag is logged before the up.
  // The point is still over f6, so the click follows. The knight's tap does not move and logs no
  // drag.
  b.input.Release(b.ScreenOfSquare(21) + Vec2(2, 1));
  b.input.Press(b.PieceScreen(62));
  b.input.Release(b.PieceScreen(62));
  EXPECT_EQ(b.log, (Log{"f6:down/1", "f6:drag/1", "f6:up/1", "f6:click/1", "knight:down/1",
                        "knight:up/1", "knight:click/1"}));
}

TEST(PointerInput, PressesThatReachNoObject) {
  InputBoard b;
  // Off the board, blocked by the interface above the scene, and with the camera switched off.
  b.input.Press(Vec2(5, 5));
  b.input.Release(Vec2(5, 5));
  b.input.SetBlocker([](const Vec2& p) { return p.y > 450; });
  b.input.Press(b.ScreenOfSquare(60));  // e1 sits low on the screen
  EXPECT_EQ(b.input.TouchCount(), 1) << "the pointer is still held";
  // The press took no target, so the later move and release stay silent as well.
  b.input.MoveTo(b.ScreenOfSquare(52));
  b.input.Release(b.ScreenOfSquare(52));
  // Removes the blocker, so that only the inactive camera can stop the next press.
  b.input.SetBlocker(nullptr);
  b.cameraObject->SetActive(false);
  b.input.Press(b.ScreenOfSquare(27));
  b.input.Release(b.ScreenOfSquare(27));
  // The message is evaluated only on failure, so front() is not called on an empty log.
  EXPECT_TRUE(b.log.empty()) << b.log.front();
  // Guards the test itself: if e1 were not below y = 450, the blocker would not have covered the
  // press.
  ASSERT_GT(b.ScreenOfSquare(60).y, 450);
}

TEST(PointerInput, TouchesCountWhileHeldAndDuringTheirRelease) {
  InputBoard b;
  b.AddPiece("queen", 59);  // d1
  b.input.TouchDown(0, b.PieceScreen(59));
  b.input.TouchDown(1, b.ScreenOfSquare(27));  // d5
  ASSERT_NE(b.input.GetPointer(1), nullptr);
  EXPECT_EQ(b.input.GetPointer(0)->id, 0);
  EXPECT_EQ(b.input.GetPointer(1)->position, b.ScreenOfSquare(27));
  // The touch being released still counts while its up and click are delivered, hence "queen:up/2"
  // with two fingers down, and "d5:up/1" for the last one.
  b.input.TouchUp(0, b.PieceScreen(59));
  b.input.TouchUp(1, b.ScreenOfSquare(27));
  b.input.TouchUp(1, b.ScreenOfSquare(27));  // a second release of the same touch is ignored
  EXPECT_EQ(b.log, (Log{"queen:down/1", "d5:down/2", "queen:up/2", "queen:click/2", "d5:up/1",
                        "d5:click/1"}));
  EXPECT_EQ(b.input.TouchCount(), 0);
}

TEST(PointerInput, ATargetDestroyedMidDragGetsNoMoreEvents) {
  InputBoard b;
  SceneObject& rook = b.AddPiece("rook", 63);
  b.input.Press(b.PieceScreen(63));
  rook.Destroy();
  b.scene.Collect();
  b.input.MoveTo(b.ScreenOfSquare(55));
  b.input.Release(b.ScreenOfSquare(55));
  // The squares under the later points get nothing either: a lost target is not replaced by what
  // lies beneath.
  EXPECT_EQ(b.log, (Log{"rook:down/1"}));

  // A handler that destroys its own object on press.
  SceneObject& bishop = b.AddPiece("bishop", 61);
  auto& cb = bishop.AddComponent<PointerCallbacks>();
  int ups = 0;
  // Here the object goes away inside its own event, with no Collect before the release. The
  // Recorder was added first and still logs the down.
  cb.onDown.push_back([&](const PointerEventData&) { bishop.Destroy(); });
  cb.onUp.push_back([&](const PointerEventData&) { ++ups; });
  b.input.Press(b.PieceScreen(61));
  b.input.Release(b.PieceScreen(61));
  EXPECT_EQ(ups, 0);
  EXPECT_EQ(b.log.back(), "bishop:down/1");
}

TEST(PointerInput, CallbackHandlersAndCancelledPointers) {
  InputBoard b;
  SceneObject& king = b.scene.CreateObject("king");
  king.SetPosition(SquareCenter(60));
  // The king has no Recorder, so its events appear in "seen" and only those of the squares in the
  // board's log.
  king.AddComponent<SphereCollider>().center = Vec3(0, 0.5f, 0);
  auto& cb = king.AddComponent<PointerCallbacks>();
  Log seen;
  cb.onDown.push_back(
      [&](const PointerEventData& e) { seen.push_back(e.target->Name() + ":down"); });
  cb.onUp.push_back([&](const PointerEventData&) { seen.push_back("up"); });
  cb.onClick.push_back([&](const PointerEventData&) { seen.push_back("click"); });
  const Vec2 at = b.ScreenOf(SquareCenter(60) + Vec3(0, 0.5f, 0));
  b.input.TouchDown(3, at);
  // Cancelling sends an up, so handlers can finish their work, but no click, although the pointer
  // never left the king.
  b.input.Cancel(3);
  EXPECT_EQ(seen, (Log{"king:down", "up"})) << "a cancelled pointer is no click";
  // Without a working handler the collider still takes the press (nothing reacts); without
  // the collider the press reaches the square below.
  cb.SetEnabled(false);
  b.input.Press(at);
  b.input.Release(at);
  EXPECT_TRUE(b.log.empty());
  king.GetComponent<SphereCollider>()->SetEnabled(false);
  b.input.Press(at);
  b.input.Release(at);
  EXPECT_EQ(b.log, (Log{"e1:down/1", "e1:up/1", "e1:click/1"}));
  // Still the two entries of the cancelled touch: the disabled callbacks heard neither of the
  // later taps.
  EXPECT_EQ(seen.size(), 2u);
}

TEST(PointerInput, CameraGesturesAccumulateOverAFrame) {
  InputBoard b;
  FrameLoop loop;
  b.input.AttachTo(loop);
  Vec2 seenDelta{0};
  float seenZoom = 0;
  // The values must be read inside the frame, because they are cleared by the time Step returns.
  loop.OnLateUpdate([&] {
    seenDelta = b.input.GestureDelta();
    seenZoom = b.input.Zoom();
  });

  b.input.MouseDown(MouseButton::Right, Vec2(100, 100));
  b.input.MouseMove(Vec2(110, 100));
  b.input.MouseMove(Vec2(130, 95));
  b.input.Wheel(2);
  EXPECT_EQ(b.input.TouchCount(), 0) << "a right drag is not a touch";
  loop.Step();
  // The two moves add up: (10, 0) + (20, -5) = (30, -5).
  EXPECT_EQ(seenDelta, Vec2(30, -5));
  EXPECT_FLOAT_EQ(seenZoom, 2);
  EXPECT_EQ(b.input.GestureDelta(), Vec2(0)) << "cleared at the end of the frame";
  b.input.MouseUp(MouseButton::Right, Vec2(130, 95));
  // The button is up, so this move of (70, 105) adds nothing.
  b.input.MouseMove(Vec2(200, 200));
  loop.Step();
  EXPECT_EQ(seenDelta, Vec2(0));

  // Two fingers: spreading them zooms in, moving both pans by their centre.
  b.input.SetBlocker([](const Vec2&) { return true; });
  b.input.TouchDown(0, Vec2(500, 300));
  b.input.TouchDown(1, Vec2(700, 300));
  b.input.TouchMove(0, Vec2(450, 300));
  b.input.TouchMove(1, Vec2(750, 300));
  loop.Step();
  // The finger distance grows from 200 to 250 to 300 pixels, 100 in all. The centre moves 25 left
  // and then 25 right, so the pan cancels out.
  EXPECT_FLOAT_EQ(seenZoom, 100 / b.input.pinchPixelsPerStep);
  EXPECT_EQ(seenDelta, Vec2(0));
  b.input.TouchMove(0, Vec2(450, 340));
  b.input.TouchMove(1, Vec2(750, 340));
  loop.Step();
  EXPECT_EQ(seenDelta, Vec2(0, 40));
  // Fingers move one at a time: after the first, the distance is about 302.7 instead of 300, and
  // the second brings it back. The two zoom steps cancel only up to rounding.
  EXPECT_NEAR(seenZoom, 0, 1e-5f);
  EXPECT_TRUE(b.log.empty());
}
