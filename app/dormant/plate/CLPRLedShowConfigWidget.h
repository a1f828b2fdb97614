#pragma once

#include "CLprFunctionPage.h"

#include <QString>

#include <array>

class CLprLedScreenLabel;
class QCheckBox;
class QLineEdit;
class QSignalMapper;
namespace Ui {
class CLPRLedShowConfigWidget;
}

// "Led Config": what the two-line LED screen at the barrier shows, for the
// entry or the exit lane, while idle and while a vehicle is there, with a
// preview screen for each state.
class CLPRLedShowConfigWidget : public CLprFunctionPage
{
    Q_OBJECT
public:
    enum LprLedItemType
    {
        Time = 0,
        VehLeft,
        PlateCode,
        Welcome,
        VehPay,
        VehTime,
        VehPeriod,
        Custom,
        ItemCount
    };
    static constexpr int RecordSize = 3972;
    static constexpr int EntrySize = 124;
    static constexpr int EntriesPerPlan = 8;
    static constexpr int CustomWidth = 120;
    // Rows: idle first line, idle second line, busy first line, busy second line.
    static constexpr int Rows = 4;

    explicit CLPRLedShowConfigWidget(QWidget *parent = nullptr);
    ~CLPRLedShowConfigWidget() override;

    Ui::CLPRLedShowConfigWidget *form() const { return m_ui; }
    const char *record() const { return m_record.data(); }
    int direction() const { return m_direction; }
    QCheckBox *box(int row, int item) const { return m_boxes[size_t(row)][size_t(item)]; }
    QLineEdit *customText(int row) const { return m_custom[size_t(row)]; }
    CLprLedScreenLabel *idleScreen() const { return m_idleScreen; }
    CLprLedScreenLabel *busyScreen() const { return m_busyScreen; }
    // Offset of a plan: direction 0 entry, 1 exit; busy or idle.
    static int planOffset(int direction, bool busy);
    static bool offered(int direction, bool busy, int item);
    static QString previewText(int item, const QString &custom);

public slots:
    void onBtnCancel();
    void onBtnRadioIn();
    void onBtnRadioOut();
    void onCheckClicked(int id);

protected:
    void showRecord() override;
    void collectRecord() override;
    void written(bool ok) override;
    void hideEvent(QHideEvent *event) override;

private:
    void buildGroup(QWidget *group, int firstRow, CLprLedScreenLabel **screen);
    void applyOffered();
    void setDirection(int direction);
    void showPlans();
    void appendPreview(int row, int item, const QString &custom);
    void refreshPreviews();

    Ui::CLPRLedShowConfigWidget *m_ui;
    std::array<char, RecordSize> m_record{};
    int m_direction = 0;
    std::array<std::array<QCheckBox *, ItemCount>, Rows> m_boxes{};
    std::array<QLineEdit *, Rows> m_custom{};
    std::array<QString, Rows> m_preview;
    CLprLedScreenLabel *m_idleScreen = nullptr;
    CLprLedScreenLabel *m_busyScreen = nullptr;
    QSignalMapper *m_mapper;
};
