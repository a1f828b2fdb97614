#pragma once

#include "ConfigRecord.h"

#include <QList>
#include <QObject>
#include <QPointer>

class CAlarmPeriod;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QWidget;

// What the head of an event record says about its linkage block: the
// channels and alarm outputs listed, and which linkage rows the device
// offers. The page reads it from its own record's positions.
struct LinkageHeader
{
    int channels = 0;
    int alarmOutputs = 0;
    bool phoneReport = false;
    bool record = false;
    bool snapshot = false;
    bool ftp = false;
    bool ptz = false;
    bool writeLog = false;
    // The "Show Message" row (hidden on an IP camera).
    bool showMessage = true;
    // The "Show Message" row keeps the visibility it has.
    bool keepShowMessage = false;
    // The "FTP" row is never offered on this page.
    bool ftpNeverShown = false;

    // The six offer bytes at the given offsets (phone report, record,
    // snapshot, FTP, PTZ, write log), the two channel counts summed, the
    // alarm-output count (offset -1: none) and the device type of the target.
    static LinkageHeader read(const ConfigRecord &record, const int offerBytes[6], size_t channelsA, size_t channelsB,
                              int alarmOutputs);
};

// The alarm-linkage block of an event page: the rows of record, alarm
// output, snapshot, tour and PTZ linkage with their delays, the interval
// where the page shows it, the six notification switches and the weekly
// period, over the 2556-byte block of the page's record. The rows are the
// page form's own widgets, found by their names; a row the form lacks is
// not handled. The lists are the working copy of the block between a load
// and a save. GUI thread only.
class CAlarmLinkage : public QObject
{
    Q_OBJECT
public:
    static constexpr size_t BlockSize = 2556;
    static constexpr size_t RecordFlags = 0, RecordDelay = 128, TourFlags = 132, SnapshotFlags = 260,
                            AlarmOutFlags = 388, Interval = 644, AlarmOutDelay = 648, PtzEntries = 652, Period = 1164,
                            RecordOn = 2340, TourOn = 2341, SnapshotOn = 2342, AlarmOutOn = 2343, PtzOn = 2344,
                            ShowMessage = 2345, SendEmail = 2346, PhoneReport = 2347, Buzzer = 2348, Ftp = 2350,
                            WriteLog = 2352;
    static constexpr int FlagRoom = 128;
    static constexpr int PtzRoom = 64;

    // context: the page class, whose translations the texts use. The
    // interval row is handled when withInterval is set.
    CAlarmLinkage(QWidget *page, const char *context, CAlarmPeriod *period, bool withInterval);

    // The block the rows stand for (the page's record view of it).
    void setBlock(const ConfigRecord &block) { m_block = block; }
    const ConfigRecord &block() const { return m_block; }
    // The period dialog opens without blocking the page behind it.
    void setModelessPeriod(bool modeless) { m_modeless = modeless; }
    // The messages of an alarm-out delay below 10 and above 3000, for a page
    // that names its own detector in them (untranslated source texts).
    void setAlarmOutDelayTexts(const char *below, const char *above)
    {
        m_alarmOutBelow = below;
        m_alarmOutAbove = above;
    }

    // Fills every row from the block (rows shown by the header) and hands
    // the period to the dialog.
    void load(const LinkageHeader &header);
    // Writes the rows into the block; false after a delay the user can see
    // and change is out of range (its message shown).
    bool save();

    // The enable rule: every direct child of the page but those spared (and
    // the loading overlay) follows state 2.
    void applyEnableRule(int state, const QList<QWidget *> &spared);
    // Every direct child of the page but cancel (and the overlay).
    void setAllChildrenEnabled(bool on, QWidget *cancel);

    // The texts of a list item.
    QString channelText(int index, bool selected) const;
    QString ptzText(int index, int operation, const QString &parameter) const;
    QString pageText(const char *text) const;

public slots:
    void onRecordChannelSelected(int index);
    void onAlarmOutChannelSelected(int index);
    void onSnapshotChannelSelected(int index);
    void onTourChannelSelected(int index);
    void onRecordEnableStatusChanged(int state);
    void onAlarmOutEnableStatusChanged(int state);
    void onSnapshotEnableStatusChanged(int state);
    void onTourEnableStatusChanged(int state);
    void onPTZActivitionChannelSelected(int index);
    void onPTZActiveOprSelected(int op);
    void onPTZActivitionParamEdit(const QString &text);
    void onBtnPeriodSetting();
    void onGetAlarmPeriod();

private:
    template <class T> T *find(const char *name) const;
    void showRow(const QList<const char *> &names, bool shown);
    void fillFlags(QComboBox *list, size_t offset, int count);
    static void selectFrom(QComboBox *list, QCheckBox *box, int index);
    void rewriteCurrent(QComboBox *list, int state);
    // A delay edit the user sees and may change holds a value outside
    // [low, high]: the message of the bound it broke.
    bool delayOutOfRange(QLineEdit *edit, int low, int high, const char *below, const char *above) const;

    QWidget *m_page;
    const char *m_context;
    QPointer<CAlarmPeriod> m_period;
    bool m_interval;
    bool m_modeless = false;
    const char *m_alarmOutBelow;
    const char *m_alarmOutAbove;
    ConfigRecord m_block;
    QComboBox *m_record, *m_alarmOut, *m_snapshot, *m_tour, *m_ptz, *m_operation;
    QCheckBox *m_recordBox, *m_alarmOutBox, *m_snapshotBox, *m_tourBox;
    QLineEdit *m_recordDelay, *m_alarmOutDelay, *m_param, *m_intervalEdit;
};
