/*
 * Starts the executable from a folder of its own, with a resources/ bundle the test writes beside
 * it. Each case damages the bundle differently, and the executable must exit with EXIT_FAILURE
 * after one stderr line saying what is wrong. EXPECT_EXIT runs exec in a death-test child that the
 * executable replaces, so gtest sees the exit code and standard error of the application itself.
 */
#include "support/TemporaryDirectory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

namespace {

// The build folder holds the executable and the shipped resources/ folder.
std::filesystem::path buildFolder()
{
    return std::filesystem::read_symlink("/proc/self/exe").parent_path();
}

// The application's executable in a folder of its own, so that its bundle is the resources/
// folder that the test fills beside it.
class ApplicationWithBundle {
public:
    // A hard link avoids copying the executable. When linking fails, for example across file
    // systems, it is copied instead.
    ApplicationWithBundle()
    {
        std::filesystem::create_directories(bundle);
        std::error_code notSameFileSystem;
        std::filesystem::create_hard_link(buildFolder() / "astro-vane", executable_, notSameFileSystem);
        if (notSameFileSystem) {
            std::filesystem::copy_file(buildFolder() / "astro-vane", executable_);
        }
    }

    // Paths are relative to the folder, so "resources/Info.json" lands in the bundle and
    // "Main.storyboard" lands beside it, outside the bundle.
    void write(const std::filesystem::path& file, const std::string& text) const { std::ofstream(folder.path() / file) << text; }

    // Replaces this process, without a screen; a start that hangs is ended by SIGALRM.
    [[noreturn]] void exec() const
    {
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        // The alarm survives execl, so a start that hangs dies by SIGALRM and fails the exit-code
        // check.
        alarm(30);
        execl(executable_.c_str(), executable_.c_str(), nullptr);
        // Reached only if execl fails.
        std::abort();
    }

    TemporaryDirectory folder;
    std::filesystem::path bundle = folder.path() / "resources";

private:
    // Declared after folder, so its path is built from the folder once that exists.
    std::filesystem::path executable_ = folder.path() / "astro-vane";
};

std::string shippedStoryboard()
{
    std::ifstream file(buildFolder() / "resources" / "Main.storyboard");
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST(DamagedBundle, TheStartSaysWhatIsWrongAndEndsWithAFailure)
{
    // In the threadsafe style, gtest's death-test child re-executes the test binary and runs only
    // this statement.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string namingMain = R"({"UIMainStoryboardFile": "Main"})";
    struct Case {
        const char* label;
        std::vector<std::pair<std::string, std::string>> files;
        const char* line;
    };
    // Each line is a regex, with dots escaped. /[^\n]* stands for the absolute path of each case's
    // temporary folder.
    const Case cases[] = {
        {"no Info.json", {{"resources/Main.storyboard", shippedStoryboard()}},
            "astro-vane: Info\\.json is missing from the bundle /[^\n]*/resources, so no main storyboard is named\n"},
        {"Info.json with a number out of range",
            {{"resources/Info.json", R"({"UIMainStoryboardFile": "Main", "size": -1e999})"}, {"resources/Main.storyboard", shippedStoryboard()}},
            "astro-vane: Info\\.json: /[^\n]*/resources/Info\\.json is not JSON\n"},
        {"Info.json naming a storyboard outside the bundle",
            {{"resources/Info.json", R"({"UIMainStoryboardFile": "../Main"})"}, {"Main.storyboard", shippedStoryboard()}},
            "astro-vane: storyboard: no storyboard named \"\\.\\./Main\" in /[^\n]*/resources\n"},
        {"a storyboard nested 200,000 deep",
            {{"resources/Info.json", namingMain},
                {"resources/Main.storyboard", std::string(200'000, '[') + std::string(200'000, ']')}},
            "astro-vane: storyboard: /[^\n]*/resources/Main\\.storyboard is nested deeper than 64 levels\n"},
        {"a storyboard with a number out of range",
            {{"resources/Info.json", namingMain}, {"resources/Main.storyboard", R"({"initialScene": "a", "scale": 1e999, "scenes": []})"}},
            "astro-vane: storyboard: /[^\n]*/resources/Main\\.storyboard is not valid JSON\n"},
    };
    // Every case gets a fresh folder, so files from one case never reach the next.
    for (const auto& [label, files, line] : cases) {
        const ApplicationWithBundle application;
        for (const auto& [file, text] : files) {
            application.write(file, text);
        }
        EXPECT_EXIT(application.exec(), testing::ExitedWithCode(EXIT_FAILURE), testing::ContainsRegex(line)) << label;
    }
}

}
