#pragma once

#include "ui_CModifyIPWidget.h"

#include <QWidget>

// The in-place editor of a found device's address cell in the table of
// network-search results: changes the device's address, port, mask and
// gateway without a login, through the library and the maker's SDK. The
// item delegate creates one per edit and fills it with the setters. GUI
// thread only; the save blocks until the device answers.
class CModifyIPWidget : public QWidget, public Ui::CModifyIPWidget
{
    Q_OBJECT
public:
    explicit CModifyIPWidget(QWidget *parent = nullptr);

    void setRow(int row) { m_row = row; }
    void setIP(const QString &address);
    void setPort(int port);
    void setDeviceKey(const QString &key) { m_deviceKey = key; }
    void setGateway(const QString &gateway);
    void setSubMask(const QString &mask);

    int row() const { return m_row; }
    QString ip() const;
    // 0 when the field holds no number.
    int port() const;
    QString subMask() const;
    QString gateway() const;
    QString deviceKey() const { return m_deviceKey; }

public slots:
    void onSave();

signals:
    void ipSaved(int row, QString ip, int port, QString mask, QString gateway);

private:
    QString m_deviceKey;
    int m_row = -1;
};
