/*
 * Pins down how nodes place themselves, in what order they draw, and what a sprite does when its
 * picture cannot be read. The tests build a small tree under the scene from runScene() and put
 * questions to its nodes. Geometry and child order are read straight from the nodes, while the
 * draw list is read after ticks(1), because a frame step has to fill it first. Pictures and broken
 * files are written before the sprites that name them.
 */
#include <gtest/gtest.h>

#include "engine/core/input.h"
#include "engine/core/sprite.h"
#include "engine_fixture.h"

using namespace engine;

class NodeTest : public EngineTest {};

TEST_F(NodeTest, BoundingBoxFollowsPositionAnchorScaleAndRotation) {
    writePicture("box.png", 100, 50);
    struct Case {
        const char* what;
        Vec2 anchor;
        float sx, sy, rotation;
        Rect expected;
    };
    // Expected boxes read minX, minY, maxX, maxY. Scaling by 2 and 0.5 makes the 100 x 50 picture
    // 200 x 25, so it spans 400 to 600 and 287.5 to 312.5 about (500, 300). At 50 degrees the hull
    // is 100 cos 50 + 50 sin 50 = 102.6 wide and 100 sin 50 + 50 cos 50 = 108.7 high.
    const Case cases[] = {
        {"centred", {0.5f, 0.5f}, 1, 1, 0, {450, 275, 550, 325}},
        {"scaled per axis", {0.5f, 0.5f}, 2, 0.5f, 0, {400, 287.5f, 600, 312.5f}},
        {"bottom-left anchor", {0, 0}, 1, 1, 0, {500, 300, 600, 350}},
        {"quarter turn", {0.5f, 0.5f}, 1, 1, 90, {475, 250, 525, 350}},
        // At 50 degrees the box is the axis-aligned hull of the turned rectangle.
        {"turned 50 degrees", {0.5f, 0.5f}, 1, 1, 50, {448.7f, 245.6f, 551.3f, 354.4f}},
    };
    Scene* scene = runScene();
    for (const auto& c : cases) {
        Sprite* s = scene->addChild(Sprite::create("box.png"));
        s->setPosition(500, 300);
        s->setAnchorPoint(c.anchor);
        s->setScale(c.sx, c.sy);
        s->setRotation(c.rotation);
        const Rect r = s->boundingBox();
        // The tolerance covers the turned case, whose expected edges are rounded to one decimal.
        EXPECT_NEAR(r.minX, c.expected.minX, 0.05) << c.what;
        EXPECT_NEAR(r.minY, c.expected.minY, 0.05) << c.what;
        EXPECT_NEAR(r.maxX, c.expected.maxX, 0.05) << c.what;
        EXPECT_NEAR(r.maxY, c.expected.maxY, 0.05) << c.what;
    }
}

TEST_F(NodeTest, RotationIsClockwiseOnScreen) {
    writePicture("bar.png", 100, 10);
    Sprite* s = runScene()->addChild(Sprite::create("bar.png"));
    s->setPosition(0, 0);
    s->setRotation(90);
    // The right end of the bar (node x = 100, y = 5) turns clockwise to below the centre.
    const Vec2 end = s->convertToWorldSpace({100, 5});
    // The end lies 50 units right of the bar's centre, so with y pointing up a clockwise quarter
    // turn takes it to (0, -50). A counter-clockwise turn would give +50.
    EXPECT_NEAR(end.x, 0, 1e-3);
    EXPECT_NEAR(end.y, -50, 1e-3);
}

TEST_F(NodeTest, ANodeScaledToZeroCoversNoArea) {
    writePicture("tile.png", 80, 80);
    Sprite* s = runScene()->addChild(Sprite::create("tile.png"));
    s->setPosition(319, 630);
    s->setScale(0);
    // The point is the sprite's own position, where the box has collapsed to a single point. A
    // comparison that merely included the edges would still say it is inside.
    EXPECT_FALSE(s->boundingBox().contains({319, 630}));
}

