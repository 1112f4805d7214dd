/*
 * Runs a share from the console command or a direct call through to a picture on disk, a copied
 * text and an opened folder. The frame loop is real, while the popup, the opener and the window
 * surface are fakes. The surface delivers its picture only when a frame ends, so a test has to
 * step the loop before it looks for a result. The connection status set beforehand decides whether
 * a share goes ahead or a warning comes up. The last test covers the lookup of the pictures
 * folder.
 */
#include "services/share_view.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "fake_popup.h"

namespace {

namespace fs = std::filesystem;

// Keeps the URLs it is given and reports success, so no file manager starts and a test can compare
// the exact list.
class RecordingOpener final : public IUrlOpener {
 public:
  std::vector<std::string> opened;
  bool Open(const std::string& url) override {
    opened.push_back(url);
    return true;
  }
};

class ShareViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QuietLog();
    // The process id keeps parallel runs out of each other's folder. Ids get reused, so leftovers
    // are cleared before the folder is handed over.
    folder = fs::temp_directory_path() / ("velmora-share-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    share.SetFolder(folder);
    // The window writes the finished frame when the loop's frame ends.
    share.SetSurface({[this](const fs::path& file, std::function<void(std::string)> done) {
                        // The callback runs after this function has returned, so file and done are
                        // captured by value. The unnamed stream closes at its semicolon, so the
                        // picture is complete on disk before done is called.
                        loop.OnEndFrame([file, done] {
                          std::ofstream(file) << "png";
                          done("");
                        });
                      },
                      [this](const std::string& text) {
                        clipboard = text;
                        return true;
                      }});
  }
  void TearDown() override { fs::remove_all(folder); }

  // Members are destroyed in reverse order, so share goes before the loop, popup, opener and
  // console it was built on.
  platform::FrameLoop loop;
  ConsoleCommands console;
  ConnectivityVerifier verifier{loop, nullptr, NeverAskedAddress()};
  InternetReachability reachability{verifier};
  FakePopup popup;
  RecordingOpener opener;
  ShareView share{loop, &reachability, &popup, &opener, console};
  fs::path folder;
  std::string clipboard;
};

TEST_F(ShareViewTest, AVerifiedShareWritesThePictureCopiesTheTextAndOpensTheFolder) {
  verifier.SetStatus(ConnectivityStatus::NetVerified);
  // Set by hand, so that the check after the command proves that sharing closed the popup.
  popup.shown = true;
  ASSERT_TRUE(console.Run("share"));
  EXPECT_FALSE(popup.shown);
  loop.Step();
  ASSERT_TRUE(share.LastShared().has_value());
  EXPECT_EQ(share.LastShared()->parent_path(), folder);
  EXPECT_TRUE(share.LastShared()->filename().string().starts_with("screenshot"));
  EXPECT_TRUE(fs::exists(*share.LastShared()));
  EXPECT_EQ(clipboard, "I'm the world chess champion!");
  EXPECT_EQ(opener.opened, std::vector<std::string>{"file://" + folder.string()});
}

TEST_F(ShareViewTest, WhilePendingVerificationItWarnsAndTryAgainShares) {
  // Reachable, but not verified: sharing waits for a verified connection.
  ASSERT_TRUE(reachability.Reachable());
  share.Share();
  EXPECT_FALSE(popup.shown);
  // The warning comes up during a frame and not inside Share(), hence the popup is still closed
  // before this step.
  loop.Step();
  ASSERT_TRUE(popup.shown);
  EXPECT_EQ(popup.title, "Warning");
  EXPECT_FALSE(share.LastShared().has_value());
  verifier.SetStatus(ConnectivityStatus::NetVerified);
  popup.Press("Try again");
  loop.RunFrames(2);
  EXPECT_TRUE(share.LastShared().has_value());
}

TEST(ShareViewUncheckedTest, WithoutAnAddressToCheckItSharesAtOnceAndSaysNothingIsLost) {
  QuietLog();
  platform::FrameLoop loop;
  ConsoleCommands console;
  // Default options carry no address, so this test builds its own objects instead of using the
  // fixture's.
  ConnectivityVerifier verifier{loop, nullptr, VerifierOptions{}};
  InternetReachability reachability{verifier};
  ASSERT_TRUE(reachability.NotChecked());
  FakePopup popup;
  RecordingOpener opener;
  ShareView share{loop, &reachability, &popup, &opener, console};
  const fs::path folder =
      fs::temp_directory_path() / ("velmora-share-unchecked-" + std::to_string(::getpid()));
  share.SetFolder(folder);
  share.SetSurface({[&loop](const fs::path& file, std::function<void(std::string)> done) {
                      loop.OnEndFrame([file, done] {
                        std::ofstream(file) << "png";
                        done("");
                      });
                    },
                    {}});
  ASSERT_TRUE(console.Run("share"));
  loop.RunFrames(2);
  EXPECT_EQ(popup.fired, 0);
  EXPECT_NE(popup.title, "Warning");
  EXPECT_TRUE(share.LastShared().has_value());
  fs::remove_all(folder);
}

TEST_F(ShareViewTest, WithoutAWindowThereIsNothingToCapture) {
  verifier.SetStatus(ConnectivityStatus::NetVerified);
  // Replaces the fixture's surface with an empty one. The verified status set above rules out the
  // connection as the reason that nothing is shared.
  share.SetSurface({});
  share.Share();
  loop.Step();
  EXPECT_FALSE(share.LastShared().has_value());
  EXPECT_TRUE(LogHas("share: there is no window to capture"));
}

TEST(PicturesDirTest, FollowsTheUserDirsFile) {
  const fs::path config = fs::temp_directory_path() / ("velmora-xdg-" + std::to_string(::getpid()));
  fs::create_directories(config);
  std::ofstream(config / "user-dirs.dirs") << "# comment\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
  const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
  // Copied, because setenv may invalidate the pointer that getenv returned.
  const std::string saved = oldConfig ? oldConfig : "";
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  // Cleared so that the folder can come only from the file written above.
  unsetenv("XDG_PICTURES_DIR");
  EXPECT_EQ(PicturesDir(), fs::path(std::getenv("HOME")) / "Bilder");
  if (oldConfig)
    setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  else
    unsetenv("XDG_CONFIG_HOME");
  fs::remove_all(config);
}

}  // namespace
