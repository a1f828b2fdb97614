#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <ostream>

// An application folder of its own for a test: TORVIN_APP_DIR points at a
// temporary folder while the object lives, and skins can be written into it.
class TempAppDir
{
public:
    TempAppDir();
    ~TempAppDir();

    QString path() const { return m_dir.path(); }
    // Writes <app>/skin/<theme>/skin.xml with the given text.
    void writeSkinXml(const QString &theme, const QByteArray &xml);
    void writeFile(const QString &relative, const QByteArray &data);

private:
    QTemporaryDir m_dir;
    QByteArray m_oldAppDir;
    bool m_hadAppDir;
};

// A skin.xml body from name/value pairs, in the given order.
QByteArray skinXml(const QList<QPair<QString, QString>> &entries);

// Collects Qt's warnings while it lives.
class MessageCatcher
{
public:
    MessageCatcher();
    ~MessageCatcher();
    QStringList messages() const;
    bool contains(const QString &part) const;
};

// Readable QStrings in test failures.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
