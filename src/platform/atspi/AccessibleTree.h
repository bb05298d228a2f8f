#pragma once

// The program's windows and their views as objects of the accessibility bus: what each object
// answers, and the events that tell clients what changed. Main thread only; it reads the view
// trees when asked (and, while started, after each update of a window that shows).

#include "platform/atspi/AccessibleRoles.h"
#include "platform/observe/Subscription.h"
#include "platform/runloop/RunLoop.h"
#include "platform/ui/AccessibilityTree.h"
#include "platform/ui/Presentation.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

typedef struct _GVariant GVariant;

namespace orvane::platform {
class RunLoop;
}
namespace orvane::platform::display {
class DisplayHost;
class Window;
} // namespace orvane::platform::display
namespace orvane::platform::ui {
class LazyListNode;
class TextFieldNode;
class ViewContent;
class ViewGraph;
} // namespace orvane::platform::ui

namespace orvane::platform::atspi {

// One call of a client, as the bus delivered it.
struct Call {
    std::string path;
    std::string interface;
    std::string method;
    GVariant* parameters = nullptr;  // borrowed
};

// What the call answers: a value (a tuple of the out arguments; the caller takes it), or an error.
struct Answer {
    GVariant* value = nullptr;
    std::string errorName;
    std::string errorMessage;
    static Answer error(std::string name, std::string message) { return {nullptr, std::move(name), std::move(message)}; }
};

// What an element's container makes of it.
struct Placement {
    bool choice = false;     // an option of the container's single choice, if a plain button
    bool inMenuBar = false;  // a menu of the menu bar
};

class AccessibleTree {
public:
    // Sends one event: the source's path, the interface, the member and the body (floating).
    using Emit = std::function<void(const std::string& path, const char* interface, const char* member, GVariant* body)>;

    AccessibleTree(RunLoop& loop, display::DisplayHost& display);
    ~AccessibleTree();
    AccessibleTree(const AccessibleTree&) = delete;
    AccessibleTree& operator=(const AccessibleTree&) = delete;

    // Serves under `busName` (our unique name on the accessibility bus) and follows the windows,
    // sending events through `emit`, until stopped.
    void start(std::string busName, Emit emit);
    void stop();
    bool isStarted() const { return started_; }
    // The registry's desktop, our root's parent.
    void setDesktop(std::string busName, std::string path);

    Answer answer(const Call& call);

    // Says `text` once, for what changed on screen without the user acting: as an announcement
    // where a listener asked for those, else as a notification that shows for a while (what
    // screen readers that know no announcements say).
    void announce(const std::string& text, bool announcementsHeard);

    // How many times the views of a window were read (the cost of an assistive technology).
    std::uint64_t readCount() const { return readCount_; }

private:
    struct Object {
        std::uint64_t id = 0;
        std::uint64_t parent = 0;  // 0: the application
        std::vector<std::uint64_t> children;
        std::uint64_t window = 0;  // the window object it belongs to (itself for a window)
        // A window.
        std::weak_ptr<display::Window> shown;
        std::optional<ui::PresentationKind> presentation;
        // An element.
        ui::AccessibilityElement element;  // without its children
        ElementFacts facts;
        ui::ViewGraph* graph = nullptr;  // the graph of the window that holds it (actions go there)
        std::string text;                // a text field's text
        std::optional<long> caret;       // and where its caret stands while it is edited
        ui::Node* field = nullptr;       // the field that edits a stepper's number, read as part of it
        std::pair<const void*, std::uint64_t> key{};  // what its id was given for
        bool notice = false;  // a notification the program announced
        // A row of a lazy list not built now (out of view): it stands in the list so that its
        // count and every row's place in it are the whole list's (made only when asked for).
        bool unbuiltRow = false;
        bool isApplication() const { return id == 0; }
        bool isWindow() const { return id != 0 && !graph && !notice; }
    };
    struct Watched {
        std::uint64_t id = 0;
        std::vector<Subscription> subscriptions;
        // The graphs whose trees the window draws, as last read, and their updates.
        std::vector<const ui::ViewGraph*> graphs;
        std::vector<Subscription> graphUpdates;
        bool stale = true;
        bool shown = false;
    };

    // --- Objects.
    Object* find(std::uint64_t id);
    std::optional<std::uint64_t> idOfPath(const std::string& path) const;
    std::string pathOf(std::uint64_t id) const;
    GVariant* reference(std::uint64_t id) const;
    GVariant* nullReference() const;
    std::uint64_t idFor(const void* owner, std::uint64_t identity);
    // An object that holds elements of its own (a menu drawn in a window, a lazy list), kept under
    // the id of what it stands for, `key`, unless another object already has that id.
    Object containerObject(std::pair<const void*, std::uint64_t> key, std::uint64_t parent, std::uint64_t window, ui::ViewGraph& graph,
                     ui::Node* node);

