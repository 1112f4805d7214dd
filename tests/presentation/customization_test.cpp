// Board models, piece sets and the customisation controller without a window.
#include <gtest/gtest.h>

#include "platform/prefs.h"
#include "platform/scene.h"
#include "presentation/customization.h"
#include "presentation/demo_board.h"
#include "presentation/mesh_builder.h"

using namespace presentation;
using platform::SceneObject;
using platform::Vec3;

namespace {

// Each case gives vertices, a placement and the two corners expected from them. A corner is
// replaced only by a vertex that lies further out in both x and z, so the order of the vertices
// matters.
TEST(BoardTypeTest, FindBoundsPicksCornersInVertexOrderAndPlacesThem) {
  struct Case {
    std::vector<Vec3> vertices;
    Vec3 position, scale, rightUpper, leftDown;
  };
  // In the third case the upper corner is 10 + 2 * 1 = 12 in x and -2 + 3 * 1 = 1 in z, and the
  // lower one is 8 and -5. y is 0 in every result.
  const std::vector<Case> cases = {
      // The corners themselves.
      {{{4, 0, 4}, {-4, 0, -4}, {1, 0, 2}}, Vec3(0), Vec3(1), {4, 0, 4}, {-4, 0, -4}},
      // A vertex beyond the upper corner in x only does not replace it.
      {{{2, 0, 2}, {5, 0, 1}, {-1, 0, -1}}, Vec3(0), Vec3(1), {2, 0, 2}, {-1, 0, -1}},
      // Position and scale, y dropped, rotation ignored.
      {{{1, 3, 1}, {-1, 3, -1}}, Vec3(10, 5, -2), Vec3(2, 1, 3), {12, 0, 1}, {8, 0, -5}},
      // An empty mesh gives the position.
      {{}, Vec3(1, 1, 1), Vec3(1), {1, 0, 1}, {1, 0, 1}},
  };
  for (const Case& c : cases) {
    platform::MeshData mesh;
    // Only positions matter here; the normal and the texture coordinates are fillers.
    for (const Vec3& v : c.vertices) mesh.vertices.push_back({v, {0, 1, 0}, {0, 0}});
    Vec3 ru, ld;
    BoardType::FindBounds(mesh, c.position, c.scale, ru, ld);
    EXPECT_EQ(ru, c.rightUpper);
    EXPECT_EQ(ld, c.leftDown);
  }
}

// A demo board in the starting position with every board model, piece set and room built around
// it, but no window.
class SceneFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    demo = BuildDemoBoard(scene);
    // Needs the demo board's root, squares and piece holders, so it follows BuildDemoBoard.
    objects = BuildCustomizationObjects(assets, scene, *demo.root, demo.squares, demo.holders);
    // Pieces are numbered in the order of this text, from a8 along each rank: 0 is the rook on a8,
    // and after 8 + 8 + 8 others 24 is the rook on a1.
    PlaceDemoPieces(demo, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR");
  }

  std::unique_ptr<PrefsStore> store = PrefsStore::InMemory();
  // Declared before assets, which is constructed from it.
  AssetCatalog catalog;
  StandardAssets assets{catalog};
  platform::Scene scene;
  DemoBoard demo;
  CustomizationObjects objects;
};

TEST_F(SceneFixture, EveryBoardModelSpansItsWholeBoardAndLabelsFollowTheViewer) {
  for (BoardType* board : objects.boards) {
    // The corner points are read after Fire, which shows the model and works out its extent.
    board->Fire();
    EXPECT_FLOAT_EQ(board->RightUpperPoint.x, 4.7f);
    EXPECT_FLOAT_EQ(board->RightUpperPoint.z, 4.7f);
    EXPECT_FLOAT_EQ(board->LeftDownPoint.x, -4.7f);
    EXPECT_FLOAT_EQ(board->LeftDownPoint.z, -4.7f);
    struct Case {
      PieceColor color;
      bool white, black;
    };
    // For a white viewer the labels named Black are shown and those named White hidden, and the
    // other way round for black. Without a side both are shown.
    for (const Case& c :
         {Case{PieceColor::White, false, true}, Case{PieceColor::Black, true, false},
          Case{PieceColor::None, true, true}}) {
      board->RotateMarkup(c.color);
      EXPECT_EQ(board->WhiteDigit->ActiveSelf(), c.white);
      EXPECT_EQ(board->WhiteLetters->ActiveSelf(), c.white);
      EXPECT_EQ(board->BlackDigit->ActiveSelf(), c.black);
      EXPECT_EQ(board->BlackLetters->ActiveSelf(), c.black);
    }
    board->Close();
    EXPECT_FALSE(board->Owner().ActiveSelf());
  }
}

