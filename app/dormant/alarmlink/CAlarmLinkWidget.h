#pragma once

#include "HalvoClient.h"

#include <QWidget>

#include <memory>

namespace Ui {
class CAlarmLinkWidget;
}

// Edits how the client reacts to one alarm type of a device channel: one
// entry of the channel's alarm settings record. The editor keeps a copy of
// the entry; Apply writes the form into the copy and asks its owner to store
// the record. Rows the alarm type does not use are hidden.
class CAlarmLinkWidget : public QWidget
{
    Q_OBJECT
public:
    explicit CAlarmLinkWidget(QWidget *parent = nullptr);
    ~CAlarmLinkWidget() override;

    void setAlarmType(int type);
    int alarmType() const { return m_type; }
    // Takes a copy of the record's entry of the editor's alarm type.
    void setAlarmSettings(const AlarmTypeSettings &settings);
    // Writes the kept entry into the record at the editor's alarm type.
    void getAlarmSettings(AlarmTypeSettings &settings) const;
    void showSettings();

    const AlarmTypeSetting &entry() const { return m_entry; }
    Ui::CAlarmLinkWidget *form() const { return m_ui.get(); }

signals:
    void saveAlarmUnit(int type);

public slots:
    void onBtnBrowse();
    void onBtnApply();
    void onDefault();
    void onAlarmEnableChanged(int state);
    void onPTZTypeChanged(int nIndex);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void hideRows();
    bool hasEntry() const { return m_type >= 0 && m_type < HALVO_ALARM_TYPES; }

    std::unique_ptr<Ui::CAlarmLinkWidget> m_ui;
    AlarmTypeSetting m_entry{};
    int m_type = 1;
};
