/*
 * Tests a store of integer settings kept as a JSON object in a file. Constructing a store loads
 * the file and reports problems to the log, and Save writes the values back through a temporary
 * file that is renamed into place. Tests therefore start their log capture before the store when
 * they check what loading reports, and after it when they check Save alone. What reached the disk
 * is checked by opening a second store on the same path or by reading the text.
 */
#include "platform/device/Preferences.h"

#include "platform/device/DataFolder.h"
#include "platform/device/Log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>

namespace Dodgeball {
namespace {

namespace fs = std::filesystem;

// A fresh folder per test, removed afterwards.
struct PreferencesTest : testing::Test {
    fs::path folder;
    fs::path file;
    void SetUp() override {
        // The process id and the test name together keep tests apart when several processes run at
        // once.
        folder = fs::temp_directory_path() / ("dodgeball-prefs-" + std::to_string(::getpid()) + "-" +
                                              testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
        file = folder / Preferences::FileName;
    }
    void TearDown() override {
        std::error_code ec;
        // The error_code form does not throw on a file system error, so a failed cleanup does not
        // fail the test.
        fs::remove_all(folder, ec);
    }
    // The temporary stream closes at the end of the statement, so the text is in the file before a
    // store opens it.
    void Write(const std::string& text) { std::ofstream(file, std::ios::binary) << text; }
    // Directory order is unspecified, so compare the result directly only when a single name is
    // expected, as the callers here do.
    std::vector<std::string> FolderContents() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder))
            names.push_back(e.path().filename().string());
        return names;
    }
};

TEST_F(PreferencesTest, ValuesSurviveASaveAndReload) {
    {
        Log::Capture log; // the first load finds no file
        Preferences prefs(file);
        EXPECT_FALSE(prefs.HasKey("Dodgeball.Difficulty"));
        EXPECT_EQ(1, prefs.GetInt("Dodgeball.Difficulty", 1));
        prefs.SetInt("Dodgeball.Difficulty", 2);
        prefs.SetInt("dodgeball.sound", 0);
        prefs.SetInt("dodgeball.sound", -7); // overwrite
        // The largest 32-bit int must survive the trip through text.
        prefs.SetInt("big", 2147483647);
        EXPECT_EQ(2, prefs.GetInt("Dodgeball.Difficulty", 1));
        EXPECT_TRUE(prefs.Save());
    }
    // A new capture, so the line from the first load does not count against this one.
    Log::Capture log;
    Preferences again(file);
    EXPECT_TRUE(log.Warnings().empty());
    EXPECT_EQ(2, again.GetInt("Dodgeball.Difficulty", 1));
    EXPECT_EQ(-7, again.GetInt("dodgeball.sound", 1));
    EXPECT_EQ(2147483647, again.GetInt("big"));
    EXPECT_TRUE(again.HasKey("dodgeball.sound"));
    EXPECT_FALSE(again.HasKey("dodgeball.haptics"));
    EXPECT_EQ(1, again.GetInt("dodgeball.haptics", 1));
    again.DeleteKey("big");
    EXPECT_FALSE(again.HasKey("big"));
    EXPECT_TRUE(again.Save());
    // A third store reads the file, showing that the deletion reached the disk and not just
    // memory.
    EXPECT_FALSE(Preferences(file).HasKey("big"));
}

TEST_F(PreferencesTest, BadFilesGiveDefaultsAndOneWarning) {
    const char* bad[] = {
        "{\"Dodgeball.Difficulty\": 2,",             // truncated
        "not json at all",                           //
        "[1, 2, 3]",                                 // not an object
        "{\"Dodgeball.Difficulty\": \"2\"}",         // not an integer
        "{\"a\": 1, \"Dodgeball.Difficulty\": 1.5}", // not an integer
        "{\"Dodgeball.Difficulty\": 99999999999}",   // out of range
        "",                                          // empty
        "\xff\xfe\x00garbage",                       // binary
    };
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        Write(text);
        // Made anew for each text, so the counts below belong to one load.
        Log::Capture log;
        Preferences prefs(file);
        EXPECT_EQ(1u, log.Lines().size());
        EXPECT_EQ(1u, log.Warnings().size());
        EXPECT_EQ(1, prefs.GetInt("Dodgeball.Difficulty", 1));
        // Loading is all or nothing: in the text with "a": 1 and a fractional difficulty, the
        // valid entry is dropped along with the bad one.
        EXPECT_FALSE(prefs.HasKey("a"));
    }
}

