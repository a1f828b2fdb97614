#pragma once

#include "CDeviceLogText.h"
#include "HalvoClient.h"

#include <QDateTime>
#include <QHash>
#include <QWidget>

#include <memory>

class CLogStorage;
class QComboBox;
class QStandardItemModel;
namespace Ui {
class CLogInfoDevice;
}

// The device tab of the log page: the log a logged-in device keeps itself,
// searched by time range and main type a page at a time as the library pages
// it, written to a text file, cleared on the device, and where the device
// keeps it, for a device that offers that. The device list is filled by the
// log page; every action names the device chosen there by its id. GUI thread.
class CLogInfoDevice : public QWidget
{
    Q_OBJECT
public:
    static constexpr int AbilityType = 0;
    static constexpr int AbilitySize = 204;
    // The ability byte of the log-storage control.
    static constexpr int LogStorageAbility = 196;

    explicit CLogInfoDevice(QWidget *parent = nullptr);
    ~CLogInfoDevice() override;

    // The texts of a device log entry, kept as the texts of the last entry.
    void translateLogInfo(int mainType, int subCode, const QString &info);
    const CDeviceLogText::Texts &texts() const { return m_texts; }

    CLogStorage *logStorage() const { return m_logStorage; }
    // The list the log page fills: the device name as text, its id as data
    // under Qt::UserRole.
    QComboBox *deviceList() const;
    int selectedDevice() const { return m_selectedDevice; }

public slots:
    void onSearchDeviceLogInfo();
    void onExportDeiceLogInfo();
    void onDeviceLogInfoSearch(Halvo_LogInfo info, int count);
    void onSetBtnState(long device, int previous, int next);
    void onCurrenIndexDeviceName(int index);
    void onCurrenIndexType(int index);
    void onDateTimeChangedEnd(const QDateTime &time);
    void onDateTimeChangedBegin(const QDateTime &time);
    void onSearchPreviousLogInfo();
    void onSearchNextLogInfo();
    void onUpdateDevicesInfo(int phase);
    void onClearDevLog();
    void onGetDevLogFunction();
    void onGetDevLogConfig();
    void onDeviceConfigUpdate(long device, int channel, int type, const char *buffer, int size, int result);
    void onDeviceConfigSaved(long device, int channel, int type, int result);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Filter
    {
        bool set = false;
        QDateTime begin, end;
        int type = 0;
        int device = 0; // the id of the device searched
    };
    struct Request
    {
        long device = 0;
        int type = 0;
        int size = 0;
    };

    int currentDeviceId() const;
    // The chosen device's name, when no other device of the client has it:
    // the library finds a device's log by its name.
    bool chosenDeviceName(QString &name) const;
    void applyFilterMatch(int type, int device, const QDateTime &begin, const QDateTime &end);
    void pageQuery(int kind);
    void clearTable();
    void request(long device, int type, int size);

    std::unique_ptr<Ui::CLogInfoDevice> m_ui;
    QStandardItemModel *m_model = nullptr;
    Filter m_filter;
    bool m_previousEnabled = false;
    bool m_nextEnabled = false;
    CDeviceLogText::Texts m_texts;
    CLogStorage *m_logStorage = nullptr;
    int m_selectedDevice = -1;
    bool m_rememberSelection = true;
    // The device whose rows are shown, as the export labels them.
    QString m_shownDevice;
    // Configuration reads under way, by the buffer the facade lent for each;
    // the latest read of each type is the one whose answer counts.
    QHash<const char *, Request> m_requests;
    QHash<int, const char *> m_latest;
};
