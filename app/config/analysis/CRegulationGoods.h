#pragma once

#include "CBoxDialog.h"

#include <QByteArray>
#include <QPoint>

namespace Ui {
class CRegulationGoods;
}

class CRuleGoodsMyLabel;
class QRadioButton;

// The object rule of a channel: which object event the device watches for
// ("Goods stranded", "Move items stolen", "Illegal parking") and the polygon
// of 4 to 8 corners, over the channel's snapshot, in which it watches. It
// edits a copy of the record's 2244-byte object block; the polygon shown and
// saved is always the chosen kind's own. OK signals the page, Cancel leaves
// the page's record as it was.
class CRegulationGoods : public CBoxDialog
{
    Q_OBJECT
public:
    static constexpr int BlockSize = 2244;
    static constexpr int Kinds = 3;
    // The enable word of kind k; its region follows it.
    static constexpr size_t kindOn(int k) { return 12 + 744 * size_t(k); }
    static constexpr size_t region(int k) { return kindOn(k) + 4; }
    static constexpr size_t RegionCount = 32, RegionCorners = 36;

    explicit CRegulationGoods(QWidget *parent = nullptr);
    ~CRegulationGoods() override;

    // Loads the block (nothing for null); "Illegal parking" is offered when
    // the device's object kinds value is 4 or more, or when it is on.
    void setRuleData(const char *block, int objectKinds);
    const QByteArray &ruleData() const { return m_rule; }
    CRuleGoodsMyLabel *drawing() const;
    // The kind chosen, -1 for none.
    int chosenKind() const;

signals:
    void getStrPuleOSC();
    void returnToMainPanel();
    void updateCapturePic(QString strFile);

public slots:
    void onButtonOK();
    void onButtonClear();
    void onButtonCancel();
    void onUpdateGoodsCapturePic(const QString &strFile);
    void onChangedGoodsStrabdedStatus() { chooseKind(0); }
    void onChangedMoveStolenStatus() { chooseKind(1); }
    void onChangedIllegalParkStatus() { chooseKind(2); }
    void onDrawPolygonShape4() { drawPolygonShape(4); }
    void onDrawPolygonShape5() { drawPolygonShape(5); }
    void onDrawPolygonShape6() { drawPolygonShape(6); }
    void onDrawPolygonShape7() { drawPolygonShape(7); }
    void onDrawPolygonShape8() { drawPolygonShape(8); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void drawPolygonShape(int corners);
    // Kind k becomes the one edited: its own polygon is shown.
    void chooseKind(int k);
    void takeRegion(int k);
    void redraw();

    Ui::CRegulationGoods *m_ui;
    QRadioButton *m_radios[Kinds];
    QByteArray m_rule;
    QByteArray m_region;
    QString m_picture;
    int m_loadedCount = 0;
    QPoint m_loaded[8];
};