TEST_F(SceneFixture, ShowingABoardGivesTheSquaresItsMaterials) {
  objects.boards[static_cast<int>(TypeBoard::Metal)]->Fire();
  auto* a8 = demo.squares[0]->GetComponent<platform::Renderable>();
  // Squares are counted from a8 row by row, so a1 is 7 * 8 = 56. The flag below is true for a
  // light square: a8 is light and a1 dark.
  auto* a1 = demo.squares[56]->GetComponent<platform::Renderable>();
  EXPECT_EQ(a8->materialId, assets.SquareMaterial(TypeBoard::Metal, true));
  EXPECT_EQ(a1->materialId, assets.SquareMaterial(TypeBoard::Metal, false));
  EXPECT_EQ(a8->meshId, assets.SquareMesh());
}

// Returns the holder's active child, or null if none is active. A second active child is reported
// as a failure, but the search goes on and the last one found is returned.
SceneObject* Shown(SceneObject* holder) {
  SceneObject* shown = nullptr;
  for (std::size_t i = 0; i < holder->ChildCount(); ++i)
    if (holder->Child(i)->ActiveSelf()) {
      EXPECT_EQ(shown, nullptr) << "two looks shown";
      shown = holder->Child(i);
    }
  return shown;
}

TEST_F(SceneFixture, PieceSetShowsExactlyTheLookNamedAfterEachPiece) {
  FiguresType* set = objects.sets[static_cast<int>(TypeBoard::Metal)];
  // Sets are indexed by their TypeBoard value.
  set->Fire(Dimension::ThreeD, PieceColor::White);
  // Piece 0 stands on a8: a black rook.
  SceneObject* look = Shown(demo.holders[0]);
  ASSERT_NE(look, nullptr);
  EXPECT_EQ(look->Name(), "BlackRook");
  auto* r = look->GetComponent<platform::Renderable>();
  EXPECT_EQ(r->meshId, assets.PieceMesh(PieceType::BlackRook));
  // The flag is true for white pieces, so the black rook needs false.
  EXPECT_EQ(r->materialId, assets.PieceMaterial(TypeBoard::Metal, false));
  // A piece whose holder lacks the look shows nothing.
  demo.pieces[0]->SetName("BlackDragon");
  set->Fire(Dimension::ThreeD, PieceColor::White);
  EXPECT_EQ(Shown(demo.holders[0]), nullptr);
  set->Close();
  // Closing a set hides the holders themselves and not just the looks in them.
  EXPECT_FALSE(demo.holders[1]->ActiveSelf());
}

TEST_F(SceneFixture, TwoDSpritesAreExchangedAndMirroredForTheBlackPlayer) {
  // One row per set and player: the sprite that the white rook must wear and the scale expected on
  // its look.
  struct Case {
    TypeBoard set;
    PieceColor player;
    const char* spriteOfWhiteRook;
    float sx, s, sz;
  };
  // For black the x and z scales turn negative while y keeps its sign. The wood set draws its
  // sprites at 1.2 times the size.
  const Case cases[] = {
      {TypeBoard::Glass, PieceColor::White, "WhiteRook2D", 1, 1, 1},
      {TypeBoard::Glass, PieceColor::Black, "BlackRook2D", -1, 1, -1},
      {TypeBoard::Wood, PieceColor::White, "WhiteRook2D", 1.2f, 1.2f, 1.2f},
      {TypeBoard::Wood, PieceColor::Black, "BlackRook2D", -1.2f, 1.2f, -1.2f},
  };
  // Piece 24 stands on a1: the white rook.
  for (const Case& c : cases) {
    objects.sets[static_cast<int>(c.set)]->Fire(Dimension::TwoD, c.player);
    SceneObject* look = Shown(demo.holders[24]);
    ASSERT_NE(look, nullptr);
    // The object shown is still the white rook's; only its material is exchanged.
    EXPECT_EQ(look->Name(), "WhiteRook2D");
    // Stays at -1 if no sprite has the wanted name.
    int expected = -1;
    for (const SwitchPiece& sp : assets.Sprites2D())
      if (sp.Name == c.spriteOfWhiteRook) expected = sp.Texture;
    EXPECT_EQ(look->GetComponent<platform::Renderable>()->materialId, expected);
    EXPECT_FLOAT_EQ(look->LocalScale().x, c.sx);
    EXPECT_FLOAT_EQ(look->LocalScale().y, c.s);
    EXPECT_FLOAT_EQ(look->LocalScale().z, c.sz);
  }
  // Under pieces whose parent mirrors the board's depth, the horizontal mirror is enough.
  demo.pieceRoot->SetLocalScale(Vec3(1, 1, -1));
  objects.sets[static_cast<int>(TypeBoard::Glass)]->Fire(Dimension::TwoD, PieceColor::Black);
  // The parent's -1 already mirrors the depth, and a second -1 on the look would cancel it.
  EXPECT_FLOAT_EQ(Shown(demo.holders[24])->LocalScale().z, 1);
  // The exchange works in this direction too, not only from White to Black as in the table.
  EXPECT_EQ(ExchangeColorName("BlackQueen2D"), "WhiteQueen2D");
}

