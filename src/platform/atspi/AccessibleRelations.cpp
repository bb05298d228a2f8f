// How objects relate beside parent and child: the options of one choice, and the texts that
// label controls. And the keys that choose a menu's item, as a toolkit writes them.

#include "platform/atspi/AccessibleTree.h"

#include <algorithm>
#include <cctype>

namespace orvane::platform::atspi {

namespace relations_detail {

// Whether a label reading `label` names a control called `name`: it says every word of the name.
// A screen reader reads a control's label in place of its name, so a label that says less would
// lose the rest ("Project" over a control named "Project: Work").
bool labels(const std::string& label, const std::string& name) { return !label.empty() && repeatsWords(name, label); }

bool isControl(Role role) {
    switch (role) {
    case Role::entry:
    case Role::text:
    case Role::spinButton:
    case Role::slider:
    case Role::comboBox:
    case Role::checkBox:
    case Role::toggleButton:
    case Role::pushButtonMenu:
    case Role::grouping: return true;
    default: return false;
    }
}

} // namespace relations_detail

using namespace relations_detail;

void AccessibleTree::inDocumentOrder(std::uint64_t id, std::vector<std::uint64_t>& out) const {
    auto it = objects_.find(id);
    if (it == objects_.end()) return;
    out.push_back(id);
    // Not into a window it holds (a menu's): that is read on its own.
    for (std::uint64_t child : it->second.children)
        if (!isWindowObject(child)) inDocumentOrder(child, out);
}

std::vector<std::pair<Relation, std::vector<std::uint64_t>>> AccessibleTree::relationsOf(const Object& o) const {
    std::vector<std::pair<Relation, std::vector<std::uint64_t>>> relations;
    if (o.isApplication() || o.isWindow()) return relations;
    Role role = roleOfObject(o);
    // The options of one choice, each a member of the group they form (itself among them).
    if (role == Role::radioButton) {
        std::vector<std::uint64_t> group;
        if (auto parent = objects_.find(o.parent); parent != objects_.end())
            for (std::uint64_t sibling : parent->second.children)
                if (auto s = objects_.find(sibling); s != objects_.end() && roleOfObject(s->second) == Role::radioButton)
                    group.push_back(sibling);
        relations.emplace_back(Relation::memberOf, group);
    }
    // A text shown just before a control, saying its name, labels it (nothing but other texts
    // between them, in reading order).
    std::vector<std::uint64_t> order;
    inDocumentOrder(o.window, order);
    std::optional<std::uint64_t> label;
    std::vector<std::uint64_t> labelled;
    for (std::uint64_t id : order) {
        const Object& each = objects_.at(id);
        if (each.isWindow()) continue;
        Role r = roleOfObject(each);
        if (r == Role::label || r == Role::heading) {
            label = id;
            continue;
        }
        if (!isControl(r)) continue;
        // Not a spin button: a screen reader asked where it is reads its label, then its name,
        // which starts with the label's words already.
        bool paired = label && r != Role::spinButton && labels(objects_.at(*label).element.label, nameOf(each));
        if (paired && id == o.id) relations.emplace_back(Relation::labelledBy, std::vector<std::uint64_t>{*label});
        if (paired && *label == o.id) labelled.push_back(id);
        label.reset();
    }
    if (!labelled.empty()) relations.emplace_back(Relation::labelFor, labelled);
    return relations;
}

// "Ctrl+Shift+N" as a toolkit gives an item's keys: mnemonic, path and accelerator, the last
// written "<Control><Shift>n".
std::string AccessibleTree::keyBinding(const std::string& shortcut) {
    if (shortcut.empty()) return {};
    std::string accelerator, rest = shortcut;
    static const std::pair<const char*, const char*> modifiers[] = {{"Ctrl+", "<Control>"}, {"Alt+", "<Alt>"}, {"Shift+", "<Shift>"}, {"Super+", "<Super>"}};
    for (bool found = true; found;) {
        found = false;
        for (auto [shown, written] : modifiers)
            if (rest.starts_with(shown) && rest.size() > std::string_view(shown).size()) {
                accelerator += written;
                rest.erase(0, std::string_view(shown).size());
                found = true;
            }
    }
    // The key by its keysym name, which a client turns back into the key's label: a bare
    // punctuation mark ("<Control>,") it cannot read, and says as written.
    static const std::pair<char, const char*> named[] = {
        {',', "comma"},     {'.', "period"},      {'/', "slash"},       {'\\', "backslash"}, {';', "semicolon"}, {'\'', "apostrophe"},
        {'`', "grave"},     {'-', "minus"},       {'=', "equal"},       {'+', "plus"},        {'[', "bracketleft"}, {']', "bracketright"},
        {' ', "space"},     {'?', "question"},    {'!', "exclam"},      {':', "colon"},
    };
    if (rest == "Enter") rest = "Return";
    else if (rest.size() == 1) {
        rest[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(rest[0])));
        for (auto [mark, name] : named)
            if (rest[0] == mark) rest = name;
    }
    return ";;" + accelerator + rest;
}

} // namespace orvane::platform::atspi
