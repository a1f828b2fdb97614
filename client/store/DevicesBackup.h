#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

// The lines of the device backup file: "insert into <table>(<columns>)
// values(<values>);". Integers as decimal text, texts in single quotes with
// inner quotes doubled, null, and byte arrays as E'<lowercase hex>'.
namespace DevicesBackup {

QString formatValue(const QVariant &value);
QString formatLine(const QString &table, const QStringList &columns, const QVariantList &values);

struct Line
{
    QString table;
    QStringList columns;
    QVariantList values; // qlonglong, QString, QByteArray or a null QVariant
};
// Parses one line of that form; false for any other text.
bool parseLine(const QString &text, Line &out);

} // namespace DevicesBackup