// Adds a camera and the controller to the scene and acts as the controller's host itself. The host
// methods answer from plain fields or record each call, so tests can set the state beforehand and
// read afterwards what was asked for.
class CustomizationTest : public SceneFixture, private ICustomizationHost {
 protected:
  void SetUp() override {
    // Comes first, because the controller built below uses the objects made there.
    SceneFixture::SetUp();
    SceneObject& cam = scene.CreateObject("Camera");
    camera = &cam.AddComponent<CameraRotate>(*store);
    camera->cameraTransform = &cam;
    camera->_camera = &cam.AddComponent<platform::Camera>();
    PlaceDefaultViewpoints(*camera, scene, Vec3(0));
    camera->Initialize();
    // The cast has to happen here: the host interface is a private base, so make_unique could not
    // do the conversion itself.
    custom = std::make_unique<Customization>(objects, *demo.root, camera,
                                             static_cast<ICustomizationHost&>(*this));
    // The room is recorded through the event, so defaultRoom stays empty until the controller
    // reports a choice.
    roomChoice = custom->OnSingleGameRoom.Add([this](TypeEnvironment t) { defaultRoom = t; });
  }

  PieceColor FirstMoveColor() const override { return firstMove; }
  void TwistColorTo(PieceColor c) override { twists.push_back(c); }
  void ForgetPieceMaterials() override { ++materialResets; }
  bool InCustomization() const override { return inCustomization; }
  void PlayRoomMusic(TypeEnvironment t) override { music.push_back(t); }

  CameraRotate* camera = nullptr;
  std::unique_ptr<Customization> custom;
  PieceColor firstMove = PieceColor::White;
  bool inCustomization = false;
  std::vector<PieceColor> twists;
  int materialResets = 0;
  std::optional<TypeEnvironment> defaultRoom;
  std::vector<TypeEnvironment> music;
  // Holds the subscription and is declared after custom, so it is destroyed first.
  platform::Disposable roomChoice;
};

TEST_F(CustomizationTest, BoardChoiceCopiesTheExtentAndMovesTheCameraOnlyInCustomization) {
  camera->SetDistance(12.5f);
  custom->SetMetalBoard();
  EXPECT_FLOAT_EQ(custom->RightUpperPoint.x, 4.7f);
  EXPECT_FLOAT_EQ(custom->LeftDownPoint.z, -4.7f);
  // Outside customisation the chosen board leaves the camera's distance alone.
  EXPECT_FLOAT_EQ(camera->distance, 12.5f);
  EXPECT_EQ(custom->CurrentBoard(), objects.boards[1]);
  EXPECT_FALSE(objects.boards[0]->Owner().ActiveSelf());
  inCustomization = true;
  custom->SetWoodBoard();
  // With customisation on, the same kind of choice moves the camera out to its furthest distance.
  EXPECT_FLOAT_EQ(camera->distance, camera->distanceMax);
  // The board chosen before is hidden, so two models do not stand in the same place.
  EXPECT_FALSE(objects.boards[1]->Owner().ActiveSelf());
  EXPECT_TRUE(objects.boards[2]->Owner().ActiveSelf());
}

TEST_F(CustomizationTest, PieceSetChoiceTurnsToWhiteThenBackAndResetsTheMaterialCache) {
  firstMove = PieceColor::Black;
  custom->SetPlasticFigures();
  EXPECT_EQ(custom->CurrentFigure, TypeBoard::Plastic);
  // The set is put on with the board turned to white, and then the player's own side is restored.
  EXPECT_EQ(twists, (std::vector<PieceColor>{PieceColor::White, PieceColor::Black}));
  // One choice resets the cache once, although the board was turned twice.
  EXPECT_EQ(materialResets, 1);
  EXPECT_EQ(Shown(demo.holders[24])->GetComponent<platform::Renderable>()->materialId,
            assets.PieceMaterial(TypeBoard::Plastic, true));
  // 2D as black shows the exchanged sprites.
  custom->SetFigureTypeWith(TypeBoard::Plastic, Dimension::TwoD);
  // A negative x scale is the mirroring for the black player, so the controller passed the
  // player's colour on to the set.
  EXPECT_LT(Shown(demo.holders[24])->LocalScale().x, 0);
}

