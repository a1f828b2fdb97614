#pragma once

#include <QByteArray>
#include <QPair>
#include <QString>
#include <QStringList>

#include <vector>

// One element of a parsed SOAP answer: namespace URI, local name, attributes
// by local name, its own text and its children. Cameras choose any prefixes,
// so look-ups go by local name (and namespace where it matters), never by
// prefix. Parsing is bounded: answers are outside input.
class QXmlStreamAttribute;
class QXmlStreamWriter;

class OnvifXmlNode
{
public:
    static constexpr int MaxDepth = 48;
    static constexpr int MaxNodes = 20000;
    static constexpr int MaxText = 16 * 1024;

    QString ns;
    QString name;
    QString text;
    QList<QPair<QString, QString>> attributes;
    std::vector<OnvifXmlNode> children;

    // Parses a whole document into its root element; false with a reason on
    // malformed XML, too deep nesting, too many elements or too long a text.
    static bool parse(const QByteArray &xml, OnvifXmlNode *root, QString *error = nullptr);

    // The first child with this local name (any namespace), or null.
    const OnvifXmlNode *child(const QString &local) const;
    // Follows a path of local names from this element; null when a step is missing.
    const OnvifXmlNode *path(const QStringList &locals) const;
    // Every child with this local name.
    std::vector<const OnvifXmlNode *> all(const QString &local) const;
    // The first descendant (depth first) with this local name, or null.
    const OnvifXmlNode *find(const QString &local) const;
    // The trimmed text at a path, or an empty string.
    QString textAt(const QStringList &locals) const;
    QString attribute(const QString &local) const;
    // Writes the element back (namespace, name, attributes, text, children);
    // extra, when given, is written on this element in place of an attribute of its local name.
    void write(QXmlStreamWriter &w, const QXmlStreamAttribute *extra = nullptr) const;
};