    // --- Following the windows.
    void followWindows();
    // Follows the updates of the graphs a window draws now (its content may come after it).
    void followGraphs(const display::Window& window, Watched& watched);
    void scheduleFlush();
    void flush();
    // The shown windows with views, oldest first.
    std::vector<std::shared_ptr<display::Window>> shownWindows() const;
    void readWindows(bool events);
    void readWindow(display::Window& window, std::uint64_t id, bool events);
    // The object, among those `read` and inside them, of the control that opened the menu `menu`
    // of one of the window's `graphs` (none when it is not read).
    Object* openerIn(const std::vector<std::uint64_t>& read, const std::vector<ui::ViewGraph*>& graphs, const ui::ViewGraph& menu);
    // Adds the elements (of one container) under `parent`, in order, into `into`.
    void addAll(const std::vector<const ui::AccessibilityElement*>& elements, std::uint64_t parent, std::uint64_t window, ui::ViewGraph& graph,
                ui::ViewGraph& owner, bool key, std::vector<std::uint64_t>& into, Placement placement);
    // `field`: the text field that edits the element's number (a stepper's), read as part of it.
    void add(const ui::AccessibilityElement& element, std::uint64_t parent, std::uint64_t window, ui::ViewGraph& graph,
             ui::ViewGraph& owner, bool key, std::vector<std::uint64_t>& siblings, Placement placement = {},
             const ui::AccessibilityElement* field = nullptr);
    // Puts the list's rows (`rows`, the elements of the rows it built) in their places among all
    // its rows, standing unbuilt ones in between; leaves them as they are when its rows are not
    // one element each.
    void placeRows(std::uint64_t list, ui::LazyListNode& node, const ui::ViewGraph& graph, std::vector<std::uint64_t>& rows);
    // Tells clients that keep what they read of objects to read this one anew, with no event.
    void recache(const Object& o);
    void compare(const Object& before, const Object& after);
    void textChanged(std::uint64_t id, const std::string& before, const std::string& after);
    // Removes the object and what it holds, but no window it holds (a menu's, whose own read
    // removes it).
    void removeSubtree(std::uint64_t id, std::unordered_map<std::uint64_t, Object>& into);
    // Finds the menus shown in windows of their own and what opened each; those that closed
    // leave the controls that held them.
    void findMenuWindows(bool events);
    // Hangs each menu window under the control that opened it (once that control is read; else
    // beside the program's windows) and returns the windows that hang under the program itself.
    std::vector<std::uint64_t> hangMenuWindows(const std::vector<std::uint64_t>& shown, bool events);
    // Whether the object is a window of its own held by a control of another (a menu's).
    bool isWindowObject(std::uint64_t id) const;
    void childrenChanged(std::uint64_t parent, const std::vector<std::uint64_t>& before, const std::vector<std::uint64_t>& after);
    void event(std::uint64_t source, const char* interface, const char* member, const std::string& detail, int detail1, int detail2,
               GVariant* data);
    // A window took the keyboard (or gave it up): then the control focused in it.
    void activation(std::uint64_t window, bool key);
    // Whether the window holds the keyboard, or takes it as it shows: a menu of the program's own
    // making in a window of its own (the tray's) takes it by its grab, and is active from then on,
    // before the window manager's word comes, so that a screen reader hears the menu open before
    // its first item, as a toolkit's pop-up menu tells it.
    static bool takesKeyboard(const display::Window& window);
    std::optional<std::uint64_t> focusedIn(std::uint64_t id) const;
    void ensureRead();