TEST_F(NodeTest, DrawOrderIsZOrderThenArrivalAndFollowsRunTimeChanges) {
    Scene* scene = runScene();
    auto add = [&](int z) {
        Node* n = scene->addChild(Node::create(), z);
        // The tag is the arrival number: it is read after the add, so the first child gets 1.
        n->setTag(static_cast<int>(scene->children().size()));
        return n;
    };
    add(1);            // 1
    add(0);            // 2
    Node* c = add(1);  // 3
    add(-1);           // 4
    add(0);            // 5
    auto tags = [&] {
        std::vector<int> t;
        for (Node* n : scene->childrenInDrawOrder()) t.push_back(n->tag());
        return t;
    };
    EXPECT_EQ(tags(), (std::vector<int>{4, 2, 5, 1, 3}));
    // Node 3 already draws last, so a higher z leaves the list as it was.
    c->setLocalZOrder(21);
    EXPECT_EQ(tags(), (std::vector<int>{4, 2, 5, 1, 3}));
    // Index 3 holds node 1. Raising it to 30 takes it past node 3 at 21, so the last two swap.
    scene->childrenInDrawOrder()[3]->setLocalZOrder(30);
    EXPECT_EQ(tags(), (std::vector<int>{4, 2, 5, 3, 1}));
    // Back at z 1, node 3 still sits between the zeros and node 1 at 30.
    c->setLocalZOrder(1);
    EXPECT_EQ(tags(), (std::vector<int>{4, 2, 5, 3, 1}));
}

TEST_F(NodeTest, TheDrawListIsBackToFrontWithOpacityAndVisibility) {
    writePicture("a.png", 10, 10);
    writePicture("b.png", 10, 10);
    Scene* scene = runScene();
    Sprite* top = scene->addChild(Sprite::create("a.png"), 5);
    Sprite* bottom = scene->addChild(Sprite::create("b.png"), 0);
    Sprite* hidden = scene->addChild(Sprite::create("b.png"), 9);
    hidden->setVisible(false);
    top->setOpacity(180);
    (void)bottom;
    // The two visible sprites were added top first, so insertion order would fail here. The hidden
    // one has the highest z and would show up as a third quad.
    ticks(1);
    const DrawList& dl = stage().drawList();
    ASSERT_EQ(dl.quads.size(), 2u);
    EXPECT_EQ(dl.quads[0].image->file, "b.png");
    EXPECT_EQ(dl.quads[1].image->file, "a.png");
    EXPECT_EQ(dl.quads[1].color.a, 180);
}

TEST_F(NodeTest, FirstTouchConvertsIntoNodeSpace) {
    Scene* scene = runScene();
    Node* parent = scene->addChild(Node::create());
    parent->setPosition(100, 200);
    parent->setScale(2);
    Node* child = parent->addChild(Node::create());
    child->setPosition(10, 10);
    // Undoing the parent gives (140 - 100) / 2 = 20 and (240 - 200) / 2 = 20, then the child's
    // offset of 10 leaves 10 on each axis.
    const Vec2 p = child->convertTouchToNodeSpace(Touch{0, {140, 240}});
    EXPECT_FLOAT_EQ(p.x, 10);
    EXPECT_FLOAT_EQ(p.y, 10);
    const Vec2 q = scene->convertTouchToNodeSpace(Touch{0, {140, 240}});
    EXPECT_FLOAT_EQ(q.x, 140) << "a scene's space is design space";
}

TEST_F(NodeTest, AMissingPictureIsAPlaceholderReportedOnce) {
    Scene* scene = runScene();
    Sprite* a = scene->addChild(Sprite::create("nope.png"));
    // This file exists and starts with the PNG signature, so it fails when it is read as a
    // picture, unlike nope.png, which is not there at all.
    writeFile("broken.png", "\x89PNG\r\n\x1a\n not really");
    Sprite* b = scene->addChild(Sprite::create("broken.png"));
    scene->addChild(Sprite::create("nope.png"));
    a->setTexture("broken.png");
    EXPECT_TRUE(a->image().placeholder);
    EXPECT_TRUE(b->image().placeholder);
    EXPECT_EQ(a->contentSize().width, ImageCache::kPlaceholderSize);
    // Each of the two names is asked for twice, once through setTexture, yet gives one line.
    EXPECT_EQ(log.size(), 2u);
    EXPECT_TRUE(trace.has(R"("ev":"asset_missing","file":"nope.png")"));
    EXPECT_TRUE(trace.has(R"("ev":"asset_missing","file":"broken.png")"));
    ticks(1);
    EXPECT_EQ(stage().drawList().quads.size(), 3u) << "placeholders still show";
}
