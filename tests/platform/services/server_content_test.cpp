// The packaged content of the services (assets/server/), read straight from the folder.
#include <gtest/gtest.h>
#include <picojson.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "services/server.h"

namespace {
namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string here, not an error. The parse checks of the
// callers then fail on that empty text.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Width in full-width cells: ASCII takes half a cell.
double cellWidth(const std::string& line) {
    // UTF-8 continuation bytes (10xxxxxx) add nothing, so a multi-byte character counts once, at
    // its lead byte. "aあ" is four bytes and comes to 0.5 + 1 = 1.5.
    double width = 0;
    for (unsigned char c : line) {
        if (c < 0x80) {
            width += 0.5;
        } else if ((c & 0xC0) != 0x80) {
            width += 1;
        }
    }
    return width;
}

// A failed ASSERT leaves only this function, so the caller still goes on to the next file. The
// trace adds the path to each failure.
void expectBalloonDocument(const fs::path& path, int linkCount) {
    SCOPED_TRACE(path.string());
    picojson::value doc;
    ASSERT_EQ(picojson::parse(doc, readFile(path)), "");
    ASSERT_TRUE(doc.is<picojson::object>());
    const auto& talk = doc.get<picojson::object>().at("talk").get<picojson::array>();
    ASSERT_GE(talk.size(), 2u);
    ASSERT_LE(talk.size(), 30u);
    for (size_t i = 0; i < talk.size(); ++i) {
        const auto& line = talk[i].get<picojson::array>();
        ASSERT_EQ(line.size(), 3u);
        const int type = static_cast<int>(line[0].get<double>());
        const std::string& sentence = line[1].get<std::string>();
        const int link = static_cast<int>(line[2].get<double>());
        // Comparing the two conditions checks both directions: the last line must have type 9 and
        // no earlier line may.
        EXPECT_EQ(type == 9, i + 1 == talk.size()) << "one end line, last";
        EXPECT_LE(link, linkCount) << "links name entries of the configuration's list";
        if (type == 9)
            continue;
        EXPECT_FALSE(sentence.empty());
        std::istringstream rows(sentence);
        int count = 0;
        // A row holds up to 14 full-width characters or 28 ASCII ones. A newline at the very end
        // does not count as a further row.
        for (std::string row; std::getline(rows, row, '\n'); ++count)
            EXPECT_LE(cellWidth(row), 14.0) << row;
        EXPECT_LE(count, 3) << sentence;
    }
}

TEST(ServicesContentFolderTest, EveryFileIsNamedByNumbersAndHoldsABalloonDocument) {
    const fs::path root = services::Server::defaultContentFolder();
    picojson::value config;
    ASSERT_EQ(picojson::parse(config, readFile(root / "config.json")), "");
    const int linkCount =
        static_cast<int>(config.get<picojson::object>().at("talk_link_max").get<double>());

    // The whole relative name must match: talk/3/99/12.json passes, while talk/6/0/1.json and
    // talk/3/0/012.json do not.
    const std::regex talkName(R"(talk/[1-5]/([0-5]|99)/[1-9][0-9]{0,2}\.json)");
    const std::regex secondName(R"(wanko/[1-9][0-9]{0,2}\.json)");
    int documents = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_directory())
            continue;
        // The generic form has forward slashes on every platform, as the patterns expect.
        const std::string name = fs::relative(entry.path(), root).generic_string();
        if (name == "config.json")
            continue;
        EXPECT_TRUE(std::regex_match(name, talkName) || std::regex_match(name, secondName)) << name;
        expectBalloonDocument(entry.path(), linkCount);
        ++documents;
    }
    // Without this, a folder holding only config.json would pass with nothing checked.
    EXPECT_GT(documents, 0);
}

TEST(ServicesContentFolderTest, EveryLookAndWeatherHasSeveralDocuments) {
    const services::ContentFolder content(services::Server::defaultContentFolder());
    for (int look = 1; look <= 5; ++look)
        for (int weather : {0, 1, 2, 3, 4, 5, 99})
            EXPECT_GE(content.talkCount(look, weather), 2) << look << "/" << weather;
    EXPECT_GE(content.secondTalkCount(), 1);
}

}  // namespace
