#pragma once

#include "CBoxDialog.h"

#include <QByteArray>
#include <QPoint>

namespace Ui {
class CRegulationPainting;
}

class CRegulationPaintMyLabel;
class QToolButton;

// The perimeter rule of a channel drawn over its snapshot: a tripwire
// ("Cordon") crossed from one chosen side or either, or an alert area
// ("alertArea"), a polygon of 3 to 8 corners with a forbidden direction. It
// edits a copy of the record's 268-byte perimeter block; OK signals the page,
// Cancel leaves the page's record as it was.
class CRegulationPainting : public CBoxDialog
{
    Q_OBJECT
public:
    static constexpr int BlockSize = 268;
    static constexpr size_t AreaOn = 12, AreaDirection = 28, AreaCount = 48, AreaCorners = 52, LineOn = 84, Line = 88,
                            Area = 16, LineDouble = 104, LineStart = 112, LineEnd = 116;
    static constexpr int LineSize = 180, AreaSize = 68;

    explicit CRegulationPainting(QWidget *parent = nullptr);
    ~CRegulationPainting() override;

    // Loads the block (nothing for null).
    void setRuleData(const char *block);
    // The working copy the page reads after getStrRulePea().
    const QByteArray &ruleData() const { return m_rule; }
    CRegulationPaintMyLabel *drawing() const;

signals:
    void updateCapturePic(QString strFile);
    void getStrRulePea();

public slots:
    void onButtonOK();
    void onButtonCancel();
    void onButtonClear();
    void onUpdateCapturePic(const QString &strFile);
    void onChangedCordonStatus();
    void onChangedAlertAreaStatus();
    void onUpdateLineForbidDirectionR();
    void onUpdateLineForbidDirectionL();
    void onUpdateLineForbidDirectionD();
    void onUpdateRectForbidDirectionR();
    void onUpdateRectForbidDirectionL();
    void onUpdateRectForbidDirectionD();
    void onDrawPolygonShape3() { drawPolygonShape(3); }
    void onDrawPolygonShape4() { drawPolygonShape(4); }
    void onDrawPolygonShape5() { drawPolygonShape(5); }
    void onDrawPolygonShape6() { drawPolygonShape(6); }
    void onDrawPolygonShape7() { drawPolygonShape(7); }
    void onDrawPolygonShape8() { drawPolygonShape(8); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    enum Side
    {
        Left,
        Right,
        Both
    };
    // reorder: the user chose the side (a load keeps the device's order).
    void lineDirection(Side side, bool reorder = true);
    void areaDirection(int direction);
    void drawPolygonShape(int corners);
    void showKind(bool area);
    // The two rule switches from the radios.
    void storeKind();
    void redraw();

    Ui::CRegulationPainting *m_ui;
    QList<QToolButton *> m_lineButtons;
    QList<QToolButton *> m_areaButtons;
    QByteArray m_rule;
    QString m_picture;
    bool m_lineTouched = false;
    int m_loadedCount = 0;
    QPoint m_loaded[8];
};
