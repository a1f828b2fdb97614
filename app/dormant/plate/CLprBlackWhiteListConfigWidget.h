#pragma once

#include "CLprFunctionPage.h"
#include "LprRecords.h"

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QSignalMapper;
namespace Ui {
class CLprBlackWhiteListConfigWidget;
}

// "Black and White List Mode": how the camera works with each of its lists
// and by which rules a recognised plate matches an entry.
class CLprBlackWhiteListConfigWidget : public CLprFunctionPage
{
    Q_OBJECT
public:
    explicit CLprBlackWhiteListConfigWidget(QWidget *parent = nullptr);
    ~CLprBlackWhiteListConfigWidget() override;

    Ui::CLprBlackWhiteListConfigWidget *form() const { return m_ui; }
    const LprBlackWhiteListModeRecord &record() const { return m_record; }
    // The button that sends a mapper id (nullptr outside 0 to 19).
    QAbstractButton *buttonOf(int id) const;

public slots:
    void onRadioBtnWorkMode(int id);
    void onStateChangedPlainCharBlack(int state);
    void onStateChangedPlainCharWhite(int state);

protected:
    void showRecord() override;
    void collectRecord() override;

private:
    // The widgets of one list, in mapper order: work modes offline, always,
    // close; lengths 1, 2, 3; exact, ignore Chinese, similar, plain.
    struct Group
    {
        QAbstractButton *buttons[10];
        QButtonGroup *modes;
        QButtonGroup *lengths;
        QCheckBox *check(int k) const;
    };
    void showHalf(Group &g, const LprBlackWhiteListModeRecord::Half &h);
    void collectHalf(const Group &g, LprBlackWhiteListModeRecord::Half &h) const;

    Ui::CLprBlackWhiteListConfigWidget *m_ui;
    LprBlackWhiteListModeRecord m_record;
    QSignalMapper *m_mapper;
    Group m_black{}, m_white{};
};
