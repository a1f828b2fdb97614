#pragma once

#include "CBoxDialog.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

class QLineEdit;

// One line edit per channel of the device with the channel's name, in the
// fixed-colour dialog frame; OK hands the edited names back to the page
// that opened it.
class CChannelNameSet : public CBoxDialog
{
    Q_OBJECT
public:
    static constexpr int NameWidth = 64;

    explicit CChannelNameSet(QWidget *parent = nullptr);

    // The device's name table (64 entries of 64 bytes) and the two blocks
    // that travel with it, the channel counts; builds the form. Returns 1.
    int initChannelInfo(const QByteArray &names, const QByteArray &block, const QByteArray &extra, int total,
                        int analog, int digital);
    // The names as edited, in channel order.
    QStringList names() const;
    QList<QLineEdit *> edits() const { return m_edits; }

public slots:
    void onChannelNameChanged(QString text);
    void onBtnOk();
    void onBtnCancel();

private:
    QByteArray m_names;
    QByteArray m_block;
    QByteArray m_extra;
    int m_total = 0;
    int m_analog = 0;
    int m_digital = 0;
    QList<QLineEdit *> m_edits;
};
