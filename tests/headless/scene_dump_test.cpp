// The scene dump of a small tree: every field of each node, boxes in design units, children in
// draw order, one node a line.
#include "engine/backends/recording/scene_dump.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/engine.h"
#include "engine/core/node.h"
#include "engine/core/particles.h"
#include "engine/core/sprite.h"

// A layer is dumped under the name it was given.
class DumpTestLayer final : public engine::Layer {
  public:
    DumpTestLayer() { setName("DumpTestLayer"); }
};

namespace {

class SceneDump : public ::testing::Test {
  protected:
    void SetUp() override {
        eng.log().setSink([](std::string_view, std::string_view) {});
        eng.stage().setDesignResolutionSize(1024, 768, engine::ResolutionPolicy::ExactFit);
    }
    engine::Engine eng;
};

TEST_F(SceneDump, WritesEveryNodeInDrawOrderWithItsWorldBox) {
    auto scene = engine::Scene::create();
    auto* layer = scene->addChild(std::make_unique<DumpTestLayer>());

    // A missing picture shows as a 64 x 64 placeholder, which gives the sprite its size.
    auto* sprite = layer->addChild(engine::Sprite::create("missing.png"), 3);
    sprite->setPosition(100, 200);
    sprite->setScale(2);
    sprite->setTag(7);
    auto* dust = sprite->addChild(engine::ParticleSystem::create("nothing.plist"));
    dust->setPosition(32, 32);  // the sprite's centre, in its own space

    auto plain = engine::Node::create();
    plain->setContentSize({40, 20});
    plain->setPosition(10, 20);
    plain->setRotation(90);
    plain->setOpacity(128);
    plain->setVisible(false);
    layer->addChild(std::move(plain), -1);  // added last, drawn first

    // One node a line, so that the expected text reads as the tree it is.
    const char* expected =
        R"({"t":6.500,"scene":"DumpTestLayer","root":
{"kind":"Scene","name":"","image":null,"file":null,"pos":[0,0],"scale":[1,1],"rotation":0,"opacity":255,"visible":true,"z":0,"tag":-1,"box":[0,0,1024,768],"children":[
  {"kind":"Layer","name":"DumpTestLayer","image":null,"file":null,"pos":[0,0],"scale":[1,1],"rotation":0,"opacity":255,"visible":true,"z":0,"tag":-1,"box":[0,0,1024,768],"children":[
    {"kind":"Node","name":"","image":null,"file":null,"pos":[10,20],"scale":[1,1],"rotation":90,"opacity":128,"visible":false,"z":-1,"tag":-1,"box":[0,0,20,40],"children":[]},
    {"kind":"Sprite","name":"","image":"missing.png","file":null,"pos":[100,200],"scale":[2,2],"rotation":0,"opacity":255,"visible":true,"z":3,"tag":7,"box":[36,136,164,264],"children":[
      {"kind":"Particles","name":"","image":null,"file":"nothing.plist","pos":[32,32],"scale":[1,1],"rotation":0,"opacity":255,"visible":true,"z":0,"tag":-1,"box":[100,200,100,200],"children":[]}
    ]}
  ]}
]}}
)";
    EXPECT_EQ(engine::dumpScene(scene.get(), 6.5), expected);
}

TEST_F(SceneDump, FollowsAPictureChangeAndAZOrderChange) {
    auto scene = engine::Scene::create();
    auto* a = scene->addChild(engine::Sprite::create("a.png"), 1);
    auto* b = scene->addChild(engine::Sprite::create("b.png"), 2);
    a->setTexture("a2.png");
    const std::string before = engine::dumpNode(*scene);
    EXPECT_LT(before.find("\"a2.png\""), before.find("\"b.png\""));
    b->setLocalZOrder(0);
    const std::string after = engine::dumpNode(*scene);
    EXPECT_LT(after.find("\"b.png\""), after.find("\"a2.png\""));
}

TEST_F(SceneDump, NoSceneDumpsANullRoot) {
    EXPECT_EQ(engine::dumpScene(nullptr, 0), "{\"t\":0.000,\"scene\":\"\",\"root\":null}\n");
}

}  // namespace