TEST_F(CustomizationTest, MusicWaitsForTheThirdRoomAndTournamentRoomsKeepTheSingleGameRoom) {
  custom->SetLibraryEnvironment();
  custom->SetOfficeEnvironment();
  // The first two room choices stay silent; the third plays only its own music, not that of the
  // earlier ones.
  EXPECT_TRUE(music.empty());
  custom->SetLoftOfficeEnvironment();
  EXPECT_EQ(music, std::vector<TypeEnvironment>{TypeEnvironment::LoftOffice});
  EXPECT_EQ(defaultRoom, TypeEnvironment::LoftOffice);
  // The argument marks a tournament room: it is shown and becomes the current one, but it is not
  // reported as the single game's room.
  custom->SetCaffeEnvironment(true);
  EXPECT_EQ(defaultRoom, TypeEnvironment::LoftOffice);
  EXPECT_EQ(custom->CurrentRoomType(), TypeEnvironment::Caffe);
  EXPECT_TRUE(objects.rooms[5]->Owner().ActiveSelf());
  EXPECT_FALSE(objects.rooms[4]->Owner().ActiveSelf());
  // The room was built on its first showing.
  EXPECT_GT(objects.rooms[5]->Owner().ChildCount(), 5u);
  // This room has not been shown, so it has no children yet.
  EXPECT_EQ(objects.rooms[8]->Owner().ChildCount(), 0u);
}

TEST(NamesTest, BoardAndRoomNamesParseExactly) {
  // Turns each value into its name and back, which would fail if two values shared a name.
  for (int i = 0; i < kTypeBoardCount; ++i)
    EXPECT_EQ(ParseTypeBoard(TypeBoardName(static_cast<TypeBoard>(i))), static_cast<TypeBoard>(i));
  for (int i = 0; i < kTypeEnvironmentCount; ++i)
    EXPECT_EQ(ParseTypeEnvironment(TypeEnvironmentName(static_cast<TypeEnvironment>(i))),
              static_cast<TypeEnvironment>(i));
  // Case and spaces count, and the common spelling "Cafe" is refused because the stored name is
  // "Caffe". Each text must be refused by both parsers.
  for (const char* bad : {"", "glass", "Glass ", "Cafe"}) {
    EXPECT_FALSE(ParseTypeBoard(bad));
    EXPECT_FALSE(ParseTypeEnvironment(bad));
  }
}

}  // namespace

// The player reads a name of its own for every board, set and room; the stored names stay.
TEST(CustomizationNames, EveryBoardAndRoomHasAPlayerFacingNameBesideItsStoredOne) {
  using namespace presentation;
  // stored is the name written to and parsed from saved data, shown is the text the player reads.
  struct Row {
    std::string_view stored, shown;
  };
  // The rows follow the order of the enum, because the loop uses the value as the index. A new
  // board type needs a row here, or the loop would read past the end.
  const Row boards[] = {{"Glass", "GLASS"},
                        {"Metal", "METAL"},
                        {"Wood", "WOOD"},
                        {"SecondWood", "DARK WOOD"},
                        {"Plastic", "PLASTIC"}};
  for (int i = 0; i < kTypeBoardCount; ++i) {
    const auto type = static_cast<TypeBoard>(i);
    EXPECT_EQ(TypeBoardName(type), boards[i].stored);
    EXPECT_EQ(TypeBoardTitle(type), boards[i].shown);
    // Parsing takes the stored name and not the title: "SecondWood" leads back to its type, while
    // the player reads "DARK WOOD".
    EXPECT_EQ(ParseTypeBoard(boards[i].stored), type);
  }
  // Also in enum order, with one row for each room. Titles may differ freely from the stored
  // names, as with "Room" and "HOME".
  const Row rooms[] = {{"Room", "HOME"},
                       {"Library", "LIBRARY"},
                       {"SecondLibrary", "GRAND LIBRARY"},
                       {"Office", "OFFICE"},
                       {"LoftOffice", "LOFT OFFICE"},
                       {"Caffe", "CAFE"},
                       {"ConcertHall", "CONCERT HALL"},
                       {"ClassRoom", "CLASSROOM"},
                       {"ConferenceHall", "CONFERENCE HALL"}};
  for (int i = 0; i < kTypeEnvironmentCount; ++i) {
    const auto type = static_cast<TypeEnvironment>(i);
    EXPECT_EQ(TypeEnvironmentName(type), rooms[i].stored);
    EXPECT_EQ(TypeEnvironmentTitle(type), rooms[i].shown);
    EXPECT_EQ(ParseTypeEnvironment(rooms[i].stored), type);
  }
}
