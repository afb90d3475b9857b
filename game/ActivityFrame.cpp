#include "game/ActivityFrame.h"

void ActivityFrame::begin(engine::Layer* screen, const FrameRow& row) {
    screen_ = screen;
    row_ = row;
}
void ActivityFrame::addBackground() {}
void ActivityFrame::addControls() {}
void ActivityFrame::addCurtain() {}
void ActivityFrame::finish(std::function<void(engine::Vec2)>) {}
bool ActivityFrame::handleControls(engine::Vec2) { return false; }
void ActivityFrame::onBackKey(int) {}
void ActivityFrame::EntrySound() {}
void ActivityFrame::stop(const std::vector<Stops>&) {}
