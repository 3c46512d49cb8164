// What a reader and a writer of the store see: typed values that come back exactly, writes that
// reach the file by a flush or a close, removals, and the shared store.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/store.h"
#include "store_fixture.h"

namespace store_test {
namespace {

TEST_F(StoreTest, UnwrittenKeysGiveEachReadersDefault) {
    engine::Store store;
    EXPECT_EQ(store.getBool("Key_A", true), true);
    EXPECT_EQ(store.getBool("Key_A", false), false);
    EXPECT_EQ(store.getInt("Key_A", -1), -1);
    EXPECT_EQ(store.getInt("Key_A", 999), 999);
    EXPECT_EQ(store.getFloat("Key_A", 2.5f), 2.5f);
    EXPECT_EQ(store.getDouble("Key_A", 0.25), 0.25);
    EXPECT_EQ(store.getString("Key_A", "null"), "null");
    EXPECT_FALSE(store.has("Key_A"));
    EXPECT_FALSE(store.typeOf("Key_A"));
    EXPECT_TRUE(store.entries().empty());
    EXPECT_TRUE(engine::Log::shared().lines().empty());
}

// Every value comes back bit for bit from the file, and the listing prints it exactly.
TEST_F(StoreTest, FlushedValuesComeBackExactlyFromTheFile) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    {
        engine::Store store;
        ASSERT_TRUE(store.openFile(dir_.string()).ok);
        store.setBool("b_true", true);
        store.setBool("b_false", false);
        store.setInt("i_min", std::numeric_limits<int32_t>::min());
        store.setInt("i_max", std::numeric_limits<int32_t>::max());
        store.setFloat("f_tenth", 0.1f);
        store.setFloat("f_neg_zero", -0.0f);
        store.setDouble("d_third", 1.0 / 3.0);
        store.setDouble("d_instant", 1700000000.123456);
        store.setDouble("d_tiny", std::numeric_limits<double>::denorm_min());
        store.setDouble("d_inf", -inf);
        store.setDouble("d_nan", nan);
        store.setString("t_empty", "");
        store.setString("t_japanese", "東京都 晴れ");
        store.setString("t_nul", std::string("a\0b", 3));
        store.flush();
        EXPECT_FALSE(store.hasPendingWrites());
        // A second connection sees what the flush made durable, while the first is still open.
        engine::Store other;
        ASSERT_TRUE(other.openFile(dir_.string()).ok);
        EXPECT_EQ(other.entries().size(), 14u);
    }
    engine::Store store;
    const auto opened = store.openFile(dir_.string());
    ASSERT_TRUE(opened.ok) << opened.message;
    EXPECT_TRUE(opened.setAsidePath.empty());
    EXPECT_TRUE(opened.message.empty());
    EXPECT_EQ(store.path(), file().string());

