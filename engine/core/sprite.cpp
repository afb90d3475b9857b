#include "engine/core/sprite.h"

#include "engine/core/draw_list.h"
#include "engine/core/engine.h"

namespace engine {

std::unique_ptr<Sprite> Sprite::create(const std::string& file) {
    return std::make_unique<Sprite>(file);
}

Sprite::Sprite(const std::string& file) { setTexture(file); }

void Sprite::setTexture(const std::string& file) {
    // image_ is still null on the constructor's call, so the first load can't be skipped.
    if (image_ && file == file_) return;
    file_ = file;
    image_ = engine().images().get(file);
}

void Sprite::draw(DrawList& out, const Affine& world) {
    if (opacity() == 0) return;
    // A dense picture's pixels are finer than design units: the quad maps them to its size.
    const Affine m = image_->scale == 1
                         ? world
                         : world * Affine::scale(1.0 / image_->scale, 1.0 / image_->scale);
    out.quads.push_back({image_.get(), m, Color4B{255, 255, 255, opacity()}, BlendMode::Normal});
}

}  // namespace engine
