// A node that shows one picture; its content size (and so its hit box) is the picture's size.
#pragma once

#include <memory>
#include <string>

#include "engine/core/images.h"
#include "engine/core/node.h"

namespace engine {

class Sprite : public Node {
  public:
    // Never empty: a missing picture shows as the engine's placeholder.
    static std::unique_ptr<Sprite> create(const std::string& file);
    explicit Sprite(const std::string& file);
    // Replaces the picture; the size follows the new picture.
    void setTexture(const std::string& file);
    const std::string& file() const { return file_; }
    const Image& image() const { return *image_; }
    Size contentSize() const override { return image_->size(); }
    const char* kind() const override { return "Sprite"; }

  protected:
    void draw(DrawList& out, const Affine& world) override;

  private:
    std::string file_;
    std::shared_ptr<const Image> image_;
};

}  // namespace engine
