// The portrait's trip: the sources offered, the platform's answers and their alerts, the photo
// scene with the chooser and the camera, and the way back to the board scene.
#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <thread>

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "../platform/core_temp_dir.h"
#include "platform/log.h"
#include "profile/camera.h"
#include "profile/file_chooser.h"
#include "profile/photo_loader.h"
#include "profile/photo_scene.h"
#include "profile/portrait_file.h"
#include "profile_test_images.h"

namespace {

struct Alert {
  std::string title, message;
};

// One object plays both host roles, so a test can follow the trip from PhotoLoader into PhotoScene
// with a single set of records. It records requests without acting on them: LoadPhotoScene starts
// no scene, and the test plays the user by calling a stored choice or picker. Alerts, scenes and
// counters are never cleared, so later checks in a test see running totals.
class FakeHost : public IPhotoHost, public IPhotoSceneHost {
 public:
  void AskQuestion(const std::string& title, const std::string& text, Choice first,
                   Choice second) override {
    questionTitle = title;
    questionText = text;
    // A new question replaces the earlier choices, unlike alerts and scenes, which pile up.
    choices = {first, second};
  }
  void ShowAlert(const std::string& title, const std::string& message) override {
    alerts.push_back({title, message});
  }
  void StoreStartOptions() override { ++stored; }
  void LoadPhotoScene(SourcePhoto source) override { scenes.push_back(source); }
  // Kept until the test calls it with a PickResult. Before a scene asks for a picker the function
  // is empty, and calling it then would throw std::bad_function_call.
  void OpenPicker(std::function<void(PickResult)> done) override { picker = std::move(done); }
  void ReturnToBoardScene() override { ++returned; }

  std::string questionTitle, questionText;
  std::vector<Choice> choices;
  std::vector<Alert> alerts;
  std::vector<SourcePhoto> scenes;
  std::function<void(PickResult)> picker;
  int stored = 0;
  int returned = 0;
};

class FixedPermissions : public IPermissions {
 public:
  FixedPermissions(PermissionState camera, PermissionState storage)
      : _camera(camera), _storage(storage) {}
  std::vector<PermissionState> Request(const std::vector<std::string>& names) override {
    std::vector<PermissionState> out;
    // Any name other than kCameraPermission gets the storage answer. The reply has the length and
    // order of the request, so the caller can match answers to names by position.
    for (const auto& n : names) out.push_back(n == kCameraPermission ? _camera : _storage);
    return out;
  }

 private:
  PermissionState _camera, _storage;
};

// The frames are borrowed from FakeCameras, not owned. A frame pushed after the camera was opened
// still reaches it, and the FakeCameras object must outlive any camera it has handed out.
class FakeCamera : public ICamera {
 public:
  explicit FakeCamera(std::deque<RgbaImage>* frames) : _frames(frames) {}
  std::optional<RgbaImage> PollFrame() override {
    // An empty queue means no new picture at this poll, not a failure; a later poll can still
    // deliver one.
    if (_frames->empty()) return std::nullopt;
    // The frame is moved out before pop_front, which destroys the element that front() refers to.
    // Frames come out oldest first, each one once.
    RgbaImage f = std::move(_frames->front());
    _frames->pop_front();
    return f;
  }
  std::string Name() const override { return "test camera"; }

