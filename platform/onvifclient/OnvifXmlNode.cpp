/*
 * Reads XML bytes into a tree of nodes, looks nodes up by local name, and writes a subtree back
 * out. Parsing pulls tokens from a stream reader and stops at caps on element count, depth and
 * text length. Parents hold their children by value, so the pointers that lookups return belong to
 * the tree and last only while it exists unchanged.
 */
#include "OnvifXmlNode.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

// After a failure *root can hold a partly built tree, so it may be used only when this returns
// true.
bool OnvifXmlNode::parse(const QByteArray &xml, OnvifXmlNode *root, QString *error)
{
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (!root)
        return fail(QStringLiteral("no root"));
    *root = OnvifXmlNode();
    QXmlStreamReader r(xml);
    // The open elements from the root down to the current one. Appending a child may move its
    // earlier siblings, but those are already closed and popped, so the pointers held here stay
    // valid.
    std::vector<OnvifXmlNode *> stack;
    int nodes = 0;
    bool haveRoot = false;
    while (!r.atEnd()) {
        switch (r.readNext()) {
        case QXmlStreamReader::StartElement: {
            if (++nodes > MaxNodes)
                return fail(QStringLiteral("too many elements"));
            if (int(stack.size()) >= MaxDepth)
                return fail(QStringLiteral("nested too deep"));
            OnvifXmlNode *node;
            if (stack.empty()) {
                if (haveRoot)
                    return fail(QStringLiteral("more than one root"));
                haveRoot = true;
                node = root;
            } else {
                stack.back()->children.emplace_back();
                node = &stack.back()->children.back();
            }
            node->ns = r.namespaceUri().toString();
            node->name = r.name().toString();
            for (const auto &a : r.attributes())
                node->attributes.append({a.name().toString(), a.value().toString()});
            stack.push_back(node);
            break;
        }
        case QXmlStreamReader::EndElement:
            if (!stack.empty()) {
                // Trimmed only at the end tag, since text arrives in pieces around child elements:
                // " x " and " y " on either side of a child become "x  y".
                stack.back()->text = stack.back()->text.trimmed();
                stack.pop_back();
            }
            break;
        case QXmlStreamReader::Characters:
            if (!stack.empty()) {
                // Checked before appending, per element, and with surrounding whitespace still
                // counted.
                if (stack.back()->text.size() + r.text().size() > MaxText)
                    return fail(QStringLiteral("text too long"));
                stack.back()->text += r.text();
            }
            break;
        case QXmlStreamReader::DTD:
            // No document type: entity declarations are a way to blow up memory.
            return fail(QStringLiteral("document type not allowed"));
        default:
            break;
        }
    }
    // The loop also ends on a syntax error or a truncated document, so reaching this point does
    // not yet mean success.
    if (r.hasError())
        return fail(r.errorString());
    if (!haveRoot)
        return fail(QStringLiteral("empty document"));
    return true;
}

const OnvifXmlNode *OnvifXmlNode::child(const QString &local) const
{
    for (const auto &c : children)
        if (c.name == local)
            return &c;
    return nullptr;
}

// Follows the first match at each level without backtracking: if the first A has no B, the path A,
// B gives null even when a second A has one. An empty list gives this node.
const OnvifXmlNode *OnvifXmlNode::path(const QStringList &locals) const
{
    const OnvifXmlNode *n = this;
    for (const auto &l : locals) {
        n = n->child(l);
        if (!n)
            return nullptr;
    }
    return n;
}

std::vector<const OnvifXmlNode *> OnvifXmlNode::all(const QString &local) const
{
    std::vector<const OnvifXmlNode *> out;
    for (const auto &c : children)
        if (c.name == local)
            out.push_back(&c);
    return out;
}

// Depth first in document order, so a match deep inside an earlier child wins over a later direct
// child. The node itself is not tested.
const OnvifXmlNode *OnvifXmlNode::find(const QString &local) const
{
    for (const auto &c : children) {
        if (c.name == local)
            return &c;
        if (const OnvifXmlNode *d = c.find(local))
            return d;
    }
    return nullptr;
}

// A missing element and one without text both give an empty string; use path() to tell them apart.
QString OnvifXmlNode::textAt(const QStringList &locals) const
{
    const OnvifXmlNode *n = path(locals);
    return n ? n->text : QString();
}

QString OnvifXmlNode::attribute(const QString &local) const
{
    for (const auto &a : attributes)
        if (a.first == local)
            return a.second;
    return QString();
}

// extra goes on this element only and replaces an attribute of the same local name. Text is
// written ahead of all children, so its original position between them is not kept.
void OnvifXmlNode::write(QXmlStreamWriter &w, const QXmlStreamAttribute *extra) const
{
    w.writeStartElement(ns, name);
    if (extra)
        w.writeAttribute(*extra);
    for (const auto &a : attributes)
        if (!extra || a.first != extra->name())
            w.writeAttribute(a.first, a.second);
    if (!text.isEmpty())
        w.writeCharacters(text);
    for (const auto &c : children)
        c.write(w);
    w.writeEndElement();
}