    EXPECT_EQ(store.getBool("b_true", false), true);
    EXPECT_EQ(store.getBool("b_false", true), false);
    EXPECT_EQ(store.getInt("i_min", 0), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(store.getInt("i_max", 0), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(store.getFloat("f_tenth", 0), 0.1f);
    EXPECT_TRUE(std::signbit(store.getFloat("f_neg_zero", 1)));
    EXPECT_EQ(store.getDouble("d_third", 0), 1.0 / 3.0);
    EXPECT_EQ(store.getDouble("d_instant", 0), 1700000000.123456);
    EXPECT_EQ(store.getDouble("d_tiny", 0), std::numeric_limits<double>::denorm_min());
    EXPECT_EQ(store.getDouble("d_inf", 0), -inf);
    EXPECT_TRUE(std::isnan(store.getDouble("d_nan", 0)));
    EXPECT_EQ(store.getString("t_empty", "x"), "");
    EXPECT_EQ(store.getString("t_japanese", ""), "東京都 晴れ");
    EXPECT_EQ(store.getString("t_nul", ""), std::string("a\0b", 3));
    EXPECT_EQ(store.typeOf("f_tenth"), Type::Float);
    EXPECT_EQ(store.typeOf("t_empty"), Type::Text);

    std::vector<std::string> lines;
    for (const auto& e : store.entries())
        lines.push_back(e.key + " " + engine::Store::typeName(e.type) + " " + e.value);
    const std::vector<std::string> expected = {
        "b_false bool false",
        "b_true bool true",
        "d_inf double -inf",
        "d_instant double 1700000000.123456",
        "d_nan double nan",
        "d_third double 0.33333333333333331",
        "d_tiny double 4.9406564584124654e-324",
        "f_neg_zero float -0",
        "f_tenth float 0.100000001",
        "i_max int 2147483647",
        "i_min int -2147483648",
        "t_empty text ",
        "t_japanese text 東京都 晴れ",
        std::string("t_nul text a\0b", 14),
    };
    EXPECT_EQ(lines, expected);
}

// Writes live in memory until a flush; closing the store (or destroying it) flushes them, so
// only a crash loses writes that were never flushed.
TEST_F(StoreTest, UnflushedWritesReachTheFileOnlyByFlushOrClose) {
    engine::Store writer;
    ASSERT_TRUE(writer.openFile(dir_.string()).ok);
    writer.setInt("Key_Flushed", 1);
    writer.flush();
    writer.setInt("Key_Flushed", 2);
    writer.setInt("Key_Pending", 3);
    writer.remove("Key_Flushed");
    EXPECT_TRUE(writer.hasPendingWrites());
    {
        engine::Store reader;
        ASSERT_TRUE(reader.openFile(dir_.string()).ok);
        EXPECT_EQ(reader.getInt("Key_Flushed", 0), 1);
        EXPECT_FALSE(reader.has("Key_Pending"));
    }
    writer.close();
    EXPECT_TRUE(writer.path().empty());
    EXPECT_FALSE(writer.has("Key_Pending"));
    {
        engine::Store scoped;
        ASSERT_TRUE(scoped.openFile(dir_.string()).ok);
        EXPECT_FALSE(scoped.has("Key_Flushed"));
        EXPECT_EQ(scoped.getInt("Key_Pending", 0), 3);
        scoped.setString("Key_Destructor", "kept");
    }
    engine::Store reopened;
    ASSERT_TRUE(reopened.openFile(dir_.string()).ok);
    EXPECT_EQ(reopened.getString("Key_Destructor", ""), "kept");
}

TEST_F(StoreTest, ReadWithAnotherTypeGivesDefaultLogsAndKeepsTheValue) {
    {
        engine::Store store;
        ASSERT_TRUE(store.openFile(dir_.string()).ok);
        store.setInt("Key_Point_Bone", 7);
        EXPECT_EQ(store.getBool("Key_Point_Bone", true), true);
        EXPECT_EQ(store.getString("Key_Point_Bone", "none"), "none");
        EXPECT_EQ(store.getDouble("Key_Point_Bone", 1.5), 1.5);
        ASSERT_EQ(engine::Log::shared().lines().size(), 3u);
        EXPECT_EQ(engine::Log::shared().lines()[0],
                  "store: 'Key_Point_Bone' holds int, read as bool; using the default");
        EXPECT_EQ(store.getInt("Key_Point_Bone", 0), 7);
        store.flush();
    }
    engine::Store store;
    ASSERT_TRUE(store.openFile(dir_.string()).ok);
    EXPECT_EQ(store.typeOf("Key_Point_Bone"), Type::Int);
    EXPECT_EQ(store.getInt("Key_Point_Bone", 0), 7);
}

TEST_F(StoreTest, RemovedKeysAreGoneAfterReopen) {
    {
        engine::Store store;
        ASSERT_TRUE(store.openFile(dir_.string()).ok);
        store.setInt("Key_Gone", 1);
        store.setInt("Key_Back", 1);
        store.flush();
        store.remove("Key_Gone");
        store.remove("Key_Back");
        store.setString("Key_Back", "again");
        store.remove("Key_Never");
        EXPECT_FALSE(store.has("Key_Gone"));
        EXPECT_EQ(store.getInt("Key_Gone", -1), -1);
        store.flush();
    }
    engine::Store store;
    ASSERT_TRUE(store.openFile(dir_.string()).ok);
    EXPECT_FALSE(store.has("Key_Gone"));
    EXPECT_EQ(store.getString("Key_Back", ""), "again");
    EXPECT_EQ(store.entries().size(), 1u);
}

TEST_F(StoreTest, KeysAndTextsWithSqlCharactersAreStoredVerbatim) {
    const std::vector<std::string> texts = {"Key'; DROP TABLE kv; --",
                                            "a\"b\"",
                                            "?1 ?2 :name @x $y",
                                            "%d %s %n",
                                            "'",
                                            "",
                                            "改行\nタブ\t",
                                            std::string("nul\0inside", 10)};
    {
        engine::Store store;
        ASSERT_TRUE(store.openFile(dir_.string()).ok);
        for (const auto& t : texts) store.setString(t, t + t);
        store.flush();
    }
    engine::Store store;
    ASSERT_TRUE(store.openFile(dir_.string()).ok);
    ASSERT_EQ(store.entries().size(), texts.size());
    for (const auto& t : texts) EXPECT_EQ(store.getString(t, "missing"), t + t) << t;
}

TEST_F(StoreTest, SharedStoreResetsToAnEmptyStoreInMemory) {
    engine::Store& shared = engine::Store::shared();
    ASSERT_TRUE(shared.openFile(dir_.string()).ok);
    shared.setInt("Key_Shared", 1);
    shared.openInMemory();
    EXPECT_TRUE(shared.path().empty());
    EXPECT_FALSE(shared.has("Key_Shared"));
    shared.setInt("Key_Memory", 2);
    shared.flush();
    EXPECT_EQ(shared.getInt("Key_Memory", 0), 2);
    shared.openInMemory();
    EXPECT_FALSE(shared.has("Key_Memory"));

    engine::Store file;
    ASSERT_TRUE(file.openFile(dir_.string()).ok);
    EXPECT_EQ(file.getInt("Key_Shared", 0), 1);
    EXPECT_FALSE(file.has("Key_Memory"));
}

}  // namespace
}  // namespace store_test