 private:
  std::deque<RgbaImage>* _frames;
};

class FakeCameras : public ICameraProvider {
 public:
  // One flag drives both HasCamera and Open, so a test can make the camera vanish between two
  // starts of a scene.
  bool HasCamera() override { return present; }
  Result<std::unique_ptr<ICamera>> Open() override {
    if (!present) return Result<std::unique_ptr<ICamera>>::Fail("no camera was found");
    return Result<std::unique_ptr<ICamera>>::Ok(std::make_unique<FakeCamera>(&frames));
  }
  bool present = true;
  std::deque<RgbaImage> frames;
};

using PS = PermissionState;

// [SECTION] The board scene's side

struct AccessCase {
  // Also becomes the test's name suffix, so it must be unique in the table and made of characters
  // gtest accepts in a name.
  const char* label;
  bool camera;  // TakePhoto, else LoadFromGallery
  PS cameraState, storageState;
  bool cameraPresent;
  const char* alertTitle;  // nullptr: no alert
  // With nullopt the request must load no scene and store no start options.
  std::optional<SourcePhoto> scene;
};

class AccessTest : public ::testing::TestWithParam<AccessCase> {};

TEST_P(AccessTest, PlatformAnswersLeadToTheSceneOrTheMatchingAlert) {
  const AccessCase& c = GetParam();
  CoreTempDir dir;
  FakeHost host;
  FixedPermissions permissions(c.cameraState, c.storageState);
  FakeCameras cameras;
  cameras.present = c.cameraPresent;
  PhotoLoader loader(PortraitFile(dir.path()), host, permissions, &cameras);
  if (c.camera)
    loader.TakePhoto();
  else
    loader.LoadFromGallery();
  // A case with neither an alert title nor a scene, such as galleryShouldAsk, expects silence: no
  // alert, no scene and nothing stored while the answer is still open.
  if (c.alertTitle) {
    // The exact count matters as much as the title: bothDenied must give one combined alert, not
    // one for each permission. ASSERT stops the test before alerts[0] could be read from an empty
    // vector.
    ASSERT_EQ(host.alerts.size(), 1u);
    EXPECT_EQ(host.alerts[0].title, c.alertTitle);
  } else {
    EXPECT_TRUE(host.alerts.empty());
  }
  if (c.scene) {
    ASSERT_EQ(host.scenes.size(), 1u);
    EXPECT_EQ(host.scenes[0], *c.scene);
    EXPECT_EQ(loader.sourcePhoto, *c.scene);
    EXPECT_EQ(host.stored, 1);  // the popup and screen to come back to
  } else {
    EXPECT_TRUE(host.scenes.empty());
    EXPECT_EQ(host.stored, 0);
  }
}

// The camera path needs storage access as well, as onlyStorageDenied shows. In noCamera both
// permissions are granted, so its alert can come only from the provider having no camera.
INSTANTIATE_TEST_SUITE_P(
    Cases, AccessTest,
    ::testing::Values(AccessCase{"galleryGranted", false, PS::Granted, PS::Granted, true, nullptr,
                                 SourcePhoto::Gallery},
                      AccessCase{"galleryDenied", false, PS::Granted, PS::Denied, true,
                                 "Access to Media files is required.", std::nullopt},
                      AccessCase{"galleryShouldAsk", false, PS::Granted, PS::ShouldAsk, true,
                                 nullptr, std::nullopt},
                      AccessCase{"cameraGranted", true, PS::Granted, PS::Granted, true, nullptr,
                                 SourcePhoto::Camera},
                      AccessCase{"cameraDenied", true, PS::Denied, PS::Granted, true,
                                 "Camera access was denied.", std::nullopt},
                      AccessCase{"bothDenied", true, PS::Denied, PS::Denied, true,
                                 "Camera and Media files access was denied.", std::nullopt},
                      AccessCase{"onlyStorageDenied", true, PS::Granted, PS::Denied, true,
                                 "Access to Media files is required.", std::nullopt},
                      AccessCase{"cameraShouldAsk", true, PS::ShouldAsk, PS::Granted, true, nullptr,
                                 std::nullopt},
                      AccessCase{"noCamera", true, PS::Granted, PS::Granted, false,
                                 "No camera was found.", std::nullopt}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(PhotoLoaderTest, ChoiceOffersBothSourcesAndCallbackOpensTheCamera) {
  CoreTempDir dir;
  FakeHost host;
  DesktopPermissions permissions;
  FakeCameras cameras;
  PhotoLoader loader(PortraitFile(dir.path()), host, permissions, &cameras);
  loader.ChooseVartiantPhoto();
  EXPECT_EQ(host.questionTitle, "CHOOSE");
  EXPECT_EQ(host.questionText, "Choose source photo!");
  ASSERT_EQ(host.choices.size(), 2u);
  EXPECT_EQ(host.choices[0].text, "UPLOAD IMAGE");
  EXPECT_EQ(host.choices[1].text, "TAKE A PHOTO");
  // Run in the reverse of the button order, so the expected list Camera, Gallery proves which
  // action belongs to which button.
  host.choices[1].action();
  host.choices[0].action();
  EXPECT_EQ(host.scenes, (std::vector<SourcePhoto>{SourcePhoto::Camera, SourcePhoto::Gallery}));

  // The platform's answer arrives as text: "false" raises the denial alert, "true" opens the
  // camera scene.
  loader.VerifyPermissionCallback("false");
  ASSERT_EQ(host.alerts.size(), 1u);
  EXPECT_EQ(host.alerts[0].title, "Camera access was denied.");
  loader.VerifyPermissionCallback("true");
  // The last scene before this callback was Gallery, so finding Camera at the back shows that the
  // callback itself loaded a scene.
  EXPECT_EQ(host.scenes.back(), SourcePhoto::Camera);
}

TEST(PhotoLoaderTest, IconsShowTheDefaultUntilAPortraitIsStored) {
  CoreTempDir dir;
  FakeHost host;
  DesktopPermissions permissions;
  PhotoLoader loader(PortraitFile(dir.path()), host, permissions, nullptr);
  Icon pause, stats;
  // One icon is added before Start and the other after it. Both must end up with the same sprite,
  // so the order of registration does not matter.
  loader.AddIcon(pause);
  loader.Start();
  loader.AddIcon(stats);
  EXPECT_TRUE(loader.ShowsDefault());
  ASSERT_TRUE(pause.CurrentSprite());
  EXPECT_EQ(pause.CurrentSprite(), stats.CurrentSprite());
  EXPECT_TRUE(pause.PreserveAspect());
  EXPECT_EQ(pause.CurrentSprite()->texture->pixels, DefaultPortrait().pixels);

  ASSERT_TRUE(WritePortrait(PortraitFile(dir.path()), PatternImage(256, 256, 4)).ok());
  // The number is copied before the refresh because the sprite object itself may be reused. A
  // higher version is the sign that the picture changed.
  const int before = pause.CurrentSprite()->version;
  loader.SetPlayerIcons();
  EXPECT_FALSE(loader.ShowsDefault());
  EXPECT_GT(pause.CurrentSprite()->version, before);
  // Pixels match exactly, so a portrait that is already 256 by 256 goes through storing and
  // loading without loss.
  EXPECT_EQ(pause.CurrentSprite()->texture->pixels, PatternImage(256, 256, 4).pixels);

  // A damaged portrait file falls back to the default.
  WriteBytes(PortraitFile(dir.path()), {1, 2, 3});
  loader.SetPlayerIcons();
  EXPECT_TRUE(loader.ShowsDefault());

  EXPECT_THROW(pause.SetIcon(nullptr), std::invalid_argument);
  // A sprite object is not enough: a default-constructed one is refused in the same way as a null
  // pointer.
  EXPECT_THROW(pause.SetIcon(std::make_shared<Sprite>()), std::invalid_argument);
}

// [SECTION] The photo scene

class PhotoSceneTest : public ::testing::Test {
 protected:
  // Tests here count log lines, so the console log is emptied before each one; otherwise lines
  // from an earlier test would be counted too.
  void SetUp() override {
    LogOptions options;
    options.toStderr = false;
    InitLog(options);
    ClearConsoleLog();
  }
  std::filesystem::path Portrait() const { return PortraitFile(dir.path()); }
  int LogCount(const std::string& text) {
    int n = 0;
    // Adds one for a line that contains the text, however often it occurs in that line.
    for (const auto& l : ConsoleLogLines()) n += l.message.find(text) != std::string::npos;
    return n;
  }
  CoreTempDir dir;
  FakeHost host;
  FakeCameras cameras;
  // Must stay the last member. It is built from dir, host and cameras, and members are initialised
  // in declaration order and destroyed in reverse, so the scene never outlives what it was given.
  PhotoScene scene{PortraitFile(dir.path()), host, &cameras};
};

TEST_F(PhotoSceneTest, PickedPictureBecomesTheCutPortraitAndTheSceneReturns) {
  const RgbaImage src = PatternImage(400, 300);
  ASSERT_TRUE(SavePictureFile(src, dir / "me.png"));
  scene.Enable();
  scene.Start(SourcePhoto::Gallery);
  ASSERT_TRUE(host.picker);
  // An empty error string with one path is a successful pick. The picture is loaded, cut and
  // stored inside this call, so the checks can follow without an Update.
  host.picker({"", {dir / "me.png"}});
  EXPECT_EQ(host.returned, 1);
  EXPECT_TRUE(host.alerts.empty());
  EXPECT_TRUE(scene.Saved());
  auto stored = LoadPicture(Portrait());
  ASSERT_TRUE(stored.ok());
  // The expected pixels are built by the same two steps in the same order: shrink to at most 256,
  // then resample and crop to a square. The 400 by 300 source is not square, so the crop has real
  // work to do.
  EXPECT_EQ(stored->pixels, ResampleAndCrop(ShrinkToMaxSize(src, 256), 256, 256).pixels);
  EXPECT_EQ(LogCount("OPEN CAMERA SCENE"), 1);
  EXPECT_EQ(LogCount("CROPED!!!"), 1);
}

// The red value tells the pictures apart: p0 has 0, p1 has 10 and p2 has 20. Reading 20 back
// therefore means the last pick won, while the single crop line shows that the first two were not
// written and then replaced.
TEST_F(PhotoSceneTest, SeveralPicksKeepOnlyTheLastOneWrittenOnce) {
  for (int i = 0; i < 3; ++i)
    ASSERT_TRUE(SavePictureFile(SolidImage(300, 300, 10 * i, 0, 0),
                                dir / ("p" + std::to_string(i) + ".png")));
  scene.Start(SourcePhoto::Gallery);
  host.picker({"", {dir / "p0.png", dir / "p1.png", dir / "p2.png"}});
  EXPECT_EQ(LogCount("CROPED!!!"), 1);
  EXPECT_EQ(LoadPicture(Portrait())->At(5, 5)[0], 20);
  EXPECT_EQ(host.returned, 1);
}

struct BadPickCase {
  const char* label;
  std::string error;
  std::string file;  // written with `content` when not empty
  std::vector<std::uint8_t> content;
  const char* alertPart;  // nullptr: cancelled, no alert
};

// WithParamInterface is used rather than TestWithParam because PhotoSceneTest already derives from
// testing::Test, and a second copy of that base would make its members ambiguous.
class BadPickTest : public PhotoSceneTest, public ::testing::WithParamInterface<BadPickCase> {};

TEST_P(BadPickTest, KeepsTheOldPortraitAndReturns) {
  const BadPickCase& c = GetParam();
  // A known portrait is stored first, so the final pixel comparison can prove that the failed pick
  // left it untouched.
  ASSERT_TRUE(WritePortrait(Portrait(), PatternImage(256, 256, 3)).ok());
  // With no error and no items the result means the user cancelled: the scene returns without an
  // alert.
  PickResult pick{c.error, {}};
  if (!c.file.empty()) {
    WriteBytes(dir / c.file, c.content);
    pick.items.push_back(dir / c.file);
  }
  scene.Start(SourcePhoto::Gallery);
  host.picker(pick);
  EXPECT_EQ(host.returned, 1);
  if (c.alertPart) {
    ASSERT_EQ(host.alerts.size(), 1u);
    EXPECT_EQ(host.alerts[0].title, "Load Image");
    EXPECT_TRUE(host.alerts[0].message.starts_with("Error: ")) << host.alerts[0].message;
    EXPECT_NE(host.alerts[0].message.find(c.alertPart), std::string::npos)
        << host.alerts[0].message;
  } else {
    EXPECT_TRUE(host.alerts.empty());
  }
  EXPECT_EQ(LoadPicture(Portrait())->pixels, PatternImage(256, 256, 3).pixels);
}

// Content decides, not the file extension: notes.jpg holds plain text and is refused as not a
// picture. For huge.png, 16000 by 16000 is 256 million pixels, far over the limit of 50
// megapixels, and the refusal must name that limit rather than a decoding error.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadPickTest,
    ::testing::Values(BadPickCase{"cancelled", "", "", {}, nullptr},
                      BadPickCase{"chooserError", "the folder vanished", "", {}, "vanished"},
                      BadPickCase{"damaged", "", "bad.png", {0x89, 'P', 'N', 'G'}, "PNG"},
                      BadPickCase{"notAPicture", "", "notes.jpg", {'h', 'i'}, "not a PNG"},
                      BadPickCase{"overFiftyMegapixels", "", "huge.png", PngHeader(16000, 16000),
                                  "more than 50 megapixels"},
                      BadPickCase{"jpegCutInHalf", "", "cut.jpg",
                                  CutBytes(PictureBytes(PatternImage(300, 300), ".jpg"), 0.5),
                                  "cut short"},
                      BadPickCase{"missing", "", "", {}, nullptr}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(PhotoSceneTest, AWriteThatFailsIsAnAlertNotASuccess) {
  ASSERT_TRUE(SavePictureFile(PatternImage(300, 300), dir / "me.png"));
  // Something that is not a file stands where the portrait goes.
  std::filesystem::create_directories(Portrait() / "x");
  // The picture is good, so the failure comes from the write alone. The entry "x" keeps the folder
  // at the portrait's path from being empty, so a file cannot simply be renamed over it.
  scene.Start(SourcePhoto::Gallery);
  host.picker({"", {dir / "me.png"}});
  EXPECT_FALSE(scene.Saved());
  ASSERT_EQ(host.alerts.size(), 1u);
  EXPECT_EQ(host.alerts[0].title, "Load Image");
  EXPECT_NE(host.alerts[0].message.find("cannot replace"), std::string::npos)
      << host.alerts[0].message;
  EXPECT_EQ(host.returned, 1);
}

// The first frame has red 1 and is taken by Update; the second has red 90 and arrives after it.
// Capture follows with no Update between, so reading 90 shows that Capture polls the camera itself
// instead of saving the frame in the preview. Both frames are of one colour, so cropping and
// scaling cannot alter the centre pixel.
TEST_F(PhotoSceneTest, CameraPreviewThenCaptureStoresTheNewestFrame) {
  cameras.frames.push_back(SolidImage(640, 480, 1, 2, 3));
  scene.Start(SourcePhoto::Camera);
  ASSERT_EQ(scene.GetState(), PhotoScene::State::CameraPreview);
  scene.Update();
  ASSERT_NE(scene.Preview(), nullptr);
  cameras.frames.push_back(SolidImage(640, 480, 90, 80, 70));
  scene.Capture();
  EXPECT_EQ(host.returned, 1);
  EXPECT_TRUE(host.alerts.empty());
  auto stored = LoadPicture(Portrait());
  ASSERT_TRUE(stored.ok());
  EXPECT_EQ(stored->width, 256);
  EXPECT_EQ(stored->At(128, 128)[0], 90);
}

TEST_F(PhotoSceneTest, CameraWithoutAPictureAlertsAndReturnsWithThePortraitKept) {
  ASSERT_TRUE(WritePortrait(Portrait(), PatternImage(256, 256, 3)).ok());
  scene.Start(SourcePhoto::Camera);
  // The queue is empty, so there is nothing to save. The user still gets back to the board, with
  // an alert and the old portrait.
  scene.Capture();  // no frame ever arrived
  EXPECT_EQ(host.returned, 1);
  ASSERT_EQ(host.alerts.size(), 1u);
  EXPECT_EQ(host.alerts[0].title, "Load Image");
  EXPECT_EQ(LoadPicture(Portrait())->pixels, PatternImage(256, 256, 3).pixels);

  // Cancelling returns with no alert; a camera that will not open says why and returns too.
  scene.Start(SourcePhoto::Camera);
  // The same scene object is started again after it has returned. The totals run on: returns go 1,
  // 2, 3, while alerts stay at 1 for the cancel and reach 2 when the camera fails to open.
  scene.CancelCamera();
  EXPECT_EQ(host.returned, 2);
  EXPECT_EQ(host.alerts.size(), 1u);
  cameras.present = false;
  scene.Start(SourcePhoto::Camera);
  EXPECT_EQ(host.returned, 3);
  EXPECT_EQ(host.alerts.size(), 2u);
}

// A v4l2loopback device shows what is written to it: a producer thread writes frames of one
// colour for a few seconds, as a streaming program would.
class LoopbackProducer {
 public:
  explicit LoopbackProducer(const std::filesystem::path& device) {
    _fd = ::open(device.c_str(), O_RDWR);
    // With no descriptor no thread is started, and the destructor then has nothing to join or
    // close.
    if (_fd < 0) return;
    v4l2_format format{};
    // The output type is the writing side of the device; a camera reader uses the capture side.
    format.type = V4L2_BUF_TYPE_VIDEO_OUTPUT;
    format.fmt.pix.width = 640;
    format.fmt.pix.height = 480;
    // Three bytes per pixel, which gives a line of 640 * 3 = 1920 bytes and a frame of 921600
    // bytes. The buffer written by the thread must have that same size.
    format.fmt.pix.pixelformat = V4L2_PIX_FMT_RGB24;
    format.fmt.pix.field = V4L2_FIELD_NONE;
    format.fmt.pix.bytesperline = 640 * 3;
    format.fmt.pix.sizeimage = 640 * 480 * 3;
    // If the device refuses the format no frames are written, but the descriptor stays open until
    // the destructor closes it.
    if (::ioctl(_fd, VIDIOC_S_FMT, &format) != 0) return;
    _thread = std::thread([this] {
      std::vector<std::uint8_t> frame(640 * 480 * 3, 0);
      // Sets the first byte of each three-byte pixel, so the whole frame is the red (200, 0, 0).
      for (std::size_t i = 0; i < frame.size(); i += 3) frame[i] = 200;
      // 150 frames with a 20 ms pause last at least three seconds. The stop flag is checked before
      // each frame, so destruction waits for about one frame at most unless a write blocks.
      for (int n = 0; n < 150 && !_stop; ++n) {
        if (::write(_fd, frame.data(), frame.size()) < 0) break;
        usleep(20000);
      }
    });
  }
  // The order matters: raise the flag, join, then close. Closing first would leave the thread
  // writing to a closed descriptor, and destroying a thread that is still joinable ends the
  // program.
  ~LoopbackProducer() {
    _stop = true;
    if (_thread.joinable()) _thread.join();
    if (_fd >= 0) ::close(_fd);
  }

 private:
  int _fd = -1;
  // Atomic because the destroying thread sets it while the producer thread reads it.
  std::atomic<bool> _stop{false};
  std::thread _thread;
};

// What is tested depends on the machine. Without a capture device the test checks the alert and
// the ways of finding none, then returns early; with one it runs the whole trip from TakePhoto to
// a saved portrait.
TEST(V4l2CameraTest, LoopbackDeviceGivesFramesElseTheNoCameraAlert) {
  V4l2CameraProvider provider;
  CoreTempDir dir;
  FakeHost host;
  DesktopPermissions permissions;
  PhotoLoader loader(PortraitFile(dir.path()), host, permissions, &provider);
  const auto devices = provider.CaptureDevices();
  if (devices.empty()) {
    loader.TakePhoto();
    ASSERT_EQ(host.alerts.size(), 1u);
    EXPECT_EQ(host.alerts[0].title, "No camera was found.");
    EXPECT_TRUE(host.scenes.empty());
    // A folder with no devices, and a device path that is no device, find none either.
    EXPECT_FALSE(V4l2CameraProvider({}, dir.path()).HasCamera());
    // An ordinary one-byte file with a device's name: the name alone must not count as a camera.
    WriteBytes(dir / "video0", {0});
    EXPECT_FALSE(V4l2CameraProvider(dir / "video0").HasCamera());
    EXPECT_FALSE(OpenV4l2Camera(dir / "video0").ok());
    // /dev/null is a character device that can be opened but does not speak the video interface,
    // so this reaches the check after opening. The error has to name the path.
    auto notVideo = OpenV4l2Camera("/dev/null");
    ASSERT_FALSE(notVideo.ok());
    EXPECT_NE(notVideo.error().find("/dev/null"), std::string::npos) << notVideo.error();
    return;
  }
  // Started before the scene opens the camera, so that frames are already being written when the
  // preview begins to poll.
  LoopbackProducer producer(devices.front());
  loader.TakePhoto();
  ASSERT_EQ(host.scenes, std::vector<SourcePhoto>{SourcePhoto::Camera});
  PhotoScene scene(PortraitFile(dir.path()), host, &provider);
  scene.Start(SourcePhoto::Camera);
  ASSERT_EQ(scene.GetState(), PhotoScene::State::CameraPreview) << host.alerts.back().message;
  // Waits for the first frame for at least three seconds, 300 polls with a 10 ms pause, and stops
  // as soon as there is a preview. A live device needs this because its first frame may not be
  // ready at once.
  for (int i = 0; i < 300 && !scene.Preview(); ++i) {
    scene.Update();
    usleep(10000);
  }
  scene.Capture();
  EXPECT_TRUE(scene.Saved()) << (host.alerts.empty() ? "" : host.alerts.back().message);
}

// [SECTION] The chooser

TEST(FileChooserTest, ListsFoldersThenPicturesAndMakesThumbnailsOffTheMainThread) {
  CoreTempDir dir;
  std::filesystem::create_directories(dir / "b-folder");
  std::filesystem::create_directories(dir / "a-folder");
  std::filesystem::create_directories(dir / ".hidden");
  ASSERT_TRUE(SavePictureFile(PatternImage(64, 48), dir / "z.png"));
  ASSERT_TRUE(SavePictureFile(PatternImage(64, 48), dir / "m.JPG"));
  WriteBytes(dir / "notes.txt", {'x'});
  WriteBytes(dir / "broken.bmp", {'B', 'M'});

  // The 32 is the thumbnail size: the 64 by 48 picture comes back 32 wide.
  FileChooser chooser(32);
  ASSERT_TRUE(chooser.Open(dir.path()).ok());
  std::vector<std::string> names;
  for (const auto& e : chooser.Entries()) names.push_back(e.name);
  // Folders come before files, and names are sorted within each group. The hidden folder and the
  // text file are left out. broken.bmp is listed although it cannot be decoded, and m.JPG shows
  // that the case of the extension does not matter.
  EXPECT_EQ(names,
            (std::vector<std::string>{"a-folder", "b-folder", "broken.bmp", "m.JPG", "z.png"}));

  EXPECT_EQ(chooser.Thumbnail(dir / "z.png"), nullptr);  // asked for, not ready yet
  chooser.Thumbnail(dir / "broken.bmp");
  // Waiting for the worker makes the count below certain. The finished work becomes visible to
  // Thumbnail through PollThumbnails, called here on the test's own thread.
  chooser.Worker().WaitIdle();
  // Two results, since the unreadable file counts as finished work too, even though it yields no
  // thumbnail.
  EXPECT_EQ(chooser.PollThumbnails(), 2);
  const RgbaImage* thumb = chooser.Thumbnail(dir / "z.png");
  ASSERT_NE(thumb, nullptr);
  EXPECT_EQ(thumb->width, 32);
  EXPECT_EQ(chooser.Thumbnail(dir / "broken.bmp"), nullptr);  // unreadable: no thumbnail

  chooser.Open(dir / "a-folder");
  EXPECT_TRUE(chooser.Entries().empty());
  chooser.Up();
  EXPECT_EQ(chooser.Folder(), dir.path());
  // A failed Open must leave the current folder as it was, so the chooser still has a valid place
  // to show.
  EXPECT_FALSE(chooser.Open(dir / "missing").ok());
  EXPECT_EQ(chooser.Folder(), dir.path());
  EXPECT_EQ(FileChooser::Places().front().name, "Pictures");
}

}  // namespace
