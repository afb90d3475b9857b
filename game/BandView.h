// The band: ten percussion instruments that sound and bounce.
#pragma once

#include <memory>
#include <string>

#include "engine/core/node.h"
#include "engine/core/sprite.h"
#include "game/ActivityFrame.h"

class BandView : public engine::Layer {
  public:
    static std::unique_ptr<BandView> create();
    static std::unique_ptr<engine::Scene> createScene();
    bool init();

    ActivityFrame frame;
    engine::Sprite* instruments[30] = {};  // slots 1..10
    std::string imageNames[30];            // entries 1..10

  private:
    void onTouch(engine::Vec2 p);
};
