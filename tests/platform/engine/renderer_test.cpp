#include "engine/renderer.h"

#include <gtest/gtest.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <fstream>

#include "engine/fonts.h"
#include "engine/label.h"
#include "engine/sprite.h"
#include "engine/table_view.h"
#include "render_fixture.h"

namespace render_test {
namespace {

using engine::Label;
using engine::LayerColor;
using engine::Node;
using engine::Scale9Sprite;
using engine::Size;
using engine::Sprite;

#define EXPECT_COLOUR(frame, point, colour)                                                    \
    EXPECT_LE(colourDistance(at(frame, point), colour), 12)                                    \
        << "at (" << (point).x << ", " << (point).y << "): " << int(at(frame, point).r) << " " \
        << int(at(frame, point).g) << " " << int(at(frame, point).b)

class RendererTest : public RenderFixture {};

TEST_F(RendererTest, FrameHasTheDirectorsFrameSizeAndIsBlackWithoutContent) {
    const auto frame = render();
    ASSERT_FALSE(frame.empty());
    EXPECT_EQ(frame.width(), 320);
    EXPECT_EQ(frame.height(), 640);
    EXPECT_EQ(ink(frame, {0, 0, 640, 1280}), 0);
    const auto bytes = frame.rgba();
    ASSERT_EQ(bytes.size(), 320u * 640u * 4u);
    EXPECT_EQ(bytes[3], 255);
}

struct Placement {
    const char* name;
    Vec2 anchor;
    float scaleX, scaleY, rotation;
    // Design points and the quadrant colour each must show.
    std::vector<std::pair<Vec2, Color4B>> samples;
};

TEST_F(RendererTest, PictureIsPlacedByPositionAnchorScaleMirroringAndRotation) {
    const std::string file = quad();
    const std::vector<Placement> cases = {
        // Lower-left anchor at (100, 200), twice the size: covers (100..180, 200..280).
        {"anchor and scale",
         {0, 0},
         2,
         2,
         0,
         {{{120, 260}, kRed},
          {{160, 260}, kGreen},
          {{120, 220}, kBlue},
          {{160, 220}, kYellow},
          {{90, 240}, kBlack},
          {{190, 240}, kBlack},
          {{140, 290}, kBlack}}},
        // Centred on (100, 200) at its own size: covers (80..120, 180..220).
        {"centre anchor",
         {0.5f, 0.5f},
         1,
         1,
         0,
         {{{90, 210}, kRed}, {{110, 190}, kYellow}, {{75, 200}, kBlack}, {{125, 200}, kBlack}}},
        // Mirrored in place: left and right swap, top and bottom stay.
        {"mirrored",
         {0.5f, 0.5f},
         -1,
         1,
         0,
         {{{90, 210}, kGreen}, {{110, 210}, kRed}, {{90, 190}, kYellow}, {{110, 190}, kBlue}}},
        // A quarter turn clockwise brings the top left corner to the top right.
        {"rotated",
         {0.5f, 0.5f},
         1,
         1,
         90,
         {{{110, 210}, kRed}, {{110, 190}, kGreen}, {{90, 210}, kBlue}, {{90, 190}, kYellow}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scene_->removeAllChildren();
        auto* s = Sprite::create(file);
        s->setAnchorPoint(c.anchor);
        s->setPosition(100, 200);
        s->setScale(c.scaleX, c.scaleY);
        s->setRotation(c.rotation);
        scene_->addChild(s);
        const auto frame = render();
        for (const auto& [point, colour] : c.samples) EXPECT_COLOUR(frame, point, colour);
    }
}

// A mirrored picture is drawn from a mirrored copy, which pixman rounds a little differently
// from a mirrored draw of the picture itself: it must match the mirror image drawn plainly to
// within rounding, which a picture that changes with every column would show off by a pixel.
TEST_F(RendererTest, MirroredPictureMatchesItsMirrorImageDrawnPlainly) {
    // 40 x 40, every column its own colour, the top half bluer than the bottom.
    auto ramp = [&](const std::string& name, bool mirrored) {
        std::vector<Patch> columns;
        for (int x = 0; x < 40; ++x) {
            const int c = mirrored ? 39 - x : x;
            const auto red = static_cast<uint8_t>(6 * c);
            const auto green = static_cast<uint8_t>(240 - 6 * c);
            columns.push_back({{static_cast<float>(x), 0, 1, 20}, {red, green, 220, 255}});
            columns.push_back({{static_cast<float>(x), 20, 1, 20}, {red, green, 40, 255}});
        }
        return picture(name, 40, 40, columns);
    };
    const std::string plain = ramp("ramp.png", false);
    const std::string mirror = ramp("ramp_mirrored.png", true);
    struct Case {
        const char* name;
        bool nineSlice;
        float scaleX, scaleY;
        Vec2 position;
    };
    const std::vector<Case> cases = {
        {"in place", false, 1, 1, {100, 200}},
        {"enlarged off the pixel grid", false, 1.7f, 1.3f, {101.3f, 200.7f}},
        {"shrunk", false, 0.55f, 0.8f, {150.4f, 300.2f}},
        {"nine-slice", true, 1, 1, {100.5f, 200.25f}},
        {"nine-slice enlarged", true, 1.4f, 1, {160, 320}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto draw = [&](const std::string& file, float scaleX) {
            scene_->removeAllChildren();
            Node* n = nullptr;
            if (c.nineSlice) {
                auto* s = Scale9Sprite::create(file, {10, 10, 20, 20});
                s->setPreferredSize({90, 60});
                n = s;
            } else {
                n = Sprite::create(file);
            }
            n->setAnchorPoint({0.5f, 0.5f});
            n->setPosition(c.position);
            n->setScale(scaleX, c.scaleY);
            scene_->addChild(n);
            return render();
        };
        const auto mirrored = draw(plain, -c.scaleX);
        const auto reference = draw(mirror, c.scaleX);
        int worst = 0, inked = 0;
        for (int y = 0; y < reference.height(); ++y)
            for (int x = 0; x < reference.width(); ++x) {
                const Color4B a = mirrored.pixel(x, y), b = reference.pixel(x, y);
                worst = std::max(
                    {worst, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
                inked += colourDistance(b, kBlack) > 0;
            }
        EXPECT_GT(inked, 200);
        EXPECT_LE(worst, 2);
    }
}

// Turned pictures are blended by the renderer itself rather than through cairo; the pixels must
// be exactly those of cairo's own fill of the turned rectangle with the picture (a faded one:
// cairo's paint at the opacity, clipped to the rectangle), over a
// background it blends with (soft edges, half-transparent parts, a ramp that shows any shift of
// the sampling).
TEST_F(RendererTest, TurnedPictureMatchesCairosOwnFillExactly) {
    // Opaque or clear pixels only, so that both decoders premultiply them alike; the clear
    // columns on the left make the blend half-transparent between them.
    std::vector<Patch> patches;
    for (int x = 8; x < 48; x += 2)
        patches.push_back(
            {{static_cast<float>(x), 0, 2, 36},
             {static_cast<uint8_t>(5 * x), static_cast<uint8_t>(250 - 5 * x), 90, 255}});
    patches.push_back({{10, 12, 20, 10}, {20, 40, 240, 255}});
    const std::string file = picture("turned.png", 48, 36, patches);
    struct Case {
        const char* name;
        float rotation, scaleX, scaleY;
        Vec2 position;
        uint8_t opacity = 255;
    };
    const std::vector<Case> cases = {
        {"a little", 7, 1, 1, {200, 300}},
        {"a third, off the grid", 30, 1, 1, {101.3f, 450.7f}},
        {"enlarged", 55, 2.3f, 1.7f, {320, 640}},
        {"shrunk", -120, 0.6f, 0.45f, {480.2f, 900.9f}},
        {"mirrored", 200, -1.4f, 1.1f, {250.5f, 700.25f}},
        {"far from the origin", 333, 3, 3, {560, 1100}},
        {"cut by the left edge", 40, 2, 2, {10, 600}},
        {"cut by the bottom", 15, 3, 3, {320, 20}},
        {"over the top right corner", 70, 2.5f, 2, {630, 1270}},
        {"faded", 25, 2, 2, {300, 500}, 160},
        {"nearly gone, cut by the right edge", 290, 1.5f, 2.5f, {620, 800}, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scene_->removeAllChildren();
        scene_->addChild(engine::LayerColor::create({30, 120, 200, 255}));
        auto* s = Sprite::create(file);
        s->setPosition(c.position);
        s->setRotation(c.rotation);
        s->setScale(c.scaleX, c.scaleY);
        s->setOpacity(c.opacity);
        scene_->addChild(s);
        const engine::Frame frame = render();

        cairo_surface_t* target =
            cairo_image_surface_create(CAIRO_FORMAT_RGB24, frame.width(), frame.height());
        cairo_surface_t* pic = cairo_image_surface_create_from_png((dir_ / file).c_str());
        cairo_t* cr = cairo_create(target);
        cairo_set_source_rgb(cr, 30 / 255.0, 120 / 255.0, 200 / 255.0);
        cairo_paint(cr);
        const double scale = engine::Director::shared().contentScale();
        const engine::Transform t = s->nodeToWorldTransform();
        cairo_matrix_t m;
        cairo_matrix_init(&m, scale * t.a, -scale * t.b, scale * t.c, -scale * t.d, scale * t.tx,
                          frame.height() - scale * t.ty);
        cairo_set_matrix(cr, &m);
        cairo_pattern_t* pattern = cairo_pattern_create_for_surface(pic);
        cairo_matrix_t toPicture;
        cairo_matrix_init(&toPicture, 1, 0, 0, -1, 0, 36);
        cairo_pattern_set_matrix(pattern, &toPicture);
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
        cairo_pattern_set_filter(pattern, CAIRO_FILTER_BILINEAR);
        cairo_set_source(cr, pattern);
        cairo_rectangle(cr, 0, 0, 48, 36);
        if (c.opacity == 255) {
            cairo_fill(cr);
        } else {
            cairo_clip(cr);
            cairo_paint_with_alpha(cr, c.opacity / 255.0);
        }
        cairo_destroy(cr);
        cairo_surface_flush(target);

        const unsigned char* ref = cairo_image_surface_get_data(target);
        const int stride = cairo_image_surface_get_stride(target);
        int differing = 0, inked = 0;
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); ++x) {
                const uint32_t p =
                    reinterpret_cast<const uint32_t*>(ref + static_cast<size_t>(y) * stride)[x];
                const Color4B want{static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8),
                                   static_cast<uint8_t>(p), 255};
                const Color4B got = frame.pixel(x, y);
                differing += colourDistance(got, want) != 0;
                inked += colourDistance(want, {30, 120, 200, 255}) != 0;
            }
        EXPECT_GT(inked, 100);
        EXPECT_EQ(differing, 0);
        cairo_pattern_destroy(pattern);
        cairo_surface_destroy(pic);
        cairo_surface_destroy(target);
    }
}

TEST_F(RendererTest, OpacityIsPerNodeAndHiddenSubtreesAreSkipped) {
    const std::string red = picture("red.png", 40, 40, {{{0, 0, 40, 40}, kRed}});
    const std::string blue = picture("blue.png", 40, 40, {{{0, 0, 40, 40}, kBlue}});

    auto* half = Sprite::create(red);
    half->setPosition(100, 100);
    half->setOpacity(128);
    scene_->addChild(half);

    // An invisible-by-opacity parent still shows its opaque child.
    auto* faded = Sprite::create(red);
    faded->setPosition(300, 100);
    faded->setOpacity(0);
    auto* child = Sprite::create(blue);
    child->setPosition(60, 20);
    faded->addChild(child);
    scene_->addChild(faded);

    // A hidden parent hides its child.
    auto* hidden = Sprite::create(red);
    hidden->setPosition(500, 100);
    hidden->setVisible(false);
    auto* hiddenChild = Sprite::create(blue);
    hiddenChild->setPosition(20, 20);
    hidden->addChild(hiddenChild);
    scene_->addChild(hidden);

    const auto frame = render();
    const Color4B mixed = at(frame, {100, 100});
    EXPECT_NEAR(mixed.r, 128, 3);
    EXPECT_EQ(mixed.g, 0);
    EXPECT_COLOUR(frame, (Vec2{290, 100}), kBlack);
    EXPECT_COLOUR(frame, (Vec2{340, 100}), kBlue);
    EXPECT_EQ(ink(frame, {460, 60, 100, 100}), 0);
}

TEST_F(RendererTest, DrawOrderFollowsZThenInsertionWithNegativeZBehindTheParent) {
    const std::string red = picture("red.png", 40, 40, {{{0, 0, 40, 40}, kRed}});
    const std::string green = picture("green.png", 40, 40, {{{0, 0, 40, 40}, kGreen}});
    const std::string blue = picture("blue.png", 40, 40, {{{0, 0, 40, 40}, kBlue}});

    // Added first but with the higher z: on top.
    auto* front = Sprite::create(red);
    front->setPosition(100, 100);
    scene_->addChild(front, 2);
    auto* back = Sprite::create(green);
    back->setPosition(110, 100);
    scene_->addChild(back, 1);
    // Equal z: the later one is on top.
    auto* first = Sprite::create(red);
    first->setPosition(300, 100);
    scene_->addChild(first);
    auto* second = Sprite::create(blue);
    second->setPosition(310, 100);
    scene_->addChild(second);
    // A child at negative z is behind its parent, at positive z in front.
    auto* parent = Sprite::create(green);
    parent->setPosition(500, 100);
    auto* behind = Sprite::create(red);
    behind->setPosition(10, 20);
    parent->addChild(behind, -1);
    auto* above = Sprite::create(blue);
    above->setPosition(30, 20);
    parent->addChild(above, 1);
    scene_->addChild(parent);

    const auto frame = render();
    EXPECT_COLOUR(frame, (Vec2{105, 100}), kRed);
    EXPECT_COLOUR(frame, (Vec2{125, 100}), kGreen);
    EXPECT_COLOUR(frame, (Vec2{305, 100}), kBlue);
    EXPECT_COLOUR(frame, (Vec2{475, 100}), kRed);    // behind, where the parent is not
    EXPECT_COLOUR(frame, (Vec2{485, 100}), kGreen);  // the parent over the child behind it
    EXPECT_COLOUR(frame, (Vec2{505, 100}), kBlue);   // the child in front over the parent
}

TEST_F(RendererTest, ColourLayerFillsItsAreaAtItsOpacity) {
    scene_->addChild(LayerColor::create({0, 0, 255, 255}));
    auto* band = LayerColor::create({255, 255, 255, 255}, 200, 100);
    band->setPosition(100, 500);
    band->setOpacity(128);
    scene_->addChild(band);

    const auto frame = render();
    EXPECT_COLOUR(frame, (Vec2{10, 10}), kBlue);
    EXPECT_COLOUR(frame, (Vec2{630, 1130}), kBlue);
    const Color4B blended = at(frame, {200, 550});
    EXPECT_NEAR(blended.r, 128, 3);
    EXPECT_NEAR(blended.b, 255, 3);
    EXPECT_COLOUR(frame, (Vec2{310, 550}), kBlue);
}

TEST_F(RendererTest, NineSliceKeepsCornersWhileStretchingTheMiddle) {
    // 30 x 30: a 10-pixel red border with green corners around a blue centre.
    const std::string file = picture("balloon.png", 30, 30,
                                     {{{0, 0, 30, 30}, kRed},
                                      {{0, 0, 10, 10}, kGreen},
                                      {{20, 0, 10, 10}, kGreen},
                                      {{0, 20, 10, 10}, kGreen},
                                      {{20, 20, 10, 10}, kGreen},
                                      {{10, 10, 10, 10}, kBlue}});
    auto* s = Scale9Sprite::create(file, {10, 10, 10, 10});
    s->setPreferredSize({200, 100});
    s->setAnchorPoint({0, 0});
    s->setPosition(100, 300);
    scene_->addChild(s);

    const auto frame = render();
    // Corners stay 10 units square.
    EXPECT_COLOUR(frame, (Vec2{105, 305}), kGreen);
    EXPECT_COLOUR(frame, (Vec2{295, 395}), kGreen);
    EXPECT_COLOUR(frame, (Vec2{115, 305}), kRed);
    EXPECT_COLOUR(frame, (Vec2{105, 315}), kRed);
    // Edges keep their thickness; the centre fills the rest.
    EXPECT_COLOUR(frame, (Vec2{200, 395}), kRed);
    EXPECT_COLOUR(frame, (Vec2{200, 385}), kBlue);
    EXPECT_COLOUR(frame, (Vec2{115, 350}), kBlue);
    EXPECT_COLOUR(frame, (Vec2{285, 315}), kBlue);
    EXPECT_COLOUR(frame, (Vec2{305, 350}), kBlack);
}

TEST_F(RendererTest, MissingPictureIsAMarkedPlaceholderOfTheNodesSize) {
    auto* s = Sprite::create("no/such/picture.png");
    s->setPosition(320, 600);
    scene_->addChild(s);
    auto* balloon = Scale9Sprite::create("no/such/balloon.png");
    balloon->setPreferredSize({200, 80});
    balloon->setPosition(320, 300);
    scene_->addChild(balloon);

    const auto frame = render();
    const Color4B magenta{255, 0, 255, 255};
    // Filled, with a dark cross through the middle, and nothing outside its 64 units.
    EXPECT_COLOUR(frame, (Vec2{320 + 16, 600}), magenta);
    EXPECT_GT(colourDistance(at(frame, {320, 600}), magenta), 200);
    EXPECT_COLOUR(frame, (Vec2{320 - 36, 600}), kBlack);
    EXPECT_COLOUR(frame, (Vec2{320, 600 + 36}), kBlack);
    EXPECT_COLOUR(frame, (Vec2{320 + 90, 300 + 20}), magenta);
    EXPECT_TRUE(harness_.logged("missing asset: no/such/picture.png"));
}

TEST_F(RendererTest, JapaneseLabelIsDrawnWithARealFontInItsColour) {
    const std::string text = "今日もお仕事おつかれさま";
    PangoLayout* layout = engine::Fonts::shared().createLayout(text, "HiraKakuProN-W3", 32, 0,
                                                               engine::TextHAlign::Left);
    // Glyphs the font map has no font for would be drawn as empty boxes.
    EXPECT_EQ(pango_layout_get_unknown_glyphs_count(layout), 0);
    g_object_unref(layout);

    auto* label = Label::createWithSystemFont(text, "HiraKakuProN-W3", 32);
    label->setColor({255, 255, 0});
    label->setPosition(320, 600);
    scene_->addChild(label);

    const auto frame = render();
    const Rect box = label->worldBoundingBox();
    const int inked = ink(frame, box);
    EXPECT_GT(inked, 200);
    EXPECT_EQ(ink(frame, {0, 0, 640, 1280}), inked) << "ink outside the label's box";
    // The text is in the label's colour: some pixel is fully yellow.
    bool yellow = false;
    for (float x = box.minX(); x < box.maxX() && !yellow; x += 1)
        for (float y = box.minY(); y < box.maxY() && !yellow; y += 1)
            yellow = colourDistance(at(frame, {x, y}), kYellow) < 30;
    EXPECT_TRUE(yellow);
}

TEST_F(RendererTest, WrappedLabelIsTallerAndAlignedInItsBox) {
    const std::string text = "わんこと一緒に毎日の勤務時間を記録しましょう";
    auto* line = Label::createWithSystemFont(text, "HiraKakuProN-W3", 24);
    line->setAnchorPoint({0, 0});
    line->setPosition(0, 1000);
    scene_->addChild(line);
    auto* wrapped = Label::createWithSystemFont(text, "HiraKakuProN-W3", 24, {200, 0});
    wrapped->setAnchorPoint({0, 0});
    wrapped->setPosition(0, 600);
    scene_->addChild(wrapped);
    // Right aligned and at the bottom of a box bigger than the text.
    auto* corner =
        Label::createWithSystemFont("右下", "HiraKakuProN-W3", 24, {300, 200},
                                    engine::TextHAlign::Right, engine::TextVAlign::Bottom);
    corner->setAnchorPoint({0, 0});
    corner->setPosition(300, 100);
    scene_->addChild(corner);

    EXPECT_GT(wrapped->contentSize().height, line->contentSize().height * 2);
    const auto frame = render();
    // Ink in the wrapped label's lower lines, none beyond its wrap width.
    EXPECT_GT(ink(frame, {0, 600, 200, wrapped->contentSize().height / 2}), 50);
    EXPECT_EQ(ink(frame, {205, 600, 435, wrapped->contentSize().height}), 0);
    EXPECT_GT(ink(frame, {0, 1000, 640, line->contentSize().height}), 200);
    // The corner label's text sits in the box's lower right.
    EXPECT_GT(ink(frame, {500, 100, 100, 50}), 20);
    EXPECT_EQ(ink(frame, {300, 150, 300, 150}), 0);
    EXPECT_EQ(ink(frame, {300, 100, 190, 50}), 0);
}

TEST_F(RendererTest, BitmapFontLabelDrawsGlyphsFromItsPageWithAlignedLines) {
    // Page: '1' is a red 10 x 20 block, '2' a green one.
    picture("digits.png", 20, 20, {{{0, 0, 10, 20}, kRed}, {{10, 0, 10, 20}, kGreen}});
    std::ofstream(dir_ / "digits.fnt")
        << "info face=\"digits\" size=20\n"
           "common lineHeight=24 base=20 scaleW=20 scaleH=20 pages=1\n"
           "page id=0 file=\"digits.png\"\n"
           "chars count=2\n"
           "char id=49 x=0 y=0 width=10 height=20 xoffset=0 "
           "yoffset=2 xadvance=12 page=0\n"
           "char id=50 x=10 y=0 width=10 height=20 xoffset=0 "
           "yoffset=2 xadvance=12 page=0\n";
    auto* label = Label::createWithBMFont("digits.fnt", "1\n212", engine::TextHAlign::Center);
    label->setAnchorPoint({0, 0});
    label->setPosition(100, 100);
    scene_->addChild(label);
    ASSERT_EQ(label->contentSize(), (Size{36, 48}));

    const auto frame = render();
    // Line 1 ("1", 12 wide with its advance) centred in 36: x 112..122, y from 146 down to 126.
    EXPECT_COLOUR(frame, (Vec2{117, 136}), kRed);
    EXPECT_COLOUR(frame, (Vec2{106, 136}), kBlack);
    EXPECT_COLOUR(frame, (Vec2{128, 136}), kBlack);
    // Line 2 ("212"): green at 100..110, red at 112..122, green at 124..134; y 102..122.
    EXPECT_COLOUR(frame, (Vec2{105, 112}), kGreen);
    EXPECT_COLOUR(frame, (Vec2{117, 112}), kRed);
    EXPECT_COLOUR(frame, (Vec2{129, 112}), kGreen);
    // The glyph's y offset leaves a gap under the line's top.
    EXPECT_COLOUR(frame, (Vec2{117, 147}), kBlack);
}

class StripeSource : public engine::TableViewDataSource {
  public:
    int numberOfCells(engine::TableView*) override { return 3; }
    Size cellSizeForIndex(engine::TableView*, int) override { return {200, 60}; }
    engine::TableViewCell* cellAtIndex(engine::TableView*, int) override {
        auto* cell = engine::TableViewCell::create();
        // Wider than the view, so the clip shows.
        cell->addChild(LayerColor::create({255, 255, 255, 255}, 400, 60));
        return cell;
    }
};

TEST_F(RendererTest, TableViewClipsItsCellsToItsViewSize) {
    StripeSource source;
    auto* table = engine::TableView::create(&source, {200, 100});
    table->setPosition(100, 300);
    scene_->addChild(table);

    const auto frame = render();
    EXPECT_COLOUR(frame, (Vec2{150, 350}), kWhite);
    EXPECT_COLOUR(frame, (Vec2{295, 305}), kWhite);
    EXPECT_EQ(ink(frame, {302, 300, 300, 100}), 0) << "cells drawn past the view's right edge";
    EXPECT_EQ(ink(frame, {100, 200, 200, 98}), 0) << "cells drawn below the view";
}

TEST_F(RendererTest, CrossFadeDrawsTheIncomingSceneOverTheOutgoingAtTheProgress) {
    scene_->addChild(LayerColor::create({255, 0, 0, 255}));
    auto* next = engine::Scene::create();
    next->addChild(LayerColor::create({0, 0, 255, 255}));
    engine::Director::shared().replaceScene(next, 1.0f);
    harness_.advance(0.5);
    ASSERT_TRUE(engine::Director::shared().isInTransition());
    const float progress = engine::Director::shared().transitionProgress();

    const Color4B mid = at(render(), {320, 600});
    EXPECT_NEAR(mid.r, 255 * (1 - progress), 3);
    EXPECT_NEAR(mid.b, 255 * progress, 3);

    harness_.advance(1);
    ASSERT_FALSE(engine::Director::shared().isInTransition());
    EXPECT_COLOUR(render(), (Vec2{320, 600}), kBlue);
}

TEST_F(RendererTest, SpriteColourTintsItsPicture) {
    const std::string file = picture("white.png", 40, 40, {{{0, 0, 40, 40}, kWhite}});
    auto* s = Sprite::create(file);
    s->setPosition(100, 100);
    s->setColor({255, 128, 0});
    scene_->addChild(s);
    const Color4B c = at(render(), {100, 100});
    EXPECT_EQ(c.r, 255);
    EXPECT_NEAR(c.g, 128, 2);
    EXPECT_EQ(c.b, 0);
}

}  // namespace
}  // namespace render_test
