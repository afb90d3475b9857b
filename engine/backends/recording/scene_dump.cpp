/*
 * Turns a node tree into indented JSON text in one recursive, depth-first walk. dumpNode starts
 * the walk at a given indent, while dumpScene starts it at the scene and wraps it in an object
 * with the time and screen name. The walk adds no final newline, leaving its caller to put the
 * comma, newline or closing brace that fits.
 */
#include "engine/backends/recording/scene_dump.h"

#include <algorithm>

#include "engine/backends/recording/trace_writer.h"
#include "engine/core/node.h"
#include "engine/core/particles.h"
#include "engine/core/sprite.h"
#include "engine/core/trace.h"

namespace engine {

namespace {

// The axis-aligned box around the node's content rectangle as it lands on the screen.
Rect worldBox(const Node& node) { return node.nodeToWorldTransform().boxOf(node.contentSize()); }

std::string numbers(std::initializer_list<double> values) {
    std::string s = "[";
    for (double v : values) {
        // Past the opening bracket the length is above 1, so commas fall between values only.
        if (s.size() > 1) s += ',';
        s += jsonNumber(v);
    }
    return s + "]";
}

void appendNode(std::string& out, const Node& node, int depth) {
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
    // A null cast just means another kind of node: its image or file is written as null, so every
    // node has the same keys.
    const auto* sprite = dynamic_cast<const Sprite*>(&node);
    const auto* particles = dynamic_cast<const ParticleSystem*>(&node);
    const Rect box = worldBox(node);
    out += "{\"kind\":" + jsonString(node.kind());
    out += ",\"name\":" + jsonString(node.name());
    out += ",\"image\":" + (sprite ? jsonString(sprite->file()) : std::string("null"));
    out += ",\"file\":" + (particles ? jsonString(particles->file()) : std::string("null"));
    out += ",\"pos\":" + numbers({node.position().x, node.position().y});
    out += ",\"scale\":" + numbers({node.scaleX(), node.scaleY()});
    out += ",\"rotation\":" + jsonNumber(node.rotation());
    out += ",\"opacity\":" + std::to_string(node.opacity());
    out += std::string(",\"visible\":") + (node.isVisible() ? "true" : "false");
    out += ",\"z\":" + std::to_string(node.localZOrder());
    out += ",\"tag\":" + std::to_string(node.tag());
    out += ",\"box\":" + numbers({box.minX, box.minY, box.maxX, box.maxY});
    out += ",\"children\":[";
    const std::vector<Node*>& children = node.childrenInDrawOrder();
    // A leaf closes on its own line; otherwise the closing bracket gets a line of its own at the
    // parent's indent.
    if (children.empty()) {
        out += "]}";
        return;
    }
    out += '\n';
    bool first = true;
    for (const Node* child : children) {
        if (!first) out += ",\n";
        first = false;
        appendNode(out, *child, depth + 1);
    }
    out += '\n';
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
    out += "]}";
}

}  // namespace

std::string dumpNode(const Node& node, int depth) {
    std::string out;
    appendNode(out, node, depth);
    return out;
}

std::string dumpScene(const Scene* scene, double seconds) {
    std::string out = "{\"t\":" + traceTime(seconds) +
                      ",\"scene\":" + jsonString(scene ? scene->screenName() : "") + ",\"root\":";
    if (!scene) return out + "null}\n";
    out += '\n';
    // The root starts a fresh line at depth 0, so its lines match those of dumpNode by default.
    appendNode(out, *scene, 0);
    return out + "}\n";
}

}  // namespace engine
