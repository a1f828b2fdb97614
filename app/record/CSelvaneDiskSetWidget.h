#pragma once

#include "RecordDrives.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <memory>

class QCheckBox;
class QSpinBox;
class QStandardItemModel;
class QTableView;
class QToolButton;

namespace Ui {
class CSelvaneDiskSetWidget;
}

// The plan's "Disk Set" tab: the drives Selvane may record to and its four
// recording values, kept in the logged-in user's config.ini. The drive list
// is rebuilt at every showing. GUI thread only.
class CSelvaneDiskSetWidget : public QWidget
{
    Q_OBJECT
public:
    // The tab's five values as Selvane reads them.
    struct Keys
    {
        int reserve = 0;
        int packet = 0;
        bool overwrite = false;
        int alarm = 0;
        QString diskNo;
        bool operator==(const Keys &o) const
        {
            return reserve == o.reserve && packet == o.packet && overwrite == o.overwrite && alarm == o.alarm &&
                   diskNo == o.diskNo;
        }
    };
    // Where the values are written and read back from: the logged-in user's
    // config.ini, or what a test puts in its place (empty restores the file).
    struct KeyStore
    {
        std::function<void(const Keys &)> write;
        std::function<Keys()> read;
    };
    static void setKeyStore(const KeyStore &store);

    explicit CSelvaneDiskSetWidget(QWidget *parent = nullptr);
    ~CSelvaneDiskSetWidget() override;

    QStandardItemModel *model() const { return m_model; }
    QSpinBox *reserveBox() const { return m_reserve; }
    QSpinBox *packetBox() const { return m_packet; }
    QSpinBox *alarmBox() const { return m_alarm; }
    QCheckBox *overwriteBox() const { return m_overwrite; }
    QToolButton *okButton() const { return m_ok; }
    const QList<RecordDrives::Drive> &drives() const { return m_drives; }

public slots:
    void onBtnSave();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refill();

    std::unique_ptr<Ui::CSelvaneDiskSetWidget> ui;
    QStandardItemModel *m_model = nullptr;
    QTableView *m_table = nullptr;
    QSpinBox *m_reserve = nullptr;
    QSpinBox *m_packet = nullptr;
    QSpinBox *m_alarm = nullptr;
    QCheckBox *m_overwrite = nullptr;
    QToolButton *m_ok = nullptr;
    QList<RecordDrives::Drive> m_drives;
};
