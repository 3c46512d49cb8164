/*
 * Checks the node tree and what it stands on: draw order, lookup by tag, coordinate conversion,
 * the visible area the Director works out, and the enter and exit hooks. Each test builds its own
 * engine state through Harness or FreshEngine, declared before the nodes or the Director are used,
 * so nothing carries over between cases. Expected numbers are worked out by hand from the
 * positions, anchors and scales set just above them.
 */
#include "engine/node.h"

#include <gtest/gtest.h>

#include "engine/director.h"
#include "engine/scene.h"
#include "engine/testing.h"

using engine::Node;
using engine::testing::Harness;
using engine::testing::nodesInDrawOrder;

namespace {
Node* sized(float w, float h) {
    Node* n = Node::create();
    n->setContentSize({w, h});
    return n;
}
}  // namespace

TEST(EngineNode, DrawOrderIsZThenInsertionWithNegativeZBehindParent) {
    Harness h;
    Node* root = Node::create();
    Node* a = Node::create();
    Node* b = Node::create();
    Node* c = Node::create();
    Node* d = Node::create();
    // With equal z the order of adding decides, so a comes before c until its z is raised to 2.
    root->addChild(a, 1);
    root->addChild(b, 0);
    root->addChild(c, 1);
    root->addChild(d, -1);
    const std::vector<Node*> expected{d, root, b, a, c};
    EXPECT_EQ(nodesInDrawOrder(root), expected);
    a->setLocalZOrder(2);
    const std::vector<Node*> reordered{d, root, b, c, a};
    EXPECT_EQ(nodesInDrawOrder(root), reordered);
}

TEST(EngineNode, TagsFindFirstAddedAndRemovalDetaches) {
    Harness h;
    engine::RefPtr<Node> root = Node::create();
    Node* first = Node::create();
    Node* second = Node::create();
    // Added first but with the higher z, so the lookup below shows that the order of adding
    // counts, not the draw order.
    root->addChild(second, 5, 7);
    root->addChild(first, 0, 7);
    EXPECT_EQ(root->getChildByTag(7), second);
    root->removeChildByTag(7);
    EXPECT_EQ(root->getChildByTag(7), first);
    EXPECT_EQ(root->getChildByTag(99), nullptr);
}

TEST(EngineNode, BoundingBoxAndSpaceConversionFollowAnchorScaleAndMirroring) {
    Harness h;
    engine::RefPtr<Node> parent = Node::create();
    parent->setPosition(100, 50);
    Node* n = sized(40, 20);
    n->setAnchorPoint({0.5f, 0.5f});
    n->setPosition(10, 10);
    n->setScale(2, 1);
    parent->addChild(n);
    // The scaled width is 80 and the anchor sits in the middle: left is 10 - 40 = -30, bottom 10 -
    // 10 = 0. The parent's position then adds (100, 50).
    EXPECT_EQ(n->boundingBox(), engine::Rect(-30, 0, 80, 20));
    EXPECT_EQ(n->worldBoundingBox(), engine::Rect(70, 50, 80, 20));
    // This world point is the node's anchor, 100 + 10 and 50 + 10, so it maps to the middle of the
    // unscaled 40 x 20 content.
    const engine::Vec2 local = n->convertToNodeSpace({110, 60});
    EXPECT_FLOAT_EQ(local.x, 20);
    EXPECT_FLOAT_EQ(local.y, 10);
    n->setScaleX(-2);  // mirrored: same box, left and right swapped
    EXPECT_EQ(n->boundingBox(), engine::Rect(-30, 0, 80, 20));
    // The local left edge now lies on the right: 100 + 10 + (-2) * (0 - 20) = 150.
    EXPECT_FLOAT_EQ(n->convertToWorldSpace({0, 0}).x, 150);
}

TEST(EngineNode, VisibleSizeFollowsTheFrameWithFixedWidth) {
    struct Case {
        float fw, fh, visibleH;
    };
    // The width stays 640 and the height follows the frame's shape, whatever the design height:
    // 720 x 1280 gives about 1137.8, not 1280.
    const Case cases[] = {{720, 1280, 640.0f * 1280 / 720},
                          {1080, 2340, 640.0f * 2340 / 1080},
                          {640, 960, 960},
                          {1536, 2048, 640.0f * 2048 / 1536}};
    for (const auto& c : cases) {
        engine::testing::FreshEngine engine;
        auto& d = engine::Director::shared();
        d.setFrameSize({c.fw, c.fh});
        EXPECT_EQ(d.visibleSize(), engine::Size(c.fw, c.fh)) << "before the design resolution";
        d.setDesignResolution(640, 1280, engine::ResolutionPolicy::FixedWidth);
        EXPECT_FLOAT_EQ(d.visibleSize().width, 640);
        EXPECT_FLOAT_EQ(d.visibleSize().height, c.visibleH) << c.fw << "x" << c.fh;
        EXPECT_EQ(d.visibleOrigin(), engine::Vec2(0, 0));
    }
}

TEST(EngineNode, EnterAndExitHooksFollowTheRunningScene) {
    struct Probe : Node {
        int enters = 0, exits = 0;
        void onEnter() override {
            Node::onEnter();
            ++enters;
        }
        void onExit() override {
            ++exits;
            Node::onExit();
        }
    };
    Harness h;
    auto* scene = engine::Scene::create();
    auto* probe = new Probe;
    probe->autorelease();
    scene->addChild(probe);
    // Joining a scene that is not running yet must not call the hook.
    EXPECT_EQ(probe->enters, 0);
    engine::Director::shared().runWithScene(scene);
    EXPECT_EQ(probe->enters, 1);
    EXPECT_TRUE(probe->isRunning());
    // Keeps the probe alive past its removal, since its counters are read afterwards; the release
    // at the end balances this.
    probe->retain();
    probe->removeFromParent();
    EXPECT_EQ(probe->exits, 1);
    EXPECT_FALSE(probe->isRunning());
    probe->release();
}