// A first launch has no file yet: defaults, and one line of information, not a warning.
TEST_F(PreferencesTest, MissingFileGivesDefaultsAndOneInformationLine) {
    Log::Capture log;
    Preferences prefs(folder / "absent.json");
    EXPECT_EQ(1u, log.Lines().size());
    EXPECT_TRUE(log.Warnings().empty());
    EXPECT_EQ(5, prefs.GetInt("x", 5));
}

// A folder where the file should be: unreadable, and impossible to replace.
TEST_F(PreferencesTest, ADirectoryInPlaceOfTheFileIsNoCrash) {
    fs::create_directories(file);
    Log::Capture log;
    Preferences prefs(file);
    // The first warning comes from loading; the failed Save below adds the second.
    EXPECT_EQ(1u, log.Warnings().size());
    prefs.SetInt("x", 1);
    EXPECT_FALSE(prefs.Save()); // cannot rename over a directory
    EXPECT_EQ(2u, log.Warnings().size());
    EXPECT_EQ(1, prefs.GetInt("x", 0));                                             // the store keeps its values
    // The one name listed is the directory made above.
    EXPECT_EQ((std::vector<std::string>{Preferences::FileName}), FolderContents()); // no temp file left
}

TEST_F(PreferencesTest, SaveReplacesTheFileAtomicallyAndLeavesNoTempFile) {
    Write("{\"x\": 1}");
    Preferences prefs(file);
    prefs.SetInt("x", 2);
    prefs.SetInt("y", 3);
    ASSERT_TRUE(prefs.Save());
    EXPECT_EQ((std::vector<std::string>{Preferences::FileName}), FolderContents());
    std::ifstream in(file);
    // The extra parentheses around the first iterator stop this line from being parsed as a
    // function declaration.
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // These searches depend on the layout Save writes, with one space after the colon.
    EXPECT_NE(std::string::npos, text.find("\"x\": 2"));
    EXPECT_NE(std::string::npos, text.find("\"y\": 3"));
}

TEST_F(PreferencesTest, SaveCreatesAMissingFolder) {
    Log::Capture log;
    // The parent folder is absent too: loading must cope with that, and Save must create it.
    Preferences prefs(folder / "deeper" / "prefs.json");
    prefs.SetInt("k", 4);
    ASSERT_TRUE(prefs.Save());
    EXPECT_EQ(4, Preferences(folder / "deeper" / "prefs.json").GetInt("k"));
}

TEST_F(PreferencesTest, AFailedWriteWarnsOnceAndLeavesTheOldFileWhole) {
    Write("{\"x\": 1}");
    Preferences prefs(file);
    // Something the temp file cannot be written over (a non-empty folder of the same name).
    fs::path temp = file;
    // This must match the temporary name Save uses: the file name, ".tmp" and the process id. If
    // that naming changes, the folder blocks nothing and Save succeeds.
    temp += ".tmp" + std::to_string(static_cast<long>(::getpid()));
    fs::create_directories(temp / "occupied");
    prefs.SetInt("x", 9);
    // Started after the load, so the single warning counted is the one from Save.
    Log::Capture log;
    EXPECT_FALSE(prefs.Save());
    EXPECT_EQ(1u, log.Warnings().size());
    EXPECT_EQ(1, Preferences(file).GetInt("x")); // the old file is intact
}

TEST_F(PreferencesTest, SharedStoreCanBeReplacedInTests) {
    Log::Capture log;
    Preferences mine(file);
    Preferences* previous = Preferences::SetShared(&mine);
    Preferences::Shared().SetInt("z", 8);
    EXPECT_EQ(8, mine.GetInt("z"));
    // The shared pointer must be put back before the local store is destroyed, or later users
    // would reach a dead object. The check above is an EXPECT, which does not leave the test
    // early, so this line still runs when it fails.
    Preferences::SetShared(previous);
}

} // namespace
} // namespace Dodgeball
