/*
 * Checks the HTML pages shipped in the main bundle and the bundle's resource lookup. Every page
 * must be a self-contained HTML5 document with the shared stylesheet and no remote or embedded
 * content. Each page's body word count must fall within its kind's range. Each of the twelve signs
 * must keep one subtitle name across its 2016 pages. Lookups may only find files directly in the
 * bundle folder.
 */
#include "platform/foundation/NSBundle.h"
#include "support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string_view>

namespace {

std::string contentsOf(const std::filesystem::path& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

std::size_t bodyWordCount(const std::string& html)
{
    // Counting starts at <body>, so head text is skipped. A page without <body> makes find return
    // npos, and substr then throws.
    const auto body = html.substr(html.find("<body>"));
    // Replacing tags with spaces keeps words apart, e.g. "<b>a</b>b" becomes " a  b", which is two
    // words.
    std::istringstream words(std::regex_replace(body, std::regex("<[^>]*>"), " "));
    std::size_t count = 0;
    for (std::string word; words >> word;) {
        ++count;
    }
    return count;
}

struct PageKind {
    std::regex name;
    std::size_t fewestWords;
    std::size_t mostWords;
};

// regex_match must match the whole stem, so 2016-aries fits only the yearly kind and
// 2016-aries-october only the monthly one. A stem that fits no kind fails the test.
const std::vector<PageKind> pageKinds {
    {std::regex("2016-[a-z]+-(october|november|december)"), 150, 300},
    {std::regex("2016-[a-z]+"), 350, 600},
    {std::regex("tarrotcards|ageofaquarius|superstitions|about7Cycles"), 500, 900},
    {std::regex("rat|ox|tiger|rabbit|dragon|snake|horse|sheep|monkey|rooster|dog|boar"), 300, 500},
};

TEST(BundlePages, EveryPageIsALocalHtml5PageOfItsLength)
{
    std::size_t pages = 0;
    for (const auto& entry : std::filesystem::directory_iterator(NSBundle::mainBundle()->bundlePath())) {
        if (entry.path().extension() != ".html") {
            continue;
        }
        ++pages;
        const auto name = entry.path().stem().string();
        SCOPED_TRACE(name);
        const auto html = contentsOf(entry.path());

        EXPECT_TRUE(html.starts_with("<!doctype html>\n<html lang=\"en\">"));
        EXPECT_NE(html.find("<meta charset=\"utf-8\">"), std::string::npos);
        EXPECT_NE(html.find("<link rel=\"stylesheet\" href=\"reading.css\">"), std::string::npos);
        EXPECT_FALSE(std::regex_search(html, std::regex("https?:|<script|<img|<iframe|src=|@import", std::regex::icase)));
        EXPECT_NE(html.find("</main>\n</body>\n</html>"), std::string::npos);

        const auto kind = std::find_if(pageKinds.begin(), pageKinds.end(), [&](const auto& kind) { return std::regex_match(name, kind.name); });
        ASSERT_NE(kind, pageKinds.end());
        const auto words = bodyWordCount(html);
        EXPECT_GE(words, kind->fewestWords);
        EXPECT_LE(words, kind->mostWords);
    }
    // Twelve signs with a yearly and three monthly pages each give 48 pages; adding 4 topic pages
    // and 12 of the last kind makes 64.
    EXPECT_EQ(pages, 64u);
}

TEST(BundleResources, OnlyFilesOfTheBundleFolderAreFound)
{
    const TemporaryDirectory folder;
    const auto inside = folder.path() / "bundle";
    std::filesystem::create_directories(inside / "sub");
    for (const auto& file : {inside / "Main.storyboard", inside / "sub" / "Main.storyboard", folder.path() / "Main.storyboard"}) {
        std::ofstream(file) << "{}";
    }
    const NSBundle bundle(inside);
    using namespace std::string_view_literals;
    // Each pair tries to reach outside the bundle folder: a parent reference, an absolute path, a
    // subfolder, traversal hidden in the type, or embedded NUL bytes.
    const std::pair<std::string, std::string_view> outside[] = {
        {"../Main", "storyboard"},
        {(folder.path() / "Main").string(), "storyboard"},
        {"sub/Main", "storyboard"},
        {"Main", "storyboard/../../Main.storyboard"},
        {"Main", "storyboard\0x"sv},
        {std::string("Main\0/../x"sv), "storyboard"},
    };

    EXPECT_EQ(bundle.pathForResourceOfType("Main", "storyboard"), (inside / "Main.storyboard").string());
    for (const auto& [name, type] : outside) {
        EXPECT_EQ(bundle.pathForResourceOfType(name, type), std::nullopt) << name << " " << type;
    }
}

// A sign's yearly page and its three monthly pages call the sign by the same name.
TEST(BundlePages, EachSignKeepsOneNameAcrossItsPages)
{
    // Captures the subtitle up to a tag or a middle dot, ending on a non-space, so spaces before
    // the dot are dropped.
    const std::regex subtitle("<p class=\"subtitle\">([^<·]*[^ <·])");
    std::map<std::string, std::set<std::string>> namesBySign;
    for (const auto& entry : std::filesystem::directory_iterator(NSBundle::mainBundle()->bundlePath())) {
        const auto name = entry.path().stem().string();
        std::smatch sign;
        if (entry.path().extension() != ".html" || !std::regex_match(name, sign, std::regex("2016-([a-z]+)(-[a-z]+)?"))) {
            continue;
        }
        const auto html = contentsOf(entry.path());
        std::smatch shown;
        ASSERT_TRUE(std::regex_search(html, shown, subtitle)) << name;
        // sign[1] is shared by 2016-aries and 2016-aries-october, so their subtitles land in one
        // set.
        namesBySign[sign[1]].insert(shown[1]);
    }
    EXPECT_EQ(namesBySign.size(), 12u);
    for (const auto& [sign, names] : namesBySign) {
        EXPECT_EQ(names.size(), 1u) << sign << " is called " << testing::PrintToString(names);
    }
}

}
