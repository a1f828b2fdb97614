#pragma once

#include "CBoxDialog.h"

#include <QByteArray>
#include <QPoint>

namespace Ui {
class CPeaInHumanPed;
}

class CPeaInHumanPedLabel;
class QToolButton;

// The humanoid rule of a channel drawn over its snapshot for the motion
// detection page: a tripwire ("Cordon") that people must not cross from a
// chosen side or either side, or an alert area ("alertArea"), a polygon of 3
// to 8 corners with a forbidden direction; two boxes switch the device's
// display of the rule and of traces. It edits a copy of the channel's
// 1056-byte humanoid rule record and offers only what the channel's 36-byte
// humanoid ability record allows. The page takes ruleData() when it saves:
// the record as loaded, or as the last OK left it; Cancel discards the
// edits.
class CPeaInHumanPed : public CBoxDialog
{
    Q_OBJECT
public:
    static constexpr int RuleSize = 1056, AbilitySize = 36;
    // Offsets inside the rule record.
    static constexpr size_t Traces = 4, ShowRule = 8, RuleOn = 20, Kind = 24, Line = 28, LineStart = 28, LineEnd = 32,
                            LineDirection = 36, Area = 104, AreaCount = 104, AreaCorners = 108, AreaDirection = 140;
    static constexpr int LineSize = 76, AreaSize = 104;

    explicit CPeaInHumanPed(QWidget *parent = nullptr);
    ~CPeaInHumanPed() override;

    // Loads a rule record and its ability record (nothing for a null rule).
    void setRuleData(const char *rule, const char *ability);
    // The record the page stores.
    const QByteArray &ruleData() const { return m_saved; }
    // The record being edited.
    const QByteArray &workingData() const { return m_rule; }
    CPeaInHumanPedLabel *drawing() const;

signals:
    void getStrRulePea();

public slots:
    void onButtonOK();
    void onButtonCancel();
    void onButtonClear();
    void onUpdateCapturePic(const QString &strFile);
    void onChangedCordonStatus();
    void onChangedAlertAreaStatus();
    void onUpdateLineForbidDirectionR() { lineDirection(1); }
    void onUpdateLineForbidDirectionL() { lineDirection(0); }
    void onUpdateLineForbidDirectionD() { lineDirection(2); }
    void onUpdateRectForbidDirectionR() { areaDirection(0); }
    void onUpdateRectForbidDirectionL() { areaDirection(1); }
    void onUpdateRectForbidDirectionD() { areaDirection(2); }
    void onDrawPolygonShape3() { drawPolygonShape(3); }
    void onDrawPolygonShape4() { drawPolygonShape(4); }
    void onDrawPolygonShape5() { drawPolygonShape(5); }
    void onDrawPolygonShape6() { drawPolygonShape(6); }
    void onDrawPolygonShape7() { drawPolygonShape(7); }
    void onDrawPolygonShape8() { drawPolygonShape(8); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // 0 "L", 1 "R", 2 "D".
    void lineDirection(int direction);
    // The line direction slot the record's direction names.
    void recordLineDirection();
    void areaDirection(int direction);
    void drawPolygonShape(int corners);
    void showLineButtons();
    void showAreaButtons();
    void storeKind();
    void redraw();
    bool ability(size_t offset) const;
    int abilityMask(size_t offset) const;

    Ui::CPeaInHumanPed *m_ui;
    QToolButton *m_buttons[12] = {};
    QByteArray m_rule;
    QByteArray m_saved;
    QByteArray m_ability;
    QString m_picture;
    bool m_lineTouched = false;
    int m_loadedCount = 0;
    QPoint m_loaded[8];
};
