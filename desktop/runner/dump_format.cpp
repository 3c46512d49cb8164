/*
 * Writes a node tree and the store's entries as text, one line per node or entry. Both dumps quote
 * through scriptWord() or host::quoteText(), so a space or quote in a name does not break up its
 * field.
 */
#include "runner/dump_format.h"

#include "engine/label.h"
#include "engine/log.h"
#include "engine/menu.h"
#include "engine/node.h"
#include "engine/sprite.h"
#include "host/value.h"
#include "runner/script.h"

namespace desktop {
namespace {

// What a node shows, for the end of its line.
std::string shown(const engine::Node& n) {
    // The first matching type decides. Label text is quoted even when it is a single plain word,
    // and a sprite without a texture file falls through to the checks below.
    if (auto* l = dynamic_cast<const engine::Label*>(&n))
        return " text=" + host::quoteText(l->string());
    if (auto* s = dynamic_cast<const engine::Sprite*>(&n); s && !s->textureFile().empty())
        return " image=" + scriptWord(s->textureFile());
    if (auto* s = dynamic_cast<const engine::Scale9Sprite*>(&n))
        return " image=" + scriptWord(s->textureFile());
    if (auto* item = dynamic_cast<const engine::MenuItem*>(&n)) {
        const std::string file = item->normalImageFile();
        std::string out = file.empty() ? "" : " image=" + scriptWord(file);
        if (!item->isEnabled())
            out += " disabled";
        return out;
    }
    if (auto* menu = dynamic_cast<const engine::Menu*>(&n); menu && !menu->isEnabled())
        return " disabled";
    return {};
}

// A parent's line comes before those of its children, and each level indents by two spaces, so a
// node at depth 2 starts after four.
void addLines(const engine::Node& n, int depth, std::vector<std::string>& out) {
    std::string line(static_cast<size_t>(depth) * 2, ' ');
    line += n.className();
    line +=
        engine::stringFormat(" tag=%d z=%d visible=%s pos=(%.1f,%.1f)", n.tag(), n.localZOrder(),
                             n.isVisible() ? "yes" : "no", n.positionX(), n.positionY());
    line += shown(n);
    out.push_back(std::move(line));
    for (const engine::Node* child : n.children()) addLines(*child, depth + 1, out);
}
}  // namespace

// hero.png stays bare, while "a b" is quoted. Empty text is quoted too, since it would otherwise
// leave no word at all.
std::string scriptWord(const std::string& text) {
    const bool plain = !text.empty() && text.find_first_of(" \t\"\\\n") == std::string::npos;
    return plain ? text : host::quoteText(text);
}

std::vector<std::string> treeLines(engine::Node* root) {
    std::vector<std::string> out;
    if (root)
        addLines(*root, 0, out);
    return out;
}

std::vector<std::string> storeLines(const std::vector<engine::Store::Entry>& entries) {
    std::vector<std::string> out;
    out.reserve(entries.size());
    for (const auto& e : entries) {
        // Text is quoted whatever it holds; values of the other types are written as stored.
        const std::string value =
            e.type == engine::Store::Type::Text ? host::quoteText(e.value) : e.value;
        out.push_back(scriptWord(e.key) + " " + storeTypeName(e.type) + " " + value);
    }
    return out;
}

}  // namespace desktop
