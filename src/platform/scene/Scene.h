#pragma once

#include "platform/scene/Color.h"
#include "platform/scene/Node.h"
#include "platform/scene/Size.h"

#include <functional>
#include <vector>

namespace orvane::platform::scene {

// How a scene is fitted into the rectangle it is rendered into.
enum class ScaleMode {
    fill,        // stretched to fill it
    aspectFit,   // kept in proportion and centred, wholly visible
    aspectFill,  // kept in proportion and centred, filling it (the overflow is cut off)
    resizeFill,  // drawn one unit per unit from the lower left; the host resizes the scene
};

// The root of a node tree: its size, how it is fitted, its background and its clock. Scene
// coordinates have their origin at the lower-left corner and y pointing up.
class Scene : public Node {
public:
    explicit Scene(Size size);
    static std::shared_ptr<Scene> make(Size size);

    Size size() const { return size_; }
    // Calls `didChangeSize` when the size really changed.
    void setSize(Size size);
    ScaleMode scaleMode() const { return scaleMode_; }
    void setScaleMode(ScaleMode mode);
    // Clear by default.
    Color backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(Color color);
    bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
    void setUserInteractionEnabled(bool enabled) { userInteractionEnabled_ = enabled; }

    // Advances every running action to `currentTime` (seconds on a monotonic clock). While the
    // scene is paused (`setPaused`) time passes without moving any action, so a resumed action
    // continues where it stood. Actions run since the last update start now.
    void update(double currentTime);
    // The time of the last update; none before the first.
    std::optional<double> currentTime() const;

    // Every visible node whose own drawing (its rectangle or path bounds) covers the point, in
    // scene coordinates, the frontmost first (the reverse of the drawing order). Crop masks are
    // not consulted.
    std::vector<NodePtr> nodesAt(Point point) const;

    // Told whenever something in the scene changes what it draws or starts actions (main thread):
    // a frame ticker that stopped drawing while nothing moved starts again. One listener per
    // owner; an owner must stop listening before it goes, and not from its own call.
    void listenForChanges(const void* owner, std::function<void()> changed);
    void stopListening(const void* owner);

protected:
    // Runs after the size changed.
    virtual void didChangeSize(Size oldSize) { (void)oldSize; }

private:
    friend class Node;
    void noteChange();

    struct ChangeListener {
        const void* owner;
        std::function<void()> changed;
    };
    std::vector<ChangeListener> listeners_;
    Size size_;
    ScaleMode scaleMode_ = ScaleMode::fill;
    Color backgroundColor_ = Color::clear();
    bool userInteractionEnabled_ = false;
    bool hasTime_ = false;
    double lastTime_ = 0;
};

using ScenePtr = std::shared_ptr<Scene>;

} // namespace orvane::platform::scene
