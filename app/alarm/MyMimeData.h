#pragma once

#include <QMimeData>

class QListWidgetItem;

// The drag data of a device channel from the channel tree to the e-map
// view: "id" holds the device id and the channel joined by "_".
class MyMimeData : public QMimeData
{
    Q_OBJECT
public:
    MyMimeData() = default;

    bool hasFormat(const QString &format) const override;
    QStringList formats() const override { return {QStringLiteral("mydata"), QStringLiteral("id")}; }

    // The list item a drag carries out of its list (not owned).
    void setItem(QListWidgetItem *item) { m_item = item; }
    QListWidgetItem *item() const { return m_item; }

private:
    QListWidgetItem *m_item = nullptr;
};
