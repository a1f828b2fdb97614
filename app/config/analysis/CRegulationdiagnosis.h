#pragma once

#include "CBoxDialog.h"

#include <QByteArray>

namespace Ui {
class CRegulationdiagnosis;
}

// The video diagnosis rule of a channel: the device's diagnosis sensitivity
// and whether scene change detection is on. Edits a copy of the first 40
// bytes of the record's diagnosis block; the other detection switches of the
// copy go back as loaded. Cancel discards the edits (the next opening loads
// the record again).
class CRegulationdiagnosis : public CBoxDialog
{
    Q_OBJECT
public:
    static constexpr int RuleSize = 40;
    static constexpr size_t Sensitivity = 0;
    static constexpr size_t SceneChange = 28;

    explicit CRegulationdiagnosis(QWidget *parent = nullptr);
    ~CRegulationdiagnosis() override;

    // Loads the 40 bytes at rule (zeros for null); the int is not used.
    void setRuleData(const char *rule, int unused);
    // The working copy the page reads after getStrRuleAVD().
    const QByteArray &ruleData() const { return m_rule; }

signals:
    void getStrRuleAVD();

public slots:
    void onbtnOK();
    void onbtnCancel();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Ui::CRegulationdiagnosis *m_ui;
    QByteArray m_rule;
};
