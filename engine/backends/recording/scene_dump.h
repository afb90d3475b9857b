// The scene dump: a node tree as JSON, for tests and bug reports. One node a line, indented by its
// depth, so that two dumps compare well with diff:
//   {"t":T,"scene":CLASS,"root":NODE}
//   NODE = {"kind":K,"name":S,"image":F,"file":F,"pos":[x,y],"scale":[sx,sy],"rotation":R,
//           "opacity":O,"visible":B,"z":Z,"tag":N,"box":[minx,miny,maxx,maxy],"children":[NODE...]}
// Positions are in the parent's space, the box in design (world) units, children in draw order.
#pragma once

#include <string>

namespace engine {

class Node;
class Scene;

// The node and everything under it, starting at `depth` levels of indent; no final newline.
std::string dumpNode(const Node& node, int depth = 0);
// The whole dump of a scene at runner time `seconds`, ending with a newline; a missing scene
// dumps as "scene":"" with a null root.
std::string dumpScene(const Scene* scene, double seconds);

}  // namespace engine
