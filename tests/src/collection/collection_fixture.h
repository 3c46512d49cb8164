#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/table_view.h"
#include "engine/testing.h"
#include "host/channel.h"
#include "host/host_activity.h"

namespace collection::testing {

// The collection scenes lay out their boards, lists and dialogs by picture sizes. With no art
// every picture is a small placeholder and the dialog's two buttons overlap, so the tests draw
// header-only PNGs of the app's own sizes into a folder searched before the art.
class PictureSizes {
  public:
    PictureSizes() {
        char pattern[] = "/tmp/pomuta-collection-XXXXXX";
        if (::mkdtemp(pattern))
            dir_ = pattern;
        auto add = [this](const std::string& name, uint32_t w, uint32_t h) { write(name, w, h); };
        for (const char* board :
             {"board_chara.png", "board_weather.png", "board_album.png", "dialog_dog_01.png"})
            add(board, 600, 640);
        for (const char* state : {"off", "on"}) {
            const std::string s = state;
            add("button_yes_" + s + ".png", 240, 80);
            add("button_no_" + s + ".png", 240, 80);
            add("button_close_" + s + ".png", 70, 70);
            add("button_twitter_" + s + ".png", 240, 80);
            add("button_back_" + s + ".png", 160, 80);
            for (const char* tab : {"chara", "weather", "album"})
                add("button_tag_" + std::string(tab) + "_" + s + ".png", 180, 70);
            for (int i = 1; i <= 6; ++i)
                add(engine::stringFormat("button_menu/button_menu_%02d_%s.png", i, state), 100,
                    100);
        }
        for (const char* header : {"header_shop.png", "header_clothes.png", "header_album.png"})
            add(header, 640, 110);
        add("bg_menu.png", 640, 130);
        add("text_bone_point.png", 140, 40);
        for (const char* kind : {"chara", "weather"})
            for (int i = 0; i < 5; ++i)
                for (const char* state : {"off", "secret_off", "secret_on"})
                    add(engine::stringFormat("button_shop/button_shop_%s_%02d_%s.png", kind, i,
                                             state),
                        540, 150);
        for (const char* look : {"normal", "gyaru", "rapper", "mother", "god"})
            for (const char* state : {"off", "on", "disabled"})
                add(engine::stringFormat("button_chara/button_chara_%s_%s.png", look, state), 170,
                    170);
        for (const char* weather : {"now", "fine", "rain", "snow", "typhoon", "hail"})
            for (const char* state : {"off", "on", "disabled"})
                add(engine::stringFormat("button_weather/button_weather_%s_%s.png", weather, state),
                    170, 170);
        for (int i = 1; i <= 17; ++i)
            add(engine::stringFormat("button_select/button_change_select_%02d.png", i), 190, 190);
        add("button_album/button_album_disabled.png", 540, 110);
        for (int l = 1; l <= 5; ++l)
            for (int w = 1; w <= 5; ++w)
                for (int v = 1; v <= 3; ++v)
                    for (const char* state : {"off", "on"})
                        add(engine::stringFormat("button_album/button_album_%02d_%02d_%02d_%s.png",
                                                 l, w, v, state),
                            540, 110);
    }
    ~PictureSizes() {
        std::error_code ec;
        if (!dir_.empty())
            std::filesystem::remove_all(dir_, ec);
    }
    PictureSizes(const PictureSizes&) = delete;
    PictureSizes& operator=(const PictureSizes&) = delete;

    // Puts the folder in front of the search paths; call after the harness has reset them.
    void install() const {
        auto paths = engine::Files::shared().searchPaths();
        paths.insert(paths.begin(), dir_ + "/");
        engine::Files::shared().setSearchPaths(paths);
    }

  private:
    void write(const std::string& name, uint32_t w, uint32_t h) {
        const std::filesystem::path path = dir_ + "/" + name;
        std::error_code ec;
        std::filesystem::create_directories(path.parent_path(), ec);
        std::ofstream out(path, std::ios::binary);
        const unsigned char signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
        out.write(reinterpret_cast<const char*>(signature), sizeof signature);
        auto be32 = [&out](uint32_t v) {
            const char b[4] = {static_cast<char>(v >> 24), static_cast<char>(v >> 16),
                               static_cast<char>(v >> 8), static_cast<char>(v)};
            out.write(b, 4);
        };
        be32(13);
        out.write("IHDR", 4);
        be32(w);
        be32(h);
        const char rest[] = {8, 6, 0, 0, 0};  // 8-bit RGBA, no interlace
        out.write(rest, sizeof rest);
        be32(0);  // CRC: the size reader does not check it
    }
    std::string dir_;
};

// A harness on the app's picture sizes with a fresh host that records calls.
class CollectionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        pictures_.install();
        host::Channel::shared().reset();
        host::HostActivity::shared().reset();
    }
    void TearDown() override {
        host::Channel::shared().reset();
        host::HostActivity::shared().reset();
    }

    template <typename T>
    T* run(engine::Scene* scene) {
        engine::Director::shared().runWithScene(scene);
        h.frame();
        return dynamic_cast<T*>(h.mainLayer());
    }

    // Taps a cell of a list: scrolls it into view, then taps the middle of its visible part.
    bool tapCell(engine::TableView* table, int index) {
        if (!table || index < 0 || index >= table->numberOfCells())
            return false;
        table->scrollToCell(index);
        h.frame();
        const engine::Rect cell = table->cellRect(index);
        const engine::Size view = table->viewSize();
        const float bottom = std::max(cell.origin.y, 0.0f);
        const float top = std::min(cell.origin.y + cell.size.height, view.height);
        if (top <= bottom)
            return false;
        h.tap(table->convertToWorldSpace(
            {cell.origin.x + cell.size.width * 0.5f, (bottom + top) * 0.5f}));
        return true;
    }

    // Opening a dialog: 0.3 s of waiting and 0.5 s of growing.
    void waitDialogOpen() { h.advance(0.85); }

    bool tapItem(const std::string& normalPicture) {
        return h.tapNode(h.findMenuItem(normalPicture));
    }

    engine::testing::Harness h;
    PictureSizes pictures_;
};

}  // namespace collection::testing