    // --- What objects are.
    Role roleOfObject(const Object& o) const;
    StateSet statesOfObject(const Object& o) const;
    std::string nameOf(const Object& o) const;
    std::string headingIn(const Object& o) const;
    std::string descriptionOf(const Object& o) const;
    // Whether the element's value is read in its description (no other interface or state says it).
    bool describesValue(const Object& o) const;
    std::vector<std::pair<Relation, std::vector<std::uint64_t>>> relationsOf(const Object& o) const;
    // The object and everything inside it, in reading order.
    void inDocumentOrder(std::uint64_t id, std::vector<std::uint64_t>& out) const;
    static std::string keyBinding(const std::string& shortcut);
    std::vector<std::string> interfacesOf(const Object& o) const;
    bool hasActions(const Object& o) const;
    bool hasValue(const Object& o) const;
    bool hasText(const Object& o) const;
    bool isEditable(const Object& o) const;
    bool hasSelection(const Object& o) const;
    std::string textOf(const Object& o) const;
    // Where each character of the object's text lies on the desktop, and the offsets at which its
    // drawn lines start; none for a text not drawn by a text of its own (a field's, a name).
    struct PlacedText {
        std::vector<ui::Rect> characters;
        std::vector<long> lineStarts;
    };
    std::optional<PlacedText> placedTextOf(const Object& o) const;
    // A rectangle of the desktop in the coordinates a client asked for (of the screen, the
    // object's window or its parent).
    ui::Rect inCoordinates(const Object& o, ui::Rect onDesktop, std::uint32_t coordinates) const;
    // The shown window that holds the object.
    std::shared_ptr<display::Window> windowOf(const Object& o) const;
    // In the root window's coordinates (top-left of the desktop, in pixels).
    std::optional<ui::Rect> extentsOf(const Object& o) const;
    // A rectangle of the object's window (in points, from its top left) in the same coordinates.
    std::optional<ui::Rect> onDesktop(const Object& o, ui::Rect inWindow) const;
    ui::Rect desktopBounds() const;

    // --- Answers, by interface.
    Answer accessible(Object& o, const Call& call);
    Answer application(const Call& call);
    Answer component(Object& o, const Call& call);
    Answer action(Object& o, const Call& call);
    Answer text(Object& o, const Call& call);
    Answer editableText(Object& o, const Call& call);
    Answer selection(Object& o, const Call& call);
    Answer properties(Object& o, const Call& call);
    GVariant* property(Object& o, const std::string& interface, const std::string& name);
    Answer cacheItems();
    GVariant* cacheItem(const Object& o);

    // The text field that edits the object's text, if any.
    static ui::TextFieldNode* fieldOf(const Object& o);
    bool activate(Object& o);
    bool adjust(Object& o, ui::AccessibilityAdjustment adjustment);
    bool setValue(Object& o, double value);
    bool replaceText(Object& o, const std::string& text);

    RunLoop& loop_;
    display::DisplayHost& display_;
    bool started_ = false;
    std::string busName_;
    Emit emit_;
    std::string desktopBus_, desktopPath_;
    int applicationId_ = 0;
    std::unordered_map<std::uint64_t, Object> objects_;
    // The rows of lazy lists that stand in for those not built, by id, and those of them a client
    // asked about since the last read.
    struct StandIn {
        std::uint64_t list = 0;
        std::uint64_t window = 0;
        ui::ViewGraph* graph = nullptr;
        std::pair<const void*, std::uint64_t> key{};
        std::uint64_t read = 0;  // the read that placed it last
    };
    std::unordered_map<std::uint64_t, StandIn> standIns_;
    std::unordered_map<std::uint64_t, Object> askedStandIns_;
    std::vector<std::uint64_t> windows_;   // the shown windows
    std::vector<std::uint64_t> topLevel_;  // those of them the application holds
    // The menus shown in windows of their own, by what opened each: the graph that presents it
    // and the presenting control's identity. Each hangs under that control, as a toolkit's
    // pop-up menu hangs under its combo box or its menu bar item: beside the program's windows, a
    // screen reader takes the way back from it to the control for a way into a window, and says
    // the window again.
    std::map<std::pair<const void*, std::uint64_t>, std::uint64_t> menuWindows_;
    // The control each of those windows hangs under, as last read.
    std::unordered_map<std::uint64_t, std::uint64_t> menuHolders_;
    // Looked up for every row of a long list at each read: hashed.
    struct KeyHash {
        std::size_t operator()(const std::pair<const void*, std::uint64_t>& k) const {
            return std::hash<const void*>()(k.first) ^ (std::hash<std::uint64_t>()(k.second) * 0x9E3779B97F4A7C15ull);
        }
    };
    std::unordered_map<std::pair<const void*, std::uint64_t>, std::uint64_t, KeyHash> ids_;
    std::uint64_t nextID_ = 1;
    std::map<const display::Window*, Watched> watched_;
    // The windows clients were last told are active.
    std::unordered_set<std::uint64_t> toldActive_;
    Subscription created_;
    bool flushScheduled_ = false;
    bool windowsStale_ = true;
    std::uint64_t readCount_ = 0;
    // The default controls of the graphs of the window being read.
    std::unordered_set<const ui::Node*> defaultControls_;
    // The kind of presentation each graph of the program's windows shows, as last read.
    std::map<const ui::ViewGraph*, ui::PresentationKind> graphKinds_;
    // The notification last announced, kept among the program's children for a while.
    std::optional<Object> notice_;
    Timer noticeExpiry_;
    void keepNotice(std::vector<std::uint64_t>& children);
    void dropNotice();
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace orvane::platform::atspi
